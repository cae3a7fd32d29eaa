#pragma once
// A waypoint order tells one bot where to go: waypoints in order, the front
// one current, with arrival distances. Asked for its urgency from the bot's
// position it answers how much the bot still wants to move (0 to 1, or 2
// for a route destination the opponents hold) and advances as the bot
// reaches waypoints, raising its target-changed flag so that the movement
// pattern rebuilds the plan. A bot owns at most one order.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class Bot;

// Order kinds (getKind).
enum WaypointOrderKind {
    WOKRoute = 1,
    WOKPatrol = 2,
    WOKMoveTo = 6,
    WOKPatrol3d = 7,
    WOKHoldPosition = 8,
};

class WaypointOrder {
public:
    explicit WaypointOrder(int orderType) : m_orderType(orderType) {}
    WaypointOrder(const WaypointOrder&) = delete;
    WaypointOrder& operator=(const WaypointOrder&) = delete;

    virtual ~WaypointOrder() = default;
    // The urgency from the bot's position; may advance the waypoints.
    virtual float getUrgency(const math::Vec3& position, Bot& bot) = 0;
    // Copies the current waypoint; false when there is none.
    virtual bool getCurrentWaypoint(math::Vec3& waypoint) const = 0;
    virtual int getKind() const = 0;
    virtual void setHeld(bool held) { m_held = held ? 1 : 0; }
    virtual bool isHeld() const { return m_held != 0; }
    virtual float getArrivalRadius() const { return 0.0f; }

    bool hasTargetChanged() const { return m_targetChanged != 0; }
    void clearTargetChanged() { m_targetChanged = 0; }
    bool hasArrived() const { return m_arrived != 0; }
    // Negative: no speed given.
    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    int getOrderType() const { return m_orderType; }

protected:
    // The squared distance in the ground plane.
    static float flatDistanceSquared(const math::Vec3& a, const math::Vec3& b)
    {
        const float dx = a.x - b.x;
        const float dz = a.z - b.z;
        return dx * dx + dz * dz;
    }

    std::uint8_t m_targetChanged = 1;
    std::uint8_t m_arrived = 0;
    std::uint8_t m_held = 0;
    float m_speed = -1.0f;
    int m_orderType;
};

} // namespace ai
