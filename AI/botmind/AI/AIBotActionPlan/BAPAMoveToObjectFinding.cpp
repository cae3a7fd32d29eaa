/*
 * Steers a bot along a planned path to an object that may move, sit in a vehicle or be too close.
 * Each computeSteering call resolves the target's vehicle, decides whether the path is still good,
 * calls plan if not, and then asks the follower for the next point. plan picks the target or a
 * point beside it and leaves its choice in m_target, m_detour and m_follow, which later calls
 * read. Once m_follow is false, steering fails on every later call. The look target is updated
 * after steering, and the end test comes last because it restarts the follower.
 */
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/MarkedAreas.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

namespace {

// Seconds between plans that are not forced.
constexpr double kReplanInterval = 1.0;
// A soldier target faster than this (horizontally) is passed beside its
// motion.
constexpr float kMovingSoldier = 1.5f;
// A point beside the target whose free segment is cut short is pulled back
// to this share of it.
constexpr float kFreeShare = 0.98f;
// The look target becomes the target once it is nearer along the path than
// its radius plus this.
constexpr float kLookReach = 30.0f;

// The types are a bit set, so one object can answer true for several of them.
bool hasType(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

// The fallback covers both a missing Physical component and a radius that is infinite or not a
// number. A negative radius loses its sign.
float physicalRadius(const ObjectInformation& object, float fallback)
{
    const PhysicalInformation* physical = object.getPhysical();
    if (!physical)
        return fallback;
    const float r = physical->getCollisionRadius();
    return std::isfinite(r) ? std::fabs(r) : fallback;
}

// How far the straight segment from `from` towards `to` stays on the map.
float freeLength(IPathFinding* paths, int map, int kind, const math::Vec3& from, const math::Vec3& to)
{
    // Without path finding no length can be confirmed, so the segment counts as fully blocked.
    if (!paths)
        return 0.0f;
    math::Vec3 reached;
    int last = -1, material = 0;
    if (paths->walkLineFrom(map, from, to, reached, last, kind, -1, 0.0f, -1, material, false))
        return (to - from).length();
    // last was preset to -1, so a walk that leaves it so got nowhere, and reached is not read.
    if (last == -1)
        return 0.0f;
    return (reached - from).length();
}

} // namespace

// The square is computed from the clamped member, so m_minDistance must stay declared before
// m_minSquared. With maxDistance 10 and minDistance 15 the minimum becomes 10 and its square 100.
BAPAMoveToObjectFinding::BAPAMoveToObjectFinding(Bot& bot, int targetHandle, float maxDistance, float paramA,
                                                 float paramB, BAPCondition* endCondition, std::uint32_t maskLow,
                                                 std::uint32_t maskHigh, int tag, BAPCondition* lookCondition,
                                                 float minDistance, int label)
    : BAPAMoveToObjectBase(bot, targetHandle, maxDistance, paramA, paramB, endCondition, maskLow, maskHigh, tag),
      m_lookCondition(adoptCondition(lookCondition, this)),
      m_minDistance(minDistance > maxDistance ? maxDistance : minDistance), m_minSquared(m_minDistance * m_minDistance),
      m_label(label)
{
}

float BAPAMoveToObjectFinding::pathArrivalRadius(const ObjectInformation& target)
{
    // The largest float marks a missing radius and is returned unscaled, since 1.1 times it would
    // overflow to infinity. A radius of 2 gives 2.2.
    const float radius = physicalRadius(target, std::numeric_limits<float>::max());
    return radius == std::numeric_limits<float>::max() ? radius : 1.1f * radius;
}

BAPAMoveToObjectFinding::~BAPAMoveToObjectFinding()
{
    // Only the look condition is released here; the end condition was handed to the base class.
    delete m_lookCondition;
}

// Builds two or three candidates around the target and takes the first whose straight line from
// the target is free, so their order is the order of preference. If none is free, the one with the
// longest free stretch is used, shortened. The point is written only when the result is true,
// which plan relies on.
bool BAPAMoveToObjectFinding::pointBesideTarget(const math::Vec3& botPosition, const math::Vec3& targetPosition,
                                                math::Vec3& point)
{
    const ObjectInformation* target = plan::object(m_targetHandle);
    const ObjectInformation* own = plan::ownObject(m_bot);
    const MobileInformation* ownMobile = own ? own->getMobile() : nullptr;
    if (!target || !ownMobile)
        return false;
    // A fifth of the window's width, at most 10, is added to the minimum, which keeps the point
    // inside the window. Distances 5 and 25 give 4 + 5 = 9; distances 5 and 105 give 10 + 5 = 15.
    const float reach = std::min(10.0f, 0.2f * (m_maxDistance - m_minDistance)) + m_minDistance;
    if (!std::isfinite(reach))
        return false;

    math::Vec3 candidates[3];
    int count = 0;
    const MobileInformation* targetMobile = target->getMobile();
    const math::Vec3 velocity = targetMobile ? targetMobile->getVelocity() : math::Vec3();
    const math::Vec3 motion = ground::flatUnit(velocity);
    const float horizontalSpeed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    if (hasType(*target, ITSoldier) && horizontalSpeed > kMovingSoldier) {
        // Beside its motion, the bot's own side first.
        const math::Vec3 across(motion.z, 0.0f, -motion.x);
        const math::Vec3 toBot = botPosition - targetPosition;
        // The sign of the dot product tells which side the bot is on; a bot exactly in line with
        // the motion gets the positive side.
        const float first = math::Vec3::dot(toBot, across) >= 0.0f ? 1.0f : -1.0f;
        candidates[count++] = targetPosition + across * (first * reach);
        candidates[count++] = targetPosition - across * (first * reach);
    } else {
        // Any other target is approached by its own facing: in front first, then right, then left.
        // The point behind it is not tried.
        const math::Mat4 t = target->getTransform();
        const math::Vec3 forward = ground::flatUnit(t.getRow(2));
        const math::Vec3 right = ground::flatUnit(t.getRow(0));
        candidates[count++] = targetPosition + forward * reach;
        candidates[count++] = targetPosition + right * reach;
        candidates[count++] = targetPosition - right * reach;
    }

    IPathFinding* paths = pathFinding();
    int kind = -1;
    botWorld().getEquipmentType(plan::ownHandle(m_bot), kind);
    const int map = ownMobile->getVehicleNumber();
    int longest = -1;
    float longestFree = -1.0f;
    for (int i = 0; i < count; ++i) {
        const float full = (candidates[i] - targetPosition).length();
        // The line is walked from the target outwards, so this says nothing about the bot's own
        // way to the point.
        const float free = freeLength(paths, map, kind, targetPosition, candidates[i]);
        if (free >= full) {
            point = candidates[i];
            return true;
        }
        // The strict comparison lets the earlier candidate win when two are equally long.
        if (free > longestFree) {
            longestFree = free;
            longest = i;
        }
    }
    if (longest < 0)
        return false;
    const math::Vec3 d = candidates[longest] - targetPosition;
    const float full = d.length();
    if (!(full > 0.0f))
        return false;
    // Dividing by the full length turns d into a direction. With a full length of 9 and 5 of it
    // free, the point lies 4.9 from the target, just short of where the walk ended.
    point = targetPosition + d * (kFreeShare * longestFree / full);
    return true;
}

// Chooses the destination, sends the follower there and records the time. computeSteering must
// have set m_vehicle in the same step, because the request towards the object reads that vehicle's
// path record.
void BAPAMoveToObjectFinding::plan(const math::Vec3& botPosition, const math::Vec3& targetPosition, bool besideAllowed)
{
    m_onPathFlag = false;
    m_detour = false;
    math::Vec3 destination = targetPosition;
    const float d2 = (botPosition - targetPosition).lengthSquared();
    // When no point is found, destination still holds the target position, so the plan goes
    // straight to the target.
    if (besideAllowed && d2 < m_minSquared && pointBesideTarget(botPosition, targetPosition, destination)) {
        m_detour = true;
        setLook(m_bot, true, targetPosition, -1);
        float ground = 0.0f;
        // The side point was built from the target's height, which is kept when the terrain gives
        // no usable value.
        if (strategic::terrainHeight(destination.x, destination.z, ground) && std::isfinite(ground))
            destination.y = ground;
    }
    const ObjectInformation* target = plan::object(m_targetHandle);
    const float arrival = target ? pathArrivalRadius(*target) : 0.0f;
    PathFollower* paths = follower();
    if (!paths) {
        m_follow = false;
    } else if (m_detour) {
        // A detour goes to a fixed point, so no path record of the target is involved.
        m_follow = paths->setDestinationPoint(destination, arrival, arrival);
    } else {
        // Towards the object: its vehicle's path record on the bot's map.
        const ObjectInformation* own = plan::ownObject(m_bot);
        const ObjectInformation* vehicle = plan::object(m_vehicle);
        const MobileInformation* ownMobile = own ? own->getMobile() : nullptr;
        const MobileInformation* vehicleMobile = vehicle ? vehicle->getMobile() : nullptr;
        if (ownMobile && vehicleMobile) {
            const MobilePathRecord& record = vehicleMobile->getPathState(ownMobile->getVehicleNumber());
            m_follow = paths->setDestination(record.idA, record.idB, destination, arrival, arrival);
        } else {
            m_follow = false;
        }
    }
    // The destination and time are stored even if the follower refused. The next step compares the
    // follower's own destination and the target's position with this value.
    m_target = destination;
    m_replanTime = plan::now();
}

// Returns false when there is nothing to steer by. Otherwise it replans if needed, fetches the
// steering point, and may leave early with stop set, before the look and end handling.
bool BAPAMoveToObjectFinding::computeSteering(math::Vec2& point, bool& onPath, bool& stop, float)
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    if (!own || !m_follow) {
        m_follow = false;
        return false;
    }
    // A requested stop is answered before any planning and leaves m_follow and the path state
    // alone, so walking can go on after the request is lifted.
    if (m_bot.isStopRequested()) {
        onPath = false;
        stop = true;
        return true;
    }
    const ObjectInformation* target = plan::object(m_targetHandle);
    if (!target) {
        m_follow = false;
        return false;
    }
    // The vehicle the target sits in, the target itself when it is one or
    // sits in none.
    const int side = plan::sideOf(m_bot);
    // An occupant is followed through its vehicle, whose Mobile component supplies the path record
    // used below.
    m_vehicle = target->isVehicle() ? m_targetHandle : target->getVehicleHandle(side);
    if (m_vehicle == -1)
        m_vehicle = m_targetHandle;
    const ObjectInformation* vehicle = plan::object(m_vehicle);
    const MobileInformation* ownMobile = own->getMobile();
    PathFollower* paths = follower();
    if (!vehicle || !vehicle->getMobile() || !ownMobile || !paths) {
        m_follow = false;
        return false;
    }
    const int map = ownMobile->getVehicleNumber();
    const MobilePathRecord bp = ownMobile->getPathState(map);
    const MobilePathRecord tp = vehicle->getMobile()->getPathState(map);
    // A negative idB in the bot's own record also marks the follower as failed; the same in the
    // target's record only ends this statement's following.
    if (bp.idB < 0) {
        paths->setFailed(true);
        m_follow = false;
        return false;
    }
    if (tp.idB < 0) {
        m_follow = false;
        return false;
    }
    // This distance comes from the path records, while isInRange measures between the objects'
    // positions.
    const float d = (bp.position - tp.position).length();

    const TargetRecord* record = m_bot.getSensingRecord(m_targetHandle);
    const bool known = !record || record->has(TFOutOfSight);
    // Clearing the latch here allows one more plan for a moved target once the flag is set again.
    // Without a record nothing clears it.
    if (record && !record->has(TFOutOfSight))
        m_movedNoted = false;
    const double now = plan::now();
    const bool elapsed = now - m_replanTime > kReplanInterval;
    const math::Vec3 botPosition = bp.position;
    const math::Vec3 targetPosition = tp.position;

    // A detour still being walked is not broken off because the target moved; it must reach its
    // end first.
    if (known && movePointsDiffer(targetPosition, m_target) && !m_movedNoted && !(m_detour && !m_onPathFlag)) {
        m_movedNoted = true;
        plan(botPosition, targetPosition, true);
    } else if (movePointsDiffer(paths->getDestination(), m_target)) {
        plan(botPosition, targetPosition, true);
    } else if (elapsed && !m_detour && d < m_minDistance) {
        plan(botPosition, targetPosition, true);
    } else {
        bool considered = false;
        bool skipToStraight = false;
        // The target has moved too near the chosen side point. With minDistance 5 and the target
        // now 3 from the point, 9 < 25 holds, and a new plan is made if the bot has already
        // arrived there.
        if (elapsed && m_detour && (m_target - targetPosition).lengthSquared() < m_minSquared) {
            if (m_onPathFlag) {
                plan(botPosition, targetPosition, true);
                considered = true;
            } else {
                skipToStraight = true;
            }
        }
        // The bot has reached the end of its path but is outside the distance window, and the
        // target is no longer where the last plan led.
        if (!considered && !skipToStraight && elapsed && m_onPathFlag && !isInRange() &&
            movePointsDiffer(targetPosition, m_target)) {
            plan(botPosition, targetPosition, true);
            considered = true;
        }
        // m_planned is false before the first step and after a step that got no steering point.
        // This plan goes straight to the target, without looking for a side point.
        if (!considered && (!m_planned || !paths->isPathValid())) {
            plan(botPosition, targetPosition, false);
            considered = true;
        }
        if (!considered) {
            // The look condition is evaluated only when the interval has passed and nothing above
            // has planned in this step.
            if (elapsed && m_lookCondition && m_lookCondition->evaluate(m_bot)) {
                if (!m_lookFlag || m_onPathFlag) {
                    m_lookFlag = true;
                    plan(botPosition, targetPosition, true);
                }
            } else {
                m_lookFlag = false;
            }
        }
    }
    m_planned = true;
    if (!m_follow)
        return false;

    // Only a path to the object itself has its end moved along with the target; a detour keeps its
    // fixed point.
    if (!m_detour)
        paths->followTargetObject(tp);

    // The query starts from the last steering point at the bot's own height. The two-dimensional
    // point keeps the world z in its y.
    math::Vec3 next(m_steeringPoint.x, own->getPosition().y, m_steeringPoint.y);
    bool arrived = false, noPath = false;
    const bool r = paths->getSteeringPoint(next, arrived, noPath);
    // The flag holds the follower's arrived answer, and the replanning tests of the next step read
    // it as "end of path reached".
    m_onPathFlag = arrived;
    stop = noPath;
    if (r) {
        // When the follower reports no path, the previous steering point is kept and handed out
        // together with stop.
        if (!noPath)
            m_steeringPoint = math::Vec2(next.x, next.z);
        point = m_steeringPoint;
        onPath = m_onPathFlag;
        // Objects of the air type are exempt from the marked areas.
        if (!hasType(*own, ITAir) && MarkedAreas::stopsAt(m_bot, m_steeringPoint))
            stop = true;
    }
    // A stop leaves the look target as it is and skips the end test. A stop for a marked area
    // keeps the plan, since r is true; a failed query forces a new plan in the next step.
    if (stop) {
        if (!r)
            m_planned = false;
        return r;
    }

    // Look.
    const bool soldier = hasType(*own, ITSoldier);
    if (!m_detour && soldier) {
        const float remaining = paths->getRemainingLength();
        bool clear = false;
        if (m_bot.isEngaged()) {
            if (const WeaponInformation* weapon = plan::activeWeapon(m_bot)) {
                const int type = weapon->getWeaponType();
                // For an engaged bot, weapon types other than 5 and 7 drop the look target. Type 7
                // does so only against a soldier whose pose is not 1 with less than 4 of path
                // left, and type 5 never does.
                clear = (type != 5 && type != 7) ||
                        (type == 7 && hasType(*target, ITSoldier) && target->getSoldierPose() != 1 && remaining < 4.0f);
            }
        }
        // Otherwise the remaining path decides: a target of radius 2 is looked at once less than
        // 32 is left.
        if (clear)
            setLook(m_bot, false, math::Vec3(), -1);
        else if (physicalRadius(*target, 0.0f) + kLookReach > remaining)
            setLook(m_bot, true, math::Vec3(), m_targetHandle);
        else
            setLook(m_bot, false, math::Vec3(), -1);
    } else if (m_detour && MarkedAreas::soldierReacts(m_bot)) {
        // This replaces the look at the target that plan set when the detour began.
        setLook(m_bot, true, math::Vec3(m_steeringPoint.x, own->getPosition().y, m_steeringPoint.y), -1);
    }

    // The end is tested before a failed query is reported, so a bot already in range still gets
    // true, with its last steering point.
    if (checkEnd(m_bot)) {
        m_follow = true;
        onPath = true;
        m_onPathFlag = true;
        point = m_steeringPoint;
        return true;
    }
    if (!r)
        m_planned = false;
    return r;
}

// Unlike the base version, being too close does not end the move: with distances 5 and 25, a bot
// at 10 is done but one at 3 is not. A true answer restarts the follower and so drops its path;
// isInRange asks without that effect.
bool BAPAMoveToObjectFinding::checkEnd(Bot& bot)
{
    if (endConditionHolds(bot) || isInRange()) {
        if (PathFollower* paths = follower())
            paths->restart();
        return true;
    }
    return false;
}

bool BAPAMoveToObjectFinding::nextPathPoint(math::Vec2& point)
{
    return followerNextPathPoint(point);
}

bool BAPAMoveToObjectFinding::lookAheadAngle(float& angle, float lookAheadTime)
{
    return followerLookAheadAngle(angle, lookAheadTime);
}

float BAPAMoveToObjectFinding::getRemainingPath() const
{
    return followerRemainingPath();
}

bool BAPAMoveToObjectFinding::isInRange()
{
    // Unresolved objects are ruled out first, because their distance reads as 0 and would be in
    // range when minDistance is 0.
    if (!plan::ownObject(m_bot) || !plan::object(m_targetHandle))
        return false;
    const float d2 = distanceToTargetSquared(m_bot);
    // Both limits are included, so a minimum equal to the maximum can still be met.
    return m_minSquared <= d2 && d2 <= m_maxSquared;
}

bool BAPAMoveToObjectFinding::isPathStopped() const
{
    return followerStopped();
}

void BAPAMoveToObjectFinding::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    stream << "MoveToObjectFinding";
    // A label of -1 means none. Label 3 with distances 5 and 25 prints MoveToObjectFinding[3](5,
    // 25).
    if (m_label != -1)
        stream << '[' << m_label << ']';
    stream << '(' << m_minDistance << ", " << m_maxDistance << ')';
    endPrintLine(stream);
}

} // namespace ai
