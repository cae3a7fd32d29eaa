// Bot squads on the whole server in process: the AI's squad manager as
// AI.init makes it, bots of the co-op layout put into squads by the join
// rule, the game's squads holding them, and the bot manager running them
// as ordinary bots once they are squad members.

#include "tests/AI/Support/BotDriver.h"

#include "Game/Common/IGameServer.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

class SquadServerTest : public ai::test::BotDriverTest {
protected:
    SquadServerTest() : BotDriverTest("qv_squads") {}
};

int countLines(const std::string& text)
{
    std::istringstream in(text);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.empty() ? 0 : 1;
    return lines;
}

// Six spawned bots join squads of their sides by the join rule: the first
// three of a side share squad 1 (led by the first), a fourth splits it;
// the game's squad manager lists the same members; from then on the bot
// manager updates the bots itself, without a stepper.
TEST_F(SquadServerTest, OnTheCoopLayoutSpawnedBotsJoinSquadsByTheJoinRuleAndRunAsOrdinaryBots)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_TRUE(h->startSquads());
    std::string why;
    std::map<int, std::vector<int>> bySide;
    for (int i = 0; i < 6; ++i) {
        ai::test::BotDriver* bot = addDriver(why);
        if (!bot && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_NE(bot, nullptr) << why;
        bySide[bot->team].push_back(bot->playerId);
    }
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    for (const auto& [side, ids] : bySide) {
        SCOPED_TRACE(side);
        std::vector<int> squads;
        for (int id : ids)
            squads.push_back(h->squadJoin(id, side));
        // The join rule: squad 1 until it holds three; a fourth bot moves
        // the third on to squad 2 and follows it there.
        for (std::size_t i = 0; i < squads.size(); ++i)
            EXPECT_EQ(squads[i], i < 3 ? 1 : 2) << "bot " << i;
        int size = 0;
        int leader = -1;
        ASSERT_EQ(h->squadOf(ids[0], side, &size, &leader), 1);
        EXPECT_EQ(leader, ids[0]) << "the first bot leads the squad the game made for it";
        EXPECT_EQ(countLines(server->listSquadMembers(side, 1)), size) << "the game's squad holds the same bots";
    }

    ai::test::BotScheduleView before;
    const int watched = bySide.begin()->second.front();
    ASSERT_TRUE(h->scheduleRecord(watched, &before));
    int frames = 0;
    run([&] { return ++frames > 60; });
    ai::test::BotScheduleView after;
    ASSERT_TRUE(h->scheduleRecord(watched, &after));
    EXPECT_GT(after.updateCount, before.updateCount) << "a squad member is updated by the bot manager";
}

// A commander's attack order for a bot squad reaches the AI as a pending
// order, and the bot leader takes it at the point (reachable on the
// infantry map) or near it. A player commands the side: its strategic AI
// stands down (it would refuse an attack into the side's own area).
TEST_F(SquadServerTest, OnTheCoopLayoutABotSquadTakesTheCommandersAttackOrder)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_TRUE(h->startSquads());
    std::string why;
    std::map<int, std::vector<ai::test::BotDriver*>> bySide;
    for (int i = 0; i < 4; ++i) {
        ai::test::BotDriver* bot = addDriver(why);
        if (!bot && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_NE(bot, nullptr) << why;
        bySide[bot->team].push_back(bot);
    }
    auto most = bySide.begin();
    for (auto it = bySide.begin(); it != bySide.end(); ++it)
        if (it->second.size() > most->second.size())
            most = it;
    const int side = most->first;
    for (ai::test::BotDriver* bot : most->second)
        ASSERT_EQ(h->squadJoin(bot->playerId, side), 1);
    ai::test::BotDriver* leader = most->second.front();
    world::IObject* soldier = leader->player->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 start = soldier->getAbsolutePosition();
    const math::Vec3 target = start + math::Vec3(12.0f, 0.0f, 0.0f);
    ASSERT_TRUE(h->saiSetDisabled(side, true)) << "the co-op layout's side has its strategic AI";
    ASSERT_TRUE(h->commanderOrder(side, 1, target.x, target.y, target.z));

    float order[3] = {0, 0, 0};
    EXPECT_TRUE(run([&] { return h->squadOrderState(leader->playerId, side, order) == 2; }, 10.0))
        << "state " << h->squadOrderState(leader->playerId, side, order);
    const math::Vec3 taken(order[0], order[1], order[2]);
    EXPECT_LT((taken - target).length(), 43.0f) << "taken at the point or a reachable point near it";
}

} // namespace
