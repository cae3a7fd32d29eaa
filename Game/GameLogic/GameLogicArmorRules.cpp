/*
 * Turns the armor code's requests into calls on the game logic, the game server, the squad manager
 * and the physics and object services. Damage and explosions are copied field by field into the
 * game logic's own records and handed over. The world queries read global services that may not
 * exist, and then give a fixed answer instead of failing. Nothing is stored here except the
 * reference to the game logic, which must outlive this object.
 */
#include "Game/GameLogic/GameLogicArmorRules.h"

#include "Core/EventManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/Common/ITitanManager.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Game/Common/IGameServer.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>
#include <cstdint>

namespace game {

bool GameLogicArmorRules::isServer()
{
    return m_logic.isServer();
}

int GameLogicArmorRules::gameStatus()
{
    return m_logic.getGameStatus();
}

void GameLogicArmorRules::sendDamage(const ArmorDamage& damage)
{
    // A NaN or infinite amount is dropped before it reaches the game logic; zero and negative
    // amounts go through.
    if (!damage.object || !std::isfinite(damage.amount))
        return;
    DamageCall call;
    call.object = damage.object;
    call.damage = damage.amount;
    call.direction = damage.direction;
    call.kind = damage.kind;
    call.passedA = damage.flags[0];
    call.passedB = damage.flags[1];
    call.passedC = damage.flags[2];
    // The first three flags keep their values, while the fourth is reduced to a bool: 0 is false,
    // anything else true.
    call.propagated = damage.flags[3] != 0;
    m_logic.damageObject(call);
}

void GameLogicArmorRules::requestExplosion(const ArmorExplosion& explosion)
{
    // Through the game logic's explosion entry, like every other blast.
    HitRecord blast;
    blast.position = explosion.position;
    blast.radius = explosion.radius;
    blast.material = explosion.material;
    blast.damage = explosion.damage;
    blast.shooter = explosion.attacker;
    blast.sourceArmor = explosion.armor;
    blast.force = explosion.force;
    blast.projectile = explosion.object;
    // The exploding object is in its own blast (its armor is never hurt).
    blast.includeSource = true;
    m_logic.explosionDamage(blast);
}

void GameLogicArmorRules::removeObject(world::IObject* object)
{
    if (IGameServer* server = findGameServer())
        server->destroyObject(object);
}

bool GameLogicArmorRules::isTitanPart(world::IObject* object)
{
    return g_titanManager && g_titanManager->isTitanPart(object);
}

float GameLogicArmorRules::assistPercentage()
{
    return kDefaultAssistPercentage;
}

float GameLogicArmorRules::waterHeight(const math::Vec3& point)
{
    // Without terrain the surface lies far below, so the comparison in restsOnSomething finds no
    // water at ordinary heights.
    if (!physics::g_heightmapCluster)
        return -10000.0f;
    return physics::g_heightmapCluster->getWaterHeight(point.x, point.z);
}

int GameLogicArmorRules::networkIdOf(world::IObject* object)
{
    return objectNetworkId(object);
}

void GameLogicArmorRules::sendRevived(int networkId)
{
    IGameServerServices* services = getGameServerServices();
    if (!services || networkId < 0)
        return;
    // Low byte first: id 300 is 0x012C and goes out as 44, 1. Two bytes hold ids up to 65535.
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(networkId & 0xFF),
                                     static_cast<std::uint8_t>((networkId >> 8) & 0xFF)};
    auto* event = new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLRevive, false, payload, 2, 0.0f);
    services->sendEventToReadyClients(event);
    // Gives up the reference held since creation, so the event must not be used after this.
    event->release();
}

void GameLogicArmorRules::throwUpwards(world::IObject* object, float speed)
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(object);
    // Zero, negative and non-finite speeds are refused, as are objects without a mobile physics
    // node.
    if (!node || !node->isMobile() || !std::isfinite(speed) || !(speed > 0.0f))
        return;
    node->wakeUp();
    node->applyImpulseAtOffset(math::Vec3(), math::Vec3(0.0f, speed, 0.0f));
}

void GameLogicArmorRules::beaconDestroyed(world::IObject* object)
{
    if (!g_squadManager || !object)
        return;
    // Looks at direct children only and reports the first spawn point found, so one destroyed
    // beacon gives at most one report.
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        if (child->queryInterface(kIdSpawnPoint)) {
            g_squadManager->onBeaconDestroyed(child);
            return;
        }
}

bool GameLogicArmorRules::restsOnSomething(world::IObject* object)
{
    if (!object)
        return false;
    const math::Vec3 centre = world::worldPositionOf(object);
    const float radius = object->getBoundingRadius();
    // With the centre at y 10 and radius 2, lowest is 8: water or terrain at 8.5 counts as
    // support. Failing both, the ray runs from 10 down to 6, one radius past the bottom, and
    // catches objects just below.
    const float lowest = centre.y - radius;
    if (waterHeight(centre) > lowest)
        return true;
    if (physics::g_heightmapCluster && physics::g_heightmapCluster->getHeight(centre.x, centre.z) > lowest)
        return true;
    // A zero radius would give a ray without length.
    if (!world::g_objectManager || !(radius > 0.0f))
        return false;
    // Anything but the object's own tree below it.
    world::ExcludeRootFilter others(world::getRoot(object), world::OFHasCollision);
    world::IObject* hit = nullptr;
    math::Vec3 position, normal;
    return world::g_objectManager->rayCast(&hit, &position, &normal, nullptr, centre,
                                           math::Vec3(0.0f, -2.0f * radius, 0.0f), &others, true, 0, false, 0,
                                           false);
}

bool GameLogicArmorRules::isAtRest(world::IObject* object)
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(object);
    // An object without a physics node cannot move by physics, so it counts as at rest.
    return !node || node->isSleeping();
}

void GameLogicArmorRules::wakeRoot(world::IObject* object)
{
    // Wakes the node of the topmost parent, not that of the object itself.
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(world::getRoot(object)))
        node->wakeUp();
}

} // namespace game
