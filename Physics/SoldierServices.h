#pragma once
// What soldier physics asks of the subsystems above it: the soldier's pose,
// body size, skeleton and push velocity, the player that occupies it, the
// team of player-controlled objects, what a projectile does to soldiers, the
// soldier's armor, its networkable state and the game logic's damage. The game side registers one implementation; while none is
// registered soldiers keep the default body (standing, radius 0.25, height
// 1.7) and every step that needs more is skipped.

#include "Core/Math/Vector.h"

namespace math {
struct Mat4;
}

namespace world {
class IObject;
class IPlayer;
}

namespace physics {

// A skeleton posed for a stored pose, answering the segment test against its
// collision capsules (the first capsule defined that is hit answers).
class ICollisionBones {
public:
    virtual bool intersectCollisionBones(math::Vec3* point, math::Vec3* normal, int* material, int* bone,
                                         const math::Vec3& from, const math::Vec3& to,
                                         const math::Mat4& objectMatrix) const = 0;

protected:
    ~ICollisionBones() = default;
};

class ISoldierServices {
public:
    // Soldiers.
    // 0 stand, 1 crouch, 2 prone, 3 other.
    virtual int getPose(world::IObject* soldier) = 0;
    virtual int getRequestedPose(world::IObject* soldier) = 0;
    virtual float getCollisionRadius(world::IObject* soldier) = 0;
    virtual float getStandHeight(world::IObject* soldier) = 0;
    virtual void onProjectileNear(world::IObject* soldier, world::IObject* projectile, const math::Vec3& point,
                                  const math::Vec3& normal) = 0;
    // The soldier keeps the push velocity for 16 ticks.
    virtual void setPushVelocity(world::IObject* soldier, const math::Vec3& velocity) = 0;
    // The soldier's skeleton posed for a stored pose; null without one.
    virtual const ICollisionBones* updateAnimatedPose(world::IObject* soldier, int pose) = 0;
    // The soldier's networkable holds its first state flag and not its
    // second: the soldier's position is not resolved this step.
    virtual bool isResolutionHeldBack(world::IObject* soldier) = 0;

    // The armor component.
    virtual bool hasArmor(world::IObject* soldier) = 0;
    // Tells the armor of a projectile hit on a collision bone; segment is the
    // projectile's motion of the step.
    virtual void onArmorHit(world::IObject* soldier, int bone, const math::Vec3& segment, float damageFactor) = 0;

    // Player-controlled objects and players.
    virtual world::IPlayer* getOccupyingPlayer(world::IObject* playerControlObject) = 0;
    // 1 or 2; 0 for none.
    virtual int getTeam(world::IObject* playerControlObject) = 0;
    virtual bool isManDown(world::IPlayer* player) = 0;

    // Projectiles (objects answering the projectile interface; their
    // shooters and active defense are the response services').
    virtual bool canHitInactiveSoldiers(world::IObject* projectile) = 0;
    virtual float getDamageFactor(world::IObject* projectile) = 0;

    // The game logic's damage; attacker may be null.
    virtual void applyDamage(world::IObject* damaged, float amount, world::IObject* attacker,
                             const math::Vec3& position) = 0;

protected:
    ~ISoldierServices() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setSoldierServices(ISoldierServices* services);
ISoldierServices* getSoldierServices();

} // namespace physics
