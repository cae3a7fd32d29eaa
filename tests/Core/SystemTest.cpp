/*
 * Checks the real and the scaled time of core::System against a manual clock that moves only when
 * a test or a sleep advances it, which makes every reading predictable. init sets both times to
 * zero, update takes in the ticks that passed since, and advanceTime pushes the scaled time ahead
 * of the clock until the next update.
 */
#include "Core/System.h"

#include "Platform/Clock.h"

#include <gtest/gtest.h>

namespace {

struct SystemFixture : ::testing::Test {
    // Members are built in this order, so the clock is in place before the system is made, and it
    // is still there when the destructor releases the system.
    platform::ManualClock clock{5'000'000'000LL};
    core::System* system = new core::System();
    ~SystemFixture() override { system->release(); }
};

TEST_F(SystemFixture, StartsAtZeroAfterInit)
{
    system->init();
    EXPECT_EQ(system->getTime(), 0.0);
    EXPECT_EQ(system->getRealTime(), 0.0);
    EXPECT_EQ(system->getCpuTicksPerSecond(), 1000000000u);
    EXPECT_EQ(system->getTimeScaleFactor(), 1.0f);
    EXPECT_EQ(system->queryInterface(1), static_cast<core::IRefCounted*>(system));
    EXPECT_EQ(system->queryInterface(2), nullptr);
}

TEST_F(SystemFixture, ScaledClockFollowsTheTimeScale)
{
    struct Case {
        int scale;
        long long tickStep; // nanoseconds per update
        int updates;
        long long expectedScaledTicks;
    };
    // Odd steps at 50 % and 33 % exercise the remainder carried between updates.
    const Case cases[] = {
        {100, 33'333'333, 30, 999'999'990},
        {50, 33'333'333, 30, 499'999'995},
        {33, 7, 100, 231}, // 700 * 0.33 = 231 exactly, though each update alone gives 2.31
        {0, 33'333'333, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        system->init();
        system->setTimeScale(c.scale);
        // At 50 % each update is worth 16,666,666.5 ticks. Dropping the half every time would end
        // at 499,999,980 instead of 499,999,995.
        for (int i = 0; i < c.updates; ++i) {
            clock.advanceTicks(c.tickStep);
            system->update();
        }
        EXPECT_DOUBLE_EQ(system->getTime(), c.expectedScaledTicks / 1e9);
        // Real time ignores the scale, even at 0.
        EXPECT_DOUBLE_EQ(system->getRealTime(), c.tickStep * c.updates / 1e9);
    }
}

TEST_F(SystemFixture, AdvanceTimeIsTakenBackByTheNextUpdate)
{
    system->init();
    system->advanceTime(33333);
    EXPECT_DOUBLE_EQ(system->getTime(), 0.033333);
    clock.advanceTicks(10'000'000); // 10 ms of real time
    // The update returns to the clock's own count: 10 ms, not 33.333 + 10.
    system->update();
    EXPECT_NEAR(system->getTime(), 0.010, 1e-12);
}

TEST_F(SystemFixture, AdvanceTimeCarriesTheMicrosecondRemainder)
{
    system->init();
    // 1e6 / 7 microseconds per frame, seven frames: exactly one second.
    for (int i = 0; i < 7; ++i)
        system->advanceTime(142857);
    // 7 * 142857 = 999,999 microseconds, added up with no update in between.
    EXPECT_NEAR(system->getTime(), 0.999999, 1e-12);
}

TEST_F(SystemFixture, SecondInitRestartsTheClocks)
{
    system->init();
    clock.advanceSeconds(3.0);
    system->update();
    EXPECT_DOUBLE_EQ(system->getTime(), 3.0);
    system->init();
    EXPECT_EQ(system->getTime(), 0.0);
    EXPECT_EQ(system->getRealTime(), 0.0);
    EXPECT_EQ(system->getCpuTicksPerSecond(), 1000000000u);
}

TEST_F(SystemFixture, SleepUsesThePlatformClock)
{
    system->init();
    system->sleep(25);
    // The manual clock moved by 25 ms, and real time shows it without a call to update.
    EXPECT_DOUBLE_EQ(system->getRealTime(), 0.025);
}

} // namespace
