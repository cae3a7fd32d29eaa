#pragma once
// The material manager's answers to the terrain: which material indices
// exist, which have water physics, and which object templates map a water
// material. Registered while the material module is initialised.

namespace game {

void registerTerrainMaterialServices();
void unregisterTerrainMaterialServices();

} // namespace game
