#include "Core/SimulationClock.h"

#include <gtest/gtest.h>

namespace {

TEST(SimulationClock, TicksAndGameTime)
{
    EXPECT_DOUBLE_EQ(core::getTickLength(), 1.0 / 30.0);

    core::setTick(90);
    EXPECT_EQ(core::getTick(), 90u);
    EXPECT_DOUBLE_EQ(core::getGameTime(), 3.0);

    core::advanceTicks(15);
    EXPECT_EQ(core::getTick(), 105u);
    EXPECT_DOUBLE_EQ(core::getGameTime(), 3.5);

    core::setGameTime(10.0);
    core::advanceGameTime(0.25);
    EXPECT_DOUBLE_EQ(core::getGameTime(), 10.25);
    EXPECT_DOUBLE_EQ(core::getLastTimeStep(), 0.25);
    // A negative step changes neither the time nor the last step.
    core::advanceGameTime(-0.1);
    EXPECT_DOUBLE_EQ(core::getGameTime(), 10.25);
    EXPECT_DOUBLE_EQ(core::getLastTimeStep(), 0.25);
    // Game time set by hand does not move the tick.
    EXPECT_EQ(core::getTick(), 105u);

    core::setTick(0);
    core::setGameTime(0.0);
}

} // namespace
