#pragma once
// What the strategic map reads of the game and the AI settings, through
// the library's interface table: control points, terrain height and vehicle
// groups. Each answers its "nothing" value while the interface is absent.

#include "Core/Math/Vector.h"

#include <string>

namespace ai {
class ObjectInformation;
}

namespace ai::strategic {

// The terrain height at (x, z); false without a terrain.
bool terrainHeight(float x, float z, float& height);
// The control point's position, radius and takeable flag; false when the
// game has no such point.
bool controlPointInfo(int id, math::Vec3& position, float& radius, bool& takeable);
// The zero vector without a point.
math::Vec3 controlPointPosition(int id);
// The first control point in the rectangle from corner to 2 * centre -
// corner; -1 when none.
int findControlPointInArea(const math::Vec2& corner, const math::Vec2& centre);
// The team that owns the point (0 for none).
int controlPointTeam(int id);
// The game's value of the point (capture progress); 1.0 without a game or
// for a value that is not finite.
float controlPointValue(int id);
// The record, for the side, of the object the player (index) controls;
// null when there is none.
ObjectInformation* playerRecord(int playerIndex, int side);
// The number of vehicle groups of the settings, at least 1.
int vehicleGroupCount();
// The vehicle group of a unit (vehicle) type; -1 when none.
int vehicleGroupOfUnit(int unitType);
// The index of a group name; -1 when none.
int vehicleGroupIndex(const std::string& name);

} // namespace ai::strategic
