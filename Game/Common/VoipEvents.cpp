/*
 * Carries voice state between clients and the server: voice on or off, muting of one player by
 * another, and a session number. execute applies an event to local player objects and does nothing
 * during demo playback. executeFrom handles a sender's request, and where the event names the
 * acting player, a client's own id replaces that field before it is used.
 */
#include "Game/Common/VoipEvents.h"

#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"

namespace game {

namespace {

// A client playing a demo back leaves the voice state alone.
bool voipEventsIgnored()
{
    IGameServer* game = findGameServer();
    return game && game->isPlayingDemo();
}

} // namespace

// ----------------------------------------------------------- VoipOnOffEvent

bool VoipOnOffEvent::execute()
{
    if (voipEventsIgnored())
        return true;
    world::IPlayer* player = findEventPlayer(m_playerIndex);
    world::IPlayer* local = findLocalPlayer();
    if (!player || !local)
        return false;
    // The local player's own voice state is left alone when an event about it arrives; the event
    // still counts as handled.
    if (player != local)
        player->setVoipOn(m_on);
    return true;
}

bool VoipOnOffEvent::executeFrom(int playerId)
{
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    if (playerId != kServerSender) {
        if (!findSenderPlayer(playerId, *this))
            return false;
        // A client can switch only itself: an event from player 3 that names player 8 is applied
        // to player 3.
        m_playerIndex = playerId;
    }
    services->setPlayerValue(m_playerIndex, m_on);
    return true;
}

bool VoipOnOffEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    stream.writeBool(m_on);
    return finish(stream);
}

bool VoipOnOffEvent::read(net::BitStream& stream)
{
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    m_on = stream.readBool();
    return finish(stream);
}

// ------------------------------------------------------ VoipPlayerMuteEvent

bool VoipPlayerMuteEvent::execute()
{
    if (voipEventsIgnored())
        return true;
    world::IPlayer* local = findLocalPlayer();
    // The answer concerns the requesting player alone; on another player's machine it is refused.
    if (!local || local->getIndex() != m_requestingPlayer)
        return false;
    std::int32_t notice[2] = {m_muted ? 1 : 0, m_mutedPlayer};
    postLocalNotice(2, kNoticeId, notice);
    // The notice is posted even if the muted player is not found; only the flag on the player is
    // skipped then.
    if (world::IPlayer* muted = findEventPlayer(m_mutedPlayer))
        muted->setVoipMuted(m_muted);
    return true;
}

// Does not change the muted player here. It sends the requesting player a fresh event, whose
// execute sets the flag there, and then a remote notice.
bool VoipPlayerMuteEvent::executeFrom(int playerId)
{
    if (playerId != kServerSender) {
        if (!findSenderPlayer(playerId, *this))
            return false;
        if (!findEventPlayer(m_mutedPlayer)) {
            reportRefusedEvent(playerId, *this, "the muted player does not exist");
            return false;
        }
        m_requestingPlayer = playerId;
    }
    world::IPlayer* local = findLocalPlayer();
    // When the requesting player is the local one, nothing is sent and the result is false.
    if (local && local->getIndex() == m_requestingPlayer)
        return false;
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    auto* answer = new VoipPlayerMuteEvent(m_muted, m_mutedPlayer, m_requestingPlayer);
    services->sendEventToPlayerAnyState(answer, m_requestingPlayer);
    // Gives up the reference held since new; it must come after the send, which still uses the
    // event.
    answer->release();
    // Same layout as the notice in execute: the flag first, then the muted player's index.
    const std::int32_t notice[2] = {m_muted ? 1 : 0, m_mutedPlayer};
    sendRemoteNotice(*services, m_requestingPlayer, 2, kNoticeId, notice, sizeof notice, true);
    return true;
}

bool VoipPlayerMuteEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    stream.writeBool(m_muted);
    writeField(stream, static_cast<std::uint32_t>(m_mutedPlayer), 8);
    writeField(stream, static_cast<std::uint32_t>(m_requestingPlayer), 8);
    return finish(stream);
}

bool VoipPlayerMuteEvent::read(net::BitStream& stream)
{
    m_muted = stream.readBool();
    m_mutedPlayer = static_cast<int>(stream.readUInt(8));
    m_requestingPlayer = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

// --------------------------------------------------------- VoipSessionEvent

bool VoipSessionEvent::execute()
{
    if (voipEventsIgnored())
        return true;
    world::IPlayer* local = findLocalPlayer();
    if (!local)
        return false;
    local->setVoipSession(static_cast<std::uint16_t>(m_session));
    return true;
}

bool VoipSessionEvent::executeFrom(int playerId)
{
    // The server sender has no player to hold a session, so it ends in false like a sender that is
    // not found.
    world::IPlayer* player = playerId == kServerSender ? nullptr : findSenderPlayer(playerId, *this);
    if (!player)
        return false;
    player->setVoipSession(static_cast<std::uint16_t>(m_session));
    return true;
}

bool VoipSessionEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // The session has 16 bits on the stream, matching the cast to uint16_t where it is applied.
    writeField(stream, static_cast<std::uint32_t>(m_session), 16);
    return finish(stream);
}

bool VoipSessionEvent::read(net::BitStream& stream)
{
    m_session = static_cast<int>(stream.readUInt(16));
    return finish(stream);
}

} // namespace game
