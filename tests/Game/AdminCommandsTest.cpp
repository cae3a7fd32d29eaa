// The "admin" commands over a fixture mod's map list, a stand-in game
// server, stand-in players and a stand-in round control: what each command
// does, when it is available, and that a caller without mask 1 gets none.

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/GameServer/AdminCommands.h"
#include "Game/GameServer/BanList.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/StatsModule.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/Network/NetServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace game::test {
namespace {

// Counts the calls instead of changing a round, so a test can tell a command that acted from one
// that was refused. A stored value of -1 means that no next level has been chosen.
class StandInRoundControl final : public IAdminRoundControl {
public:
    void runNextLevel() override { ++nextLevelRuns; }
    void restartRound() override { ++restarts; }
    int getStoredNextLevel() override { return stored; }
    // Kept as given, without a range check, which lets a test see that an index past the list is
    // stored raw and wrapped only when read.
    void setNextLevel(int index) override { stored = index; }

    int nextLevelRuns = 0;
    int restarts = 0;
    int stored = -1;
};

// One line of each command: the five map commands first.
const char* const kAdminLines[] = {"admin.runNextLevel",
                                   "admin.currentLevel",
                                   "admin.nextLevel 1",
                                   "admin.restartMap",
                                   "admin.runLevel Canyon gpm_cq 16",
                                   "admin.banPlayer Alpha",
                                   "admin.addAddressToBanList 10.0.0.1",
                                   "admin.removeAddressFromBanList 10.0.0.1",
                                   "admin.clearBanList",
                                   "admin.listBannedAddresses",
                                   "admin.kickPlayer Alpha",
                                   "admin.listPlayers"};

// ServerEnvironment takes one registration function, so this joins the two command sets the tests
// need.
void addAdminAndMapList(io::ConsoleMethodList& list)
{
    addMapListCommands(list);
    addAdminCommands(list);
}

// Builds a server around a private copy of the fixture mod and puts this fixture's own map list
// and round control in place of the global ones. The destructor takes them out again, because both
// objects die with the fixture.
class AdminCommandsTest : public ::testing::Test {
protected:
    AdminCommandsTest() : env(&addAdminAndMapList)
    {
        // Copied under the environment's root, so the tests work on their own copy and leave the
        // fixture directory as it is.
        fs::copy(fs::path(QV_TEST_FIXTURES) / "modinfo" / "mods", fs::path(env.root()) / "mods",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The mod directory and the server flag are set before the mod info is loaded and the
        // server is started.
        env.repository->setString("GSModDirectory", "mods/alpha");
        env.repository->setBool("GSIsServer", true);
        fs::create_directories(fs::path(env.root()) / "mods" / "alpha" / "Settings");
        // The fixture keeps its reference while the class manager knows the module; the destructor
        // unregisters it first and releases it afterwards.
        module = new StatsModule();
        core::g_classManager->registerServer(module);
        findModInfo()->load();
        // Saved so that the destructor can put it back; the global must not keep pointing at maps
        // after this test.
        previous = g_mapList;
        g_mapList = &maps;
        env.startServer();
        setAdminRoundControl(&control);
        players.add("Alpha", 3);
        // Index 5 bears the name "7" while index 7 is Bravo, so a lookup of 7 shows whether the
        // name or the index is tried first.
        players.add("7", 5); // a name made of digits
        players.add("Bravo", 7);
        players.add("Charlie", 12);
        // The address a ban of player index 3 has to end up with.
        env.server.addresses[3] = "127.0.0.3";
    }
    ~AdminCommandsTest() override
    {
        setAdminRoundControl(nullptr);
        g_mapList = previous;
        core::g_classManager->unregisterServer(module);
        module->release();
    }

    // Runs a line with the given caller mask, as remote administration or
    // a script of that access would.
    std::string withMask(const std::string& line, int mask)
    {
        auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
        // Holds the caller's mask for the length of this call; the same mask is also passed to
        // handleCommand.
        io::ConsoleAccessScope access(mask, console);
        std::string result;
        const int code = console->handleCommand(line, result, mask);
        // Errors get a prefix, so a refused command can't be mistaken for one that printed the
        // same text.
        return code == io::CRError ? "error: " + result : result;
    }
    // Gives indices 0 to 2. A failed ASSERT returns only from this helper, so the calling test
    // would go on with a shorter list.
    void threeMaps()
    {
        for (const char* mode : {"gpm_cq", "gpm_ti", "sp1"})
            ASSERT_TRUE(maps.append("Canyon", mode, 0, false));
    }

    // Declared first, so it is destroyed last, after the map list, the round control and the
    // players.
    ServerEnvironment env;
    StatsModule* module = nullptr;
    MapList maps;
    MapList* previous = nullptr;
    StandInRoundControl control;
    NamedPlayerRoster players;
};

TEST_F(AdminCommandsTest, NextLevelWrapsAndAnEmptyListReadsMinusOne)
{
    EXPECT_EQ(env.typed("admin.nextLevel"), "-1");
    EXPECT_EQ(env.typed("admin.currentLevel"), "-1");
    threeMaps();
    // With three maps, 4 is stored as it is and reads back as 4 % 3 = 1.
    EXPECT_EQ(env.typed("admin.nextLevel 4"), "");
    EXPECT_EQ(control.stored, 4);
    EXPECT_EQ(env.typed("admin.nextLevel"), "1");

    // Nothing stored: the map after the current one, wrapping after the last.
    control.stored = -1;
    // Makes 2 the current level. It is the last index, so the next one is (2 + 1) % 3 = 0.
    maps.setNextMap(2, true);
    EXPECT_EQ(env.typed("admin.currentLevel"), "2");
    EXPECT_EQ(env.typed("admin.nextLevel"), "0");
    maps.setNextMap(0, true);
    EXPECT_EQ(env.typed("admin.nextLevel"), "1");

    // A negative stored index counts as none, so the result follows the current level: -1 + 1 = 0.
    // With a count of 0 the answer is -1, even though 5 is stored.
    EXPECT_EQ(nextLevelIndex(-7, -1, 3), 0);
    EXPECT_EQ(nextLevelIndex(5, 0, 0), -1);
}

TEST_F(AdminCommandsTest, RunLevelRunsOnlyAnEntryTheMapListTakes)
{
    threeMaps();
    env.typed("admin.runLevel Canyon gpm_coop 16"); // a mode the level lacks
    env.typed("admin.runLevel Bay gpm_cq 16");      // no such level
    env.typed("admin.runLevel Canyon gpm_cq");      // not three arguments
    // A refused line must leave no trace: no entry added, no next level stored and no level run.
    EXPECT_EQ(maps.getMapCount(), 3);
    EXPECT_EQ(control.nextLevelRuns, 0);
    EXPECT_EQ(control.stored, -1);

    env.typed("admin.runLevel Canyon gpm_cq 16");
    EXPECT_EQ(maps.getMapCount(), 4);
    // The accepted line appends a new entry at index 3, although Canyon with gpm_cq is already
    // entry 0, and takes its third argument as the size. That index is then stored and run.
    EXPECT_EQ(maps.getMap(3)->size, 16);
    EXPECT_EQ(control.stored, 3);
    EXPECT_EQ(control.nextLevelRuns, 1);

    env.typed("admin.runNextLevel");
    env.typed("admin.restartMap");
    // One run came from runLevel above and one from runNextLevel; restartMap adds to the other
    // counter only.
    EXPECT_EQ(control.nextLevelRuns, 2);
    EXPECT_EQ(control.restarts, 1);
}

TEST_F(AdminCommandsTest, KickPlayerFindsByNameThenByIndexAndNeverByEmptyText)
{
    EXPECT_EQ(env.typed("admin.kickPlayer Zulu"), "Player not found.");
    // The empty text needs its own case: it must match neither a name nor, read as a number, an
    // index.
    EXPECT_EQ(env.typed("admin.kickPlayer \"\""), "Player not found.");
    EXPECT_EQ(env.typed("admin.kickPlayer 99"), "Player not found.");
    EXPECT_TRUE(env.server.kicks.empty());

    // Names match without regard to case, so this finds Charlie at index 12.
    EXPECT_EQ(env.typed("admin.kickPlayer cHARLIE"), "");
    EXPECT_EQ(env.typed("admin.kickPlayer 7"), "");  // the player named 7 (index 5)
    EXPECT_EQ(env.typed("admin.kickPlayer 3"), "");  // no such name: index 3
    ASSERT_EQ(env.server.kicks.size(), 3u);
    EXPECT_EQ(env.server.kicks[0].playerIndex, 12);
    EXPECT_EQ(env.server.kicks[1].playerIndex, 5);
    EXPECT_EQ(env.server.kicks[2].playerIndex, 3);
    for (const auto& kick : env.server.kicks) {
        EXPECT_EQ(kick.reason, 21);
        EXPECT_EQ(kick.text, "");
    }
    EXPECT_EQ(env.typed("admin.listPlayers"), "players\n");
}

TEST_F(AdminCommandsTest, BanPlayerOfAnEmptyTextBansNobody)
{
    EXPECT_EQ(env.typed("admin.banPlayer \"\""), "Player not found.");
    EXPECT_EQ(env.typed("admin.banPlayer \"\" perm"), "Player not found.");
    EXPECT_EQ(env.typed("admin.listBannedAddresses"), "");
    EXPECT_TRUE(env.server.kicks.empty());
    // No player is named 3, so the text is taken as an index, and the ban is listed under the
    // address the fixture gave that player.
    EXPECT_EQ(env.typed("admin.banPlayer 3 perm"), "");
    EXPECT_EQ(env.typed("admin.listBannedAddresses"), "IP: 127.0.0.3 Perm\n");
}

TEST_F(AdminCommandsTest, EachCommandIsThereOnlyWhileWhatItActsOnExists)
{
    // Splits at the fifth line, so the order of kAdminLines matters: a new map command has to go
    // among the first five and this number has to grow with it.
    const std::vector<const char*> mapLines(kAdminLines, kAdminLines + 5);
    const std::vector<const char*> serverLines(kAdminLines + 5, std::end(kAdminLines));
    const std::string unknown = "error: Unknown object or method!";

    // A client: no map commands.
    env.repository->setBool("GSIsServer", false);
    for (const char* line : mapLines)
        EXPECT_EQ(env.typed(line), unknown) << line;
    env.repository->setBool("GSIsServer", true);
    // The server flag is on again here, so the missing round control alone must hide all five,
    // even currentLevel, which only reads.
    setAdminRoundControl(nullptr);
    for (const char* line : mapLines)
        EXPECT_EQ(env.typed(line), unknown) << line;
    setAdminRoundControl(&control);

    // No game server: no ban, kick or player commands.
    env.stopServer();
    for (const char* line : serverLines)
        EXPECT_EQ(env.typed(line), unknown) << line;
    EXPECT_TRUE(env.server.kicks.empty());
    env.startServer();
    // Checks only that each command is found again. The lines really run, in order, so their
    // output depends on the ones before and isn't compared.
    for (const char* line : serverLines)
        EXPECT_NE(env.typed(line), unknown) << line;
}

TEST_F(AdminCommandsTest, EveryCommandNeedsTheAdministratorsAccess)
{
    // A caller with only access 2 or 4 reaches none of them.
    for (int mask : {2, 4}) {
        for (const char* line : kAdminLines)
            EXPECT_EQ(withMask(line, mask), "error: Unauthorised method!") << line << " mask " << mask;
    }
    // The error text alone wouldn't prove that nothing ran, so the counters, kicks and ban list
    // are checked after all 24 refused calls.
    EXPECT_EQ(control.nextLevelRuns + control.restarts, 0);
    EXPECT_TRUE(env.server.kicks.empty());
    EXPECT_EQ(BanList::getInstance()->entries().size(), 0u);
    // The operator's console (mask 1) reaches them.
    EXPECT_EQ(withMask("admin.nextLevel 1", 1), "");
    EXPECT_EQ(control.stored, 1);
}

} // namespace
} // namespace game::test
