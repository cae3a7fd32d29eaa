#pragma once
// One combat area: a rectangle or a polygon on the ground plane (x and z)
// inside which players are meant to fight, with the team and vehicle
// categories it applies to. Level scripts build areas through the
// CombatArea console object; the combat area manager owns them.

#include "Core/Math/Vector.h"

#include <cstddef>
#include <string>
#include <vector>

namespace world {
class IObject;
class IPlayer;
}

namespace game {


class CombatArea {
public:
    explicit CombatArea(std::string name);

    const std::string& getName() const { return m_name; }

    // Edges count as inside. Points are (x, z) of the ground plane.
    bool isInsideRect(const math::Vec2& position) const;
    // Even-odd crossing test over the points; false without points.
    bool isInsidePolygon(const math::Vec2& position) const;
    // The polygon once it has three points, else the rectangle.
    bool contains(const math::Vec3& position) const;

    // vehicles 4 admits every category, 5 the air ones (2 and 3), any
    // other value only itself.
    bool acceptsCategory(int category) const;
    // False without a player or when the player's vehicle is no
    // player-controlled object; category 4 stands for the vehicle's own.
    bool appliesTo(world::IPlayer* player, int category) const;
    // True when a point just left of the first edge lies outside.
    bool isPolygonClockwise() const;
    // Appends a point unless it equals the last one; the third point makes
    // the area a polygon. False for a point not appended because it is not
    // finite or the area holds kMaxPoints already (the caller reports it).
    bool addPoint(const math::Vec2& point);

    static constexpr std::size_t kMaxPoints = 4096;

    bool usesPolygon() const { return m_usePolygon; }
    const std::vector<math::Vec2>& getPoints() const { return m_points; }

    math::Vec2 min;
    math::Vec2 max;
    int vehicles = 4;
    int team = 0;
    int layer = 1;
    bool usedByPathFinding = false;

private:
    std::string m_name;
    bool m_usePolygon = false;
    std::vector<math::Vec2> m_points;
};

// The vehicle category of an object's template (0 to 4), or -1 when the
// template has no vehicle part.
int templateVehicleCategory(world::IObject* object);

} // namespace game
