#pragma once
// The per-projectile half of the sticky collision component: a hit that the
// game rules handle as a normal collision on a surface no steeper than the
// template allows (not on soldiers, projectiles, water or copies of itself,
// and only on the kinds of surface the template names; titans count as
// terrain) marks a stick, which the next update applies: the projectile is
// aligned to the surface, moved to it, becomes a child of the part it hit
// (or stays in the world), its physics freezes and every ready client is
// told. The projectile stays in the stuck-projectile registry from launch
// until it stops.

#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/ObjectHandle.h"

namespace game {

class GenericProjectile;

class StickyCollisionRuntime final
    : public ProjectileComponentRuntime<ICollisionComp, kIdProjCollisionComp, StickyCollisionComp> {
public:
    static core::IRefCounted* create(StickyCollisionComp* component);

    bool needsUpdate() override { return true; }
    bool update(float dt, int flags) override;
    void onLaunch() override;
    void onStop(bool keepAttachment) override;
    bool onCollision(world::IObject* hitObject, const math::Vec3& velocity, const math::Vec3& normal,
                     const math::Vec3& offset, int physicsMaterial, int hitMaterial, int projectileMaterial,
                     const world::CollisionHit* hit, const world::CollisionHit* otherHit) override;
    bool shouldBounce(int material) override;
    void stickToObject(world::IObject* object, const math::Mat4& local) override;
    void stickToWorld(const math::Mat4& transform) override;
    world::IObject* getStuckToObject() override;
    math::Mat4 getStickTransform() override { return m_stickTransform; }
    bool hasCollisionEffect() override { return getTemplate()->m_hasCollisionEffect; }
    bool isBouncing() override { return getTemplate()->m_bouncing; }

    bool isStickPending() const { return m_stickPending; }
    bool isPhysicsFrozen() const { return m_physicsFrozen; }

private:
    explicit StickyCollisionRuntime(StickyCollisionComp* component) : ComponentRuntime(component) {}
    GenericProjectile* getProjectile() const;
    void detachFromParent();
    void freezePhysics();
    void unfreezePhysics();

    world::ObjectHandlePtr m_stuckTo;
    bool m_stickPending = false;
    math::Mat4 m_stickTransform;
    bool m_physicsFrozen = false;
};

} // namespace game
