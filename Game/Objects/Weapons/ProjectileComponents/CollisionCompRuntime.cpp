/*
 * Turns a projectile's contact with an object into a call on the game rules. The three onCollision
 * forms look up the projectile through the component's owner, drop early hits on the object it was
 * launched from, settle the material and return the rules' answer. The plain form first gives
 * windows and UAVs their own onHit and may start a soldier's hit reaction. Its m_hasHit flag is
 * the one piece of state kept here, and it lasts from one contact to the next.
 */
#include "Game/Objects/Weapons/ProjectileComponents/CollisionCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr int kCollisionWindowClass = 50397;
constexpr int kCollisionUavClass = 40018;
constexpr int kCollisionOwnLauncherTicks = 30;
constexpr float kCollisionOwnLauncherSeconds = 1.0f;

// The material the rules are told: the projectile's choice, or its own
// collision material when it chose none.
int collisionChosenMaterial(int projectileMaterial, int physicsMaterial)
{
    return projectileMaterial == -1 ? physicsMaterial : projectileMaterial;
}

} // namespace

// Compares the launch origin with the root of the hit object, so a contact with a child part of
// the vehicle counts too. A missing projectile, object or origin gives false, which lets the hit
// go on. In ticks, a launch at tick 100 ignores contacts through tick 129, and tick 130 counts.
bool isOwnLauncherHit(GenericProjectile* projectile, world::IObject* hitObject, bool countTicks)
{
    if (!projectile || !hitObject)
        return false;
    world::IObject* origin = projectile->getNoCollisionObject();
    if (!origin || origin != world::getRoot(hitObject))
        return false;
    if (countTicks)
        return core::getTick() < projectile->getLaunchTick() + kCollisionOwnLauncherTicks;
    return static_cast<float>(core::getGameTime()) - projectile->getLaunchGameTime() < kCollisionOwnLauncherSeconds;
}

template <class Template>
bool CollisionRuntimeBase<Template>::shouldBounce(int material)
{
    return this->getTemplate()->m_bouncing && !physics::materialHasWaterPhysics(material);
}

template <class Template>
GenericProjectile* CollisionRuntimeBase<Template>::getProjectile() const
{
    return asGenericProjectile(this->getOwner());
}

// The member bodies live in this source file, so each template type needs its instantiation here.
// Another component type without such a line would fail to link.
template class CollisionRuntimeBase<CollisionComp>;
template class CollisionRuntimeBase<ReplenishCollisionComp>;
template class CollisionRuntimeBase<ResurrectCollisionComp>;

// --- plain ----------------------------------------------------------------------------

core::IRefCounted* DefaultCollisionRuntime::create(CollisionComp* component)
{
    return asCreated(new DefaultCollisionRuntime(component));
}

bool DefaultCollisionRuntime::onCollision(world::IObject* hitObject, const math::Vec3& velocity,
                                          const math::Vec3& normal, const math::Vec3& offset, int physicsMaterial,
                                          int hitMaterial, int projectileMaterial, const world::CollisionHit* hit,
                                          const world::CollisionHit* otherHit)
{
    GenericProjectile* projectile = getProjectile();
    if (!projectile)
        return false;
    // Class 0 stands for no object and matches neither 50397 nor 40018.
    const int hitClass = hitObject ? world::templateClassOf(hitObject) : 0;
    // Windows take the hit themselves.
    if (hitClass == kCollisionWindowClass || hitClass == kClassIdDestroyableWindowsBundleTemplate)
        return hitObject->onHit(projectile, velocity, normal, offset, physicsMaterial, hitMaterial, hit, otherHit);
    // Unlike a window, a UAV gets its onHit as an extra: the result is dropped and the hit still
    // runs through the checks and rules below.
    if (hitClass == kCollisionUavClass)
        hitObject->onHit(projectile, velocity, normal, offset, physicsMaterial, hitMaterial, hit, otherHit);
    // This comes after the window branch, so even the launcher's own windows take a hit in the
    // first second. It also comes before m_hasHit is set, so an ignored contact does not use up
    // the first hit.
    if (isOwnLauncherHit(projectile, hitObject, false))
        return false;

    // A normal of zero or non-finite length can't be scaled to 1 and goes on as it came, which
    // avoids a division by zero.
    math::Vec3 unitNormal = normal;
    const float length = normal.length();
    if (length > 0.0f && std::isfinite(length))
        unitNormal = normal * (1.0f / length);

    if (!m_hasHit && projectile->getTemplateDamage() > 0.0f && hitClass == world::kClassIdSoldierTemplate)
        if (auto* soldier = dynamic_cast<Soldier*>(hitObject))
            soldier->playDirectionalHitReaction();
    // Any contact that gets this far sets the flag, not just one with a soldier. A projectile that
    // strikes a wall and then a soldier plays no hit reaction.
    m_hasHit = true;
    return projectileRules().handleProjectileHit(projectile, hitObject, velocity, unitNormal, offset,
                                                 collisionChosenMaterial(projectileMaterial, physicsMaterial),
                                                 hitMaterial);
}

// --- replenish ------------------------------------------------------------------------

core::IRefCounted* ReplenishCollisionRuntime::create(ReplenishCollisionComp* component)
{
    return asCreated(new ReplenishCollisionRuntime(component));
}

// Counts the launcher's grace period in ticks, where the other two forms use game time. The normal
// is passed on without being scaled to length 1.
bool ReplenishCollisionRuntime::onCollision(world::IObject* hitObject, const math::Vec3& velocity,
                                            const math::Vec3& normal, const math::Vec3& offset, int physicsMaterial,
                                            int hitMaterial, int projectileMaterial, const world::CollisionHit*,
                                            const world::CollisionHit*)
{
    GenericProjectile* projectile = getProjectile();
    if (!projectile || isOwnLauncherHit(projectile, hitObject, true))
        return false;
    // The rules get only a yes or no for the type: 0 gives true, any other value false.
    return projectileRules().handleReplenishProjectileHit(
        getTemplate()->m_replenishingType == 0, projectile, hitObject, velocity, normal, offset,
        collisionChosenMaterial(projectileMaterial, physicsMaterial), hitMaterial);
}

// --- resurrect ------------------------------------------------------------------------

core::IRefCounted* ResurrectCollisionRuntime::create(ResurrectCollisionComp* component)
{
    return asCreated(new ResurrectCollisionRuntime(component));
}

// Damage and restored health come from the template, so projectiles sharing a template revive
// alike. As in the replenish form, the normal goes on unscaled.
bool ResurrectCollisionRuntime::onCollision(world::IObject* hitObject, const math::Vec3& velocity,
                                            const math::Vec3& normal, const math::Vec3& offset, int physicsMaterial,
                                            int hitMaterial, int projectileMaterial, const world::CollisionHit*,
                                            const world::CollisionHit*)
{
    GenericProjectile* projectile = getProjectile();
    if (!projectile || isOwnLauncherHit(projectile, hitObject, false))
        return false;
    return projectileRules().handleResurrectProjectileHit(
        projectile, hitObject, getTemplate()->m_resurrectDamage, getTemplate()->m_restoreHP, velocity, normal, offset,
        collisionChosenMaterial(projectileMaterial, physicsMaterial), hitMaterial);
}

} // namespace game
