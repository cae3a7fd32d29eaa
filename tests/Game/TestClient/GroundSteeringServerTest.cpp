// The ground steering on the whole server in process: a bot seated at the
// wheel of a sample vehicle is driven by its path analysis and steer
// routine every server step, as the movement interpreters drive it, and the
// real game moves the vehicle there.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

// The analysis and steer routines the hooks run (tank, mech, car).
constexpr int kTank = 0;
constexpr int kCar = 2;

using ai::test::flatDistance;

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
    // Driven along the path follower: whether it had a path, the object
    // its detour went round, and the closest the vehicle's centre came to
    // the obstacle's box.
    bool followed = false;
    int detourObject = -1;
    int followerStates[4] = {};
    // Steps the vehicle's centre stood inside the obstacle's box (seen
    // from above, in the obstacle's own frame).
    int insideObstacle = 0;
    // A point to keep away from (a mine) and the closest the vehicle came;
    // the most waypoints the follower held.
    bool watchPoint = false;
    math::Vec3 point;
    float closestToPoint = 1e9f;
    int mostWaypoints = 0;
    // The closest any waypoint the follower held came to the point, and
    // where that waypoint lay.
    float closestWaypointToPoint = 1e9f;
    math::Vec3 closestWaypoint;
    // Times the follower was given its destination again.
    int replans = 0;
    // The follower's steering points as they changed.
    std::vector<math::Vec3> aims;
    // Where the vehicle stood every second of steps.
    std::vector<math::Vec3> walked;
    // Steps the bot drove something other than the vehicle it started in
    // (it left the seat or died), and where that first happened.
    int elsewhere = 0;
    math::Vec3 leftAt;
};

// Whether the point lies inside the object's box seen from above.
bool insideFromAbove(world::IObject* object, const math::Vec3& point)
{
    const world::BoundingBox* box = object->getBoundingBox(false);
    if (!box || !box->valid)
        return false;
    const math::Mat4& t = object->getAbsoluteTransformation();
    const math::Vec3 d = point - t.getRow(3);
    const math::Vec3 right = t.getRow(0), forward = t.getRow(2);
    const float x = d.x * right.x + d.y * right.y + d.z * right.z;
    const float z = d.x * forward.x + d.y * forward.y + d.z * forward.z;
    return x > box->min.x && x < box->max.x && z > box->min.z && z < box->max.z;
}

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
    // With follow set, the bot's path follower is given the target and the
    // vehicle steers to its steering point, the follower kept as the bot
    // manager keeps it (its nearby objects and monitoring every step).
    bool driveTo(ai::test::BotDriver& driver, int kind, const math::Vec3& target, float radius, double seconds,
                 Course& course, world::IObject* obstacle = nullptr, bool follow = false)
    {
        world::IObject* vehicle = driver.player->getVehicle();
        const float targetPoint[3] = {target.x, target.y, target.z};
        if (follow) {
            const ai::test::BotmindTestHooks* h = hooks();
            course.followed = h && h->botSetDestination(driver.playerId, target.x, target.y, target.z);
            if (!course.followed)
                return false;
        }
        driver.onStep = [&, kind, follow](ai::test::BotDriverStep& step) {
            if (follow) {
                // The bot's request step, the searches, the upkeep.
                int waypoints = 0;
                step.hooks.botFollowerStep(step.playerId, &waypoints);
                step.hooks.updatePathFinding(0.005);
                step.hooks.botFollowerStep(step.playerId, &waypoints);
                course.mostWaypoints = std::max(course.mostWaypoints, waypoints);
                if (course.watchPoint) {
                    constexpr int kHeld = 64;
                    float points[3 * kHeld];
                    int current = 0;
                    const int held = std::min(step.hooks.botFollowerWaypoints(step.playerId, points, kHeld, &current),
                                              kHeld);
                    for (int i = 0; i < held; ++i) {
                        const math::Vec3 w(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
                        if (flatDistance(w, course.point) < course.closestWaypointToPoint) {
                            course.closestWaypointToPoint = flatDistance(w, course.point);
                            course.closestWaypoint = w;
                        }
                    }
                }
                course.mostNearby = std::max(course.mostNearby, step.hooks.botFollowerUpkeep(step.playerId));
            } else {
                course.mostNearby = std::max(course.mostNearby, step.hooks.groundCollectNearby(step.playerId));
            }
            if (step.vehicle != vehicle) {
                if (course.elsewhere++ == 0)
                    course.leftAt = vehicle->getAbsolutePosition();
                return;
            }
            const math::Vec3 p = step.vehicle->getAbsolutePosition();
            if (step.step % 30 == 0)
                course.walked.push_back(p);
            if (course.watchPoint)
                course.closestToPoint = std::min(course.closestToPoint, flatDistance(p, course.point));
            if (obstacle) {
                const float gap = flatDistance(p, obstacle->getAbsolutePosition());
                course.insideObstacle += insideFromAbove(obstacle, p);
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
            float distance = flatDistance(p, target);
            math::Vec3 aim = target;
            if (follow) {
                float point[3] = {}, remaining = 0.0f;
                int detour = -1;
                const int state = step.hooks.botSteeringPoint(step.playerId, point, &remaining, &detour);
                ++course.followerStates[std::clamp(state, 0, 3)];
                if (detour != -1)
                    course.detourObject = detour;
                // A follower without a valid path (it dropped its plan to
                // replan, or failed) is given the destination again, as the
                // movement statement does.
                if (state == 0) {
                    ++course.replans;
                    step.hooks.botSetDestination(step.playerId, target.x, target.y, target.z);
                }
                if (state != 1) {
                    step.inputs.values[game::PIThrottle] = 0.0f;
                    step.inputs.values[game::PIYaw] = 0.0f;
                    return;
                }
                aim = math::Vec3(point[0], point[1], point[2]);
                if (course.aims.empty() || flatDistance(course.aims.back(), aim) > 1.0f)
                    course.aims.push_back(aim);
                if (std::isfinite(remaining) && remaining < 1e6f)
                    distance = remaining;
            }
            const float toAim = flatDistance(p, aim);
            const float wx = (aim.x - p.x) / std::max(toAim, 0.001f);
            const float wz = (aim.z - p.z) / std::max(toAim, 0.001f);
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
        if (course.followed)
            text << "; follower states none/steering/arrived/no path " << course.followerStates[0] << "/"
                 << course.followerStates[1] << "/" << course.followerStates[2] << "/" << course.followerStates[3]
                 << ", detour round " << course.detourObject << ", destination given again " << course.replans
                 << " times";
        text << "; steering points";
        for (std::size_t i = 0; i < course.aims.size() && i < 24; ++i)
            text << " (" << course.aims[i].x << ", " << course.aims[i].z << ")";
        if (course.elsewhere > 0)
            text << "; out of the vehicle for " << course.elsewhere << " steps, first at (" << course.leftAt.x << ", "
                 << course.leftAt.z << ")";
        text << "; walked";
        for (std::size_t i = 0; i < course.walked.size() && i < 60; ++i)
            text << " (" << course.walked[i].x << ", " << course.walked[i].z << ")";
        return text.str();
    }

    // The way round a mine's marked polygons east of the tank passes over
    // the level's ladder, which the vehicle map does not cut out: the tank
    // catches on it for some seconds, and now and then the bot is out of
    // the tank soon after (not traced). The mine courses take it away, so
    // that they show what the mine does to the path.
    void removeLadders()
    {
        std::vector<world::IObject*> ladders;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects())
            if (entry.second && entry.second->getTemplate() &&
                entry.second->getTemplate()->getName() == "sample_ladder")
                ladders.push_back(entry.second);
        for (world::IObject* ladder : ladders)
            world::g_objectManager->deleteObject(ladder);
        run([] { return false; }, 0.5);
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
        // Going round is the path follower's: that course steers to its
        // points.
        EXPECT_TRUE(driveTo(*driver, kTank, target, 5.0f, 90.0, course, obstacle, obstacleMustStay))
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
        if (obstacleMustStay) {
            EXPECT_TRUE(course.followed);
            EXPECT_NE(course.detourObject, -1) << "the follower never went round the reported blocker";
            EXPECT_EQ(course.insideObstacle, 0);
            EXPECT_LT(flatDistance(obstacle->getAbsolutePosition(), course.obstacleWhenNear), 1.0f)
                << "the tank pushed the obstacle; it came within " << course.closestToObstacle << " m of it";
        }
    }
};

TEST_F(GroundSteeringTankCourseTest, TheTankDrivesPastAnObstacleOnItsLineToAPointEightyMetresAway)
{
    runCourse(false);
}

// Steered straight at its point the tank shoves the parked carrier: a
// blocker with a Mobile part is confirmed as soon as its side is chosen,
// and a confirmed blocker sends the passing states back to driving on. The
// way round a vehicle is the path follower's, from the blocker the
// analysis reports: steering to the follower's points the tank goes round
// and leaves the carrier where it stood.
TEST_F(GroundSteeringTankCourseTest, TheTankLeavesTheObstacleOnItsLineWhereItStood)
{
    runCourse(true);
}

// A second carrier parked on the tank's point: steering along its path
// follower the tank goes round the first, then brakes short of the second
// (direction 666: the blocker stands within its own radius of the point)
// and stays there, leaving it where it stood.
TEST_F(GroundSteeringTankCourseTest, TheTankBrakesAtASecondObstacleParkedOnItsPoint)
{
    ASSERT_TRUE(startCoopLayout());
    std::string why;
    ai::test::BotDriver* driver = seated("sample_tank", why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IObject* tank = driver->player->getVehicle();
    const math::Vec3 target = ahead(tank, 80.0f);
    ASSERT_NE(place("sample_carrier", ahead(tank, 30.0f) + math::Vec3(0.0f, 1.0f, 0.0f)), nullptr);
    world::IObject* second = place("sample_carrier", target + math::Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(second, nullptr);
    run([] { return false; }, 2.0);
    const math::Vec3 secondAt = second->getAbsolutePosition();
    Course course;
    // The point itself cannot be reached: the drive runs its time.
    EXPECT_FALSE(driveTo(*driver, kTank, target, 0.5f, 60.0, course, second, true));
    EXPECT_TRUE(course.followed);
    EXPECT_GT(course.stopped, 0) << describe(tank, target, course, *driver);
    EXPECT_EQ(course.lastResult[0], 666.0f) << describe(tank, target, course, *driver);
    EXPECT_EQ(course.insideObstacle, 0);
    EXPECT_LT(flatDistance(second->getAbsolutePosition(), secondAt), 1.0f)
        << "the tank pushed the carrier on its point; it came within " << course.closestToObstacle << " m of it";
    EXPECT_LT(flatDistance(tank->getAbsolutePosition(), target), 15.0f) << describe(tank, target, course, *driver);
}

// A vehicle mine known to the AI 25 m out on the tank's straight line to a
// point 80 m east of it: its danger zone marks the polygons it covers on
// the vehicle map (the level's vehicle polygons are long strips running
// south-west to north-east, and the mine's circle covers the two strips
// between the tank's and the point's), the follower's straight walk no
// longer holds, it plans round them past their ends, and the tank
// steered along its points keeps out of the mine's circle and arrives.
// (A point whose own polygon the circle covers cannot be reached without
// entering a marked polygon; this course keeps the start and the point
// outside them.)
TEST_F(GroundSteeringTankCourseTest, TheTanksPathKeepsOutOfAKnownMine)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    std::string why;
    ai::test::BotDriver* driver = seated("sample_tank", why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    // The search slots the AI's main loop would make.
    ASSERT_GE(h->startPathFinding(), 1);
    world::IObject* tank = driver->player->getVehicle();
    const math::Vec3 target = tank->getAbsolutePosition() + math::Vec3(80.0f, 0.0f, 0.0f);
    const math::Vec3 mine = tank->getAbsolutePosition() + math::Vec3(25.0f, 0.0f, 0.0f);
    int island = -1, polygon = -1;
    ASSERT_TRUE(run([&] {
        island = h->reportMine(1, 900001, mine.x, mine.y, mine.z, 9.0f, &polygon);
        return island >= 0;
    }, 5.0)) << "the mine was not placed: " << island;
    removeLadders();
    Course course;
    course.watchPoint = true;
    course.point = mine;
    // The way round is some 120 m; 150 s of game time leaves the tank room
    // for its turns and a loaded machine's slower steps.
    EXPECT_TRUE(driveTo(*driver, kTank, target, 5.0f, 150.0, course, nullptr, true))
        << describe(tank, target, course, *driver) << "; most waypoints " << course.mostWaypoints;
    EXPECT_EQ(course.elsewhere, 0) << "the bot left the tank";
    EXPECT_GT(course.mostWaypoints, 1) << "the way was not planned round the mine";
    EXPECT_GT(course.closestWaypointToPoint, 9.0f)
        << "a waypoint at (" << course.closestWaypoint.x << ", " << course.closestWaypoint.z << ") lies in the zone";
    EXPECT_GT(course.closestToPoint, 9.0f) << describe(tank, target, course, *driver);
}

// Ann of team 1 joins over UDP with her side's engineer kit, stands 25 m out
// on the straight line from a tank, at whose wheel sits a bot of team 2, to
// a point 80 m east of it, and lays a vehicle mine with the kit's mine layer
// (weapon key 7) as a player does, holding fire. The game reports the mine
// to the AI's mine manager, which places it on the vehicle map once it has
// settled and marks the polygons of its 9 m danger zone as mined. The bot's
// path follower, given the point after that, plans round the marked
// polygons: none of its waypoints lies in the zone, the tank steered along
// its points never enters it (so never sets the mine off) and arrives.
TEST_F(GroundSteeringTankCourseTest, TheTanksNextPathKeepsOutOfAMineAPlayerLaid)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    // Ann joins first: the first player to join restarts the round, which
    // would respawn a bot spawned before.
    testclient::TestClient& layer = join("Ann", false, 1, game::KTEngineer);
    world::IPlayer* ann = spawnedPlayer(layer);
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->getTeam(), 1);
    ASSERT_EQ(ann->getKitIndex(), game::KTEngineer) << "the server did not take the kit her client chose";
    // Her client leaves the free camera for her soldier's own, as a
    // player's client does once he is spawned (the mine layer sets its
    // mine down from where she looks).
    auto* annPlayer = dynamic_cast<game::Player*>(ann);
    ASSERT_NE(annPlayer, nullptr);
    if (annPlayer->isFreeCameraActive())
        layer.sendFreeCameraToggle();
    ASSERT_TRUE(run([&] { return !annPlayer->isFreeCameraActive(); }, 5.0)) << "the free camera stayed on";

    std::string why;
    ai::test::BotDriver* driver = seated("sample_tank", why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    ASSERT_EQ(driver->team, 2) << "the game put the bot on Ann's side";
    // The search slots the AI's main loop would make.
    ASSERT_GE(h->startPathFinding(), 1);
    world::IObject* tank = driver->player->getVehicle();
    const math::Vec3 target = tank->getAbsolutePosition() + math::Vec3(80.0f, 0.0f, 0.0f);
    const math::Vec3 layAt = tank->getAbsolutePosition() + math::Vec3(25.0f, 0.0f, 0.0f);

    // Ann at the spot, the mine layer in her hands, fire held until the
    // mine is out.
    world::IObject* annSoldier = ann->getVehicle();
    const math::Mat4 annSpawn = annSoldier->getAbsoluteTransformation();
    math::Mat4 there = annSpawn;
    there.setTranslation(math::Vec3(layAt.x, annSpawn.getTranslation().y, layAt.z));
    annSoldier->setAbsoluteTransformation(there);
    selectWeapon(layer, 7);
    world::IObject* inHands = game::asGameSoldier(annSoldier)->getItemInHands();
    ASSERT_TRUE(inHands && inHands->getTemplate()->getName() == "sample_mine_layer")
        << "weapon key 7 of the engineer kit gave " << (inHands ? inHands->getTemplate()->getName() : "nothing");
    const auto minesLaid = [] {
        std::vector<world::IObject*> found;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (object && !object->isObjectDestroyed() && object->getTemplate() &&
                object->getTemplate()->getName() == "sample_vehicle_mine")
                found.push_back(object);
        }
        return found;
    };
    game::PlayerInput& input = clientInput[&layer];
    input.setValid(game::PIFire, true);
    input.setValue(game::PIFire, 1.0f);
    const bool laid = run([&] { return !minesLaid().empty(); }, 5.0);
    input.setValue(game::PIFire, 0.0f);
    ASSERT_TRUE(laid) << "no mine was laid";
    // Left to settle on the ground and arm; Ann goes back to where she
    // spawned, off the tank's way.
    run([] { return false; }, 3.0);
    annSoldier->setAbsoluteTransformation(annSpawn);
    const std::vector<world::IObject*> mines = minesLaid();
    ASSERT_EQ(mines.size(), 1u);
    const std::uint32_t mineId = mines.front()->getObjectId();
    const math::Vec3 lying = mines.front()->getAbsolutePosition();
    ASSERT_LT(flatDistance(lying, layAt), 3.0f) << "the mine lies before Ann's feet";

    // The mine manager holds it where it lies, on the vehicle map, its
    // covered polygons marked as mined.
    float held[3] = {};
    ASSERT_TRUE(run([&] { return h->mineLocation(static_cast<int>(mineId), held) >= 0; }, 10.0))
        << "the mine manager holds no mine " << mineId;
    const math::Vec3 zone(held[0], held[1], held[2]);
    EXPECT_LT(flatDistance(zone, lying), 1.0f);
    int marked = 0;
    const int mined = h->minedPolygons(static_cast<int>(mineId), 1, &marked);
    EXPECT_GT(marked, 0) << "the danger zone covers no polygon";
    EXPECT_EQ(mined, marked) << "marked polygons that do not read the mined material";

    removeLadders();

    // The bot's next path, planned now.
    Course course;
    course.watchPoint = true;
    course.point = zone;
    // The way round is some 120 m; 150 s of game time leaves the tank room
    // for its turns and a loaded machine's slower steps.
    EXPECT_TRUE(driveTo(*driver, kTank, target, 5.0f, 150.0, course, nullptr, true))
        << describe(tank, target, course, *driver) << "; most waypoints " << course.mostWaypoints;
    EXPECT_EQ(course.elsewhere, 0) << "the bot left the tank";
    EXPECT_GT(course.mostWaypoints, 1) << "the way was not planned round the mine";
    EXPECT_GT(course.closestWaypointToPoint, 9.0f)
        << "a waypoint at (" << course.closestWaypoint.x << ", " << course.closestWaypoint.z << ") lies in the zone";
    EXPECT_GT(course.closestToPoint, 9.0f) << describe(tank, target, course, *driver);
    // The tank never set it off.
    world::IObject* mine = world::g_objectManager->getObjectById(mineId);
    EXPECT_TRUE(mine && !mine->isObjectDestroyed()) << "the mine went off";
    EXPECT_TRUE(driver->player->isAlive());
}

} // namespace

