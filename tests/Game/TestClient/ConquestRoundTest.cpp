// A conquest round of the sample mod on the whole server with a client over
// loopback: the team holding fewer control points bleeds tickets at the
// game mode's rate until it has none and the round ends with the other
// team's win; and while a round with a time limit runs, the status screen
// shows the time left.

#include "InProcessApp.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Main/StatusMonitor.h"
#include "IO/Console/IConsole.h"

#include <string>

namespace {

class ConquestRoundTest : public testclient::InProcessAppTest {
protected:
    // (The process's fixtures share one folder: the map list keeps the path
    // of the first one's settings.)
    ConquestRoundTest() : InProcessAppTest("qv_match_scenario") {}

    static game::ServerGameLogic* logic() { return dynamic_cast<game::ServerGameLogic*>(game::g_gameLogic); }
};

// The sample level's neutral centre point given to team 1 (which also holds
// its base, as team 2 does its own): team 2 bleeds the mode's 0.5 tickets a
// second for the one point it is behind, team 1 nothing. Left with two
// tickets, team 2 runs out and team 1 wins by tickets.
TEST_F(ConquestRoundTest, TheTeamHoldingFewerPointsBleedsUntilTheRoundEndsByTickets)
{
    testclient::TestClient& client = join("Ann", false, 1);
    ASSERT_NE(spawnedPlayer(client), nullptr);
    game::ServerGameLogic* rules = logic();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->getRoundPhase(), 3);
    game::IControlPoint* centre = nullptr;
    int held[3] = {};
    for (const auto& [id, point] : rules->getControlPoints()) {
        const int team = point->getTeam();
        if (team == 0)
            centre = point;
        else if (team == 1 || team == 2)
            ++held[team];
    }
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(held[1], held[2]);
    run([] { return false; }, 1.5);
    EXPECT_EQ(rules->getTicketChangePerSecond(1), 0.0f);
    EXPECT_EQ(rules->getTicketChangePerSecond(2), 0.0f) << "level points: no bleed";

    centre->setTeam(1);
    ASSERT_TRUE(run([&] { return rules->getTicketChangePerSecond(2) != 0.0f; }, 3.0));
    EXPECT_FLOAT_EQ(rules->getTicketChangePerSecond(2), -0.5f);
    EXPECT_EQ(rules->getTicketChangePerSecond(1), 0.0f);
    game::IScoreManager* scores = game::findScoreManager();
    ASSERT_NE(scores, nullptr);
    const int first = scores->getTickets(1);
    const int second = scores->getTickets(2);
    const unsigned from = core::getTick();
    run([&] { return core::getTick() >= from + 8 * 30; }, 30.0);
    EXPECT_EQ(scores->getTickets(1), first);
    EXPECT_NEAR(second - scores->getTickets(2), 4, 1) << "8 s at 0.5 a second";

    scores->setTickets(2, 2);
    ASSERT_TRUE(run([&] { return rules->getGameStatus() == 2; }, 15.0)) << scores->getTickets(2) << " tickets";
    EXPECT_EQ(scores->getTickets(2), 0);
    EXPECT_EQ(scores->getWinner(), 1);
}

TEST_F(ConquestRoundTest, TheStatusScreenShowsTheTimeLeftOfARoundWithATimeLimit)
{
    std::string output;
    io::g_mainConsole->execute("sv.timeLimit 600\n", output, false, false, false, false, false);
    testclient::TestClient& client = join("Ann", false, 1);
    game::ServerGameLogic* rules = logic();
    ASSERT_NE(rules, nullptr);
    game::ServerStatusView before;
    app->services().serverStatus->getStatus(before);
    if (rules->getRoundPhase() != 3) {
        EXPECT_EQ(before.timeLimitEndTick, 0) << "no time left before the round runs";
    }
    ASSERT_TRUE(run([&] { return rules->getRoundPhase() == 3 && client.getLocalPlayerIndex() >= 0; }, 20.0));
    game::ServerStatusView view;
    app->services().serverStatus->getStatus(view);
    ASSERT_NE(view.timeLimitEndTick, 0);
    const int left = view.timeLimitEndTick - static_cast<int>(view.currentTick);
    EXPECT_GT(left, 590 * 30);
    EXPECT_LE(left, 600 * 30);
}

} // namespace
