/*
 * Builds short evasive moves for soldiers, ground vehicles and aircraft that are about to hit
 * something or are stuck. setAvoidTarget stores what to avoid in the bot's slot and marks a
 * changed target; buildPlan then keeps the running plan or starts a fresh one, which clears that
 * mark. Each variant picks one escape point from positions and velocities and moves there until a
 * time limit passes or the point is reached. The limit comes from the stored value, except for a
 * stuck soldier, who uses the time his destination has left. A factory at the end creates the
 * variants by type name.
 */
#include "AI/AIBotBehaviourPattern/AvoidancePatterns.h"

#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

// sin 20 degrees: the course difference the aircraft test allows.
constexpr float kSideTestLimit = 0.34202014f;
// Sine and cosine of 45 degrees, so a turned vector keeps its length to within the rounding.
constexpr float kTurn = 0.7071f;

// An exact test: a velocity that is tiny but not zero still counts as a course.
bool isZero(const math::Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// (x, z) scaled to length 1; zero for a zero-length vector.
math::Vec2 flatUnit(float x, float z)
{
    // The second component holds the world's z, so callers write v.y back into a z coordinate.
    math::Vec2 v(x, z);
    v.normalize();
    return v;
}

// The condition that ends an avoidance move: after the time, or once the
// bot is at the point.
BAPCondition* timeOrThere(double seconds, BAPCondition* there)
{
    auto* either = new BAPConditionOr();
    // A time that is not finite becomes 0, so that a bad stored value cannot keep the move running
    // on its time limit.
    either->addCondition(new BAPConditionTime(std::isfinite(seconds) ? seconds : 0.0, false, false));
    either->addCondition(there);
    return either;
}

} // namespace

BBPAvoidCollision::BBPAvoidCollision(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // While this constructor runs, the call binds to this class's version, even when a derived
    // pattern is being built.
    growArrays(static_cast<std::size_t>(getSlotCount()));
}

// The five arrays keep the same length, since one slot number indexes them all. New slots start
// with the changed mark set, so the first target leads to a new plan even if its handle is the
// default -1.
void BBPAvoidCollision::growArrays(std::size_t count)
{
    if (count <= m_avoidHandles.size())
        return;
    m_avoidHandles.resize(count, -1);
    m_avoidVectors.resize(count);
    m_avoidValues.resize(count, 0.0f);
    m_contactPoints.resize(count);
    m_targetChanged.resize(count, 1);
}

// Activates the pattern first, even for a bot that turns out to have no slot; only the storing
// depends on the slot.
void BBPAvoidCollision::setAvoidTarget(Bot& bot, const math::Vec3& contactPoint, int handle,
                                       const math::Vec3& relativeVelocity, float value)
{
    activateFor(bot);
    const int s = slot(bot);
    if (s < 0)
        return;
    m_contactPoints[s] = contactPoint;
    // The mark is only ever set here, not cleared. Handle 7 reported twice leaves the running plan
    // alone, while a change from 7 to 9 forces a new one. The vector, value and contact point are
    // refreshed in both cases, but a plan that is kept goes on with the numbers it was built from.
    if (m_avoidHandles[s] != handle)
        m_targetChanged[s] = 1;
    m_avoidHandles[s] = handle;
    m_avoidVectors[s] = relativeVelocity;
    m_avoidValues[s] = value;
}

int BBPAvoidCollision::getAvoidHandle(const Bot& bot) const
{
    const int s = slot(bot);
    // -1 is also a legitimate stored value: the infantry plan takes it to mean that the bot is
    // stuck and no object is involved.
    return s >= 0 ? m_avoidHandles[s] : -1;
}

math::Vec3 BBPAvoidCollision::getAvoidVector(const Bot& bot) const
{
    const int s = slot(bot);
    return s >= 0 ? m_avoidVectors[s] : math::Vec3();
}

float BBPAvoidCollision::getAvoidValue(const Bot& bot) const
{
    const int s = slot(bot);
    return s >= 0 ? m_avoidValues[s] : 0.0f;
}

math::Vec3 BBPAvoidCollision::getContactPoint(const Bot& bot) const
{
    const int s = slot(bot);
    return s >= 0 ? m_contactPoints[s] : math::Vec3();
}

BAPStatement* BBPAvoidCollision::keepRunningPlan(Bot& bot) const
{
    // A plan is kept only if it carries this pattern's tag, the pattern is still active for the
    // bot and the target has not changed since the plan was started.
    BAPStatement* running = bot.getCurrentPlan();
    const int s = slot(bot);
    // (A bot made to choose afresh has its running plan deleted before it
    // asks, so nothing is kept then.)
    if (!running || s < 0 || !isActiveFor(bot) || running->getTag() != getTag() || m_targetChanged[s] != 0)
        return nullptr;
    return running;
}

// Clears the changed mark before it is known whether a plan can be built. A failed attempt is
// still repeated, because keepRunningPlan finds no running plan to return.
bool BBPAvoidCollision::startFreshPlan(Bot& bot)
{
    clearForNewPlan(bot);
    const int s = slot(bot);
    if (s >= 0)
        m_targetChanged[s] = 0;
    return isActiveFor(bot);
}

const ObjectInformation* BBPAvoidCollision::storedMover(const Bot& bot) const
{
    const ObjectInformation* other = plan::object(getAvoidHandle(bot));
    // Without mobile information the object is treated as absent, which stops the vehicle and
    // aircraft plans.
    return other && other->getMobile() ? other : nullptr;
}

bool BBPAvoidCollision::startAgainstMover(Bot& bot, const ObjectInformation*& own, const ObjectInformation*& other)
{
    // Both pointers are emptied first, so they are null on the early return. On true both are set
    // and the caller may use them unchecked.
    own = nullptr;
    other = nullptr;
    if (!startFreshPlan(bot))
        return false;
    own = plan::ownObject(bot);
    other = storedMover(bot);
    return own && other;
}

// ---- On foot.

BAPStatement* BBPAvoidCollisionInfantery::buildPlan(Bot& bot)
{
    if (BAPStatement* kept = keepRunningPlan(bot))
        return kept;
    if (!startFreshPlan(bot))
        return nullptr;
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return nullptr;
    const math::Vec3 position = own->getPosition();

    // 1. What to step away from and how far.
    const int handle = getAvoidHandle(bot);
    // Stays null when the bot is stuck; the choice of the step point below depends on that.
    const ObjectInformation* other = nullptr;
    math::Vec3 target;
    float length = kStepFromObject;
    double remaining = 0.0;
    if (handle == -1) {
        // The destination the bot recently headed for takes the place of the object, and the time
        // it has left becomes the length of the move.
        const PathFollower* follower = bot.getPathFollower();
        if (!follower || !follower->getRecentDestination(target, remaining))
            return nullptr;
        length = kStepWhenStuck;
    } else {
        other = plan::object(handle);
        if (!other)
            return nullptr;
        target = other->getPosition();
    }
    // 2. The side.
    AIRandomGenerator* random = aiRandom();
    // Matters only where candidates are tried in turn below: it decides which side comes first.
    // Without a generator the value is 0 and the side -1.
    const float side = (random ? random->nextFloat() : 0.0f) <= 0.5f ? -1.0f : 1.0f;

    // 3. The step point on the mesh; none: no plan.
    math::Vec3 step;
    bool found = false;
    // Without an object or a contact point, tries straight back, then one side, then the other,
    // and takes the first that projects onto the mesh. From the origin with the target at z = 5
    // the direction is (0, 1), so back is z = -length and aside is x = +length.
    if (!other || isZero(getContactPoint(bot))) {
        const math::Vec2 d = flatUnit(target.x - position.x, target.z - position.z);
        const math::Vec3 away(position.x - d.x * length, position.y, position.z - d.y * length);
        const math::Vec3 aside(d.y * length, 0.0f, -d.x * length);
        for (const math::Vec3& candidate : {away, position + aside * side, position - aside * side}) {
            if (patterns::projectOntoMesh(bot, candidate, step)) {
                found = true;
                break;
            }
        }
    } else {
        // With a contact point, the bot leaves the other's track at right angles. A standing
        // object has no course, so its forward axis serves instead.
        math::Vec3 course = patterns::velocityOf(*other);
        if (isZero(course))
            course = other->getForwardAxis();
        const math::Vec2 across = flatUnit(course.z, -course.x);
        const math::Vec3 offset(across.x * length, 0.0f, across.y * length);
        const math::Vec3 q = position - other->getPosition();
        // Steps to the side of the track the bot is already on, so it does not cross in front. For
        // a course along +z the offset points to +x: a bot at x = 1 relative to the other goes
        // further to +x, one at x = -1 to -x. Only this one candidate is tried.
        const math::Vec3 candidate = math::Vec3::dot(q, offset) > 0.0f ? position + offset : position - offset;
        found = patterns::projectOntoMesh(bot, candidate, step);
    }
    if (!found)
        return nullptr;

    // 4. Step there for the stored time (or the time the stuck destination
    // has left), the view kept on the step point.
    const int tag = getTag();
    const float speed = patterns::maxSpeed(own);
    const std::uint64_t drive = patterns::driveControls(own);
    const double seconds = handle == -1 ? remaining : static_cast<double>(getAvoidValue(bot));
    // Arrival is tested in the ground plane within 2.0, so a height difference between bot and
    // mesh point does not matter. The first statement is allocated here, after the checks, so the
    // early returns above have nothing to free.
    auto* move = new BAPAMoveToDirect(
        bot, step, speed, speed,
        timeOrThere(seconds, BAPConditionPosition::BAPConditionPosition2d(math::Vec2(step.x, step.z), 2.0f)),
        patterns::lowWord(drive), patterns::highWord(drive), tag);
    move->setLook(bot, true, step, -1);
    BAPParallel* together = BAPParallel::BAPParallelWithMode(tag, true, -1, false);
    together->addStatement(new BAPAOverrideSensingAgent());
    together->addStatement(move);
    together->addStatement(new BAPAMergeSoldierInputs(tag));
    // A serial, because the turn lock has to be on before the move starts and may be released only
    // after the move has ended.
    auto* plan = new BAPSerial(tag, -1);
    plan->addStatement(new BAPAICTurnLock(true));
    plan->addStatement(together);
    plan->addStatement(new BAPAICTurnLock(false));
    plan->setOwner(this);
    return plan;
}

// ---- Ground vehicles.

BAPStatement* BBPAvoidCollision2d::buildPlan(Bot& bot)
{
    if (BAPStatement* kept = keepRunningPlan(bot))
        return kept;
    const ObjectInformation* own = nullptr;
    const ObjectInformation* other = nullptr;
    if (!startAgainstMover(bot, own, other))
        return nullptr;
    const math::Vec3 ownPosition = own->getPosition();
    const math::Vec3 otherPosition = other->getPosition();

    // 1. The side to pass on. A standing vehicle heads along its forward
    // axis.
    math::Vec3 heading = patterns::velocityOf(*own);
    if (isZero(heading))
        heading = own->getForwardAxis();
    const math::Vec3 otherVelocity = patterns::velocityOf(*other);
    const float dx = otherPosition.x - ownPosition.x;
    const float dz = otherPosition.z - ownPosition.z;
    float side;
    // A slow or standing vehicle, up to 5 in the ground plane, is judged by the side of the
    // heading it lies on; a faster one by whether it is ahead or behind. With heading (0, 10) and
    // the other at (3, 20), the first test gives 0 * 20 - 10 * 3 = -30, so side is 1.
    if (std::sqrt(otherVelocity.x * otherVelocity.x + otherVelocity.z * otherVelocity.z) <= 5.0f)
        side = heading.x * dz - heading.z * dx < 0.0f ? 1.0f : -1.0f;
    else
        side = heading.x * dx + heading.z * dz > 0.0f ? 1.0f : -1.0f;

    // 2. The point beside the other, on the mesh; off the mesh a point just
    // right of the bot.
    if (!patterns::hasPathMap(bot))
        return nullptr;
    const math::Vec3 right = own->getTransform().getRow(0);
    // The distance from the other's position is the sum of both extents: 3 and 4 place the point 7
    // to its side.
    const float spacing = patterns::extentOf(plan::ownHandle(bot)) + patterns::extentOf(getAvoidHandle(bot));
    math::Vec3 step;
    if (!patterns::projectOntoMesh(bot, otherPosition + right * (side * spacing), step))
        step = ownPosition + right * 0.1f;
    if (!math::isFiniteVector(step))
        return nullptr;

    // 3. Honk at a friend a player drives, then steer past.
    const int tag = getTag();
    auto* plan = new BAPSerial(tag, -1);
    // The horn goes in ahead of the move because the serial runs its steps in order. If one of the
    // three tests fails, the plan consists of the move alone.
    if ((own->getTypes() & informationTypeBit(ITHasCarHorn)) != 0 && own->getSide() == other->getSide() &&
        other->getPlayerId() != -1)
        plan->addStatement(new BAPAHonkHorn(getAvoidHandle(bot), tag));
    const float speed = patterns::maxSpeed(own);
    const std::uint64_t drive = patterns::driveControls(own);
    // The stored value is stretched by half: 2 gives a limit of 3 seconds.
    auto* move = new BAPAMoveToDirect(bot, step, speed, speed,
                                      timeOrThere(1.5 * getAvoidValue(bot), new BAPConditionPosition(step, 1.0f)),
                                      patterns::lowWord(drive), patterns::highWord(drive), tag);
    plan->addStatement(move);
    plan->setOwner(this);
    return plan;
}

// ---- Aircraft.

BAPStatement* BBPAvoidCollision3d::buildPlan(Bot& bot)
{
    if (BAPStatement* kept = keepRunningPlan(bot))
        return kept;
    const ObjectInformation* own = nullptr;
    const ObjectInformation* other = nullptr;
    if (!startAgainstMover(bot, own, other))
        return nullptr;
    const math::Vec3 p1 = own->getPosition();
    const math::Vec3 p2 = other->getPosition();
    const math::Vec3 v1 = patterns::velocityOf(*own);
    const math::Vec3 v2 = patterns::velocityOf(*other);
    // The stored value serves twice here: it scales the change of height and sets the time limit
    // of the move.
    const float t = getAvoidValue(bot);
    const math::Vec2 delta(p2.x - p1.x, p2.z - p1.z);
    auto dot = [](const math::Vec2& a, const math::Vec2& b) { return a.x * b.x + a.y * b.y; };

    // 1. The own course turned 45 degrees either way, and at right angles.
    const math::Vec2 turnedLeft(kTurn * (v1.x - v1.z), kTurn * (v1.x + v1.z));
    const math::Vec2 turnedRight(kTurn * (v1.x + v1.z), kTurn * (v1.z - v1.x));
    const math::Vec2 normal(v1.z, -v1.x);

    // 2. Courses within 20 degrees of crossing at right angles: turn away
    // from the other's side; otherwise turn and slow down.
    const math::Vec2 otherCourse = flatUnit(v2.x, v2.z);
    const math::Vec2 normalUnit = flatUnit(normal.x, normal.y);
    math::Vec2 offset = turnedLeft;
    bool fullSpeed = false;
    // The product with the normal is small when the other flies nearly along the own course, in
    // the same or the opposite direction, and also when it has no horizontal velocity. A course
    // straight across gives 1 or -1 and keeps the defaults: the left turn at reduced speed.
    if (std::fabs(dot(otherCourse, normalUnit)) <= kSideTestLimit) {
        // An aircraft on the normal's side sends the bot left, one on the other side or dead ahead
        // sends it right.
        offset = dot(delta, normal) <= 0.0f ? turnedRight : turnedLeft;
        // Full speed only if the other lies ahead of neither turned course, which means it is
        // behind the bot.
        fullSpeed = dot(delta, turnedLeft) <= 0.0f && dot(delta, turnedRight) <= 0.0f;
    }

    // 3. Below an aircraft that is as high or higher, else above it.
    const float ownHeight = own->getHeightAboveGround();
    const float otherHeight = other->getHeightAboveGround();
    // With t = 3, an own height of 50 and the other at 60 the result is 50 - 6 = 44; with the
    // other at 40 it is 56.
    const float height = otherHeight >= ownHeight ? ownHeight - 2.0f * t : ownHeight + 2.0f * t;
    const math::Vec3 escape(p1.x + offset.x, height, p1.z + offset.y);
    if (!math::isFiniteVector(escape))
        return nullptr;

    // 4, 5.
    const float speed = patterns::maxSpeed(own) * (fullSpeed ? 1.0f : 0.3f);
    const std::uint64_t drive = patterns::driveControls(own);
    // Ends after 1.1 times the stored value, 3.3 seconds for 3, or within 5.0 of the escape point.
    auto* plan = new BAPAMoveTo(bot, escape, speed, speed,
                                timeOrThere(1.1 * t, new BAPConditionPosition(escape, 5.0f)),
                                patterns::lowWord(drive), patterns::highWord(drive), 30.0f, getTag());
    plan->setOwner(this);
    return plan;
}

// ---- Names.

BBPAvoidCollision* makeAvoidancePattern(const std::string& typeName, int behaviourIndex)
{
    // Returns a newly allocated pattern that the caller has to take over, or null for an unknown
    // name.
    const int slots = behaviourSlotCount();
    if (typeName == "BBPAvoidCollision2d")
        return new BBPAvoidCollision2d(behaviourIndex, slots);
    if (typeName == "BBPAvoidCollision3d")
        return new BBPAvoidCollision3d(behaviourIndex, slots);
    if (typeName == "BBPAvoidCollisionInfantery")
        return new BBPAvoidCollisionInfantery(behaviourIndex, slots);
    return nullptr;
}

bool isAvoidancePatternName(const std::string& typeName)
{
    // Has to list the same names as makeAvoidancePattern, or a name accepted here would yield no
    // pattern there. The base name BBPAvoidCollision is not among them.
    return typeName == "BBPAvoidCollision2d" || typeName == "BBPAvoidCollision3d" ||
           typeName == "BBPAvoidCollisionInfantery";
}

} // namespace ai
