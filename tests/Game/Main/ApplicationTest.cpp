// The application's start-up on the sample mod, its event listener, the
// start of a game and the orderly shutdown.

#include "AppTestSupport.h"
#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/IModule.h"
#include "Core/Profiler.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/Main/Application.h"
#include "Game/Main/PunkBusterStub.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "Platform/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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
    void start(const std::string& commandLine)
    {
        ASSERT_TRUE(shell.init(commandLine));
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
    // No game server in this build: no game, and no failure either.
    EXPECT_EQ(app->services().game, nullptr);
    EXPECT_EQ(app->getGameStartFailure(), "");
    EXPECT_NE(app->getStatusMonitor(), nullptr);
    EXPECT_NE(app->getWatchdog(), nullptr);
    EXPECT_FALSE(app->getPunkBuster().isLoaded());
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
    start("+dedicated 1 +modPath mods/qv7300");
    auto* module = new BrokenGameServerModule();
    core::g_classManager->registerServer(module);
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
    start("+dedicated 1 +modPath mods/qv7300 +password \"two words\" +zoAccountPassword s3cret");
    core::SystemInfoList info;
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCECollectSystemInfo, &info);
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[0], std::make_pair(std::string("- QV7Engine -"), std::string()));
    EXPECT_EQ(info[1].first, "Command line");
    EXPECT_EQ(info[1].second, "+dedicated 1 +modPath mods/qv7300 +password *** +zoAccountPassword ***");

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
        {"+passwordX 1", "+passwordX 1"},
        {"", ""},
    };
    for (const auto& [line, masked] : cases)
        EXPECT_EQ(game::Application::maskedCommandLine(line), masked) << line;
}

} // namespace
