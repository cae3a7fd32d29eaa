// The strategic AI on the whole server in process: bots of the co-op
// layout are placed in its strategic areas, also by strategic AIs made anew
// by AI.createSAI; a killed bot waits for its
// side's strategic AI, which chooses a spawn group of the bot's side and a
// kit for it, and the game spawns it there.

#include "tests/AI/Support/BotDriver.h"

#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class SAIServerTest : public ai::test::BotDriverTest {
protected:
    SAIServerTest() : BotDriverTest("qv_sai") {}
};

TEST_F(SAIServerTest, OnTheCoopLayoutAKilledBotRespawnsAtASpawnGroupOfItsSideChosenByTheStrategicAI)
{
    ASSERT_TRUE(startCoopLayout(4));
    const ai::test::BotmindTestHooks* h = hooks();
    std::string output;
    // A planning cycle about every 2 s.
    io::g_mainConsole->execute("aiSettings.setSAIUpdateFrequency 2\n", output, false, false, false, false, false);
    EXPECT_EQ(output.find("Unauthorised"), std::string::npos) << output;
    std::string why;
    std::vector<ai::test::BotDriver*> bots;
    for (int i = 0; i < 2; ++i) {
        ai::test::BotDriver* bot = addDriver(why);
        if (!bot && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_NE(bot, nullptr) << why;
        bots.push_back(bot);
    }
    // The strategic AIs made anew twice: each hands its bots on before it
    // goes, so their listeners reach the newest.
    for (int i = 0; i < 2; ++i) {
        output.clear();
        io::g_mainConsole->execute("AI.createSAI\n", output, false, false, false, false, false);
        EXPECT_EQ(output.find("Unauthorised"), std::string::npos) << output;
    }
    // The next cycle places each bot in an area of the layout.
    for (ai::test::BotDriver* bot : bots)
        EXPECT_TRUE(run([&] { return h->saiHomeArea(bot->playerId, bot->team) >= 0; }, 10.0))
            << "home " << h->saiHomeArea(bot->playerId, bot->team);

    ai::test::BotDriver& victim = *bots.front();
    world::IPlayer* player = world::g_playerManager->getPlayer(victim.playerId);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(game::getServerGameLogic()->killPlayer(player, true, false));
    // Out of the areas while it waits; its old spawn group is given up.
    ASSERT_TRUE(run([&] { return h->saiHomeArea(victim.playerId, victim.team) == -1; }, 5.0));
    // The strategic AI's next cycle gives it a spawn group of its side.
    game::SpawnManager* spawns = game::getProgramSpawnManager();
    ASSERT_NE(spawns, nullptr);
    const std::vector<std::uint32_t> ofSide = spawns->getGroupsOfTeam(victim.team);
    ASSERT_FALSE(ofSide.empty());
    int chosen = 0;
    ASSERT_TRUE(run([&] {
        chosen = player->getSpawnGroup();
        return chosen > 0;
    }, 10.0));
    EXPECT_NE(std::find(ofSide.begin(), ofSide.end(), static_cast<std::uint32_t>(chosen)), ofSide.end())
        << "group " << chosen << " belongs to team " << victim.team;
    // The game spawns it there, and the strategic AI places it again.
    ASSERT_TRUE(run([&] { return player->isAlive() && player->getDefaultVehicle(); }, 40.0));
    game::SpawnGroup* group = spawns->getGroup(static_cast<std::uint32_t>(chosen));
    ASSERT_NE(group, nullptr);
    world::IObject* soldier = player->getDefaultVehicle();
    const math::Vec3 at = soldier->getAbsolutePosition();
    const math::Vec3 spawn = group->getPosition();
    EXPECT_LT(std::hypot(at.x - spawn.x, at.z - spawn.z), 30.0f) << "spawned at its chosen group";
    EXPECT_TRUE(run([&] { return h->saiHomeArea(victim.playerId, victim.team) >= 0; }, 10.0));
}

} // namespace
