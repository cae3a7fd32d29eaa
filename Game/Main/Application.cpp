#include "Game/Main/Application.h"

#include "Core/System.h"
#include "Game/Main/Version.h"
#include "Platform/Paths.h"
#include "Platform/Signals.h"
#include "memcore/memcore.h"

#include <algorithm>
#include <cmath>

namespace game {

Application* g_application = nullptr;
double Application::lastFrameTime = 0.0;

namespace {
float clampDelta(double x)
{
    x = std::min(x, static_cast<double>(Application::kMaxDelta));
    return static_cast<float>(std::max(x, static_cast<double>(Application::kMinDelta)));
}
} // namespace

Application::Application(ApplicationShell* shell) : m_shell(shell) { g_application = this; }

Application::~Application()
{
    if (g_application == this)
        g_application = nullptr;
}

bool Application::init(const std::string& commandLine)
{
    m_commandLine = commandLine;
    m_lockFps = 60;
    if (core::g_system)
        core::g_system->init();
    return true;
}

void Application::shutdown()
{
    if (m_gameStarted || m_services.game)
        stopGame();
}

void Application::stopGame()
{
    m_services.game = nullptr;
    m_gameStarted = false;
    if (core::g_system)
        core::g_system->setTimeScale(100);
}

bool Application::updateStatusMonitor(bool keepKeys)
{
    return m_services.statusMonitor ? m_services.statusMonitor->update(keepKeys) : false;
}

void Application::countAliveFrame()
{
    std::lock_guard<std::mutex> lock(m_aliveLock);
    ++m_aliveCounter;
}

int Application::getAliveCounter() const
{
    std::lock_guard<std::mutex> lock(m_aliveLock);
    return m_aliveCounter;
}

int Application::getAverageFps() const
{
    float sum = 0.0f;
    for (float t : m_frameTimes)
        sum += t;
    float mean = sum / static_cast<float>(kFrameTimeCount);
    if (mean <= 1.1920929e-7f)
        mean = 1.0f;
    return static_cast<int>(std::floor(1.0f / mean + 0.5f));
}

bool Application::frame()
{
    core::System& system = *core::g_system;
    MainLoopServices& sv = m_services;

    // 1. Quit, or an inactive application idles.
    if (m_quitRequested)
        return false;
    if (!m_appActive)
        system.sleep(100);

    // 2. The game asked to stop.
    if (sv.game && sv.game->stopRequested())
        stopGame();

    // 3. Demo controller.
    if (sv.demo)
        sv.demo->update(&m_consoleInput);

    // 4. Target frame time.
    double minFrameTime = m_lockFps != 0 ? 1.0 / m_lockFps : 0.0;
    double targetFrameTime = sv.demo ? sv.demo->getFrameTime(minFrameTime) : minFrameTime;

    // 5. Elapsed real time.
    double now = system.getRealTime();
    double elapsed = now - lastFrameTime;
    const double frameStart = now;

    // 6. Frame lock, only with an overhead above one second.
    float overhead = sv.sleepOverhead ? sv.sleepOverhead() : 0.0f;
    bool interactive = sv.demo ? sv.demo->isInteractive() : true;
    if (interactive && overhead > 1.0f) {
        double target = now + targetFrameTime - elapsed;
        if (sv.perfHudFrameLock && sv.perfHudFrameLock()) {
            now = system.getRealTime();
        } else {
            do {
                now = system.getRealTime();
            } while (now < target);
        }
    }

    // 7. Real frame delta.
    m_frameDelta = clampDelta(now - lastFrameTime);
    lastFrameTime = now;

    // 8. Game clock.
    double before = system.getTime();
    if (!(sv.demo && sv.demo->applyFrameRateLimit()))
        system.update();
    double stepDelta = system.getTime() - before;
    m_frameTimeIndex = (m_frameTimeIndex + 1) % kFrameTimeCount;
    m_frameTimes[m_frameTimeIndex] = static_cast<float>(stepDelta);
    m_stepDelta = clampDelta(stepDelta);

    // 9.
    const bool paused = system.getTimeScale() == 0;

    // 10. Whole simulation steps.
    int steps = m_tickAccumulator.advance(system.getTime());
    int updateSteps = steps;
    m_stepPeriod = m_tickAccumulator.getPeriod();

    // 11. The demo controller may change this frame's steps.
    if (sv.game && sv.demo) {
        sv.demo->adjustSteps(m_stepDelta, steps, updateSteps, m_stepPeriod, m_tickAccumulator);
        if (sv.game)
            sv.demo->applyCameraInput(sv.game->getTimeScaleValue());
    }

    // 12. Simulation.
    if (steps > 0 && sv.game && sv.game->hasGameLogic() && !paused) {
        if (!sv.game->update(steps, kStepLength))
            stopGame();
    }

    // 13. Script host.
    if (updateSteps > 0 && sv.python)
        sv.python->onFrame(m_stepDelta);

    // 14. Per-frame events.
    if (sv.frameEvents)
        sv.frameEvents->onFrame(m_stepDelta);

    // 15. Objects, ragdolls and players.
    if (sv.game && !paused) {
        sv.game->preUpdateObjects();
        sv.game->updateRagdolls(m_stepDelta);
        sv.game->updateObjects(m_stepDelta);
        sv.game->updatePlayers(m_stepDelta);
    }

    // 16. File changes.
    if (sv.fileMonitor)
        sv.fileMonitor->onFrame(m_stepDelta);

    // 17. Debug counters.
    if (sv.debugCounters)
        sv.debugCounters->onFrame(m_stepDelta);

    // 18. Status console.
    if (sv.statusMonitor)
        sv.statusMonitor->update(false);

    // 19. Sleep the rest of the frame in whole milliseconds.
    overhead = sv.sleepOverhead ? sv.sleepOverhead() : 0.0f;
    double remaining = kFramePeriod - (system.getRealTime() - frameStart) - overhead;
    while (remaining > 0) {
        double t0 = system.getRealTime();
        system.sleep(static_cast<int>(remaining * 1000.0));
        double slept = system.getRealTime() - t0;
        if (slept < 0)
            break;
        remaining = remaining - slept - overhead;
    }

    // 20. Tell the allocator a frame ended.
    vosk::zum::memory::nextVisualFrame();

    // 21. End of a played demo.
    if (sv.demo && sv.demo->endFrame(m_quitRequested))
        m_quitRequested = true;

    // 22. Keep the watchdog satisfied.
    countAliveFrame();

    // 23. Anti-cheat frame.
    if (sv.game && sv.game->runsAntiCheat())
        sv.game->antiCheatFrame();

    return !m_quitRequested;
}

// --- shell and entry ------------------------------------------------------

ApplicationShell::~ApplicationShell() { destroyApplication(); }

bool ApplicationShell::init(const std::string& commandLine)
{
    m_application = new Application(this);
    if (!m_application->init(commandLine))
        return false;
    vosk::zum::memory::memory_update_modules(nullptr);
    // Starting a game comes with the game server.
    return true;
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
