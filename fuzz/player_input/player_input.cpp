// Feeds arbitrary player input records through the server's rules of
// player input, as the game server hands each step's record to them after
// its own trimming (values that are not finite become 0), for stand-in
// players in a small world: a soldier each, a vehicle with three seats, a
// neutral one with two, and a kit of each team on the ground.
//
// Input: records one after another, each {player (byte), time step in
// tenths of a second (byte), the 64 validity bits (8 bytes), a count of
// values (byte, at most 16), that many {action (byte), raw float (4 bytes)}}
// until the bytes end.
//
// What must hold: every player controls nothing or an object of the world;
// a seat's occupant controls that seat and sits in no other; no kit is held
// twice, and no soldier holds a kit of the other team; a player fires only
// with the fire input pressed.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Scene/Object/ObjectManager.h"
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using game::rulestest::RulesObject;
using game::rulestest::RulesPlayer;

struct PlayerInputFuzzProcess {
    PlayerInputFuzzProcess()
    {
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
    }
    game::test::GameLogicEnvironment g;
    world::ObjectManager* manager = nullptr;
    game::ServerGameLogic* logic = nullptr;
};

PlayerInputFuzzProcess& playerInputFuzzProcess()
{
    static PlayerInputFuzzProcess* process = new PlayerInputFuzzProcess();
    return *process;
}

class PlayerInputFuzzWorld {
public:
    explicit PlayerInputFuzzWorld(PlayerInputFuzzProcess& process) : m_process(process)
    {
        for (int i = 0; i < 4; ++i) {
            players.push_back(std::make_unique<RulesPlayer>(i, i % 2 + 1));
            RulesPlayer* p = players.back().get();
            if (i >= 2)
                p->flags = world::PFIsAi;
            RulesObject* soldier = make(RulesObject::Soldier, p->team, {float(i), 0.0f, 0.0f});
            p->soldier = soldier;
            soldier->seat(p);
        }
        vehicle(1, 3, {2.0f, 0.0f, 1.0f});
        vehicle(0, 2, {0.0f, 0.0f, 2.0f});
        kits.push_back(make(RulesObject::Kit, 1, {1.0f, 0.0f, 0.5f}));
        kits.push_back(make(RulesObject::Kit, 2, {0.5f, 0.0f, 1.0f}));
        game::test::StandInGameServer& server = process.g.env.server;
        server.onExit = [](world::IPlayer* who, bool, bool) {
            auto* p = static_cast<RulesPlayer*>(who);
            leave(p);
            p->vehicle = p->soldier;
            return true;
        };
        server.onSetControl = [](world::IPlayer* who, world::IObject* object, bool, bool) {
            auto* p = static_cast<RulesPlayer*>(who);
            leave(p);
            static_cast<RulesObject*>(object)->seat(p);
            return true;
        };
    }
    ~PlayerInputFuzzWorld()
    {
        // The stand-in server keeps what was sent; each input starts empty.
        game::test::StandInGameServer& server = m_process.g.env.server;
        for (game::NetworkEvent* event : server.sent)
            event->release();
        for (auto& item : server.sentToPlayer)
            item.second->release();
        server.sent.clear();
        server.sentTypes.clear();
        server.sentToPlayer.clear();
        m_process.g.scripts.events.clear();
        for (RulesObject* root : roots)
            m_process.logic->removePlayerControlObject(static_cast<int>(root->getObjectId()));
        game::rulestest::releaseObjects(objects);
    }
    static void leave(RulesPlayer* p)
    {
        if (auto* seat = dynamic_cast<RulesObject*>(p->vehicle); seat && seat->occupant == p)
            seat->occupant = nullptr;
    }
    RulesObject* make(RulesObject::Kind kind, int team, const math::Vec3& where)
    {
        auto* o = new RulesObject(kind, team);
        o->setAbsolutePosition(where);
        objects.push_back(o);
        return o;
    }
    void vehicle(int team, int count, const math::Vec3& where)
    {
        RulesObject* root = make(RulesObject::Vehicle, team, where);
        for (int i = 0; i < count; ++i) {
            RulesObject* seat = make(RulesObject::Vehicle, team, where);
            seat->attach(root);
            root->positions.push_back(seat);
            seats.push_back(seat);
        }
        roots.push_back(root);
        m_process.logic->addPlayerControlObject(static_cast<int>(root->getObjectId()), root);
    }
    void check(const game::PlayerInput& input, RulesPlayer* stepped) const
    {
        for (const auto& p : players) {
            if (p->vehicle && std::find(objects.begin(), objects.end(), p->vehicle) == objects.end())
                fuzz::fail("a player controls an object that is not in the world");
            int held = 0;
            for (RulesObject* seat : seats)
                held += seat->occupant == p.get();
            if (held > 1)
                fuzz::fail("a player sits in two seats");
        }
        for (RulesObject* seat : seats) {
            if (seat->occupant && seat->occupant->getVehicle() != seat)
                fuzz::fail("a seat's occupant controls another object");
        }
        for (RulesObject* kit : kits) {
            int holders = 0;
            for (RulesObject* o : objects) {
                const bool holds = std::count(o->kits.begin(), o->kits.end(), kit) > 0;
                holders += holds;
                if (holds && o->team != kit->team)
                    fuzz::fail("a soldier took the other team's kit");
            }
            if (holders > 1)
                fuzz::fail("a kit is held twice");
        }
        if (stepped->firing && !input.isPressed(game::PIFire))
            fuzz::fail("a player fires without the fire input");
    }

    std::vector<std::unique_ptr<RulesPlayer>> players;
    std::vector<RulesObject*> objects;
    std::vector<RulesObject*> seats;
    std::vector<RulesObject*> roots;
    std::vector<RulesObject*> kits;

private:
    PlayerInputFuzzProcess& m_process;
};

float playerInputFuzzFloat(fuzz::InputReader& in)
{
    const std::uint32_t bits = in.u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PlayerInputFuzzProcess& process = playerInputFuzzProcess();
    PlayerInputFuzzWorld world(process);
    core::setGameTime(10.0);
    fuzz::InputReader in(data, size);
    while (!in.empty()) {
        RulesPlayer* player = world.players[in.byte() % world.players.size()].get();
        core::setGameTime(core::getGameTime() + in.byte() * 0.1);
        game::PlayerInput input;
        for (int word = 0; word < 2; ++word)
            input.valid[word] = in.u32();
        const int count = in.byte() % 17;
        for (int i = 0; i < count; ++i) {
            const int action = in.byte() % game::kInputActionCount;
            input.values[action] = playerInputFuzzFloat(in);
        }
        game::sanitizePlayerInput(input);
        process.logic->handlePlayerInput(player, player->getVehicle(), input);
        world.check(input, player);
    }
    return 0;
}
