// The main loop's frame: the game clock and whole simulation steps, the
// game, script host, per-frame events and objects, the sleep to the frame's
// deadline, the watchdog's count and the anti-cheat frame; with the frame's
// steps the engine core, the file library, the debug counters and the script
// host serve, and the frame-time average.
#include "Game/Main/Application.h"

#include "Core/CoreModule.h"
#include "Core/DebugCounter.h"
#include "Core/EventManager.h"
#include "Core/System.h"
#include "Game/Main/ApplicationInternal.h"
#include "Game/Main/PunkBusterStub.h"
#include "Game/Main/StatusMonitor.h"
#include "Game/Python/PythonHostCommands.h"
#include "IO/File/IFileChangeManager.h"
#include "IO/File/IFileSystem.h"
#include "memcore/memcore.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

float clampDelta(double x)
{
    x = std::min(x, static_cast<double>(Application::kMaxDelta));
    return static_cast<float>(std::max(x, static_cast<double>(Application::kMinDelta)));
}

float sleepOverhead()
{
    // A negative or non-finite value would keep the frame's sleep loop from
    // ever ending: the overhead only ever shortens the sleep.
    const float value = app::g_sleepOverheadVar ? *app::g_sleepOverheadVar : 0.0f;
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

bool perfHudFrameLock()
{
    return app::readBool("NVPerfHUD", false);
}

// The frame's steps served by the engine core and the file library.
struct FrameEventsHook final : IFrameHook {
    void onFrame(float stepDelta) override
    {
        if (core::g_frameEventManager)
            core::g_frameEventManager->update(stepDelta);
    }
};

struct FileMonitorHook final : IFrameHook {
    void onFrame(float) override
    {
        if (!app::readBool("GSFileChangeMonitor", false))
            return;
        if (io::g_fileManager)
            io::g_fileManager->update();
        if (io::g_fileChangeManager)
            io::g_fileChangeManager->update();
    }
};

struct DebugCountersHook final : IFrameHook {
    void onFrame(float) override
    {
        if (core::g_debugCounterManager)
            core::g_debugCounterManager->nextFrame();
    }
};

// The script host's step: administration update, timers and triggers.
struct PythonFrameHook final : IFrameHook {
    void onFrame(float) override { pythonHostUpdate(); }
};

FrameEventsHook g_frameEventsHook;
PythonFrameHook g_pythonFrameHook;
FileMonitorHook g_fileMonitorHook;
DebugCountersHook g_debugCountersHook;

} // namespace

namespace app {

void installFrameServices(MainLoopServices& services)
{
    services.python = &g_pythonFrameHook;
    services.frameEvents = &g_frameEventsHook;
    services.fileMonitor = &g_fileMonitorHook;
    services.debugCounters = &g_debugCountersHook;
    services.sleepOverhead = &sleepOverhead;
    services.perfHudFrameLock = &perfHudFrameLock;
}

} // namespace app

void Application::publishGameStatusOfGame()
{
    publishGameStatus(m_services.game ? m_services.game->getGameStatus() : 0);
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
    publishGameStatusOfGame();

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
        publishGameStatusOfGame();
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
    if (m_statusMonitor)
        m_statusMonitor->update(false);

    // 19. Sleep the rest of the frame, 1/30 s less the overhead: one sleep
    // to the frame's deadline on the monotonic clock. A frame that began
    // within a period of the previous deadline keeps the beat: its deadline
    // is one period after the previous one, so a late wake does not lengthen
    // the period. A longer frame starts the beat afresh (nothing is caught
    // up).
    overhead = sv.sleepOverhead ? sv.sleepOverhead() : 0.0f;
    const double period = kFramePeriod - overhead;
    const double late = frameStart - m_frameDeadline;
    m_frameDeadline = (late > -period && late < period ? m_frameDeadline : frameStart) + period;
    if (m_frameDeadline > system.getRealTime())
        system.sleepUntil(m_frameDeadline);

    // 20. Tell the allocator a frame ended.
    vosk::zum::memory::nextVisualFrame();

    // 21. End of a played demo.
    if (sv.demo && sv.demo->endFrame(m_quitRequested))
        m_quitRequested = true;

    // 22. Keep the watchdog satisfied.
    countAliveFrame();

    // 23. Anti-cheat frame.
    if (sv.game && sv.game->runsAntiCheat())
        m_punkBuster->serverFrame();

    return !m_quitRequested;
}

} // namespace game
