// The network server's connection handshake: who is admitted, on which
// slot, and the accept and refusal packets.

#include "Core/DebugMessage.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/UdpSocket.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace net {

namespace {

// The dotted address without the port.
std::string hostText(const SocketAddress& address)
{
    return std::to_string(address.ip[0]) + "." + std::to_string(address.ip[1]) + "." +
           std::to_string(address.ip[2]) + "." + std::to_string(address.ip[3]);
}

// A fixed-width text field: up to its terminating zero, or all of its
// bytes when the zero is missing.
bool readTextField(BitStream& stream, std::string& out)
{
    char bytes[kTextFieldBytes] = {};
    if (!stream.readBits(bytes, kTextFieldBytes * 8))
        return false;
    std::size_t n = 0;
    while (n < kTextFieldBytes && bytes[n] != '\0')
        ++n;
    out.assign(bytes, n);
    return true;
}

// Compares without an early exit, so the time taken does not tell how
// much of a password was right.
bool equalsConstantTime(const std::string& a, const std::string& b)
{
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

bool equalsNoCaseAscii(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void NetServer::refuse(const SocketAddress& to, std::int32_t reason, bool withMod)
{
    BitStream& out = *m_sendStream;
    out.init(m_sendBuffer.get(), kDatagramBufferBytes);
    writePacketHeader(out, 0, PTRefusal);
    const std::uint32_t r = static_cast<std::uint32_t>(reason);
    out.writeBits(&r, 32);
    out.writeBool(withMod);
    if (withMod) {
        char field[kTextFieldBytes] = {};
        std::memcpy(field, m_modDirectory.data(), std::min<std::size_t>(m_modDirectory.size(), kTextFieldBytes));
        out.writeBits(field, kTextFieldBytes * 8);
    }
    sendControl(to);
}

void NetServer::sendAccept(NetConnection& connection)
{
    BitStream& out = *m_sendStream;
    out.init(m_sendBuffer.get(), kDatagramBufferBytes);
    writePacketHeader(out, 0, PTAccept);
    const std::uint32_t id = static_cast<std::uint32_t>(connection.connectionId) & 0xFF;
    const std::uint32_t time = getTime();
    out.writeBits(&id, 8);
    out.writeBits(&time, 32);
    out.writeBool(usesAntiCheat());
    sendControl(connection.peerAddress);
}

bool NetServer::admissionRefusal(const SocketAddress& from, std::uint32_t now, std::int32_t& reason)
{
    int fromAddress = 0;
    int halfOpen = 0;
    int oldestId = -1;
    std::uint32_t oldestAge = 0;
    for (const auto& [id, connection] : m_connections) {
        if (isPendingRemoval(id))
            continue;
        if (sameHost(connection->peerAddress, from))
            ++fromAddress;
        if (connection->state != NetConnection::Connecting)
            continue;
        ++halfOpen;
        const std::uint32_t age = now - connection->handshakeStart;
        if (oldestId < 0 || age > oldestAge) {
            oldestId = id;
            oldestAge = age;
        }
    }
    reason = PRServerIsFull;
    if (m_maxPerAddress > 0 && fromAddress >= m_maxPerAddress)
        return true;
    const int slots = std::min(m_maxConnections, kPoolSize);
    const int halfOpenLimit = std::max(1, slots * m_halfOpenPercent / 100);
    if (halfOpen < halfOpenLimit)
        return false;
    // The share is taken: the oldest handshake gives way, when it has had
    // time enough for any real client to answer.
    if (oldestAge < kHalfOpenGraceTime)
        return true;
    disconnectLocked(oldestId, PRTimeOut, std::string(), true);
    return false;
}

void NetServer::handleConnectionRequest(const SocketAddress& from, std::uint32_t now)
{
    // 1. Bans (the address bytes only).
    if (INetBanList* bans = netServices().banList) {
        if (bans->isBanned(from.ip.data())) {
            refuse(from, PRBanned, false);
            return;
        }
    }
    // 2. A connection from the same address and port.
    NetConnection* existing = nullptr;
    int existingId = -1;
    for (auto& [id, connection] : m_connections) {
        if (sameAddress(connection->peerAddress, from)) {
            existing = connection;
            existingId = id;
            break;
        }
    }
    // 3. The request.
    BitStream& in = *m_receiveStream;
    const std::uint32_t transportVersion = in.readUInt(32);
    const std::uint32_t networkVersion = in.readUInt(32);
    const bool antiCheat = in.readBool();
    std::uint32_t keyToken = 0;
    in.readBits(&keyToken, 32);
    std::string password;
    std::string mod;
    const bool textsRead = readTextField(in, password) && readTextField(in, mod);
    if (in.hasError() || !textsRead) {
        in.clearError();
        return;
    }
    // 4. The anti-cheat kit.
    if (usesAntiCheat() && !antiCheat) {
        refuse(from, PRAntiCheatRequired, false);
        return;
    }
    // 5. The mod.
    if (!equalsNoCaseAscii(mod, m_modDirectory)) {
        refuse(from, PRWrongMod, true);
        return;
    }
    // 6. The game mode.
    if (INetGameServer* game = netServices().gameServer) {
        if (game->getGameModeName() == "gpm_sp") {
            refuse(from, PRConnectFailed, false);
            return;
        }
    }
    // 7. Passwords. An empty reserved password lets a request onto a
    // reserved slot only when it also passes the server password: it never
    // stands in for it.
    // An address that gave wrong passwords a few times waits before its
    // next one is tried, longer after each.
    const bool withReserved = m_reservedSlots >= 1;
    const std::int32_t wrongPassword = withReserved ? PRInvalidReservedPassword : PRInvalidPassword;
    const bool guarded = !m_password.empty() || (withReserved && !m_reservedPassword.empty());
    const std::string host = hostText(from);
    if (guarded && m_passwordGuesses.mustWait(host, now)) {
        refuse(from, wrongPassword, false);
        return;
    }
    const bool passwordOk = m_password.empty() || equalsConstantTime(password, m_password);
    const bool reservedOk =
        m_reservedPassword.empty() ? passwordOk : equalsConstantTime(password, m_reservedPassword);
    if ((!withReserved && !passwordOk) || (withReserved && !passwordOk && !reservedOk)) {
        const int failures = m_passwordGuesses.recordFailure(host, now);
        QV_LOG << "A connection request from " << host << " gave a wrong password (" << failures << " in a row)";
        refuse(from, wrongPassword, false);
        return;
    }
    if (guarded)
        m_passwordGuesses.recordSuccess(host);
    // 8. Versions, the transport's first.
    if (transportVersion != kTransportVersion) {
        refuse(from, transportVersion < kTransportVersion ? PRVersionTooOld : PRVersionTooNew, false);
        return;
    }
    if (networkVersion != m_networkVersion) {
        refuse(from, networkVersion < m_networkVersion ? PRVersionTooOld : PRVersionTooNew, false);
        return;
    }
    // 9. A peer we know already. Anyone can send a request from a
    // connected peer's address and port: the accept goes out again only
    // while the handshake is still running, and a connected peer is never
    // disturbed (a client that really started afresh is let in once its
    // old connection has timed out).
    if (existing) {
        if (existing->state == NetConnection::Connecting && !isPendingRemoval(existingId))
            sendAccept(*existing);
        return;
    }
    // Bounds on what unauthenticated peers can hold.
    std::int32_t refusal = PROk;
    if (admissionRefusal(from, now, refusal)) {
        refuse(from, refusal, false);
        return;
    }
    // 10. A new peer.
    const int n = static_cast<int>(m_connections.size());
    const int max = m_maxConnections;
    bool takesReserved = false;
    bool takesHeld = false;
    if (withReserved) {
        // The reserved count may fall below zero; the check against max
        // below still holds.
        if (reservedOk) {
            takesReserved = true;
        } else if (m_heldSlots + n + m_freeReservedSlots >= max) {
            refuse(from, m_freeReservedSlots <= 0 ? PRServerIsFull : PRInvalidReservedPassword, false);
            return;
        }
    }
    if (m_heldSlots > 0) {
        char keyBytes[4] = {};
        std::memcpy(keyBytes, m_key.data(), m_key.size());
        std::uint32_t key = 0;
        std::memcpy(&key, keyBytes, 4);
        if (m_key.empty() || keyToken == key) {
            takesHeld = true;
        } else if (m_freeReservedSlots + n + m_heldSlots >= max) {
            refuse(from, PRServerIsFull, false);
            return;
        }
    }
    if (n >= max) {
        refuse(from, PRServerIsFull, false);
        return;
    }
    NetConnection* connection = nullptr;
    if (!m_freeIds.empty()) {
        core::CriticalSectionLock lock(m_poolLock);
        if (!m_pool.empty()) {
            connection = m_pool.back();
            m_pool.pop_back();
        }
    }
    if (!connection) {
        // No free id or connection object: the server is full, whatever the
        // configured maximum says.
        refuse(from, PRServerIsFull, false);
        return;
    }
    const int id = m_freeIds.back();
    m_freeIds.pop_back();
    if (takesReserved)
        --m_freeReservedSlots;
    if (takesHeld)
        --m_heldSlots;
    connection->reset(now);
    connection->state = NetConnection::Connecting;
    connection->connectionId = id;
    connection->peerAddress = from;
    connection->lastReceivedTime = now;
    connection->lastKeepAliveTime = now;
    connection->handshakeStart = now;
    connection->usesReservedSlot = takesReserved;
    m_connections[id] = connection;
    sendAccept(*connection);
}

} // namespace net
