#include "Game/Objects/Weapons/ProjectileComponents/PenetrateCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents/RicochetCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IPhysicsNode.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// How far past the surface the flight goes on: out of a liquid, out of a
// one-sided surface or an object whose far side was not found, and out of
// the far side found.
constexpr float kPenetrateLiquidStep = 0.1f;
constexpr float kPenetrateBlindStep = 0.05f;
constexpr float kPenetrateFarSideStep = 0.01f;
// The thickness ray reaches this many times the geometry's radius: from
// any point of the geometry it crosses all of it.
constexpr float kPenetrateRayReach = 2.1f;
// The detonation effect of a projectile leaving a surface.
constexpr int kPenetrateExitEffect = 2;

Material* penetrateMaterialOf(int id)
{
    if (id < 0 || !g_materialManager)
        return nullptr;
    return g_materialManager->getMaterialPtr(static_cast<unsigned>(id));
}

// The far side of the object's geometry at the level along the segment
// from the entry point: the first face the segment leaves through.
struct PenetrateFarSide {
    math::Vec3 point;
    math::Vec3 normal;
    // Where along the segment, counted back from its end (so at most 0).
    float distance = 0.0f;
    int material = -1;
};

bool penetrateFindFarSide(physics::ICollisionMesh* mesh, world::IObject* object, int level, const math::Vec3& entry,
                          const math::Vec3& segment, PenetrateFarSide& out)
{
    float endDepth = 0.0f;
    return mesh->intersectRay(level, false, object->getAbsoluteTransformation(),
                              object->getInvAbsoluteTransformation(), entry, segment, out.normal, out.point, endDepth,
                              out.distance, &out.material, nullptr, false, false) &&
           math::isFiniteVector(out.point) && std::isfinite(out.distance);
}

} // namespace

core::IRefCounted* PenetrateCompRuntime::create(DefaultPenetrateComp* component)
{
    return asCreated(new PenetrateCompRuntime(component));
}

bool PenetrateCompRuntime::tryPenetrate(world::IObject* hitObject, const math::Vec3& offset, int,
                                        int hitMaterial, float damageFactor, float baseDamage, float lifeTime,
                                        ProjectileRestart& restart)
{
    GenericProjectile* projectile = asGenericProjectile(getOwner());
    Material* m = penetrateMaterialOf(hitMaterial);
    if (!projectile || !m)
        return false;
    const bool liquid = m->getHasWaterPhysics();
    // Terrain and static geometry are never passed through.
    if (!hitObject && !liquid)
        return false;
    if (!m->getOverrideNeverPenetrate()) {
        if (liquid)
            return getTemplate()->m_allowLiquidPenetration;
        if (!getTemplate()->m_allowSolidPenetration)
            return false;
    }
    if (m->getDamageLoss() == -1.0f)
        return false;

    const math::Vec3 position = projectile->getAbsolutePosition();
    float remaining = projectile->getDamageAt(position, 0.0f) * damageFactor;
    const float least = kPenetrationLeastShare * baseDamage;
    if (!(remaining >= least))
        return false;
    const math::Vec3 entry = position + offset;
    if (!math::isFiniteVector(entry))
        return false;

    // The heading leans by the material's deviation; the speed is kept.
    math::Mat4 transform = projectile->getAbsoluteTransformation();
    physics::IPhysicsNode* node = physics::getPhysicsNode(projectile);
    const float speed = node ? node->getVelocity().length() : 0.0f;
    const math::Vec3 leaned = deviateForward(transform.getRow(2), transform.getRow(0), transform.getRow(1),
                                             m->getPenetrationDeviation(), core::getTick());
    orientationAlong(leaned, transform.getRow(1), transform);
    const math::Vec3 forward = transform.getRow(2);
    projectile->setAbsoluteTransformation(transform);
    if (node && std::isfinite(speed))
        node->setVelocity(forward * speed);

    math::Vec3 exit;
    bool leftThroughSurface = false;
    PenetrateFarSide far;
    if (!hitObject) {
        exit = entry + forward * kPenetrateLiquidStep;
    } else {
        int level = node ? node->getOtherCollisionLod() : -1;
        if (level < 0)
            level = 1;
        physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(hitObject, level);
        if (!mesh)
            return false;
        const float reach = kPenetrateRayReach * mesh->getRadius(level);
        if (m->getIsOneSided()) {
            remaining -= m->getMinDamageLoss();
            exit = entry + forward * kPenetrateBlindStep;
        } else if (reach > 0.0f && std::isfinite(reach) &&
                   penetrateFindFarSide(mesh, hitObject, level, entry, forward * reach, far)) {
            const float thickness = std::fabs(far.distance + reach);
            remaining -= std::max(std::min(thickness * m->getDamageLoss(), m->getMaxDamageLoss()),
                                  m->getMinDamageLoss());
            exit = far.point + forward * kPenetrateFarSideStep;
            leftThroughSurface = true;
        } else {
            remaining -= m->getMaxDamageLoss();
            exit = entry + forward * kPenetrateBlindStep;
        }
    }
    if (!(remaining >= least))
        return false;

    restart.startPosition = exit;
    restart.damage = remaining;
    restartProjectileLife(projectile, damageFactor, lifeTime, restart);
    if (leftThroughSurface)
        projectileRules().playDetonationEffect(far.material >= 0 ? far.material : hitMaterial, kPenetrateExitEffect,
                                               exit, far.normal, -forward);
    return true;
}

} // namespace game
