/*
 * Moves a bot along a found path until its end condition holds or its distance to the target lies
 * between an inner and an outer radius. computeSteering hands the target to the path follower,
 * passes on the follower's steering point, and replaces it with a point on the rim when the bot is
 * too close to the target. Marked areas can then still halt the bot or turn its look. The path
 * request is remembered between calls and repeated after a failure or a changed target.
 */
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"

#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/MarkedAreas.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

constexpr float kKeepOutFullTurn = 6.2831853f;
// The angle step of the search on the keep-out circle.
constexpr float kKeepOutStep = 0.5f;

} // namespace

BAPAMoveToFinding::BAPAMoveToFinding(Bot& bot, const math::Vec3& target, float paramA, float paramB,
                                     BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh,
                                     int tag, float outerRadius, float innerRadius)
    : BAPAMoveStatement(bot, target, paramA, paramB, endCondition, maskLow, maskHigh, tag),
      m_outerRadius(outerRadius), m_outerSquared(outerRadius * outerRadius), m_innerRadius(innerRadius),
      m_innerSquared(innerRadius * innerRadius)
{
}

bool BAPAMoveToFinding::computeSteering(math::Vec2& point, bool& onPath, bool& stop, float)
{
    // A requested stop is a valid answer: point and path stay untouched, so the movement can
    // resume where it was.
    if (m_bot.isStopRequested()) {
        onPath = false;
        stop = true;
        return true;
    }
    PathFollower* paths = follower();
    // A new path is requested only on the first call, after a failure, or when the follower's
    // destination or path no longer fits. Otherwise the running path is kept.
    if (!m_pathRequested || !paths || movePointsDiffer(paths->getDestination(), m_target) || !paths->isPathValid()) {
        m_pathRequested = true;
        m_pathValid = paths && paths->setDestinationPoint(m_target, m_outerRadius, m_innerRadius);
    }

    bool result = false;
    if (m_pathValid && paths) {
        // A follower that has no path yet leaves the point as it was.
        math::Vec3 next(m_steeringPoint.x, m_target.y, m_steeringPoint.y);
        bool arrived = false, noPath = false;
        if (paths->getSteeringPoint(next, arrived, noPath)) {
            m_steeringPoint = math::Vec2(next.x, next.z);
            point = m_steeringPoint;
            onPath = arrived;
            stop = noPath;
            result = true;
        }
    }

    const float d = distanceToTarget(m_bot);
    // The 1 m margin matches the rim used by findKeepOutPoint. A detour point overrides the path's
    // point, even if no path was found.
    if (m_innerRadius > 1.0f && d < m_innerRadius + 1.0f) {
        // Inside the keep-out zone: out to the first valid point on its rim.
        if (!m_hasDetourPoint) {
            const ObjectInformation* own = plan::ownObject(m_bot);
            const MobileInformation* mobile = own ? own->getMobile() : nullptr;
            IPathFinding* manager = pathFinding();
            if (mobile && manager) {
                int kind = -1;
                botWorld().getEquipmentType(plan::ownHandle(m_bot), kind);
                const int map = mobile->getVehicleNumber();
                // The point found is kept and used again by later calls, so the bot does not
                // switch between rim points.
                m_hasDetourPoint = findKeepOutPoint(
                    m_target, m_innerRadius,
                    [&](const math::Vec3& candidate) {
                        float height = 0.0f;
                        return manager->isValidPosition(map, kind, candidate, false, height);
                    },
                    m_detourPoint);
            }
        }
        if (m_hasDetourPoint) {
            point = m_detourPoint;
            result = true;
        } else {
            result = false;
        }
    } else if (!stop && checkEnd(m_bot)) {
        // checkEnd has just restarted the follower, so the last steering point is handed out
        // together with the sign that the path is done.
        m_pathValid = true;
        onPath = true;
        point = m_steeringPoint;
        result = true;
    }

    if (result && !stop) {
        // Tested against the final point, after any detour has replaced it.
        if (MarkedAreas::stopsAt(m_bot, point))
            stop = true;
        else if (const ObjectInformation* own = plan::ownObject(m_bot); own && MarkedAreas::soldierReacts(m_bot))
            setLook(m_bot, true, math::Vec3(point.x, own->getPosition().y, point.y), -1);
    }
    // Makes the next call request the path again.
    if (!result)
        m_pathRequested = false;
    return result;
}

bool BAPAMoveToFinding::findKeepOutPoint(const math::Vec3& target, float innerRadius,
                                         const std::function<bool(const math::Vec3&)>& isValid, math::Vec2& point)
{
    // One metre outside the zone, so a bot standing on the point is no longer inside it.
    const float rim = innerRadius + 1.0f;
    // Tries up to 13 angles, 0 to 6.0 radians, starting at +z. For an inner radius of 4 the first
    // candidates are offset by (0, 5) and about (2.4, 4.4). On failure point stays unchanged.
    for (int step = 0; static_cast<float>(step) * kKeepOutStep < kKeepOutFullTurn; ++step) {
        const float a = static_cast<float>(step) * kKeepOutStep;
        const math::Vec3 candidate(target.x + rim * std::sin(a), target.y, target.z + rim * std::cos(a));
        if (isValid(candidate)) {
            point = math::Vec2(candidate.x, candidate.z);
            return true;
        }
    }
    return false;
}

bool BAPAMoveToFinding::checkEnd(Bot& bot)
{
    if (endConditionHolds(bot) || isInRange()) {
        // More than a query: a true answer also restarts the bot's path follower.
        if (PathFollower* paths = follower())
            paths->restart();
        return true;
    }
    return false;
}

bool BAPAMoveToFinding::nextPathPoint(math::Vec2& point)
{
    return followerNextPathPoint(point);
}

bool BAPAMoveToFinding::lookAheadAngle(float& angle, float lookAheadTime)
{
    return followerLookAheadAngle(angle, lookAheadTime);
}

float BAPAMoveToFinding::getRemainingPath() const
{
    return followerRemainingPath();
}

bool BAPAMoveToFinding::isInRange()
{
    // Without the object the distance would read 0, which lies in the window whenever the inner
    // radius is 0.
    if (!plan::ownObject(m_bot))
        return false;
    const float d2 = distanceToTargetSquared(m_bot);
    // Both bounds count: radii 5 and 10 accept squared distances from 25 to 100.
    return m_innerSquared <= d2 && d2 <= m_outerSquared;
}

bool BAPAMoveToFinding::isPathStopped() const
{
    return followerStopped();
}

void BAPAMoveToFinding::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    // Prints the inner radius first, the reverse of the constructor's order.
    stream << "MoveToFinding(" << m_innerRadius << ", " << m_outerRadius << ")";
    endPrintLine(stream);
}

} // namespace ai
