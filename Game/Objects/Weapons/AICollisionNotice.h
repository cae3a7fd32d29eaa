#pragma once
// The AI's collision handler as the weapon code reaches it: the object
// registered under "IQVCollisionHandler" while the AI library runs a level.
// The firearm tells it of every projectile it launches as a real shot, the
// projectile of its detonation (with the object it hit) and of the end of
// its flight; a soldier tells it of a projectile that passed near him.

namespace math {
struct Vec3;
}

namespace world {
class IObject;
}

namespace game {

// Nothing while no collision handler is registered.
void reportProjectileToAI(world::IObject* projectile, world::IObject* objectHit, int material);

// The projectile passed the point (where it came within a soldier's
// near-miss reach): reported as a passing shot of what fired it, so the
// AI's soldiers near its path sense the shooter. Nothing for a projectile
// whose launcher has no AI object.
void reportProjectilePassedToAI(world::IObject* projectile, const math::Vec3& point);

} // namespace game
