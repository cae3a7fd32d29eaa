#pragma once
// The runtime components a projectile object drives: the common start every
// projectile family shares (IProjectileComponent, 50501) and the seven family
// interfaces, found on the projectile under their runtime ids. Each family
// declares the operations the projectile calls, in the family's slot order;
// a family without an implementation is simply absent from every
// projectile, which then skips its steps and answers neutral values.

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/CollisionHit.h"

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

namespace game {

constexpr int kIdProjectileComponent = 50501;
constexpr int kIdProjCollisionComp = 50505;
constexpr int kIdProjDetonationComp = 50509;
constexpr int kIdProjSoundComp = 50513;
constexpr int kIdProjSeekComp = 50517;
constexpr int kIdProjFollowComp = 50521;
constexpr int kIdProjRicochetComp = 50525;
constexpr int kIdProjPenetrateComp = 50529;

class IProjectileComponent : public core::IRefCounted {
public:
    virtual bool needsUpdate() { return false; }
    // One step; the answer is the family's (the follow component: it
    // steered).
    virtual bool update(float /*dt*/, int /*flags*/) { return false; }
    // The projectile was launched.
    virtual void onLaunch() {}

protected:
    ~IProjectileComponent() override = default;
};

class ICollisionComp : public IProjectileComponent {
public:
    // The flight ended (keepAttachment as the projectile's end of flight
    // was told to remove it from the world).
    virtual void onStop(bool /*keepAttachment*/) {}
    // A hit: the object hit (null for the terrain), the velocity, the
    // normal, the contact offset, the projectile's own collision material,
    // the material hit, the projectile material chosen by the projectile
    // and the two contact records. True: handled as a normal collision.
    virtual bool onCollision(world::IObject* /*hitObject*/, const math::Vec3& /*velocity*/,
                             const math::Vec3& /*normal*/, const math::Vec3& /*offset*/, int /*physicsMaterial*/,
                             int /*hitMaterial*/, int /*projectileMaterial*/, const world::CollisionHit* /*hit*/,
                             const world::CollisionHit* /*otherHit*/)
    {
        return false;
    }
    virtual bool shouldBounce(int /*material*/) { return false; }
    virtual void stickToObject(world::IObject* /*object*/, const math::Mat4& /*local*/) {}
    virtual void stickToWorld(const math::Mat4& /*world*/) {}
    virtual world::IObject* getStuckToObject() { return nullptr; }
    virtual math::Mat4 getStickTransform() { return math::Mat4::identity(); }
    virtual bool hasCollisionEffect() { return false; }
    virtual bool isBouncing() { return false; }
    virtual float getReplenishStrength(world::IObject* /*object*/) { return 0.0f; }

protected:
    ~ICollisionComp() override = default;
};

class IDetonationComp : public IProjectileComponent {
public:
    virtual void detonate(world::IObject* /*hitObject*/, int /*hitMaterial*/, const math::Vec3& /*position*/,
                          int /*hitTick*/, const math::Vec3& /*normal*/, int /*effect*/)
    {
    }
    virtual void setTarget(world::IObject* /*target*/) {}
    virtual bool getHasDetonated() { return false; }
    virtual void setHasDetonated(bool /*detonated*/) {}
    virtual bool getGroundEffect() { return false; }
    virtual bool hasExplosionMaterial() { return false; }
    virtual int getExplosionMaterial() { return -1; }
    virtual float getExplosionRadius() { return 0.0f; }
    virtual float getExplosionConeAngle() { return 0.0f; }
    virtual float getExplosionYMod() { return 0.0f; }
    virtual float getExplosionForce() { return 0.0f; }
    virtual float getExplosionDamage() { return 0.0f; }

protected:
    ~IDetonationComp() override = default;
};

class IProjSoundComp : public IProjectileComponent {
public:
    // The projectile fetched its components.
    virtual void attach(world::IObjectTemplate* /*projectileTemplate*/) {}
    virtual void stop() {}

protected:
    ~IProjSoundComp() override = default;
};

class ISeekComp : public IProjectileComponent {
public:
    virtual void setTarget(world::IObject* /*target*/, bool /*armRelock*/) {}
    virtual world::IObject* getTarget() { return nullptr; }
    virtual int getTrackingDelayTicks() { return 0; }
    virtual float getMaxDistLock() { return 0.0f; }
    // Radians.
    virtual float getMaxAngleLock() { return 0.0f; }

protected:
    ~ISeekComp() override = default;
};

class IFollowComp : public IProjectileComponent {
public:
    virtual void setTarget(world::IObject* /*target*/) {}
    virtual void setStartTick(int /*tick*/) {}
    virtual world::IObject* getTarget() { return nullptr; }
    virtual bool isMagnetic() { return false; }
    // The follow component starts and stops the flight itself.
    virtual bool hasTargetActivation() { return false; }
    // -1: no speed limit of its own.
    virtual float getTargetSpeed() { return -1.0f; }
    virtual float getSpeedModifier() { return 1.0f; }
    // The orientation to steer to; null when the component does not steer.
    virtual const math::Mat4* getOrientation() { return nullptr; }
    virtual math::Vec3 getDirection() { return math::Vec3(); }

protected:
    ~IFollowComp() override = default;
};

// What a ricochet or a penetration hands back to the projectile: when the
// event happened (the system clock), where the fall-off starts again and
// the damage left.
struct ProjectileRestart {
    float clockTime = 0.0f;
    math::Vec3 startPosition;
    float damage = 0.0f;
};

class IPenetrateComp : public IProjectileComponent {
public:
    virtual bool tryPenetrate(world::IObject* /*hitObject*/, const math::Vec3& /*offset*/, int /*projectileMaterial*/,
                              int /*hitMaterial*/, float /*damageFactor*/, float /*baseDamage*/, float /*lifeTime*/,
                              ProjectileRestart& /*restart*/)
    {
        return false;
    }

protected:
    ~IPenetrateComp() override = default;
};

class IRicochetComp : public IProjectileComponent {
public:
    virtual bool tryRicochet(const math::Vec3& /*offset*/, const math::Vec3& /*velocity*/, const math::Vec3& /*normal*/,
                             float /*damageFactor*/, float /*baseDamage*/, float /*lifeTime*/,
                             ProjectileRestart& /*restart*/)
    {
        return false;
    }

protected:
    ~IRicochetComp() override = default;
};

} // namespace game
