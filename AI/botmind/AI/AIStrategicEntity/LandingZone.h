#pragma once
// A landing zone: a named rectangle on the ground, with a height and the
// edge that faces the beach, to which landing craft bring units. Its corners
// are ordered per axis when it is made; the setters replace them as given.

#include "Core/Math/Vector.h"

#include <string>

namespace ai {

enum LandingZoneDirection {
    LZXMin = 0,
    LZZMin = 1,
    LZXMax = 2,
    LZZMax = 3,
    LZUndefined = 4,
};

class LandingZone {
public:
    LandingZone(const std::string& name, int index, const math::Vec2& cornerA, const math::Vec2& cornerB,
                float height, LandingZoneDirection beachDirection);

    const math::Vec2& getMinCorner() const { return m_minCorner; }
    void setMinCorner(const math::Vec2& corner) { m_minCorner = corner; }
    const math::Vec2& getMaxCorner() const { return m_maxCorner; }
    void setMaxCorner(const math::Vec2& corner) { m_maxCorner = corner; }
    LandingZoneDirection getBeachDirection() const { return m_beachDirection; }
    void setBeachDirection(LandingZoneDirection direction) { m_beachDirection = direction; }
    const std::string& getName() const { return m_name; }
    int getIndex() const { return m_index; }
    float getHeight() const { return m_height; }

private:
    math::Vec2 m_minCorner;
    math::Vec2 m_maxCorner;
    LandingZoneDirection m_beachDirection;
    std::string m_name;
    int m_index;
    float m_height;
};

} // namespace ai
