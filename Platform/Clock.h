#pragma once
// Clocks and sleeping.
//
// The tick counter is the monotonic clock in nanoseconds. Tests can put a
// ManualClock in its place: while one exists, every reading of the counter
// returns its value and every sleep advances it instead of waiting.

#include <atomic>
#include <cstdint>

namespace platform {

// Monotonic tick counter and its rate (ticks per second).
std::int64_t tickCounter();
std::int64_t ticksPerSecond();

// A millisecond counter that wraps at 2^32 (about 49.7 days), read from the
// tick counter. Compare two readings only through their unsigned difference
// (later - earlier), which stays right across the wrap.
std::uint32_t milliseconds32();
// Milliseconds from earlier to later, across a wrap.
inline std::uint32_t millisecondsBetween(std::uint32_t earlier, std::uint32_t later) { return later - earlier; }

// Suspends the calling thread for the given number of milliseconds (values
// below 1 yield the processor once).
void sleepMilliseconds(int milliseconds);
// Suspends the calling thread until the tick counter reaches the deadline
// (at once when it has passed): one sleep on the monotonic clock, however
// short the wait.
void sleepUntilTicks(std::int64_t deadline);

// Wall clock.
struct LocalTime {
    int year;    // e.g. 2007
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..60
    int weekday; // 0 = Sunday
    int yearday; // 0..365
};
LocalTime localTime();
// Seconds since 1970-01-01 UTC. While a ManualClock exists it follows that
// clock: the real wall time when the clock was made, moved on by every tick
// the clock advances since (or the time set with setWallClockSeconds).
std::int64_t wallClockSeconds();

// A hand-driven clock for tests. Only one may exist at a time. A sleep of
// zero milliseconds (a yield) lets kYieldTicks pass; a sleep to a deadline
// sets the counter to it.
class ManualClock {
public:
    static constexpr std::int64_t kYieldTicks = 50'000;

    explicit ManualClock(std::int64_t startTicks = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    std::int64_t now() const;
    void set(std::int64_t ticks);
    void advanceTicks(std::int64_t ticks);
    void advanceSeconds(double seconds);
    // Total milliseconds requested through sleepMilliseconds while installed.
    std::int64_t sleptMilliseconds() const;
    // Yields (sleeps of zero milliseconds) while installed.
    std::int64_t yields() const;
    // Makes wallClockSeconds read the given value now; it moves on with the
    // ticks from here.
    void setWallClockSeconds(std::int64_t seconds);

private:
    friend std::int64_t tickCounter();
    friend void sleepMilliseconds(int);
    friend void sleepUntilTicks(std::int64_t);
    friend std::int64_t wallClockSeconds();
    std::atomic<std::int64_t> m_ticks;
    // The wall clock at tick 0, in ticks (seconds x ticksPerSecond).
    std::atomic<std::int64_t> m_wallOrigin{0};
    std::atomic<std::int64_t> m_slept{0};
    std::atomic<std::int64_t> m_yields{0};
};

} // namespace platform
