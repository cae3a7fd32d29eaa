// The movement statements and the soldier's walking: construction, distance
// windows and printing of the path-finding forms, the keep-out circle,
// the direct steering's avoidance record against a scene the test lays
// out, the sidestep search's choice of obstacle and side, the drive's
// throttle and sprint, and the zoom key.

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/InfantrySteering.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace ai {
namespace movement_test {

using test::PlanFixture;
using test::ScriptedAIObject;
using test::ValueCondition;

constexpr float kUnwritten = 7.0f;

class MovementStatementsTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        for (int id = 0; id < 64; ++id) {
            markInput(player.input, id);
            player.input.values[id] = kUnwritten;
        }
        m_self.armament = &armament;
        armament.weapons[0] = &rifle;
        armament.current = 0;
        m_self.mobile = &mobile;
        m_self.physical = &physical;
        soldier = record(m_self, informationTypeBit(ITSoldier), 1, {PITArmament, PITMobile, PITPhysical});
        own(soldier);
    }
    float value(int id) const { return player.input.values[id]; }
    void placeBot(float x, float z) { m_self.place(x, 0.0f, z); }
    std::string printed(const BAPStatement& statement)
    {
        std::ostringstream out;
        statement.printDebugLine(out);
        return out.str();
    }

    ScriptedAIObject m_self;
    test::ScriptedArmament armament;
    test::ScriptedWeapon rifle;
    test::ScriptedMobile mobile;
    test::ScriptedPhysical physical;
    int soldier = -1;
};

TEST_F(MovementStatementsTest, ConstructionReportsTheStartAndTheStatementsOnlyCarryData)
{
    world.timer.gameTime = 120.0;
    auto* end = new ValueCondition(false);
    {
        BAPAMoveToFinding finding(*bot, math::Vec3(10.0f, 0.0f, 10.0f), 1.0f, 2.0f, end, 0x9u, 0x2u, 4, 5.0f, 2.0f);
        EXPECT_EQ(bot->getMovementMode(), 0);
        EXPECT_EQ(bot->getMovementStartTime(), 120.0);
        EXPECT_EQ(finding.getType(), BAPSTMoveTo);
        EXPECT_FALSE(finding.executesItself());
        EXPECT_EQ(finding.getInputMask(), (std::uint64_t{2} << 32) | 9u);
        EXPECT_EQ(end->getOwner(), &finding);
        bool ok = true, finished = false;
        EXPECT_FALSE(finding.execute(*bot, ok, finished));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(finished);
        EXPECT_FALSE(finding.checkEnd(*bot));
        end->value = true;
        EXPECT_TRUE(finding.checkEnd(*bot));

        BAPAMoveToObjectFinding object(*bot, soldier, 10.0f, 1.0f, 2.0f, nullptr, 0u, 0u, 0, new ValueCondition(),
                                       3.0f, -1);
        EXPECT_EQ(object.getType(), BAPSTMoveToObject);
        EXPECT_EQ(object.getTargetHandle(), soldier);
        BAPAMoveTo air(*bot, math::Vec3(1.0f, 2.0f, 3.0f), 30.0f, 10.0f, new ValueCondition(true), 0u, 0u, 50.0f, 0);
        EXPECT_EQ(air.getType(), BAPSTMoveTo);
        EXPECT_EQ(air.getAltitudeOffset(), 50.0f);
        EXPECT_TRUE(air.isDone(*bot));
        BAPAMoveToObject follow(soldier, 40.0f, 25.0f, 5.0f, 60.0f, nullptr, 0u, 0u, 0);
        EXPECT_EQ(follow.getType(), BAPSTMoveToObject);
        EXPECT_EQ(follow.getFollowRadius(), 40.0f);
        EXPECT_EQ(follow.getFollowSpeed(), 25.0f);
        EXPECT_TRUE(follow.isTargetMobile());
        EXPECT_FALSE(follow.checkEnd(*bot));
    }
    // Every condition the statements adopted is gone with them.
    EXPECT_EQ(ValueCondition::alive, 0);
    // A start stamped in the future is taken back to now.
    BAPAMoveToDirect later(*bot, math::Vec3(), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    world.timer.gameTime = 90.0;
    BAPAMoveToDirect earlier(*bot, math::Vec3(), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    EXPECT_EQ(bot->getMovementStartTime(), 90.0);
}

TEST_F(MovementStatementsTest, DistanceWindowsAndPrinting)
{
    // minDistance above maxDistance is taken as maxDistance.
    BAPAMoveToObjectFinding narrow(*bot, soldier, 10.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 20.0f, 3);
    EXPECT_EQ(narrow.getMinDistance(), 10.0f);
    EXPECT_EQ(printed(narrow), "MoveToObjectFinding[3](10, 10)\n");
    BAPAMoveToObjectFinding unlabelled(*bot, soldier, 10.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 2.5f, -1);
    EXPECT_EQ(printed(unlabelled), "MoveToObjectFinding(2.5, 10)\n");

    const math::Vec3 target(20.0f, 0.0f, 20.0f);
    BAPAMoveToFinding tight(*bot, target, 0.0f, 0.0f, nullptr, 0u, 0u, 0, 0.5f, 0.0f);
    BAPAMoveToFinding ring(*bot, target, 0.0f, 0.0f, nullptr, 0u, 0u, 0, 5.0f, 3.0f);
    EXPECT_EQ(printed(ring), "MoveToFinding(3, 5)\n");
    struct Case {
        float distance;
        bool tight, ring;
    };
    for (const Case& c : {Case{0.0f, true, false}, Case{0.3f, true, false}, Case{0.5f, true, false},
                          Case{0.6f, false, false}, Case{2.9f, false, false}, Case{3.0f, false, true},
                          Case{5.0f, false, true}, Case{5.1f, false, false}}) {
        placeBot(target.x + c.distance, target.z);
        EXPECT_EQ(tight.isInRange(), c.tight) << c.distance;
        EXPECT_EQ(ring.isInRange(), c.ring) << c.distance;
        EXPECT_EQ(tight.checkEnd(*bot), c.tight) << c.distance;
    }
    // Without the bot's object nothing is in range.
    own(-1);
    EXPECT_FALSE(tight.isInRange());
}

TEST_F(MovementStatementsTest, KeepOutCircleTakesTheFirstValidPointAtInnerRadiusPlusOne)
{
    const math::Vec3 target(10.0f, 2.0f, -5.0f);
    std::vector<math::Vec3> asked;
    math::Vec2 point;
    // Only points east of the target are valid: the second angle (0.5) wins.
    ASSERT_TRUE(BAPAMoveToFinding::findKeepOutPoint(
        target, 3.0f,
        [&](const math::Vec3& p) {
            asked.push_back(p);
            return p.x > target.x + 0.1f;
        },
        point));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NEAR(point.x, target.x + 4.0f * std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(point.y, target.z + 4.0f * std::cos(0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(std::hypot(point.x - target.x, point.y - target.z), 4.0f);
    EXPECT_EQ(asked[0].y, target.y);
    // Nothing valid: thirteen angles (0 to 6.0) are tried, none found.
    asked.clear();
    EXPECT_FALSE(BAPAMoveToFinding::findKeepOutPoint(
        target, 3.0f,
        [&](const math::Vec3& p) {
            asked.push_back(p);
            return false;
        },
        point));
    EXPECT_EQ(asked.size(), 13u);
}

TEST_F(MovementStatementsTest, KeepOutPointIsFoundOnceAndReused)
{
    // A bot on no path-finding map stands validly everywhere, so the first
    // angle (straight along +z) is taken.
    PathFindingManager manager(nullptr);
    ASSERT_EQ(pathFinding(), &manager);
    mobile.vehicle = -1;
    const math::Vec3 target(0.0f, 0.0f, 0.0f);
    BAPAMoveToFinding inside(*bot, target, 0.0f, 0.0f, nullptr, 0u, 0u, 0, 10.0f, 3.0f);
    placeBot(3.5f, 0.0f);
    math::Vec2 point;
    bool onPath = false, stop = false;
    ASSERT_TRUE(inside.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_FLOAT_EQ(point.x, 0.0f);
    EXPECT_FLOAT_EQ(point.y, 4.0f);
    ASSERT_TRUE(inside.hasDetourPoint());
    // Moved, still inside: the same point.
    placeBot(0.0f, -2.0f);
    ASSERT_TRUE(inside.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_FLOAT_EQ(point.y, 4.0f);

    // innerRadius 0 never searches the circle.
    BAPAMoveToFinding open(*bot, target, 0.0f, 0.0f, nullptr, 0u, 0u, 0, 10.0f, 0.0f);
    placeBot(0.2f, 0.0f);
    open.computeSteering(point, onPath, stop, 0.0f);
    EXPECT_FALSE(open.hasDetourPoint());

    // A stop request stops the statement before anything else.
    bot->setStopRequested(true);
    stop = false;
    EXPECT_TRUE(open.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_TRUE(stop);
    EXPECT_FALSE(onPath);
}

TEST_F(MovementStatementsTest, MoveToObjectFailsWithoutTargetOrPathNode)
{
    math::Vec2 point;
    bool onPath = false, stop = false;
    // A target that does not resolve: false, and the statement stops
    // following for good.
    BAPAMoveToObjectFinding lost(*bot, 99999, 10.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 2.0f, -1);
    EXPECT_FALSE(lost.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_FALSE(lost.isFollowing());
    EXPECT_FALSE(lost.checkEnd(*bot));
    // The bot off the navigation mesh (no path node): the follower is told
    // to stop and the statement fails.
    ScriptedAIObject other;
    test::ScriptedMobile otherMobile;
    other.mobile = &otherMobile;
    other.place(5.0f, 0.0f, 5.0f);
    const int target = record(other, informationTypeBit(ITGround), 1, {PITMobile});
    BAPAMoveToObjectFinding offMesh(*bot, target, 10.0f, 0.0f, 0.0f, nullptr, 0u, 0u, 0, nullptr, 2.0f, -1);
    EXPECT_FALSE(offMesh.computeSteering(point, onPath, stop, 0.0f));
    EXPECT_FALSE(offMesh.isFollowing());
    EXPECT_TRUE(offMesh.isPathStopped());
    // Within maxDistance the movement is complete; a vanished target is not.
    placeBot(5.0f, 9.0f);
    EXPECT_TRUE(offMesh.checkEnd(*bot));
    EXPECT_FLOAT_EQ(offMesh.distanceToTarget(*bot), 4.0f);

    // The plain MoveToObject keeps the last position it knew.
    BAPAMoveToObject follow(target, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, 0u, 0u, 0);
    other.place(6.0f, 0.0f, 5.0f);
    EXPECT_EQ(follow.getTargetPosition().x, 6.0f);
}

// A scene for the direct steering: the bot's position, objects by handle,
// exempt objects, the sidestep search's scripted answer and the look point
// the steering sets.
class SteeringScene final : public DirectSteeringWorld {
public:
    double now() override { return time; }
    bool ownPosition(math::Vec2& p) override
    {
        p = position;
        return true;
    }
    math::Vec2 pathPointAhead(float distance) override
    {
        aheadAsked = distance;
        return ahead;
    }
    bool findSidestep(const math::Vec2&, MoveAvoidance& out, int, bool) override
    {
        ++searches;
        if (found.obstacle != -1)
            out = found;
        return blocked;
    }
    bool objectPosition(int handle, math::Vec2& p) override
    {
        auto it = objects.find(handle);
        if (it == objects.end())
            return false;
        p = it->second;
        return true;
    }
    bool isExempt(int handle) override { return exempt.count(handle) != 0; }
    void setLookPoint(const math::Vec3& p) override
    {
        looked = true;
        lookPoint = p;
    }

    double time = 100.0;
    math::Vec2 position;
    math::Vec2 ahead;
    float aheadAsked = 0.0f;
    std::map<int, math::Vec2> objects;
    std::set<int> exempt;
    MoveAvoidance found;
    bool blocked = false;
    int searches = 0;
    bool looked = false;
    math::Vec3 lookPoint;
};

MoveAvoidance obstacleAt(int handle, math::Vec2 point, float radius, math::Vec2 sidestep, bool enlarged = false)
{
    MoveAvoidance a;
    a.obstacle = handle;
    a.obstaclePoint = point;
    a.obstacleRadius = radius;
    a.sidestep = sidestep;
    a.sidestepDistance = std::hypot(sidestep.x - point.x, sidestep.y - point.y);
    a.enlarged = enlarged;
    return a;
}

TEST_F(MovementStatementsTest, SteerDirectForgetsAnObstacleThatNoLongerBlocks)
{
    // The bot at the origin heads for (0, 20); a unit of radius 1 was
    // recorded at (0, 2) with its sidestep at (2, 2).
    struct Case {
        const char* name;
        math::Vec2 bot;
        math::Vec2 now; // where the obstacle stands now
    };
    for (const Case& c : {Case{"moved half a metre", {0.0f, 0.0f}, {0.0f, 2.5f}},
                          Case{"bot beyond radius + 1", {0.0f, -0.1f}, {0.0f, 2.0f}},
                          Case{"sidestep reached", {1.9f, 2.1f}, {0.0f, 2.0f}}}) {
        BAPAMoveToDirect move(*bot, math::Vec3(0.0f, 0.0f, 20.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
        move.getAvoidance() = obstacleAt(5, {0.0f, 2.0f}, 1.0f, {2.0f, 2.0f});
        SteeringScene scene;
        scene.position = c.bot;
        scene.objects[5] = c.now;
        math::Vec2 direction;
        EXPECT_FALSE(move.steerDirect(scene, math::Vec2(0.0f, 20.0f), direction, -1, false)) << c.name;
        EXPECT_EQ(move.getAvoidance().obstacle, -1) << c.name;
        // The next frame steers straight at the point.
        scene.time += 0.1;
        scene.position = math::Vec2(0.0f, 0.0f);
        EXPECT_FALSE(move.steerDirect(scene, math::Vec2(0.0f, 20.0f), direction, -1, false)) << c.name;
        EXPECT_FLOAT_EQ(direction.x, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(direction.y, 1.0f) << c.name;
        EXPECT_EQ(scene.searches, 0) << c.name;
    }
    // An obstacle that no longer resolves is forgotten as well.
    BAPAMoveToDirect gone(*bot, math::Vec3(0.0f, 0.0f, 20.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    gone.getAvoidance() = obstacleAt(9, {0.0f, 1.5f}, 1.0f, {2.0f, 1.5f});
    SteeringScene scene;
    math::Vec2 direction;
    EXPECT_FALSE(gone.steerDirect(scene, math::Vec2(0.0f, 20.0f), direction, -1, false));
    EXPECT_EQ(gone.getAvoidance().obstacle, -1);
    EXPECT_FLOAT_EQ(direction.y, 1.0f);
}

TEST_F(MovementStatementsTest, SteerDirectGoesAroundAKeptObstacle)
{
    BAPAMoveToDirect move(*bot, math::Vec3(0.0f, 0.0f, 20.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    move.getAvoidance() = obstacleAt(5, {0.0f, 1.5f}, 1.0f, {1.0f, 1.5f});
    SteeringScene scene;
    scene.objects[5] = math::Vec2(0.0f, 1.5f);
    math::Vec2 direction;
    ASSERT_FALSE(move.steerDirect(scene, math::Vec2(0.0f, 20.0f), direction, -1, false));
    EXPECT_EQ(move.getAvoidance().obstacle, 5);
    // Towards the sidestep side, a unit vector.
    EXPECT_GT(direction.x, 0.3f);
    EXPECT_NEAR(std::hypot(direction.x, direction.y), 1.0f, 1e-5f);

    // Within the same game-time instant's past the stored answer comes back.
    scene.time = 50.0;
    math::Vec2 again(9.0f, 9.0f);
    EXPECT_FALSE(move.steerDirect(scene, math::Vec2(-30.0f, 0.0f), again, -1, false));
    EXPECT_FLOAT_EQ(again.x, direction.x);
    EXPECT_FLOAT_EQ(again.y, direction.y);
}

TEST_F(MovementStatementsTest, SteerDirectEndsAtAnEnlargedObstacleOnTheTarget)
{
    // A wreck of radius 3 stands 1 from the target; the bot 3 short of the
    // target, 2 from the wreck, with a sidestep shorter than the radius.
    BAPAMoveToDirect move(*bot, math::Vec3(0.0f, 0.0f, 10.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    move.getAvoidance() = obstacleAt(5, {0.0f, 9.0f}, 3.0f, {2.0f, 9.0f}, true);
    SteeringScene scene;
    scene.position = math::Vec2(0.0f, 7.0f);
    scene.objects[5] = math::Vec2(0.0f, 9.0f);
    math::Vec2 direction;
    EXPECT_TRUE(move.steerDirect(scene, math::Vec2(0.0f, 10.0f), direction, -1, false));
    EXPECT_EQ(move.getAvoidance().obstacle, 5);
    // The same wreck far from the target does not hold the bot.
    BAPAMoveToDirect far(*bot, math::Vec3(0.0f, 0.0f, 40.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    far.getAvoidance() = move.getAvoidance();
    EXPECT_FALSE(far.steerDirect(scene, math::Vec2(0.0f, 40.0f), direction, -1, false));
}

TEST_F(MovementStatementsTest, SteerDirectWithPathFindingSearchesAndLooks)
{
    BAPAMoveToFinding move(*bot, math::Vec3(0.0f, 0.0f, 30.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0, 2.0f, 0.0f);
    SteeringScene scene;
    scene.ahead = math::Vec2(0.0f, 10.0f);
    // A search that finds an obstacle it cannot place: the movement ends and
    // no direction is written.
    scene.blocked = true;
    math::Vec2 direction(5.0f, 5.0f);
    EXPECT_TRUE(move.steerDirect(scene, math::Vec2(0.0f, 30.0f), direction, -1, false));
    EXPECT_EQ(scene.searches, 1);
    EXPECT_EQ(scene.aheadAsked, 10.0f);
    EXPECT_EQ(direction.x, 5.0f);
    EXPECT_EQ(direction.y, 5.0f);

    // A statement that wants to look looks at the point it steers to.
    scene.blocked = false;
    scene.time += 1.0;
    move.setLook(*bot, true, math::Vec3(1.0f, 2.0f, 3.0f), -1);
    EXPECT_EQ(bot->getLookController()->getLookTargetPoint().y, 2.0f);
    EXPECT_FALSE(move.steerDirect(scene, math::Vec2(4.0f, 30.0f), direction, -1, false));
    EXPECT_TRUE(scene.looked);
    EXPECT_EQ(scene.lookPoint.x, 4.0f);
    EXPECT_EQ(scene.lookPoint.y, 0.0f);
    EXPECT_EQ(scene.lookPoint.z, 30.0f);
    // Looking at an object keeps the object; switching off leaves it alone.
    move.setLook(*bot, true, math::Vec3(), soldier);
    EXPECT_EQ(bot->getLookController()->getLookTargetHandle(), soldier);
    move.setLook(*bot, false, math::Vec3(), -1);
    EXPECT_FALSE(move.wantsLook());
    EXPECT_EQ(bot->getLookController()->getLookTargetHandle(), soldier);
}

// A bot at the origin heading +z over nearby bodies; the mesh walk stops
// at the free room set per side (by the sign of the walk's x).
class SidestepTest : public ::testing::Test {
protected:
    class Mesh final : public SidestepMesh {
    public:
        bool walk(const GroundBody& obstacle, const math::Vec3& towards, math::Vec3& reached) override
        {
            ++walks;
            if (!placeable && !obstacle.hasMobile)
                return false;
            const math::Vec3 d = towards - obstacle.position;
            const float room = d.x > 0.0f ? plusX : minusX;
            const float length = d.length();
            reached = obstacle.position + d * (std::min(room, length) / length);
            return true;
        }
        float plusX = 100.0f;
        float minusX = 100.0f;
        bool placeable = true;
        int walks = 0;
    };

    GroundBody& add(int handle, float x, float z, float radius, bool mobile = true)
    {
        GroundBody b;
        b.handle = handle;
        b.position = math::Vec3(x, 0.0f, z);
        b.hasPhysical = true;
        b.radius = radius;
        b.hasMobile = mobile;
        bodies.push_back(b);
        return bodies.back();
    }
    bool search(math::Vec2 target = math::Vec2(0.0f, 20.0f), int ignore = -1, bool include = false)
    {
        SidestepScene scene;
        scene.own.handle = 1;
        scene.nearby = bodies.data();
        scene.nearbyCount = bodies.size();
        scene.associated[0] = associated;
        scene.mesh = &mesh;
        return InfantryControl::findSidestep(scene, target, out, ignore, include);
    }

    std::vector<GroundBody> bodies;
    Mesh mesh;
    MoveAvoidance out;
    int associated = -1;
};

TEST_F(SidestepTest, WhatCountsAsAnObstacle)
{
    struct Case {
        const char* name;
        float x, y, z, radius;
        bool mobile;
        std::uint32_t types;
        float health;
        bool blocks;
        float R;
        bool enlarged;
    };
    const std::uint32_t obstacle = informationTypeBit(ITObstacle);
    const std::uint32_t soldierType = informationTypeBit(ITSoldier);
    for (const Case& c : {Case{"ahead", 0.0f, 0.0f, 1.5f, 1.0f, true, 0, 1.0f, true, 1.0f, false},
                          Case{"exactly beside", 1.0f, 0.0f, 0.0f, 1.0f, true, 0, 1.0f, false, 0.0f, false},
                          Case{"behind", 0.0f, 0.0f, -1.0f, 1.0f, true, 0, 1.0f, false, 0.0f, false},
                          Case{"2.5 higher", 0.0f, 2.5f, 1.5f, 1.0f, true, 0, 1.0f, false, 0.0f, false},
                          Case{"1.5 higher", 0.0f, 1.5f, 1.5f, 1.0f, true, 0, 1.0f, true, 1.0f, false},
                          Case{"a soldier", 0.0f, 0.0f, 1.0f, 0.5f, true, soldierType, 1.0f, false, 0.0f, false},
                          Case{"no Mobile data", 0.0f, 0.0f, 1.5f, 1.0f, false, 0, 1.0f, false, 0.0f, false},
                          Case{"obstacle object r 3", 0.0f, 0.0f, 5.0f, 3.0f, false, obstacle, 1.0f, true, 9.1f, true},
                          Case{"wreck r 1", 0.0f, 0.0f, 3.0f, 1.0f, true, 0, 0.2f, true, 6.5f, true},
                          Case{"obstacle object r 12", 0.0f, 0.0f, 5.0f, 12.0f, false, obstacle, 1.0f, true, 15.6f,
                               true},
                          Case{"too far aside", 2.5f, 0.0f, 1.0f, 1.0f, true, 0, 1.0f, false, 0.0f, false}}) {
        bodies.clear();
        out = MoveAvoidance();
        out.sidestepDistance = 42.0f;
        GroundBody& b = add(7, c.x, c.z, c.radius, c.mobile);
        b.position.y = c.y;
        b.types = c.types;
        b.health = c.health;
        EXPECT_FALSE(search()) << c.name;
        EXPECT_EQ(out.obstacle, c.blocks ? 7 : -1) << c.name;
        if (!c.blocks) {
            EXPECT_EQ(out.sidestepDistance, 0.0f) << c.name;
        }
        if (c.blocks) {
            EXPECT_NEAR(out.obstacleRadius, c.R, 1e-5f) << c.name;
            EXPECT_EQ(out.enlarged, c.enlarged) << c.name;
        }
    }
}

TEST_F(SidestepTest, NearestAheadAssociatedAndIgnored)
{
    add(7, 0.0f, 3.0f, 2.0f);
    add(8, 0.2f, 1.5f, 1.0f);
    ASSERT_FALSE(search());
    EXPECT_EQ(out.obstacle, 8);
    // The ignored object is skipped unless included.
    out = MoveAvoidance();
    ASSERT_FALSE(search(math::Vec2(0.0f, 20.0f), 8, false));
    EXPECT_EQ(out.obstacle, 7);
    out = MoveAvoidance();
    ASSERT_FALSE(search(math::Vec2(0.0f, 20.0f), 8, true));
    EXPECT_EQ(out.obstacle, 8);
    // An associated object counts with its own radius even as an obstacle
    // object (still of the enlarged kind).
    bodies.clear();
    add(9, 0.0f, 3.0f, 3.0f, false).types = informationTypeBit(ITObstacle);
    associated = 9;
    out = MoveAvoidance();
    ASSERT_FALSE(search());
    EXPECT_EQ(out.obstacleRadius, 3.0f);
    EXPECT_TRUE(out.enlarged);
}

TEST_F(SidestepTest, TheSideAndTheDistance)
{
    // Heading +z: perp is (1, 0) in x, z swapped as (dir.z, -dir.x).
    struct Case {
        const char* name;
        float obstacleX;
        float plusX, minusX;
        float sidestepX;
        float distance;
    };
    for (const Case& c : {Case{"left of the line, room both sides: minus side", 0.3f, 100.0f, 100.0f, -0.7f, 1.0f},
                          Case{"right of the line, room both sides: plus side", -0.3f, 100.0f, 100.0f, 0.7f, 1.0f},
                          Case{"minus side cramped: the roomier plus", 0.3f, 1.5f, 0.5f, 1.3f, 1.0f},
                          Case{"minus side narrow but roomier", 0.3f, 0.2f, 0.5f, -0.2f, 0.5f},
                          Case{"walled on both sides", 0.3f, 0.0f, 0.0f, 0.3f, 0.0f}}) {
        bodies.clear();
        out = MoveAvoidance();
        mesh.plusX = c.plusX;
        mesh.minusX = c.minusX;
        add(7, c.obstacleX, 1.5f, 1.0f);
        ASSERT_FALSE(search()) << c.name;
        ASSERT_EQ(out.obstacle, 7) << c.name;
        EXPECT_NEAR(out.sidestep.x, c.sidestepX, 1e-5f) << c.name;
        EXPECT_NEAR(out.sidestep.y, 1.5f, 1e-5f) << c.name;
        EXPECT_NEAR(out.sidestepDistance, c.distance, 1e-5f) << c.name;
    }
}

TEST_F(SidestepTest, NoSearchAtTheTargetAndUnplaceableObstacles)
{
    add(9, 0.0f, 2.0f, 1.0f, false).types = informationTypeBit(ITObstacle);
    // A target within 0.0001 of the bot: nothing written.
    out.sidestepDistance = 42.0f;
    EXPECT_FALSE(search(math::Vec2(0.00005f, 0.0f)));
    EXPECT_EQ(out.sidestepDistance, 42.0f);
    EXPECT_EQ(out.obstacle, -1);
    EXPECT_EQ(mesh.walks, 0);
    // An obstacle object off the mesh: true.
    mesh.placeable = false;
    EXPECT_TRUE(search());
    EXPECT_EQ(out.obstacle, 9);
}

TEST(SidestepValidityTest, ChosenAnewWhenTheObstacleMovesOntoOrAwayFromIt)
{
    const math::Vec2 sidestep(10.0f, 0.0f);
    struct Case {
        float obstacleX;
        bool anew;
    };
    for (const Case& c : {Case{9.0f, true}, Case{8.0f, false}, Case{6.6f, false}, Case{6.4f, true}}) {
        EXPECT_EQ(InfantryControl::isSidestepValid(sidestep, math::Vec3(c.obstacleX, 0.0f, 0.0f), 2.0f), c.anew)
            << c.obstacleX;
    }
}

TEST_F(MovementStatementsTest, DriveThrottleAndSprint)
{
    struct Case {
        bool sprint;
        float maxSpeed;
        float throttle, sprintValue;
    };
    for (const Case& c : {Case{true, -5.0f, -1.0f, 1.0f}, Case{true, 5.0f, 1.0f, 1.0f}, Case{false, 5.0f, 1.0f, 0.0f},
                          Case{false, 0.0f, 0.0f, 0.0f}, Case{true, 0.0f, 0.0f, 1.0f}}) {
        player.input.values[game::PIThrottle] = kUnwritten;
        player.input.values[game::PISprint] = kUnwritten;
        InfantryControl::drive(*bot, bot->getPlayerInput(), nullptr, c.maxSpeed, c.sprint);
        EXPECT_EQ(value(game::PIThrottle), c.throttle) << c.sprint << " " << c.maxSpeed;
        EXPECT_EQ(value(game::PISprint), c.sprintValue) << c.sprint << " " << c.maxSpeed;
    }
    // While the arc-fire flag is set the soldier crouches and writes nothing.
    player.input.values[game::PIThrottle] = kUnwritten;
    bot->setArcFireFlag(true);
    InfantryControl::drive(*bot, bot->getPlayerInput(), nullptr, 5.0f, true);
    EXPECT_EQ(value(game::PIThrottle), kUnwritten);
    EXPECT_EQ(bot->getRequestedStance(), BSCrouch);
}

TEST_F(MovementStatementsTest, ZoomAlternatesWhileReady)
{
    rifle.zoomInput = 40;
    rifle.ready = true;
    player.input.values[40] = 0.0f;
    std::vector<float> written;
    for (int i = 0; i < 3; ++i) {
        InfantryControl::updateZoom(*bot);
        written.push_back(value(40));
    }
    EXPECT_EQ(written, (std::vector<float>{1.0f, 0.0f, 1.0f}));
    rifle.ready = false;
    InfantryControl::updateZoom(*bot);
    EXPECT_EQ(value(40), 0.0f);
    // No zoom input: nothing written.
    rifle.zoomInput = 64;
    rifle.ready = true;
    player.input.values[40] = kUnwritten;
    InfantryControl::updateZoom(*bot);
    EXPECT_EQ(value(40), kUnwritten);
}

} // namespace movement_test
} // namespace ai
