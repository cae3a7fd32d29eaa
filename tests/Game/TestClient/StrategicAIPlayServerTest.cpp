// What players see of a side's strategic AI on the whole server in process
// (the hooks library, the co-op layout), a client over UDP watching: a
// killed bot spawns again at a spawn group of its side with the kit its
// strategic AI chose, whose item levels are one above the best human
// player's of that kit.

#include "tests/AI/Support/BotDriver.h"

#include "ClientCopies.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace strategic_ai_play_test {

// The kits of a team, and the unlock word of the first branch (the sample
// kits' carbine is its level-1 item).
constexpr int kKits = 4;
constexpr int kFirstBranch = 0;
// The word the bot's kit choice always marks (bit 0).
constexpr int kAlwaysMarkedWord = 2;

class StrategicAIPlayServerTest : public ai::test::BotDriverTest {
protected:
    StrategicAIPlayServerTest() : BotDriverTest("qv_sai_play") {}

    static std::string console(const std::string& line)
    {
        std::string output;
        io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
        return output;
    }

    // Kills the bot's player, waits for its side's strategic AI to choose a
    // spawn group and for the game to spawn it there; false with the reason.
    bool killAndRespawn(world::IPlayer* bot, int team, std::string& why)
    {
        if (!game::getServerGameLogic()->killPlayer(bot, true, false)) {
            why = "the game did not kill the bot";
            return false;
        }
        if (!run([&] { return !bot->isAlive(); }, 5.0)) {
            why = "the bot stayed alive";
            return false;
        }
        int group = 0;
        if (!run([&] {
                group = bot->getSpawnGroup();
                return group > 0 && bot->isAlive() && bot->getDefaultVehicle();
            }, 60.0)) {
            why = "the bot did not spawn again (spawn group " + std::to_string(bot->getSpawnGroup()) + ")";
            return false;
        }
        game::SpawnManager* spawns = game::getProgramSpawnManager();
        const std::vector<std::uint32_t> ofSide = spawns ? spawns->getGroupsOfTeam(team) : std::vector<std::uint32_t>{};
        if (std::find(ofSide.begin(), ofSide.end(), static_cast<std::uint32_t>(group)) == ofSide.end()) {
            why = "the bot spawned at group " + std::to_string(group) + ", not one of team " + std::to_string(team);
            return false;
        }
        game::SpawnGroup* chosen = spawns->getGroup(static_cast<std::uint32_t>(group));
        const math::Vec3 at = bot->getDefaultVehicle()->getAbsolutePosition();
        const math::Vec3 spawn = chosen ? chosen->getPosition() : math::Vec3();
        if (!chosen || std::hypot(at.x - spawn.x, at.z - spawn.z) > 30.0f) {
            why = "the bot stands " + std::to_string(std::hypot(at.x - spawn.x, at.z - spawn.z)) +
                  " m from its chosen group";
            return false;
        }
        return true;
    }

    // The unlock word of the bot's current kit as the client's copy of the
    // bot's player holds it (-1 without a copy).
    static int heardWord(testclient::TestClient& client, int botId, int word)
    {
        game::Player* copy = client.copies() ? client.copies()->player(botId) : nullptr;
        return copy ? copy->getFieldUnlockWord(copy->getKitIndex(), copy->getTeam(), word) : -1;
    }
};

// A human of team 1 watches. With no item of his unlocked, a killed bot's
// kit gets level 1 in every slot, which reaches no unlock item of the
// sample kits (their carbine is a level-1 item, the second of its branch):
// the client's copy of the bot shows the first branch's word empty. Once
// the human holds level 1 of the first branch in every kit, the bot's next
// kit gets level 2 there and takes the carbine (bit 1 of the word), which
// the client sees too. Each time the bot spawns at a group of its side.
TEST_F(StrategicAIPlayServerTest, AKilledBotRespawnsAtItsSideWithItemLevelsOneAboveTheBestHumans)
{
    ASSERT_TRUE(startCoopLayout(4));
    // A planning cycle about every 2 s.
    EXPECT_EQ(console("aiSettings.setSAIUpdateFrequency 2").find("Unauthorised"), std::string::npos);
    // The sample carbine carries no AI template, so no bot could take it:
    // it is given the rifle's, as a mod's carbine would have its own.
    console("ObjectTemplate.active sample_carbine");
    console("ObjectTemplate.aiTemplate sample_rifle");

    testclient::TestClient& client = join("Human", false, 1);
    world::IPlayer* human = spawnedPlayer(client);
    ASSERT_NE(human, nullptr);
    auto* humanPlayer = dynamic_cast<game::Player*>(human);
    ASSERT_NE(humanPlayer, nullptr);
    for (int kit = 0; kit < kKits; ++kit)
        ASSERT_EQ(humanPlayer->getFieldUnlockWord(kit, human->getTeam(), kFirstBranch), 0);

    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IPlayer* bot = driver->player;
    auto* botPlayer = dynamic_cast<game::Player*>(bot);
    ASSERT_NE(botPlayer, nullptr);
    const int team = driver->team;

    const auto describe = [&] {
        const int kit = bot->getKitIndex();
        return "server: kit " + std::to_string(kit) + " words " +
               std::to_string(botPlayer->getFieldUnlockWord(kit, team, kFirstBranch)) + " " +
               std::to_string(botPlayer->getFieldUnlockWord(kit, team, kAlwaysMarkedWord)) + "; client: words " +
               std::to_string(heardWord(client, driver->playerId, kFirstBranch)) + " " +
               std::to_string(heardWord(client, driver->playerId, kAlwaysMarkedWord));
    };

    // No human item unlocked: level 1 everywhere, no carbine.
    ASSERT_TRUE(killAndRespawn(bot, team, why)) << why;
    EXPECT_TRUE(run([&] {
        return heardWord(client, driver->playerId, kAlwaysMarkedWord) == 1 &&
               heardWord(client, driver->playerId, kFirstBranch) == 0;
    }, 10.0)) << describe();
    EXPECT_EQ(botPlayer->getFieldUnlockWord(bot->getKitIndex(), team, kFirstBranch), 0) << describe();

    // The human holds level 1 of the first branch in every kit: the bot's
    // next kit reaches the level-1 carbine.
    for (int kit = 0; kit < kKits; ++kit)
        humanPlayer->setFieldUnlockWord(kit, human->getTeam(), kFirstBranch, 1);
    ASSERT_TRUE(killAndRespawn(bot, team, why)) << why;
    EXPECT_TRUE(run([&] { return heardWord(client, driver->playerId, kFirstBranch) == 2; }, 10.0)) << describe();
    EXPECT_EQ(botPlayer->getFieldUnlockWord(bot->getKitIndex(), team, kFirstBranch), 2) << describe();
    EXPECT_EQ(heardWord(client, driver->playerId, kAlwaysMarkedWord), 1) << describe();
}

} // namespace strategic_ai_play_test
