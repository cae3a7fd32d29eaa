/*
 * Reads time and sleeps either on the system's clocks or on an installed ManualClock. g_manual is
 * the switch: the tick, sleep and wall-clock functions look at it on each call and use the clock's
 * atomic counters when it is set. Manual wall time is an origin plus the current ticks, so moving
 * the ticks moves both clocks together.
 */
#include "Platform/Clock.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <ctime>
#include <sched.h>
#include <time.h>

namespace platform {

namespace {
std::atomic<ManualClock*> g_manual{nullptr};

std::int64_t readMonotonic()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
} // namespace

std::int64_t tickCounter()
{
    if (ManualClock* manual = g_manual.load(std::memory_order_acquire))
        return manual->m_ticks.load(std::memory_order_relaxed);
    return readMonotonic();
}

std::int64_t ticksPerSecond() { return 1000000000LL; }

std::uint32_t milliseconds32()
{
    // Keeps the low 32 bits of the count: 4294967297 ms reads as 1.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(tickCounter() / 1000000LL));
}

void sleepMilliseconds(int milliseconds)
{
    if (ManualClock* manual = g_manual.load(std::memory_order_acquire)) {
        if (milliseconds > 0) {
            manual->m_ticks += static_cast<std::int64_t>(milliseconds) * 1000000LL;
            manual->m_slept += milliseconds;
        } else {
            // A yield has to move time too, or a loop that yields until some tick would never end
            // on a manual clock.
            manual->m_ticks += ManualClock::kYieldTicks;
            ++manual->m_yields;
        }
        return;
    }
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0) {
        // interrupted by a signal: sleep the rest
    }
}

void sleepUntilTicks(std::int64_t deadline)
{
    if (ManualClock* manual = g_manual.load(std::memory_order_acquire)) {
        std::int64_t now = manual->m_ticks.load();
        // A failed exchange reloads now, so if another thread has already passed the deadline the
        // loop stops and the counter is not set back.
        while (now < deadline && !manual->m_ticks.compare_exchange_weak(now, deadline)) {
        }
        return;
    }
    if (deadline <= readMonotonic())
        return;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
    ts.tv_nsec = static_cast<long>(deadline % 1000000000LL);
    // Interrupted by a signal: the same deadline, the rest of the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Reads the system's clock even while a ManualClock is installed, unlike wallClockSeconds.
LocalTime localTime()
{
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    return LocalTime{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour,
                     tmv.tm_min,         tmv.tm_sec,     tmv.tm_wday, tmv.tm_yday};
}

std::int64_t wallClockSeconds()
{
    if (ManualClock* manual = g_manual.load(std::memory_order_acquire)) {
        const std::int64_t ticks = manual->m_wallOrigin.load(std::memory_order_relaxed) +
                                   manual->m_ticks.load(std::memory_order_relaxed);
        // Whole seconds, rounded down also before 1970.
        const std::int64_t perSecond = ticksPerSecond();
        // For -1 tick this gives -1, where plain division would give 0.
        return ticks >= 0 ? ticks / perSecond : -((-ticks + perSecond - 1) / perSecond);
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

ManualClock::ManualClock(std::int64_t startTicks) : m_ticks(startTicks)
{
    setWallClockSeconds(static_cast<std::int64_t>(std::time(nullptr)));
    ManualClock* expected = nullptr;
    // Installed last, so other threads can find the clock only after its wall origin is set.
    bool installed = g_manual.compare_exchange_strong(expected, this);
    assert(installed && "only one ManualClock at a time");
    (void)installed;
}

ManualClock::~ManualClock() { g_manual.store(nullptr, std::memory_order_release); }

std::int64_t ManualClock::now() const { return m_ticks; }
void ManualClock::set(std::int64_t ticks) { m_ticks = ticks; }
void ManualClock::advanceTicks(std::int64_t ticks) { m_ticks += ticks; }
void ManualClock::advanceSeconds(double seconds)
{
    // The cast truncates toward zero, so half a tick is added with the matching sign: 2.6 ticks
    // become 3 and -2.6 become -3.
    m_ticks += static_cast<std::int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5));
}
std::int64_t ManualClock::sleptMilliseconds() const { return m_slept; }
std::int64_t ManualClock::yields() const { return m_yields; }
void ManualClock::setWallClockSeconds(std::int64_t seconds)
{
    // Subtracts the ticks already counted: at 5 seconds of ticks, a wall time of 100 stores an
    // origin of 95 seconds.
    m_wallOrigin = seconds * ticksPerSecond() - m_ticks.load();
}

} // namespace platform
