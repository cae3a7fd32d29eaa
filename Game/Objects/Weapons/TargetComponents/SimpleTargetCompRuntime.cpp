/*
 * Gives launched projectiles the target currently held, with no lock needed, and can scale the
 * launch speed by the distance to it. The parent variant finds its target when activated by
 * walking the object tree below the player's default vehicle, and at launch also points a
 * controlled object below the projectile at it. Both rely on the target held by the base class,
 * which reads null once the object is destroyed.
 */
#include "Game/Objects/Weapons/TargetComponents/SimpleTargetCompRuntime.h"

#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Base/IControlledObject.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IPlayer.h"

#include <cmath>

namespace game {

namespace {

// The first object below the object, depth first, that is a target object.
world::IObject* simpleTargetFindTargetObject(world::IObject* object)
{
    for (world::IObject* child = object ? object->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (child->queryInterface(kIdTargetObject))
            return child;
        if (world::IObject* found = simpleTargetFindTargetObject(child))
            return found;
    }
    return nullptr;
}

// The first object below the object, depth first, that follows a
// controller.
IControlledObject* simpleTargetFindControlled(world::IObject* object)
{
    for (world::IObject* child = object ? object->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (auto* controlled = static_cast<IControlledObject*>(child->queryInterface(kIdControlledObject)))
            return controlled;
        if (IControlledObject* found = simpleTargetFindControlled(child))
            return found;
    }
    return nullptr;
}

} // namespace

void SimpleTargetCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    if (IProjectile* projectile = asProjectile(shot.launchedObject))
        projectile->setTarget(getTarget());
}

float SimpleTargetCompRuntime::getLaunchVelocity()
{
    const auto* t = static_cast<const SimpleTargetComp*>(getTemplate());
    world::IObject* target = getTarget();
    GenericFireArm* fireArm = getFireArm();
    if (!t->m_useDynamicVelocity || !target || !fireArm)
        return -1.0f;
    const math::Vec3 d = target->getAbsolutePosition() - fireArm->getAbsolutePosition();
    // The inner root gives the distance and the outer one its square root, so four times the
    // distance only doubles the speed. At distance 400 with a modifier of 5 the result is 20 * 5 =
    // 100, which a maximum of 80 cuts to 80.
    const float velocity = std::sqrt(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)) * t->m_velocityModifier;
    if (velocity > t->m_maxVelocity)
        return t->m_maxVelocity;
    if (velocity < t->m_minVelocity)
        return t->m_minVelocity;
    return velocity;
}

// The base activate runs first and so works on the target held until now. When the vehicle holds
// no target object, that earlier target stays.
void ParentTargetCompRuntime::activate()
{
    SimpleTargetCompRuntime::activate();
    GenericFireArm* fireArm = getFireArm();
    world::IPlayer* player = fireArm ? fireArm->getOwner(true) : nullptr;
    if (world::IObject* vehicle = player ? player->getDefaultVehicle() : nullptr)
        if (world::IObject* target = simpleTargetFindTargetObject(vehicle))
            setTargetObject(target);
}

void ParentTargetCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    SimpleTargetCompRuntime::onProjectileLaunched(shot);
    // The launched object itself is not considered, only what hangs below it.
    if (IControlledObject* controlled = simpleTargetFindControlled(shot.launchedObject))
        controlled->setController(getTarget());
}

} // namespace game
