// The server's player passes of one simulation step with 64 stand-in
// players: each player's record trimmed as the game server trims it, then
// the rules of input (use and leave, fire, drop and kits, reload, seats),
// as a share of the 33.3 ms step. Every player presses fire each step; one
// player in ten presses use, one in ten drop, one in ten a seat key.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Scene/Object/ObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using game::rulestest::RulesObject;
using game::rulestest::RulesPlayer;

void inputBenchLeave(RulesPlayer* p)
{
    // The cast gives null for a player without a vehicle. The occupant test keeps a seat that
    // someone else holds from being emptied; the player's own vehicle pointer is left for the
    // caller to set.
    if (auto* seat = dynamic_cast<RulesObject*>(p->vehicle); seat && seat->occupant == p)
        seat->occupant = nullptr;
}

void BM_PlayerInputPasses64Players(benchmark::State& state)
{
    game::test::GameLogicEnvironment g;
    auto* manager = new world::ObjectManager();
    world::IObjectManager* savedManager = world::g_objectManager;
    world::g_objectManager = manager;
    {
        game::ServerGameLogic& logic = g.createServerGameLogic();
        logic.setGameStatus(1, 0.0f);
        g.env.server.onExit = [](world::IPlayer* who, bool, bool) {
            auto* p = static_cast<RulesPlayer*>(who);
            inputBenchLeave(p);
            p->vehicle = p->soldier;
            return true;
        };
        g.env.server.onSetControl = [](world::IPlayer* who, world::IObject* object, bool, bool) {
            auto* p = static_cast<RulesPlayer*>(who);
            inputBenchLeave(p);
            static_cast<RulesObject*>(object)->seat(p);
            return true;
        };
        std::vector<std::unique_ptr<RulesPlayer>> players;
        std::vector<RulesObject*> objects;
        // Records each object it makes in one list, so that soldiers, kits, vehicles and seats can
        // be released together at the end.
        auto make = [&](RulesObject::Kind kind, int team, const math::Vec3& where) {
            auto* o = new RulesObject(kind, team);
            o->setAbsolutePosition(where);
            objects.push_back(o);
            return o;
        };
        for (int i = 0; i < 64; ++i) {
            players.push_back(std::make_unique<RulesPlayer>(i, 1 + i % 2));
            // Eight players to a row, 4 m apart: player 13 stands at x = 20, z = 4.
            const math::Vec3 where{static_cast<float>(i % 8) * 4.0f, 0.0f, static_cast<float>(i / 8) * 4.0f};
            RulesObject* soldier = make(RulesObject::Soldier, 1 + i % 2, where);
            players.back()->soldier = soldier;
            soldier->seat(players.back().get());
            make(RulesObject::Kit, 1 + i % 2, {where.x + 1.0f, 0.0f, where.z});
        }
        std::vector<RulesObject*> roots;
        for (int v = 0; v < 16; ++v) {
            // Four vehicles to a row, 8 m apart and shifted by 2 m, which puts each midway between
            // two soldiers: vehicle 6 stands at x = 18, z = 8, between those at x = 16 and x = 20.
            const math::Vec3 where{static_cast<float>(v % 4) * 8.0f + 2.0f, 0.0f, static_cast<float>(v / 4) * 8.0f};
            RulesObject* root = make(RulesObject::Vehicle, 1 + v % 2, where);
            for (int s = 0; s < 4; ++s) {
                RulesObject* seat = make(RulesObject::Vehicle, 1 + v % 2, where);
                seat->attach(root);
                root->positions.push_back(seat);
            }
            roots.push_back(root);
            // Only the root is registered with the logic; its seats are reached through the root's
            // positions.
            logic.addPlayerControlObject(static_cast<int>(root->getObjectId()), root);
        }
        long long step = 0;
        double time = 10.0;
        for (auto _ : state) {
            time += 1.0 / 30.0;
            core::setGameTime(time);
            for (int i = 0; i < 64; ++i) {
                game::PlayerInput input;
                for (int axis = 0; axis < 6; ++axis) {
                    input.setValid(axis, true);
                    input.values[axis] = 0.25f;
                }
                input.setValid(game::PIFire, true);
                input.values[game::PIFire] = 1.0f;
                // The slot moves on by one each step, so a player presses use, drop and a seat key
                // on three steps in a row and then none of them for seven. Player 3 has slot 3 at
                // step 0 and reaches use at step 7, since (7 + 3) % 10 is 0.
                const int slot = static_cast<int>((step + i) % 10);
                const int action = slot == 0 ? game::PIUse : slot == 1 ? game::PIDrop : slot == 2 ? game::PIPositionSelect2 : -1;
                if (action >= 0) {
                    input.setValid(action, true);
                    input.values[action] = 1.0f;
                }
                game::sanitizePlayerInput(input);
                RulesPlayer* p = players[static_cast<std::size_t>(i)].get();
                logic.handlePlayerInput(p, p->getVehicle(), input);
            }
            ++step;
            benchmark::DoNotOptimize(players.front()->fireFlags);
        }
        // The time of one step's passes as a share of the 33.3 ms step, in
        // percent.
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        // Unregistered while the roots are still alive, because the ids are read from them and the
        // logic was given plain pointers to them.
        for (RulesObject* root : roots)
            logic.removePlayerControlObject(static_cast<int>(root->getObjectId()));
        game::rulestest::releaseObjects(objects);
    }
    manager->release();
    world::g_objectManager = savedManager;
}
BENCHMARK(BM_PlayerInputPasses64Players);

} // namespace
