#pragma once
// What the network side asks of a projectile object (its projectile
// interface, kIdProjectile 38081, reached through the object's
// queryInterface): its detonation record (whether it detonated, with which
// material, where and on what), setting that record from a received
// detonation, setting it off, ending its flight, and on a client the
// shooter's locally predicted copy of it. Projectiles implement it; an
// object that does not answer it is no projectile.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace game {

class IProjectile {
public:
    // Sets the detonation off: its effect, and the explosion with the
    // detonation material at the detonation point. Forced: whatever the
    // projectile's own state says.
    virtual void detonate(bool forced) = 0;
    // True once the projectile's detonation component has detonated.
    virtual bool getHasDetonated() = 0;
    virtual int getDetonationMaterial() = 0;
    virtual math::Vec3 getDetonationPoint() = 0;
    // The object the projectile hit (null for none or when it is gone).
    virtual world::IObject* getHitObject() = 0;
    // A detonation learnt from elsewhere: material, point, the tick it
    // happened at and the object hit (null for none).
    virtual void setDetonation(int material, const math::Vec3& point, unsigned tick, world::IObject* hitObject) = 0;
    // Clears the flying mark, tells the children to stop, stops the physics.
    virtual void stopFlight() = 0;
    // On a client the shooter's locally predicted copy of this projectile
    // (null for none, always null on the game server) and the time it was
    // spawned at, in the game clock's milliseconds.
    virtual world::IObject* getLocalPrediction(float& spawnTimeMs) = 0;

protected:
    ~IProjectile() = default;
};

} // namespace game
