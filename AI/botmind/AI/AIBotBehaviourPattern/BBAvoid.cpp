#include "AI/AIBotBehaviourPattern/BBAvoid.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/AvoidancePatterns.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

bool predictContact(const math::Vec3& p, const math::Vec3& v, float lookAhead, float radius, math::Vec3& point,
                    float& time)
{
    // 1. Hardly moving against each other: no contact.
    const float speedSquared = v.lengthSquared();
    if (!(speedSquared >= 1e-6f) || !std::isfinite(speedSquared))
        return false;
    // 2. The time of closest approach; behind the bot: none.
    const float closest = -math::Vec3::dot(p, v) / speedSquared;
    if (!(closest >= 0.0f))
        return false;
    // 3. Closest approach outside the contact radius: none.
    const math::Vec3 c = p + v * closest;
    const float reach = 1.5f * radius * radius;
    const float missSquared = c.lengthSquared();
    if (!(missSquared < reach))
        return false;
    // 4. The time the contact radius is reached.
    const float t = closest - std::sqrt(std::fabs(missSquared - reach)) / std::sqrt(speedSquared);
    if (!(t <= lookAhead) || !(t >= 0.0f))
        return false;
    // 5.
    point = p + v * t;
    if (!math::isFiniteVector(point))
        return false;
    time = t;
    return true;
}

namespace {

// The position the object is measured from: the point where it meets the
// ground (its physical reference point, which the game gives in the world,
// as the landing craft's arrival test reads it), or its position when it
// touches no ground. (Taken as an offset in the object's frame it would be
// added to the position once more, doubling the distance from the origin.)
math::Vec3 referencePosition(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    math::Vec3 ground;
    if (physical && physical->getReferencePoint(ground) && math::isFiniteVector(ground))
        return ground;
    return object.getPosition();
}

math::Vec3 moverVelocity(const ObjectInformation& object)
{
    const MobileInformation* mobile = object.getMobile();
    return mobile ? mobile->getVelocity() : math::Vec3();
}

// A handle replaced by the handle of the vehicle its object sits in.
int vehicleOrSelf(int handle, int side)
{
    const ObjectInformation* object = plan::object(handle);
    if (!object)
        return handle;
    const int vehicle = object->getVehicleHandle(side);
    return vehicle != -1 ? vehicle : handle;
}

bool carries(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

} // namespace

BBAvoid::BBAvoid(int index, int evaluationLevel, BBPAvoidCollision* pattern, UrgencyCurve* curve,
                 BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

BBPAvoidCollision& BBAvoid::avoidPattern() const
{
    return *static_cast<BBPAvoidCollision*>(getPattern());
}

float BBAvoid::evaluateUrgency(Bot& bot, bool full, float scale)
{
    // 1. The cheap pass.
    if (!full) {
        setReplan(bot, false);
        if (getPattern()->isActiveFor(bot))
            return getUrgency(bot);
        getPattern()->deactivateFor(bot);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    static const std::vector<int> kNone;
    const PathFollower* follower = bot.getPathFollower();
    return evaluateAmong(bot, follower ? follower->getNearbyObjects() : kNone, scale);
}

float BBAvoid::evaluateAmong(Bot& bot, const std::vector<int>& nearby, float scale)
{
    BBPAvoidCollision& pattern = avoidPattern();
    // 2. The bot's object and the vehicle it is part of.
    const int previousTarget = getTarget(bot);
    const int side = plan::sideOf(bot);
    const int ownHandle = plan::ownHandle(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    const MobileInformation* ownMobile = own ? own->getMobile() : nullptr;
    if (!ownMobile)
        return dropWork(bot);
    const int ownVehicle = own->isVehicle() ? ownHandle : own->getVehicleHandle(side);

    // 3. Own values.
    const math::Vec3 ownPosition = referencePosition(*own);
    float ownExtent = own->getCollisionRadius();
    if (!std::isfinite(ownExtent))
        ownExtent = 0.0f;
    const math::Vec3 ownVelocity = ownMobile->getVelocity();
    float lookAhead = ownMobile->getMobileValueC();
    const int pose = own->getSoldierPose();
    if (pose == 3)
        lookAhead *= 2.0f;
    else if (pose == 2)
        lookAhead *= 1.5f;

    // 4. The bot's targets are not in its way.
    const int ignored[3] = {vehicleOrSelf(bot.getTarget(), side), vehicleOrSelf(bot.getAssociatedObjectA(), side),
                            vehicleOrSelf(bot.getAssociatedObjectB(), side)};
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    const bool pushesThrough = weapon && weapon->getWeaponType() == 5;
    const float lowHealth = BotManager::getVehicleHealthThreshold();
    const bool ownSoldier = carries(*own, ITSoldier);

    // 5. Rate every object near the bot.
    float sum = 0.0f;
    float best = 0.0f;
    for (const int handle : nearby) {
        const ObjectInformation* other = plan::object(handle);
        // Soldiers and objects without Physical information are not in the
        // way (the cheap tests first).
        if (!other || handle == ownHandle || carries(*other, ITSoldier))
            continue;
        const PhysicalInformation* physical = other->getPhysical();
        if (!physical)
            continue;
        if (std::find(std::begin(ignored), std::end(ignored), handle) != std::end(ignored))
            continue;
        if (ownVehicle != -1 &&
            (other->getOwnerVehicleHandle(side) == ownVehicle || other->getVehicleHandle(side) == ownVehicle))
            continue;
        // The vehicle patterns build no plan against an object without
        // Mobile information: rated, such an object (a fallen crate, a
        // rock) would hold a vehicle's bot still in its reach for ever,
        // Avoid outranking every other choice with nothing to do. A soldier
        // steps away from it.
        if (!ownSoldier && !other->getMobile())
            continue;
        const math::Vec3 p = referencePosition(*other) - ownPosition;
        if (!math::isFiniteVector(p))
            continue;
        float extent = physical->getCollisionRadius();
        if (!std::isfinite(extent))
            extent = 0.0f;
        // Static case: an obstacle, or a wreck by its health, pushes the bot
        // away from it while within its reach. The health is read only where
        // it decides something: within reach, or for a course that meets the
        // bot's (a wreck out of reach is left alone).
        const float distanceSquared = p.lengthSquared();
        const float reach = std::max(extent, std::min(10.0f, extent + 4.0f));
        const bool withinReach = distanceSquared < reach * reach;
        const bool obstacleKind = !pushesThrough && carries(*other, ITObstacle);
        if (obstacleKind || (!pushesThrough && withinReach && physical->getHealthShare() < lowHealth)) {
            if (withinReach && math::isFiniteVector(moverVelocity(*other) - ownVelocity)) {
                const float distance = std::sqrt(distanceSquared);
                sum += kStaticRating;
                best = kStaticRating;
                setTarget(bot, handle);
                pattern.setAvoidTarget(bot, math::Vec3(), handle, math::Vec3(),
                                       std::max(1.0f, (reach - distance) * 0.2f + 0.5f));
            }
            continue;
        }
        // Dynamic case: dodge a mover whose course meets the bot's. One
        // nearer than 3 m is not rated (which takes in the 2 m within which
        // no contact is predicted), so its course is not worked out.
        if (distanceSquared < kMinRatedDistanceSquared)
            continue;
        const math::Vec3 v = moverVelocity(*other) - ownVelocity;
        if (!math::isFiniteVector(v))
            continue;
        const float radius = (extent + ownExtent) * 0.6f;
        math::Vec3 contact;
        float time = 0.0f;
        if (!predictContact(p, v, lookAhead, radius, contact, time))
            continue;
        if (!withinReach && !pushesThrough && physical->getHealthShare() < lowHealth)
            continue;
        const float threat = patterns::threatValue(*other);
        const float divisor = time < kContactTimeFloor ? 1.0f : std::sqrt(distanceSquared);
        const float rating = v.length() * threat / divisor;
        if (!std::isfinite(rating))
            continue;
        sum += rating;
        if (rating > best) {
            best = rating;
            setTarget(bot, handle);
            pattern.setAvoidTarget(bot, contact, handle, v, time);
        }
    }

    // 6. Something to avoid.
    if (sum != 0.0f) {
        sum *= patterns::requestFactor(bot, getIndex());
        const double now = plan::now();
        if (ownSoldier && now - bot.getContactQueryTime() < 5.0)
            sum *= 2.0f;
        setUrgency(bot, sum * scale);
        setReplan(bot, getTarget(bot) != previousTarget);
        return getUrgency(bot);
    }
    // 7. Stuck: the path follower got a destination moments ago.
    math::Vec3 destination;
    double remaining = 0.0;
    const PathFollower* follower = bot.getPathFollower();
    if (follower && follower->getRecentDestination(destination, remaining)) {
        pattern.setAvoidTarget(bot, math::Vec3(), -1, math::Vec3(), 0.0f);
        setUrgency(bot, kStuckUrgency);
        return kStuckUrgency;
    }
    // 8. Nothing.
    setReplan(bot, pattern.isActiveFor(bot));
    pattern.deactivateFor(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

bool BBAvoid::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

namespace {

class AvoidBuilder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        BBPAvoidCollision* pattern = makeAvoidancePattern(patternTypeName, index);
        if (!pattern)
            return nullptr;
        return new BBAvoid(index, evaluationLevel, pattern, curve, std::move(modifiers), behaviourSlotCount());
    }
    bool accepts(const std::string& patternTypeName) const override
    {
        return isAvoidancePatternName(patternTypeName);
    }
};

} // namespace

std::unique_ptr<BehaviourBuilder> makeAvoidBuilder()
{
    return std::make_unique<AvoidBuilder>();
}

} // namespace ai
