#include "Game/GameLogic/GameLogicArmorRules.h"

#include "Core/EventManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/ITitanManager.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Game/GameServer/IGameServer.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObject.h"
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
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(networkId & 0xFF),
                                     static_cast<std::uint8_t>((networkId >> 8) & 0xFF)};
    auto* event = new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLRevive, false, payload, 2, 0.0f);
    services->sendEventToReadyClients(event);
    event->release();
}

} // namespace game
