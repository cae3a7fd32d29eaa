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
    if (flatDistanceSquared(position, m_waypoints.front()) < m_radius * m_radius) {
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
