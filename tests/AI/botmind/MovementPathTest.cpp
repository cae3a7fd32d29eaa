// The path-finding movement statements over a real navigation mesh: a field
// of 10 m cells (200 x 50 m) on map 0, a soldier bot of the "Infantry" kind
// whose own path follower plans on it, and a target vehicle standing on
// it. The statements ask the follower for paths and steering points, the
// keep-out circle and the point beside a target are tested against the
// mesh.

#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "PathFollowerFixtures.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ai {
namespace movement_path_test {

using test::PlanFixture;
using test::ScriptedAIObject;

std::vector<std::vector<int>> openField()
{
    std::vector<std::vector<int>> cells(5, std::vector<int>(20));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 20; ++c)
            cells[r][c] = (r / 2) * 10 + c / 2;
    return cells;
}

class MovementPathTest : public ::testing::Test, public PlanFixture {
protected:
    MovementPathTest() : paths(test::squares(openField(), 10.0f)) {}

    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        ASSERT_TRUE(paths.built);
        ASSERT_EQ(pathFinding(), &paths.manager);
        unit.equipment = test::kInfantry;
        m_self.unit = &unit;
        m_self.mobile = &mobile;
        m_self.physical = &physical;
        mobile.vehicle = 0;
        soldier = record(m_self, informationTypeBit(ITSoldier), 1, {PITUnit, PITMobile, PITPhysical});
        own(soldier);
        targetPhysical.radius = 2.0f;
        tank.mobile = &tankMobile;
        tank.physical = &targetPhysical;
        tankMobile.vehicle = 0;
        target = record(tank, informationTypeBit(ITGround), 1, {PITMobile, PITPhysical});
    }

    // Places the object and its path record on map 0.
    void put(ScriptedAIObject& object, int handle, float x, float z)
    {
        object.place(x, 0.0f, z);
        MobilePathRecord record;
        record.position = math::Vec3(x, 0.0f, z);
        ASSERT_TRUE(paths.manager.findPolygon(record.position, 0, record.idB, record.idA, test::kInfantry));
        MobilePathState state;
        state.currentMap = state.otherMapA = state.otherMapB = record;
        at(handle)->getMobile()->setPathRecords(state);
    }

    test::FollowerWorld paths;
    ScriptedAIObject m_self;
    test::ScriptedUnit unit;
    test::ScriptedMobile mobile;
    test::ScriptedPhysical physical;
    ScriptedAIObject tank;
    test::ScriptedMobile tankMobile;
    test::ScriptedPhysical targetPhysical;
    int soldier = -1;
    int target = -1;
};

TEST_F(MovementPathTest, MoveToFindingPlansOnTheMeshAndArrivesInItsWindow)
{
    put(m_self, soldier, 15.0f, 25.0f);
    BAPAMoveToFinding move(*bot, math::Vec3(105.0f, 0.0f, 25.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0, 3.0f, 0.0f);
    math::Vec2 point;
    bool onPath = true, stop = true;
    ASSERT_TRUE(move.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_TRUE(move.isPathRequested());
    EXPECT_TRUE(move.isPathValid());
    EXPECT_FALSE(stop);
    EXPECT_FALSE(onPath);
    // Open ground: straight at the target.
    EXPECT_FLOAT_EQ(point.x, 105.0f);
    EXPECT_FLOAT_EQ(point.y, 25.0f);
    EXPECT_EQ(bot->getPathFollower()->getDestination(), math::Vec3(105.0f, 0.0f, 25.0f));
    EXPECT_NEAR(move.getRemainingPath(), 90.0f, 0.01f);
    EXPECT_FALSE(move.checkEnd(*bot));
    // Within the outer radius the movement is complete.
    put(m_self, soldier, 103.0f, 25.0f);
    EXPECT_TRUE(move.checkEnd(*bot));

    // A point off the mesh has no path: no steering point, and the next
    // step asks again.
    BAPAMoveToFinding off(*bot, math::Vec3(105.0f, 0.0f, 80.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0, 3.0f, 0.0f);
    EXPECT_FALSE(off.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_FALSE(off.isPathRequested());
    EXPECT_FALSE(off.isPathValid());
}

// A patrol's infantry movement ends inside its window, up to and with the
// order's radius; the order must take the point wherever the movement
// ended, or the bot stands at it for good (a patrol point exactly 5 m from
// a soldier's spawn held him there).
TEST_F(MovementPathTest, APatrolTakesItsPointWhereverItsMovementEnds)
{
    const math::Vec3 point(40.0f, 0.0f, 25.0f);
    const struct {
        float distance;
        bool ends;
    } cases[] = {{4.0f, true}, {5.0f, true}, {5.25f, false}, {12.0f, false}};
    for (const auto& c : cases) {
        put(m_self, soldier, point.x, point.z - c.distance);
        PatrolOrder order(5.0f, 3, {point, math::Vec3(80.0f, 0.0f, 25.0f)});
        BAPAMoveToFinding move(*bot, point, 0.0f, 0.0f, nullptr, 0u, 0u, 0, order.getArrivalRadius(), 0.0f);
        EXPECT_EQ(move.checkEnd(*bot), c.ends) << c.distance;
        EXPECT_EQ(order.getUrgency(math::Vec3(point.x, 0.0f, point.z - c.distance), *bot), 1.0f);
        math::Vec3 next;
        ASSERT_TRUE(order.getCurrentWaypoint(next));
        EXPECT_EQ(next.x, c.ends ? 80.0f : 40.0f) << c.distance << ": the order moved on where the movement ended";
    }
}

TEST_F(MovementPathTest, KeepOutCircleSkipsPointsOffTheMesh)
{
    // The target 3 from the field's upper edge (z = 50); the bot 3.5 from
    // it. Angles 0 and 0.5 put the rim point beyond the edge, 1.0 is the
    // first on the mesh.
    const math::Vec3 goal(50.0f, 0.0f, 47.0f);
    put(m_self, soldier, 53.5f, 47.0f);
    BAPAMoveToFinding move(*bot, goal, 0.0f, 0.0f, nullptr, 0u, 0u, 0, 8.0f, 3.0f);
    math::Vec2 point;
    bool onPath = false, stop = false;
    ASSERT_TRUE(move.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_NEAR(point.x, goal.x + 4.0f * std::sin(1.0f), 1e-4f);
    EXPECT_NEAR(point.y, goal.z + 4.0f * std::cos(1.0f), 1e-4f);
}

TEST_F(MovementPathTest, MoveToObjectPlansToTheTargetOrBesideIt)
{
    put(m_self, soldier, 15.0f, 25.0f);
    put(tank, target, 95.0f, 25.0f);
    BAPAMoveToObjectFinding move(*bot, target, 20.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 5.0f, -1);
    math::Vec2 point;
    bool onPath = true, stop = true;
    ASSERT_TRUE(move.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_TRUE(move.isFollowing());
    EXPECT_TRUE(move.isPlanned());
    EXPECT_FALSE(move.isDetouring());
    EXPECT_FALSE(stop);
    EXPECT_EQ(move.getDestination(), math::Vec3(95.0f, 0.0f, 25.0f));
    EXPECT_FLOAT_EQ(point.x, 95.0f);
    EXPECT_FLOAT_EQ(point.y, 25.0f);
    // A soldier far from its target along the path does not look at it yet.
    EXPECT_FALSE(move.wantsLook());

    // Closer than minDistance: a point beside the target, 8 along its
    // forward axis (min(10, 0.2 x 15) + 5), the bot looking at the target.
    BAPAMoveToObjectFinding near(*bot, target, 20.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 5.0f, -1);
    put(m_self, soldier, 92.0f, 25.0f);
    ASSERT_TRUE(near.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_TRUE(near.isDetouring());
    EXPECT_FLOAT_EQ(point.x, 95.0f);
    EXPECT_FLOAT_EQ(point.y, 33.0f);
    EXPECT_EQ(near.getDestination(), math::Vec3(95.0f, 0.0f, 33.0f));
    EXPECT_TRUE(near.wantsLook());
    EXPECT_EQ(bot->getLookController()->getLookTargetPoint(), math::Vec3(95.0f, 0.0f, 25.0f));
}

TEST_F(MovementPathTest, PointBesideTheTargetTakesTheFirstFreeSide)
{
    // The target faces +z 2 short of the field's upper edge: forward is cut
    // short, its right (+x) is free.
    put(tank, target, 95.0f, 48.0f);
    put(m_self, soldier, 92.0f, 48.0f);
    BAPAMoveToObjectFinding near(*bot, target, 20.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 5.0f, -1);
    math::Vec2 point;
    bool onPath = false, stop = false;
    ASSERT_TRUE(near.computeSteering(point, onPath, stop, 0.0f));
    ASSERT_TRUE(near.isDetouring());
    EXPECT_NEAR(near.getDestination().x, 103.0f, 1e-4f);
    EXPECT_NEAR(near.getDestination().z, 48.0f, 1e-4f);
}

// The bot's path between two areas: the goal over open ground on the map
// of its own class, kept as its next path point; nothing for another
// class's map or a goal off the mesh, and the point forgotten.
TEST_F(MovementPathTest, ABotAnswersItsWayBetweenAreasFromItsOwnMap)
{
    put(m_self, soldier, 15.0f, 25.0f);
    struct Case {
        const char* name;
        int vehicleClass;
        math::Vec3 goal;
        bool found;
    } cases[] = {
        {"open ground", 0, {105, 0, 25}, true},
        {"another class's map", 1, {105, 0, 25}, false},
        {"off the mesh", 0, {105, 0, 80}, false},
    };
    for (const Case& c : cases) {
        math::Vec3 next(-1, -1, -1), kept;
        EXPECT_EQ(bot->findAreaPath(3, 4, c.vehicleClass, c.goal, next), c.found) << c.name;
        EXPECT_EQ(bot->getAreaPathPoint(kept), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(next, c.goal) << c.name;
            EXPECT_EQ(kept, c.goal) << c.name;
        }
        // Asking plans nothing.
        EXPECT_FALSE(bot->getPathFollower()->isActive()) << c.name;
    }
    bot->clearAreaPath();
    math::Vec3 kept;
    EXPECT_FALSE(bot->getAreaPathPoint(kept));
}

// The blocker the ground analysis reports reaches the bot's follower once:
// a waypoint beside the target vehicle standing on the way, and the report
// taken.
TEST_F(MovementPathTest, TheFollowerTakesTheBotsReportedBlockerOnce)
{
    put(m_self, soldier, 15.0f, 25.0f);
    put(tank, target, 55.0f, 25.0f);
    PathFollower& follower = *bot->getPathFollower();
    ASSERT_TRUE(follower.setDestinationPoint(math::Vec3(105.0f, 0.0f, 25.0f), 2.0f, 2.0f));
    ASSERT_EQ(follower.getWaypoints().size(), 1u);
    bot->reportBlocker(target);
    follower.monitor();
    EXPECT_EQ(bot->getReportedBlocker(), -1);
    ASSERT_EQ(follower.getWaypoints().size(), 2u);
    EXPECT_TRUE(follower.getWaypoints()[0].detour);
    EXPECT_EQ(follower.getDetourObject(), target);
    const math::Vec3 beside = follower.getWaypoints()[0].point;
    // The target's radius 2, the soldier's 0 and the margin.
    EXPECT_NEAR(std::hypot(beside.x - 55.0f, beside.z - 25.0f), 2.0f + PathFollower::kDetourMargin, 1e-4f);
    // The report taken, the same way planned again gets no detour.
    follower.clearPath();
    ASSERT_TRUE(follower.setDestinationPoint(math::Vec3(105.0f, 0.0f, 25.0f), 2.0f, 2.0f));
    ASSERT_EQ(follower.getWaypoints().size(), 1u);
    follower.monitor();
    EXPECT_EQ(follower.getWaypoints().size(), 1u);
}

} // namespace movement_path_test
} // namespace ai

