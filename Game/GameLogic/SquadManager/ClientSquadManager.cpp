/*
 * Turns what the local player asks for into network events, and runs the base class's operation
 * when the server has announced a change. For names, privacy, leaders, orders and beacons the
 * fromNetwork argument picks between the two, while joining, leaving, inviting and the requests
 * about command go straight to sendToServer. setCommander sends nothing: it records the commander
 * in m_commanders and moves the commander flag between players. The overhead view calls do both,
 * sending an event and updating the player here at once.
 */
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/GameLogic/OrderMarker.h"

#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "Game/Common/IGameLogic.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

ClientSquadManager::ClientSquadManager() : SquadManager(false) {}

// Takes over the event: callers pass a fresh one and must not touch it afterwards. The result
// speaks of the hand-over, not of the server's answer.
bool ClientSquadManager::sendToServer(NetworkEvent* event)
{
    // A sender set by the owner releases the event itself, so this path must return before the
    // release below.
    if (m_sender)
        return m_sender(event);
    Connection* connection = g_gameClient ? g_gameClient->getConnection() : nullptr;
    EventStreamManager* stream = connection ? connection->getEventStream() : nullptr;
    const bool queued = stream && stream->queueEvent(event);
    // Runs whether or not the event was queued; without it a request made while there is no
    // connection would leak.
    event->release();
    return queued;
}

world::IPlayer* ClientSquadManager::localPlayer()
{
    return world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
}

bool ClientSquadManager::changeSquadName(int team, int squadId, int playerIndex, const std::string& name,
                                         bool fromNetwork)
{
    world::IPlayer* local = localPlayer();
    if (!local)
        return false;
    if (fromNetwork)
        return SquadManager::changeSquadName(team, squadId, playerIndex, name, true);
    if (playerIndex != local->getIndex())
        return false;
    sendToServer(new ChangeSquadNameEvent(team, squadId, playerIndex, name));
    // True means that the request was issued; the result of sendToServer is not looked at, unlike
    // in setSquadPrivate.
    return true;
}

bool ClientSquadManager::setSquadPrivate(int team, int squadId, bool isPrivate, bool fromNetwork)
{
    if (fromNetwork)
        return SquadManager::setSquadPrivate(team, squadId, isPrivate, true);
    return sendToServer(new SetPrivateSquadEvent(team, squadId, isPrivate));
}

bool ClientSquadManager::setOrderAccepted(int team, int squadId, bool value, int kind, int slot, bool fromNetwork)
{
    if (fromNetwork)
        return SquadManager::setOrderAccepted(team, squadId, value, kind, slot, true);
    return sendToServer(new SetAcceptOrderEvent(team, squadId, value, kind, slot));
}

bool ClientSquadManager::setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork)
{
    if (fromNetwork)
        return SquadManager::setSquadLeader(team, squadId, playerIndex, true);
    return sendToServer(new SetSquadLeaderEvent(team, squadId, playerIndex));
}

ClientSquadManager::~ClientSquadManager() = default;

void ClientSquadManager::showOrder(int team, int squadId, const SquadOrder& order, int slot)
{
    world::IPlayer* local = localPlayer();
    if (!local || local->getTeam() != team || local->getSquadId() != squadId)
        return;
    // The old marker is destroyed before the new one is built. The assignment alone would
    // construct the new one first, leaving two markers for the slot alive for a moment.
    m_orderMarkers[slot].reset();
    m_orderMarkers[slot] = std::make_unique<OrderMarker>(order, slot);
}

void ClientSquadManager::setCommanderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork)
{
    if (fromNetwork) {
        SquadManager::setCommanderOrder(team, squadId, order, true);
        showOrder(team, squadId, order, 0);
    } else
        sendToServer(new IssueSquadOrderEvent(team, squadId, &order, SOKCommander));
}

void ClientSquadManager::setSquadLeaderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork)
{
    if (fromNetwork) {
        SquadManager::setSquadLeaderOrder(team, squadId, order, true);
        showOrder(team, squadId, order, 1);
    } else
        sendToServer(new IssueSquadOrderEvent(team, squadId, &order, SOKSquadLeader));
}

void ClientSquadManager::setCommanderMarker(int team, int squadId, const SquadOrder& order, bool fromNetwork)
{
    if (fromNetwork)
        SquadManager::setCommanderMarker(team, squadId, order, true);
    else
        sendToServer(new IssueSquadOrderEvent(team, squadId, &order, SOKCommanderMarker));
}

void ClientSquadManager::setSquadBeacon(bool on, int playerIndex, int team, int squadId, const math::Vec3& position,
                                        bool fromNetwork)
{
    if (fromNetwork)
        SquadManager::setSquadBeacon(on, playerIndex, team, squadId, position, true);
    else
        sendToServer(new SetBeaconEvent(on, playerIndex, team, squadId, position));
}

bool ClientSquadManager::invite(int team, int squadId, int playerIndex, bool invited, bool)
{
    // The unnamed last argument plays no part here. The event takes the player before the squad,
    // the reverse of this method's parameters; both are ints, so a swap would compile unnoticed.
    sendToServer(new InviteEvent(team, playerIndex, squadId, invited));
    return true;
}

bool ClientSquadManager::joinSquad(int team, int squadId, int playerIndex)
{
    sendToServer(new JoinSquadEvent(team, squadId, playerIndex));
    return true;
}

bool ClientSquadManager::leaveSquad(int team, int squadId, int playerIndex, bool kicked)
{
    sendToServer(new LeaveSquadEvent(team, squadId, playerIndex, kicked));
    return true;
}

int ClientSquadManager::getSquadLeader(int team, int squadId)
{
    // The client learns leaders from the players' own state.
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return -1;
    // Team, squad id and leader flag must agree on one player, and the first such player is
    // returned. The leader kept in the local Squad is not consulted.
    for (world::IPlayer* p : players->getPlayers())
        if (p && p->getTeam() == team && p->getSquadId() == squadId && p->isSquadLeader())
            return p->getIndex();
    return -1;
}

bool ClientSquadManager::applyForCommander(int playerIndex, int team)
{
    // Apply carries the player first and the team second, while Accept and Decline below carry the
    // team first.
    sendToServer(new CommanderEvent(CommanderEvent::Apply, playerIndex, team));
    return true;
}

bool ClientSquadManager::acceptCommand(int team, int playerIndex)
{
    sendToServer(new CommanderEvent(CommanderEvent::Accept, team, playerIndex));
    return true;
}

bool ClientSquadManager::offerCommand(int team, int playerIndex)
{
    sendToServer(new CommanderEvent(CommanderEvent::Decline, team, playerIndex));
    return true;
}

bool ClientSquadManager::resignCommander(int team)
{
    sendToServer(new CommanderEvent(CommanderEvent::Resign, team, -1));
    return true;
}

void ClientSquadManager::setCommander(int team, int playerIndex)
{
    // m_commanders is indexed by team number, so entry 0 stays at -1 and a team outside 1..2 must
    // be turned away before the array is touched.
    if (team < 1 || team > 2)
        return;
    // The old flag is cleared before the new one is set, so naming player 5 again while 5 commands
    // leaves the flag on. For -1 findPlayer gives null: the old commander loses the flag and -1 is
    // stored.
    if (world::IPlayer* previous = findPlayer(m_commanders[team]))
        previous->setIsCommander(false);
    if (world::IPlayer* next = findPlayer(playerIndex))
        next->setIsCommander(true);
    m_commanders[team] = playerIndex;
}

int ClientSquadManager::getCommander(int team)
{
    return team >= 1 && team <= 2 ? m_commanders[team] : -1;
}

void ClientSquadManager::leaveOverheadView(int playerIndex)
{
    world::IPlayer* local = localPlayer();
    world::IPlayer* player = findPlayer(playerIndex);
    if (!local || !player || !g_gameClient || !g_gameLogic)
        return;
    sendToServer(new CommanderEvent(CommanderEvent::LeaveOverheadView, local->getTeam(), local->getIndex()));
    player->setUsingOverheadView(false);
}

void ClientSquadManager::enterOverheadView(int playerIndex)
{
    world::IPlayer* local = localPlayer();
    world::IPlayer* player = findPlayer(playerIndex);
    // Entering asks for a commander, leaving does not, so a player who has lost the command can
    // still get out of the view.
    if (!local || !player || !g_gameClient || !g_gameLogic || !local->isCommander())
        return;
    sendToServer(new CommanderEvent(CommanderEvent::EnterOverheadView, local->getTeam(), local->getIndex()));
    player->setUsingOverheadView(true);
}

void ClientSquadManager::setOverheadViewFlag(int playerIndex, bool on)
{
    world::IPlayer* local = localPlayer();
    if (!local || !local->isCommander())
        return;
    // The flag travels as 1 or 0 in the place where the other overhead view events carry the team.
    sendToServer(new CommanderEvent(CommanderEvent::OverheadViewFlag, on ? 1 : 0, local->getIndex()));
    if (world::IPlayer* player = findPlayer(playerIndex))
        player->setOverheadViewFlag(on);
}

} // namespace game
