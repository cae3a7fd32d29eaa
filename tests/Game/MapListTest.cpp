// The map list over the real mod information of a fixture mod tree: entry
// checks, index rules, the file, the console commands and the block.

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/StatsModule.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace game::test {
namespace {

// These tests drive one MapList both through typed console commands and through direct calls, with
// the mod information loaded from fixture mods. The test class points g_mapList at its own list,
// so both routes act on the same object, and starts the server, without which a change needs force
// or local editing. Messages of the info level are gathered as text in g_log, so that refusals can
// be compared word for word. The destructor puts the callback, the global list and the
// registration back.
std::string g_log;

// The line number of the reporting source becomes part of the text, so moving a message within
// MapList's source changes what the tests must expect.
void collect(int, const std::string& module, const std::string& file, int line, const std::string&,
             const std::string& text, const std::string&, void*)
{
    g_log += module + "/" + file + ":" + std::to_string(line) + " " + text + "\n";
}

void addMapListOnly(io::ConsoleMethodList& list)
{
    addMapListCommands(list);
}

class MapListTest : public ::testing::Test {
protected:
    MapListTest() : env(&addMapListOnly)
    {
        // The fixture mods go on top of the tree the environment made, so files that are already
        // there are replaced instead of making the copy fail.
        fs::copy(fs::path(QV_TEST_FIXTURES) / "modinfo" / "mods", fs::path(env.root()) / "mods",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Names the mod in use: FileRoundTrip's plain rotation.con resolves to a path under
        // mods/alpha.
        env.repository->setString("GSModDirectory", "mods/alpha");
        module = new StatsModule();
        core::g_classManager->registerServer(module);
        // Comes after the registration, because the mod information is reached through the
        // registered module; append refuses everything once it is unregistered.
        findModInfo()->load();
        previous = g_mapList;
        g_mapList = &maps;
        maps.setConfigFile("mods/qv7300/Settings/maplist.con");
        env.startServer();
        // g_log outlives a test, so lines of the previous one are dropped before the callback
        // starts to append.
        g_log.clear();
        core::setDebugCallback(core::DLInfo, &collect, nullptr);
    }
    ~MapListTest() override
    {
        // Detached first, so nothing reported during the teardown reaches g_log.
        core::setDebugCallback(core::DLInfo, nullptr, nullptr);
        // The global must let go of maps before the members are destroyed.
        g_mapList = previous;
        core::g_classManager->unregisterServer(module);
        module->release();
    }

    ServerEnvironment env;
    StatsModule* module = nullptr;
    MapList maps;
    MapList* previous = nullptr;
};

TEST_F(MapListTest, EntriesAreCheckedAgainstTheModsLevels)
{
    // The size is brought into range, not refused: 100 is stored as 64 and -1 as 0.
    EXPECT_EQ(env.typed("maplist.append Canyon gpm_cq 100"), "1");
    EXPECT_EQ(env.typed("maplist.append canyon GPM_TI -1"), "1"); // any letter case, stored as given
    EXPECT_EQ(env.typed("maplist.append Imported gpm_cq"), "1");  // an imported level
    EXPECT_EQ(env.typed("maplist.append Canyon SP1 8"), "1");     // sp1 fits any described level
    // The console form numbers the entries, quotes the names and leaves out a size of 0, while
    // list(true) below prints bare names and always a size.
    EXPECT_EQ(env.typed("maplist.list"),
              "0: \"Canyon\" gpm_cq 64\n1: \"canyon\" GPM_TI\n2: \"Imported\" gpm_cq\n3: \"Canyon\" SP1 8\n");
    EXPECT_EQ(maps.list(true), "Canyon gpm_cq 64\ncanyon GPM_TI 0\nImported gpm_cq 0\nCanyon SP1 8\n");
    EXPECT_TRUE(g_log.empty()) << g_log;

    // An undescribed level or mode is refused with one line each.
    EXPECT_EQ(env.typed("maplist.append Bay gpm_cq"), "0"); // another mod's level
    EXPECT_EQ(env.typed("maplist.append Canyon gpm_coop"), "0");
    // 277 and 301 are the source lines of the two messages, the first for an unknown level, the
    // second for a known level without that mode.
    EXPECT_EQ(g_log,
              "Game/MapList:277 could not add to maplist. map not found:Bay gameMode:gpm_cq\n"
              "Game/MapList:301 could not add to maplist. gameMode not found:Canyon gameMode:gpm_coop\n");
    EXPECT_EQ(env.typed("maplist.mapCount"), "4");
    // The lookup minds letter case, unlike append's check: "canyon" finds entry 1 and passes over
    // "Canyon" at 0.
    EXPECT_EQ(maps.findMap("canyon"), 1);
    EXPECT_EQ(maps.findMap("Bay"), -1);
}

TEST_F(MapListTest, IndexRules)
{
    EXPECT_EQ(env.typed("maplist.insert 0 Canyon gpm_cq"), "0"); // empty list
    for (const char* level : {"Canyon", "Imported", "Canyon"})
        ASSERT_TRUE(maps.append(level, "gpm_cq", 0, false));
    EXPECT_EQ(env.typed("maplist.insert 3 Canyon gpm_cq"), "0"); // index equal to the count
    maps.setNextMap(1, false);
    // Inserting at the current index pushes the current entry back, and the index follows it from
    // 1 to 2, so Imported stays current.
    EXPECT_EQ(env.typed("maplist.insert 1 Canyon GPM_TI 32"), "1");
    EXPECT_EQ(maps.getCurrentIndex(), 2);
    EXPECT_EQ(maps.getMap(2)->mapName, "Imported");
    EXPECT_EQ(env.typed("maplist.remove 2"), "1"); // the current entry: the previous one is current
    EXPECT_EQ(maps.getCurrentIndex(), 1);
    EXPECT_EQ(env.typed("maplist.remove 7"), "0");
    // Each removal at 0 pulls the current index down by one, from 1 to 0 and then to -1, which
    // means no current entry. One entry is left, so index 1 is already out of range.
    EXPECT_EQ(env.typed("maplist.remove 0"), "1");
    EXPECT_EQ(env.typed("maplist.remove 0"), "1");
    EXPECT_EQ(env.typed("maplist.currentMap"), "-1");
    EXPECT_EQ(maps.getMap(-1), nullptr);
    EXPECT_EQ(maps.getMap(1), nullptr);

    // Moving swaps neighbours; only remove's rule moves the current index.
    maps.clear(false);
    for (const char* level : {"Canyon", "Imported"})
        ASSERT_TRUE(maps.append(level, "gpm_cq", 0, false));
    maps.setNextMap(0, false);
    EXPECT_TRUE(maps.moveDown(0, false));
    EXPECT_EQ(maps.list(true), "Imported gpm_cq 0\nCanyon gpm_cq 0\n");
    // The index drops from 0 to -1 as if entry 0 had been removed, although Canyon is still in the
    // list at 1.
    EXPECT_EQ(maps.getCurrentIndex(), -1);
    EXPECT_FALSE(maps.moveDown(1, false));
    EXPECT_TRUE(maps.moveUp(1, false));
    EXPECT_EQ(maps.list(true), "Canyon gpm_cq 0\nImported gpm_cq 0\n");
    EXPECT_FALSE(maps.moveUp(0, false));
}

TEST_F(MapListTest, ChangesNeedARunningServerOrForce)
{
    env.stopServer();
    // With the server stopped the changing command is unknown to the console, while the reading
    // one still answers.
    EXPECT_EQ(env.typed("maplist.append Canyon gpm_cq"), "error: Unknown object or method!");
    EXPECT_EQ(env.typed("maplist.mapCount"), "0");
    EXPECT_FALSE(maps.append("Canyon", "gpm_cq", 0, false));
    EXPECT_TRUE(maps.append("Canyon", "gpm_cq", 0, true));
    EXPECT_FALSE(maps.isAvailable()); // the force lasted one call
    // Local editing is the lasting way to allow changes without a server; force has to be given
    // with each call.
    maps.setLocalEditing(true);
    EXPECT_TRUE(maps.append("Imported", "gpm_cq", 0, false));
    EXPECT_EQ(maps.getMapCount(), 2);

    // Without the mod information every entry is refused.
    core::g_classManager->unregisterServer(module);
    // Force lifts the need for a server, not the check against the mod information.
    EXPECT_FALSE(maps.append("Canyon", "gpm_cq", 0, true));
    // Registered again so that the destructor's unregisterServer finds it.
    core::g_classManager->registerServer(module);
}

TEST_F(MapListTest, FileRoundTrip)
{
    for (const char* level : {"Canyon", "Imported"})
        ASSERT_TRUE(maps.append(level, "gpm_cq", level[0] == 'C' ? 32 : 0, false));
    EXPECT_EQ(env.typed("maplist.save"), "1");
    const std::string first = env.read("Settings/maplist.con");
    // The file consists of console commands, with both names quoted and a size of 0 written out.
    EXPECT_EQ(first, "maplist.append \"Canyon\" \"gpm_cq\" 32\nmaplist.append \"Imported\" \"gpm_cq\" 0\n");
    maps.setNextMap(1, false);
    EXPECT_EQ(env.typed("maplist.load"), "1");
    // Loading replaces the list and forgets the current entry: the count stays 2 instead of
    // growing to 4.
    EXPECT_EQ(maps.getCurrentIndex(), -1);
    EXPECT_EQ(maps.getMapCount(), 2);
    EXPECT_EQ(env.typed("maplist.save"), "1");
    EXPECT_EQ(env.read("Settings/maplist.con"), first);

    // A path that climbs out of the directory is answered with a message; an accepted name gives
    // no output.
    EXPECT_NE(env.typed("maplist.configFile ../x.con"), "");
    EXPECT_EQ(env.typed("maplist.configFile rotation.con"), "");
    EXPECT_EQ(maps.getConfigFile(), "mods/alpha/Settings/rotation.con");
    maps.setConfigFile("");
    EXPECT_FALSE(maps.load(false));
    EXPECT_FALSE(maps.save());
}

TEST_F(MapListTest, Block)
{
    // The header is a two-byte count, here 0, and a two-byte current index, where -1 appears as
    // 0xFF 0xFF.
    const std::uint8_t empty[] = {0x00, 0x00, 0xFF, 0xFF};
    ASSERT_EQ(maps.getBlockSize(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(maps.getBlock(), maps.getBlock() + 4),
              std::vector<std::uint8_t>(std::begin(empty), std::end(empty)));

    ASSERT_TRUE(maps.append("Canyon", "gpm_cq", 32, false));
    ASSERT_TRUE(maps.append("Imported", "GPM_CQ", 0, false));
    maps.setNextMap(1, false);
    // Reset here so that the flag seen after the clear can only come from the clear.
    maps.setChanged(false);
    const std::uint32_t size = maps.getBlockSize();
    // Four header bytes, then per entry the two texts and six further bytes: 4 + 18 + 20 = 42.
    EXPECT_EQ(size, 4u + (6 + 6 + 6) + (8 + 6 + 6));
    const std::vector<std::uint8_t> block(maps.getBlock(), maps.getBlock() + size);
    // The first name's length stands at 4 and its letters start at 6, so the length takes two
    // bytes.
    EXPECT_EQ(block[4], 6);
    EXPECT_EQ(std::string(block.begin() + 6, block.begin() + 12), "Canyon");

    MapList received;
    ASSERT_TRUE(received.readBlock(block.data(), size));
    EXPECT_EQ(received.list(true), maps.list(true));
    EXPECT_EQ(received.getCurrentIndex(), 1);
    // Cut blocks and counts beyond the bytes leave the receiver as it was.
    for (std::uint32_t cut = 0; cut < size; ++cut)
        EXPECT_FALSE(received.readBlock(block.data(), cut)) << cut;
    std::vector<std::uint8_t> lying = block;
    lying[0] = 0xFF;
    EXPECT_FALSE(received.readBlock(lying.data(), size));
    EXPECT_EQ(received.list(true), maps.list(true));

    // A clear marks the list changed and the block is built anew.
    env.typed("maplist.clear");
    EXPECT_TRUE(maps.hasChanged());
    EXPECT_EQ(maps.getBlockSize(), 4u);
}

} // namespace
} // namespace game::test
