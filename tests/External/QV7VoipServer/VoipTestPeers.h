/*
 * Packet builders and a loopback UDP endpoint for driving a voice relay from a test. The builders
 * append fields behind a payload and return the bytes, which Peer::send passes unchanged to the
 * relay's port. Replies are polled: receiveAll drains what has arrived and returns at once, so a
 * test that expects an answer has to call it again until the answer is there.
 */
#pragma once
// Peers of a voice relay instance for tests: plain UDP sockets on 127.0.0.1
// that play voice clients and the game server, and the datagrams they send.

#include "Platform/Socket.h"

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace voiptest {

using Bytes = std::vector<std::uint8_t>;

// Goes into a packet as these 24 characters, with no length or terminator, not as the bytes the
// digits would spell.
inline const std::string kVersion = "000001000006000025000000";

inline void put16(Bytes& bytes, int value)
{
    // Low byte first: 0x1234 is sent as 34 12. Bits above the sixteenth are dropped, so -1 becomes
    // ff ff.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

// The first 20 hexadecimal digits of MD5(challenge, password), by libcrypto.
inline std::string response(const std::string& challenge, const std::string& password)
{
    const std::string both = challenge + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(both.data(), both.size(), digest, &size, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High half of the byte first, so 0xa5 reads "a5". MD5 gives 16 bytes and thus 32 digits;
        // the cut to 20 keeps the first 10 bytes.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text.substr(0, 20);
}

inline Bytes serverPacket(const Bytes& payload, const std::string& session, int type,
                          const std::string& version = kVersion)
{
    // The order is payload, version, session, type. The type is the last byte of the datagram
    // whatever the payload's length.
    Bytes bytes = payload;
    bytes.insert(bytes.end(), version.begin(), version.end());
    bytes.insert(bytes.end(), session.begin(), session.end());
    bytes.push_back(static_cast<std::uint8_t>(type));
    return bytes;
}

inline Bytes playerData(int team, bool commander, bool leader, int squad, int session, int clientId)
{
    // Eight bytes in all. Team 2, commander, not leader, squad 3, session 0x0102 and client 5 give
    // 02 01 00 03 02 01 05 00.
    Bytes payload{static_cast<std::uint8_t>(team), static_cast<std::uint8_t>(commander),
                  static_cast<std::uint8_t>(leader), static_cast<std::uint8_t>(squad)};
    put16(payload, session);
    put16(payload, clientId);
    return payload;
}

// A client datagram: payload, then the tail fields given, the session and
// the type.
inline Bytes clientPacket(const Bytes& payload, const Bytes& tail, int session, int type)
{
    Bytes bytes = payload;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    put16(bytes, session);
    bytes.push_back(static_cast<std::uint8_t>(type));
    return bytes;
}

class Peer {
public:
    explicit Peer(std::uint16_t serverPort) : m_serverPort(serverPort)
    {
        m_socket = platform::openUdpSocket();
        platform::SocketAddress local;
        // Only the address is set; the port the socket ended up with is read back into m_local
        // below.
        local.ip = {127, 0, 0, 1};
        platform::bindSocket(m_socket, local);
        // Without this, receiveAll would wait forever once the queue is empty instead of
        // returning.
        platform::setSocketBlocking(m_socket, false);
        platform::getSocketAddress(m_socket, m_local);
    }
    ~Peer() { platform::closeSocket(m_socket); }
    // A copy would close the same socket a second time.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void send(const Bytes& bytes) const
    {
        platform::SocketAddress to;
        to.ip = {127, 0, 0, 1};
        to.port = m_serverPort;
        platform::sendDatagram(m_socket, to, bytes.data(), bytes.size());
    }
    // Every datagram waiting now.
    std::vector<Bytes> receiveAll() const
    {
        std::vector<Bytes> got;
        Bytes buffer(4096);
        for (;;) {
            std::size_t length = 0;
            if (platform::receiveDatagram(m_socket, buffer.data(), buffer.size(), length, nullptr) !=
                platform::ReceiveStatus::Datagram)
                return got;
            // The buffer is reused for each datagram, so only the length just received is copied
            // out.
            got.emplace_back(buffer.begin(), buffer.begin() + static_cast<long>(length));
        }
    }
    std::uint16_t port() const { return m_local.port; }

private:
    int m_socket;
    std::uint16_t m_serverPort;
    platform::SocketAddress m_local;
};

// A port that was free a moment ago.
inline std::uint16_t freePort()
{
    const int socket = platform::openUdpSocket();
    platform::SocketAddress local;
    local.ip = {127, 0, 0, 1};
    platform::bindSocket(socket, local);
    platform::getSocketAddress(socket, local);
    // Closed before returning so that the server under test can bind the number itself; nothing
    // reserves it in between.
    platform::closeSocket(socket);
    return local.port;
}

inline std::string text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace voiptest
