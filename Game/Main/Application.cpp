// The application object: its construction (the start-up registrations,
// the class manager, the demo controller and the anti-cheat adapter) and
// end, the engine events it handles, the AI module and the shell that makes
// it and starts the first game. Start-up, the game's start and stop, the
// frame, the watchdog's side and shutdown live in the Application*.cpp files
// beside this one.
#include "Game/Main/Application.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/Profiler.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Demo/DemoConsole.h"
#include "Game/Demo/DemoController.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Main/ApplicationInternal.h"
#include "Game/Main/LogFile.h"
#include "Game/Main/ModuleManager.h"
#include "Game/Main/PunkBusterAdapter.h"
#include "Game/Main/PunkBusterServerHost.h"
#include "Game/Main/PunkBusterStub.h"
#include "Game/Main/ServerGame.h"
#include "Game/Main/StatusMonitor.h"
#include "Game/Main/Version.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Platform/Signals.h"
#include "memcore/memcore.h"

namespace game {

Application* g_application = nullptr;
double Application::lastFrameTime = 0.0;

namespace app {

namespace {

constexpr const char* kSource = "Game/Main/Application";

} // namespace

std::string readString(const char* name)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(name, std::string()) : std::string();
}

bool readBool(const char* name, bool defaultValue)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getBool(name, defaultValue) : defaultValue;
}

int readInt(const char* name, int defaultValue)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getInt(name, defaultValue) : defaultValue;
}

void logLine(const std::string& text)
{
    core::DebugMessage(core::DLLog, kSource, __LINE__, "").stream() << text;
}

} // namespace app

using app::logLine;
using app::readBool;
using app::readInt;
using app::readString;

namespace {

// Option names whose values are secrets.
bool isSecretOption(const std::string& text, std::size_t at, std::size_t& valueStart)
{
    for (const char* name : {"password", "zoAccountPassword", "gameKey", "tokenKey", "tokenChainBlock",
                             "statsTrafficKey", "statsCacheKey"}) {
        const std::size_t n = std::char_traits<char>::length(name);
        if (text.compare(at, n, name) == 0 && at + n < text.size() && text[at + n] == ' ') {
            valueStart = at + n + 1;
            return true;
        }
    }
    return false;
}

// The application as the console objects Game and demo see it.
class DemoConsoleApplication final : public IDemoConsoleApplication {
public:
    explicit DemoConsoleApplication(Application& application) : m_application(application) {}
    DemoController* getDemoController() override { return m_application.demoController(); }
    int getLockFps() override { return m_application.getLockFps(); }
    void setLockFps(int fps) override { m_application.setLockFps(fps); }
    void stopGame() override { m_application.stopGame(); }

private:
    Application& m_application;
};

} // namespace

Application::Application(ApplicationShell* shell) : m_shell(shell), m_punkBuster(new PunkBusterStub())
{
    app::runStartupRegistrations();
    m_classManager = new core::ClassManager();
    core::g_classManager = m_classManager;
    g_application = this;
    setAISystem(this);
    m_mainThread = platform::currentThread();
    app::installFrameServices(m_services);
    m_demoController = std::make_unique<DemoController>();
    setDemoController(m_demoController.get(), m_demoController.get());
    m_demoConsole = std::make_unique<DemoConsoleApplication>(*this);
    demoConsoleServices().application = m_demoConsole.get();
    // The anti-cheat adapter, registered with the stub before any library
    // is loaded.
    m_punkBusterHost = std::make_unique<PunkBusterServerHost>(
            [this]() -> GameServer* {
                return m_gameObject ? dynamic_cast<GameServer*>(static_cast<IGameServer*>(m_gameObject)) : nullptr;
            },
            *m_punkBuster);
    m_punkBusterAdapter = std::make_unique<PunkBusterAdapter>(*m_punkBusterHost, *m_punkBuster);
    m_punkBusterAdapter->install();
}

Application::~Application()
{
    stopWatchdog();
    if (m_moduleManager)
        destroySubsystems();
    delete m_logFile;
    m_logFile = nullptr;
    // The screen goes last: it gives the terminal back.
    delete m_statusMonitor;
    m_statusMonitor = nullptr;
    m_punkBusterAdapter.reset();
    m_punkBusterHost.reset();
    m_punkBuster.reset();
    if (demoConsoleServices().application == m_demoConsole.get())
        demoConsoleServices().application = nullptr;
    m_demoConsole.reset();
    if (core::g_classManager == m_classManager)
        core::g_classManager = nullptr;
    m_classManager->release();
    if (g_application == this)
        g_application = nullptr;
    if (getAISystem() == this)
        setAISystem(nullptr);
}

bool Application::loadAIModule()
{
    return m_moduleManager && m_moduleManager->createAIModule();
}

void Application::unloadAI()
{
    if (m_moduleManager)
        m_moduleManager->unloadAIModule();
}

void Application::setDemoController(IMainLoopDemo* demo, core::IEventHandler* events)
{
    if (m_demoEvents && core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(app::kDemoEventChannel, m_demoEvents);
    m_services.demo = demo;
    m_demoEvents = events;
    if (m_demoEvents && m_listening && core::g_eventManager)
        core::g_eventManager->registerEventHandler(app::kDemoEventChannel, m_demoEvents, app::kDemoEventOrder);
}

void Application::handleEvent(int category, int eventId, core::Event*, void* data)
{
    if (category != core::kEventCategoryCore)
        return;
    switch (eventId) {
    case core::ECCoreCECollectSystemInfo:
        if (auto* list = static_cast<core::SystemInfoList*>(data)) {
            list->emplace_back("- QV7Engine -", std::string());
            list->emplace_back("Command line", maskedCommandLine(m_commandLine));
            if (g_gameLogic && g_gameLogic->isServer() && g_serverSettings)
                list->emplace_back("Server settings", g_serverSettings->writeText(true));
        }
        break;
    case core::ECCoreCEActivateApp:
        // The event carries the bool as its data (non-null: active).
        m_appActive = data != nullptr;
        break;
    case core::ECCoreCEPeakWinMessages:
        if (m_shell)
            m_shell->pumpWindowMessages();
        break;
    default:
        break;
    }
}

std::string Application::maskedCommandLine(const std::string& commandLine)
{
    std::string text;
    std::size_t i = 0;
    while (i < commandLine.size()) {
        std::size_t valueStart = 0;
        if (commandLine[i] == '+' && isSecretOption(commandLine, i + 1, valueStart)) {
            text.append(commandLine, i, valueStart - i);
            // Up to the next option: a value may hold quotes and blanks of its
            // own, and no part of it may show.
            std::size_t end = commandLine.find(" +", valueStart);
            if (end == std::string::npos)
                end = commandLine.size();
            text += "***";
            i = end;
            continue;
        }
        text += commandLine[i++];
    }
    return text;
}

bool Application::updateStatusMonitor(bool keepKeys)
{
    return m_statusMonitor ? m_statusMonitor->update(keepKeys) : false;
}

// --- shell and entry ------------------------------------------------------

ApplicationShell::~ApplicationShell() { destroyApplication(); }

bool ApplicationShell::init(const std::string& commandLine)
{
    // 1.
    m_application = new Application(this);
    if (!m_application->init(commandLine))
        return false;
    // 2.
    vosk::zum::memory::memory_update_modules(nullptr);
    // 3.
    return startFirstGame();
}

bool ApplicationShell::startFirstGame()
{
    if (!m_application)
        return false;
    const bool start = readBool("GSDedicated", false) || !readString("GSLoadLevel").empty() ||
                       !readString("GSJoinAddress").empty() || readInt("playNow", 0) == 1;
    if (!start || m_application->startGame(false))
        return true;
    // A server game that exists in this build but cannot start ends the
    // program: a service manager sees the failure instead of a server that
    // idles without a game.
    const std::string& failure = m_application->getGameStartFailure();
    if (!readBool("GSIsServer", false) || failure.empty())
        return true;
    logLine("The server game could not be started: " + failure);
    return false;
}

void ApplicationShell::pumpWindowMessages()
{
    if (platform::quitSignalled() && m_application)
        m_application->requestQuit();
}

void ApplicationShell::destroyApplication()
{
    delete m_application;
    m_application = nullptr;
}

void quitCallback(void* data)
{
    if (data)
        static_cast<Application*>(data)->requestQuit();
}

const std::string& getCrashDumpName(const std::string& folder)
{
    static const std::string name = folder + "qv7300_v" + getVersionString() + ".dmp";
    return name;
}

} // namespace game
