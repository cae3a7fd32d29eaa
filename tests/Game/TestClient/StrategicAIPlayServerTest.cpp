// What players see of a side's strategic AI on the whole server in process
// (the hooks library, the co-op layout), a client over UDP watching: a
// killed bot spawns again at a spawn group of its side with the kit its
// strategic AI chose, whose item levels are one above the best human
// player's of that kit; the side's strategic AI answers no artillery
// request while a player commands the side, and refuses the requests that
// reach it 2 to 5 s later, which the clients hear as the squad's answer.

#include "tests/AI/Support/BotDriver.h"

#include "ClientCopies.h"
#include "Core/SimulationClock.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

// The side whose commander asks, and the answer line the client prints for
// a squad's refused artillery marker (kind 2, slot 0: the first asset).
constexpr int kArtillerySide = 2;
constexpr int kArtilleryAsset = 0;
// The notice a commander hears when his marker reaches a squad.
constexpr int kMarkerToCommanderNotice = 29;

class StrategicAIArtilleryServerTest : public StrategicAIPlayServerTest {
protected:
    // Each server frame is one step of game time, however busy the machine
    // (the refusal's delay is game time).
    void SetUp() override
    {
        StrategicAIPlayServerTest::SetUp();
        clock = std::make_unique<platform::ManualClock>(platform::tickCounter());
    }
    void TearDown() override
    {
        clock.reset();
        StrategicAIPlayServerTest::TearDown();
    }

    // Server frames until done() holds or the seconds of game time pass.
    template <class Done>
    bool within(Done done, double gameSeconds)
    {
        const double until = core::getGameTime() + gameSeconds;
        run([&] { return done() || core::getGameTime() >= until; }, 600.0);
        return done();
    }

    static std::string refusalLine(int squad)
    {
        return "SetAcceptOrderEvent team " + std::to_string(kArtillerySide) + " squad " + std::to_string(squad) +
               " accepted 0 kind " + std::to_string(game::SOKCommanderMarker) + " slot " +
               std::to_string(kArtilleryAsset);
    }

    static int countLinesWith(const testclient::TestClient& client, const std::string& part, std::size_t from = 0)
    {
        int n = 0;
        for (std::size_t i = from; i < client.lines().size(); ++i)
            n += client.lines()[i].find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    static game::SquadOrder artilleryMarker(const math::Vec3& at)
    {
        game::SquadOrder order;
        order.typeCode = kArtilleryAsset;
        order.targetPosition = at;
        return order;
    }

    std::unique_ptr<platform::ManualClock> clock;
};

// A bot of side 2 leads squad 1 (the join rule). The client of side 2
// takes command: the side's strategic AI stands down, so the two artillery
// marks he puts on the bot's squad (the server takes them: he hears his
// marker notice) get no answer from it. He resigns: the strategic AI
// commands again, and his own marks, now that he no longer commands, the
// server drops unanswered. Only the game itself can then mark for the
// squad (every player who may mark commands the side and stands its
// strategic AI down), so the server places the next two requests; the
// strategic AI refuses each 2 to 5 s of game time later and the watching
// client hears both. (The sample level gives neither side artillery, so the
// refusal is the unavailable kind; a squad hears the same answer for an
// asset cooling down.)
TEST_F(StrategicAIArtilleryServerTest, ArtilleryRequestsAreAnsweredOnlyWhileNoPlayerCommandsAndTwoToFiveSecondsLater)
{
    ASSERT_TRUE(startCoopLayout(4));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_TRUE(h->startSquads());
    testclient::TestClient& client = join("Commander", false, kArtillerySide);
    world::IPlayer* me = spawnedPlayer(client);
    ASSERT_NE(me, nullptr);
    auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
    ASSERT_TRUE(logic && within([&] { return logic->isRoundOpen(); }, 20.0));

    // The bot, spawned beside the client and added to the AI, leads squad 1.
    const math::Vec3 home = me->getVehicle()->getAbsolutePosition();
    const int botId = h->createSideBotPlayer(kArtillerySide, home.x + 6.0f, home.y, home.z);
    if (botId == -2)
        GTEST_SKIP() << "the game registers no effector in this build";
    ASSERT_GE(botId, 0);
    world::IPlayer* bot = nullptr;
    ASSERT_TRUE(within([&] {
        bot = world::g_playerManager->getPlayer(botId);
        return bot && bot->isAlive() && bot->getDefaultVehicle();
    }, 30.0));
    ASSERT_TRUE(h->addBot(botId, kArtillerySide));
    int squad = -1;
    ASSERT_TRUE(within([&] {
        int leader = -1;
        squad = h->squadOf(botId, kArtillerySide, nullptr, &leader);
        game::SquadManager* squads = game::findSquadManager();
        return squad > 0 && leader == botId && squads && squads->getSquadLeader(kArtillerySide, squad) == botId;
    }, 30.0)) << "squad " << squad;
    const math::Vec3 target = home + math::Vec3(40.0f, 0.0f, 0.0f);
    const std::string refused = refusalLine(squad);

    // The client takes command (the game chooses among applicants 15 s
    // after the first).
    ASSERT_TRUE(client.squadRequest([](game::ClientSquadManager& s, int team, int self) {
        s.applyForCommander(self, team);
    }));
    ASSERT_TRUE(within([&] { return countLinesWith(client, "post 2/35") > 0; }, 60.0)) << "no offer of command";
    ASSERT_TRUE(client.squadRequest([](game::ClientSquadManager& s, int team, int self) { s.acceptCommand(team, self); }));
    ASSERT_TRUE(within([&] { return game::findSquadManager()->getCommander(kArtillerySide) == me->getIndex(); }, 10.0));

    // His two marks reach the squad; the stood-down strategic AI answers
    // neither.
    const std::string markerNotice = "post 2/" + std::to_string(kMarkerToCommanderNotice);
    const std::size_t before = client.lines().size();
    for (int i = 0; i < 2; ++i) {
        const int notices = countLinesWith(client, markerNotice, before);
        ASSERT_TRUE(client.squadRequest([&](game::ClientSquadManager& s, int team, int) {
            s.setCommanderMarker(team, squad, artilleryMarker(target), false);
        }));
        ASSERT_TRUE(within([&] { return countLinesWith(client, markerNotice, before) > notices; }, 10.0))
            << "the server did not take mark " << i + 1;
        within([] { return false; }, 2.0);
    }
    within([&] { return countLinesWith(client, refused, before) > 0; }, 8.0);
    EXPECT_EQ(countLinesWith(client, refused, before), 0) << "the strategic AI answered while a player commands";

    // He resigns: the strategic AI commands again. Two requests for the
    // squad, 10 s apart, each refused 2 to 5 s later.
    ASSERT_TRUE(client.squadRequest([](game::ClientSquadManager& s, int team, int) { s.resignCommander(team); }));
    ASSERT_TRUE(within([&] { return game::findSquadManager()->getCommander(kArtillerySide) == -1; }, 10.0));
    // A mark from him, no longer commander, is refused by the server
    // and reaches no one.
    const std::size_t resigned = client.lines().size();
    ASSERT_TRUE(client.squadRequest([&](game::ClientSquadManager& s, int team, int) {
        s.setCommanderMarker(team, squad, artilleryMarker(target), false);
    }));
    within([&] { return countLinesWith(client, refused, resigned) > 0; }, 8.0);
    EXPECT_EQ(countLinesWith(client, refused, resigned), 0) << "a mark from a player who does not command was answered";
    for (int i = 0; i < 2; ++i) {
        const std::size_t from = client.lines().size();
        const double asked = core::getGameTime();
        game::findSquadManager()->setCommanderMarker(kArtillerySide, squad, artilleryMarker(target), false);
        ASSERT_TRUE(within([&] { return countLinesWith(client, refused, from) > 0; }, 10.0))
            << "request " << i + 1 << " was not refused";
        const double delay = core::getGameTime() - asked;
        // The client hears it with the server's next update after the
        // strategic AI sends it (the side's turn comes every second frame).
        EXPECT_GE(delay, 2.0) << "request " << i + 1;
        EXPECT_LE(delay, 5.5) << "request " << i + 1;
        within([] { return false; }, 10.0 - delay);
    }
}

} // namespace strategic_ai_play_test
