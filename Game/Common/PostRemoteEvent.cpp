/*
 * Carries an engine event over the network and posts it to the receiving side's event manager.
 * write and read pass channel, id, delay and payload in one fixed order; execute or executeFrom
 * then checks the event and hands it to post, which wraps it in a record. Immediate posts share
 * one record that borrows the event's own payload bytes, while delayed posts get a separate record
 * with a copy. A client's request must also pass a sender check and a fixed list of ids.
 */
#include "Game/Common/PostRemoteEvent.h"

#include "Game/Common/GameEventSupport.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace game {

void RemoteEngineEvent::release()
{
    // The flag is set only by makeDelayed, so releasing the static shared record leaves it alone;
    // it was not made with new and must not be deleted.
    if (m_owned)
        delete this;
}

RemoteEngineEvent& RemoteEngineEvent::shared()
{
    static RemoteEngineEvent record;
    return record;
}

RemoteEngineEvent* RemoteEngineEvent::makeDelayed(int id, const std::uint8_t* payload, int length, int sender)
{
    auto* record = new RemoteEngineEvent();
    record->m_owned = true;
    record->engineEventId = id;
    // A negative length becomes 0 and one above 52 becomes 52, so the copy stays inside m_copy.
    record->length = std::clamp(length, 0, kMaxPayload);
    if (payload && record->length > 0)
        std::memcpy(record->m_copy, payload, static_cast<std::size_t>(record->length));
    // The record points at its own bytes because the posting event may be gone by the time the
    // delay ends.
    record->payload = record->m_copy;
    record->sender = sender;
    return record;
}

PostRemoteEvent::PostRemoteEvent(int channel, int engineEventId, bool executeNow, const void* payload, int length,
                                 float delay)
    : m_channel(channel), m_engineEventId(engineEventId), m_delay(delay), m_length(std::clamp(length, 0, kMaxPayload))
{
    // With a null payload the length still stands and the bytes stay zero, so a length of 4 sends
    // four zero bytes.
    if (payload && m_length > 0)
        std::memcpy(m_payload, payload, static_cast<std::size_t>(m_length));
    // This comes last because execute posts from the members filled above.
    if (executeNow)
        execute();
}

PostRemoteEvent* PostRemoteEvent::forPlayer(int channel, int engineEventId, int playerId, const void* payload,
                                            int length, float delay)
{
    auto* event = new PostRemoteEvent(channel, engineEventId, false, payload, length, delay);
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* local = players ? players->getLocalPlayer() : nullptr;
    if (local && local->getIndex() == playerId)
        event->execute();
    return event;
}

bool PostRemoteEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_channel), 4);
    writeField(stream, static_cast<std::uint32_t>(m_engineEventId), 32);
    writeRawFloat(stream, m_delay);
    // The length goes ahead of the bytes so that read knows how many to take; a full payload is 52
    // * 8 = 416 bits.
    writeField(stream, static_cast<std::uint32_t>(m_length), 8);
    if (m_length > 0)
        stream.writeBits(m_payload, static_cast<std::uint32_t>(m_length) * 8);
    return finish(stream);
}

bool PostRemoteEvent::read(net::BitStream& stream)
{
    m_channel = static_cast<int>(stream.readUInt(4));
    m_engineEventId = static_cast<int>(stream.readUInt(32));
    m_delay = readRawFloat(stream);
    // Eight bits reach 255 but m_payload holds 52 bytes, so a length of 60, for example, is set to
    // 0 and fails the stream.
    m_length = static_cast<int>(stream.readUInt(8));
    if (!stream.hasError() && m_length > kMaxPayload) {
        // More than the event holds: a malformed stream.
        m_length = 0;
        stream.setError(net::BitStream::kErrorRead);
    } else if (m_length > 0) {
        stream.readBits(m_payload, static_cast<std::uint32_t>(m_length) * 8);
    }
    // A NaN or infinite delay does not fail the stream; execute and executeFrom refuse the event
    // instead.
    m_dropped = !std::isfinite(m_delay);
    return finish(stream);
}

void PostRemoteEvent::post(int sender, float delay)
{
    core::EventManager* events = core::g_eventManager;
    if (!events)
        return;
    RemoteEngineEvent* record = nullptr;
    if (delay > 0.0f) {
        record = RemoteEngineEvent::makeDelayed(m_engineEventId, m_payload, m_length, sender);
    } else {
        // The payload is borrowed here, so it is good only while this event lives, and the next
        // immediate post overwrites the record. A handler that needs the data later must copy it.
        record = &RemoteEngineEvent::shared();
        record->engineEventId = m_engineEventId;
        record->payload = m_payload;
        record->length = m_length;
        record->sender = sender;
    }
    events->sendEvent(m_channel, record, delay);
}

bool PostRemoteEvent::execute()
{
    if (m_dropped)
        return false;
    post(-1, m_delay);
    return true;
}

bool PostRemoteEvent::isAllowedFromClient() const
{
    if (m_channel != core::kEventCategoryNetwork)
        return false;
    switch (m_engineEventId) {
    case 2:  // load complete
    case 4:  // ready
    case 5:  // reset
    case 12: // suicide
        return m_length <= 4;
    case 6: // spawn group
    case 7: // team
        return m_length == 4;
    default:
        return false;
    }
}

bool PostRemoteEvent::executeFrom(int playerId)
{
    if (m_dropped)
        return false;
    if (playerId == kServerSender) {
        post(playerId, m_delay);
        return true;
    }
    // The join reports (load complete, ready, reset) concern the connection
    // and come from an admitted one even when it has no player object; the
    // others act for the player.
    const bool joinReport = m_channel == core::kEventCategoryNetwork &&
                            (m_engineEventId == 2 || m_engineEventId == 4 || m_engineEventId == 5);
    // An admitted connection without a player passes here with id 4 (ready), but is refused with
    // id 6 (spawn group).
    if (joinReport ? !isAdmittedSender(playerId) : !findSenderPlayer(playerId)) {
        logRefusedEvent(playerId, joinReport ? "a join report from a connection not admitted"
                                             : "an engine event from a connection without a player");
        return false;
    }
    if (!isAllowedFromClient()) {
        logRefusedEvent(playerId, "engine event " + std::to_string(m_channel) + "/" + std::to_string(m_engineEventId) +
                                      " with " + std::to_string(m_length) + " payload bytes");
        return false;
    }
    // A client's post is posted at once, whatever delay it asks for.
    post(playerId, 0.0f);
    return true;
}

void PostRemoteEvent::onDelivered(int& connectionId)
{
    // Network event 20 alone is also posted here once delivered, with the connection id as its
    // sender.
    if (m_channel != core::kEventCategoryNetwork || m_engineEventId != 20)
        return;
    core::EventManager* events = core::g_eventManager;
    if (!events)
        return;
    RemoteEngineEvent& record = RemoteEngineEvent::shared();
    record.engineEventId = 20;
    record.payload = m_payload;
    record.length = m_length;
    record.sender = connectionId;
    events->sendEvent(core::kEventCategoryNetwork, &record, 0.0f);
}

} // namespace game
