/*
 * Answers the titan simulation's questions about scene objects and hands its movement on to
 * physics. Titans are picked from the marker registry and obstacles from the object manager's
 * registered objects, each through a chain of filters. Nothing is cached here, so each call reads
 * the current scene. A missing armor component, collision mesh or physics node gives false, zero
 * or no action.
 */
#include "Game/GameLogic/TitanWorld.h"

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/GameLogic/RemoteControlledParts.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace game {

namespace {

// The collision level the titans measure boxes and radii on.
constexpr int kTitanCollisionLod = 1;

} // namespace

// Appends without clearing out. The order of the registry matters, as TitanPhysicsSync takes the
// first object found as its reference.
void TitanWorld::collectTitanObjects(int team, std::vector<world::IObject*>& out)
{
    for (const auto& entry : m_markers.getEntries()) {
        world::IObject* marker = entry.second.object;
        if (!marker || marker->isObjectDestroyed() || remoteControlTypeOf(marker) != kRemoteControlTitan)
            continue;
        if (remoteRootTeamOf(marker) != team)
            continue;
        if (isArmorDestroyed(findArmor(marker)))
            continue;
        out.push_back(marker);
    }
}

// On false percent is left alone, and simulateTick then keeps its earlier decision on whether the
// titan can move.
bool TitanWorld::getArmorPercent(world::IObject* body, float& percent)
{
    world::IArmorComponent* armor = findArmor(body);
    if (!armor)
        return false;
    percent = armor->getPercentage();
    return true;
}

math::Vec3 TitanWorld::getBoxCenterOffset(world::IObject* body)
{
    // The box lies in the body's own frame: kept from its first reading.
    const world::BoundingBox* box = body ? body->getBoundingBox(false) : nullptr;
    if (!box || !box->valid)
        return {};
    const math::Vec3 centre = (box->min + box->max) * 0.5f;
    math::Vec3 turned;
    // The centre is rotated but not translated, so the result is an offset from the body's origin
    // along the world axes, and it changes as the body turns.
    body->getAbsoluteTransformation().rotateVector(centre, turned);
    return turned;
}

// False leaves both bounds as they were.
bool TitanWorld::getCollisionBoxY(world::IObject* object, float& lower, float& upper)
{
    physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(object, kTitanCollisionLod);
    if (!mesh)
        return false;
    const math::AABB& box = mesh->getBoundingBox(kTitanCollisionLod);
    lower = box.getMin().y;
    upper = box.getMax().y;
    return true;
}

float TitanWorld::getCollisionRadius(world::IObject* object)
{
    physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(object, kTitanCollisionLod);
    if (!mesh)
        return 0.0f;
    const math::AABB& box = mesh->getBoundingBox(kTitanCollisionLod);
    const float width = box.getMax().x - box.getMin().x;
    const float depth = box.getMax().z - box.getMin().z;
    // Half the diagonal of the footprint, the circle that holds it at any heading: a width of 6
    // and a depth of 8 give 5. Height plays no part.
    return 0.5f * std::sqrt(width * width + depth * depth);
}

float TitanWorld::getObjectRadius(world::IObject* object)
{
    return object ? object->getBoundingRadius() : 0.0f;
}

void TitanWorld::setLinearVelocity(world::IObject* body, const math::Vec3& velocity)
{
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(body))
        node->setVelocity(velocity);
}

void TitanWorld::wakeObjectsNear(world::IObject* body, const math::Vec3& centre, float radius)
{
    physics::wakeObjectsAround(centre, body, radius, false);
}

// Appends candidates from the whole world; distance is not tested here, so narrowing them down is
// up to the caller.
void TitanWorld::collectObstacleCandidates(std::vector<world::IObject*>& out)
{
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return;
    for (const auto& entry : objects->getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (!object || object->isObjectDestroyed() || !(object->getFlags() & world::OFHasCollision))
            continue;
        if (!physics::getCollisionMeshWithLod(object, kTitanCollisionLod))
            continue;
        physics::IResponsePhysics* response = physics::getResponse(object);
        // An object with no response, or with one of another class, is not an obstacle even if it
        // has a collision mesh.
        if (!response || response->getClassId() != physics::kClassIdStaticResponse)
            continue;
        out.push_back(object);
    }
}

} // namespace game
