// The path follower on meshes built in code, driven by a body that walks
// toward each steering point: direct ways, cluster paths and segments,
// arrival radii, stuck limits, blocked waypoints and repeated destinations.

#include "PathFollowerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ai {
namespace {

using test::FollowerFixture;
using test::kInfantry;
using test::MeshPolygon;
using test::squares;

// 20 x 5 cells of 10 m, clusters of 2 x 2 cells; column 8 is a wall with
// a gap in the last row when `wall` is set.
std::vector<std::vector<int>> field(bool wall)
{
    std::vector<std::vector<int>> cells(5, std::vector<int>(20));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 20; ++c)
            cells[r][c] = (wall && c == 8 && r < 4) ? -1 : (r / 2) * 10 + c / 2;
    return cells;
}

TEST(PathFollower, OpenGroundWithinTwoHundredMetresIsOneWaypointWithoutSearch)
{
    FollowerFixture f(squares(field(false), 10.0f));
    ASSERT_TRUE(f.built);
    f.body.position = math::Vec3(5, 0, 25);
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(185, 0, 25), 2.0f, 2.0f));
    EXPECT_EQ(f.follower.getRequestState(), 2);
    EXPECT_FALSE(f.follower.needsClusterPath());
    ASSERT_EQ(f.follower.getWaypoints().size(), 1u);
    EXPECT_EQ(f.follower.getWaypoints()[0].point, math::Vec3(185, 0, 25));
    EXPECT_NEAR(f.follower.getRemainingLength(), 180.0f, 0.01f);
    EXPECT_TRUE(f.follower.isPathValid());
    EXPECT_GE(f.runToArrival(200), 0);
    EXPECT_TRUE(f.manager.isIdle());
    EXPECT_EQ(f.follower.getRemainingLength(), PathFollower::kArrivedLength);
}

TEST(PathFollower, FarGoalsPlanClustersFirstThenSegmentsAroundTheWall)
{
    FollowerFixture f(squares(field(true), 10.0f));
    ASSERT_TRUE(f.built);
    f.body.position = math::Vec3(5, 0, 5);
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(195, 0, 5), 2.0f, 2.0f));
    EXPECT_TRUE(f.follower.needsClusterPath()); // 190 m, wall in the way
    EXPECT_TRUE(f.follower.getWaypoints().empty());
    bool sawClusterPath = false;
    float lowest = 1e9f;
    int frames = 0;
    for (; frames < 600 && !f.frame(); ++frames) {
        sawClusterPath |= f.follower.getClusterPath().size() > 0;
        // Never through the wall: crossing column 8 only in the gap.
        if (f.body.position.x > 80.0f && f.body.position.x < 90.0f)
            lowest = std::min(lowest, f.body.position.z);
        ASSERT_FALSE(f.follower.isFailed()) << "frame " << frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_TRUE(sawClusterPath);
    EXPECT_GE(lowest, 40.0f);
    EXPECT_LE(f.maxClusters, 5); // the start's, three of the path, the goal's
    EXPECT_NEAR(f.body.position.x, 195.0f, 2.5f);
    EXPECT_EQ(f.nonFinitePoints, 0);
}

TEST(PathFollower, ArrivalRadiusAtTheLastWaypoint)
{
    // Infantry: the larger of the arrival radius and the object radius.
    FollowerFixture f(squares(field(false), 10.0f));
    f.body.position = math::Vec3(5, 0, 25);
    f.body.radius = 3.0f;
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(12.5f, 0, 25), 1.0f, 1.0f));
    math::Vec3 point;
    bool arrived = false, noPath = false;
    ASSERT_TRUE(f.follower.getSteeringPoint(point, arrived, noPath));
    EXPECT_FALSE(arrived);
    f.body.position = math::Vec3(10, 0, 25); // 2.5 m away
    ASSERT_TRUE(f.follower.getSteeringPoint(point, arrived, noPath));
    EXPECT_TRUE(arrived);
    // A vehicle needs 0.5 m.
    f.body.vehicle = true;
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(13.0f, 0, 25), 1.0f, 1.0f));
    ASSERT_TRUE(f.follower.getSteeringPoint(point, arrived, noPath));
    EXPECT_FALSE(arrived);
}

TEST(PathFollower, StuckLimitsForVehiclesAndInfantry)
{
    struct Case {
        bool vehicle;
        double seconds;
        float creep; // metres moved per second while pressing forward
        bool fails;
    } cases[] = {
        {true, 9.5, 0.0f, false},  {true, 10.6, 0.0f, true},  {false, 19.5, 0.0f, false},
        {false, 20.6, 0.0f, true}, {false, 30.0, 0.3f, false}, {true, 30.0, 0.3f, false},
    };
    for (const Case& c : cases) {
        FollowerFixture f(squares(field(false), 10.0f));
        f.body.position = math::Vec3(5, 0, 25);
        f.body.vehicle = c.vehicle;
        ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(150, 0, 25), 2.0f, 2.0f));
        // Pressing forward against something: the body barely moves.
        for (double t = 0.0; t < c.seconds; t += 0.1) {
            f.body.input = 1.0f;
            f.body.position.x += c.creep * 0.1f;
            f.follower.monitor();
            f.clock += 0.1;
        }
        EXPECT_EQ(f.follower.isFailed(), c.fails) << (c.vehicle ? "vehicle " : "infantry ") << c.seconds;
    }
}

// Two rooms joined by a corridor 10 m wide: the room x 0-40, z 0-40, the
// corridor x 40-50, z 0-100 (three polygons), the room x 50-90, z 60-100.
// The straight line between the rooms leaves the mesh, so the way is
// searched; its waypoints start at the portals' middles.
std::vector<MeshPolygon> corridor()
{
    auto quad = [](float x0, float z0, float x1, float z1, int cluster) {
        MeshPolygon p{{{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}}};
        p.cluster = cluster;
        return p;
    };
    return {quad(0, 0, 40, 40, 0), quad(40, 0, 50, 40, 1), quad(40, 40, 50, 60, 1), quad(40, 60, 50, 100, 1),
            quad(50, 60, 90, 100, 2)};
}

// Smoothing pulls each waypoint along its portal toward the straight line
// from the one before to the one after: round the corridor's two inner
// corners (40, 40) and (50, 60) the way is about 79 m, each waypoint
// within the margin of its corner. Waypoints pushed to the far ends of
// their portals make the way half as long again.
TEST(PathFollower, SmoothedWaypointsHugTheCornersOfTheWay)
{
    struct Case {
        math::Vec3 from, to;
    };
    const Case cases[] = {{math::Vec3(20, 0, 20), math::Vec3(70, 0, 80)},
                          {math::Vec3(70, 0, 80), math::Vec3(20, 0, 20)}};
    for (const Case& c : cases) {
        FollowerFixture f(corridor());
        ASSERT_TRUE(f.built);
        f.body.position = c.from;
        ASSERT_TRUE(f.follower.setDestinationPoint(c.to, 2.0f, 2.0f));
        for (int frame = 0; frame < 20 && f.follower.getRequestState() != 2; ++frame) {
            bool busy = false, unavailable = false;
            f.follower.step(busy, unavailable);
            f.manager.update(0.05);
            f.follower.step(busy, unavailable);
        }
        ASSERT_EQ(f.follower.getRequestState(), 2);
        const auto& waypoints = f.follower.getWaypoints();
        ASSERT_GE(waypoints.size(), 3u);
        int onPortals = 0;
        for (std::size_t i = 0; i + 1 < waypoints.size(); ++i) {
            const PathWaypoint& w = waypoints[i];
            if ((w.b - w.a).length() < 1.0f)
                continue; // the start
            ++onPortals;
            const math::Vec3 corners[] = {math::Vec3(40, 0, 40), math::Vec3(50, 0, 60)};
            float nearest = 1e9f;
            for (const math::Vec3& corner : corners)
                nearest = std::min(nearest, (w.point - corner).length());
            EXPECT_LT(nearest, 1.5f) << "waypoint " << i << " at " << w.point.x << " " << w.point.z << " from "
                                     << c.from.x << " " << c.from.z;
        }
        EXPECT_GE(onPortals, 2);
        EXPECT_LT(f.follower.getRemainingLength(), 85.0f) << "from " << c.from.x << " " << c.from.z;
        EXPECT_GE(f.runToArrival(200), 0);
    }
}

TEST(PathFollower, ObstacleOnAWaypointReplansAtOnce)
{
    FollowerFixture f(squares(field(false), 10.0f));
    f.body.position = math::Vec3(5, 0, 25);
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(105, 0, 25), 2.0f, 2.0f));
    ASSERT_EQ(f.follower.getRequestState(), 2);
    const int goalPolygon = f.follower.getWaypoints().back().polygon;
    ASSERT_TRUE(f.manager.setPolygonMaterial(0, 0, goalPolygon, 0));
    f.follower.monitor();
    EXPECT_EQ(f.follower.getRequestState(), 0);
    EXPECT_TRUE(f.follower.getWaypoints().empty());
    EXPECT_FALSE(f.follower.isActive());
}

TEST(PathFollower, SameDestinationWhilePlanningChangesNothing)
{
    FollowerFixture f(squares(field(true), 10.0f));
    f.body.position = math::Vec3(5, 0, 5);
    const math::Vec3 goal(195, 0, 5);
    ASSERT_TRUE(f.follower.setDestinationPoint(goal, 2.0f, 2.0f));
    bool busy = false, unavailable = false;
    ASSERT_TRUE(f.follower.step(busy, unavailable));
    ASSERT_TRUE(busy); // the cluster search runs
    ASSERT_EQ(f.follower.getRequestState(), 1);
    ASSERT_TRUE(f.follower.setDestinationPoint(goal, 2.0f, 2.0f));
    EXPECT_EQ(f.follower.getRequestState(), 1);
    EXPECT_TRUE(f.follower.needsClusterPath());
    EXPECT_FALSE(f.manager.isIdle()); // the running search was kept
}

TEST(PathFollower, DestinationsWithoutAPlace)
{
    FollowerFixture f(squares(field(true), 10.0f));
    f.body.position = math::Vec3(5, 0, 5);
    math::Vec3 point;
    bool arrived = false, noPath = false;
    for (const math::Vec3& bad : {math::Vec3(std::nanf(""), 0, 5), math::Vec3(INFINITY, 0, 5),
                                  math::Vec3(500, 0, 500), math::Vec3(85, 0, 5)}) {
        EXPECT_FALSE(f.follower.setDestinationPoint(bad, 2.0f, 2.0f));
        EXPECT_FALSE(f.follower.getSteeringPoint(point, arrived, noPath));
        EXPECT_FALSE(f.follower.isPathValid());
    }
    // Off the mesh at the start: failed.
    f.body.position = math::Vec3(-50, 0, 5);
    EXPECT_FALSE(f.follower.setDestinationPoint(math::Vec3(15, 0, 5), 2.0f, 2.0f));
    EXPECT_TRUE(f.follower.isFailed());
}

TEST(PathFollower, RecentDestinationLookAheadAndCurvature)
{
    FollowerFixture f(squares(field(true), 10.0f));
    f.body.position = math::Vec3(5, 0, 5);
    math::Vec3 point;
    double remaining = 0.0;
    f.follower.reset();
    EXPECT_FALSE(f.follower.getRecentDestination(point, remaining));
    f.follower.setRecentDestination(math::Vec3(1, 2, 3), f.clock);
    f.clock += 1.0;
    EXPECT_TRUE(f.follower.getRecentDestination(point, remaining));
    EXPECT_NEAR(remaining, 1.8, 1e-9);
    PathWaypoint out;
    EXPECT_EQ(f.follower.getLookAheadPoint(math::Vec3(4, 0, 4), 10.0f, out).point, math::Vec3(4, 0, 4));
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(95, 0, 5), 2.0f, 2.0f));
    for (int i = 0; i < 20 && f.follower.getWaypoints().size() < 2; ++i)
        f.frame(0.0f);
    ASSERT_GE(f.follower.getWaypoints().size(), 2u);
    EXPECT_TRUE(f.follower.getNextWaypointPoint(point));
    // Heading +z, the way round the wall turning towards +x.
    float angle = 0.0f;
    f.body.position = math::Vec3(5, 0, 5);
    ASSERT_TRUE(f.follower.getCurvature(angle, 1.0f));
    EXPECT_GT(angle, 0.3f);
    EXPECT_LE(angle, 3.1416f);
    const PathWaypoint& ahead = f.follower.getLookAheadPoint(f.body.position, 1000.0f, out);
    EXPECT_EQ(ahead.point, f.follower.getWaypoints().back().point);
}

TEST(PathFollower, NearbyObjectsAndLateralClearance)
{
    FollowerFixture f(squares(field(false), 10.0f));
    ASSERT_TRUE(f.built);
    // Units first, then the others; an object beyond 50 m is left out.
    f.body.position = math::Vec3(1, 0, 25);
    f.body.nearby = {{11, math::Vec3(20, 0, 25), 3.0f, false},
                     {12, math::Vec3(5, 0, 25), 1.0f, true},
                     {13, math::Vec3(60, 0, 25), 5.0f, true}};
    f.follower.collectNearbyObjects();
    EXPECT_EQ(f.follower.getNearbyObjects(), (std::vector<int>{12, 11}));
    EXPECT_TRUE(f.follower.isNearbyObjectAt(math::Vec3(21, 0, 27)));
    EXPECT_FALSE(f.follower.isNearbyObjectAt(math::Vec3(60, 0, 25)));
    f.body.nearby.clear();
    f.follower.collectNearbyObjects();
    EXPECT_FALSE(f.follower.isNearbyObjectAt(math::Vec3(21, 0, 27)));

    // Facing +z one metre from the mesh's west edge: 1 m to the left
    // (west), the full 2 to the right; facing west, both sides are open.
    EXPECT_NEAR(f.follower.lateralClearance(true), 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(f.follower.lateralClearance(false), 2.0f);
    f.body.forward = math::Vec3(-1, 0, 0);
    EXPECT_FLOAT_EQ(f.follower.lateralClearance(true), 2.0f);
    EXPECT_FLOAT_EQ(f.follower.lateralClearance(false), 2.0f);
    // Off the mesh there is no path record: 0.
    f.body.position = math::Vec3(-5, 0, 25);
    EXPECT_EQ(f.follower.lateralClearance(true), 0.0f);
}


TEST(PathFollower, AnEngagedVehicleHoldsAtMaterialFour)
{
    struct Case {
        bool vehicle;
        bool engaged;
        int material;
        bool holds;
    } cases[] = {{true, true, 4, true},   {true, false, 4, false}, {true, true, 1, false},
                 {false, true, 4, false}};
    for (const Case& c : cases) {
        FollowerFixture f(squares(field(false), 10.0f));
        f.body.vehicle = c.vehicle;
        f.body.position = math::Vec3(5, 0, 25);
        ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(45, 0, 25), 2.0f, 2.0f));
        ASSERT_EQ(f.follower.getWaypoints().size(), 1u);
        f.manager.setPolygonMaterial(0, 0, f.follower.getGoalPolygon(), c.material);
        f.body.engaged = c.engaged;
        math::Vec3 point;
        bool arrived = false, noPath = false;
        EXPECT_TRUE(f.follower.getSteeringPoint(point, arrived, noPath));
        EXPECT_EQ(noPath, c.holds) << c.vehicle << c.engaged << c.material;
        if (!c.holds)
            EXPECT_EQ(point, math::Vec3(45, 0, 25));
    }
}

// An object the ground steering reports on the line to the current
// waypoint gets a waypoint beside it: on the side away from its centre
// when the mesh holds that, else on the other; nothing for an object
// beside the way, behind the bot or holding the goal itself.
TEST(PathFollower, AReportedBlockerOnTheWayGetsAWaypointBesideIt)
{
    struct Case {
        const char* name;
        math::Vec3 start, goal, blocker;
        float radius;
        bool detour;
        math::Vec3 beside;
    } cases[] = {
        // Keep 3 + 2 + 1.5 from the centre, away from it (it stands 2 m
        // north of the line).
        {"north of the line", {5, 0, 25}, {105, 0, 25}, {45, 0, 27}, 3.0f, true, {45, 0, 20.5f}},
        {"south of the line", {5, 0, 25}, {105, 0, 25}, {45, 0, 23}, 3.0f, true, {45, 0, 29.5f}},
        // The near side would be off the mesh (z below 0): the other side.
        {"near side off the mesh", {5, 0, 5}, {105, 0, 5}, {45, 0, 5.5f}, 3.0f, true, {45, 0, 12}},
        {"beside the way", {5, 0, 25}, {105, 0, 25}, {50, 0, 32}, 3.0f, false, {}},
        {"behind the bot", {5, 0, 25}, {105, 0, 25}, {2, 0, 25}, 1.0f, false, {}},
        {"beyond the goal", {5, 0, 25}, {105, 0, 25}, {115, 0, 25}, 3.0f, false, {}},
        {"holding the goal", {5, 0, 25}, {105, 0, 25}, {104, 0, 25}, 3.0f, false, {}},
        // Both sides off the mesh (it is 50 m wide).
        {"no room either side", {5, 0, 25}, {105, 0, 25}, {45, 0, 25}, 22.0f, false, {}},
    };
    for (const Case& c : cases) {
        FollowerFixture f(squares(field(false), 10.0f));
        ASSERT_TRUE(f.built);
        f.body.vehicle = true;
        f.body.kind = test::kInfantry;
        f.body.radius = 2.0f;
        f.body.position = c.start;
        f.body.nearby = {{9, c.blocker, c.radius, false}};
        ASSERT_TRUE(f.follower.setDestinationPoint(c.goal, 2.0f, 2.0f)) << c.name;
        ASSERT_EQ(f.follower.getWaypoints().size(), 1u) << c.name;
        f.body.reportedBlocker = 9;
        f.follower.monitor();
        const auto& waypoints = f.follower.getWaypoints();
        if (!c.detour) {
            EXPECT_EQ(waypoints.size(), 1u) << c.name;
            EXPECT_EQ(f.follower.getDetourObject(), -1) << c.name;
            continue;
        }
        ASSERT_EQ(waypoints.size(), 2u) << c.name;
        EXPECT_TRUE(waypoints[0].detour) << c.name;
        EXPECT_NEAR(waypoints[0].point.x, c.beside.x, 1e-4f) << c.name;
        EXPECT_NEAR(waypoints[0].point.z, c.beside.z, 1e-4f) << c.name;
        EXPECT_EQ(waypoints[1].point, c.goal) << c.name;
        EXPECT_EQ(f.follower.getDetourObject(), 9) << c.name;
        // Reported again, the same object adds nothing more.
        f.follower.monitor();
        EXPECT_EQ(f.follower.getWaypoints().size(), 2u) << c.name;
    }
}

// Driven round: the body goes by the waypoint beside the object (the skip
// test, which walks the mesh alone, does not pass over it), keeps clear of
// the object and arrives; an unknown handle changes nothing.
TEST(PathFollower, ABodyGoesRoundTheReportedBlockerAndArrives)
{
    FollowerFixture f(squares(field(false), 10.0f));
    f.body.radius = 2.0f;
    f.body.position = math::Vec3(5, 0, 25);
    const math::Vec3 centre(45, 0, 25);
    f.body.nearby = {{9, centre, 3.0f, false}};
    ASSERT_TRUE(f.follower.setDestinationPoint(math::Vec3(105, 0, 25), 2.0f, 2.0f));
    f.body.reportedBlocker = 77;
    f.follower.monitor();
    EXPECT_EQ(f.follower.getWaypoints().size(), 1u);
    f.body.reportedBlocker = 9;
    float closest = 1e9f;
    bool arrived = false, wentRound = false;
    for (int i = 0; i < 300 && !arrived && !f.follower.isFailed(); ++i) {
        arrived = f.frame(1.0f);
        closest = std::min(closest, (f.body.position - centre).length());
        wentRound = wentRound || f.follower.getDetourObject() == 9;
    }
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(wentRound);
    EXPECT_GT(closest, 3.0f + 2.0f);
    // Within the arrival radius of 2.
    EXPECT_LE((f.body.position - math::Vec3(105, 0, 25)).length(), 2.0f);
}

// The next point toward a goal without changing the plan: the goal over
// open ground within 200 m; nothing beyond, round a wall, off the mesh or
// on another map; the current waypoint once the follower holds a ready
// path to that goal.
TEST(PathFollower, TheWayTowardAGoalIsAnsweredWithoutChangingThePlan)
{
    struct Case {
        const char* name;
        bool wall;
        math::Vec3 goal;
        int map;
        bool found;
    } cases[] = {
        {"open ground", false, {185, 0, 25}, 0, true},
        {"just within 200 m", false, {199, 0, 45}, 0, true},
        {"round the wall", true, {105, 0, 25}, 0, false},
        {"off the mesh", false, {105, 0, 60}, 0, false},
        {"another map", false, {105, 0, 25}, 1, false},
        {"not a place", false, {NAN, 0, 25}, 0, false},
    };
    for (const Case& c : cases) {
        FollowerFixture f(squares(field(c.wall), 10.0f));
        f.body.position = math::Vec3(5, 0, 25);
        math::Vec3 next(-1, -1, -1);
        EXPECT_EQ(f.follower.findWayToward(c.goal, c.map, next), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(next, c.goal) << c.name;
        EXPECT_FALSE(f.follower.isActive()) << c.name;
        EXPECT_EQ(f.follower.getRequestState(), 0) << c.name;
    }
    // 200 m and more away there is no straight answer.
    FollowerFixture far(squares(field(false), 10.0f));
    far.body.position = math::Vec3(0.5f, 0, 25);
    math::Vec3 next;
    EXPECT_FALSE(far.follower.findWayToward(math::Vec3(199.5f, 0, 45), 0, next));

    // Round the wall the follower's own plan answers once it is ready.
    FollowerFixture f(squares(field(true), 10.0f));
    f.body.position = math::Vec3(5, 0, 25);
    const math::Vec3 goal(105, 0, 25);
    ASSERT_TRUE(f.follower.setDestinationPoint(goal, 2.0f, 2.0f));
    for (int i = 0; i < 50 && f.follower.getRequestState() != 2; ++i)
        f.frame(0.0f);
    ASSERT_EQ(f.follower.getRequestState(), 2);
    ASSERT_TRUE(f.follower.findWayToward(goal, 0, next));
    const auto& waypoints = f.follower.getWaypoints();
    EXPECT_EQ(next, waypoints[static_cast<std::size_t>(f.follower.getCurrent())].point);
    EXPECT_NE(next, goal);
    // Another goal is not answered from that plan.
    EXPECT_FALSE(f.follower.findWayToward(math::Vec3(105, 0, 35), 0, next));
}

} // namespace
} // namespace ai
