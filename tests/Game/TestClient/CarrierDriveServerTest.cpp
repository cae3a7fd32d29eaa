// The sample carrier's drive on the whole server in process: a bot at its
// wheel holds full throttle on the flats, and the real physics (its engine,
// its tyres on the ground) carries it up to its top speed at a pace a heavy
// wheeled vehicle keeps.

#include "tests/AI/Support/BotDriver.h"

#include "Physics/IPhysicsNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace carrier_drive {

class CarrierDriveServerTest : public ai::test::BotDriverTest {
protected:
    CarrierDriveServerTest() : BotDriverTest("qv_carrier_drive") {}
};

// From a standstill at full throttle along the level's open middle: no
// faster than 8 m/s after 2 s, at least 12 m/s within 8 s, and it levels
// off (no gain over the last 2 s, under 16 m/s).
TEST_F(CarrierDriveServerTest, AtFullThrottleTheCarrierGetsUpToItsTopSpeedOnTheFlats)
{
    ASSERT_TRUE(startCoopLayout());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(seatBot(*driver, carrier, 0, why)) << why;
    physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
    ASSERT_NE(node, nullptr);

    // The flat speed at every half second of game time from the first
    // full-throttle step.
    std::vector<float> speeds;
    std::ostringstream trace;
    double start = -1.0;
    driver->onStep = [&](ai::test::BotDriverStep& step) {
        if (start < 0.0)
            start = step.gameTime;
        step.inputs.values[game::PIThrottle] = 1.0f;
        const double t = step.gameTime - start;
        if (t + 1e-6 >= 0.5 * static_cast<double>(speeds.size())) {
            const math::Vec3 v = node->getVelocity();
            speeds.push_back(std::sqrt(v.x * v.x + v.z * v.z));
            const math::Vec3 p = carrier->getAbsolutePosition();
            char line[120];
            std::snprintf(line, sizeof line, "t %.1f at %.1f %.1f speed %.2f\n", t, p.x, p.z, speeds.back());
            trace << line;
        }
    };
    ASSERT_TRUE(drive([&] { return speeds.size() > 20; }, 60.0)) << trace.str();
    driver->onStep = nullptr;

    const float top = *std::max_element(speeds.begin(), speeds.end());
    EXPECT_LT(speeds[4], 8.0f) << "2 s\n" << trace.str();
    EXPECT_GE(speeds[16], 12.0f) << "8 s\n" << trace.str();
    EXPECT_LT(top, 16.0f) << trace.str();
    EXPECT_LT(speeds[20] - speeds[16], 0.2f) << "still gaining at 10 s\n" << trace.str();
}

} // namespace carrier_drive
