#include "AI/AIBotBehaviourPattern/MoveToOrder.h"

#include "AI/Main/Bot.h"

#include <cmath>

namespace ai {

MoveToOrder::MoveToOrder(float horizontalRadius, float verticalRadius, float flightParameter, int flightCount,
                         const std::vector<math::Vec3>& waypoints)
    : WaypointOrder(4), m_horizontalRadius(horizontalRadius), m_verticalRadius(verticalRadius),
      m_flightParameter(flightParameter), m_flightCount(flightCount), m_waypoints(waypoints.begin(), waypoints.end())
{
}

bool MoveToOrder::getCurrentWaypoint(math::Vec3& waypoint) const
{
    if (m_waypoints.empty())
        return false;
    waypoint = m_waypoints.front();
    return true;
}

float MoveToOrder::getUrgency(const math::Vec3& position, Bot& bot)
{
    if (m_held)
        return 0.0f;
    if (m_waypoints.empty()) {
        m_arrived = 1;
        return 0.0f;
    }
    const math::Vec3& waypoint = m_waypoints.front();
    const float d2 = flatDistanceSquared(position, waypoint);
    const float dy = position.y - waypoint.y;
    const float dy2 = dy * dy;
    if (!std::isfinite(d2) || !std::isfinite(dy2))
        return 0.0f;
    const float h2 = m_horizontalRadius * m_horizontalRadius;
    const float v2 = m_verticalRadius * m_verticalRadius;
    const float inside = (dy2 + d2) / (v2 + h2);
    const float nearShare = std::isfinite(inside) ? inside : 1.0f;

    if (m_waypoints.size() == 1) {
        if (d2 < kAirborneArrival * kAirborneArrival && bot.isAirborne())
            return 0.0f;
        if (d2 < h2 && dy2 < v2) {
            m_arrived = 1;
            return nearShare;
        }
        return 1.0f;
    }
    // An intermediate waypoint is dropped when reached, or when the bot
    // moves away from it (it flew past). The next one is then measured
    // afresh, so that its greater distance does not count as moving away.
    if ((d2 < h2 && dy2 < v2) || d2 > m_lastDistance) {
        m_waypoints.pop_front();
        m_targetChanged = 1;
        m_lastDistance = 1e9f;
    } else {
        m_lastDistance = d2;
    }
    if (d2 < h2 && dy2 > v2)
        return nearShare;
    return 1.0f;
}

} // namespace ai
