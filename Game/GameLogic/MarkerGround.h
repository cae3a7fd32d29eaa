#pragma once
// Ground heights the commander's tools stand on.

namespace game {

// The higher of the terrain's two height queries at (x, z); 0 with no
// terrain.
float terrainGroundHeight(float x, float z);

// Where a marker of the squad orders stands: the ground height at (x, z)
// seen from just above y, the higher of the terrain's two height queries or
// whatever a ray straight down from there hits first above them (a roof, a
// bridge).
float markerGroundHeight(float x, float y, float z);

} // namespace game
