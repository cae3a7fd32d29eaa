// The avoidance behaviour and its three patterns: the contact prediction,
// the ratings of wrecks, obstacles and movers (the cases the look-ahead,
// the 2 m and 3 m limits, the ignored targets and soldiers decide), the
// stuck case, and the plans with their step points on a navigation mesh:
// a field of 10 m cells, 200 x 50 m.

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotBehaviourPattern/AvoidancePatterns.h"
#include "AI/AIBotBehaviourPattern/BBAvoid.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "PathFollowerFixtures.h"
#include "PatternFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ai {
namespace {

using test::PatternFixture;
using test::PlacedObject;

constexpr int kAvoid = 1;

std::vector<std::vector<int>> field()
{
    std::vector<std::vector<int>> cells(5, std::vector<int>(20));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 20; ++c)
            cells[r][c] = (r / 2) * 10 + c / 2;
    return cells;
}

TEST(PredictContact, ClosestApproachWithinTheRadiusAndTheLookAhead)
{
    struct Case {
        const char* what;
        math::Vec3 p, v;
        float lookAhead, radius;
        bool hit;
        float time;
    } cases[] = {
        {"standing still", {10, 0, 0}, {0.0005f, 0, 0}, 2, 1.2f, false, 0},
        {"moving away", {10, 0, 0}, {5, 0, 0}, 2, 1.2f, false, 0},
        {"passing wide", {10, 0, 5}, {-10, 0, 0}, 2, 1.2f, false, 0},
        // Head on at 10 m/s: from 30 m the contact lies beyond 2 s.
        {"head on from 30 m", {30, 0, 0}, {-10, 0, 0}, 2, 1.2f, false, 0},
        {"head on from 15 m", {15, 0, 0}, {-10, 0, 0}, 2, 1.2f, true, 1.5f - std::sqrt(1.5f * 1.44f) / 10.0f},
        // The radius was entered in the past: no contact ahead.
        {"already within", {0.5f, 0, 0}, {-1, 0, 0}, 2, 1.2f, false, 0},
        {"not finite", {NAN, 0, 0}, {-10, 0, 0}, 2, 1.2f, false, 0},
        {"huge speed", {15, 0, 0}, {-3e38f, 0, 0}, 2, 1.2f, false, 0},
    };
    for (const Case& c : cases) {
        math::Vec3 point;
        float time = -1.0f;
        const bool hit = predictContact(c.p, c.v, c.lookAhead, c.radius, point, time);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit && c.hit) {
            EXPECT_NEAR(time, c.time, 1e-5f) << c.what;
            EXPECT_NEAR(point.x, c.p.x + c.v.x * time, 1e-4f) << c.what;
        }
    }
}

class AvoidancePatterns : public ::testing::Test, public PatternFixture {
protected:
    AvoidancePatterns() : mesh(test::squares(field(), 10.0f)) {}
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        ASSERT_TRUE(mesh.built);
    }

    std::unique_ptr<Behaviour> avoid(const char* pattern) { return build(*makeAvoidBuilder(), pattern, kAvoid); }
    BBAvoid& as(Behaviour& b) { return static_cast<BBAvoid&>(b); }
    BBPAvoidCollision& patternOf(Behaviour& b) { return static_cast<BBPAvoidCollision&>(*b.getPattern()); }

    test::FollowerWorld mesh;
};

// The ratings of one object at a time, for a soldier bot in the middle of
// the field and a vehicle bot.
TEST_F(AvoidancePatterns, RatingsOfWrecksObstaclesAndMovers)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), math::Vec3(100.0f, 0.0f, 25.0f), math::Vec3(), 0.5f);
    auto b = avoid("BBPAvoidCollisionInfantery");
    BBAvoid& avoidance = as(*b);
    BBPAvoidCollision& pattern = patternOf(*b);

    // A wreck (health 0.2, extent 3: reach max(3, min(10, 7)) = 7) 2 m
    // away: rating 100, pushed for (7 - 2) * 0.2 + 0.5 s; at 6.5 m for
    // at least 1 s; at 7.5 m not at all.
    PlacedObject& wreck = place(bit(ITGround), math::Vec3(102.0f, 0.0f, 25.0f), math::Vec3(), 3.0f);
    wreck.physical.hitPoints = 20.0f;
    EXPECT_FLOAT_EQ(avoidance.evaluateAmong(*bot, {wreck.handle}, 1.0f), 100.0f);
    EXPECT_EQ(b->getTarget(*bot), wreck.handle);
    EXPECT_EQ(pattern.getAvoidHandle(*bot), wreck.handle);
    EXPECT_FLOAT_EQ(pattern.getAvoidValue(*bot), 1.5f);
    EXPECT_TRUE(b->needsReplan(*bot));
    EXPECT_TRUE(pattern.isActiveFor(*bot));
    wreck.object.place(106.5f, 0.0f, 25.0f);
    EXPECT_FLOAT_EQ(avoidance.evaluateAmong(*bot, {wreck.handle}, 2.0f), 200.0f);
    EXPECT_FLOAT_EQ(pattern.getAvoidValue(*bot), 1.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
    wreck.object.place(107.5f, 0.0f, 25.0f);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {wreck.handle}, 1.0f), 0.0f);
    EXPECT_FALSE(pattern.isActiveFor(*bot));

    // A healthy obstacle counts as a wreck; a bot carrying a weapon of type
    // 5 would push through (not tested here: it needs an armament).
    PlacedObject& crate = place(bit(ITObstacle), math::Vec3(101.0f, 0.0f, 25.0f), math::Vec3(), 0.5f);
    EXPECT_FLOAT_EQ(avoidance.evaluateAmong(*bot, {crate.handle}, 1.0f), 100.0f);
    // So does one that never moves (no Mobile information): the soldier
    // steps away from it.
    PlacedObject& rock = place(bit(ITObstacle), math::Vec3(101.0f, 0.0f, 25.0f), math::Vec3(), 0.5f, 1, false);
    EXPECT_FLOAT_EQ(avoidance.evaluateAmong(*bot, {rock.handle}, 1.0f), 100.0f);

    // A vehicle heading at the bot at 10 m/s (extents 1 and 0.5: contact
    // radius 0.9): from 30 m beyond the 2 s look-ahead, from 15 m rated
    // 10 / 15. A soldier's look-ahead doubles lying down.
    PlacedObject& jeep = place(bit(ITGround), math::Vec3(130.0f, 0.0f, 25.0f), math::Vec3(-10.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    me.object.pose = 3;
    EXPECT_GT(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    me.object.pose = 1;
    jeep.object.place(115.0f, 0.0f, 25.0f);
    EXPECT_FLOAT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 10.0f / 15.0f);
    EXPECT_EQ(pattern.getAvoidHandle(*bot), jeep.handle);
    EXPECT_EQ(pattern.getAvoidVector(*bot).x, -10.0f);
    EXPECT_GT(pattern.getAvoidValue(*bot), 0.0f);
    EXPECT_NE(pattern.getContactPoint(*bot).x, 0.0f);
    // A wreck on the same course is out of its reach (5 m): not rated.
    jeep.physical.hitPoints = 20.0f;
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    jeep.physical.hitPoints = 100.0f;
    // Two objects: the sum, the higher rating chosen.
    EXPECT_FLOAT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle, crate.handle}, 1.0f), 100.0f + 10.0f / 15.0f);
    EXPECT_EQ(pattern.getAvoidHandle(*bot), crate.handle);

    // The game gives the point where an object meets the ground in the
    // world: both are measured from it (here 0.2 m from each position), not
    // from the position plus that point (which would put the jeep 30 m off,
    // beyond the look-ahead).
    jeep.physical.hasContact = true;
    jeep.physical.contact = math::Vec3(115.0f, 0.0f, 25.2f);
    me.physical.hasContact = true;
    me.physical.contact = math::Vec3(100.0f, 0.0f, 25.2f);
    EXPECT_NEAR(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 10.0f / 15.0f, 1e-5f);
    // A jeep whose ground point lies 4 m aside of the bot's passes it.
    jeep.physical.contact = math::Vec3(115.0f, 0.0f, 29.2f);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    jeep.physical.hasContact = false;
    me.physical.hasContact = false;

    // Closer than 2 m a mover is ignored, and between 2 and 3 m it is not
    // rated either.
    jeep.object.place(101.5f, 0.0f, 25.0f);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    jeep.object.place(102.5f, 0.0f, 25.0f);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);

    // The bot's own target is no obstacle, nor a soldier, nor the bot
    // itself, nor a handle that names nothing.
    jeep.object.place(115.0f, 0.0f, 25.0f);
    bot->setTarget(jeep.handle);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    bot->setTarget(-1);
    PlacedObject& runner = place(bit(ITSoldier), math::Vec3(115.0f, 0.0f, 25.0f), math::Vec3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {runner.handle, me.handle, 9999}, 1.0f), 0.0f);

    // Without a Mobile part there is nothing to evaluate.
    own(-1);
    EXPECT_EQ(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
}

// Nothing rated while the path follower got a destination 1 s ago: the
// bot is stuck, urgency exactly 1000 whatever the scale; at 2.8 s no more.
TEST_F(AvoidancePatterns, StuckWithARecentDestination)
{
    placeOwn(bit(ITSoldier), math::Vec3(100.0f, 0.0f, 25.0f));
    auto b = avoid("BBPAvoidCollisionInfantery");
    PathFollower* follower = bot->getPathFollower();
    ASSERT_NE(follower, nullptr);
    follower->setRecentDestination(math::Vec3(120.0f, 0.0f, 25.0f), world.timer.gameTime - 1.0);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 3.0f), 1000.0f);
    EXPECT_EQ(patternOf(*b).getAvoidHandle(*bot), -1);
    EXPECT_TRUE(patternOf(*b).isActiveFor(*bot));
    // The cheap pass keeps it while the pattern is active.
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 1000.0f);
    // Stepping 15 m straight away from the destination, for the 1.8 s the
    // destination has left.
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), "Serial combiner\n{\n\t/*Active serial statement*/\n\tICTurnLock\n\tParallell combiner\n\t{\n"
                       "\t\tOverrideSensingAgent\n\t\tMoveTo\n\t\tMergeSoldierInputs\n\t}\n\tICTurnLock\n}\n");
    const BAPAMoveToDirect* step = find<BAPAMoveToDirect>(p);
    ASSERT_NE(step, nullptr);
    EXPECT_NEAR(step->getTarget().x, 85.0f, 1e-3f);
    EXPECT_NEAR(step->getTarget().z, 25.0f, 1e-3f);
    world.timer.gameTime += 2.0;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(patternOf(*b).isActiveFor(*bot));
    EXPECT_EQ(plan(*b), nullptr);
}

// The soldier's step point: straight away from a wreck; beside it when the
// way back leaves the mesh; off the side of a mover's course; none off the
// mesh; none when the stored object is gone.
TEST_F(AvoidancePatterns, InfantryStepPointsOnTheMesh)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), math::Vec3(100.0f, 0.0f, 25.0f));
    me.mobile.topSpeed = 4.0f;
    auto b = avoid("BBPAvoidCollisionInfantery");
    BBAvoid& avoidance = as(*b);
    PlacedObject& wreck = place(bit(ITObstacle), math::Vec3(103.0f, 0.0f, 25.0f), math::Vec3(), 2.0f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {wreck.handle}, 1.0f), 0.0f);
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getOwner(), b.get());
    const BAPAMoveToDirect* step = find<BAPAMoveToDirect>(p);
    EXPECT_NEAR(step->getTarget().x, 90.0f, 1e-3f);
    EXPECT_NEAR(step->getTarget().z, 25.0f, 1e-3f);
    EXPECT_EQ(step->getParamA(), 4.0f);

    // At the west edge the way back lies off the mesh: 10 m to one side
    // (each case a fresh plan: the running one, against the same object,
    // would be kept).
    dropPlan();
    me.object.place(5.0f, 0.0f, 25.0f);
    wreck.object.place(8.0f, 0.0f, 25.0f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {wreck.handle}, 1.0f), 0.0f);
    p = plan(*b);
    ASSERT_NE(p, nullptr);
    step = find<BAPAMoveToDirect>(p);
    EXPECT_NEAR(step->getTarget().x, 5.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(step->getTarget().z - 25.0f), 10.0f, 1e-3f);

    // A mover coming down the z axis at the bot: the step goes across its
    // course.
    me.object.place(100.0f, 0.0f, 25.0f);
    PlacedObject& jeep = place(bit(ITGround), math::Vec3(100.0f, 0.0f, 40.0f), math::Vec3(0.0f, 0.0f, -10.0f), 1.0f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    p = plan(*b);
    ASSERT_NE(p, nullptr);
    step = find<BAPAMoveToDirect>(p);
    EXPECT_NEAR(std::fabs(step->getTarget().x - 100.0f), 10.0f, 1e-3f);
    EXPECT_NEAR(step->getTarget().z, 25.0f, 1e-3f);

    // Off the mesh: no step point, no plan.
    dropPlan();
    me.object.place(500.0f, 0.0f, 500.0f);
    jeep.object.place(500.0f, 0.0f, 515.0f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    EXPECT_EQ(plan(*b), nullptr);
}

// The bot asks its chosen behaviour for a plan at every decision: the
// avoidance plan it runs is handed back while it avoids the same object, so
// the step aside goes on; another object, or a plan gone, gets a new one.
TEST_F(AvoidancePatterns, TheRunningPlanIsKeptWhileTheSameObjectIsAvoided)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), math::Vec3(100.0f, 0.0f, 25.0f));
    me.mobile.topSpeed = 4.0f;
    auto b = avoid("BBPAvoidCollisionInfantery");
    BBAvoid& avoidance = as(*b);
    PlacedObject& jeep = place(bit(ITGround), math::Vec3(100.0f, 0.0f, 40.0f), math::Vec3(0.0f, 0.0f, -10.0f), 1.0f);
    PlacedObject& truck = place(bit(ITGround), math::Vec3(85.0f, 0.0f, 25.0f), math::Vec3(10.0f, 0.0f, 0.0f), 1.0f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    BAPStatement* first = plan(*b);
    ASSERT_NE(first, nullptr);
    // The same mover, a step nearer: the very plan.
    jeep.object.place(100.0f, 0.0f, 39.7f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {jeep.handle}, 1.0f), 0.0f);
    EXPECT_EQ(plan(*b), first);
    // Another mover: a fresh plan, across its course (x kept, z moved).
    ASSERT_GT(avoidance.evaluateAmong(*bot, {truck.handle}, 1.0f), 0.0f);
    BAPStatement* second = plan(*b);
    ASSERT_NE(second, nullptr);
    const BAPAMoveToDirect* step = find<BAPAMoveToDirect>(second);
    EXPECT_NEAR(step->getTarget().x, 100.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(step->getTarget().z - 25.0f), 10.0f, 1e-3f);
    // Kept again, until the running plan is gone (a bot made to choose
    // afresh deletes it before it asks).
    ASSERT_GT(avoidance.evaluateAmong(*bot, {truck.handle}, 1.0f), 0.0f);
    EXPECT_EQ(plan(*b), second);
    dropPlan();
    jeep.object.place(500.0f, 0.0f, 500.0f);
    truck.object.place(100.0f, 0.0f, 10.0f);
    truck.mobile.velocity = math::Vec3(0.0f, 0.0f, 10.0f);
    ASSERT_GT(avoidance.evaluateAmong(*bot, {truck.handle}, 1.0f), 0.0f);
    BAPStatement* third = plan(*b);
    ASSERT_NE(third, nullptr);
    EXPECT_NEAR(std::fabs(find<BAPAMoveToDirect>(third)->getTarget().x - 100.0f), 10.0f, 1e-3f) << "a fresh plan";
}

// The ground vehicle passes on the side away from a slow object and honks
// at a friend a player drives; the aircraft turns away and climbs or dives.
TEST_F(AvoidancePatterns, VehiclePlans)
{
    PlacedObject& me = placeOwn(bit(ITGround) | bit(ITHasCarHorn), math::Vec3(100.0f, 0.0f, 25.0f),
                                math::Vec3(10.0f, 0.0f, 0.0f), 2.0f);
    me.mobile.topSpeed = 20.0f;
    auto ground = avoid("BBPAvoidCollision2d");
    PlacedObject& truck = place(bit(ITGround), math::Vec3(115.0f, 0.0f, 25.0f), math::Vec3(-2.0f, 0.0f, 0.0f), 2.0f);
    ASSERT_GT(as(*ground).evaluateAmong(*bot, {truck.handle}, 1.0f), 0.0f);
    BAPStatement* p = plan(*ground);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), "Serial combiner\n{\n\t/*Active serial statement*/\n\tMoveTo\n}\n");
    const BAPAMoveToDirect* step = find<BAPAMoveToDirect>(p);
    // Beside the truck by the two extents along the own right axis (x).
    EXPECT_NEAR(std::fabs(step->getTarget().x - 115.0f), 4.0f, 1e-3f);
    EXPECT_EQ(step->getParamA(), 20.0f);
    // The stored object gone: no plan.
    patternOf(*ground).setAvoidTarget(*bot, math::Vec3(1.0f, 0.0f, 0.0f), 9999, math::Vec3(), 1.0f);
    EXPECT_EQ(plan(*ground), nullptr);
    // Nor against an obstacle without Mobile information, so the vehicle
    // does not rate one in its reach (it would stand in Avoid for ever); a
    // wreck, which has it, is rated and passed.
    PlacedObject& rock = place(bit(ITObstacle), math::Vec3(103.0f, 0.0f, 25.0f), math::Vec3(), 1.0f, 1, false);
    EXPECT_EQ(as(*ground).evaluateAmong(*bot, {rock.handle}, 1.0f), 0.0f);
    PlacedObject& wreck = place(bit(ITGround), math::Vec3(103.0f, 0.0f, 25.0f), math::Vec3(), 1.0f);
    wreck.physical.hitPoints = 20.0f;
    EXPECT_FLOAT_EQ(as(*ground).evaluateAmong(*bot, {wreck.handle}, 1.0f), 100.0f);
    EXPECT_NE(plan(*ground), nullptr);

    // Two aircraft on one line, head on: the courses pass the side test,
    // the own course turned 45 degrees away from the other's side (R-, as
    // the other lies straight ahead), at 0.3 of the maximum speed since
    // the other lies ahead of that course; level with it, it dives 2 t.
    PlacedObject& plane = placeOwn(bit(ITAir), math::Vec3(100.0f, 100.0f, 25.0f), math::Vec3(50.0f, 0.0f, 0.0f), 5.0f);
    plane.mobile.topSpeed = 100.0f;
    auto air = avoid("BBPAvoidCollision3d");
    PlacedObject& other = place(bit(ITAir), math::Vec3(180.0f, 100.0f, 25.0f), math::Vec3(-50.0f, 0.0f, 0.0f), 5.0f);
    ASSERT_GT(as(*air).evaluateAmong(*bot, {other.handle}, 1.0f), 0.0f);
    const float t = patternOf(*air).getAvoidValue(*bot);
    p = plan(*air);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), "MoveTo\n");
    const auto* escape = static_cast<const BAPAMoveTo*>(p);
    EXPECT_NEAR(escape->getSpeed(), 30.0f, 1e-4f);
    EXPECT_EQ(escape->getAltitudeOffset(), 30.0f);
    EXPECT_NEAR(escape->getTarget().y, at(plane.handle)->getHeightAboveGround() - 2.0f * t, 1e-3f);
    EXPECT_NEAR(escape->getTarget().x, 100.0f + 0.7071f * 50.0f, 1e-2f);
    EXPECT_NEAR(escape->getTarget().z, 25.0f - 0.7071f * 50.0f, 1e-2f);
    // The other higher above the ground: the aircraft dives; lower: it
    // climbs (each a fresh plan).
    dropPlan();
    other.object.place(180.0f, 45.0f, 25.0f);
    plane.object.place(100.0f, 40.0f, 25.0f);
    ASSERT_GT(as(*air).evaluateAmong(*bot, {other.handle}, 1.0f), 0.0f);
    p = plan(*air);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(static_cast<const BAPAMoveTo*>(p)->getTarget().y,
                at(plane.handle)->getHeightAboveGround() - 2.0f * patternOf(*air).getAvoidValue(*bot), 1e-3f);
    dropPlan();
    other.object.place(180.0f, 35.0f, 25.0f);
    ASSERT_GT(as(*air).evaluateAmong(*bot, {other.handle}, 1.0f), 0.0f);
    p = plan(*air);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(static_cast<const BAPAMoveTo*>(p)->getTarget().y,
                at(plane.handle)->getHeightAboveGround() + 2.0f * patternOf(*air).getAvoidValue(*bot), 1e-3f);
}

} // namespace
} // namespace ai
