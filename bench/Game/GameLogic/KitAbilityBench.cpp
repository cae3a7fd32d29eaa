// The players' per-step update with kits working from inside vehicles: 64
// living medics, each in a vehicle that lets his kit work, each finding 8
// wounded soldiers and 8 vehicles near it and healing the mates among them
// through the server's game logic, as a share of the 33.3 ms step.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Scene/Object/ObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using game::rulestest::RulesArmor;
using game::rulestest::RulesObject;
using game::rulestest::RulesTemplate;

constexpr int kKitBenchPlayers = 64;
constexpr int kKitBenchNear = 8;
constexpr double kKitBenchStepSeconds = 1.0 / 30.0;

// Every sphere query answers the same objects.
class KitBenchNearObjects final : public world::ObjectManager {
public:
    // Appends without clearing the caller's list and ignores centre, radius and filter, so it does
    // not matter where the bench objects stand.
    void querySphere(const math::Vec3&, float, world::ObjectList& list, world::ObjectFilter*, bool) override
    {
        list.insert(list.end(), near.begin(), near.end());
    }
    std::vector<world::IObject*> near;
};

void BM_PlayerUpdate64MedicsInVehicles(benchmark::State& state)
{
    game::test::GameLogicEnvironment g;
    game::IPythonHost* savedHost = game::g_pythonHost;
    // The pointer is global: left at null after the run, it would also change what later
    // benchmarks in the same program measure.
    game::g_pythonHost = nullptr;
    game::ServerGameLogic& logic = g.createServerGameLogic();
    logic.setGameStatus(1, 0.0f);
    world::IObjectManager* savedObjects = world::g_objectManager;
    auto* objects = new KitBenchNearObjects();
    world::g_objectManager = objects;
    {
        auto* soldierTemplate = new RulesTemplate(38035, 7);
        auto* vehicleTemplate = new RulesTemplate(50370, 8);
        auto* kitTemplate = new game::KitTemplate();
        kitTemplate->setAbilityInVehicleRadius(15.0f);
        kitTemplate->setAbilityInVehicleStrength(1.0f);
        auto* ability = new game::AbilityTemplate();
        ability->setHasHealingAbility(true);
        kitTemplate->setComponent(game::kFamilyIdAbility, ability);
        std::vector<game::Player*> players;
        // Owns the armors, two per player with the soldier's first. The objects hold plain
        // pointers to them, which stay valid when the vector grows because only the unique_ptrs
        // move.
        std::vector<std::unique_ptr<RulesArmor>> armors;
        std::vector<RulesObject*> bodies;
        std::vector<std::pair<RulesObject*, RulesObject*>> worn;
        for (int i = 0; i < kKitBenchPlayers; ++i) {
            auto* player = new game::Player(i);
            player->setTeam(1 + i % 2);
            player->setIsAlive(true);
            // Wounded for good: the heals never fill the armor.
            armors.push_back(std::make_unique<RulesArmor>(50.0f, 1.0e9f));
            auto* soldier = new RulesObject(RulesObject::Soldier, 1 + i % 2, soldierTemplate);
            soldier->setExtension(world::kExtArmor, armors.back().get());
            auto* kit = new RulesObject(RulesObject::Plain, 1 + i % 2, kitTemplate);
            soldier->addChild(kit);
            armors.push_back(std::make_unique<RulesArmor>(50.0f, 100.0f));
            auto* vehicle = new RulesObject(RulesObject::Vehicle, 1 + i % 2, vehicleTemplate);
            vehicle->setExtension(world::kExtArmor, armors.back().get());
            vehicle->autoUseAbility = true;
            soldier->seat(player);
            player->setDefaultVehicle(soldier);
            player->setVehicle(vehicle, 0, true);
            players.push_back(player);
            bodies.insert(bodies.end(), {soldier, kit, vehicle});
            worn.emplace_back(soldier, kit);
            // Players 0 to 7 alternate between the teams, so the 16 objects are 4 soldiers and 4
            // vehicles of each team, and half of what a medic finds is on his side.
            if (i < kKitBenchNear)
                objects->near.insert(objects->near.end(), {soldier, vehicle});
        }
        for (auto _ : state) {
            // Advanced once per step, outside the player loop, so all 64 updates of a step see the
            // same game time.
            core::advanceGameTime(kKitBenchStepSeconds);
            for (game::Player* p : players)
                p->update(static_cast<float>(kKitBenchStepSeconds));
        }
        // An item is one player's update: a step of 100 microseconds gives 640,000 items a second
        // and is 0.3 % of the 33.3 ms step.
        state.SetItemsProcessed(state.iterations() * kKitBenchPlayers);
        // The first soldier is a mate near every medic of team 1.
        if (!(armors.front()->hp > 50.0f))
            state.SkipWithError("no heal reached the soldiers");
        // Players let go of vehicle and soldier first, while those objects still exist; the bodies
        // are released further down.
        for (game::Player* p : players) {
            p->setVehicle(nullptr, 0, true);
            p->setDefaultVehicle(nullptr);
            p->release();
        }
        for (auto& [soldier, kit] : worn)
            soldier->removeChild(kit);
        game::rulestest::releaseObjects(bodies);
        ability->release();
        kitTemplate->release();
        vehicleTemplate->release();
        soldierTemplate->release();
    }
    world::g_objectManager = savedObjects;
    objects->shutdown();
    objects->release();
    game::g_pythonHost = savedHost;
}
BENCHMARK(BM_PlayerUpdate64MedicsInVehicles)->Unit(benchmark::kMicrosecond);

} // namespace
