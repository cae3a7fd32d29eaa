/*
 * Checks for a stalled main thread from a thread of its own: a pass reads the application's alive
 * counter, compares it with the value kept from the pass before and then sleeps for one period.
 * Unless that pass is skipped, two equal values call the stall handler once and end the loop. The
 * handler and its data are plain members without a lock, so set them before the thread starts.
 */
#include "Game/Main/Watchdog.h"

#include "Core/SignalEvent.h"
#include "Game/Main/Application.h"
#include "Platform/Clock.h"
#include "Platform/ProcessInfo.h"
#include "Platform/ThreadControl.h"

#include <cstdlib>
#include <string>

namespace game {

namespace {

// How long the watchdog waits for the main thread to take its abort before
// it aborts on its own thread.
constexpr int kAbortGraceMs = 5000;

} // namespace

int CheckServerAliveThread::configuredPeriodMs()
{
    const char* text = std::getenv(kPeriodVariable);
    if (!text || !*text)
        return kDefaultPeriodMs;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing text, zero, negatives and anything over one day fall back to the default: 86400000
    // is accepted, 86400001 gives 30000. strtol clamps a number that overflows, and the upper
    // bound then rejects it.
    if (*end != '\0' || value <= 0 || value > 24L * 3600 * 1000)
        return kDefaultPeriodMs;
    return static_cast<int>(value);
}

CheckServerAliveThread::CheckServerAliveThread(Application* application, int periodMs)
    : m_application(application), m_periodMs(periodMs > 0 ? periodMs : kDefaultPeriodMs),
      m_wake(new core::SignalEvent()), m_onStall(&endHungProcess)
{
}

CheckServerAliveThread::~CheckServerAliveThread()
{
    // run() sleeps on this event, so the thread must have ended before the object is destroyed.
    delete m_wake;
}

void CheckServerAliveThread::setStallHandler(StallHandler handler, void* data)
{
    m_onStall = handler ? handler : &endHungProcess;
    m_stallData = data;
}

void CheckServerAliveThread::wake()
{
    m_wake->set();
}

void CheckServerAliveThread::run()
{
    for (;;) {
        // 1.
        if (m_application->isWatchdogStopRequested())
            return;
        // 2. Advances the counter itself while no round is being played.
        const int value = m_application->readAliveCounterForWatchdog();
        // 3.
        if (platform::debuggerAttached())
            m_skipCheck = true;
        ++m_checks;
        // 4. The main thread has not advanced for a whole period.
        if (!m_skipCheck && value == m_lastSeen) {
            m_onStall(*this, m_stallData);
            return;
        }
        // 5.
        m_lastSeen = value;
        // The flag starts out true because the first pass has no earlier value to compare with. An
        // attached debugger sets it again on each pass.
        m_skipCheck = false;
        // 6. Stopping wakes the sleep.
        m_wake->wait(m_periodMs);
    }
}

void countAliveFrame(core::System*)
{
    if (g_application)
        g_application->countAliveFrame();
}

void endHungProcess(CheckServerAliveThread& watchdog, void*)
{
    const std::string text = "Watchdog: the main thread has not advanced for " +
                             std::to_string(watchdog.getPeriodMs()) + " ms while a round is played; ending the process\n";
    platform::writeToDescriptor(2, text.data(), text.size());
    Application* application = watchdog.getApplication();
    if (application)
        platform::abortThread(application->getMainThread());
    // The sleep runs to its end only if the process outlives the main thread's abort.
    platform::sleepMilliseconds(kAbortGraceMs);
    std::abort();
}

} // namespace game
