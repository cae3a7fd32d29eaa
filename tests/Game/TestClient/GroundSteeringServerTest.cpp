// The ground steering on the whole server in process: a bot seated at the
// wheel of the sample carrier is driven by the car's path analysis and
// steer routine every server step, towards a point 40 m ahead, and the real
// game moves the carrier there.

#include "tests/AI/Support/BotDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GroundSteeringServerTest : public ai::test::BotDriverTest {
protected:
    GroundSteeringServerTest() : BotDriverTest("qv_ground_steering") {}
};

float flatDistance(const math::Vec3& a, const math::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(GroundSteeringServerTest, TheCarrierDrivesToAPointFortyMetresAhead)
{
    ASSERT_TRUE(startCoopLayout());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    ASSERT_TRUE(seatBot(*driver, "sample_carrier", 0, why)) << why;
    world::IObject* carrier = driver->player->getVehicle();
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(inert(driver->view, why)) << why;

    // 40 m straight ahead: the sample carrier binds no steering input, so it
    // only holds its line (it drifts about 9 m to the side over 80 m).
    const math::Vec3 start = carrier->getAbsolutePosition();
    const math::Vec3 nose = carrier->getAbsoluteTransformation().getRow(2);
    const float heading = std::atan2(nose.x, nose.z);
    const math::Vec3 target = start + math::Vec3(std::sin(heading), 0.0f, std::cos(heading)) * 40.0f;
    const float targetPoint[3] = {target.x, target.y, target.z};
    int analysed = 0, steered = 0, stopped = 0;
    float fastest = 0.0f;
    float lastResult[4] = {};
    math::Vec3 last = start;
    driver->onStep = [&](ai::test::BotDriverStep& step) {
        const math::Vec3 p = step.vehicle->getAbsolutePosition();
        const float distance = flatDistance(p, target);
        if (step.step > 0)
            fastest = std::max(fastest, flatDistance(p, last) * 30.0f);
        last = p;
        float result[4] = {};
        const float wx = (target.x - p.x) / std::max(distance, 0.001f);
        const float wz = (target.z - p.z) / std::max(distance, 0.001f);
        if (!step.hooks.groundAnalysePath(step.playerId, 2, wx, wz, distance, targetPoint, result))
            return;
        ++analysed;
        std::copy(result, result + 4, lastResult);
        EXPECT_TRUE(std::isfinite(result[1]) && std::isfinite(result[3]));
        if (result[0] == 666.0f) {
            ++stopped;
            return;
        }
        // Slow down over the last 20 m, as the movement interpreter does.
        const float wanted = std::min(12.0f, std::max(2.0f, distance * 0.5f));
        if (step.hooks.groundSteer(step.playerId, 2, wanted, result))
            ++steered;
    };
    const bool arrived = drive([&] { return flatDistance(carrier->getAbsolutePosition(), target) < 5.0f; }, 60.0);
    EXPECT_TRUE(arrived) << "the carrier stands " << flatDistance(carrier->getAbsolutePosition(), target)
                         << " m from the point after " << driver->steps << " steps (" << analysed << " analysed, "
                         << steered << " steered), at most " << fastest << " m/s; from (" << start.x << ", " << start.z
                         << ") to (" << target.x << ", " << target.z << "), now at (" << carrier->getAbsolutePosition().x
                         << ", " << carrier->getAbsolutePosition().z << "); last direction " << lastResult[0]
                         << ", angle " << lastResult[1] << ", limit " << lastResult[3] << ", throttle "
                         << static_cast<game::PlayerInput*>(driver->view.inputs)->values[game::PIThrottle] << ", turn "
                         << static_cast<game::PlayerInput*>(driver->view.inputs)->values[game::PIYaw];
    EXPECT_GT(steered, 10);
    EXPECT_EQ(stopped, 0);
    // It went there, not anywhere: the distance fell by more than 35 m.
    EXPECT_LT(flatDistance(carrier->getAbsolutePosition(), target), flatDistance(start, target) - 35.0f);
}

} // namespace
