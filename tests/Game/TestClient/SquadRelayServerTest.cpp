// Squad orders relayed to the bots on the whole server in process: a bot
// leader's taking of an order becomes the game's squad leader order, which
// the game reports to every member; each member bot keeps it in its
// squad-order adapter to repeat when it spawns again.

#include "tests/AI/Support/BotDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class SquadRelayServerTest : public ai::test::BotDriverTest {
protected:
    SquadRelayServerTest() : BotDriverTest("qv_squad_relay") {}
};

// The commander orders a squad of bots to attack a point near its leader;
// once the bot leader has taken it, every bot of the squad has the attack
// kept. A player commands the side, so its strategic AI stands down.
TEST_F(SquadRelayServerTest, EveryBotOfASquadKeepsTheAttackItsLeaderTook)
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
    const std::vector<ai::test::BotDriver*>& members = most->second;
    ASSERT_GE(members.size(), 2u);
    for (ai::test::BotDriver* bot : members) {
        ASSERT_EQ(h->squadJoin(bot->playerId, side), 1);
        EXPECT_EQ(h->squadAdapterOrder(bot->playerId), 4) << "no order kept before one is given";
    }
    world::IObject* soldier = members.front()->player->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 target = soldier->getAbsolutePosition() + math::Vec3(12.0f, 0.0f, 0.0f);
    ASSERT_TRUE(h->saiSetDisabled(side, true)) << "the co-op layout's side has its strategic AI";
    ASSERT_TRUE(h->commanderOrder(side, 1, target.x, target.y, target.z));

    // Taking the order and reporting it to the members are a few server
    // steps; 20 s of game time leaves room for a loaded machine.
    auto allAttack = [&] {
        for (ai::test::BotDriver* bot : members)
            if (h->squadAdapterOrder(bot->playerId) != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(run(allAttack, 20.0)) << "leader state " << h->squadOrderState(members.front()->playerId, side, nullptr);
    // The bots of the other side were told nothing.
    for (const auto& [otherSide, bots] : bySide)
        if (otherSide != side) {
            for (ai::test::BotDriver* bot : bots)
                EXPECT_EQ(h->squadAdapterOrder(bot->playerId), 4);
        }

    // A member killed by the game spawns again with the attack still kept
    // (its spawn listener relays it once more). The strategic AI chooses its
    // spawn group on a later cycle and the game spawns it after its delay:
    // 60 s of game time covers both on a loaded machine.
    ai::test::BotDriver& victim = *members.back();
    world::IPlayer* player = world::g_playerManager->getPlayer(victim.playerId);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(game::getServerGameLogic()->killPlayer(player, true, false));
    ASSERT_TRUE(run([&] { return !player->isAlive(); }, 5.0));
    ASSERT_TRUE(run([&] { return player->isAlive() && player->getDefaultVehicle(); }, 60.0)) << "the bot spawns again";
    EXPECT_EQ(h->squadAdapterOrder(victim.playerId), 0) << "the attack is kept through death and spawn";
}

} // namespace
