// The sample mod's own description and configuration files: what the
// server reads from them, and that writing them back changes no byte.

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Game/GameServer/AdminCommands.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/StatsModule.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace game::test {
namespace {

// Copies the mod's files into the test server's folder and takes them through their readers in
// turn: description, settings, ranks, reserved slots, bans and maps. The settings, ranks, bans and
// described maps are also written out as text and compared with the file. Refused maps are checked
// by their log lines, which a debug callback gathers in this string. The map list comes last,
// after the server has stopped, and uses a local list in place of the global one.
std::string g_sampleModLog;

// Keeps only the message text and ends each with a newline, so several messages compare as one
// string.
void collectSampleModLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
             const std::string&, void*)
{
    g_sampleModLog += text + "\n";
}

// Handed to the environment when it is built, so the console commands are in place before a
// settings file is loaded.
void addAll(io::ConsoleMethodList& list)
{
    addReservedSlotsCommands(list);
    addServerSettingsCommands(list);
    addRankSettingsCommands(list);
    addMapListCommands(list);
    addAdminCommands(list);
}

TEST(SampleModTest, ItsFilesReadAsTheServerReadsThemAndWriteBackUnchanged)
{
    ServerEnvironment env(&addAll);
    const fs::path source = fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300";
    const char* files[] = {"mod.desc", "Settings/serversettings.con", "Settings/maplist.con",
                           "Settings/reservedSlots.con", "Settings/ranksettings.con", "Settings/banlist.con"};
    // The test works on copies and leaves the source tree alone. Without overwrite_existing,
    // copy_file would fail on a file the environment already has.
    for (const char* file : files)
        fs::copy_file(source / file, fs::path(env.folder()) / file, fs::copy_options::overwrite_existing);

    // The pointer is kept for the end of the test, which unregisters the module before releasing
    // it.
    auto* module = new StatsModule();
    core::g_classManager->registerServer(module);
    ModInfo* info = findModInfo();
    ASSERT_TRUE(info->load());
    const ModRecord* mod = info->getCurrentMod();
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->title, "Quarrybound 7300");
    EXPECT_EQ(mod->shortName, "qv7300");

    // The settings file: a round runs on an empty server.
    ServerSettings& s = *env.settings;
    s.setConfigFile("mods/qv7300/Settings/serversettings.con");
    // Read before the load, so the comparison is with the text as it was copied in.
    const std::string settingsText = env.read("Settings/serversettings.con");
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.numPlayersNeededToStart, 0);
    EXPECT_EQ(s.serverName, "Quarrybound 7300 sample server");
    EXPECT_EQ(s.writeText(), settingsText);

    // The rank table.
    RankSettings& ranks = *env.ranks;
    ASSERT_TRUE(ranks.load());
    EXPECT_EQ(ranks.getCount(), 22);
    EXPECT_EQ(ranks.write(), env.read("Settings/ranksettings.con"));

    // The reserved slots: none.
    ASSERT_TRUE(g_reservedSlots->load());
    EXPECT_EQ(g_reservedSlots->list(), "");

    // The ban list: empty, and the list made from it bans nobody.
    EXPECT_EQ(env.read("Settings/banlist.con"), "");
    // The ban list is looked up once the server has started, and its instance is destroyed before
    // the server stops.
    env.startServer();
    ASSERT_NE(BanList::getInstance(), nullptr);
    EXPECT_TRUE(BanList::getInstance()->entries().empty());
    EXPECT_EQ(BanList::getInstance()->write(), "");
    BanList::destroyInstance();
    env.stopServer();

    // The map list names the sample levels; until the mod describes them
    // each entry is refused with one line.
    MapList maps;
    // maps is a local, so the global pointer must be put back before the test returns.
    MapList* previous = g_mapList;
    g_mapList = &maps;
    maps.setConfigFile("mods/qv7300/Settings/maplist.con");
    maps.setLocalEditing(true);
    // Cleared here, and the callback is set only around the load, so the text compared below comes
    // from this load alone.
    g_sampleModLog.clear();
    core::setDebugCallback(core::DLInfo, &collectSampleModLog, nullptr);
    // The load succeeds even when each entry is refused; refusals show in the count and the log.
    EXPECT_TRUE(maps.load(false));
    core::setDebugCallback(core::DLInfo, nullptr, nullptr);
    // Whether the mod knows this level decides which result is right: no maps and three refusals,
    // or three maps that write back as the file. sample_flats is listed twice, under two game
    // modes.
    const bool described = info->findLevel("sample_flats") != nullptr;
    if (!described) {
        EXPECT_EQ(maps.getMapCount(), 0);
        EXPECT_EQ(g_sampleModLog,
                  "could not add to maplist. map not found:sample_flats gameMode:gpm_cq\n"
                  "could not add to maplist. map not found:sample_ridge gameMode:gpm_cq\n"
                  "could not add to maplist. map not found:sample_flats gameMode:gpm_coop\n");
    } else {
        EXPECT_EQ(maps.getMapCount(), 3);
        EXPECT_EQ(maps.write(), env.read("Settings/maplist.con"));
    }
    g_mapList = previous;
    core::g_classManager->unregisterServer(module);
    module->release();
}

} // namespace
} // namespace game::test
