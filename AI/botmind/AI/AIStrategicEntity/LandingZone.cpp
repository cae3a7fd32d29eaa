/*
 * Builds a landing zone from two opposite corners given in either order.
 */
#include "AI/AIStrategicEntity/LandingZone.h"

#include <utility>

namespace ai {

LandingZone::LandingZone(const std::string& name, int index, const math::Vec2& cornerA, const math::Vec2& cornerB,
                         float height, LandingZoneDirection beachDirection)
    : m_minCorner(cornerA), m_maxCorner(cornerB), m_beachDirection(beachDirection), m_name(name), m_index(index),
      m_height(height)
{
    // Each axis is swapped on its own: corners (5, 1) and (2, 8) become (2, 1) and (5, 8).
    if (m_minCorner.x > m_maxCorner.x)
        std::swap(m_minCorner.x, m_maxCorner.x);
    if (m_minCorner.y > m_maxCorner.y)
        std::swap(m_minCorner.y, m_maxCorner.y);
}

} // namespace ai
