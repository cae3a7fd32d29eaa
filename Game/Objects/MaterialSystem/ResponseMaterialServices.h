#pragma once
// The material manager's answers to the collision responses: elasticity,
// friction, the friction of a pair, resistance and water physics of material
// ids.
// Registered while the material module is initialised.

namespace game {

void registerResponseMaterialServices();
void unregisterResponseMaterialServices();

} // namespace game
