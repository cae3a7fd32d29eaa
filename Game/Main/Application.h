#pragma once
// The one application object and the main loop's frame.

#include "Game/Common/AISystem.h"
#include "Game/Common/ConsoleInputState.h"
#include "Core/CriticalSection.h"
#include "Core/EventManager.h"
#include "Game/Common/MainLoopServices.h"
#include "Game/Common/TickAccumulator.h"
#include "Platform/ThreadControl.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace core {
class ClassManager;
}

namespace game {

class ServerGame;

class ApplicationShell;
class DemoController;
class IDemoConsoleApplication;
class CheckServerAliveThread;
class LogFile;
class ModuleManager;
class PunkBusterAdapter;
class PunkBusterHost;
class PunkBusterStub;
class StatusMonitor;

class Application final : public core::IEventHandler, public IAISystem {
public:
    static constexpr int kFrameTimeCount = 100;
    static constexpr float kMinDelta = 0.00001f;
    static constexpr float kMaxDelta = 0.0666667f;
    static constexpr float kStepLength = 0.033333335f;
    static constexpr double kFramePeriod = 0.03333333333333333;

    // The program's name in the usage text.
    static constexpr const char* kProgramName = "QV7300_v32edu";

    // The game server class and the game's interfaces (the game server
    // registers the class; until then no server game can be started).
    static constexpr int kClassIdGameServer = 121002;
    static constexpr int kClassIdGameClient = 121003;
    static constexpr int kIdGame = 120000;
    // The port a server takes unless the command line names another.
    static constexpr int kDefaultPort = 17567;

    // Runs the start-up registrations (once per process) and creates the
    // class manager.
    explicit Application(ApplicationShell* shell);
    // Stops the watchdog if it still runs, closes the status monitor, frees
    // what is left and deletes the class manager.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The whole start-up: log, settings repository, defaults, command line,
    // modules, paths, scripts, the anti-cheat stub and the watchdog. False
    // ends the program (exit code 42).
    bool init(const std::string& commandLine);
    // Start-up settings: the repository's defaults and the user settings.
    void setDefaults();
    // Applies the command line to the start-up settings. False after "help"
    // or "?" (the usage text is printed).
    bool parseCommandLine(const std::string& commandLine);
    // File system, mod folders, the log file, the archives script, the user
    // settings and the status monitor.
    bool initPaths();
    // Starts a game as server (GSIsServer) or client. False when no game
    // runs afterwards; a server game that exists in this build but fails to
    // start leaves its reason in getGameStartFailure.
    bool startGame(bool skipJoin);
    // Stops any game and plays a demo as a client game. Always true; this
    // program has no client game, so the server goes on without a game.
    bool playDemo(bool fromFile, const std::string& name);
    // Asks the game whether it may end and stops it when it agrees.
    void endGameRequest();
    // The orderly end: stops the watchdog, saves the user settings, stops
    // the game, shuts the modules down. Always true.
    bool shutdown();
    // Frees what init built. Always true.
    bool destroySubsystems();
    // Deletes the log (the module manager does this before the modules shut
    // down).
    void destroyLogFile();

    // One main-loop frame; false ends the loop.
    bool frame();

    void requestQuit() { m_quitRequested = true; }
    bool isQuitRequested() const { return m_quitRequested; }
    bool updateStatusMonitor(bool keepKeys);
    int getAverageFps() const;
    int getLockFps() const { return m_lockFps; }
    void setLockFps(int fps)
    {
        if (fps >= 1)
            m_lockFps = fps;
    }
    void setAppActive(bool active) { m_appActive = active; }
    bool isAppActive() const { return m_appActive; }

    // Ends the running game, if any: the game is dropped from the main loop
    // and the clock runs at full speed again.
    void stopGame();
    // Why the last start of a server game failed (empty when it did not).
    const std::string& getGameStartFailure() const { return m_gameStartFailure; }

    // The port a server game opens: the server settings' port unless GSPort
    // names another than the default.
    static int choosePort(int serverSettingsPort, int commandLinePort);

    // Counters: the simulation advances the step counter; the frame, the
    // load reporter and the watchdog advance the alive counter.
    void addStep() { ++m_stepCounter; }
    int getStepCounter() const { return m_stepCounter; }
    void countAliveFrame();
    int getAliveCounter() const;

    // --- the watchdog's side (any thread) ---
    // The game logic's status as the main thread last published it: 0
    // without a game logic, else 1 playing ... 6 disconnected.
    int getPublishedGameStatus() const { return m_gameStatus.load(); }
    void publishGameStatus(int status) { m_gameStatus.store(status); }
    bool isWatchdogStopRequested();
    // Under the alive lock: one more count while a game logic exists that is
    // not playing, then the counter.
    int readAliveCounterForWatchdog();
    const platform::ThreadRef& getMainThread() const { return m_mainThread; }
    CheckServerAliveThread* getWatchdog() { return m_watchdog; }
    // Starts the watchdog with the given period (init uses the configured
    // one) and makes it the load reporter's keep-alive; nothing when one
    // runs. A stall handler replaces the end of the process (tests).
    using WatchdogStallHandler = void (*)(CheckServerAliveThread& watchdog, void* data);
    void startWatchdog(int periodMs, WatchdogStallHandler onStall = nullptr, void* stallData = nullptr);
    // Stops it, waking it from its sleep, and waits for its end.
    void stopWatchdog();

    // The event listener (channels 5, 10 and 11 of the step manager and 10
    // of the frame manager).
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    // The demo controller's part of the frame and its event handler
    // (channel 2, order 100); null removes it.
    DemoController* demoController() { return m_demoController.get(); }
    void setDemoController(IMainLoopDemo* demo, core::IEventHandler* events);
    // The command line with the values of password options hidden, as
    // reports show it.
    static std::string maskedCommandLine(const std::string& commandLine);

    StatusMonitor* getStatusMonitor() { return m_statusMonitor; }
    PunkBusterStub& getPunkBuster() { return *m_punkBuster; }
    PunkBusterAdapter& getPunkBusterAdapter() { return *m_punkBusterAdapter; }

    ApplicationShell* shell() { return m_shell; }
    MainLoopServices& services() { return m_services; }
    ConsoleInputState& consoleInput() { return m_consoleInput; }
    TickAccumulator& tickAccumulator() { return m_tickAccumulator; }
    const std::string& getCommandLine() const { return m_commandLine; }
    LogFile* getLogFile() { return m_logFile; }
    ModuleManager* getModuleManager() { return m_moduleManager; }
    // The AI interface module at level load and the AI library at level
    // unload, through the module manager.
    bool loadAIModule() override;
    void unloadAI() override;
    // Set by the options playerName and soldierName.
    const std::string& getPlayerName() const { return m_playerName; }
    bool isLowPriority() const { return m_lowPriority; }
    float getFrameDelta() const { return m_frameDelta; }
    float getStepDelta() const { return m_stepDelta; }
    float getStepPeriod() const { return m_stepPeriod; }

    // The real time of the previous frame (0 at start).
    static double lastFrameTime;

private:
    // Publishes the game's status for the watchdog (0 without a game).
    void publishGameStatusOfGame();

    ApplicationShell* m_shell;
    core::ClassManager* m_classManager = nullptr;
    LogFile* m_logFile = nullptr;
    ModuleManager* m_moduleManager = nullptr;
    StatusMonitor* m_statusMonitor = nullptr;
    std::string m_playerName;
    bool m_lowPriority = false;
    ConsoleInputState m_consoleInput;
    float m_stepDelta = 0.0f;
    float m_frameTimes[kFrameTimeCount] = {};
    float m_frameDelta = 0.0f;
    int m_frameTimeIndex = 0;
    bool m_quitRequested = false;
    std::string m_commandLine;
    bool m_appActive = true;
    int m_stepCounter = 0;
    int m_lockFps = 100;
    TickAccumulator m_tickAccumulator{10, 30};
    float m_stepPeriod = 0.0f;
    // The real time the last frame slept to.
    double m_frameDeadline = -1.0;
    // Replaced at every game start, freed with the subsystems: set once a
    // game has been started.
    std::unique_ptr<char[]> m_gameStarted;
    // Allocated at the end of init, freed by shutdown.
    std::unique_ptr<char[]> m_initMarker;
    core::CriticalSection m_stopLock;
    mutable core::CriticalSection m_aliveLock;
    CheckServerAliveThread* m_watchdog = nullptr;
    bool m_watchdogStop = false;
    int m_aliveCounter = 0;
    std::atomic<int> m_gameStatus{0};
    platform::ThreadRef m_mainThread;
    std::unique_ptr<PunkBusterStub> m_punkBuster;
    // The anti-cheat library's view of the running server (after the stub).
    std::unique_ptr<PunkBusterHost> m_punkBusterHost;
    std::unique_ptr<PunkBusterAdapter> m_punkBusterAdapter;
    core::IEventHandler* m_demoEvents = nullptr;
    // Created by the constructor, freed with the subsystems.
    std::unique_ptr<DemoController> m_demoController;
    std::unique_ptr<IDemoConsoleApplication> m_demoConsole;
    bool m_listening = false;
    std::string m_gameStartFailure;
    // The game object, the singleton "Game" (null without a game).
    void* m_gameObject = nullptr;
    MainLoopServices m_services;
    // The hosted game's part of the main loop (while a server game runs).
    std::unique_ptr<ServerGame> m_serverGame;
};

// The program-wide application (null while none exists).
extern Application* g_application;

class ApplicationShell {
public:
    ApplicationShell() = default;
    ~ApplicationShell();
    ApplicationShell(const ApplicationShell&) = delete;
    ApplicationShell& operator=(const ApplicationShell&) = delete;

    // Creates and initialises the application, then starts the first game
    // when the settings ask for one (startFirstGame). False ends the program
    // with exit code 42.
    bool init(const std::string& commandLine);
    // Starts a game when GSDedicated is set, a level or join address is
    // given or "playNow" is 1. False only when a server game was to be
    // hosted and failed to start (the reason is the application's
    // getGameStartFailure); a client game that cannot start is not a failure.
    bool startFirstGame();
    // Handles requests from outside the process: a quit signal asks the
    // application for an orderly quit.
    void pumpWindowMessages();

    Application* application() { return m_application; }
    // Deletes the application.
    void destroyApplication();

private:
    Application* m_application = nullptr;
};

// The console's quit callback: `data` is the application.
void quitCallback(void* data);

// Builds the crash-dump file name once: folder + "qv7300_v" + version +
// ".dmp"; later calls return the stored name.
const std::string& getCrashDumpName(const std::string& folder);

// Process entry helpers.
// The crash guard with its dump file in the per-user folder's "dmp" folder.
void installCrashHandling();
int guardedMain(const std::string& commandLine);
int runServerApplication(const std::string& commandLine);

} // namespace game
