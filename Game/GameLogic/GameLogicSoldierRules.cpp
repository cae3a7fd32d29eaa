/*
 * Answers what soldiers ask of the game rules. Object lists, damage, kits and the cold-breath
 * setting go to the game logic, radio traffic to the game server, the man-down time to the game
 * settings and titan parts to the titan manager. Server and titan manager are looked up on each
 * call and may be absent; the request is then dropped or answered with false.
 */
#include "Game/GameLogic/GameLogicSoldierRules.h"

#include "Core/Math/Vector.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IObject.h"

#include <cmath>

namespace game {

bool GameLogicSoldierRules::isServer()
{
    return m_logic.isServer();
}

void GameLogicSoldierRules::addPlayerControlObject(world::IObject* object)
{
    if (object)
        m_logic.addPlayerControlObject(static_cast<int>(object->getObjectId()), object);
}

void GameLogicSoldierRules::removePlayerControlObject(world::IObject* object)
{
    if (!object)
        return;
    // Only the entry of this object: an id reused by another object stays.
    const GameLogic::Registry& list = m_logic.getPlayerControlObjects();
    // The key must be built as in addPlayerControlObject, from the object id cast to int.
    const auto it = list.find(static_cast<int>(object->getObjectId()));
    if (it != list.end() && it->second == object)
        m_logic.removePlayerControlObject(it->first);
}

void GameLogicSoldierRules::applyDamage(world::IObject* object, float amount, world::IObject* attacker,
                                        const math::Vec3& position)
{
    // Bad numbers stop here, before the damage rules. The attacker isn't checked and may be null.
    if (!object || !std::isfinite(amount) || !math::isFiniteVector(position))
        return;
    DamageCall call;
    call.object = object;
    call.damage = amount;
    call.damagingObject = attacker;
    call.position = position;
    m_logic.damageObject(call);
}

void GameLogicSoldierRules::postRadioMessage(int team, const std::string& message, world::IObject*)
{
    // The soldier argument is unused: the message is addressed by team and channel alone.
    if (IGameServer* server = findGameServer())
        server->postRadioMessage(kRadioChannel, message, team, 0);
}

void GameLogicSoldierRules::onManDown(world::IObject* kit, world::IPlayer* player, world::IObject* soldier)
{
    // All three are needed; if one is missing, no kit is dropped.
    if (kit && player && soldier)
        m_logic.dropKit(kit, player, soldier);
}

bool GameLogicSoldierRules::usesColdBreath()
{
    return m_logic.getUseColdBreath();
}

float GameLogicSoldierRules::manDownTime()
{
    return gameSettings().getManDownTime();
}

void GameLogicSoldierRules::radioRequest(world::IPlayer* player, int request)
{
    IGameServer* server = findGameServer();
    // The server is given the player's index, not the pointer.
    if (server && player)
        server->radioRequest(player->getIndex(), request);
}

world::IObject* GameLogicSoldierRules::findObjectSpawner(int id)
{
    return m_logic.findObjectSpawner(id);
}

bool GameLogicSoldierRules::isTitanPart(world::IObject* object)
{
    // The order matters: the manager is tested before it is called, and a null object gives false.
    return g_titanManager && object && g_titanManager->isTitanPart(object);
}

} // namespace game
