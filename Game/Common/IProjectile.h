#pragma once
// The projectile interface (kIdProjectile 38081, reached through the
// object's queryInterface): what launching code, the collision components,
// the damage code and the network side ask of a projectile object. Its
// operations come in the order of the interface's slots (the reference
// counting is the object's own); after them come the operations the network
// state uses: the detonation record (whether it detonated, with which
// material, where and on what), setting that record from a received
// detonation, stopping the flight and the shooter's local copy on a client.
// Projectiles implement it; an object that does not answer it is no
// projectile. Every operation but the network side's answers a neutral
// value here, so stand-ins implement only what they are asked.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/CollisionHit.h"

#include <vector>

namespace world {
class IObject;
class IPlayer;
struct ObjectHandle;
} // namespace world

namespace game {

class IProjectile {
public:
    // Sets the detonation off (the blast of the detonation component, the
    // projectile stops and is removed). Forced: also on a machine that does
    // not simulate the projectile, and a linked projectile stops too.
    virtual void detonate(bool forced) = 0;
    // Ends the flight; removeFromWorld is handed to the collision component.
    virtual void endFlight(bool /*removeFromWorld*/) {}
    virtual void launch() {}
    // The launching code has set the launch velocity.
    virtual void onLaunched() {}
    virtual void startProjectileCamera() {}
    virtual bool isLaunched() { return false; }
    virtual void setLauncher(world::IObject* /*launcher*/) {}
    virtual world::IObject* getLauncher() { return nullptr; }
    virtual void switchLauncherCamera() {}
    virtual bool isProjectileCameraActive() { return false; }
    virtual void restoreLauncherCamera() {}
    virtual bool isOwnedByLocalPlayer() { return false; }
    virtual void setNoCollisionObject(world::IObject* /*object*/) {}
    virtual world::IObject* getNoCollisionObject() { return nullptr; }
    virtual void setOwningPlayer(world::IPlayer* /*player*/) {}
    virtual world::IPlayer* getOwningPlayer() { return nullptr; }
    virtual void setIgnoreList(const std::vector<world::IObject*>& /*objects*/) {}
    virtual std::vector<world::IObject*> getIgnoreList() { return {}; }
    virtual void setLauncherValue(int /*value*/) {}
    virtual int getLauncherValue() { return 0; }
    virtual void setStartPosition(float /*x*/, float /*y*/, float /*z*/) {}
    virtual math::Vec3 getStartPosition() { return math::Vec3(); }
    virtual bool isWithinTeamKillTime() { return false; }
    virtual bool hasCollisionEffect() { return false; }
    virtual float getCollisionStrength(world::IObject* /*object*/) { return 0.0f; }
    virtual bool getDetonationFlag() { return false; }
    // Whether a hit sets the projectile off; one without arming rules is
    // always armed.
    virtual bool isArmed() { return true; }
    virtual bool hasExplosionMaterial() { return false; }
    virtual int getExplosionMaterial() { return 0; }
    virtual float getExplosionRadius() { return 0.0f; }
    virtual float getExplosionConeAngle() { return 0.0f; }
    virtual float getExplosionYMod() { return 0.0f; }
    virtual float getExplosionForce() { return 0.0f; }
    virtual float getExplosionDamage() { return 0.0f; }
    virtual float getTimeToLiveLeft() { return 0.0f; }
    // The damage of a direct hit at the point against an armor value.
    virtual float getDamageAt(const math::Vec3& /*point*/, float /*armorValue*/) { return 0.0f; }
    virtual bool hasDirection() { return false; }
    virtual void setTarget(world::IObject* /*target*/) {}
    virtual world::IObject* getTarget() { return nullptr; }
    virtual float getOne() { return 1.0f; }
    virtual int getTracerInterval() { return 0; }
    virtual bool hasTracerTemplate() { return false; }
    virtual void setIsTracer(bool /*tracer*/) {}
    virtual void setTracerCompanion(world::IObject* /*companion*/) {}
    virtual float getLockDistance() { return 0.0f; }
    virtual float getLockAngle() { return 0.0f; }
    virtual bool bouncesOffMaterial(int /*material*/) { return false; }
    // Called by the collision component while it handles a hit: the contact
    // offset, the velocity, the normal and a damage factor. True: the
    // projectile flies on.
    virtual bool tryRicochet(const math::Vec3& /*offset*/, const math::Vec3& /*velocity*/,
                             const math::Vec3& /*normal*/, float /*damageFactor*/)
    {
        return false;
    }
    virtual float getZero() { return 0.0f; }
    // The object hit, the contact offset, the projectile's and the hit
    // material, a damage factor. True: the projectile went through.
    virtual bool tryPenetrate(world::IObject* /*hitObject*/, const math::Vec3& /*offset*/, int /*projectileMaterial*/,
                              int /*hitMaterial*/, float /*damageFactor*/)
    {
        return false;
    }
    virtual float getWaterDepth() { return 0.0f; }
    virtual void setFirstHitTick(unsigned /*tick*/) {}
    virtual unsigned getFirstHitTick() { return 0; }
    virtual void setCountsHits(bool /*counts*/) {}
    virtual bool countsHits() { return false; }
    virtual void setIsLocalCopy(bool /*localCopy*/) {}
    virtual bool isLocalCopy() { return false; }
    virtual void setLinkedProjectile(world::IObject* /*projectile*/) {}
    virtual world::IObject* getLinkedProjectile() { return nullptr; }
    virtual int getUserValue() { return 0; }
    virtual void setUserValue(int /*value*/) {}
    virtual float getHitImpactModifier() { return 1.0f; }
    virtual bool getIncreaseRadius() { return false; }
    // The object a sticky projectile holds on to; null while it flies or
    // sticks to the world.
    virtual world::IObject* getStuckToObject() { return nullptr; }
    // A stick learnt from elsewhere, handed to the collision component: as
    // a child of the object at the local transform, or in the world.
    virtual void stickToObject(world::IObject* /*object*/, const math::Mat4& /*local*/) {}
    virtual void stickInPlace(const math::Mat4& /*transform*/) {}
    // The players seated in the launching vehicle's positions (the firing
    // player left out), kept by their player index; -1 stands for the
    // empty first position.
    virtual void setOccupants(const std::vector<int>& /*playerIndexes*/) {}
    virtual std::vector<int> getOccupants() { return {}; }
    // The companion projectiles: whether this one asks for them, the
    // launches between two, the mark of a companion and the companion
    // handed to the projectile it follows.
    virtual bool wantsCompanions() { return false; }
    virtual int getCompanionInterval() { return 0; }
    virtual void setIsCompanion(bool /*companion*/) {}
    virtual bool isCompanion() { return false; }
    virtual void attachCompanion(world::IObject* /*companion*/) {}

    // The network side.
    // True once the projectile's detonation component has detonated.
    virtual bool getHasDetonated() = 0;
    virtual int getDetonationMaterial() = 0;
    virtual math::Vec3 getDetonationPoint() = 0;
    // The object the projectile hit (null for none or when it is gone).
    virtual world::IObject* getHitObject() = 0;
    // A detonation learnt from elsewhere: material, point, the tick it
    // happened at and the object hit (null for none).
    virtual void setDetonation(int material, const math::Vec3& point, unsigned tick, world::IObject* hitObject) = 0;
    // Clears the flying mark, tells the children to stop, wakes the physics.
    virtual void stopFlight() = 0;
    // On a client the shooter's locally predicted copy of this projectile
    // (null for none, always null on the game server) and the time it was
    // spawned at, in the game clock's milliseconds.
    virtual world::IObject* getLocalPrediction(float& spawnTimeMs) = 0;

protected:
    ~IProjectile() = default;
};

// The object's projectile interface, or null.
IProjectile* asProjectile(world::IObject* object);

} // namespace game
