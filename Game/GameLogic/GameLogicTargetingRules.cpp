/*
 * Turns a weapon's target search into a query on the game logic, and sends object creation and
 * destruction through the game server if one is found, otherwise through the base class's
 * versions.
 */
#include "Game/GameLogic/GameLogicTargetingRules.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/ITargetObject.h"

namespace game {

bool GameLogicTargetingRules::isServer()
{
    return m_logic.isServer();
}

world::IObject* GameLogicTargetingRules::findBestTarget(const TargetSearch& search)
{
    GameLogic::TargetQuery query;
    query.origin = search.origin;
    query.direction = search.direction;
    query.kind = search.targetType;
    query.maxDistance = search.maxDistance;
    query.maxAngle = search.maxAngle;
    query.shooter = search.weaponRoot;
    query.shooterHolder = search.weapon;
    query.weight = 0.0f;
    // The weapon goes in twice, as the shooter's holder above and here as the object to ignore.
    query.ignoreObject = search.weapon;
    query.checkTerrain = true;
    query.checkObjects = true;
    query.checkTeam = true;
    query.team = 0;
    ITargetObject* target = m_logic.findBestTarget(query);
    // The search yields a target interface, but callers need the world object behind it; no match
    // gives null.
    return target ? target->getTargetWorldObject() : nullptr;
}

void GameLogicTargetingRules::sendLockWarning(world::IObject* object, const LockWarningRecord& record)
{
    broadcastLockWarning(object, record);
}

} // namespace game

namespace game {

world::IObject* GameLogicTargetingRules::createNetworkedObject(world::IObjectTemplate* objectTemplate)
{
    IGameServer* server = findGameServer();
    if (!server)
        return ITargetingRules::createNetworkedObject(objectTemplate);
    ObjectCreationRecord record;
    record.objectTemplate = objectTemplate;
    return server->createObject(record);
}

void GameLogicTargetingRules::destroyObject(world::IObject* object)
{
    // The server is looked up afresh, not remembered from creation, so an object made without one
    // still goes to the server if it runs by now.
    if (IGameServer* server = findGameServer())
        server->destroyObject(object);
    else
        ITargetingRules::destroyObject(object);
}

} // namespace game
