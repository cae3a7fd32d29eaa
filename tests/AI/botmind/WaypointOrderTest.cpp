// Waypoint orders: route urgencies and arrival with and without strategic
// objects, move-to orders for aircraft (airborne arrival, overshoot),
// patrols cycling for ever, held orders, and the builders behind the
// console commands with their refusals.

#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIBotBehaviourPattern/WaypointOrderBuilders.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ai {
namespace {

using test::BotWorldFixture;

// Checks waypoint orders by passing made-up positions to getUrgency and reading back the state it
// leaves behind. That call does more than answer: it drops reached waypoints, moves a patrol to
// its next point and can clear a held flag, so the order of calls within a test matters.
// hasArrived takes no position and is therefore asked after getUrgency. Each test has its own
// world and one bot on the fixture's soldier, whose type bits decide between ground and air
// behaviour.
class WaypointOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bot = &f.makeBot();
        bot->setVehicleHandle(BotWorldFixture::kSoldier);
        f.soldier().extent = 1.0f;
    }
    static math::Vec3 at(float x, float y, float z) { return math::Vec3(x, y, z); }
    BotWorldFixture f;
    Bot* bot = nullptr;
};

TEST_F(WaypointOrderTest, ARouteDestinationAnswersBySquaredDistance)
{
    struct Case {
        float distance;
        float urgency;
        bool arrived;
    };
    // R = max(1 + 1, 5) = 5, T = 37.5.
    const Case cases[] = {{3.0f, 0.0f, true}, {20.0f, 1.0f, false}, {6.0f, 36.0f / 37.5f, true}};
    // T is 1.5 times R squared. At 3 the square 9 lies below 25 and gives 0; at 20 the square 400
    // is capped at 1. At 6 the square 36 lies between 25 and 37.5, so the bot has arrived although
    // the urgency is still 0.96. A new order for each case keeps one arrival from leaking into the
    // next.
    for (const Case& c : cases) {
        RouteOrder order(5.0f, 60.0f, 1, {{at(0.0f, 0.0f, c.distance), -1}});
        EXPECT_FLOAT_EQ(order.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), c.urgency) << c.distance;
        EXPECT_EQ(order.hasArrived(), c.arrived) << c.distance;
    }
}

TEST_F(WaypointOrderTest, ARouteDestinationAtAStrategicObject)
{
    BotStrategicObject object;
    object.radius = 5.9f;
    // The key 3 must match the last argument of the route orders below, which ties their
    // destination to this object.
    f.world.strategic[3] = object;
    // g = 36 - 5.9^2 lies below 3.75: the floor 0.1 applies.
    RouteOrder near(5.0f, 60.0f, 1, {{at(0.0f, 0.0f, 6.0f), -1}}, 3);
    // 36 - 34.81 = 1.19, and 1.19 / 37.5 would be only about 0.03.
    EXPECT_FLOAT_EQ(near.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 0.1f);

    // Inside the area, not held by the opponents: 0 and arrived.
    f.world.strategic[3].contains = true;
    // The waypoint is 40 m away, which by distance alone would give 1, so the 0 can only come from
    // the area test.
    RouteOrder inside(5.0f, 60.0f, 1, {{at(0.0f, 0.0f, 40.0f), -1}}, 3);
    EXPECT_EQ(inside.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 0.0f);
    EXPECT_TRUE(inside.hasArrived());

    // Held by the opponents: twice the urgency.
    f.world.strategic[3].heldByOpponents = true;
    RouteOrder held(5.0f, 60.0f, 1, {{at(0.0f, 0.0f, 40.0f), -1}}, 3);
    EXPECT_EQ(held.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 2.0f);

    // A held order first moves its waypoint to a point of the area.
    f.world.areaPoint = at(7.0f, 0.0f, 7.0f);
    // Unlike the move-to and patrol orders, which answer 0 while held, a route uses the flag once:
    // the next getUrgency replaces the waypoint and clears it. The call below is made for that
    // effect, and its result is ignored.
    held.setHeld(true);
    held.getUrgency(at(0.0f, 0.0f, 0.0f), *bot);
    math::Vec3 waypoint;
    ASSERT_TRUE(held.getCurrentWaypoint(waypoint));
    EXPECT_EQ(waypoint.x, 7.0f);
    EXPECT_FALSE(held.isHeld());
}

TEST_F(WaypointOrderTest, ARoutePassesItsWaypointsInOrder)
{
    RouteOrder order(5.0f, 60.0f, 1, {{at(0.0f, 0.0f, 50.0f), -1}, {at(0.0f, 0.0f, 200.0f), -1}});
    // Cleared first, so that the later check sees only a change made by getUrgency, whatever state
    // a new order starts in.
    order.clearTargetChanged();
    EXPECT_EQ(order.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 1.0f);
    EXPECT_EQ(order.getWaypointCount(), 2u);
    EXPECT_FALSE(order.hasTargetChanged());
    // Within 10 of a waypoint without object: reached.
    EXPECT_EQ(order.getUrgency(at(0.0f, 0.0f, 45.0f), *bot), 1.0f);
    // From z = 45 the first waypoint is 5 m away and is removed. The same call still answers 1, as
    // the second one lies 155 m ahead.
    EXPECT_EQ(order.getWaypointCount(), 1u);
    EXPECT_TRUE(order.hasTargetChanged());
    std::vector<math::Vec3> rest;
    order.copyWaypoints(rest);
    // Must stop the test on failure, because rest[0] is read here and serves as the output
    // argument further down.
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].z, 200.0f);
    // Past the end: nothing left, arrived.
    RouteOrder empty(5.0f, 1.0f, 1, {});
    EXPECT_EQ(empty.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 0.0f);
    EXPECT_TRUE(empty.hasArrived());
    EXPECT_FALSE(empty.getCurrentWaypoint(rest[0]));
}

TEST_F(WaypointOrderTest, AnAirborneBotIsAtItsLastWaypointWithinFiftyMetres)
{
    MoveToOrder order(10.0f, 10.0f, 10.0f, 1, {at(0.0f, 100.0f, 40.0f)});
    EXPECT_EQ(order.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 1.0f);
    // The bot keeps being airborne as a flag, so a change of type bits shows only after
    // updateAirborneFlag.
    f.soldier().types = informationTypeBit(ITHelicopter);
    bot->updateAirborneFlag();
    ASSERT_TRUE(bot->isAirborne());
    // Only the horizontal distance counts here: 40 m is within fifty despite 100 m of height. From
    // z = -20 it is 60 m, and the urgency is 1 again.
    EXPECT_EQ(order.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 0.0f);
    EXPECT_EQ(order.getUrgency(at(0.0f, 0.0f, -20.0f), *bot), 1.0f);
    // Within both radii: the share of the squared distances.
    EXPECT_FLOAT_EQ(order.getUrgency(at(0.0f, 97.0f, 36.0f), *bot), 0.0f);
    f.soldier().types = 0;
    bot->updateAirborneFlag();
    // The offsets are 3 m in height and 4 m along z, so 25 / (10 x 10 + 10 x 10) = 0.125.
    EXPECT_FLOAT_EQ(order.getUrgency(at(0.0f, 97.0f, 36.0f), *bot), (9.0f + 16.0f) / 200.0f);
    EXPECT_TRUE(order.hasArrived());
    // The same position gave 1 at the start of the test, so the 0 comes from holding.
    order.setHeld(true);
    EXPECT_EQ(order.getUrgency(at(0.0f, 0.0f, 0.0f), *bot), 0.0f);
}

TEST_F(WaypointOrderTest, AMoveToOrderDropsAWaypointItOvershoots)
{
    MoveToOrder order(5.0f, 5.0f, 5.0f, 1, {at(0.0f, 0.0f, 100.0f), at(0.0f, 0.0f, 1000.0f), at(0.0f, 0.0f, 2000.0f)});
    order.getUrgency(at(0.0f, 0.0f, 80.0f), *bot);
    order.getUrgency(at(0.0f, 0.0f, 95.0f), *bot);
    // At z = 95 the distance is exactly 5, and the waypoint stays: it must be nearer than the
    // radius to count as reached.
    EXPECT_EQ(order.getWaypointCount(), 3u);
    // Past the waypoint without coming within its radius: dropped.
    order.clearTargetChanged();
    // The distance grows from 5 to 10 m here, and the 6 m sideways keep the bot outside the
    // radius.
    order.getUrgency(at(6.0f, 0.0f, 108.0f), *bot);
    EXPECT_EQ(order.getWaypointCount(), 2u);
    EXPECT_TRUE(order.hasTargetChanged());
    // The next waypoint is measured afresh: its greater distance is not a
    // move away from it.
    order.getUrgency(at(6.0f, 0.0f, 110.0f), *bot);
    order.getUrgency(at(6.0f, 0.0f, 120.0f), *bot);
    EXPECT_EQ(order.getWaypointCount(), 2u);
    math::Vec3 waypoint;
    ASSERT_TRUE(order.getCurrentWaypoint(waypoint));
    EXPECT_EQ(waypoint.z, 1000.0f);
}

TEST_F(WaypointOrderTest, APatrolVisitsItsPointsInTurnForEver)
{
    const math::Vec3 points[] = {at(0.0f, 0.0f, 0.0f), at(100.0f, 0.0f, 0.0f), at(100.0f, 0.0f, 100.0f)};
    // The count 4 is one more than the three points, as it includes the return to the first. The
    // radius 2 is raised to 5.
    PatrolOrder order(2.0f, 4, {points[0], points[1], points[2]});
    EXPECT_EQ(order.getArrivalRadius(), 5.0f);
    std::vector<float> visited;
    math::Vec3 current;
    for (int step = 0; step < 7; ++step) {
        ASSERT_TRUE(order.getCurrentWaypoint(current));
        // Packs x and z into one number, so that (100, 0, 0) and (100, 0, 100) stay distinct as
        // 100 and 100.1.
        visited.push_back(current.x + current.z / 1000.0f);
        // 3 m aside is within the radius and the 50 m of height are ignored, so each call advances
        // the patrol. The urgency stays 1 because a patrol has no end.
        EXPECT_EQ(order.getUrgency(math::Vec3(current.x + 3.0f, 50.0f, current.z), *bot), 1.0f);
    }
    EXPECT_EQ(visited, (std::vector<float>{0.0f, 100.0f, 100.1f, 0.0f, 100.0f, 100.1f, 0.0f}));
    order.setHeld(true);
    EXPECT_EQ(order.getUrgency(current, *bot), 0.0f);
}

TEST_F(WaypointOrderTest, AThreeDimensionalPatrolNeedsTheHeightToo)
{
    PatrolOrder3d order(10.0f, 10.0f, 100.0f, 3, {at(0.0f, 50.0f, 0.0f), at(500.0f, 50.0f, 0.0f)});
    // Straight above the point but 20 m too high for the tolerance of 10, so the patrol does not
    // advance; 5 m above, it does.
    order.getUrgency(at(0.0f, 70.0f, 0.0f), *bot);
    math::Vec3 current;
    ASSERT_TRUE(order.getCurrentWaypoint(current));
    EXPECT_EQ(current.x, 0.0f);
    order.getUrgency(at(0.0f, 55.0f, 0.0f), *bot);
    ASSERT_TRUE(order.getCurrentWaypoint(current));
    EXPECT_EQ(current.x, 500.0f);
}

TEST_F(WaypointOrderTest, TheBuildersGiveTheOrderTheBotsObjectCalls)
{
    const math::Vec3 p(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(giveMoveToOrder(bot, 8.0f, p));
    auto* route = dynamic_cast<RouteOrder*>(bot->getWaypointOrder());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->getArrivalRadius(), 8.0f);
    EXPECT_EQ(route->getValue(), 1);
    // A bot on foot cannot be given a fly-to order, and the refusal leaves the earlier order in
    // place.
    EXPECT_FALSE(giveFlyToOrder(bot, 1.0f, 2.0f, 3.0f, p));
    EXPECT_EQ(bot->getWaypointOrder(), route);

    f.soldier().types = informationTypeBit(ITAir);
    ASSERT_TRUE(giveMoveToOrder(bot, 8.0f, p));
    auto* move = dynamic_cast<MoveToOrder*>(bot->getWaypointOrder());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getVerticalRadius(), 8.0f);
    EXPECT_EQ(move->getFlightParameter(), 8.0f);
    ASSERT_TRUE(giveFlyToOrder(bot, 1.0f, 2.0f, 3.0f, p));
    // Fetched again because each successful builder call replaces the bot's order.
    move = dynamic_cast<MoveToOrder*>(bot->getWaypointOrder());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getVerticalRadius(), 2.0f);
}

TEST_F(WaypointOrderTest, PatrolCountsTakeUpToThreePointsAndRefuseZero)
{
    const math::Vec3 p1(1.0f, 0.0f, 0.0f), p2(2.0f, 0.0f, 0.0f), p3(3.0f, 0.0f, 0.0f);
    struct Case {
        int count;
        int pointCount;
    };
    // The point count is the requested count plus one for the return, and requests above three are
    // cut to three: 5 gives 4.
    for (const Case& c : {Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{5, 4}}) {
        ASSERT_TRUE(givePatrolOrder(bot, 7.0f, c.count, p1, p2, &p3)) << c.count;
        auto* patrol = dynamic_cast<PatrolOrder*>(bot->getWaypointOrder());
        ASSERT_NE(patrol, nullptr);
        EXPECT_EQ(patrol->getPointCount(), c.pointCount) << c.count;
        // The points visited in turn come back to the first.
        std::vector<float> xs;
        math::Vec3 current;
        for (int i = 0; i <= c.pointCount - 1; ++i) {
            patrol->getCurrentWaypoint(current);
            xs.push_back(current.x);
            // Standing on the point itself counts as reaching it, so the next pass reads the
            // following one.
            patrol->getUrgency(current, *bot);
        }
        EXPECT_EQ(xs.back(), 1.0f) << c.count;
    }
    // The order from the last accepted call; every refusal below must leave it untouched.
    WaypointOrder* kept = bot->getWaypointOrder();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(givePatrolOrder(bot, 7.0f, 0, p1, p2, &p3));
    EXPECT_FALSE(givePatrolOrder(bot, 7.0f, -2, p1, p2, nullptr));
    EXPECT_FALSE(givePatrolOrder3d(bot, nan, 1, p1, p2, nullptr));
    EXPECT_FALSE(givePatrolOrder(bot, 7.0f, 2, p1, math::Vec3(nan, 0.0f, 0.0f), nullptr));
    EXPECT_FALSE(giveMoveToOrder(bot, std::numeric_limits<float>::infinity(), p1));
    EXPECT_FALSE(giveMoveToOrder(nullptr, 1.0f, p1));
    EXPECT_EQ(bot->getWaypointOrder(), kept);

    // The third point may be null, since a count of 2 does not use it. The height tolerance 10 and
    // parameter 100 are the builder's own values.
    ASSERT_TRUE(givePatrolOrder3d(bot, 7.0f, 2, p1, p2, nullptr));
    auto* patrol3d = dynamic_cast<PatrolOrder3d*>(bot->getWaypointOrder());
    ASSERT_NE(patrol3d, nullptr);
    EXPECT_EQ(patrol3d->getVerticalTolerance(), 10.0f);
    EXPECT_EQ(patrol3d->getHeightParameter(), 100.0f);
    EXPECT_EQ(patrol3d->getPointCount(), 3);
}

} // namespace
} // namespace ai
