/*
 * Carries squad and commander requests over the bit stream and applies them to the squad manager.
 * write puts a type id ahead of the fields and read does not take it, so it must be consumed
 * before read is called. executeFrom applies an event for a given sender: for a client it looks up
 * the sending player and uses that player's own team in place of the one in the event. execute
 * takes no sender and applies a new leader or commander from the event's fields.
 */
#include "Game/Common/SquadEvents.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/ISquadManager.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"

namespace game {

namespace {

// Each field has 8 bits and is read back unsigned, so only 0 to 255 survive the trip; a negative
// index cannot. squadEventRead3 must keep the same order.
void squadEventWrite3(net::BitStream& stream, int team, int player, int squad)
{
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    writeField(stream, static_cast<std::uint32_t>(player), 8);
    writeField(stream, static_cast<std::uint32_t>(squad), 8);
}

void squadEventRead3(net::BitStream& stream, int& team, int& player, int& squad)
{
    team = static_cast<int>(stream.readUInt(8));
    player = static_cast<int>(stream.readUInt(8));
    squad = static_cast<int>(stream.readUInt(8));
}

} // namespace

bool JoinSquadEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    squadEventWrite3(stream, team, playerIndex, squadId);
    return finish(stream);
}

bool JoinSquadEvent::read(net::BitStream& stream)
{
    squadEventRead3(stream, team, playerIndex, squadId);
    return finish(stream);
}

bool JoinSquadEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return false;
    if (playerId == kServerSender)
        return squads->joinSquad(team, squadId, playerId);
    // If client 5 of team 1 sends team 2, player 9 and squad 3, the call is joinSquad(1, 3, 5).
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad join");
    // The sender joins, in its own team, whoever the event names.
    return p && squads->joinSquad(p->getTeam(), squadId, playerId);
}

bool LeaveSquadEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    squadEventWrite3(stream, team, playerIndex, squadId);
    stream.writeBool(kicked);
    return finish(stream);
}

bool LeaveSquadEvent::read(net::BitStream& stream)
{
    squadEventRead3(stream, team, playerIndex, squadId);
    kicked = stream.readBool();
    return finish(stream);
}

bool LeaveSquadEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return false;
    if (playerId == kServerSender)
        return squads->leaveSquad(team, squadId, playerIndex, kicked);
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad leave");
    if (!p)
        return false;
    // For its own leave the sender's current team and squad are used, and the squad named in the
    // event is ignored.
    if (playerIndex == playerId)
        return squads->leaveSquad(p->getTeam(), p->getSquadId(), playerId, kicked);
    // Another player leaves only at the word of the leader of that
    // player's squad.
    world::IPlayer* named = findEventPlayer(playerIndex);
    // Squad id 0 is ruled out because two players who both have 0 would otherwise match as members
    // of one squad.
    if (!named || !p->isSquadLeader() || p->getSquadId() == 0 || named->getTeam() != p->getTeam() ||
        named->getSquadId() != p->getSquadId()) {
        logRefusedEvent(playerId, "a squad leave for another player from a player who does not lead its squad");
        return false;
    }
    return squads->leaveSquad(p->getTeam(), p->getSquadId(), playerIndex, kicked);
}

bool SetSquadLeaderEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    squadEventWrite3(stream, team, playerIndex, squadId);
    return finish(stream);
}

bool SetSquadLeaderEvent::read(net::BitStream& stream)
{
    squadEventRead3(stream, team, playerIndex, squadId);
    return finish(stream);
}

// Uses the event's fields as they stand and passes true as the last argument, where executeFrom
// passes false.
bool SetSquadLeaderEvent::execute()
{
    ISquadManager* squads = g_squadManager;
    return squads && squads->setSquadLeader(team, squadId, playerIndex, true);
}

bool SetSquadLeaderEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return false;
    if (playerId == kServerSender)
        return squads->setSquadLeader(team, squadId, playerId, false);
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad leader request");
    if (!p)
        return false;
    // Only a member of that squad, and only while it has no leader, the
    // sender leads it already or an AI player leads it.
    const int team = p->getTeam();
    // team is now the local taken from the sender and hides the event's field, while squadId is
    // still the event's.
    bool allowed = p->getSquadId() == squadId && squadId != 0;
    if (allowed) {
        const int leader = squads->getSquadLeader(team, squadId);
        world::IPlayer* current = leader >= 0 ? findEventPlayer(leader) : nullptr;
        // A negative leader means there is none, and an index that finds no player counts the
        // same. If client 5 asks while human player 7 leads, it is refused; if 7 is an AI player,
        // it is allowed.
        allowed = leader < 0 || leader == playerId || !current || current->hasFlags({world::PFIsAi, 0});
    }
    if (!allowed) {
        logRefusedEvent(playerId, "a squad leader request for a squad the sender may not lead");
        return false;
    }
    return squads->setSquadLeader(team, squadId, playerId, false);
}

// The value is written signed so that -1, meaning none, comes back as -1; the byte field is read
// unsigned and cannot carry it.
bool CommanderEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(kind), 4);
    writeField(stream, static_cast<std::uint32_t>(byte), 8);
    stream.writeSignedInt(value, 16);
    return finish(stream);
}

bool CommanderEvent::read(net::BitStream& stream)
{
    // Four bits admit kinds 0 to 15, more than the enum names; the extra ones do nothing when
    // executed.
    kind = static_cast<int>(stream.readUInt(4));
    byte = static_cast<int>(stream.readUInt(8));
    value = stream.readSignedInt(16);
    return finish(stream);
}

// Only SetCommander acts here, with byte as the team and value as the player. Other kinds, or a
// missing squad manager, still count as success.
bool CommanderEvent::execute()
{
    ISquadManager* squads = g_squadManager;
    if (kind != SetCommander || !squads)
        return true;
    squads->setCommander(byte, value);
    return true;
}

bool CommanderEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return false;
    // The server's own events keep their fields; a client's act for its
    // player and that player's team.
    int team = 0, player = playerId;
    const bool fromServer = playerId == kServerSender;
    if (!fromServer) {
        world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a commander request");
        if (!p)
            return false;
        team = p->getTeam();
        // Only a resignation is checked against the commander flag here; for the other requests
        // the squad manager's answer is returned or the call simply made.
        if (kind == Resign && !p->isCommander()) {
            logRefusedEvent(playerId, "a commander resignation from a player who does not command");
            return false;
        }
    }
    switch (kind) {
    case Accept:
        // From client 5 of team 2 this is acceptCommand(2, 5) whatever the event holds; from the
        // server, byte is the team and value the player.
        return squads->acceptCommand(fromServer ? byte : team, fromServer ? value : player);
    case Decline:
        return squads->offerCommand(fromServer ? byte : team, fromServer ? value : player);
    case Resign:
        return squads->resignCommander(fromServer ? byte : team);
    case Apply:
        // The roles are swapped for this kind: byte is the player and value the team, so the
        // argument order differs from the cases above.
        return squads->applyForCommander(fromServer ? byte : player, fromServer ? value : team);
    case LeaveOverheadView:
        squads->leaveOverheadView(player);
        return true;
    case EnterOverheadView:
        squads->enterOverheadView(player);
        return true;
    case OverheadViewFlag:
        // Here byte is a plain flag, and any non-zero value turns it on.
        squads->setOverheadViewFlag(player, byte != 0);
        return true;
    default:
        // 3 travels only to clients; 5, 9 and the rest do nothing.
        return true;
    }
}

} // namespace game
