#pragma once
// The soldiers' answers to the physics: the soldier services (pose, body,
// skeleton, push velocity, occupant, team, armor, damage) and the pose-change
// answers of the response game services. Registered by the game templates
// module while it runs; the projectile answers of the response services stay
// neutral until projectiles exist.

namespace game {

void registerSoldierPhysicsServices();
void unregisterSoldierPhysicsServices();

} // namespace game
