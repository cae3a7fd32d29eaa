/*
 * Tells the voice server over UDP where each human player's voice belongs and answers its
 * challenges. connect() fixes the peer address, the password and the socket, and starts the
 * embedded server when the link is not remote. Outgoing messages pass through sendDatagram(),
 * which appends the version, the session text and the type. update() sends the routing table
 * periodically and reads challenges; an accepted one replaces the session text that later
 * datagrams carry.
 */
#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"

#include "Core/DebugMessage.h"
#include "Game/GameLogic/VoiceOverIP/EmbeddedVoiceServer.h"
#include "External/GameSpy/common/Md5Hex.h"
#include "Platform/SecureRandom.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <cstdio>

namespace game {

namespace {

VoipServerConnection* g_voipConnection = nullptr;

// Low byte first, whatever the machine's own order: 0x1234 is stored as 34 12.
void voipPut16(std::uint8_t* at, int value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xff);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
}

// Squads 1 to 9 are routed; 0 is no squad.
bool voipRoutedSquad(int squad)
{
    return squad >= 1 && squad <= 9;
}

// The table slot of a player index: 0 to 63, 64 for a player without an
// index, -1 for one that is not in the table.
int voipRoutingSlot(int index)
{
    if (index >= 0 && index <= 63)
        return index;
    if (index == 255 || index == -1)
        return 64;
    return -1;
}

} // namespace

VoipServerConnection& VoipServerConnection::instance()
{
    if (!g_voipConnection)
        g_voipConnection = new VoipServerConnection();
    return *g_voipConnection;
}

VoipServerConnection* VoipServerConnection::getIfExists()
{
    return g_voipConnection;
}

// A later instance() call makes a fresh, unconnected link.
void VoipServerConnection::destroyInstance()
{
    delete g_voipConnection;
    g_voipConnection = nullptr;
}

// The session text starts as 20 blanks, so it has the length sendDatagram() demands before any
// challenge is answered.
VoipServerConnection::VoipServerConnection()
    : m_session(kSessionSize, ' '), m_buffer(16896)
{
    // The settings default to enabled; switching that off keeps update() and sendResetRouting()
    // idle until connect() supplies real settings.
    m_settings.enabled = false;
}

VoipServerConnection::~VoipServerConnection()
{
    stopEmbedded();
    if (m_socket)
        m_socket->close();
}

void VoipServerConnection::stopEmbedded()
{
    m_embedded.reset();
}

bool VoipServerConnection::connect(const VoipLinkSettings& settings)
{
    // 1.
    stopEmbedded();
    m_settings = settings;
    m_password = settings.sharedPassword;
    // The marker value stands unless a remote address replaces it below.
    m_serverAddress = kEmbeddedAddress;
    if (settings.remote) {
        net::SocketAddress remote{};
        net::parseAddress(settings.remoteAddress, remote);
        m_serverAddress = net::UdpSocket::getAddressValue(remote);
    }
    // 2.
    if (!settings.enabled)
        return true;
    // 3.
    char version[32];
    // Gives "000001000006000025000000": four fields of six digits, exactly kVersionSize
    // characters, with room in the buffer for the terminator.
    std::snprintf(version, sizeof version, "%06d%06d%06d%06d", 1, 6, 25, 0);
    m_version = version;
    // 4. A port that cannot be had leaves the link without a socket.
    auto socket = std::make_unique<net::UdpSocket>();
    net::SocketAddress local{};
    local.port = static_cast<std::uint16_t>(settings.localPort);
    // The socket must not block, because receiveChallenges() polls it from the per-frame update
    // and would otherwise hold the frame until a datagram came. Only a socket that passes all
    // three steps becomes m_socket.
    if (socket->open() && socket->bind(local) && socket->setBlocking(false)) {
        m_socket = std::move(socket);
    } else {
        QV_LOG << "Voice server link: port " << settings.localPort << " could not be opened";
        m_socket.reset();
    }
    // 5.
    std::string host = settings.remote ? settings.remoteAddress
                                       : (settings.gameAddress.empty() ? std::string("127.0.0.1") : settings.gameAddress);
    net::parseAddress(host + ":" + std::to_string(settings.serverPort), m_peer);
    if (m_socket)
        m_socket->setPeerAddress(m_peer);
    // 6.
    if (settings.remote)
        return true;
    // 7. The embedded voice server gets a password of its own, never the
    // configured one.
    m_password = makeEmbeddedVoicePassword();
    auto embedded = std::make_unique<EmbeddedVoiceServer>();
    // A refused start leaves m_embedded null, and the local pointer frees the object.
    if (embedded->start(settings.bindAddress, settings.serverPort, m_password))
        m_embedded = std::move(embedded);
    return true;
}

int VoipServerConnection::getBoundPort() const
{
    net::SocketAddress bound{};
    return m_socket && m_socket->getBoundAddress(bound) ? bound.port : 0;
}

// Lays a datagram out as payload, 24 version characters, 20 session characters and the type in the
// last byte. A type 100 message is thus 8 + 24 + 20 + 1 = 53 bytes, and a reset, with a null
// payload of length 0, is 45.
void VoipServerConnection::sendDatagram(const std::uint8_t* payload, std::size_t length, int type)
{
    if (!m_socket)
        return;
    std::vector<std::uint8_t> datagram(payload, payload + length);
    if (m_version.size() == kVersionSize)
        datagram.insert(datagram.end(), m_version.begin(), m_version.end());
    else
        QV_LOG << "m_version.length() == c_nVersionSize";
    if (m_session.size() == kSessionSize)
        datagram.insert(datagram.end(), m_session.begin(), m_session.end());
    else
        QV_LOG << "m_serverSessionString.length() == c_nServerSessionSize";
    datagram.push_back(static_cast<std::uint8_t>(type));
    m_socket->send(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
}

void VoipServerConnection::sendResetRouting()
{
    if (m_settings.enabled)
        sendDatagram(nullptr, 0, kTypeResetRouting);
}

void VoipServerConnection::sendPlayerRouting(world::IPlayer& player)
{
    if (!m_socket || !world::g_playerManager)
        return;
    const bool commander = player.isCommander();
    const int squad = player.getSquadId();
    const bool leader = player.isSquadLeader();
    // A commander is routed whatever his squad; anyone else outside squads 1 to 9 is removed,
    // named by his voice session alone.
    if (!commander && !voipRoutedSquad(squad)) {
        std::uint8_t payload[2];
        voipPut16(payload, player.getVoipSession());
        sendDatagram(payload, sizeof payload, kTypeRemovePlayer);
        return;
    }
    // Bytes are team, commander, leader, squad, then session and index as 16-bit values. The
    // leader of squad 3 in team 2 with session 0x1234 and index 7 gives 02 00 01 03 34 12 07 00.
    // For a commander the leader and squad bytes are 0.
    std::uint8_t payload[8] = {};
    payload[0] = static_cast<std::uint8_t>(player.getTeam());
    payload[1] = commander ? 1 : 0;
    payload[2] = !commander && leader ? 1 : 0;
    payload[3] = commander ? 0 : static_cast<std::uint8_t>(squad);
    voipPut16(payload + 4, player.getVoipSession());
    const int index = player.getIndex();
    // An index outside 0 to 255, such as -1, is sent as 255.
    voipPut16(payload + 6, index >= 0 && index <= 255 ? index : 255);
    sendDatagram(payload, sizeof payload, kTypeSetPlayer);
}

// Packs the flags into the low byte and the voice session into the upper 16 bits. Bit 0x80 is team
// 2, 0x40 a commander, 0x20 a squad leader, and the low four bits hold the squad. The leader of
// squad 3 in team 2 with session 0x1234 gives 0x123400A3.
std::uint32_t VoipServerConnection::routingFlags(world::IPlayer& player)
{
    int flags = 0;
    const int squad = player.getSquadId();
    if (player.isCommander())
        flags = 0x40;
    else if (player.isSquadLeader() && voipRoutedSquad(squad))
        flags = 0x20 | squad;
    else if (voipRoutedSquad(squad))
        flags = squad;
    else
        return 0;
    // Added only after the unrouted case has returned, so that a team 2 player without a squad
    // still yields 0.
    if (player.getTeam() == 2)
        flags |= 0x80;
    return static_cast<std::uint32_t>(flags) | static_cast<std::uint32_t>(player.getVoipSession()) << 16;
}

// The slot position identifies the player, so the table has its full 260 bytes even when few play,
// and slots nobody fills stay zero.
std::array<std::uint8_t, VoipServerConnection::kRoutingEntries * 4> VoipServerConnection::buildRoutingTable() const
{
    std::array<std::uint8_t, kRoutingEntries * 4> table{};
    if (!world::g_playerManager)
        return table;
    for (world::IPlayer* player : world::g_playerManager->getPlayers()) {
        if (!player || player->isAIPlayer())
            continue;
        const int slot = voipRoutingSlot(player->getIndex());
        const std::uint32_t entry = routingFlags(*player);
        if (slot < 0 || entry == 0)
            continue;
        // The entry 0x123400A3 is written as A3 00 34 12, independent of the machine's byte order.
        table[slot * 4] = static_cast<std::uint8_t>(entry & 0xff);
        table[slot * 4 + 1] = 0;
        voipPut16(&table[slot * 4 + 2], static_cast<int>(entry >> 16));
    }
    return table;
}

void VoipServerConnection::update(float elapsedSeconds)
{
    if (!m_settings.enabled)
        return;
    // 1.
    m_routingCountdown -= elapsedSeconds;
    if (m_routingCountdown < 0.0f) {
        // Adding the period keeps the overshoot: a countdown of -0.02 becomes 4.98, so the average
        // interval stays 5 seconds. The countdown starts at 0, so the first update with time
        // elapsed sends a table.
        m_routingCountdown += kRoutingPeriod;
        // A long stall sends one table, not one per period missed.
        if (m_routingCountdown < 0.0f)
            m_routingCountdown = kRoutingPeriod;
        if (world::g_playerManager) {
            const auto table = buildRoutingTable();
            sendDatagram(table.data(), table.size(), kTypeRoutingTable);
        }
    }
    // 2.
    receiveChallenges();
}

void VoipServerConnection::receiveChallenges()
{
    if (!m_socket)
        return;
    // A few datagrams per frame, so strangers cannot hold a challenge back.
    for (int i = 0; i < 8; ++i) {
        net::SocketAddress sender{};
        const std::uint32_t length =
            m_socket->receiveFrom(m_buffer.data(), static_cast<std::uint32_t>(m_buffer.size()), sender);
        // Zero length ends the polling for this frame. A rejected datagram still uses up one of
        // the eight turns.
        if (length == 0)
            return;
        handleDatagram(m_buffer.data(), length, sender);
    }
}

bool VoipServerConnection::handleDatagram(const std::uint8_t* bytes, std::size_t length, const net::SocketAddress& sender)
{
    // Only the voice server's own address and port count.
    if (!bytes || length == 0 || sender.ip != m_peer.ip || sender.port != m_peer.port)
        return false;
    // The type is the last byte here too, but a challenge carries no version or session: 10 bytes
    // and the type, 11 in all.
    if (bytes[length - 1] != kTypeChallenge || length - 1 != kChallengeSize)
        return false;
    m_session = voipChallengeAnswer(bytes, kChallengeSize, m_password);
    return true;
}

std::string voipChallengeAnswer(const std::uint8_t* challenge, std::size_t length, const std::string& password)
{
    std::vector<std::uint8_t> bytes(challenge, challenge + length);
    bytes.insert(bytes.end(), password.begin(), password.end());
    const std::string digest = gamespy::md5Hex(bytes.data(), bytes.size());
    // An MD5 digest has 32 hex digits, of which 20 are kept. The blank fallback has the same
    // length, so sendDatagram() can append either result.
    return digest.size() >= VoipServerConnection::kSessionSize
               ? digest.substr(0, VoipServerConnection::kSessionSize)
               : std::string(VoipServerConnection::kSessionSize, ' ');
}

std::string makeEmbeddedVoicePassword()
{
    std::string password = "v";
    // The remainder is 0 to 9, which gives 8 to 17 letters after the "v".
    const unsigned letters = 8 + platform::secureRandom32() % 10;
    for (unsigned i = 0; i < letters; ++i)
        password += static_cast<char>('a' + platform::secureRandom32() % 26);
    return password;
}

std::uint16_t pickUniqueVoiceNumber(const std::function<int()>& draw, const std::vector<std::uint16_t>& taken)
{
    std::uint16_t number = static_cast<std::uint16_t>(draw() % 65536);
    // Each step moves on by at least 1, so the walk ends once it passes
    // every taken number.
    for (std::size_t guard = 0; guard <= 65536; ++guard) {
        bool found = false;
        for (std::uint16_t other : taken)
            found = found || other == number;
        if (!found)
            return number;
        // The cast wraps past 65535: from 65530 a draw of 9 gives 65540, which becomes 4.
        number = static_cast<std::uint16_t>(number + 1 + draw() % 500);
    }
    return number;
}

} // namespace game
