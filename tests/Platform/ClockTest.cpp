/*
 * Checks the clock functions twice: against a ManualClock, then against the real system clock.
 * While a ManualClock is in scope, the free functions read and move its values, so a sleep
 * advances the counter by an exact amount and the tests can compare for equality. When it goes out
 * of scope, the real clock answers again. The real-clock tests can only check bounds.
 */
#include "Platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualClock, DrivesTheCounterAndSleeps)
{
    platform::ManualClock clock(1000);
    EXPECT_EQ(platform::tickCounter(), 1000);
    clock.advanceSeconds(0.5);
    EXPECT_EQ(platform::tickCounter(), 1000 + 500000000LL);
    platform::sleepMilliseconds(20);
    EXPECT_EQ(platform::tickCounter(), 1000 + 520000000LL);
    platform::sleepMilliseconds(0); // a yield
    // A sleep of 0 still moves the counter, by kYieldTicks, but adds nothing to the slept time,
    // which stays 20.
    EXPECT_EQ(platform::tickCounter(), 1000 + 520000000LL + platform::ManualClock::kYieldTicks);
    EXPECT_EQ(clock.sleptMilliseconds(), 20);
}

TEST(ManualClock, ASleepToADeadlineSetsTheCounterToIt)
{
    platform::ManualClock clock(1000);
    platform::sleepUntilTicks(5000);
    EXPECT_EQ(platform::tickCounter(), 5000);
    platform::sleepUntilTicks(4000); // passed: returns at once
    EXPECT_EQ(platform::tickCounter(), 5000);
    EXPECT_EQ(clock.yields(), 0);
    EXPECT_EQ(clock.sleptMilliseconds(), 0);
    platform::sleepMilliseconds(0);
    EXPECT_EQ(clock.yields(), 1);
}

TEST(ManualClock, DrivesTheWallClockToo)
{
    const std::int64_t before = platform::wallClockSeconds();
    {
        platform::ManualClock clock(7);
        // It starts at the real wall time.
        EXPECT_GE(platform::wallClockSeconds(), before);
        EXPECT_LE(platform::wallClockSeconds(), before + 5);
        clock.setWallClockSeconds(1'000'000'000);
        EXPECT_EQ(platform::wallClockSeconds(), 1'000'000'000);
        // The fraction is kept between steps: 59.9 s reads as 59, and the 100 ms sleep then makes
        // it 60.
        clock.advanceSeconds(59.9);
        EXPECT_EQ(platform::wallClockSeconds(), 1'000'000'059);
        platform::sleepMilliseconds(100);
        EXPECT_EQ(platform::wallClockSeconds(), 1'000'000'060);
        // -1 + 0.5 is -0.5, which rounds down to -1; cutting off the fraction would give 0.
        clock.setWallClockSeconds(-1);
        clock.advanceSeconds(0.5);
        EXPECT_EQ(platform::wallClockSeconds(), -1); // rounded down
    }
    EXPECT_GE(platform::wallClockSeconds(), before);
    EXPECT_LE(platform::wallClockSeconds(), before + 5);
}

TEST(Clock, ASleepToADeadlineEndsNoEarlierThanTheDeadline)
{
    const std::int64_t deadline = platform::tickCounter() + 3000000;
    platform::sleepUntilTicks(deadline);
    EXPECT_GE(platform::tickCounter(), deadline);
}

TEST(Clock, RealCounterIsMonotonicNanoseconds)
{
    EXPECT_EQ(platform::ticksPerSecond(), 1000000000LL);
    auto a = platform::tickCounter();
    platform::sleepMilliseconds(2);
    auto b = platform::tickCounter();
    // 2 ms is 2,000,000 ticks. There is no upper bound, because the system may wake the thread
    // late.
    EXPECT_GE(b - a, 2000000LL);
}

TEST(Clock, LocalTimeIsPlausible)
{
    platform::LocalTime t = platform::localTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
}

} // namespace
