#pragma once
// The one application object and the main loop's frame.

#include "Game/Main/MainLoopServices.h"
#include "Game/Main/TickAccumulator.h"

#include <mutex>
#include <string>
#include <vector>

namespace game {

class ApplicationShell;

struct ConsoleInputState {
    bool active = false;
    std::vector<std::string> lines;
    void setActive(bool on) { active = on; }
};

class Application {
public:
    static constexpr int kFrameTimeCount = 100;
    static constexpr float kMinDelta = 0.00001f;
    static constexpr float kMaxDelta = 0.0666667f;
    static constexpr float kStepLength = 0.033333335f;
    static constexpr double kFramePeriod = 0.03333333333333333;

    explicit Application(ApplicationShell* shell);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    bool init(const std::string& commandLine);
    void shutdown();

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

    // Ends the running game, if any: the game is dropped from the main loop
    // and the clock runs at full speed again.
    void stopGame();

    // Counters: the simulation advances the step counter; the frame, the
    // load reporter and the watchdog advance the alive counter.
    void addStep() { ++m_stepCounter; }
    int getStepCounter() const { return m_stepCounter; }
    void countAliveFrame();
    int getAliveCounter() const;

    ApplicationShell* shell() { return m_shell; }
    MainLoopServices& services() { return m_services; }
    ConsoleInputState& consoleInput() { return m_consoleInput; }
    TickAccumulator& tickAccumulator() { return m_tickAccumulator; }
    const std::string& getCommandLine() const { return m_commandLine; }
    float getFrameDelta() const { return m_frameDelta; }
    float getStepDelta() const { return m_stepDelta; }
    float getStepPeriod() const { return m_stepPeriod; }

    // The real time of the previous frame (0 at start).
    static double lastFrameTime;

private:
    ApplicationShell* m_shell;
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
    bool m_gameStarted = false;
    mutable std::mutex m_aliveLock;
    int m_aliveCounter = 0;
    MainLoopServices m_services;
};

// The program-wide application (null while none exists).
extern Application* g_application;

class ApplicationShell {
public:
    ApplicationShell() = default;
    ~ApplicationShell();
    ApplicationShell(const ApplicationShell&) = delete;
    ApplicationShell& operator=(const ApplicationShell&) = delete;

    // Creates and initialises the application.
    bool init(const std::string& commandLine);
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
int guardedMain(const std::string& commandLine);
int runServerApplication(const std::string& commandLine);

} // namespace game
