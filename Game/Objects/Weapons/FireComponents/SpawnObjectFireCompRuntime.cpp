#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"

#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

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
    if (!node || node->getVelocity().y > -kMinFallSpeed)
        return false;
    const math::Vec3 from = soldier->getAbsoluteTransformation().getTranslation();
    const math::Vec3 to = from - math::Vec3(0.0f, kMinClearance, 0.0f);
    math::Vec3 hit;
    if (targetingRules().castTerrainRay(from, to, hit))
        return false;
    world::ExcludeRootFilter filter(soldier, world::OFHasCollision);
    world::IObject* below = nullptr;
    return !targetingRules().castObjectRay(from, to, filter, below, hit);
}

bool SpawnObjectFireCompRuntime::allowActivate()
{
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
    transform.setTranslation(fireStartPoint(transform, getTemplate()->getProjectileStartPosition()));
    return transform;
}

} // namespace game
