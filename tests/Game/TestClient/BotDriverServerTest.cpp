// Bots driven by the test on the whole server in process: what a driver's
// callback writes into the bot's input record is what the game acts on.

#include "tests/AI/Support/BotDriver.h"

#include "Physics/IPhysicsNode.h"

#include <gtest/gtest.h>

namespace {

class BotDriverServerTest : public ai::test::BotDriverTest {
protected:
    BotDriverServerTest() : BotDriverTest("qv_bot_driver") {}
};

// A bot seated by the effector at the wheel of a carrier: its kind holds
// nothing that would write its inputs, its record stays as the callback
// left it, and the callback's full throttle drives the carrier off; a
// second bot's callback walks its soldier forward on foot.
TEST_F(BotDriverServerTest, TheCallbacksThrottleDrivesTheCarrierTheBotWasSeatedIn)
{
    ASSERT_TRUE(startCoopLayout());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    ai::test::BotDriver* walker = addDriver(why);
    ASSERT_NE(walker, nullptr) << why;
    const int onFoot = driver->view.vehicleHandle;
    EXPECT_NE(onFoot, -1);
    ASSERT_TRUE(seatBot(*driver, "sample_carrier", 0, why)) << why;
    world::IObject* carrier = driver->player->getVehicle();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->getTemplate()->getName(), "sample_carrier");
    EXPECT_EQ(driver->view.vehicleHandle, aiObjectOf(carrier)->getKnowledge(driver->team, false));
    EXPECT_GE(driver->view.vehicleKind, 0) << "the carrier's record names its kind";
    EXPECT_TRUE(inert(driver->view, why)) << why;
    physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
    ASSERT_NE(node, nullptr);
    // A seat the carrier does not have is refused.
    EXPECT_FALSE(seatBot(*walker, carrier, 9, why));

    const math::Vec3 start = carrier->getAbsolutePosition();
    int throttleSeen = 0;
    int walkerSteps = 0;
    driver->onStep = [&](ai::test::BotDriverStep& step) {
        EXPECT_EQ(step.vehicle, carrier);
        // What the last step wrote is still there: nothing else writes it.
        if (step.step > 0 && step.inputs.values[game::PIThrottle] == 1.0f)
            ++throttleSeen;
        step.inputs.values[game::PIThrottle] = 1.0f;
    };
    world::IObject* soldier = walker->player->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 walkerStart = soldier->getAbsolutePosition();
    walker->onStep = [&](ai::test::BotDriverStep& step) {
        EXPECT_EQ(step.vehicle, soldier);
        if (step.step > 0 && step.inputs.values[game::PIThrottle] == 1.0f)
            ++walkerSteps;
        step.inputs.values[game::PIThrottle] = 1.0f;
    };
    auto moved = [](world::IObject* object, const math::Vec3& from) {
        const math::Vec3 d = object->getAbsolutePosition() - from;
        return math::Vec3(d.x, 0.0f, d.z).length();
    };
    EXPECT_TRUE(drive([&] { return moved(carrier, start) > 5.0f && moved(soldier, walkerStart) > 2.0f; }, 20.0))
        << "the carrier moved " << moved(carrier, start) << " m, at " << node->getVelocity().length()
        << " m/s; the soldier " << moved(soldier, walkerStart) << " m";
    EXPECT_GT(throttleSeen, 10);
    EXPECT_EQ(throttleSeen + 1, driver->steps);
    EXPECT_EQ(walkerSteps + 1, walker->steps);
}

} // namespace
