#pragma once
// The event that announces a changed terrain area on the terrain channel.

#include "Core/EventManager.h"

namespace physics {

inline constexpr int kTerrainEventChannel = 8;
inline constexpr int kAreaEventId = 100;

class AreaEvent : public core::Event {
public:
    explicit AreaEvent(int id) : m_id(id) {}
    int getEventId() override { return m_id; }
    void setArea(float minX, float minZ, float maxX, float maxZ)
    {
        m_minX = minX;
        m_minZ = minZ;
        m_maxX = maxX;
        m_maxZ = maxZ;
    }

    float m_minX = 0.0f;
    float m_minZ = 0.0f;
    float m_maxX = 0.0f;
    float m_maxZ = 0.0f;

private:
    int m_id;
};

} // namespace physics
