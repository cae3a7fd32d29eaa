/*
 * Carries requests and script commands over a bit stream and acts on them where they arrive. Each
 * write puts the type id first and then the fields; the matching read takes the same fields in the
 * same order and width, without the id. In executeFrom, kServerSender stands for the server
 * itself, while a client is identified by its connection and not by what the message says. The
 * work then goes to the server services, the script host, the squad manager or the AI; false means
 * the event was not carried out.
 */
#include "Game/Common/RequestEvents.h"

#include "Game/Common/AIEvents.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IGameServer.h"
#include "IO/File/ArchiveChecksum.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"

namespace game {

// ---------------------------------------------------- ToggleFreeCameraEvent

bool ToggleFreeCameraEvent::executeFrom(int playerId)
{
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    // The server's own toggle acts on the local player, so it fails on a dedicated server, which
    // has none.
    world::IPlayer* player =
        playerId == kServerSender ? findLocalPlayer() : findSenderPlayer(playerId, *this);
    if (!player)
        return false;
    services->toggleFreeCamera(player);
    return true;
}

bool ToggleFreeCameraEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    return finish(stream);
}

bool ToggleFreeCameraEvent::read(net::BitStream& stream)
{
    return finish(stream);
}

// -------------------------------------------------------- ContentCheckEvent

ContentCheckEvent::ContentCheckEvent(const Digest& scripts, const Digest& archives, const Digest& levelArchives)
    : m_digests{scripts, archives, levelArchives}
{
}

ContentCheckEvent::ContentCheckEvent(const io::ArchiveChecksum& checksum)
{
    // The order has to match the other constructor and checkClientContent: scripts, archives,
    // level archives. The bytes are copied one by one from io::Digest into the event's own array
    // type.
    const io::Digest* sources[3] = {&checksum.getScriptDigest(), &checksum.getArchiveDigest(),
                                    &checksum.getLevelArchiveDigest()};
    for (int i = 0; i < 3; ++i)
        for (std::size_t b = 0; b < 16; ++b)
            m_digests[i][b] = (*sources[i])[b];
}

bool ContentCheckEvent::executeFrom(int playerId)
{
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    // The answer concerns the connection: an admitted one without a player
    // object is checked too.
    if (playerId != kServerSender && !isAdmittedSender(playerId)) {
        reportRefusedEvent(playerId, *this, "from a connection not admitted");
        return false;
    }
    services->checkClientContent(playerId, m_digests[0].data(), m_digests[1].data(), m_digests[2].data());
    return true;
}

bool ContentCheckEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    for (const Digest& d : m_digests)
        stream.writeBits(d.data(), 128);
    return finish(stream);
}

bool ContentCheckEvent::read(net::BitStream& stream)
{
    for (Digest& d : m_digests)
        stream.readBits(d.data(), 128);
    return finish(stream);
}

// ------------------------------------------------------- PythonCommandEvent

PythonCommandEvent::PythonCommandEvent(int commandId, int playerIndex, bool sendNow, bool executeAsClient,
                                       std::int32_t first, std::int32_t second, std::int32_t third,
                                       std::int32_t fourth)
    : m_commandId(commandId), m_playerIndex(playerIndex & 0xFF), m_values{first, second, third, fourth}
{
    if (!sendNow)
        return;
    if (executeAsClient)
        execute();
    else
        executeFrom(m_playerIndex);
}

// Finds the position after the last nonzero value, so zeros in between still count: {7, 0, 5, 0}
// gives 3 and four zeros give 0.
int PythonCommandEvent::getValueCount() const
{
    int count = 0;
    for (int i = 0; i < kMaxValues; ++i)
        if (m_values[i] != 0)
            count = i + 1;
    return count;
}

bool PythonCommandEvent::execute()
{
    if (m_commandId != kClientCommand)
        return true;
    // The first value selects the case and the next two are player indices. The lookups may give
    // null, which is why the cases test the pointers before using them.
    const int k = m_values[0];
    world::IPlayer* local = findLocalPlayer();
    world::IPlayer* second = findEventPlayer(m_values[1]);
    world::IPlayer* third = findEventPlayer(m_values[2]);
    if (k == 0 || k == 1) {
        // Only the machine whose local player is the third one reacts, and not when second and
        // third are the same player; the notice carries just the 0 or 1.
        if (second && third && second != third && third == local) {
            std::int32_t notice = k;
            postLocalNotice(2, 70, &notice);
        }
    } else if (k == 2) {
        // Here the local player must be the second one and the third must not be an AI. With {2,
        // 5, 9, 0}, player 5's machine posts all four values if player 9 is human.
        if (second && second == local && third && !third->hasFlags({world::PFIsAi, 0})) {
            std::int32_t notice[kMaxValues] = {m_values[0], m_values[1], m_values[2], m_values[3]};
            postLocalNotice(2, 69, notice);
        }
    }
    return true;
}

bool PythonCommandEvent::executeFrom(int playerId)
{
    world::IPlayer* player = nullptr;
    // A server command keeps its stored player index. For a client the index is replaced by the
    // sending connection's, so a client can't issue a command in another player's name.
    if (playerId == kServerSender) {
        player = findEventPlayer(m_playerIndex);
    } else {
        player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        m_playerIndex = playerId;
    }
    if (!player || !g_pythonHost)
        return true;
    g_pythonHost->dispatchClientCommand(m_commandId, player, m_values);
    return true;
}

bool PythonCommandEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    const int count = getValueCount();
    writeField(stream, static_cast<std::uint32_t>(m_commandId), 32);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(count), 4);
    for (int i = 0; i < count; ++i)
        writeField(stream, static_cast<std::uint32_t>(m_values[i]), 32);
    return finish(stream);
}

bool PythonCommandEvent::read(net::BitStream& stream)
{
    m_commandId = static_cast<int>(stream.readUInt(32));
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    const auto count = static_cast<int>(stream.readUInt(4));
    // The count field holds up to 15; the event holds four values.
    if (!stream.hasError() && count > kMaxValues)
        stream.setError(net::BitStream::kErrorRange);
    // All four slots are written, so values the sender left out come back as 0 and nothing from an
    // earlier use of the object remains. After a stream error the rest become 0 too.
    for (int i = 0; i < kMaxValues; ++i)
        m_values[i] = i < count && !stream.hasError() ? static_cast<std::int32_t>(stream.readUInt(32)) : 0;
    return finish(stream);
}

// ------------------------------------------------------------- RequestEvent

namespace {

// Request kinds 0 to 4 fit the 3-bit field.
constexpr int kMaxRequestKind = 4;

} // namespace

bool RequestEvent::executeFrom(int playerId)
{
    if (playerId != kServerSender) {
        world::IPlayer* player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        // The 3-bit field can deliver 5 to 7, so the range is tested here.
        if (m_kind > kMaxRequestKind) {
            reportRefusedEvent(playerId, *this, "a request kind above 4");
            return false;
        }
        // Team and squad come from the sender's player and overwrite what the message said; a
        // request of the server itself keeps the values already in the event.
        m_team = player->getTeam();
        m_squadId = player->getSquadId();
    }
    if (!g_squadManager)
        return false;
    const std::int32_t notice[3] = {m_squadId, 0, m_kind};
    // A commander equal to kServerSender is on this machine and gets the notice locally; another
    // index from 0 up gets a remote copy, and a negative result notifies nobody.
    const int commander = g_squadManager->getCommander(m_team);
    if (commander == kServerSender) {
        postLocalNotice(2, kNoticeId, const_cast<std::int32_t*>(notice));
    } else if (commander >= 0) {
        if (IGameServerServices* services = getGameServerServices())
            sendRemoteNotice(*services, commander, 2, kNoticeId, notice, sizeof notice, false);
    }
    // A request of kind 1 reaches the AI while it runs.
    if (m_kind == 1) {
        ai::AISquadRequestRecord record{m_team, m_squadId, {}};
        postAIEvent(ai::AIESquadRequest, &record);
    }
    return true;
}

bool RequestEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_squadId), 8);
    writeField(stream, static_cast<std::uint32_t>(m_team), 8);
    writeField(stream, static_cast<std::uint32_t>(m_kind) & 7, 3);
    return finish(stream);
}

bool RequestEvent::read(net::BitStream& stream)
{
    m_squadId = static_cast<int>(stream.readUInt(8));
    m_team = static_cast<int>(stream.readUInt(8));
    m_kind = static_cast<int>(stream.readUInt(3));
    return finish(stream);
}

// ------------------------------------------------------ RefreshUnlocksEvent

bool RefreshUnlocksEvent::executeFrom(int playerId)
{
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    // A client's query runs for its own profile id, whatever value it sent; only the server's own
    // event uses m_value.
    std::uint32_t profile = m_value;
    if (playerId != kServerSender) {
        world::IPlayer* player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        profile = static_cast<std::uint32_t>(player->getProfileId());
    }
    services->queueUnlockQuery(playerId, profile);
    return true;
}

bool RefreshUnlocksEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, m_value, 32);
    return finish(stream);
}

bool RefreshUnlocksEvent::read(net::BitStream& stream)
{
    m_value = stream.readUInt(32);
    return finish(stream);
}

} // namespace game
