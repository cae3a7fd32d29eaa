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
    EXPECT_EQ(platform::tickCounter(), 1000 + 520000000LL + platform::ManualClock::kYieldTicks);
    EXPECT_EQ(clock.sleptMilliseconds(), 20);
}

TEST(Clock, RealCounterIsMonotonicNanoseconds)
{
    EXPECT_EQ(platform::ticksPerSecond(), 1000000000LL);
    auto a = platform::tickCounter();
    platform::sleepMilliseconds(2);
    auto b = platform::tickCounter();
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
