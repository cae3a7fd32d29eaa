/*
 * Attaches a launched projectile to what it hits, in two stages. onCollision decides whether the
 * hit may stick and records a transform, a target handle and a pending flag; the next update
 * consumes the flag and calls stickToObject or stickToWorld. The transform is relative to the
 * target when onCollision records one and in world space otherwise, so the two fields must be
 * changed together. Once past their guards, both stick methods freeze the physics node, and onStop
 * releases it.
 */
#include "Game/Objects/Weapons/ProjectileComponents/StickyCollisionRuntime.h"

#include "Core/Vars.h"
#include "Game/Common/IStuckProjectileRegistry.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents/CollisionCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileComponents/ComponentHandles.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr int kStickyControlPointClass = 38053;
constexpr int kStickyRotationalBundleClass = 38013;


// Answers by interface, so vehicles pass as well as soldiers; onCollision tells the two apart by
// template class. Null gives false.
bool stickyIsPlayerControlled(world::IObject* object)
{
    return object && object->queryInterface(world::kIdPlayerControlObject);
}

} // namespace

core::IRefCounted* StickyCollisionRuntime::create(StickyCollisionComp* component)
{
    return asCreated(new StickyCollisionRuntime(component));
}

GenericProjectile* StickyCollisionRuntime::getProjectile() const
{
    return asGenericProjectile(getOwner());
}

world::IObject* StickyCollisionRuntime::getStuckToObject()
{
    // The handle is resolved at each call, since the object may have gone after the hit.
    return liveObjectOf(m_stuckTo);
}

bool StickyCollisionRuntime::shouldBounce(int material)
{
    return getTemplate()->m_bouncing && !physics::materialHasWaterPhysics(material);
}

void StickyCollisionRuntime::onLaunch()
{
    if (g_stuckProjectileRegistry)
        g_stuckProjectileRegistry->addProjectile(getOwner());
}

void StickyCollisionRuntime::onStop(bool keepAttachment)
{
    if (g_stuckProjectileRegistry)
        g_stuckProjectileRegistry->removeProjectile(getOwner());
    // Physics is released below even when the attachment is kept.
    if (!keepAttachment)
        detachFromParent();
    unfreezePhysics();
}

void StickyCollisionRuntime::detachFromParent()
{
    world::IObject* projectile = getOwner();
    if (!projectile)
        return;
    if (world::IObject* parent = projectile->getParent()) {
        // Read before removeChild and put back after it, because a child's own transform is
        // relative to its parent. With an unrotated parent at (10,0,0) and a local position of
        // (0,1,0), the projectile stays at (10,1,0).
        const math::Mat4 worldTransform = projectile->getAbsoluteTransformation();
        parent->removeChild(projectile);
        projectile->setAbsoluteTransformation(worldTransform);
    }
}

bool StickyCollisionRuntime::onCollision(world::IObject* hitObject, const math::Vec3& velocity,
                                         const math::Vec3& normal, const math::Vec3& offset, int physicsMaterial,
                                         int hitMaterial, int projectileMaterial, const world::CollisionHit*,
                                         const world::CollisionHit*)
{
    GenericProjectile* projectile = getProjectile();
    // A held projectile whose template is not attachable never sticks (no
    // template says it is attachable yet).
    if (!projectile || projectile->getParent())
        return false;
    if (hitObject) {
        if (isOwnLauncherHit(projectile, hitObject, false))
            return false;
        if (world::templateClassOf(hitObject) == physics::kClassIdGenericProjectileTemplate)
            return false;
    }
    // A projectileMaterial of -1 means none was given, so physicsMaterial stands in for it.
    const bool result = projectileRules().handleProjectileHit(
        projectile, hitObject, velocity, normal, offset, projectileMaterial == -1 ? physicsMaterial : projectileMaterial,
        hitMaterial);
    // The parent is tested again because handling the hit may have attached the projectile.
    if (!result || projectile->getParent())
        return result;
    if (stickyIsPlayerControlled(hitObject) &&
        world::templateClassOf(hitObject) != world::kClassIdPlayerControlTemplate)
        return true;
    // A second hit before the next update still goes through the rules above, but the first
    // recorded stick is kept.
    if (m_stickPending)
        return false;
    // Compares cosines: with a limit of 0.5 (60 degrees), a floor with normal.y 1 passes and a
    // wall with 0 does not. The negated form also turns away a NaN normal.
    if (!(normal.y >= getTemplate()->getMaxStickAngleCos())) {
        m_stickPending = false;
        return true;
    }

    // Aligned to the surface.
    math::Mat4 transform = projectile->getAbsoluteTransformation();
    // Builds axes whose y is the surface normal while keeping the projectile's heading. For x
    // (0.8,0.6,0) and n (0,1,0), z becomes (0,0,1), alignedX (1,0,0) and y (0,1,0).
    const math::Vec3 n = math::normalised(normal);
    const math::Vec3 x = math::normalised(transform.getRow(0));
    const math::Vec3 z = math::normalised(math::Vec3::cross(x, n));
    const math::Vec3 alignedX = math::normalised(math::Vec3::cross(n, z));
    const math::Vec3 y = math::normalised(math::Vec3::cross(z, alignedX));
    // If x is parallel to the normal their cross product is zero and gives no heading, so the old
    // rotation stays.
    if (n.lengthSquared() > 0.0f && z.lengthSquared() > 0.0f && y.lengthSquared() > 0.0f) {
        transform.setRow(0, alignedX);
        transform.setRow(1, y);
        transform.setRow(2, z);
        projectile->setAbsoluteTransformation(transform);
    }
    static const float* defaultDistance = core::Vars::getFloat("stick-default-distance", 0.05f);
    // An offset reaching 0.2 along the normal gives 0.25 with the default of 0.05.
    float distance = *defaultDistance + math::Vec3::dot(offset, n);
    if (!std::isfinite(distance))
        distance = *defaultDistance;
    math::Mat4 placed = transform;
    placed.setTranslation(transform.getRow(3) + n * distance);

    world::IObject* target = world::ObjectUtils::findNetworkableObject(hitObject);
    // A target of this class is dropped, so the transform is kept in world space.
    if (target && world::templateClassOf(target) == kStickyControlPointClass)
        target = nullptr;
    if (target && !projectile->isLocalCopy()) {
        world::IObject* part = target;
        // Climbs from the hit object and takes the first object of this class below the target, so
        // that the projectile follows that part's own movement. Without one, the target itself is
        // used.
        for (world::IObject* o = hitObject; o && o != target; o = o->getParent())
            if (world::templateClassOf(o) == kStickyRotationalBundleClass) {
                part = o;
                break;
            }
        m_stickTransform.multiplyAffine(placed, part->getInvAbsoluteTransformation());
        m_stuckTo = world::ObjectHandlePtr(part->getHandle());
    } else {
        m_stickTransform = placed;
        m_stuckTo = world::ObjectHandlePtr();
    }

    if (physics::materialHasWaterPhysics(hitMaterial))
        return true;
    const StickyCollisionComp* t = getTemplate();
    const bool titan = hitObject && projectileRules().isTitan(world::getRoot(hitObject));
    // A titan counts as terrain and skips both tests. Otherwise a null hitObject is terrain, and
    // the static-object flag applies to every non-null one, so a vehicle has to pass both tests.
    if (!(t->m_stickToTerrain && titan)) {
        if (!t->m_stickToVehicles && target && stickyIsPlayerControlled(world::getRoot(target)))
            return true;
        if ((!t->m_stickToTerrain && !hitObject) || (!t->m_stickToStaticObjects && hitObject))
            return true;
    }
    m_stickPending = true;
    return false;
}

bool StickyCollisionRuntime::update(float /*dt*/, int /*flags*/)
{
    if (!m_stickPending)
        return false;
    // Cleared first, so each marked stick is applied once.
    m_stickPending = false;
    world::IObject* stuckTo = liveObjectOf(m_stuckTo);
    if (stuckTo)
        stickToObject(stuckTo, m_stickTransform);
    else
        stickToWorld(m_stickTransform);
    GenericProjectile* projectile = getProjectile();
    // A local copy applies its stick without announcing it.
    if (projectile && !projectile->isLocalCopy())
        projectileRules().sendStickyProjectile(projectile);
    return true;
}

void StickyCollisionRuntime::stickToObject(world::IObject* object, const math::Mat4& local)
{
    world::IObject* projectile = getOwner();
    if (!object || !projectile || object->isObjectDestroyed())
        return;
    world::IObjectTemplate* own = projectile->getTemplate();
    // Refuses a target that is, or hangs below, this projectile or one with the same template.
    // Attaching to its own subtree would make the object tree circular.
    for (world::IObject* o = object; o; o = o->getParent())
        if (o->getTemplate() == own || o == projectile)
            return;
    detachFromParent();
    m_stuckTo = world::ObjectHandlePtr(object->getHandle());
    // The parent has to be set before the transform, which is relative to it.
    object->addChild(projectile);
    projectile->setTransformation(local);
    freezePhysics();
}

void StickyCollisionRuntime::stickToWorld(const math::Mat4& transform)
{
    world::IObject* projectile = getOwner();
    if (!projectile)
        return;
    GenericProjectile* generic = getProjectile();
    // A local copy keeps the parent it has; the absolute transform below places it either way.
    if (!generic || !generic->isLocalCopy())
        detachFromParent();
    m_stuckTo = world::ObjectHandlePtr();
    projectile->setAbsoluteTransformation(transform);
    freezePhysics();
}

void StickyCollisionRuntime::freezePhysics()
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(getOwner());
    // The flag is set only when a node was really disabled, so a repeated call does nothing and
    // unfreezePhysics leaves alone a node that was not frozen here.
    if (!node || m_physicsFrozen)
        return;
    node->setVelocity(math::Vec3());
    node->sleep();
    node->setIsDisabled(true);
    m_physicsFrozen = true;
}

void StickyCollisionRuntime::unfreezePhysics()
{
    if (!m_physicsFrozen)
        return;
    m_physicsFrozen = false;
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(getOwner()))
        node->setIsDisabled(false);
}

} // namespace game
