/*
 * Serves supply depots and supply objects with the game logic's registers, damage and repair.
 * Depots enter and leave the register by object id, and the control point search runs over the
 * game logic's own list. Calls that change an object check their input first, then fill a call
 * record for the game logic. Where the score manager or game server is absent, a fixed limit or
 * direct destruction takes its place.
 */
#include "Game/GameLogic/GameLogicSupplyRules.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"

#include <cmath>

namespace game {

bool GameLogicSupplyRules::isServer()
{
    return m_logic.isServer();
}

void GameLogicSupplyRules::addSupplyDepot(world::IObject* depot)
{
    if (depot)
        m_logic.addSupplyDepot(static_cast<int>(depot->getObjectId()), depot);
}

void GameLogicSupplyRules::removeSupplyDepot(world::IObject* depot)
{
    if (!depot)
        return;
    const GameLogic::Registry& depots = m_logic.getSupplyDepots();
    const auto it = depots.find(static_cast<int>(depot->getObjectId()));
    // The pointer is compared as well as the id, so an entry now held by another depot is left
    // alone.
    if (it != depots.end() && it->second == depot)
        m_logic.removeSupplyDepot(it->first);
}

const std::map<int, world::IObject*>& GameLogicSupplyRules::getPlayerControlObjects()
{
    // The caller gets a reference to the game logic's own map, not a copy. Removing an entry while
    // looping over it invalidates the iterator standing on it.
    return m_logic.getPlayerControlObjects();
}

int GameLogicSupplyRules::getClosestControlPointTeam(const math::Vec3& position)
{
    // This is also the search range: a point 9999 units away or farther is not considered, and the
    // team stays 0.
    float best = 9999.0f;
    int team = 0;
    for (const auto& entry : m_logic.getControlPoints()) {
        IControlPoint* point = entry.second;
        // A control point without a world object has no position to measure and is skipped.
        world::IObject* object = point ? point->getControlPointObject() : nullptr;
        if (!object)
            continue;
        const float distance = (object->getAbsolutePosition() - position).length();
        // With points at distances 120, 80 and 80 the second wins, since an equal distance doesn't
        // replace the one found earlier.
        if (distance < best) {
            best = distance;
            team = point->getTeam();
        }
    }
    return team;
}

void GameLogicSupplyRules::damageObject(world::IObject* target, float amount, const math::Vec3& position,
                                        const math::Vec3& direction, int material)
{
    if (!target || !std::isfinite(amount) || !math::isFiniteVector(position) || !math::isFiniteVector(direction))
        return;
    DamageCall call;
    call.object = target;
    call.damage = amount;
    call.position = position;
    call.direction = direction;
    // The material travels in the record's kind field.
    call.kind = material;
    m_logic.damageObject(call);
}

bool GameLogicSupplyRules::repairObject(world::IObject* target, float amount, world::IPlayer* healer, int materialA,
                                        int materialB)
{
    if (!target || !std::isfinite(amount))
        return false;
    GameLogic::SupportCall call;
    call.object = target;
    call.amount = amount;
    call.player = healer;
    call.materialA = materialA;
    call.materialB = materialB;
    // The result is the game logic's own answer; a null target or a non-finite amount has already
    // returned false.
    return m_logic.repairObject(call, nullptr);
}

float GameLogicSupplyRules::getAmmoScoreLimit()
{
    IScoreManager* scores = findScoreManager();
    // Without a score manager the limit is 100.
    return scores ? scores->getAmmoScoreLimit() : 100.0f;
}

void GameLogicSupplyRules::rewardAmmunitionProvider(world::IPlayer* provider, world::IObject* position)
{
    // The event needs a player to credit, so without a provider nothing is sent.
    if (provider)
        dispatchScriptEvent(GEPlayerGiveAmmoPoint, {ScriptValue::player(provider), ScriptValue::object(position)});
}

bool GameLogicSupplyRules::isTitan(world::IObject* root)
{
    // Any part of a titan counts here, not just the titan object itself as in the projectile
    // rules.
    return root && g_titanManager && g_titanManager->isTitanPart(root);
}

void GameLogicSupplyRules::destroyObject(world::IObject* object)
{
    // An object already destroyed is left alone, so a repeated call doesn't destroy it twice.
    if (!object || object->isObjectDestroyed())
        return;
    if (IGameServer* server = findGameServer())
        server->destroyObject(object);
    else
        object->destroy(true);
}

} // namespace game
