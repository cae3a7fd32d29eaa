/*
 * Carries squad changes between clients and the game server as events made of fixed bit fields.
 * write puts the type id first and then the fields; read takes the same fields in the same order
 * without the id, so the two must change together. executeFrom gets an event with its sender:
 * kServerSender is taken at its word, while another sender is bound to its own player and team
 * before the squad manager is called with a last argument of false. Where execute is defined, it
 * applies the event as received and passes true there.
 */
#include "Game/Common/SquadManagementEvents.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/NetworkManager.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

namespace {

// The id test comes first, so the manager is not asked about squad 0 or below and no player counts
// as its leader. Callers pass the sender's own team, which keeps a leader from acting on the same
// squad number in another team.
bool squadManagementLeads(ISquadManager& squads, int team, int squadId, int playerId)
{
    return squadId > 0 && squads.getSquadLeader(team, squadId) == playerId;
}

// One NaN or infinite component is enough to reject the whole order, also when it sits in vectorB
// or vectorC rather than in the target position.
bool squadOrderFinite(const SquadOrder& order)
{
    return math::isFiniteVector(order.targetPosition) && math::isFiniteVector(order.vectorB) &&
           math::isFiniteVector(order.vectorC);
}

} // namespace

// ------------------------------------------------------ ChangeSquadNameEvent

ChangeSquadNameEvent::ChangeSquadNameEvent(int teamValue, int squad, int player, const std::string& squadName)
    : team(teamValue), squadId(squad), playerIndex(player), name(squadName.substr(0, kMaxNameLength))
{
    // The name ends at its first zero, as a terminated text would.
    name = name.substr(0, name.find('\0'));
}

bool ChangeSquadNameEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // read takes these fields back as unsigned 8-bit values, so only 0 to 255 can arrive
    // unchanged; a negative id would not come back negative.
    writeField(stream, static_cast<std::uint32_t>(squadId), 8);
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    // name is a public field and may have grown since the constructor cut it. Clamping again keeps
    // the length within what read accepts.
    const std::size_t length = std::min(name.size(), kMaxNameLength);
    writeField(stream, static_cast<std::uint32_t>(length), 8);
    // The text travels without a terminator: "Alpha" is a length of 5 followed by 40 bits.
    if (length > 0)
        stream.writeBits(name.data(), static_cast<std::uint32_t>(length * 8));
    return finish(stream);
}

bool ChangeSquadNameEvent::read(net::BitStream& stream)
{
    squadId = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(8));
    playerIndex = static_cast<int>(stream.readUInt(8));
    const std::uint32_t length = stream.readUInt(8);
    // The limit equals the size of the text buffer below: a length of 31 passes, 32 sets the read
    // error.
    if (!stream.hasError() && length > kMaxNameLength) {
        // The event holds 31 characters: a longer name is a broken stream.
        stream.setError(net::BitStream::kErrorRead);
        // finish runs on this path too; its result is dropped because the event has already
        // failed.
        finish(stream);
        return false;
    }
    char text[kMaxNameLength] = {};
    if (length > 0)
        stream.readBits(text, length * 8);
    // Cuts at the first zero byte, as the constructor does: five bytes holding "Red", a zero and
    // "x" give "Red". The bound is needed because a name of 31 bytes fills the buffer and leaves
    // no terminator.
    name.assign(text, strnlen(text, length));
    return finish(stream);
}

// The manager's answer is not passed on: the result is true whether the change took effect or
// there was no manager.
bool ChangeSquadNameEvent::execute()
{
    ISquadManager* squads = g_squadManager;
    if (squads)
        squads->changeSquadName(team, squadId, playerIndex, name, true);
    return true;
}

// For a client only squadId and name are used from the event. If player 7 of team 1 sends team 2
// and player 9, the manager still gets team 1 and player 7.
bool ChangeSquadNameEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return true;
    if (playerId == kServerSender)
        return squads->changeSquadName(team, squadId, playerIndex, name, false);
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad name change");
    // A client founds or renames for itself, in its own team.
    return p && squads->changeSquadName(p->getTeam(), squadId, playerId, name, false);
}

// ------------------------------------------------------ SetPrivateSquadEvent

bool SetPrivateSquadEvent::write(net::BitStream& stream)
{
    // The flag is a single bit behind the two ids, so 17 bits are read back after the type id.
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(squadId), 8);
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    stream.writeBool(isPrivate);
    return finish(stream);
}

bool SetPrivateSquadEvent::read(net::BitStream& stream)
{
    squadId = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(8));
    isPrivate = stream.readBool();
    return finish(stream);
}

bool SetPrivateSquadEvent::execute()
{
    if (ISquadManager* squads = g_squadManager)
        squads->setSquadPrivate(team, squadId, isPrivate, true);
    return true;
}

// Without a manager the event counts as handled. A client's request must pass two checks in turn,
// an accepted sender player and then leadership of the squad, and the event's own team field is
// ignored for it.
bool SetPrivateSquadEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return true;
    if (playerId == kServerSender)
        return squads->setSquadPrivate(team, squadId, isPrivate, false);
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad privacy change");
    if (!p)
        return false;
    if (!squadManagementLeads(*squads, p->getTeam(), squadId, playerId)) {
        logRefusedEvent(playerId, "a squad privacy change from a player who does not lead the squad");
        return false;
    }
    return squads->setSquadPrivate(p->getTeam(), squadId, isPrivate, false);
}

// ------------------------------------------------------ IssueSquadOrderEvent

IssueSquadOrderEvent::IssueSquadOrderEvent(int teamValue, int squad, const SquadOrder* orderRecord, int kindValue)
    : team(teamValue), squadId(squad), kind(kindValue)
{
    // The record is copied into the event and the pointer is not kept.
    if (orderRecord)
        order = *orderRecord;
}

// An order has two forms, told apart by one bit: a 16-bit target id, or nine floats for the three
// vectors. The kind and the accepted flag follow either form.
bool IssueSquadOrderEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(squadId), 8);
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    writeField(stream, static_cast<std::uint32_t>(order.typeCode), 8);
    // Only the low 16 bits of the id are sent, so they alone choose the form: 0x10000 has none of
    // them set and goes out with vectors, just as 0 does.
    const bool hasTarget = (order.targetId & 0xFFFF) != 0;
    stream.writeBool(hasTarget);
    if (hasTarget) {
        // vectorB and vectorC are not sent in this form; the receiver keeps their defaults.
        writeField(stream, static_cast<std::uint32_t>(order.targetId), 16);
    } else {
        // Interleaved by axis: the three x, the three y, the three z.
        const math::Vec3* v[3] = {&order.targetPosition, &order.vectorB, &order.vectorC};
        for (int axis = 0; axis < 3; ++axis)
            for (const math::Vec3* vector : v)
                writeRawFloat(stream, axis == 0 ? vector->x : axis == 1 ? vector->y : vector->z);
    }
    writeField(stream, static_cast<std::uint32_t>(kind), 8);
    stream.writeBool(order.accepted);
    return finish(stream);
}

bool IssueSquadOrderEvent::read(net::BitStream& stream)
{
    squadId = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(8));
    // Starts from a fresh order, so that fields the chosen form does not carry hold defaults and
    // not values from before the read.
    order = SquadOrder();
    order.typeCode = static_cast<int>(stream.readUInt(8));
    if (stream.readBool()) {
        order.targetId = static_cast<int>(stream.readUInt(16));
        NetworkManager* network = g_networkManager;
        // write does not choose this form for id 0, yet a stream can still deliver it, and then no
        // lookup is made. The id stays in the order even when the object is not found.
        world::IObject* target =
            network && order.targetId != 0 ? network->findObject(static_cast<std::uint16_t>(order.targetId)) : nullptr;
        // The position is sampled once, at reading time; later movement of the object does not
        // change this order.
        if (target)
            order.targetPosition = target->getAbsolutePosition();
    } else {
        math::Vec3* v[3] = {&order.targetPosition, &order.vectorB, &order.vectorC};
        // The axis loop must stay outside, as in write. Swapping the loops on one side only would
        // mix components, such as putting the second vector's x into the first vector's y.
        for (int axis = 0; axis < 3; ++axis)
            for (math::Vec3* vector : v)
                (axis == 0 ? vector->x : axis == 1 ? vector->y : vector->z) = readRawFloat(stream);
    }
    kind = static_cast<int>(stream.readUInt(8));
    order.accepted = stream.readBool();
    return finish(stream);
}

namespace {

// Maps the kind to its setter on the manager. A kind outside the three does nothing, which execute
// depends on because it does not check the 8-bit value it received.
void squadOrderApply(ISquadManager& squads, int team, int squadId, const SquadOrder& order, int kind,
                     bool fromNetwork)
{
    switch (kind) {
    case SOKCommander:
        squads.setCommanderOrder(team, squadId, order, fromNetwork);
        break;
    case SOKSquadLeader:
        squads.setSquadLeaderOrder(team, squadId, order, fromNetwork);
        break;
    case SOKCommanderMarker:
        squads.setCommanderMarker(team, squadId, order, fromNetwork);
        break;
    default:
        break;
    }
}

} // namespace

bool IssueSquadOrderEvent::execute()
{
    ISquadManager* squads = g_squadManager;
    // An order whose vectors are not finite is dropped.
    if (squads && squadOrderFinite(order))
        squadOrderApply(*squads, team, squadId, order, kind, true);
    return true;
}

bool IssueSquadOrderEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    // The range test needs SOKCommander to stay the lowest and SOKCommanderMarker the highest
    // kind. An unknown kind ends here with true and without a log entry, before the sender is
    // looked at.
    if (!squads || kind < SOKCommander || kind > SOKCommanderMarker)
        return true;
    // Applies to the server's own orders as well; they are refused without a log entry, since
    // there is no client to name.
    if (!squadOrderFinite(order)) {
        if (playerId != kServerSender)
            logRefusedEvent(playerId, "a squad order whose vectors are not finite");
        return false;
    }
    if (playerId == kServerSender) {
        squadOrderApply(*squads, team, squadId, order, kind, false);
        // The setters' results are not looked at, so true means the order was handed on, not that
        // it was accepted.
        return true;
    }
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad order");
    if (!p)
        return false;
    const int ownTeam = p->getTeam();
    // The commander gives orders and markers, a squad's leader its own
    // squad's order.
    const bool allowed = kind == SOKSquadLeader ? squadManagementLeads(*squads, ownTeam, squadId, playerId)
                                                : p->isCommander() && squads->getCommander(ownTeam) == playerId;
    if (!allowed) {
        logRefusedEvent(playerId, "a squad order from a player who may not give it");
        return false;
    }
    // Uses the sender's team, the one the permission was checked against, and not the team in the
    // event.
    squadOrderApply(*squads, ownTeam, squadId, order, kind, false);
    return true;
}

// -------------------------------------------------------------- InviteEvent

bool InviteEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // The field order differs from the other events here: team, player, squad. read below follows
    // it.
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(squadId), 8);
    stream.writeBool(invited);
    return finish(stream);
}

bool InviteEvent::read(net::BitStream& stream)
{
    team = static_cast<int>(stream.readUInt(8));
    playerIndex = static_cast<int>(stream.readUInt(8));
    squadId = static_cast<int>(stream.readUInt(8));
    invited = stream.readBool();
    return finish(stream);
}

bool InviteEvent::executeFrom(int playerId)
{
    // No game server is a failure, while a server without a squad manager counts as handled.
    if (!findEventGameServer())
        return false;
    ISquadManager* squads = g_squadManager;
    if (!squads)
        return true;
    if (playerId == kServerSender)
        return squads->invite(team, squadId, playerIndex, invited, false);
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "an invitation");
    if (!p)
        return false;
    const int ownTeam = p->getTeam();
    // The leader invites; the leader or the invited player withdraws.
    const bool leads = squadManagementLeads(*squads, ownTeam, squadId, playerId);
    // A player who does not lead gets through only with invited false and its own index: player 4
    // may withdraw the invitation of player 4, but not that of player 5, and may not invite
    // itself.
    if (!leads && (invited || playerIndex != playerId)) {
        logRefusedEvent(playerId, "an invitation from a player who does not lead the squad");
        return false;
    }
    return squads->invite(ownTeam, squadId, playerIndex, invited, false);
}

// ------------------------------------------------------ SetAcceptOrderEvent

bool SetAcceptOrderEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(squadId), 8);
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    // The accepted bit sits between the ids and the kind, so kind and slot are not byte-aligned
    // relative to the ids.
    stream.writeBool(accepted);
    writeField(stream, static_cast<std::uint32_t>(kind), 8);
    writeField(stream, static_cast<std::uint32_t>(slot), 8);
    return finish(stream);
}

bool SetAcceptOrderEvent::read(net::BitStream& stream)
{
    squadId = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(8));
    accepted = stream.readBool();
    kind = static_cast<int>(stream.readUInt(8));
    slot = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

bool SetAcceptOrderEvent::execute()
{
    if (ISquadManager* squads = g_squadManager)
        squads->setOrderAccepted(team, squadId, accepted, kind, slot, true);
    return true;
}

bool SetAcceptOrderEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return true;
    if (playerId == kServerSender)
        return squads->setOrderAccepted(team, squadId, accepted, kind, slot, false);
    world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "an order acceptance");
    if (!p)
        return false;
    const int ownTeam = p->getTeam();
    // Either role is enough, whatever the order's kind. The commander must be confirmed by both
    // the player and the manager, as for issuing an order.
    const bool allowed = squadManagementLeads(*squads, ownTeam, squadId, playerId) ||
                         (p->isCommander() && squads->getCommander(ownTeam) == playerId);
    if (!allowed) {
        logRefusedEvent(playerId, "an order acceptance from a player who neither leads the squad nor commands");
        return false;
    }
    return squads->setOrderAccepted(ownTeam, squadId, accepted, kind, slot, false);
}

} // namespace game
