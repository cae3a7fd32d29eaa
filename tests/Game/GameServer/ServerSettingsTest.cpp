// The server settings and their "sv" commands: guarded setters before and
// after the server runs, clamps, the ranked test and its overrides, the
// settings file, and the values a file could not carry.

#include "ServerTestSupport.h"

#include "AI/Interface/IAI.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/AISystem.h"
#include "Game/Common/ServerInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include <limits>

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <vector>

namespace game::test {
namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final line break yields no extra element, so the size equals the number of commands in a
    // saved file.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class ServerSettingsTest : public ::testing::Test {
protected:
    // Makes the ranked preconditions hold (files and listing settings).
    void allowRanked()
    {
        env.write("python/qv7/stats/medals.py", "");
        env.write("python/qv7/stats/medal_data.py", "");
        env.repository->setString("ServerInfoProvider", "p");
        env.repository->setString("ServerInfoRegion", "r");
        env.repository->setInt("ServerInfoType", 1);
    }

    ServerEnvironment env;
    // Bound to the settings inside env, so env has to be declared before it.
    ServerSettings& s = *env.settings;
};

// One console line and the answers expected from a stopped and a running server; an empty answer
// means the value was accepted.
struct GuardedCase {
    const char* line;
    const char* stopped; // result before the server runs
    const char* running; // result while it runs
};

TEST(ServerSettingsGuardTest, GuardedSettersAnswerBeforeAndWhileRunning)
{
    // Range checks come before the running check, so port 70000 gets the same answer in both
    // states. An unchanged player count passes while running, but the port is refused even at its
    // present value, 17567.
    const GuardedCase cases[] = {
        {"sv.maxPlayers 16", "", ""}, // unchanged value: accepted while running
        {"sv.maxPlayers 32", "", "Cannot change sv.maxPlayers while running."},
        {"sv.serverPort 70000", "illegal port value", "illegal port value"},
        {"sv.serverPort -1", "illegal port value", "illegal port value"},
        {"sv.serverPort 17567", "", "Cannot change sv.serverPort while running."},
        {"sv.password secret", "", "Cannot change sv.setPassword while running."},
        {"sv.password 123456789012345678901234567890123", "illegal password length", "illegal password length"},
        {"sv.internet 0", "", ""},
        {"sv.internet 1", "", "Cannot change sv.internet while running."},
        {"sv.allowSpectators 1", "", "Cannot change sv.allowSpectators while running."},
        {"sv.numReservedSlots 2", "", "Cannot change sv.numReservedSlots while running."},
        {"sv.maxUnlockLevel 3", "", "Cannot change sv.maxUnlockLevel while running."},
        {"sv.minUnlockLevel 1", "", "Cannot change sv.minUnlockLevel while running."},
        {"sv.autoDemoHook hook.sh", "", "Cannot change sv.autoDemoHook while running."},
        {"sv.adminScript admin", "", "Cannot change sv.adminScript while running."},
    };
    for (bool running : {false, true}) {
        // Each pass gets a new environment, so values accepted by the stopped server do not carry
        // over to the running one.
        ServerEnvironment fresh;
        if (running)
            fresh.startServer();
        for (const GuardedCase& c : cases)
            EXPECT_EQ(fresh.typed(c.line), running ? c.running : c.stopped) << c.line << " running " << running;
    }
}

TEST(ServerSettingsGuardTest, RefusalKeepsTheValueUntilInitialised)
{
    // A refused change leaves the value; a server object that is not yet
    // initialised takes changes (the settings file runs then).
    ServerEnvironment e;
    e.startServer();
    e.typed("sv.maxPlayers 32");
    EXPECT_EQ(e.typed("sv.maxPlayers"), "16");
    // Passing false gives a server object that is not yet initialised, and the same command that
    // was just refused now goes through.
    e.startServer(false);
    EXPECT_EQ(e.typed("sv.maxPlayers 32"), "");
    EXPECT_EQ(e.typed("sv.maxPlayers"), "32");
}

TEST_F(ServerSettingsTest, ObservableReadsAndWrites)
{
    EXPECT_EQ(env.typed("sv.serverPort"), "17567");
    EXPECT_EQ(env.typed("sv.serverPort 70000"), "illegal port value");
    EXPECT_EQ(env.typed("sv.serverPort"), "17567");
    // Out of range is not always an error: the port above is refused and kept, while this
    // percentage is accepted and cut to 100.
    EXPECT_EQ(env.typed("sv.soldierFriendlyFire 150"), "");
    EXPECT_EQ(env.typed("sv.soldierFriendlyFire"), "100");
    // The get and set forms and the bare name all reach the same time limit.
    EXPECT_EQ(env.typed("sv.getTimeLimit"), "0");
    EXPECT_EQ(env.typed("sv.setTimeLimit 600"), "");
    EXPECT_EQ(env.typed("sv.timeLimit"), "600");
    // The password has no get form, so the console does not know the command at all.
    EXPECT_EQ(env.typed("sv.getPassword"), "error: Unknown object or method!");
    EXPECT_EQ(env.typed("misc.getBuildNr"), "1.06.25.0");
    EXPECT_EQ(env.typed("sv.maxConnectionType"), "CTLanT1");
    EXPECT_EQ(env.typed("sv.maxConnectionType CTModem56Kbps"), "");
    EXPECT_EQ(env.typed("sv.maxConnectionType"), "CTModem56Kbps");
    EXPECT_EQ(env.typed("sv.maxConnectionType CTWarp"), "sv.maxConnectionType: unknown connection type");
    // Connection types are named on the console but stored as numbers. CTModem56Kbps is 2, and the
    // unknown name left it so.
    EXPECT_EQ(s.maxConnectionType, 2);
    EXPECT_EQ(env.typed("sv.botSkill"), "0.5");
    // The access-mask-2 commands are not for the server console.
    EXPECT_EQ(env.typed("sv.ranked 1"), "error: Unauthorised method!");
    EXPECT_EQ(env.scripted("sv.ranked"), "0");
    // Without a game logic the fog command is not active.
    EXPECT_EQ(env.scripted("renderer.fogStartEndAndBase"), "error: Unknown object or method!");
}

TEST_F(ServerSettingsTest, ClampsAndBounds)
{
    struct Case {
        const char* line;
        const char* read;
        const char* expected;
    };
    // Each row sets a value and reads it back. Demo quality is held to 1 through 10 and the
    // end-of-round delay to 3 through 30, so 12 reads 10 and 45 reads 30.
    const Case cases[] = {
        {"sv.soldierFriendlyFire -5", "sv.soldierFriendlyFire", "0"},
        {"sv.vehicleSplashFriendlyFire 0", "sv.vehicleSplashFriendlyFire", "0"},
        {"sv.demoQuality 0", "sv.demoQuality", "1"},
        {"sv.demoQuality 12", "sv.demoQuality", "10"},
        {"sv.endOfRoundDelay 1", "sv.endOfRoundDelay", "3"},
        {"sv.endOfRoundDelay 45", "sv.endOfRoundDelay", "30"},
        {"sv.endDelay 5", "sv.endDelay", "10"},
        {"sv.timeLimit -5", "sv.timeLimit", "0"},
        {"sv.maxPlayers 100", "sv.maxPlayers", "64"},
        {"sv.maxRank 7", "sv.maxRank", "0"}, // stored 1, shown 0 while not ranked
    };
    for (const Case& c : cases) {
        env.typed(c.line);
        EXPECT_EQ(env.typed(c.read), c.expected) << c.line;
    }
    EXPECT_EQ(s.maxRank, 1);
    // The player limit is also published in the repository, and it is the clamped 64 that goes
    // there, not the 100 asked for.
    EXPECT_EQ(env.repository->getInt("GSMaxNrOfPlayers", 0), 64);

    env.typed("sv.maxPlayers 32");
    env.typed("sv.numReservedSlots 20");
    // With 32 players, 20 reserved slots are cut to 16; a negative number below becomes 0.
    EXPECT_EQ(s.numReservedSlots, 16);
    env.typed("sv.numReservedSlots -3");
    EXPECT_EQ(s.numReservedSlots, 0);

    // A player limit from the command line wins over every value asked.
    env.repository->setInt("GSCommandLineMaxNrOfPlayers", 20);
    env.typed("sv.maxPlayers 50");
    EXPECT_EQ(s.maxPlayers, 20);

    // In a titan game the end-of-round delay reads 15.
    env.startServer(false);
    env.server.gameMode = "GPM_TI";
    // The loop above left this delay at 30, so the 15 comes from the game mode when the value is
    // read.
    EXPECT_EQ(env.typed("sv.endOfRoundDelay"), "15");
}

TEST_F(ServerSettingsTest, RankedTestAndOverrides)
{
    // Without the medal files or the listing settings nothing is ranked.
    s.setRanked(true);
    EXPECT_FALSE(s.ranked);
    allowRanked();
    s.setRanked(true);
    ASSERT_TRUE(s.ranked);

    // The raw flag drives the overrides even off the internet...
    s.spawnTime = 3.0f;
    // Off the internet the ranked test fails although the flag is set; the getters below look at
    // the flag alone, so the spawn time of 3 already reads 15.
    EXPECT_FALSE(s.getRanked());
    EXPECT_EQ(s.getSpawnTime(), 15.0f);
    EXPECT_EQ(s.getManDownTime(), 15.0f);
    EXPECT_EQ(s.getTicketRatio(), 100);
    EXPECT_EQ(s.getTeamRatioPercent(), 100.0f);
    EXPECT_FALSE(s.getUseGlobalRank());

    // ...the ranked test the rest.
    s.setInternet(true);
    ASSERT_TRUE(s.getRanked());
    s.maxPlayers = 40;
    s.numPlayersNeededToStart = 2;
    // The 2 asked for is raised according to the player limit: 8 with 40 players, 6 with 10.
    EXPECT_EQ(s.getNumPlayersNeededToStart(), 8);
    s.maxPlayers = 10;
    EXPECT_EQ(s.getNumPlayersNeededToStart(), 6);
    // A ranked server reports at least 16 players, although the member holds 10.
    EXPECT_EQ(s.getMaxPlayers(), 16);
    s.maxPlayers = 8;
    s.setNumReservedSlots(20);
    // Here the reserved slots stop at the player limit of 8, not at the 16 seen with 32 players.
    EXPECT_EQ(s.numReservedSlots, 8);
    s.password = "pw";
    // The member still holds the password, but the ranked getter answers with none.
    EXPECT_EQ(s.getPassword(), "");
    s.setMaxRank(7);
    // The same stored 1 reads 0 while the server is unranked.
    EXPECT_EQ(env.typed("sv.maxRank"), "1");
    s.allowSpectators = true;
    // The member is true, but a ranked server's console answers that spectators are off.
    EXPECT_EQ(env.typed("sv.allowSpectators"), "0");
    EXPECT_FALSE(s.getUseGlobalUnlocks());
    EXPECT_EQ(env.scripted("sv.punkBuster"), "1");

    // Another game mode, or the back end's answer, makes it unranked.
    env.repository->setString("GSGameMode", "gpm_coop");
    EXPECT_FALSE(s.getRanked());
    env.repository->setString("GSGameMode", "gpm_sp");
    // Global unlocks were still off above, where the server was ranked but this mode had not been
    // set.
    EXPECT_TRUE(s.getUseGlobalUnlocks());
    env.repository->setString("GSGameMode", "gpm_ti");
    env.repository->setBool("GameSpyRanked", false);
    EXPECT_FALSE(s.getRanked());

    // The command line's ranked option wins over the value asked.
    env.repository->setBool("GSRanked", true);
    s.setRanked(false);
    EXPECT_TRUE(s.ranked);
}

namespace {

// An AI object that reports only whether it runs limited.
class LimitedAI final : public ai::IAI {
public:
    explicit LimitedAI(bool limited) : m_limited(limited) {}
    bool init(bool, bool) override { return true; }
    bool shutdown() override { return true; }
    bool terminate() override { return true; }
    void applyMenuSettings(bool) override {}
    void update(double) override {}
    bool isInitialized() override { return true; }
    bool isInitializing() override { return false; }
    // The one answer that varies; the others are fixed to look like an AI that is initialised and
    // not in single player.
    bool isLimited() override { return m_limited; }
    bool isSinglePlayer() override { return false; }

private:
    bool m_limited;
};

} // namespace

TEST_F(ServerSettingsTest, AnAIWithItsStrategicAIMakesTheGameUnranked)
{
    allowRanked();
    // The ranked getter also needs the internet setting, so without it every row would read
    // unranked.
    s.setInternet(true);
    LimitedAI limited(true);
    LimitedAI strategic(false);
    struct Case {
        ai::IAI* aiObject;
        bool ranked;
    };
    // No AI and a limited AI both leave the server ranked; only the AI that is not limited turns
    // it off.
    for (const Case& c : {Case{nullptr, true}, Case{&limited, true}, Case{&strategic, false}}) {
        game::setAIObject(c.aiObject);
        s.setRanked(true);
        EXPECT_EQ(s.ranked, c.ranked);
        // The flag is forced on so that the getter is tested by itself: it has to check the AI
        // again and not rely on setRanked having done so.
        s.ranked = true;
        EXPECT_EQ(s.getRanked(), c.ranked);
    }
    // The AI objects are locals, so the global pointer must not outlive them.
    game::setAIObject(nullptr);
}

TEST_F(ServerSettingsTest, RoundSettingsReachTheGameLogic)
{
    StandInGameLogic logic;
    g_gameLogic = &logic;
    // In the running phase the phase end moves with the time limit.
    env.typed("sv.timeLimit 60");
    // The limit is in seconds and there are 30 ticks to a second, so 60 gives 900 + 1800 = 2700.
    EXPECT_EQ(logic.endTick, 900 + 60 * 30);
    env.typed("sv.timeLimit 30");
    EXPECT_EQ(logic.endTick, 900 + 30 * 30);
    logic.phase = 2; // counting down: the phase end is not the time limit's
    env.typed("sv.timeLimit 90");
    // The end stays at the 1800 that the limit of 30 produced, while the new limit of 90 is still
    // stored for later.
    EXPECT_EQ(logic.endTick, 1800);
    EXPECT_EQ(s.timeLimit, 90);

    // A changed players-needed count during play goes to the block.
    ServerInfo& info = ServerInfo::getInstance();
    // The information block is shared by the whole process, so its changed flag is cleared before
    // it is watched.
    info.setChanged(false);
    env.typed("sv.numPlayersNeededToStart 2"); // unchanged: nothing
    EXPECT_FALSE(info.isChanged());
    env.typed("sv.numPlayersNeededToStart 4");
    EXPECT_TRUE(info.isChanged());
    EXPECT_EQ(info.getNumPlayersNeededToStart(), 4);

    // The unlock levels store what the game logic reports back.
    EXPECT_EQ(env.typed("sv.maxUnlockLevel 9"), "");
    EXPECT_EQ(s.maxUnlockLevel, 4);

    // The fog property is active with a game logic.
    EXPECT_EQ(env.scripted("renderer.fogStartEndAndBase 10/400/0/1"), "");
    EXPECT_EQ(env.scripted("renderer.fogStartEndAndBase"), "10/400/0/1");
    // Cleared while the local logic still exists, so that nothing later follows a dangling
    // pointer.
    g_gameLogic = nullptr;
}

TEST_F(ServerSettingsTest, SettingsFileRoundTrip)
{
    s.setConfigFile("mods/qv7300/Settings/serversettings.con");
    ASSERT_TRUE(s.save());
    const std::vector<std::string> written = lines(env.read("Settings/serversettings.con"));
    // An unranked server writes no sv.ranked line, which the loop below confirms; the ranked save
    // further down has 72 lines.
    ASSERT_EQ(written.size(), 71u);
    EXPECT_EQ(written[0], "sv.serverName \"\"");
    EXPECT_EQ(written[5], "sv.serverPort 17567");
    EXPECT_EQ(written[14], "sv.notEnoughPlayersRestartDelay 5");
    EXPECT_EQ(written[67], "sv.botSkill 0.5");
    EXPECT_EQ(written[68], "sv.allowSpectators 0");
    EXPECT_EQ(written[69], "sv.queryAnswerBudget 262144");
    EXPECT_EQ(written[70], "sv.joinDeadline 10");
    // A search limited to position 0 tests whether the line starts with this text.
    for (const std::string& line : written)
        EXPECT_NE(line.rfind("sv.ranked", 0), 0u) << line;

    // Every written setting comes back through the console.
    EXPECT_EQ(env.typed("sv.serverName \"Two Words\""), "");
    env.typed("sv.welcomeMessage \"Hello there\"");
    env.typed("sv.interfaceIP 10.0.0.1");
    env.typed("sv.spawnTime 7.25");
    env.typed("sv.maxPlayers 48");
    env.typed("sv.internet 1");
    env.typed("sv.minUnlockLevel 2");
    env.typed("sv.useGlobalRank 0");
    env.typed("sv.queryAnswerBudget 100000");
    env.typed("sv.joinDeadline 1");
    // The medal files and listing settings have to be there first, or setRanked would leave the
    // flag off.
    allowRanked();
    // Called directly because the console is not allowed to use sv.ranked.
    s.setRanked(true);
    EXPECT_EQ(env.typed("sv.save"), "1");
    const std::string first = env.read("Settings/serversettings.con");
    EXPECT_EQ(lines(first).size(), 72u);
    // Below its least value the join deadline is held at 2 seconds.
    EXPECT_EQ(lines(first)[71], "sv.joinDeadline 2");
    // The ranked line goes in at index 56 and moves the later ones down by one, which is why the
    // join deadline is now at 71 instead of 70.
    EXPECT_EQ(lines(first)[56], "sv.ranked 1");

    ServerSettings other;
    other.setConfigFile(s.configFile);
    // The commands in the file act on the settings in force, so the fresh object is published
    // before the load.
    g_serverSettings = &other;
    EXPECT_EQ(env.typed("sv.load"), "1");
    EXPECT_EQ(other.serverName, "Two Words");
    EXPECT_EQ(other.spawnTime, 7.25f);
    EXPECT_EQ(other.queryAnswerBudget, 100000);
    // The flag survives only because the ranked preconditions still hold when the file runs.
    EXPECT_TRUE(other.ranked);
    EXPECT_EQ(other.joinDeadline, 2);
    EXPECT_EQ(env.typed("sv.save"), "1");
    // Saving the loaded copy gives the same bytes, so no written setting was lost or altered on
    // the way.
    EXPECT_EQ(env.read("Settings/serversettings.con"), first);
    g_serverSettings = env.settings;

    // No file: load answers 0 and changes nothing.
    s.setConfigFile("mods/qv7300/Settings/none.con");
    EXPECT_EQ(env.typed("sv.load"), "0");
}

TEST_F(ServerSettingsTest, LoadWhileRunningKeepsRefusedSettings)
{
    env.write("Settings/serversettings.con",
              "sv.serverName \"Later\"\nsv.maxPlayers 40\nsv.serverPort 1234\nsv.timeLimit 300\n");
    s.setConfigFile("mods/qv7300/Settings/serversettings.con");
    env.startServer();
    // The load answers 1 even though two of its lines are refused, and the time limit on the last
    // line still takes effect after them.
    EXPECT_EQ(env.typed("sv.load"), "1");
    EXPECT_EQ(s.serverName, "Later");
    EXPECT_EQ(s.timeLimit, 300);
    // Both members keep their old values, since the player count and port cannot change on a
    // running server.
    EXPECT_EQ(s.maxPlayers, 16);
    EXPECT_EQ(s.serverPort, 17567);
}

TEST_F(ServerSettingsTest, ValuesAFileCouldNotCarryAreRefused)
{
    s.serverName = "kept";
    EXPECT_NE(s.setServerName("say \"hi\""), "");
    EXPECT_NE(s.setServerName("v_name"), "");
    // Written to the file, the line break would end the name and turn the rest into a command of
    // its own.
    EXPECT_NE(s.setServerName(std::string("a\nsv.ranked 1")), "");
    EXPECT_EQ(s.serverName, "kept");
    // Quoting gets the space past the console, so the setter itself has to refuse it, or the saved
    // line would carry extra words.
    EXPECT_NE(env.typed("sv.interfaceIP \"10.0.0.1 sv.password x\""), "");
    EXPECT_EQ(s.interfaceIP, "");
    EXPECT_NE(s.setVoipSharedPassword("two words"), "");
    // An infinite skill is refused outright, not clamped, and 0.5 stays.
    EXPECT_NE(s.setBotSkill(std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(s.botSkill, 0.5f);

    // The console names a settings file below Settings/ only.
    s.setConfigFile("mods/qv7300/Settings/serversettings.con");
    // These cover climbing out at the start or in the middle, a leading slash or backslash, a root
    // alias and a drive letter.
    for (const char* bad : {"../escape.con", "/etc/passwd", "@ROOT@/x.con", "a/../../b.con", "\\abs.con", "c:x.con"})
        EXPECT_NE(env.typed(std::string("sv.configFile \"") + bad + "\""), "") << bad;
    EXPECT_EQ(s.configFile, "mods/qv7300/Settings/serversettings.con");
    EXPECT_EQ(env.typed("sv.configFile other.con"), "");
    // A bare name is placed in the mod's Settings folder, while a full path that already lies
    // there is taken as it is.
    EXPECT_EQ(s.configFile, "mods/qv7300/Settings/other.con");
    EXPECT_EQ(env.typed("sv.configFile mods/qv7300/Settings/third.con"), "");
    EXPECT_EQ(s.configFile, "mods/qv7300/Settings/third.con");
}

TEST_F(ServerSettingsTest, InformationBlockFollowsItsSetters)
{
    ServerInfo& info = ServerInfo::getInstance();
    info.setChanged(false);
    env.typed("sv.friendlyFireWithMines 0");
    // The mines setting updates the block without marking it changed; the free camera setting
    // further down does both.
    EXPECT_FALSE(info.isChanged());
    EXPECT_FALSE(info.getFriendlyFireWithMines());
    env.typed("sv.numPlayersNeededToStart 5"); // no round is played
    // With a round in play the same command marks the block, as the test with a game logic shows.
    EXPECT_FALSE(info.isChanged());
    env.typed("sv.allowFreeCam 0");
    EXPECT_TRUE(info.isChanged());
    EXPECT_FALSE(info.getAllowFreeCam());
    info.setChanged(false);
    env.typed("sv.welcomeMessage \"Hi all\"");
    EXPECT_TRUE(info.isChanged());
    EXPECT_EQ(info.getWelcomeLineCount(), 1);
    EXPECT_EQ(info.getWelcomeLine(0), "Hi all");
}

TEST_F(ServerSettingsTest, DumpMasksPasswordsAndNetworkAsksAntiCheat)
{
    s.setPassword("hunter2");
    s.setVoipSharedPassword("voice");
    const std::string masked = s.writeText(true);
    EXPECT_EQ(masked.find("hunter2"), std::string::npos);
    EXPECT_EQ(masked.find("voice"), std::string::npos);
    EXPECT_NE(masked.find("sv.password \"***\""), std::string::npos);
    // Masking applies only when asked for: the plain text is what the settings file needs in order
    // to restore the password.
    EXPECT_NE(s.writeText().find("hunter2"), std::string::npos);
    // Nor does a console answer show them.
    EXPECT_EQ(env.typed("sv.password"), "***");
    EXPECT_EQ(env.typed("sv.voipSharedPassword"), "***");
    s.setPassword("");
    // An unset password reads empty, not as stars, so the answer still tells whether there is one.
    EXPECT_EQ(env.typed("sv.password"), "");

    s.setPunkBuster(true);
    EXPECT_FALSE(serverSettingsUseAntiCheat()); // not on the internet
    s.setInternet(true);
    s.setPunkBuster(true);
    EXPECT_TRUE(serverSettingsUseAntiCheat());
    s.setInternet(false);
    // Switching the internet off is enough to end the request for anti-cheat; its own setting was
    // not touched.
    EXPECT_FALSE(serverSettingsUseAntiCheat());
}

// The rules and the information block read the settings through
// IGameSettings: each value there is its own member (distinct values, so a
// getter reading a neighbour shows), the ranked overrides hold, and the
// lookups follow whatever g_serverSettings points at.
TEST_F(ServerSettingsTest, TheGameReadsEachValueThroughItsInterfaceFromTheSettingsInForce)
{
    s.serverName = "name";
    s.welcomeMessage = "welcome";
    int next = 100;
    // The members get 100 to 117 in this order, written directly because setters would clamp some:
    // soldier friendly fire receives 111, above its limit of 100.
    for (int* member : {&s.serverPort, &s.gameSpyPort, &s.radioSpamInterval, &s.radioMaxSpamFlagCount,
                        &s.radioBlockedDurationTime, &s.voteTime, &s.minPlayersForVoting, &s.startDelay, &s.endDelay,
                        &s.timeLimit, &s.roundsPerMap, &s.soldierFriendlyFire, &s.vehicleFriendlyFire,
                        &s.soldierSplashFriendlyFire, &s.vehicleSplashFriendlyFire, &s.maxUnlockLevel,
                        &s.minUnlockLevel, &s.fieldUnlockLimit})
        *member = next++;
    s.notEnoughPlayersRestartDelay = 7.5f;
    s.spawnTime = 3.0f;
    s.manDownTime = 4.0f;
    bool flip = false;
    // The switches alternate starting with false, so two neighbours never share a value.
    for (bool* member : {&s.allowFreeCam, &s.allowExternalViews, &s.allowNoseCam, &s.hitIndicator,
                         &s.tkPunishByDefault, &s.friendlyFireWithMines, &s.votingEnabled, &s.allowSpectators}) {
        *member = flip;
        flip = !flip;
    }

    const IGameSettings& read = s;
    EXPECT_EQ(read.getServerName(), "name");
    EXPECT_EQ(read.getWelcomeMessage(), "welcome");
    // The getters must stand in the same order as the members above, since the loop compares by
    // position: the vote time is sixth and has to read 105.
    const int ints[] = {read.getServerPort(), read.getGameSpyPort(), read.getRadioSpamInterval(),
                        read.getRadioMaxSpamFlagCount(), read.getRadioBlockedDurationTime(), read.getVoteTime(),
                        read.getMinPlayersForVoting(), read.getStartDelay(), read.getEndDelay(), read.getTimeLimit(),
                        read.getRoundsPerMap(), read.getSoldierFriendlyFire(), read.getVehicleFriendlyFire(),
                        read.getSoldierSplashFriendlyFire(), read.getVehicleSplashFriendlyFire(),
                        read.getMaxUnlockLevel(), read.getMinUnlockLevel(), read.getFieldUnlockLimit()};
    for (int i = 0; i < static_cast<int>(std::size(ints)); ++i)
        EXPECT_EQ(ints[i], 100 + i) << "value " << i;
    const bool bools[] = {read.getAllowFreeCam(),     read.getAllowExternalViews(), read.getAllowNoseCam(),
                          read.getHitIndicator(),     read.getTkPunishByDefault(),  read.getFriendlyFireWithMines(),
                          read.getVotingEnabled(),    read.getAllowSpectators()};
    for (int i = 0; i < static_cast<int>(std::size(bools)); ++i)
        EXPECT_EQ(bools[i], i % 2 == 1) << "switch " << i;
    EXPECT_EQ(read.getNotEnoughPlayersRestartDelay(), 7.5f);
    EXPECT_EQ(read.getSpawnTime(), 3.0f);
    EXPECT_EQ(read.getManDownTime(), 4.0f);
    EXPECT_EQ(read.getNumPlayersNeededToStart(), s.getNumPlayersNeededToStart());
    EXPECT_EQ(read.getEndOfRoundDelay(), s.getEndOfRoundDelay());
    // The server is unranked at this point, which is why the spawn and man-down times came back as
    // stored.
    EXPECT_FALSE(read.getRanked());

    // A ranked server's overrides reach the readers too.
    allowRanked();
    s.setRanked(true);
    s.setInternet(true);
    ASSERT_TRUE(read.getRanked());
    // The members still hold 3 and 4; both readings are replaced with 15 when asked for.
    EXPECT_EQ(read.getSpawnTime(), 15.0f);
    EXPECT_EQ(read.getManDownTime(), 15.0f);

    // The lookups: the settings g_serverSettings points at; none without
    // them, or the program's own, made and published on the spot.
    EXPECT_EQ(findGameSettings(), &read);
    ServerSettings other;
    ServerSettings* const previous = g_serverSettings;
    g_serverSettings = &other;
    EXPECT_EQ(findGameSettings(), &other);
    EXPECT_EQ(&gameSettings(), &other);
    g_serverSettings = nullptr;
    EXPECT_EQ(findGameSettings(), nullptr);
    // With no settings published, this call makes the program's own and stores them in
    // g_serverSettings, so the lookup that just gave null now finds them.
    const IGameSettings& program = gameSettings();
    EXPECT_EQ(&program, &serverSettings());
    EXPECT_EQ(findGameSettings(), &program);
    // Put back before the local settings go out of scope, so the fixture ends with the pointer it
    // started with.
    g_serverSettings = previous;
}

} // namespace
} // namespace game::test
