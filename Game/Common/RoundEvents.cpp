/*
 * Tells clients about ranks, unlocks, kicks and round phases. Write and read pass the fields in
 * one fixed order that both must share, and execute then applies them: it updates the player or
 * the game logic, posts a local notice, or does both. The rank, kick and round constructors can
 * also post the notice on the machine that builds the event, which then needs no copy from the
 * network.
 */
#include "Game/Common/RoundEvents.h"

#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/ServerInfo.h"
#include "IO/Network/BitStream.h"

namespace game {

namespace {

constexpr int kRankNoticeId = 38;

} // namespace

// ---------------------------------------------------------------- RankEvent

RankEvent::RankEvent(int kind, int rank, int score, int playerIndex)
    : m_kind(kind), m_rank(rank), m_score(score), m_playerIndex(playerIndex)
{
    // A server that is also a client shows the rank change here; on a dedicated server there is no
    // local player and nothing is posted.
    if (isServerWithLocalPlayer())
        execute();
}

bool RankEvent::execute()
{
    if (m_kind != 1)
        return true;
    world::IPlayer* player = findEventPlayer(m_playerIndex);
    if (!player)
        return true;
    // The score record that keeps the rank belongs to the player object;
    // the notice tells the presentation.
    postLocalNotice(2, kRankNoticeId, player);
    return true;
}

bool RankEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_kind), 2);
    // The shift by one lets rank -1 travel: it is sent as 0, and kMaxRank as kMaxRank + 1. The
    // read side subtracts the one again.
    writeRangedInt(stream, m_rank + 1, 0, kMaxRank + 1);
    writeField(stream, static_cast<std::uint32_t>(m_score), 32);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    return finish(stream);
}

bool RankEvent::read(net::BitStream& stream)
{
    m_kind = static_cast<int>(stream.readUInt(2));
    const int sent = readRangedInt(stream, 0, kMaxRank + 1);
    // A value above the range sets the stream's error. m_rank is still assigned below, so it means
    // nothing after a failed read.
    if (!stream.hasError() && sent > kMaxRank + 1)
        stream.setError(net::BitStream::kErrorRange);
    m_rank = sent - 1;
    m_score = static_cast<int>(stream.readUInt(32));
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

// -------------------------------------------------------------- UnlockEvent

UnlockEvent::UnlockEvent(int kind, int playerIndex, const world::PlayerUnlockTables& tables)
    : m_kind(kind), m_playerIndex(playerIndex), m_tables(tables)
{
    // Cut to the 8 bits that write sends, so this copy equals what a client reads: 300 becomes 44
    // and -1 becomes 255.
    for (auto& list : m_tables.lists)
        for (auto& record : list)
            for (std::int32_t& v : record)
                v &= 0xFF;
}

bool UnlockEvent::execute()
{
    if (world::IPlayer* player = findEventPlayer(m_playerIndex))
        player->setUnlockTables(m_tables);
    return true;
}

bool UnlockEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_kind), 2);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    for (const auto& list : m_tables.lists)
        for (const auto& record : list)
            for (std::int32_t v : record)
                writeField(stream, static_cast<std::uint32_t>(v), 8);
    return finish(stream);
}

bool UnlockEvent::read(net::BitStream& stream)
{
    m_kind = static_cast<int>(stream.readUInt(2));
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    // No count is sent, so both ends must go through the same number of entries in the same order.
    for (auto& list : m_tables.lists)
        for (auto& record : list)
            for (std::int32_t& v : record)
                v = static_cast<std::int32_t>(stream.readUInt(8));
    return finish(stream);
}

// ------------------------------------------------------------- KickBanEvent

KickBanEvent::KickBanEvent(int playerIndex, bool ban, int value) : m_playerIndex(playerIndex), m_ban(ban), m_value(value)
{
    // Posts the notice on the server when the event is made; a client gets it from execute
    // instead. An unknown player gives no notice.
    if (getGameServerServices() && findEventPlayer(m_playerIndex)) {
        int index = m_playerIndex;
        postLocalNotice(2, kNoticeId, &index);
    }
}

bool KickBanEvent::execute()
{
    if (findEventPlayer(m_playerIndex)) {
        int index = m_playerIndex;
        postLocalNotice(2, kNoticeId, &index);
    }
    return true;
}

bool KickBanEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    stream.writeBool(m_ban);
    writeField(stream, static_cast<std::uint32_t>(m_value), 8);
    return finish(stream);
}

bool KickBanEvent::read(net::BitStream& stream)
{
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    m_ban = stream.readBool();
    m_value = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

// ---------------------------------------------------------- BeginRoundEvent

BeginRoundEvent::BeginRoundEvent(int roundPhase, int phaseEndTick, bool executeNow, int playersNeeded)
    : m_roundPhase(roundPhase), m_phaseEndTick(phaseEndTick), m_playersNeeded(playersNeeded)
{
    if (executeNow && findLocalPlayer())
        execute();
}

bool BeginRoundEvent::execute()
{
    // Only a client takes over the phase and its end tick; the server's own logic is left as it
    // is, and just the notice follows.
    if (g_gameLogic && !g_gameLogic->isServer()) {
        g_gameLogic->setRoundPhase(m_roundPhase);
        g_gameLogic->setPhaseEndTick(m_phaseEndTick);
        // -1 stands for no new count and leaves the stored number alone.
        if (m_playersNeeded != -1)
            ServerInfo::getInstance().setNumPlayersNeededToStart(static_cast<std::int16_t>(m_playersNeeded));
    }
    postLocalNotice(2, kNoticeId, nullptr);
    return true;
}

bool BeginRoundEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_roundPhase), 32);
    writeField(stream, static_cast<std::uint32_t>(m_phaseEndTick), 32);
    // Signed, unlike the fields before it, so that -1 arrives as -1 and not as 255.
    stream.writeSignedInt(m_playersNeeded, 8);
    return finish(stream);
}

bool BeginRoundEvent::read(net::BitStream& stream)
{
    m_roundPhase = static_cast<int>(stream.readUInt(32));
    m_phaseEndTick = static_cast<int>(stream.readUInt(32));
    m_playersNeeded = stream.readSignedInt(8);
    return finish(stream);
}

// With server services and a known player, merely making the event already posts the notice here.
NetworkEvent* makeKickBanEvent(int playerIndex, bool ban, int value)
{
    return new KickBanEvent(playerIndex, ban, value);
}

NetworkEvent* makeBeginRoundEvent(int roundPhase, int phaseEndTick, bool executeNow, int playersNeeded)
{
    return new BeginRoundEvent(roundPhase, phaseEndTick, executeNow, playersNeeded);
}

} // namespace game
