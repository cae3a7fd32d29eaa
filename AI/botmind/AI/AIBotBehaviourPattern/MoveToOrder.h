#pragma once
// A move to positions in three dimensions, arrived at within a horizontal
// and a vertical radius; intermediate positions are dropped when reached or
// when the bot starts moving away from them. Given to aircraft.

#include "AI/AIBotBehaviourPattern/WaypointOrder.h"

#include <list>
#include <vector>

namespace ai {

class MoveToOrder final : public WaypointOrder {
public:
    // The horizontal distance within which an airborne bot counts as at its
    // last waypoint.
    static constexpr float kAirborneArrival = 50.0f;

    MoveToOrder(float horizontalRadius, float verticalRadius, float flightParameter, int flightCount,
                const std::vector<math::Vec3>& waypoints);

    float getUrgency(const math::Vec3& position, Bot& bot) override;
    bool getCurrentWaypoint(math::Vec3& waypoint) const override;
    int getKind() const override { return WOKMoveTo; }
    float getArrivalRadius() const override { return m_horizontalRadius; }

    float getVerticalRadius() const { return m_verticalRadius; }
    float getFlightParameter() const { return m_flightParameter; }
    int getFlightCount() const { return m_flightCount; }
    std::size_t getWaypointCount() const { return m_waypoints.size(); }

private:
    float m_horizontalRadius;
    float m_verticalRadius;
    float m_lastDistance = 1e9f;
    float m_flightParameter;
    int m_flightCount;
    std::list<math::Vec3> m_waypoints;
};

} // namespace ai
