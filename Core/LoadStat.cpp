/*
 * Tracks loading progress and reports it through a callback that is called at limited intervals.
 * Loading code calls start, then setProgress at each step and addProgress as work is done, and
 * ends with finish, which drops the callback and resets the counters. The interval and the next
 * due time are file-wide, so all LoadStat objects share one throttle.
 */
#include "Core/LoadStat.h"

#include "Core/System.h"

namespace core {

namespace {
double s_updateInterval = 0.5;
double s_nextCallbackTime = 0.0;

// The local static is built on the first call, so g_loadStat points at a finished object.
LoadStat& programLoadStat()
{
    static LoadStat instance;
    return instance;
}
} // namespace

LoadStat* g_loadStat = &programLoadStat();

LoadStat::LoadStat() = default;
LoadStat::~LoadStat() = default;

void LoadStat::setUpdateInterval(double seconds) { s_updateInterval = seconds; }
double LoadStat::getUpdateInterval() { return s_updateInterval; }

void LoadStat::start(Callback callback)
{
    // Replacing a callback that is already set keeps the original start time.
    if (!m_callback && g_system)
        m_startTime = static_cast<float>(g_system->getRealTime());
    m_callback = callback;
}

void LoadStat::setKeepAliveCallback(KeepAliveCallback keepAlive) { m_keepAlive = keepAlive; }

void LoadStat::setProgress(const Step* step)
{
    if (!step || step->units == 0)
        return;
    m_work = 0;
    m_units = step->units;
    m_previousProgress = m_progress;
    // A weight of 2 adds 0.3 to the overall progress, which is capped at 1. Steps with no units
    // are ignored entirely, text included.
    m_progress += 0.15f * step->weight;
    if (m_progress > 1.0f)
        m_progress = 1.0f;
    if (step->text) {
        m_currentText = step->text;
        m_savedText = step->text;
    } else {
        m_currentText.clear();
        m_savedText.clear();
    }
}

void LoadStat::addProgress(int n)
{
    m_work += n;
    if (m_callback)
        runThrottledCallback();
}

void LoadStat::restoreText() { m_currentText = m_savedText; }

void LoadStat::finish()
{
    // Set before the callback so that it can see loading has ended; reset clears it again and so
    // has to come last.
    m_final = true;
    runThrottledCallback();
    if (g_system)
        g_system->sleep(100);
    m_callback = nullptr;
    if (m_startTime > 0.0f)
        m_startTime = -1.0f;
    reset();
}

// Leaves the callbacks, the suppression flag and the start time alone.
void LoadStat::reset()
{
    m_currentText.clear();
    m_savedText.clear();
    m_final = false;
    m_work = 0;
    m_units = 0;
    m_openedFiles = 0;
    m_fileLookups = 0;
    m_nonLinearJumps = 0;
    m_previousProgress = 0.0f;
    m_progress = 0.0f;
}

std::string LoadStat::getReport() const
{
    return "LoadStat report\nNumberOfNonLinearJumps:" + std::to_string(m_nonLinearJumps);
}

void LoadStat::setSuppressed(bool suppressed) { m_suppressed = suppressed; }
void LoadStat::setCurrentText(const std::string& text) { m_currentText = text; }

void LoadStat::countOpenedFile() { ++m_openedFiles; }
void LoadStat::countFileLookup() { ++m_fileLookups; }
void LoadStat::countNonLinearJump() { ++m_nonLinearJumps; }

void LoadStat::runThrottledCallback()
{
    // m_busy stops a callback that itself reports progress from being entered again.
    if (m_busy || !g_system || !m_callback || m_suppressed)
        return;
    // Runs ahead of the time check, so it is called far more often than the progress callback.
    if (m_keepAlive)
        m_keepAlive(g_system);
    const double now = g_system->getRealTime();
    if (now < s_nextCallbackTime)
        return;
    m_busy = true;
    // With the interval at 0.5, a callback run at 10.0 blocks calls until 10.5. The interval
    // counts from before the callback, so its own running time is included.
    s_nextCallbackTime = now + s_updateInterval;
    m_callback();
    m_busy = false;
}

} // namespace core
