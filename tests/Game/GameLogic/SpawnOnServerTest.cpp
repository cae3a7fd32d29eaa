// Spawning in-process with the real game server, object manager, network
// manager and server game logic: four connected clients on a scripted
// network server each hear of the soldier's creation and then of the
// player entering it, and the game server hands a client's team choice to
// the game logic.

#include "GameLogicTestSupport.h"
#include "ScriptedNetServer.h"

#include "Core/ClassManager.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectManager.h"

#include "NetworkedSpawnStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace game::test {
namespace {

// Runs the server side of spawning in one process and reads the outcome from each connection's
// send queue. SetUp wires the parts together through global pointers and the class manager,
// connects the clients, then steps the game logic until the round is open, so a test body starts
// with a dead player in a running round. The tests act through the game logic or the server and
// compare queued event type ids. TearDown withdraws the published pointers, because the globals
// outlive the fixture.
class SpawnOnServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.env.settings->numPlayersNeededToStart = 1;
        g.env.settings->startDelay = 0;
        g.scores.tickets[0] = 5;
        g.scores.tickets[1] = 5;
        // The real game server takes the stand-in's place as "Game".
        g.env.stopServer();
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        g_networkManager = &network;
        server = new GameServer();
        // The factory runs during init or start, and the lambda keeps the pointer so that
        // connection results can be fed in later. The assertion below fails if the factory was not
        // called.
        server->setNetServerFactory([this] {
            net = new servertest::ScriptedNetServer();
            return net;
        });
        server->init();
        server->start("", 0);
        ASSERT_NE(net, nullptr);
        // The member is a void*, so it must hold the address of exactly the IRefCounted base,
        // reached here through IGameServer. The class manager is given the member's own address,
        // so the name has to be unregistered before the fixture goes away.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(server));
        test::publishSingleton(*core::g_classManager, "Game", &m_gamePointer, kIdGameServer);
        soldierTemplate = new ghosttest::NetworkedSoldierTemplate();
        m_previousTemplates = world::g_objectTemplateManager;
        templates = new ghosttest::SoldierOnlyTemplates(soldierTemplate);
        world::g_objectTemplateManager = templates;

        logic = &g.createServerGameLogic();
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        ASSERT_TRUE(logic->loadLevel("Levels/t/"));
        // Four playing clients; the first plays the spawning player.
        for (int index = 0; index < 4; ++index) {
            // One scripted result and one receive step per pass keep connection index and loop
            // index equal. The state is then set directly, with no exchange with a client.
            net->results.push_back({net::PRNewConnection, index});
            server->receiveStep();
            server->getServerConnection(index)->state = 4;
        }
        player = g.addPlayer("Ann", 1);
        // Index 0 ties this player to connection 0, which the team choice test uses as its sender.
        ASSERT_EQ(player->index, 0);
        player->alive = false;
        // At most ten steps, a third of a second of game time, so a round that never opens fails
        // the assertion instead of hanging the test.
        for (int i = 0; i < 10 && !logic->isRoundOpen(); ++i)
            logic->update(1.0f / 30.0f);
        ASSERT_TRUE(logic->isRoundOpen());
        player->spawnGroup = 1;
    }
    void TearDown() override
    {
        core::g_classManager->unregisterSingleton("Game");
        if (g_gameLogic) {
            // The global is cleared before the release, so code that runs during destruction finds
            // null and not a half-destroyed object.
            IGameLogic* old = g_gameLogic;
            g_gameLogic = nullptr;
            old->release();
        }
        server->release();
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        g_networkManager = nullptr;
        world::g_objectTemplateManager = m_previousTemplates;
        delete templates;
        soldierTemplate->release();
    }

    // The type ids a connection has queued.
    std::vector<int> queued(int index)
    {
        std::vector<int> out;
        // Reading leaves the queue as it is, so a test can take the ids before and after an action
        // and compare them.
        for (NetworkEvent* e : server->getServerConnection(index)->getEventStream()->getSendQueue())
            out.push_back(e->getTypeId());
        return out;
    }

    GameLogicEnvironment g;
    ghosttest::OnePointSpawnGroup group;
    NetworkManager network;
    world::ObjectManager* objects = nullptr;
    GameServer* server = nullptr;
    servertest::ScriptedNetServer* net = nullptr;
    ghosttest::NetworkedSoldierTemplate* soldierTemplate = nullptr;
    ghosttest::SoldierOnlyTemplates* templates = nullptr;
    ServerGameLogic* logic = nullptr;
    StandInPlayer* player = nullptr;

private:
    void* m_gamePointer = nullptr;
    world::IObjectTemplateManager* m_previousTemplates = nullptr;
};

TEST_F(SpawnOnServerTest, EveryClientHearsOfTheSoldierThenOfThePlayerEnteringIt)
{
    ASSERT_TRUE(logic->spawnPlayer(player));
    ASSERT_NE(player->vehicle, nullptr);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const std::vector<int> types = queued(index);
        auto created = std::find(types.begin(), types.end(), CreateObjectEvent::kTypeId);
        auto entered = std::find(types.begin(), types.end(), EnterVehicleEvent::kTypeId);
        ASSERT_NE(created, types.end());
        ASSERT_NE(entered, types.end());
        // Compares the first position of each type: a client must know the soldier before it is
        // told who entered it.
        EXPECT_LT(created - types.begin(), entered - types.begin());
    }
    // Spawning again is refused: the team's tickets are gone.
    player->alive = false;
    // The player is marked dead again first, so being alive cannot be the ground for the refusal.
    // Team 1 counts its tickets at index 0.
    g.scores.tickets[0] = 0;
    EXPECT_FALSE(logic->spawnPlayer(player));
}

TEST_F(SpawnOnServerTest, AClientsTeamChoiceThatAScriptUndoesComesBackRefused)
{
    // The script hook plays its part while the choice is being handled: it puts the player back on
    // team 1 after the request for team 2.
    g.scripts.onDispatch = [this](int event, const std::vector<int>&) {
        if (event == 7)
            player->team = 1;
    };
    // Setup may already have queued events, so the test counts from here and expects exactly one
    // more.
    const std::size_t before = queued(0).size();
    RemoteEngineEvent choice;
    const std::int32_t team = 2;
    choice.engineEventId = 7;
    choice.sender = 0;
    // The payload points at the local variable, which must stay alive until handleEvent returns;
    // the length of 4 is the size of its 32-bit value.
    choice.payload = reinterpret_cast<const std::uint8_t*>(&team);
    choice.length = 4;
    server->handleEvent(core::kEventCategoryNetwork, 7, &choice, nullptr);
    g.scripts.onDispatch = nullptr;
    // One recorded change together with a final team of 1 shows that the choice was applied and
    // then undone, not ignored.
    EXPECT_EQ(player->teamChanges, 1);
    EXPECT_EQ(player->team, 1);
    const std::vector<int> types = queued(0);
    ASSERT_EQ(types.size(), before + 1);
    EXPECT_EQ(types.back(), PostRemoteEvent::kTypeId);
    // Nobody else is told.
    EXPECT_EQ(queued(1).size(), queued(2).size());
}

} // namespace
} // namespace game::test
