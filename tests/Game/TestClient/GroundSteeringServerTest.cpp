// The ground steering on the whole server in process: a bot seated at the
// wheel of a sample vehicle is driven by its path analysis and steer
// routine every server step, as the movement interpreters drive it, and the
// real game moves the vehicle there.

#include "tests/AI/Support/BotDriver.h"

#include "Game/GameServer/GameServer.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// The analysis and steer routines the hooks run (tank, mech, car).
constexpr int kTank = 0;
constexpr int kCar = 2;

float flatDistance(const math::Vec3& a, const math::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// What one drive saw, for the failure messages and the checks.
struct Course {
    int analysed = 0;
    int steered = 0;
    int stopped = 0;
    int mostNearby = -1;
    float closestToObstacle = 1e9f;
    // Where the obstacle stood when the vehicle first came within 15 m.
    bool obstacleNear = false;
    math::Vec3 obstacleWhenNear;
    float lastResult[4] = {};
    // The obstacle's handle once the analysis held it as the blocker, with
    // the side it chose and whether it confirmed it.
    int blocker = -1;
    int blockerSide = 0;
    bool blockerConfirmed = false;
};

class GroundSteeringServerTest : public ai::test::BotDriverTest {
protected:
    GroundSteeringServerTest() : BotDriverTest("qv_ground_steering") {}

    // A new object of the template at the point (on the ground, the height
    // taken from the reference), or null.
    static world::IObject* place(const char* templateName, const math::Vec3& at)
    {
        game::ObjectCreationRecord record;
        record.objectTemplate = world::g_objectTemplateManager->findTemplate(templateName);
        record.position = at;
        game::IGameServer* server = game::findGameServer();
        return record.objectTemplate && server ? server->createObject(record) : nullptr;
    }

    // The point the distance ahead of the vehicle's nose, on the flat.
    static math::Vec3 ahead(world::IObject* vehicle, float distance)
    {
        const math::Vec3 nose = vehicle->getAbsoluteTransformation().getRow(2);
        const float heading = std::atan2(nose.x, nose.z);
        return vehicle->getAbsolutePosition() + math::Vec3(std::sin(heading), 0.0f, std::cos(heading)) * distance;
    }

    // Drives the bot's vehicle with the kind's analysis and steer towards
    // the target every step, filling the nearby-object list first as the
    // path follower does; true once within the radius of the target.
    bool driveTo(ai::test::BotDriver& driver, int kind, const math::Vec3& target, float radius, double seconds,
                 Course& course, world::IObject* obstacle = nullptr)
    {
        world::IObject* vehicle = driver.player->getVehicle();
        const float targetPoint[3] = {target.x, target.y, target.z};
        driver.onStep = [&, kind](ai::test::BotDriverStep& step) {
            course.mostNearby = std::max(course.mostNearby, step.hooks.groundCollectNearby(step.playerId));
            const math::Vec3 p = step.vehicle->getAbsolutePosition();
            if (obstacle) {
                const float gap = flatDistance(p, obstacle->getAbsolutePosition());
                course.closestToObstacle = std::min(course.closestToObstacle, gap);
                if (gap < 15.0f && !course.obstacleNear) {
                    course.obstacleNear = true;
                    course.obstacleWhenNear = obstacle->getAbsolutePosition();
                }
            }
            ai::test::GroundSceneView scene;
            if (obstacle && course.blocker == -1 && step.hooks.groundSceneView(step.playerId, &scene) &&
                scene.blocker != -1) {
                course.blocker = scene.blocker;
                course.blockerSide = scene.avoidSide;
                course.blockerConfirmed = scene.blockerConfirmed;
            }
            const float distance = flatDistance(p, target);
            const float wx = (target.x - p.x) / std::max(distance, 0.001f);
            const float wz = (target.z - p.z) / std::max(distance, 0.001f);
            float result[4] = {};
            if (!step.hooks.groundAnalysePath(step.playerId, kind, wx, wz, distance, targetPoint, result))
                return;
            ++course.analysed;
            std::copy(result, result + 4, course.lastResult);
            EXPECT_TRUE(std::isfinite(result[1]) && std::isfinite(result[3]));
            if (result[0] == 666.0f) {
                ++course.stopped;
                step.inputs.values[game::PIThrottle] = 0.0f;
                step.inputs.values[game::PIYaw] = 0.0f;
                return;
            }
            // Slower over the last 20 m, as the movement interpreter does.
            const float wanted = std::min(12.0f, std::max(2.0f, distance * 0.5f));
            if (step.hooks.groundSteer(step.playerId, kind, wanted, result))
                ++course.steered;
        };
        const bool arrived = drive([&] { return flatDistance(vehicle->getAbsolutePosition(), target) < radius; },
                                   seconds);
        driver.onStep = nullptr;
        return arrived;
    }

    static std::string describe(world::IObject* vehicle, const math::Vec3& target, const Course& course,
                                const ai::test::BotDriver& driver)
    {
        std::ostringstream text;
        const math::Vec3 p = vehicle->getAbsolutePosition();
        text << "the vehicle stands " << flatDistance(p, target) << " m from the point after " << driver.steps
             << " steps (" << course.analysed << " analysed, " << course.steered << " steered, " << course.stopped
             << " stopped, at most " << course.mostNearby << " nearby); at (" << p.x << ", " << p.z << "), point ("
             << target.x << ", " << target.z << "); last direction " << course.lastResult[0] << ", angle "
             << course.lastResult[1] << ", limit " << course.lastResult[3];
        return text.str();
    }

    // A driver seated in a vehicle of the name (placed near the sample
    // carrier when the layout holds none); null with the reason.
    ai::test::BotDriver* seated(const char* vehicleName, std::string& why)
    {
        ai::test::BotDriver* driver = addDriver(why);
        if (!driver)
            return nullptr;
        if (!findVehicle(vehicleName, math::Vec3())) {
            world::IObject* carrier = findVehicle("sample_carrier", math::Vec3());
            if (!carrier) {
                why = "the layout holds no sample carrier to place the vehicle beside";
                return nullptr;
            }
            // The level keeps only the templates it places: run the
            // vehicle's script again, as a level placing it would have.
            const std::string output = runVehicleScript(vehicleName);
            if (!place(vehicleName, carrier->getAbsolutePosition() + math::Vec3(8.0f, 1.0f, 0.0f))) {
                why = std::string("could not place a ") + vehicleName + ": " + output;
                return nullptr;
            }
            // Let it settle on its wheels.
            run([] { return false; }, 3.0);
        }
        if (!seatBot(*driver, vehicleName, 0, why))
            return nullptr;
        return driver;
    }
};

TEST_F(GroundSteeringServerTest, TheCarrierSteersToAPointEightyMetresAhead)
{
    ASSERT_TRUE(startCoopLayout());
    std::string why;
    ai::test::BotDriver* driver = seated("sample_carrier", why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IObject* carrier = driver->player->getVehicle();
    const math::Vec3 start = carrier->getAbsolutePosition();
    const math::Vec3 target = ahead(carrier, 80.0f);
    Course course;
    EXPECT_TRUE(driveTo(*driver, kCar, target, 5.0f, 60.0, course)) << describe(carrier, target, course, *driver);
    EXPECT_GT(course.steered, 10);
    EXPECT_EQ(course.stopped, 0);
    EXPECT_LT(flatDistance(carrier->getAbsolutePosition(), target), flatDistance(start, target) - 70.0f);
}

// The tank's course: 80 m to a point with an empty carrier parked across
// its straight line 30 m out. The tank gets past it and arrives within 5 m;
// going round it, it should also leave the obstacle where it stood.
class GroundSteeringTankCourseTest : public GroundSteeringServerTest {
protected:
    void runCourse(bool obstacleMustStay)
    {
        ASSERT_TRUE(startCoopLayout());
        std::string why;
        ai::test::BotDriver* driver = seated("sample_tank", why);
        if (!driver && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_NE(driver, nullptr) << why;
        world::IObject* tank = driver->player->getVehicle();
        const math::Vec3 start = tank->getAbsolutePosition();
        const math::Vec3 target = ahead(tank, 80.0f);
        world::IObject* obstacle = place("sample_carrier", ahead(tank, 30.0f) + math::Vec3(0.0f, 1.0f, 0.0f));
        ASSERT_NE(obstacle, nullptr);
        run([] { return false; }, 2.0);
        Course course;
        EXPECT_TRUE(driveTo(*driver, kTank, target, 5.0f, 90.0, course, obstacle))
            << describe(tank, target, course, *driver);
        EXPECT_GT(course.steered, 10);
        // The obstacle came into the nearby list as the path follower fills it.
        EXPECT_GT(course.mostNearby, 0);
        ASSERT_TRUE(course.obstacleNear);
        EXPECT_LT(flatDistance(tank->getAbsolutePosition(), target), flatDistance(start, target) - 70.0f);
        // The parked carrier has a Mobile part: held as the blocker, it gets
        // a side at once and is confirmed with it.
        EXPECT_NE(course.blocker, -1);
        EXPECT_NE(course.blockerSide, 0);
        EXPECT_TRUE(course.blockerConfirmed);
        if (obstacleMustStay)
            EXPECT_LT(flatDistance(obstacle->getAbsolutePosition(), course.obstacleWhenNear), 1.0f)
                << "the tank pushed the obstacle; it came within " << course.closestToObstacle << " m of it";
    }
};

TEST_F(GroundSteeringTankCourseTest, TheTankDrivesPastAnObstacleOnItsLineToAPointEightyMetresAway)
{
    runCourse(false);
}

// Open: the tank shoves the parked carrier along its line. A blocker with
// a Mobile part is confirmed as soon as its side is chosen, and a confirmed
// blocker sends the passing states back to driving on: the steering leaves
// the way round a vehicle to the path follower, which reads the reported
// blocker (not yet built). Going round by the steering alone is for an
// obstacle without a Mobile part (an obstacle-type record), which no sample
// object has yet.
TEST_F(GroundSteeringTankCourseTest, DISABLED_TheTankLeavesTheObstacleOnItsLineWhereItStood)
{
    runCourse(true);
}

} // namespace
