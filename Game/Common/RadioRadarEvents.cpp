/*
 * Moves radio messages, squad radar reports and the UAV warning between server and clients. Each
 * event's write and read must agree field by field; on arrival, execute acts on a client and
 * executeFrom, where defined, on the server. The server ties a client's message or report to the
 * sending player, then queues the message, or merges the report with the squad's radar state,
 * tells the AI and sends it on. The UAV warning keeps its state in one file-level flag.
 */
#include "Game/Common/RadioRadarEvents.h"

#include "AI/Interface/IAIEventCourier.h"
#include "Game/Common/AIEvents.h"
#include "Core/EventManager.h"
#include "Game/Common/GameEventSupport.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>

namespace game {

// The record's playerIndex is not carried; execute fills that field from sender on arrival.
RadioMessageEvent::RadioMessageEvent(const RadioMessage& message)
    : messageId(message.messageId), sender(message.sender), team(message.team), value(message.value),
      channel(message.channel), kind(message.kind)
{
}

bool RadioMessageEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(messageId), 8);
    writeField(stream, static_cast<std::uint32_t>(sender), 8);
    writeField(stream, static_cast<std::uint32_t>(team), 2);
    writeField(stream, static_cast<std::uint32_t>(value), 8);
    // Five bits carry 0 to 31, more than the channels in use, which is why executeFrom checks a
    // client's channel against kMaxChannel.
    writeField(stream, static_cast<std::uint32_t>(channel), 5);
    writeField(stream, static_cast<std::uint32_t>(kind), 3);
    return finish(stream);
}

bool RadioMessageEvent::read(net::BitStream& stream)
{
    messageId = static_cast<int>(stream.readUInt(8));
    sender = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(2));
    value = static_cast<int>(stream.readUInt(8));
    channel = static_cast<int>(stream.readUInt(5));
    kind = static_cast<int>(stream.readUInt(3));
    return finish(stream);
}

bool RadioMessageEvent::execute()
{
    IGameClient* client = g_gameClient;
    core::EventManager* events = core::g_eventManager;
    if (!client || !client->getConnection() || !events)
        return false;
    RadioMessage message;
    // The roles shift here: the record's sender becomes the server, and the index that came over
    // the wire becomes playerIndex.
    message.sender = kServerSender;
    message.messageId = messageId;
    message.playerIndex = sender;
    message.team = team;
    message.value = value;
    message.channel = channel;
    message.kind = kind;
    // The message is a local, so the pointer handed over is good only until execute returns.
    events->sendEvent(core::kEventCategoryNetwork, 13, &message);
    return true;
}

bool RadioMessageEvent::executeFrom(int playerId)
{
    IGameServerServices* server = findEventGameServer();
    if (!server)
        return false;
    RadioMessage message;
    message.sender = playerId;
    message.messageId = messageId;
    message.value = value;
    message.channel = channel;
    message.kind = kind;
    if (playerId == kServerSender) {
        message.playerIndex = sender;
        message.team = team;
    } else {
        // A client speaks for its own player and team, on a real channel.
        world::IPlayer* p = findSenderPlayer(playerId);
        if (!p || channel > kMaxChannel) {
            logRefusedEvent(playerId, p ? "a radio message on an unknown channel"
                                        : "a radio message from a connection without a player");
            return false;
        }
        // The sender and team read from the stream are ignored for a client; both come from the
        // connection's own player instead.
        message.playerIndex = playerId;
        message.team = p->getTeam();
    }
    server->queueRadioMessage(message);
    return true;
}

bool SquadRadarEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    const SquadRadarRecord& r = m_record;
    writeRangedInt(stream, r.kind, 0, kMaxKind);
    writeRangedInt(stream, r.playerIndex, 0, 255);
    // A list that is too long is counted as kMaxMarks + 1, not cut to kMaxMarks, so the count
    // falls outside the range given to the next call instead of passing for a complete list.
    const int count = static_cast<int>(std::min<std::size_t>(r.marked.size(), kMaxMarks + 1));
    writeRangedInt(stream, count, 0, kMaxMarks);
    writeRangedInt(stream, r.radarLevel, 0, kMaxLevel);
    // The entries come last, after the count and the level, and writing stops at the first one
    // that fails.
    if (!stream.hasError())
        for (int index : r.marked)
            if (!writeRangedInt(stream, index, 0, 255))
                break;
    return finish(stream);
}

bool SquadRadarEvent::read(net::BitStream& stream)
{
    SquadRadarRecord& r = m_record;
    r.marked.clear();
    // The kind is read in the width its writer's bound gives; what no
    // writer sends (a kind above 2, a count above 64, a level above 60, an
    // entry above 255) is a malformed stream.
    r.kind = readRangedInt(stream, 0, 1);
    r.playerIndex = readRangedInt(stream, 0, 255);
    const int count = readRangedInt(stream, 0, kMaxMarks);
    r.radarLevel = readRangedInt(stream, 0, kMaxLevel);
    // The limits are checked again because a bit field can hold more than its range: 0 to 64 needs
    // seven bits, and seven bits reach 127. A count that is too high also keeps the loop below
    // from running.
    bool bad = r.kind > kMaxKind || r.playerIndex > 255 || count > kMaxMarks || r.radarLevel > kMaxLevel;
    for (int i = 0; i < count && !bad && !stream.hasError(); ++i) {
        const int index = readRangedInt(stream, 0, 255);
        bad = index > 255;
        r.marked.push_back(index);
    }
    if (bad && !stream.hasError()) {
        // One bad entry discards the whole list, including the valid entries read before it.
        r.marked.clear();
        stream.setError(net::BitStream::kErrorRead);
    }
    return finish(stream);
}

bool SquadRadarEvent::executeFrom(int playerId)
{
    IGameServerServices* server = findEventGameServer();
    world::IPlayerManager* players = world::g_playerManager;
    if (!server)
        return false;
    // A client's report is its own player's; the server's names its player.
    int reporter = m_record.playerIndex;
    if (playerId != kServerSender) {
        if (!findSenderPlayer(playerId)) {
            logRefusedEvent(playerId, "a radar report from a connection without a player");
            return false;
        }
        reporter = playerId;
    }
    world::IPlayer* player = findEventPlayer(reporter);
    // A reporter who cannot be found is not an error; the report simply has no effect.
    if (!player || !players)
        return true;
    const int team = player->getTeam();
    const int squad = player->getSquadId();
    // The members of the player's squad raise the level and may carry the
    // radar flag; a player outside a squad counts only itself.
    std::vector<world::IPlayer*> members;
    std::vector<world::IPlayer*> receivers;
    // Receivers are the players with the reporter's team and squad id. In a squad, members is the
    // same list; with squad id 0, members holds only the reporter, while receivers holds all the
    // team's players without a squad.
    for (world::IPlayer* other : players->getPlayers()) {
        if (!other || other->getTeam() != team || other->getSquadId() != squad)
            continue;
        receivers.push_back(other);
        if (squad != 0 || other == player)
            members.push_back(other);
    }
    SquadRadarRecord forwarded = m_record;
    forwarded.playerIndex = reporter;
    bool flagged = false;
    for (world::IPlayer* member : members) {
        // The highest level wins: a report of 10 with members at 0 and 30 goes out as 30.
        forwarded.radarLevel = std::max(forwarded.radarLevel, member->getRadarValue());
        flagged = flagged || member->getRadarFlag();
    }
    // The cap keeps a member's raised level inside the range that write and read accept.
    forwarded.radarLevel = std::min(forwarded.radarLevel, static_cast<int>(kMaxLevel));
    // One flagged member is enough to turn kind 2 into kind 1, which decides below whether the
    // report is forwarded at all.
    if (forwarded.kind == 2 && flagged)
        forwarded.kind = 1;
    // The AI hears the squad's report on its side.
    if (ai::IAIEventCourier* courier = runningAIEventCourier())
        courier->onEnemiesSpotted(ai::EnemiesSpottedRecord{team, forwarded.kind, forwarded.marked});
    // A report still of kind 2 stops here, so the AI has heard it but no player receives it.
    if (forwarded.kind == 2)
        return true;
    // One event serves every receiver. The reporter is not skipped in the lists above, so it can
    // get the merged report back too.
    auto* copy = new SquadRadarEvent(forwarded);
    for (world::IPlayer* receiver : squad != 0 ? members : receivers)
        server->sendEventToReadyPlayer(receiver->getIndex(), copy);
    // This gives up the function's own hold on the event, so it must follow the last send.
    copy->release();
    return true;
}

bool SquadRadarEvent::execute()
{
    world::IPlayerManager* players = world::g_playerManager;
    core::EventManager* events = core::g_eventManager;
    // The level must be above kMinMarkingLevel; a report exactly at that level marks nothing and
    // still counts as handled.
    if (!players || !events || !players->getLocalPlayer() || m_record.radarLevel <= kMinMarkingLevel)
        return true;
    for (int index : m_record.marked) {
        world::IPlayer* marked = players->getPlayer(index);
        // Only a living player with a vehicle is marked; a dead, missing or vehicle-less one is
        // passed over.
        world::IObject* object = marked && marked->isAlive() ? marked->getVehicle() : nullptr;
        if (object)
            events->sendEvent(2, 46, object);
    }
    return true;
}

namespace {

// The last warning state applied, shared by all UAVWarningEvent objects because each arriving
// event is a new message about the same warning.
bool g_uavWarningOn = false;

} // namespace

bool UAVWarningEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    stream.writeBool(warningOn);
    return finish(stream);
}

bool UAVWarningEvent::read(net::BitStream& stream)
{
    warningOn = stream.readBool();
    return finish(stream);
}

bool UAVWarningEvent::execute()
{
    // A repeated state does nothing, so two "on" events in a row start the sound once.
    if (warningOn == g_uavWarningOn)
        return true;
    // The state is stored even when there is no game client to play or stop the sound.
    g_uavWarningOn = warningOn;
    if (IGameClient* client = g_gameClient) {
        if (warningOn)
            client->startSound("uav_warning");
        else
            client->stopSound("uav_warning");
    }
    return true;
}

bool UAVWarningEvent::isWarningOn()
{
    return g_uavWarningOn;
}

// Only the flag is cleared and no sound is stopped. Afterwards an "on" event starts the sound
// again, while an "off" event is taken as a repeat and does nothing.
void UAVWarningEvent::resetWarning()
{
    g_uavWarningOn = false;
}

} // namespace game
