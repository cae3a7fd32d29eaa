// The application's start-up on the sample mod, its event listener, the
// start of a game and the orderly shutdown.

#include "AppTestSupport.h"
#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/IModule.h"
#include "Core/Profiler.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Common/Networkable.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Game/GameLogic/NametagManager.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "ServerTestSupport.h"
#include "Game/GameServer/GameModule.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/Main/Application.h"
#include "Game/Main/LogFile.h"
#include "Game/Main/ModuleManager.h"
#include "Game/Main/StatusMonitor.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Main/PunkBusterStub.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "Platform/Paths.h"
#include "Platform/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

game::TextConsole* memoryScreen()
{
    return new game::test::MemoryScreen();
}

using game::test::readFile;

// The application started as the program starts it, in a folder holding a
// copy of the sample mod.
struct Startup : ::testing::Test {
    std::unique_ptr<game::test::WorkingFolder> folder;
    game::ApplicationShell shell;
    game::Application* app = nullptr;
    bool shutDown = false;

    void SetUp() override
    {
        folder = std::make_unique<game::test::WorkingFolder>("qv_startup");
        fs::create_directories("mods");
        game::test::copySampleMod("mods/qv7300");
        game::setTextConsoleFactory(&memoryScreen);
        core::g_system = new core::System();
        game::Application::lastFrameTime = 0.0;
    }
    // A server game takes a game port of the system's choice unless the
    // command line names one.
    void start(const std::string& commandLine)
    {
        const bool portGiven = commandLine.find("+port") != std::string::npos;
        ASSERT_TRUE(shell.init(portGiven ? commandLine : commandLine + " +port 0"));
        app = shell.application();
    }
    void shutdown()
    {
        if (app && !shutDown)
            app->shutdown();
        shutDown = true;
    }
    void TearDown() override
    {
        shutdown();
        shell.destroyApplication();
        core::g_system->release();
        core::g_system = nullptr;
        game::setTextConsoleFactory(nullptr);
        folder.reset();
    }
    std::string typed(const std::string& line)
    {
        io::ConsoleAccessScope access(1);
        std::string output;
        io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
        return output;
    }
};

TEST_F(Startup, TheSampleModStartsWithEveryServiceAndEndsInOrder)
{
    start("+dedicated 1 +modPath mods/qv7300");
    // The game server hosts the map list's first map.
    ASSERT_NE(app->services().game, nullptr);
    EXPECT_EQ(app->getGameStartFailure(), "");
    game::ServerStatusView view;
    ASSERT_NE(app->services().serverStatus, nullptr);
    app->services().serverStatus->getStatus(view);
    EXPECT_EQ(view.mapName, "sample_flats");
    EXPECT_EQ(view.gameMode, "gpm_cq");
    EXPECT_TRUE(view.hasNetwork);
    EXPECT_NE(view.port, 17567);
    EXPECT_NE(app->getStatusMonitor(), nullptr);
    EXPECT_NE(app->getWatchdog(), nullptr);
    EXPECT_FALSE(app->getPunkBuster().isLoaded());
    // The program's spawn manager, published, with the squads' free groups.
    ASSERT_NE(game::getProgramSpawnManager(), nullptr);
    EXPECT_EQ(game::g_spawnManager, game::getProgramSpawnManager());
    EXPECT_NE(game::getProgramSpawnManager()->getGroup(192), nullptr);
    // The core module publishes the console's command registry.
    EXPECT_EQ(core::g_classManager->getSingleton("MainConsoleObjects"), io::g_consoleObjects);
    // The console answers, with the console's access.
    EXPECT_EQ(typed("SettingsManager.boolGet GSCameraShake"), "1");
    EXPECT_EQ(typed("Console.useRelativePaths"), "Unauthorised method!");
    // PunkBuster texts are consumed before the interpreter sees them.
    EXPECT_EQ(typed("PB_SV_BanList"), "");
    // quit asks the main loop to end.
    ASSERT_TRUE(app->frame());
    typed("quit");
    EXPECT_FALSE(app->frame());

    shutdown();
    EXPECT_EQ(app->getWatchdog(), nullptr);
    EXPECT_EQ(game::g_spawnManager, nullptr);
    const std::string settings = readFile("mods/qv7300/Settings/Usersettings.con");
    EXPECT_NE(settings.find("SettingsManager.boolSet GSCameraShake 1\n"), std::string::npos) << settings;
}

// A game server class whose object cannot be made.
class BrokenGameServerModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule || id == core::kIdModuleServer ? this : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({game::Application::kClassIdGameServer, "vosk.qv.gameServer",
                           [](int, core::IRefCounted*) -> void* { return nullptr; }});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

TEST_F(Startup, AServerGameThatFailsToStartFailsTheStartWithItsReason)
{
    // The game module's classes give way to the broken one.
    start("+dedicated 1 +modPath mods/qv7300");
    app->stopGame();
    game::GameModule* gameModule = nullptr;
    for (core::IModule* m : app->getModuleManager()->getModules()) {
        if (auto* g = dynamic_cast<game::GameModule*>(m))
            gameModule = g;
    }
    ASSERT_NE(gameModule, nullptr);
    gameModule->addRef();
    core::g_classManager->unregisterServer(gameModule);
    auto* module = new BrokenGameServerModule();
    core::g_classManager->registerServer(module);
    core::g_settingsRepository->setBool("GSDedicated", true);
    core::g_settingsRepository->setBool("GSIsServer", true);
    EXPECT_FALSE(shell.startFirstGame());
    EXPECT_NE(app->getGameStartFailure().find("could not be created"), std::string::npos);
    EXPECT_EQ(app->services().game, nullptr);
    EXPECT_EQ(core::g_classManager->getSingleton("Game"), nullptr);

    // Joining a server: the client game does not exist here, which is no
    // failure of the start.
    core::g_settingsRepository->setBool("GSIsServer", false);
    core::g_settingsRepository->setString("GSJoinAddress", "192.0.2.1");
    EXPECT_TRUE(shell.startFirstGame());
    core::g_classManager->unregisterServer(module);
    module->release();
    core::g_classManager->registerServer(gameModule);
    gameModule->release();
}

// A map list without entries: the game server's start asks for the quit,
// and the game and its logic go again.
TEST_F(Startup, TheGameServerStartsItsGameAndStopsAtAnEmptyMapList)
{
    fs::create_directories("cfg");
    std::ofstream("cfg/empty.con") << "";
    testing::internal::CaptureStdout();
    shell.init("+dedicated 1 +modPath mods/qv7300 +port 0 +mapList cfg/empty.con");
    app = shell.application();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("No maps in maplist. Please add atleast one map, or use +loadLevel command."),
              std::string::npos);
    EXPECT_NE(app->getGameStartFailure().find("could not start"), std::string::npos);
    // The game and its logic are gone again, and the main loop ends.
    EXPECT_EQ(app->services().game, nullptr);
    EXPECT_EQ(app->services().serverStatus, nullptr);
    EXPECT_EQ(game::g_gameLogic, nullptr);
    EXPECT_EQ(core::g_classManager->getSingleton("Game"), nullptr);
    EXPECT_FALSE(app->frame());
    // The log moved to the game's file.
    const std::string base = app->getLogFile()->getBaseName();
    EXPECT_EQ(base.substr(base.size() - 7), "_server");
    EXPECT_TRUE(app->getLogFile()->isOpen());
    game::MapList::getInstance().setConfigFile("");
}

// The configuration files named on the command line, the mod description
// and the rank file read at start-up, and the server settings in the dump
// with both passwords masked.
TEST_F(Startup, TheGameServersFilesAndSettingsJoinTheStartAndTheDump)
{
    game::ServerSettings& settings = game::serverSettings();
    game::MapList& maps = game::MapList::getInstance();
    settings.setConfigFile("");
    maps.setConfigFile("");
    std::ofstream("mods/qv7300/Settings/ranksettings.con") << "rankSettings.setRank 4 400\n";
    fs::create_directories("cfg");
    std::ofstream("cfg/rotation.con") << "maplist.append sample_flats gpm_cq 16\n";
    testing::internal::CaptureStderr();
    start("+dedicated 1 +modPath mods/qv7300 +config cfg/server.con +mapList cfg/rotation.con");
    const std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings.configFile, "cfg/server.con");
    // The named settings file does not exist: the operator is told, and the
    // server goes on with its defaults.
    EXPECT_NE(problems.find("The server settings could not be read from"), std::string::npos) << problems;
    EXPECT_NE(problems.find("cfg/server.con: no such file; the defaults apply"), std::string::npos) << problems;
    EXPECT_EQ(maps.getConfigFile(), "cfg/rotation.con");
    EXPECT_EQ(maps.getMapCount(), 1);
    // No named name-tag manager exists: the start made the inert one.
    EXPECT_NE(dynamic_cast<game::NametagManager*>(game::g_nametagManager), nullptr);
    // The module manager made the program's score manager; a stopped game
    // leaves both teams without rounds won.
    game::IScoreManager* scores = game::findScoreManager();
    ASSERT_NE(scores, nullptr);
    scores->setRoundsWon(1, 3);
    scores->setRoundsWon(2, 1);
    // Without the game the dump holds no server settings until a game logic
    // exists.
    app->stopGame();
    EXPECT_EQ(scores->getRoundsWon(1), 0);
    EXPECT_EQ(scores->getRoundsWon(2), 0);
    ASSERT_NE(game::g_reservedSlots, nullptr);
    EXPECT_EQ(game::g_reservedSlots->getConfigFile(), "mods/qv7300/Settings/reservedSlots.con");
    game::RankEntry rank;
    EXPECT_TRUE(game::RankSettings::getInstance().find(4, rank));
    ASSERT_NE(game::findModInfo(), nullptr);
    EXPECT_NE(game::findModInfo()->getMods(), nullptr); // loaded

    settings.setPassword("hunter2");
    core::SystemInfoList info;
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCECollectSystemInfo, &info);
    for (const auto& entry : info)
        EXPECT_NE(entry.first, "Server settings"); // no game
    game::test::StandInGameLogic logic;
    game::g_gameLogic = &logic;
    info.clear();
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCECollectSystemInfo, &info);
    game::g_gameLogic = nullptr;
    ASSERT_EQ(info.back().first, "Server settings");
    EXPECT_NE(info.back().second.find("sv.password \"***\"\n"), std::string::npos);
    EXPECT_EQ(info.back().second.find("hunter2"), std::string::npos);
    settings.setPassword("");
    shutdown();
    // The reserved slots go with the shutdown.
    EXPECT_EQ(game::g_reservedSlots, nullptr);
    settings.setConfigFile("");
    maps.setConfigFile("");
}

TEST_F(Startup, PlayingADemoLeavesTheServerWithoutAGame)
{
    start("+dedicated 1 +modPath mods/qv7300");
    EXPECT_TRUE(app->playDemo(true, "some.con"));
    EXPECT_FALSE(core::g_settingsRepository->getBool("GSIsServer", true));
    EXPECT_EQ(app->services().game, nullptr);
    EXPECT_TRUE(app->frame());
}

TEST_F(Startup, TheListenerAnswersTheCoreEvents)
{
    start("+dedicated 1 +modPath mods/qv7300 +password \"two words\" +zoAccountPassword s3cret +port 0");
    core::SystemInfoList info;
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCECollectSystemInfo, &info);
    // Each listener adds its own section; the application's heading is
    // followed by the masked command line, and the running game server's
    // section is there too.
    const auto heading = std::find(info.begin(), info.end(), std::make_pair(std::string("- QV7Engine -"), std::string()));
    ASSERT_NE(heading, info.end());
    ASSERT_NE(heading + 1, info.end());
    EXPECT_EQ(heading[1].first, "Command line");
    EXPECT_EQ(heading[1].second, "+dedicated 1 +modPath mods/qv7300 +password *** +zoAccountPassword *** +port 0");
    const auto server = std::find(info.begin(), info.end(), std::make_pair(std::string("- GameServer -"), std::string()));
    ASSERT_NE(server, info.end());
    ASSERT_LT(server + 2, info.end());
    EXPECT_EQ(server[1], std::make_pair(std::string("# Connected Clients"), std::string("0")));
    EXPECT_EQ(server[2], std::make_pair(std::string("# Active Ghosts"), std::string("0")));

    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEActivateApp, nullptr);
    EXPECT_FALSE(app->isAppActive());
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEActivateApp, reinterpret_cast<void*>(1));
    EXPECT_TRUE(app->isAppActive());

    // A long operation keeps the quit signals moving.
    platform::installQuitSignals();
    std::raise(SIGTERM);
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEPeakWinMessages, nullptr);
    platform::clearQuitSignal();
    EXPECT_TRUE(app->isQuitRequested());
}

struct CountingHandler final : core::IEventHandler {
    int events = 0;
    void handleEvent(int, int, core::Event*, void*) override { ++events; }
};

TEST_F(Startup, TheDemoControllerHearsTheEngineEventsWhileItIsWired)
{
    start("+dedicated 1 +modPath mods/qv7300");
    CountingHandler handler;
    app->setDemoController(nullptr, &handler);
    core::g_eventManager->sendEvent(2, 8, nullptr);
    EXPECT_EQ(handler.events, 1);
    app->setDemoController(nullptr, nullptr);
    core::g_eventManager->sendEvent(2, 8, nullptr);
    EXPECT_EQ(handler.events, 1);
}

// --- where the server's files are, and files it cannot use ------------------------

std::string consoleText()
{
    std::vector<std::string> lines;
    io::g_mainConsole->getVisibleLines(500, lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

TEST_F(Startup, WithoutAnOverlayTheLogAndTheUserSettingsAreInTheModFolder)
{
    start("+dedicated 1 +modPath mods/qv7300");
    shutdown();
    ASSERT_EQ(filesIn("mods/qv7300/Logs").size(), 1u);
    EXPECT_TRUE(fs::is_regular_file("mods/qv7300/Settings/Usersettings.con"));
}

// An absolute overlay folder from the command line (written without its
// trailing '/', with a blank in it) holds the log and the user settings, and
// the operator's settings there are read.
TEST_F(Startup, AnAbsoluteOverlayFolderIsKeptWhole)
{
    const fs::path overlay = fs::temp_directory_path() / ("qv_overlay " + std::to_string(getpid()));
    fs::remove_all(overlay);
    fs::create_directories(overlay / "Settings");
    std::ofstream(overlay / "Settings" / "Usersettings.con") << "SettingsManager.boolSet GSCameraShake 0\n";
    // The overlay holds the server's files too: its map list names the level.
    std::ofstream(overlay / "Settings" / "maplist.con") << "maplist.append sample_flats gpm_cq 16\n";
    start("+dedicated 1 +modPath mods/qv7300 +overlayPath \"" + overlay.string() + "\"");
    EXPECT_EQ(core::g_settingsRepository->getString("GSOverlayPath", ""), overlay.string() + "/");
    EXPECT_EQ(typed("SettingsManager.boolGet GSCameraShake"), "0");
    EXPECT_EQ(typed("SettingsManager.stringSet GSPlayerName Overlaid"), "1");
    shutdown();
    EXPECT_EQ(filesIn(overlay / "Logs").size(), 1u);
    const std::string settings = readFile(overlay / "Settings" / "Usersettings.con");
    EXPECT_NE(settings.find("SettingsManager.stringSet GSPlayerName \"Overlaid\"\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("SettingsManager.boolSet GSCameraShake 0\n"), std::string::npos) << settings;
    // Nothing of it under the mod folder.
    EXPECT_FALSE(fs::exists("mods/qv7300/Logs"));
    EXPECT_FALSE(fs::exists("mods/qv7300/Settings/Usersettings.con"));
    fs::remove_all(overlay);
    // The settings repository outlives the application: the next start in
    // this process has no overlay.
    core::g_settingsRepository->setString("GSOverlayPath", "");
}

TEST_F(Startup, AUserSettingsFileThatCannotBeReadIsReportedAndNeverReplaced)
{
    fs::create_directories("mods/qv7300/Settings/Usersettings.con");
    testing::internal::CaptureStderr();
    start("+dedicated 1 +modPath mods/qv7300");
    const std::string console = consoleText();
    shutdown();
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::vector<fs::path> logs = filesIn("mods/qv7300/Logs");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0]);
    const std::string line = "The user settings could not be read from mods/qv7300/Settings/Usersettings.con: ";
    EXPECT_NE(console.find(line), std::string::npos) << console;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_NE(errors.find("The user settings were not saved to mods/qv7300/Settings/Usersettings.con"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(fs::is_directory("mods/qv7300/Settings/Usersettings.con"));
}

TEST_F(Startup, AUserSettingsFileKeptForWhatItHoldsIsReportedWithTheReason)
{
    struct Case {
        const char* what;
        const char* reason;
    };
    const Case cases[] = {
        {"includes itself", "Scripts nested too deep, the max depth is 64!"},
        {"too large", "it is larger than 32 MB"},
    };
    const fs::path file = "mods/qv7300/Settings/Usersettings.con";
    for (const Case& c : cases) {
        fs::create_directories(file.parent_path());
        if (std::string(c.what) == "too large") {
            { std::ofstream(file) << "rem large\n"; }
            fs::resize_file(file, (std::uintmax_t(32) << 20) + 1);
        } else {
            std::ofstream(file) << "include Usersettings.con\n";
        }
        const std::uintmax_t size = fs::file_size(file);
        testing::internal::CaptureStderr();
        start("+dedicated 1 +modPath mods/qv7300");
        shutdown();
        // Each case starts an application of its own.
        shell.destroyApplication();
        app = nullptr;
        shutDown = false;
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string line = std::string("The user settings could not be read from ") + file.string() + ": " +
                                 c.reason + "; the file is kept as it is";
        EXPECT_NE(errors.find(line), std::string::npos) << c.what << "\n" << errors;
        EXPECT_EQ(errors.find("unknown error"), std::string::npos) << c.what;
        EXPECT_EQ(fs::file_size(file), size) << c.what;
        fs::remove(file);
    }
}

TEST_F(Startup, TheModFolderIsFoundWithoutRegardToLetterCase)
{
    start("+dedicated 1 +modPath mods/QV7300");
    shutdown();
    // The mod's own folder takes the files; no second spelling appears.
    EXPECT_EQ(filesIn("mods/qv7300/Logs").size(), 1u);
    EXPECT_TRUE(fs::is_regular_file("mods/qv7300/Settings/Usersettings.con"));
    EXPECT_FALSE(fs::exists("mods/QV7300"));
}

TEST_F(Startup, AModFolderThatIsNotThereOrEmptyRefusesTheStart)
{
    for (const char* commandLine : {"+dedicated 1 +modPath mods/elsewhere", "+dedicated 1 +modPath \"\""}) {
        SCOPED_TRACE(commandLine);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(shell.init(commandLine));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("The server cannot start"), std::string::npos) << errors;
        shell.destroyApplication();
    }
    EXPECT_FALSE(fs::exists("mods/elsewhere"));
    EXPECT_FALSE(fs::exists("Logs"));
    EXPECT_TRUE(filesIn("mods/qv7300/Logs").empty());
}

TEST_F(Startup, TheAntiCheatLibraryIsLookedUpBesideTheProgramOrUnderPbPath)
{
    start("+dedicated 1 +modPath mods/qv7300");
    EXPECT_FALSE(app->getPunkBuster().isLoaded());
    shutdown();
    const std::vector<fs::path> logs = filesIn("mods/qv7300/Logs");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0]);
    EXPECT_NE(log.find("no server library at " + platform::executableFolder() + "/pb/libpbsv.so"), std::string::npos)
        << log;
}

TEST_F(Startup, ThePbPathOptionNamesTheAntiCheatFolder)
{
    std::string folder = QV_FAKE_PB_FOLDER;
    folder.pop_back(); // without its trailing '/'
    start("+dedicated 1 +modPath mods/qv7300 +pbPath " + folder);
    EXPECT_TRUE(app->getPunkBuster().isLoaded());
}

TEST(ApplicationTexts, PortAndMaskedCommandLine)
{
    EXPECT_EQ(game::Application::choosePort(16000, 17567), 16000);
    EXPECT_EQ(game::Application::choosePort(16000, 18000), 18000);
    EXPECT_EQ(game::Application::choosePort(17567, 17567), 17567);

    const std::pair<const char*, const char*> cases[] = {
        {"+password abc +port 1", "+password *** +port 1"},
        {"+password \"a b\"", "+password ***"},
        {"+password \"unclosed", "+password ***"},
        // A value whose own quote ends the quoted text early still hides whole.
        {"+password \"ab\"c d\" +port 2", "+password *** +port 2"},
        {"+zoAccountPassword x+y", "+zoAccountPassword ***"},
        {"+playerName password", "+playerName password"},
        // Keys of the online services.
        {"+gameKey Gk7Q2x +statsServer stats.example", "+gameKey *** +statsServer stats.example"},
        {"+statsTrafficKey t +statsCacheKey c +tokenKey k", "+statsTrafficKey *** +statsCacheKey *** +tokenKey ***"},
        {"+tokenChainBlock 00ff", "+tokenChainBlock ***"},
        {"+passwordX 1", "+passwordX 1"},
        {"", ""},
    };
    for (const auto& [line, masked] : cases)
        EXPECT_EQ(game::Application::maskedCommandLine(line), masked) << line;
}

} // namespace

namespace {

// The sample level's conquest objects: each team's base point gives that
// team two spawn groups, the front one of one spawn point (1 and 2) and
// the rear one of four (4 and 5); the centre point stands neutral with its
// flags and its spawn point's group (3), neutral too; nothing in the
// content is refused.
TEST_F(Startup, TheSampleLevelGivesEachTeamASpawnGroupAndANeutralPoint)
{
    start("+dedicated 1 +modPath mods/qv7300");
    ASSERT_NE(app->services().game, nullptr);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame());
    game::SpawnManager* spawns = game::getProgramSpawnManager();
    ASSERT_NE(spawns, nullptr);
    std::vector<std::tuple<int, int, std::size_t>> groups;
    for (const auto& [id, group] : spawns->getGroups())
        if (id < 192)
            groups.emplace_back(static_cast<int>(id), group->getTeam(), group->getSpawnPoints().size());
    // The bases' groups, the neutral centre's and the bases' rear groups.
    EXPECT_EQ(groups, (std::vector<std::tuple<int, int, std::size_t>>{
                          {1, 1, 1u}, {2, 2, 1u}, {3, 0, 1u}, {4, 1, 4u}, {5, 2, 4u}}));
    // The centre point stands neutral, its neutral flag shown.
    int centres = 0;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (!object->getTemplate() || object->getTemplate()->getName() != "sample_point_centre")
            continue;
        auto* point = static_cast<game::IControlPoint*>(object->queryInterface(game::kIdControlPoint));
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->getTeam(), 0);
        EXPECT_EQ(point->getFlag(), 0);
        EXPECT_EQ(point->getProgress(), 0.0f);
        ++centres;
    }
    EXPECT_EQ(centres, 1);
    // Each base's carrier spawner has put a carrier of its team beside it.
    auto* logic = dynamic_cast<game::GameLogic*>(game::g_gameLogic);
    ASSERT_NE(logic, nullptr);
    std::vector<int> carrierTeams;
    // The round start resets the spawners; a few frames later both spawned.
    const auto allSpawned = [&] {
        for (const auto& entry : logic->getObjectSpawners())
            if (auto* s = dynamic_cast<game::ObjectSpawner*>(entry.second); !s || s->getLastSpawnedId() == -1)
                return false;
        return !logic->getObjectSpawners().empty();
    };
    for (int i = 0; i < 60 && !allSpawned(); ++i)
        ASSERT_TRUE(app->frame());
    // Beside the two carrier spawners, the level load's spawners of the shop
    // front and the shed.
    EXPECT_EQ(logic->getObjectSpawners().size(), 4u);
    std::vector<std::string> respawned;
    for (const auto& [id, object] : logic->getObjectSpawners()) {
        auto* spawner = dynamic_cast<game::ObjectSpawner*>(object);
        ASSERT_NE(spawner, nullptr);
        world::IObject* made =
            world::g_objectManager->getObjectById(static_cast<std::uint32_t>(spawner->getLastSpawnedId()));
        ASSERT_NE(made, nullptr) << "spawner " << id;
        ASSERT_NE(made->getTemplate(), nullptr);
        const std::string spawnerName = object->getTemplate()->getName();
        const std::string suffix = "_dynamic_objectSpawner";
        if (spawnerName.size() > suffix.size() &&
            spawnerName.compare(spawnerName.size() - suffix.size(), suffix.size(), suffix) == 0) {
            EXPECT_EQ(made->getTemplate()->getName() + suffix, spawnerName);
            respawned.push_back(made->getTemplate()->getName());
            continue;
        }
        EXPECT_EQ(made->getTemplate()->getName(), "sample_carrier");
        const math::Vec3 p = made->getAbsolutePosition();
        const math::Vec3 at = object->getAbsolutePosition();
        EXPECT_NEAR(p.x, at.x, 0.01f);
        EXPECT_NEAR(p.z, at.z, 0.01f);
        auto* control = static_cast<world::IPlayerControlObject*>(made->queryInterface(world::kIdPlayerControlObject));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getTeam(), spawner->getTeam());
        carrierTeams.push_back(control->getTeam());
    }
    std::sort(carrierTeams.begin(), carrierTeams.end());
    EXPECT_EQ(carrierTeams, (std::vector<int>{1, 2}));
    std::sort(respawned.begin(), respawned.end());
    EXPECT_EQ(respawned, (std::vector<std::string>{"sample_shed", "sample_shopfront"}));
    // Each carrier's engine heat is in the rules' target list under the
    // carrier's own network id (it has none of its own).
    ASSERT_TRUE(app->frame());
    for (const auto& [id, object] : logic->getObjectSpawners()) {
        auto* spawner = dynamic_cast<game::ObjectSpawner*>(object);
        world::IObject* carrier =
            world::g_objectManager->getObjectById(static_cast<std::uint32_t>(spawner->getLastSpawnedId()));
        if (!carrier || !carrier->getTemplate() || carrier->getTemplate()->getName() != "sample_carrier")
            continue;
        game::NetworkableBase* networkable = game::networkableOf(carrier);
        ASSERT_NE(networkable, nullptr) << "spawner " << id;
        game::ITargetObject* heat = logic->findTargetObject(networkable->id);
        ASSERT_NE(heat, nullptr) << "spawner " << id;
        EXPECT_EQ(heat->getTargetKind(), 2);
        EXPECT_TRUE(heat->isTargetActive());
        ASSERT_NE(heat->getTargetWorldObject(), nullptr);
        EXPECT_EQ(heat->getTargetWorldObject()->getParent(), carrier);
    }
    // A refused line of the content would name its template or command.
    const std::string console = consoleText();
    for (const char* name : {"sample_base", "sample_spawn", "sample_point", "sample_flag", "ControlPoint",
                             "sample_carrier", "ObjectSpawner"})
        EXPECT_EQ(console.find(name), std::string::npos) << name << "\n" << console;
}

} // namespace
