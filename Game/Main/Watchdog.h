#pragma once
// The watchdog: a thread that wakes once per period and checks that the
// application's alive counter has moved since its last look. The frame and
// the load-progress reporter advance the counter; while no round is being
// played the watchdog advances it itself, so only a main thread that stalls
// during play trips it. A stall ends the process through the crash path: the
// main thread is made to abort, so the dump shows where it hung, and the
// process ends with exit code 42.

#include "Core/Thread.h"

#include <atomic>

namespace core {
class SignalEvent;
class System;
} // namespace core

namespace game {

class Application;

class CheckServerAliveThread : public core::Thread {
public:
    static constexpr int kDefaultPeriodMs = 30000;
    // The developer switch that shortens (or lengthens) the period.
    static constexpr const char* kPeriodVariable = "QV_WATCHDOG_PERIOD_MS";

    // Runs on the watchdog's thread when the main thread has stalled. The
    // default ends the process.
    using StallHandler = void (*)(CheckServerAliveThread& watchdog, void* data);

    // The period the program uses: QV_WATCHDOG_PERIOD_MS when it holds a
    // whole number above 0, else 30 s.
    static int configuredPeriodMs();

    CheckServerAliveThread(Application* application, int periodMs);
    ~CheckServerAliveThread() override;

    void setStallHandler(StallHandler handler, void* data);

    void run() override;
    // Wakes the loop from its sleep; it ends when it sees the application's
    // stop flag. The owner sets the flag first and joins afterwards.
    void wake();

    // Checks made so far; a check that found a stall counts.
    int getCheckCount() const { return m_checks.load(); }
    int getPeriodMs() const { return m_periodMs; }
    Application* getApplication() { return m_application; }

private:
    Application* m_application;
    int m_lastSeen = 0;
    bool m_skipCheck = true;
    int m_periodMs;
    core::SignalEvent* m_wake;
    std::atomic<int> m_checks{0};
    StallHandler m_onStall;
    void* m_stallData = nullptr;
};

// The load-progress reporter's keep-alive callback: one more alive count for
// the program's application (nothing without one).
void countAliveFrame(core::System* system);

// The default stall handler: reports the stall on the standard error, aborts
// the application's main thread (the crash guard writes the dump and ends the
// process with exit code 42) and, should that thread not take the signal,
// aborts on the watchdog's own thread a few seconds later.
void endHungProcess(CheckServerAliveThread& watchdog, void* data);

} // namespace game
