#pragma once
// The AI's collision handler as the weapon code reaches it: the object
// registered under "IQVCollisionHandler" while the AI library runs a level.
// The firearm tells it of every projectile it launches as a real shot, the
// projectile of its detonation (with the object it hit) and of the end of
// its flight.

namespace world {
class IObject;
}

namespace game {

// Nothing while no collision handler is registered.
void reportProjectileToAI(world::IObject* projectile, world::IObject* objectHit, int material);

} // namespace game
