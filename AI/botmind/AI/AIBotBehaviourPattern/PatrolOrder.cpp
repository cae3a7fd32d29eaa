#include "AI/AIBotBehaviourPattern/PatrolOrder.h"

#include <algorithm>
#include <cmath>

namespace ai {

PatrolOrder::PatrolOrder(float radius, int pointCount, const std::vector<math::Vec3>& points)
    : WaypointOrder(8), m_radius(std::max(radius, kMinimumRadius)), m_pointCount(pointCount),
      m_waypoints(points.begin(), points.end())
{
}

bool PatrolOrder::getCurrentWaypoint(math::Vec3& waypoint) const
{
    if (m_waypoints.empty())
        return false;
    waypoint = m_waypoints.front();
    return true;
}

float PatrolOrder::getUrgency(const math::Vec3& position, Bot&)
{
    if (m_held || m_waypoints.empty())
        return 0.0f;
    // A bot exactly at the radius has arrived: the patrol's movement ends
    // there (its window holds up to and with the radius), and a point not
    // taken then would hold the bot at it for good.
    if (flatDistanceSquared(position, m_waypoints.front()) <= m_radius * m_radius) {
        m_waypoints.splice(m_waypoints.end(), m_waypoints, m_waypoints.begin());
        m_targetChanged = 1;
    }
    return 1.0f;
}

PatrolOrder3d::PatrolOrder3d(float radius, float verticalTolerance, float heightParameter, int pointCount,
                             const std::vector<math::Vec3>& points)
    : WaypointOrder(5), m_radius(radius), m_verticalTolerance(verticalTolerance), m_heightParameter(heightParameter),
      m_pointCount(pointCount), m_waypoints(points.begin(), points.end())
{
}

bool PatrolOrder3d::getCurrentWaypoint(math::Vec3& waypoint) const
{
    if (m_waypoints.empty())
        return false;
    waypoint = m_waypoints.front();
    return true;
}

float PatrolOrder3d::getUrgency(const math::Vec3& position, Bot&)
{
    if (m_held || m_waypoints.empty())
        return 0.0f;
    const math::Vec3& waypoint = m_waypoints.front();
    if (flatDistanceSquared(position, waypoint) < m_radius * m_radius &&
        std::fabs(position.y - waypoint.y) < m_verticalTolerance) {
        m_waypoints.splice(m_waypoints.end(), m_waypoints, m_waypoints.begin());
        m_targetChanged = 1;
    }
    return 1.0f;
}

} // namespace ai
