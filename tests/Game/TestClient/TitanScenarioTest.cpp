// Titans on the whole server, with a client over UDP on 127.0.0.1: a
// team's hull carrying a titan marker is that team's titan once the server
// game logic keeps the marker; in the titan game mode a commander's move
// order carries it towards the target, and the client hears the order and
// the state syncs of both titans.

#include "InProcessApp.h"

#include "../GameLogic/TitanTestSupport.h"

#include "Game/Common/CommanderEvents.h"
#include "Game/Common/GameEventSupport.h"
#include "Game/GameLogic/ITitanWorld.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <string>

namespace {

class TitanScenarioTest : public testclient::InProcessAppTest {
protected:
    TitanScenarioTest() : InProcessAppTest("qv_server_titans") {}
    void TearDown() override
    {
        game::TitanManager::getInstance().setGameMode("");
        InProcessAppTest::TearDown();
    }
    // A hull of the team at x/z, 80 m up.
    game::PlayerControlObject* hullAt(float x, float z, int team)
    {
        game::ObjectCreationRecord record;
        record.objectTemplate = world::g_objectTemplateManager->findTemplate("scenario_titan_hull");
        record.position = math::Vec3(x, 80.0f, z);
        game::IGameServer* server = game::findGameServer();
        auto* hull = record.objectTemplate && server ? game::asPlayerControlObject(server->createObject(record)) : nullptr;
        if (hull)
            hull->setTeam(team);
        return hull;
    }
};

TEST_F(TitanScenarioTest, ACommandersOrderMovesTheTeamsTitanHullAndClientsHearWhereItIs)
{
    testclient::TestClient& watcher = join("Eve", false, 2);
    // Orders and syncs reach clients that are ready for the game.
    ASSERT_NE(spawnedPlayer(watcher), nullptr);
    ASSERT_NE(game::g_titanWorld, nullptr) << "the server game logic publishes the titans' world";

    std::string made;
    io::g_mainConsole->execute("ObjectTemplate.create RemoteControlledObject scenario_titan_marker\n"
                               "ObjectTemplate.rcType RCTitan\n"
                               "ObjectTemplate.create PlayerControlObject scenario_titan_hull\n"
                               "ObjectTemplate.addTemplate scenario_titan_marker\n",
                               made, false, false, false, true, true);
    game::TitanManager& titans = game::TitanManager::getInstance();
    game::PlayerControlObject* neutral = hullAt(-20.0f, 20.0f, 0);
    ASSERT_NE(neutral, nullptr) << made;
    EXPECT_FALSE(titans.isTitan(neutral)) << "a hull of no team is nobody's titan";
    game::PlayerControlObject* hull = hullAt(20.0f, 20.0f, 1);
    game::PlayerControlObject* other = hullAt(20.0f, 400.0f, 2);
    ASSERT_TRUE(hull && other);
    // Markers that join the world join their team's titan at once.
    ASSERT_TRUE(titans.isTitan(hull));
    EXPECT_TRUE(titans.isTitan(other));
    EXPECT_FALSE(titans.isTitan(hull->getFirstChild())) << "the marker is a part, the hull the titan";

    // The round starts again with both titans in place (as at a level
    // load), and the client keeps titans of its own, fed what it hears.
    titans.init();
    titantest::StandInTitanWorld nothing;
    game::TitanManager& heard = watcher.decodeTitans(&nothing);
    titans.setGameMode("gpm_ti");
    auto* order = new game::TitanEvent(1, 1, 60.0f, 20.0f, 0);
    const bool ordered = order->executeFrom(game::kServerSender);
    order->release();
    ASSERT_TRUE(ordered);
    const math::Vec3 start = hull->getAbsolutePosition();
    ASSERT_TRUE(run([&] { return hull->getAbsolutePosition().x > start.x + 2.0f; }, 60.0))
        << "at " << hull->getAbsolutePosition().x;
    const math::Vec3 moved = hull->getAbsolutePosition();
    EXPECT_NEAR(moved.z, start.z, 0.05f) << "straight towards the target";
    EXPECT_LT(moved.x, 60.0f);
    EXPECT_NEAR(other->getAbsolutePosition().x, 20.0f, 0.05f) << "the other titan has no order";
    EXPECT_NEAR(other->getAbsolutePosition().z, 400.0f, 0.05f);

    ASSERT_TRUE(run([&] { return heard.getSync(1)->getReceivedCount() > 0; }, 10.0));
    unsigned orderTick = 0;
    game::TitanXZ target;
    ASSERT_TRUE(heard.getSync(1)->findOrder(~0u, orderTick, target))
        << "the order reached the client";
    EXPECT_EQ(target, (game::TitanXZ{60.0f, 20.0f}));
    EXPECT_GT(heard.getSync(2)->getReceivedCount(), 0u) << "both titans' states travel together";
    EXPECT_GT(watcher.countLines("post 9/2"), 0);
    EXPECT_EQ(watcher.countLines("stream failed"), 0);
}

} // namespace
