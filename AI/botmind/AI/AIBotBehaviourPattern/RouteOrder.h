#pragma once
// A route: waypoints that may each lead to a strategic object, passed one
// after the other and dropped as the bot reaches them, up to the last one,
// the destination. Given to bots on the ground.

#include "AI/AIBotBehaviourPattern/WaypointOrder.h"

#include <list>
#include <vector>

namespace ai {

struct RouteWaypoint {
    math::Vec3 position;
    // The strategic object the waypoint leads to; -1 for none.
    int objectId = -1;
};

class RouteOrder final : public WaypointOrder {
public:
    // The pass radius is raised to at least 2; the last entry's object id
    // becomes lastId.
    RouteOrder(float finalRadius, float passRadius, int value, const std::vector<RouteWaypoint>& waypoints, int lastId);
    // The pass radius is raised to at least 1.
    RouteOrder(float finalRadius, float passRadius, int value, const std::vector<RouteWaypoint>& waypoints);

    float getUrgency(const math::Vec3& position, Bot& bot) override;
    bool getCurrentWaypoint(math::Vec3& waypoint) const override;
    int getKind() const override { return WOKRoute; }
    float getArrivalRadius() const override { return m_finalRadius; }

    // Appends the positions of the remaining waypoints.
    void copyWaypoints(std::vector<math::Vec3>& positions) const;
    int getValue() const { return m_value; }
    std::size_t getWaypointCount() const { return m_waypoints.size(); }

private:
    float destinationUrgency(const math::Vec3& position, Bot& bot, float extent, float distanceSquared);
    float passUrgency(const math::Vec3& position, Bot& bot, float extent, float distanceSquared);
    void dropFront();

    float m_finalRadius;
    float m_passRadius;
    int m_value;
    std::list<RouteWaypoint> m_waypoints;
};

} // namespace ai
