/*
 * Gives a unit the objective's move target along a route of areas that starts at its home area,
 * and stops before touching the unit if either is missing.
 */
#include "AI/AIStrategicEntity/AreaRouteRequest.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/MoveTargetUnit.h"

namespace ai {

namespace {

float flatDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

bool sendAlongAreaRoute(AIStrategicObject& objective, int side, const math::Vec3& memberPosition,
                        const math::Vec3& target, IMoveTargetUnit& unit)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    AIStrategicObject* home = manager ? manager->getArea(unit.getHomeArea()) : nullptr;
    if (!home)
        return false;
    AIStrategicObject::AreaRoute route;
    if (!home->getRoute(side, &objective, route))
        return false;
    // A route of one area is never trimmed, so at least one stays. Member 20 from the target,
    // first area 30: 400 < 900 drops that area.
    if (route.size() > 1 && route.front() &&
        flatDistanceSquared(memberPosition, target) <
            flatDistanceSquared(route.front()->getReferencePoint(side), target))
        route.erase(route.begin());
    objective.getMoveTarget(side, route, unit);
    return true;
}

} // namespace ai
