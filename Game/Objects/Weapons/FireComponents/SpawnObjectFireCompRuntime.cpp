/*
 * Turns choosing the weapon into the shot itself. isSelectable tests the soldier's fall, the
 * clearance below and, through spaceIsFree, the room at the spawn point; allowActivate then
 * launches and refuses the activation. Both the room test and the launch rest on getFireTransform,
 * which places the object relative to the controlled object rather than the firearm. update is
 * empty, so the timed shot end and the show and hide actions of the single-fire class do not run
 * from it.
 */
#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"

#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Physics/ICollisionManager.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/MeshPlacementTest.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <string>

namespace game {

core::IRefCounted* SpawnObjectFireCompRuntime::create(SpawnObjectFireComp* component)
{
    return asCreated(new SpawnObjectFireCompRuntime(component));
}

SpawnObjectFireCompRuntime::SpawnObjectFireCompRuntime(SpawnObjectFireComp* component)
    : SingleFireCompRuntime(component)
{
}

bool SpawnObjectFireCompRuntime::isSelectable()
{
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(true) : nullptr;
    if (!player || !asGameSoldier(player->getVehicle()))
        return false;
    world::IObject* soldier = player->getDefaultVehicle();
    physics::IPhysicsNode* node = soldier ? physics::getPhysicsNode(soldier) : nullptr;
    // Falling is negative y, so -9.9 is refused and -10 is accepted. A soldier without a physics
    // node is refused as well.
    if (!node || node->getVelocity().y > -kMinFallSpeed)
        return false;
    const math::Vec3 from = soldier->getAbsoluteTransformation().getTranslation();
    if (from.y - targetingRules().surfaceHeight(from.x, from.z) < kMinClearance)
        return false;
    // The height test above sees only the ground and water; this ray straight down finds objects
    // such as a roof, leaving out the soldier himself.
    const math::Vec3 to = from - math::Vec3(0.0f, kMinClearance, 0.0f);
    world::ExcludeRootFilter filter(soldier, world::OFHasCollision);
    world::IObject* below = nullptr;
    math::Vec3 hit;
    if (targetingRules().castObjectRay(from, to, filter, below, hit))
        return false;
    // Comes last because it can switch its own check off, which should not happen for a soldier
    // who fails the fall tests.
    return spaceIsFree();
}

bool SpawnObjectFireCompRuntime::spaceIsFree()
{
    if (!m_spaceCheckEnabled)
        return true;
    GenericFireArm* arm = getFireArm();
    world::IObjectTemplate* spawned = arm ? arm->getProjectileTemplate() : nullptr;
    // With no projectile template there is nothing to spawn, so the weapon cannot be chosen.
    if (!spawned)
        return false;
    // Without a collision manager there is nothing to place the mesh with
    // this time; the check stays on for when there is one.
    physics::ICollisionManager* collisions = physics::g_collisionManager;
    if (!collisions)
        return true;
    const std::string meshName = spawned->getCollisionMesh();
    physics::ICollisionMesh* mesh = meshName.empty() ? nullptr : collisions->createCollisionMesh(meshName, 0);
    if (!mesh) {
        // The spawned object has no mesh the manager knows: the check is
        // off from now on.
        m_spaceCheckEnabled = false;
        return true;
    }
    const math::Mat4 placement = getFireTransform();
    world::IObject* ownRoot = world::getRoot(arm);
    world::ObjectList nearby;
    if (world::IObjectManager* objects = world::g_objectManager)
        objects->querySphere(placement.getTranslation(), kSpaceCheckReach, nearby, nullptr, false);
    bool free = true;
    // The holder's own tree and soldiers never block the spawned object.
    for (world::IObject* object : nearby) {
        if (!object || object->isObjectDestroyed() || world::getRoot(object) == ownRoot ||
            world::isSoldier(object))
            continue;
        // The sphere query only gathers candidates near the spawn point; this test decides, and
        // one overlap is enough.
        if (physics::isMeshPlacedInsideObject(*mesh, placement, object)) {
            free = false;
            break;
        }
    }
    // The mesh created above is released here, which is why the loop breaks instead of returning.
    mesh->release();
    return free;
}

bool SpawnObjectFireCompRuntime::allowActivate()
{
    // The single-fire launch ignores both arguments. Answering false afterwards keeps the weapon
    // inactive.
    launch(false, -1);
    return false;
}

math::Mat4 SpawnObjectFireCompRuntime::getFireTransform()
{
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(true) : nullptr;
    world::IObject* controlled = player ? player->getVehicle() : nullptr;
    if (!controlled)
        return FireCompRuntime::getFireTransform();
    math::Mat4 transform = controlled->getAbsoluteTransformation();
    // The template's start offset is applied in the controlled object's axes, so it turns with the
    // soldier.
    transform.setTranslation(fireStartPoint(transform, getTemplate()->getProjectileStartPosition()));
    return transform;
}

} // namespace game
