/*
 * Turns a bot's current waypoint into a movement plan, with one plan builder each for soldiers,
 * ground vehicles, boats and aircraft. The common buildPlan first lets the pattern keep the
 * running plan, then clears it and passes order and destination to the builder. Keeping depends on
 * the plan's tag, the bot's wish for a new plan and the order's target-changed flag, which must be
 * cleared once it has been acted on. Soldier, ground and boat plans are wrapped with their
 * destination so that it can be read back later. The functions at the end create the patterns by
 * name.
 */
#include "AI/AIBotBehaviourPattern/MovementPatterns.h"

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOccupancyConditions.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kPi = 3.14159265358979f;
// Five degrees in radians, about 0.087.
constexpr float kLookTolerance = 5.0f * kPi / 180.0f;
// The one is 64 bits wide before the shift, because the input masks here span two 32-bit words and
// a plain int could not hold the upper bits.
constexpr std::uint64_t kFlareMask = std::uint64_t{1} << game::PIFlareFire;

using MoveToWrapper = BAPInfoWrapper::BAPInfoWrapperMoveTo;

// Completion modes of the parallel combiner.
constexpr bool kAll = true;
constexpr bool kAny = false;

// Height is ignored and no root is taken, so callers must compare the result with a squared limit.
float flatDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Null children are skipped, which lets a builder pass an optional step, such as a boat's missing
// look, without testing for it.
BAPParallel* parallel(int tag, bool mode, std::initializer_list<BAPStatement*> children)
{
    BAPParallel* combiner = BAPParallel::BAPParallelWithMode(tag, mode, -1, false);
    for (BAPStatement* child : children)
        if (child)
            combiner->addStatement(child);
    return combiner;
}

BAPSerial* serial(int tag, std::initializer_list<BAPStatement*> children)
{
    BAPSerial* combiner = new BAPSerial(tag, -1);
    for (BAPStatement* child : children)
        if (child)
            combiner->addStatement(child);
    return combiner;
}

// The path-finding move to the destination with the object's drive inputs.
BAPStatement* moveFinding(Bot& bot, const ObjectInformation& own, const math::Vec3& destination, float speed,
                          BAPCondition* end, float arrivalRadius, int tag)
{
    // The drive inputs form one 64-bit mask, which the move statement takes as separate low and
    // high words.
    const std::uint64_t drive = patterns::driveControls(&own);
    return new BAPAMoveToFinding(bot, destination, speed, speed, end, patterns::lowWord(drive),
                                 patterns::highWord(drive), tag, arrivalRadius, 0.0f);
}

BAPStatement* moveTo(Bot& bot, const ObjectInformation& own, const math::Vec3& destination, float speed,
                     BAPCondition* end, float height, int tag)
{
    const std::uint64_t drive = patterns::driveControls(&own);
    return new BAPAMoveTo(bot, destination, speed, speed, end, patterns::lowWord(drive), patterns::highWord(drive),
                          height, tag);
}

// The focus on the destination: the agent looks from the bot along the
// direction to it.
BAPStatement* focusOn(const ObjectInformation& own, const math::Vec3& destination, int tag)
{
    const math::Vec3 position = own.getPosition();
    return new BAPASetSensingAgentFocus(0.5f, position + (destination - position), tag, false);
}

// The order's speed, or the vehicle's maximum speed when it gives none.
float orderSpeed(const WaypointOrder& order, const ObjectInformation& own)
{
    // Only a negative speed means that none was given. Zero is passed on as it is.
    const float speed = order.getSpeed();
    return speed < 0.0f ? patterns::maxSpeed(&own) : speed;
}

} // namespace

// A null result means that the bot gets no plan from this pattern. The keep test has to run before
// clearForNewPlan, since there would be nothing left to keep afterwards.
BAPStatement* GotoWaypointPattern::buildPlan(Bot& bot)
{
    // 1. Inactive: the running plan goes.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    // 2. The running plan may stay.
    WaypointOrder* order = bot.getWaypointOrder();
    if (BAPStatement* kept = keepRunningPlan(bot, order))
        return kept;
    // 3. A new plan.
    clearForNewPlan(bot);
    // 4, 5. A held order, no order, no waypoint, no object: no plan.
    if (!order || (heldGivesNoPlan() && order->isHeld()))
        return nullptr;
    const ObjectInformation* own = plan::ownObject(bot);
    math::Vec3 destination;
    // The waypoint call reports whether it filled in the destination. Coordinates that are not
    // finite are refused here, before they reach the distance and height calculations of the
    // builders.
    if (!own || !order->getCurrentWaypoint(destination) || !math::isFiniteVector(destination))
        return nullptr;
    // 6.
    BAPStatement* plan = buildFor(bot, *order, *own, destination);
    // A builder returns null for order kinds it does not serve, so the owner is set only on a real
    // plan.
    if (plan)
        plan->setOwner(this);
    return plan;
}

// Returns the running plan if it still serves the order, or null to have a new one built. A plan
// with another tag belongs to a different pattern and is not kept.
BAPStatement* GotoWaypointPattern::keepWhileOnTarget(Bot& bot, WaypointOrder* order)
{
    BAPStatement* plan = bot.getCurrentPlan();
    if (!plan || plan->getTag() != getTag() || !order)
        return nullptr;
    // A held order keeps its plan even when the target has changed. The flag stays set in that
    // case, so the change is noticed after the hold ends.
    if (!bot.needsNewPlan() && (!order->hasTargetChanged() || order->isHeld()))
        return plan;
    // The wrapper is what remembers where the running plan is going. A plan without one cannot be
    // compared with the new waypoint.
    auto* wrapper = dynamic_cast<MoveToWrapper*>(plan);
    if (!wrapper)
        return nullptr;
    // Cleared before the comparison, so the change counts as handled whether the plan is kept or
    // replaced.
    order->clearTargetChanged();
    math::Vec3 next;
    if (order->getKind() == WOKPatrol && order->getCurrentWaypoint(next)) {
        // A patrol carries on with its plan if the next waypoint lies close to the old
        // destination. With a move value of 5 the limit is 20, compared as 400 with the squared
        // flat distance. Routes do not get this allowance.
        const float limit = 4.0f * patterns::moveValue(bot);
        if (flatDistanceSquared(next, wrapper->getPosition()) <= limit * limit)
            return plan;
    }
    return nullptr;
}

// ---- On foot.

BAPStatement* BBPGotoWaypointInfantery::buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                                                 const math::Vec3& destination)
{
    if (order.getKind() != WOKRoute && order.getKind() != WOKPatrol)
        return nullptr;
    const int tag = getTag();
    const float m = patterns::moveValue(bot);
    // The soldier first turns his attention to the destination and then walks. The wrapper records
    // the destination for keepWhileOnTarget.
    return new MoveToWrapper(destination,
                             serial(tag, {focusOn(own, destination, tag),
                                          moveFinding(bot, own, destination, m, nullptr,
                                                      order.getArrivalRadius(), tag)}),
                             tag);
}

// ---- Ground vehicles.

BAPStatement* BBPGotoWaypoint2d::buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                                          const math::Vec3& destination)
{
    const bool route = order.getKind() == WOKRoute;
    if (!route && order.getKind() != WOKPatrol)
        return nullptr;
    const int tag = getTag();
    const float m = patterns::moveValue(bot);
    // A vehicle that can look independently of its driving watches the path 20 ahead, while the
    // others focus on the destination. The cast gives both branches of the choice a common type.
    BAPStatement* look = patterns::hasSeparateLookControl(&own)
                             ? static_cast<BAPStatement*>(new BAPALookAlongPath(20.0f, tag))
                             : focusOn(own, destination, tag);
    // Routes end within half the arrival radius, patrols within the whole.
    const float radius = route ? 0.5f * order.getArrivalRadius() : order.getArrivalRadius();
    BAPStatement* inner = parallel(tag, kAll, {look, moveFinding(bot, own, destination, m, nullptr, radius, tag)});
    BAPStatement* flares = new BAPAUseFlareOnMissileLock(bot, kFlareMask, tag);
    // A route resets the controls as a step of its own before anything else starts. A patrol goes
    // straight into the move.
    if (route) {
        BAPSerial* steps = BAPSerial::BAPSerialEx(tag, true, -1);
        steps->addStatement(new BAPAResetControls(true, true, true, tag));
        steps->addStatement(parallel(tag, kAll, {flares, inner}));
        return new MoveToWrapper(destination, steps, tag);
    }
    return new MoveToWrapper(destination, parallel(tag, kAll, {flares, inner}), tag);
}

// ---- Boats.

BAPStatement* BBPGotoWaypointBoat::keepRunningPlan(Bot& bot, WaypointOrder* order)
{
    // Stricter than keepWhileOnTarget: a changed target ends the plan however near the new
    // waypoint is, and a held order makes no difference.
    BAPStatement* plan = bot.getCurrentPlan();
    if (plan && order && !bot.needsNewPlan() && plan->getTag() == getTag() && !order->hasTargetChanged())
        return plan;
    // Cleared on each rebuild, whatever caused it. Otherwise the flag would still be set at the
    // next call and the fresh plan would be dropped again.
    if (order)
        order->clearTargetChanged();
    return nullptr;
}

BAPStatement* BBPGotoWaypointBoat::buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                                            const math::Vec3& destination)
{
    const bool patrol = order.getKind() == WOKPatrol;
    if (!patrol && order.getKind() != WOKRoute)
        return nullptr;
    const int tag = getTag();
    const float s = orderSpeed(order, own);
    // The patrol's turning radius grows with the boat: an extent of 5 gives 20.
    const float r = 4.0f * patterns::extentOf(plan::ownHandle(bot));
    // A boat that looks with inputs of its own keeps looking ahead.
    BAPStatement* look = nullptr;
    if (patterns::hasSeparateLookControl(&own))
        look = new BAPALookAtOwnHeading(plan::ownHandle(bot), kLookTolerance, new BAPConditionFalse(),
                                        patterns::lookControls(&own), tag);
    const float arrival = order.getArrivalRadius();
    // The look gets a constant false condition and so has no end of its own. Combining with kAny
    // lets the route finish when the move does.
    if (!patrol) {
        BAPStatement* move = moveFinding(bot, own, destination, s, nullptr, arrival, tag);
        return new MoveToWrapper(destination, look ? parallel(tag, kAny, {move, look}) : move, tag);
    }
    // A patrol leg ends inside a flat circle, whose radius is the larger of r and the arrival
    // radius: 20 and 10 give 20. Height is left out, and the controls are reset once the leg is
    // over.
    BAPCondition* there =
        BAPConditionPosition::BAPConditionPosition2d(math::Vec2(destination.x, destination.z), std::max(r, arrival));
    BAPStatement* move = moveFinding(bot, own, destination, s, there, arrival, tag);
    return new MoveToWrapper(
        destination, serial(tag, {parallel(tag, kAny, {move, look}), new BAPAResetControls(true, true, true, tag)}),
        tag);
}

// ---- Aircraft.

BAPStatement* BBPGotoWaypoint3d::keepRunningPlan(Bot& bot, WaypointOrder* order)
{
    // A request for a new plan deletes the running one at once, whether the aircraft is flying or
    // not.
    if (bot.needsNewPlan()) {
        deleteRunningPlan(bot);
        return nullptr;
    }
    // A changed target counts only in the air. On the ground the flag stays set and the plan goes
    // on, so waiting for passengers is not restarted, and the change takes effect after take-off.
    if (bot.isAirborne() && order && order->hasTargetChanged()) {
        order->clearTargetChanged();
        deleteRunningPlan(bot);
        return nullptr;
    }
    BAPStatement* plan = bot.getCurrentPlan();
    return plan && plan->getTag() == getTag() ? plan : nullptr;
}

BAPStatement* BBPGotoWaypoint3d::buildFor(Bot& bot, WaypointOrder& order, const ObjectInformation& own,
                                          const math::Vec3& destination)
{
    const int kind = order.getKind();
    if (kind != WOKMoveTo && kind != WOKPatrol3d)
        return nullptr;
    const int tag = getTag();
    const float s = orderSpeed(order, own);
    const float r = 4.0f * patterns::extentOf(plan::ownHandle(bot));
    BAPStatement* flares = new BAPAUseFlareOnMissileLock(bot, kFlareMask, tag);
    // The kind test is what makes the cast to PatrolOrder3d valid. The patrol flies to the
    // waypoint as given, with the order's own height parameter, and no terrain is sampled.
    if (kind == WOKPatrol3d) {
        const float height = static_cast<const PatrolOrder3d&>(order).getHeightParameter();
        return parallel(tag, kAll,
                        {new BAPAResetControls(true, true, true, tag), flares,
                         moveTo(bot, own, destination, s, new BAPConditionPosition(destination, r), height, tag)});
    }
    math::Vec3 target = destination;
    // The waypoint's height is replaced by the highest ground found around it, or its own height
    // if that is greater, plus the clearance. Both arrival conditions below use this raised point.
    target.y = maxHeightAround(destination) + kHeightAboveTerrain;
    BAPSerial* steps = serial(tag, {new BAPAResetControls(true, true, true, tag)});
    // On the ground the aircraft holds its place while passengers board.
    if (!bot.isAirborne()) {
        // The place held is the position at the time the plan is built, kept at speed 3. The loop
        // around it ends with the passenger condition, and the series then goes on to the flight.
        BAPStatement* hold = moveTo(bot, own, own.getPosition(), 3.0f, new BAPConditionPosition(target, 0.5f), 0.0f, tag);
        steps->addStatement(BAPWhile::BAPWhileEx(new BAPConditionWaitForPassengers(10.0, false), hold, false, tag));
    }
    // A helicopter has to come within 2 of the target. Other aircraft get the radius based on
    // their size, for instance 20 for an extent of 5.
    const bool helicopter = (own.getTypes() & informationTypeBit(ITHelicopter)) != 0;
    steps->addStatement(parallel(tag, kAll,
                        {new BAPAResetControls(true, true, true, tag), flares,
                         moveTo(bot, own, target, s, new BAPConditionPosition(target, helicopter ? 2.0f : r),
                                kHeightAboveTerrain, tag)}));
    return steps;
}

// Takes random points in a ring around the centre, so the result can differ between calls and a
// narrow peak can be missed. It is never below the centre's own height: with a centre at 20 and
// samples of 28 and 35 it is 35.
float BBPGotoWaypoint3d::maxHeightAround(const math::Vec3& centre)
{
    float height = centre.y;
    AIRandomGenerator* random = aiRandom();
    const AerialHeightMap* map = aerialHeightMap();
    for (int i = 0; i < kSamples; ++i) {
        // Without a random generator all samples fall on the same point, at angle 0 and the
        // nearest distance. Without a height map the centre's height is returned.
        const float angle = random ? random->nextFloatInRange(0.0f, 2.0f * kPi) : 0.0f;
        const float distance = random ? random->nextFloatInRange(kNearestSample, kFarthestSample) : kNearestSample;
        if (!map)
            continue;
        const float ground = map->getHeight(centre.x + distance * std::sin(angle), centre.z + distance * std::cos(angle));
        if (ground > height)
            height = ground;
    }
    return height;
}

// ---- Names.

BehaviourPatternWithValue* makeMovementPattern(const std::string& typeName, int behaviourIndex)
{
    // The name must match exactly, including case. The caller receives a newly allocated pattern,
    // or null for an unknown name.
    const int slots = behaviourSlotCount();
    if (typeName == "BBPGotoWaypoint2d")
        return new BBPGotoWaypoint2d(behaviourIndex, slots);
    if (typeName == "BBPGotoWaypointBoat")
        return new BBPGotoWaypointBoat(behaviourIndex, slots);
    if (typeName == "BBPGotoWaypoint3d")
        return new BBPGotoWaypoint3d(behaviourIndex, slots);
    if (typeName == "BBPGotoWaypointInfantery")
        return new BBPGotoWaypointInfantery(behaviourIndex, slots);
    return nullptr;
}

bool isMovementPatternName(const std::string& typeName)
{
    // These must stay the same four names that makeMovementPattern handles, or a name accepted
    // here would yield no pattern.
    return typeName == "BBPGotoWaypoint2d" || typeName == "BBPGotoWaypointBoat" ||
           typeName == "BBPGotoWaypoint3d" || typeName == "BBPGotoWaypointInfantery";
}

} // namespace ai
