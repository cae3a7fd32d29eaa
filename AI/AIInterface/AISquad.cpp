/*
 * Carries out the squad actions of bots through the game's global squad manager. Calls that come
 * with a player first pass through sideOf, which gives the team and index the manager works with.
 * Orders the AI sets are checked, built into a record and handed over, while answers go to the
 * manager and then out as a request event. Nothing is kept between calls, and the manager is
 * fetched anew wherever it is needed.
 */
#include "AI/AIInterface/AISquad.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "Game/Common/GameEventSupport.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/SquadManager/Squad.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"


namespace ai {

namespace {

// The bot's team and player index; false for an AI player without a
// current player.
bool sideOf(IAIPlayer* player, int& team, int& index)
{
    // A negative index fails too, though team and index are already written by then, so callers
    // may use them only after a true result.
    if (!player || !player->getPlayer())
        return false;
    team = player->getTeam();
    index = player->getIndex();
    return index >= 0;
}

// A bot's request of the kind to its team's commander. The AI's own
// requests are the server's (sender 255): they keep the team and squad
// they name.
void sendRequest(IAIPlayer* player, int team, int squad, int kind)
{
    // Callers run sideOf first, which rules out a null player. A player that is not an AI sends
    // nothing.
    if (!player->isAI())
        return;
    auto* request = new game::RequestEvent(team, squad, kind);
    request->executeFrom(game::kServerSender);
    // Gives up the reference held since the request was made.
    request->release();
}

} // namespace

bool isAISquadOrderValid(const math::Vec3& position, int squad, int team)
{
    // Squad 9 of team 2 passes; squad 10 or team 0 does not.
    return math::isFiniteVector(position) && (team == 1 || team == 2) && squad >= 1 && squad <= kLastSquadId;
}

game::SquadOrder makeAISquadOrder(int kind, const math::Vec3& position, IAIObject* target)
{
    game::SquadOrder order;
    order.typeCode = kind;
    world::IObject* object = target ? target->getObject() : nullptr;
    game::NetworkableBase* record = object ? game::networkableOf(object) : nullptr;
    // A gap anywhere in the chain from AI object to world object to network record gives id 0. The
    // position is stored in either case, so the order still has a place to point to.
    order.targetId = record ? record->id : 0;
    order.targetPosition = position;
    return order;
}

int AISquad::getFirstSquadId(int team)
{
    game::ISquadManager* squads = game::g_squadManager;
    return squads ? squads->getFirstSquadId(team) : -1;
}

bool AISquad::joinSquad(int squad, IAIPlayer* player)
{
    int team = 0, index = -1;
    game::ISquadManager* squads = game::g_squadManager;
    return squads && sideOf(player, team, index) && squads->joinSquad(team, squad, index);
}

bool AISquad::leaveSquad(int squad, IAIPlayer* player)
{
    int team = 0, index = -1;
    game::ISquadManager* squads = game::g_squadManager;
    return squads && sideOf(player, team, index) && squads->leaveSquad(team, squad, index, false);
}

bool AISquad::isSquadLeader(int squad, IAIPlayer* player)
{
    int team = 0, index = -1;
    game::ISquadManager* squads = game::g_squadManager;
    // sideOf lets no negative index through, so a player cannot match the -1 that
    // resignSquadLeader stores for no leader.
    return squads && sideOf(player, team, index) && squads->getSquadLeader(team, squad) == index;
}

bool AISquad::becomeSquadLeader(int squad, IAIPlayer* player)
{
    int team = 0, index = -1;
    game::ISquadManager* squads = game::g_squadManager;
    return squads && sideOf(player, team, index) && squads->setSquadLeader(team, squad, index, false);
}

bool AISquad::resignSquadLeader(int squad, IAIPlayer* player)
{
    int team = 0, index = -1;
    game::ISquadManager* squads = game::g_squadManager;
    // With nothing to resign the call counts as a success, and another player's leadership is left
    // alone.
    if (!squads || !sideOf(player, team, index) || squads->getSquadLeader(team, squad) != index)
        return true;
    return squads->setSquadLeader(team, squad, -1, false);
}

bool AISquad::setSquadOrderKind5(const math::Vec3& position, int squad, int team, IAIObject* target)
{
    return setLeaderOrder(5, position, squad, team, target);
}

bool AISquad::setSquadOrderKind4(const math::Vec3& position, int squad, int team, IAIObject* target)
{
    return setLeaderOrder(4, position, squad, team, target);
}

bool AISquad::setSquadOrderKind6(const math::Vec3& position, int squad, int team, IAIObject* target)
{
    return setLeaderOrder(6, position, squad, team, target);
}

bool AISquad::setLeaderOrder(int kind, const math::Vec3& position, int squad, int team, IAIObject* target)
{
    game::ISquadManager* squads = game::g_squadManager;
    if (!squads || !isAISquadOrderValid(position, squad, team))
        return false;
    // The result says only that a valid order was handed over.
    squads->setSquadLeaderOrder(team, squad, makeAISquadOrder(kind, position, target), false);
    return true;
}

void AISquad::answerOrder(int squad, IAIPlayer* player, int kind, bool accepted)
{
    int team = 0, index = -1;
    game::ISquadManager* squads = game::g_squadManager;
    if (!squads || !sideOf(player, team, index))
        return;
    // The answer is recorded for any player with a team and index; the request that follows goes
    // out for AI players only. Request kind 2 accepts and 3 declines, while requestOrder sends 1.
    squads->setOrderAccepted(team, squad, accepted, game::SOKSquadLeader, kind, false);
    sendRequest(player, team, squad, accepted ? 2 : 3);
}

void AISquad::requestOrder(int squad, IAIPlayer* player)
{
    int team = 0, index = -1;
    if (sideOf(player, team, index))
        sendRequest(player, team, squad, 1);
}

void AISquad::getCommanderOrderPosition(int team, int squad, math::Vec3& out)
{
    orderPosition(team, squad, true, out);
}

void AISquad::getLeaderOrderPosition(int team, int squad, math::Vec3& out)
{
    orderPosition(team, squad, false, out);
}

void AISquad::orderPosition(int team, int squad, bool commander, math::Vec3& out)
{
    // getSquad is called on the concrete manager, hence the cast. A null or different manager ends
    // in the same early return as an unknown squad, and out keeps the caller's value, so callers
    // should set it beforehand.
    auto* squads = dynamic_cast<game::SquadManager*>(game::g_squadManager);
    game::Squad* record = squads ? squads->getSquad(team, squad) : nullptr;
    if (!record)
        return;
    game::SquadOrderSlot* slot = record->findOrderSlot(commander ? game::SOKCommander : game::SOKSquadLeader, 0);
    if (!slot)
        return;
    // The stored position serves as the fallback. If the order was given at (10, 0, 5) and its
    // target now stands at (40, 0, 5), the caller gets the latter.
    out = slot->order.targetPosition;
    // The target's own position while the network still knows it.
    game::IGameServer* server = game::findGameServer();
    world::IObject* target = slot->order.targetId != 0 && server ? server->findObject(slot->order.targetId) : nullptr;
    if (target)
        out = target->getPosition();
}

} // namespace ai
