#pragma once
// The order a bot gives itself when it has nothing better to do: it holds
// one position, and every urgency query moves the held position to the one
// asked about and answers 0.

#include "AI/AIBotBehaviourPattern/WaypointOrder.h"

namespace ai {

class HoldPositionOrder final : public WaypointOrder {
public:
    explicit HoldPositionOrder(const math::Vec3& position) : WaypointOrder(1), m_position(position) {}

    float getUrgency(const math::Vec3& position, Bot&) override
    {
        m_position = position;
        m_targetChanged = 1;
        return 0.0f;
    }
    bool getCurrentWaypoint(math::Vec3& waypoint) const override
    {
        waypoint = m_position;
        return true;
    }
    int getKind() const override { return WOKHoldPosition; }

private:
    math::Vec3 m_position;
};

} // namespace ai
