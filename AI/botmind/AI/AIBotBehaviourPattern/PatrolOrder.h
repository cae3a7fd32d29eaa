#pragma once
// Patrols: positions visited in turn for ever. Reaching the current one
// moves it to the back of the list. The ground patrol compares distances in
// the ground plane; the three-dimensional one also within a vertical
// tolerance.

#include "AI/AIBotBehaviourPattern/WaypointOrder.h"

#include <list>
#include <vector>

namespace ai {

class PatrolOrder final : public WaypointOrder {
public:
    static constexpr float kMinimumRadius = 5.0f;

    // The radius is raised to at least 5.
    PatrolOrder(float radius, int pointCount, const std::vector<math::Vec3>& points);

    float getUrgency(const math::Vec3& position, Bot& bot) override;
    // False only for an empty patrol, which the builders never make.
    bool getCurrentWaypoint(math::Vec3& waypoint) const override;
    int getKind() const override { return WOKPatrol; }
    float getArrivalRadius() const override { return m_radius; }
    int getPointCount() const { return m_pointCount; }

private:
    float m_radius;
    int m_pointCount;
    std::list<math::Vec3> m_waypoints;
};

class PatrolOrder3d final : public WaypointOrder {
public:
    PatrolOrder3d(float radius, float verticalTolerance, float heightParameter, int pointCount,
                  const std::vector<math::Vec3>& points);

    float getUrgency(const math::Vec3& position, Bot& bot) override;
    bool getCurrentWaypoint(math::Vec3& waypoint) const override;
    int getKind() const override { return WOKPatrol3d; }
    float getArrivalRadius() const override { return m_radius; }
    float getVerticalTolerance() const { return m_verticalTolerance; }
    float getHeightParameter() const { return m_heightParameter; }
    int getPointCount() const { return m_pointCount; }

private:
    float m_radius;
    float m_verticalTolerance;
    float m_heightParameter;
    int m_pointCount;
    std::list<math::Vec3> m_waypoints;
};

} // namespace ai
