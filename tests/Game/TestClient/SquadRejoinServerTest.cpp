// A bot killed in play goes back into a squad on the whole server in process
// (the hooks library, the co-op layout): its death takes it out of its
// squad; when it spawns again it joins a squad of its side by the join rule
// and follows that squad's order. Without this a squad thins out with every
// death and an order kept for the side has fewer and fewer bots to act
// through.

#include "tests/AI/Hooks/CommanderSquadHooks.h"
#include "tests/AI/Support/BotDriver.h"

#include "Game/GameLogic/Player.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ai::test::SquadMemberTrace;

constexpr int kSide = 1;

float flatDistance(const math::Vec3& a, const float* b)
{
    return std::hypot(a.x - b[0], a.z - b[2]);
}

class SquadRejoinServerTest : public ai::test::BotDriverTest {
protected:
    SquadRejoinServerTest() : BotDriverTest("qv_squad_rejoin") {}

    std::string describe(int playerId)
    {
        SquadMemberTrace t;
        if (!hooks()->squadMemberTrace(playerId, kSide, &t))
            return "player " + std::to_string(playerId) + " is in no squad";
        std::ostringstream out;
        out << "player " << playerId << ": squad " << t.squad << " leader " << t.leaderId << " order "
            << t.orderState << " at " << t.orderPosition[0] << "/" << t.orderPosition[2] << ", member at "
            << t.position[0] << "/" << t.position[2] << ", slot at " << t.slotPosition[0] << "/"
            << t.slotPosition[2] << ", order given " << t.orderGiven << ", target " << t.commandedTarget[0]
            << "/" << t.commandedTarget[2];
        return out.str();
    }
};

// Three bots of side 1 fill squad 1 (the join rule); the commander orders
// it to attack the centre, 40 m from its base. A member killed by the game
// is out of the squad while dead; spawned again it is back in squad 1 (the
// only squad with members: the fewest members among those with any), its
// squad's attack still active, and it comes to the squad at the centre.
// The side's strategic AI stands down first, as it does for a player who
// commands, so it orders the squad nothing else meanwhile.
TEST_F(SquadRejoinServerTest, AKilledBotJoinsASquadAgainWhenItSpawnsAndFollowsTheSquadsOrder)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_TRUE(h->startSquads());
    std::string why;
    std::vector<world::IPlayer*> bots;
    for (int i = 0; i < 3; ++i) {
        world::IPlayer* bot = spawnSideBot(kSide, math::Vec3(-44.0f, 0.0f, -2.0f + 3.0f * static_cast<float>(i)), why);
        if (!bot && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_NE(bot, nullptr) << why;
        bots.push_back(bot);
    }
    for (world::IPlayer* bot : bots)
        ASSERT_TRUE(run([&] { return h->squadOf(bot->getIndex(), kSide, nullptr, nullptr) == 1; }, 20.0))
            << describe(bot->getIndex());

    ASSERT_TRUE(h->saiSetDisabled(kSide, true)) << "the co-op layout's side has its strategic AI";
    const math::Vec3 target(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(h->commanderOrder(kSide, 1, target.x, target.y, target.z));
    float ordered[3] = {};
    ASSERT_TRUE(run([&] { return h->squadOrderState(bots[0]->getIndex(), kSide, ordered) == 2; }, 20.0))
        << describe(bots[0]->getIndex());

    // The victim is a member other than the leader.
    int leaderId = -1;
    ASSERT_EQ(h->squadOf(bots[0]->getIndex(), kSide, nullptr, &leaderId), 1);
    world::IPlayer* victim = bots[0]->getIndex() == leaderId ? bots[2] : bots[0];
    const int id = victim->getIndex();
    ASSERT_TRUE(game::getServerGameLogic()->killPlayer(victim, true, false));
    ASSERT_TRUE(run([&] { return !victim->isAlive(); }, 5.0));
    EXPECT_TRUE(run([&] { return h->squadOf(id, kSide, nullptr, nullptr) == -1; }, 5.0))
        << "the dead bot has left its squad: " << describe(id);

    // The strategic AI chooses its spawn group on a later cycle and the game
    // spawns it after its delay: 60 s of game time covers both on a loaded
    // machine. Joining is part of the spawn.
    ASSERT_TRUE(run([&] { return victim->isAlive() && victim->getDefaultVehicle(); }, 60.0)) << "the bot spawns again";
    ASSERT_TRUE(run([&] { return h->squadOf(id, kSide, nullptr, nullptr) == 1; }, 5.0))
        << "spawned again, the bot is back in a squad: " << describe(id);
    int size = 0;
    EXPECT_EQ(h->squadOf(id, kSide, &size, nullptr), 1);
    EXPECT_EQ(size, 3);
    float now[3] = {};
    EXPECT_EQ(h->squadOrderState(id, kSide, now), 2) << "its squad's attack is still active";
    EXPECT_FLOAT_EQ(now[0], ordered[0]);
    EXPECT_FLOAT_EQ(now[2], ordered[2]);

    // It follows the squad: the member gives its bot a move order and the
    // soldier comes to its squad at the centre (from the base, 40 m, a
    // soldier walks in under 15 s of game time).
    EXPECT_TRUE(run([&] {
        world::IObject* soldier = victim->getDefaultVehicle();
        SquadMemberTrace trace;
        return soldier && h->squadMemberTrace(id, kSide, &trace) && trace.orderGiven &&
               flatDistance(soldier->getAbsolutePosition(), ordered) < 10.0f;
    }, 60.0)) << describe(id);
    EXPECT_EQ(h->squadAdapterOrder(id), 0) << "the attack is kept through death and spawn";
}

} // namespace
