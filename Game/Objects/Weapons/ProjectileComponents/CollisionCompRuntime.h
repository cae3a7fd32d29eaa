#pragma once
// The per-projectile half of the plain, replenish and resurrect collision
// components: a hit on the vehicle the projectile came from is ignored for
// its first second, windows and UAVs get the hit themselves, a soldier hit
// first plays its hit reaction, and the rest goes to the game rules'
// projectile hit (heal and resupply hits and revival hits to their own
// forms).

#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

class GenericProjectile;

// The projectile's own launcher's hit to ignore: the launch origin is the
// hit object's root and less than a second has passed since launch (game
// time, or in ticks: fewer than 30).
bool isOwnLauncherHit(GenericProjectile* projectile, world::IObject* hitObject, bool countTicks);

template <class Template>
class CollisionRuntimeBase : public ProjectileComponentRuntime<ICollisionComp, kIdProjCollisionComp, Template> {
    using Base = ProjectileComponentRuntime<ICollisionComp, kIdProjCollisionComp, Template>;

public:
    bool shouldBounce(int material) override;
    bool hasCollisionEffect() override { return this->getTemplate()->m_hasCollisionEffect; }
    bool isBouncing() override { return this->getTemplate()->m_bouncing; }

protected:
    using Base::Base;
    GenericProjectile* getProjectile() const;
};

class DefaultCollisionRuntime final : public CollisionRuntimeBase<CollisionComp> {
public:
    static core::IRefCounted* create(CollisionComp* component);

    bool onCollision(world::IObject* hitObject, const math::Vec3& velocity, const math::Vec3& normal,
                     const math::Vec3& offset, int physicsMaterial, int hitMaterial, int projectileMaterial,
                     const world::CollisionHit* hit, const world::CollisionHit* otherHit) override;
    bool hasHit() const { return m_hasHit; }

private:
    using CollisionRuntimeBase::CollisionRuntimeBase;
    bool m_hasHit = false;
};

class ReplenishCollisionRuntime final : public CollisionRuntimeBase<ReplenishCollisionComp> {
public:
    static core::IRefCounted* create(ReplenishCollisionComp* component);

    bool onCollision(world::IObject* hitObject, const math::Vec3& velocity, const math::Vec3& normal,
                     const math::Vec3& offset, int physicsMaterial, int hitMaterial, int projectileMaterial,
                     const world::CollisionHit* hit, const world::CollisionHit* otherHit) override;
    float getReplenishStrength(world::IObject*) override { return getTemplate()->m_replenishingStrength; }

private:
    using CollisionRuntimeBase::CollisionRuntimeBase;
};

class ResurrectCollisionRuntime final : public CollisionRuntimeBase<ResurrectCollisionComp> {
public:
    static core::IRefCounted* create(ResurrectCollisionComp* component);

    bool onCollision(world::IObject* hitObject, const math::Vec3& velocity, const math::Vec3& normal,
                     const math::Vec3& offset, int physicsMaterial, int hitMaterial, int projectileMaterial,
                     const world::CollisionHit* hit, const world::CollisionHit* otherHit) override;

private:
    using CollisionRuntimeBase::CollisionRuntimeBase;
};

} // namespace game
