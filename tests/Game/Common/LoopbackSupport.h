#pragma once
// A game connection's client end over the packet layer on loopback, and a
// socket that repeats some datagrams and holds others back (its own loss
// simulation drops others), for the loopback test and the ghost soak.

#include "Game/Common/Connection.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A socket that, once scheduling is on, repeats some datagrams and holds
// others back until a few later sends have gone out; the loss simulation of
// the socket itself drops datagrams on the way.
class ScheduledSocket final : public net::UdpSocket {
public:
    explicit ScheduledSocket(unsigned seed) : m_random(seed) {}

    void schedule(float lossSimulation, double duplicate, double reorder, std::int32_t seed)
    {
        setLossSimulation(lossSimulation);
        seedLossSimulation(seed);
        m_duplicate = duplicate;
        m_reorder = reorder;
        m_on = true;
    }

    bool send(const void* bytes, std::uint32_t length) override
    {
        if (!m_on)
            return net::UdpSocket::send(bytes, length);
        ++m_sends;
        // Held datagrams whose time has come leave first, to the peer they
        // were meant for.
        const net::SocketAddress peer = getPeerAddress();
        while (!m_held.empty() && m_held.front().releaseAt <= m_sends) {
            setPeerAddress(m_held.front().peer);
            net::UdpSocket::send(m_held.front().bytes.data(), static_cast<std::uint32_t>(m_held.front().bytes.size()));
            m_held.pop_front();
        }
        setPeerAddress(peer);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(m_random) < m_reorder) {
            const auto* p = static_cast<const std::uint8_t*>(bytes);
            m_held.push_back({std::vector<std::uint8_t>(p, p + length), peer, m_sends + 1 + m_random() % 3});
            return true;
        }
        const bool ok = net::UdpSocket::send(bytes, length);
        if (chance(m_random) < m_duplicate)
            net::UdpSocket::send(bytes, length);
        return ok;
    }

private:
    struct Held {
        std::vector<std::uint8_t> bytes;
        net::SocketAddress peer;
        unsigned long releaseAt;
    };
    std::mt19937 m_random;
    bool m_on = false;
    double m_duplicate = 0.0;
    double m_reorder = 0.0;
    unsigned long m_sends = 0;
    std::deque<Held> m_held;
};

// Hands the network server a scheduled socket.
class ScheduledFactory final : public net::SocketFactory {
public:
    explicit ScheduledFactory(unsigned seed = 77) : m_seed(seed) {}
    net::UdpSocket* createBoundSocket(const std::string& addressText, bool blocking) override
    {
        auto* socket = new ScheduledSocket(m_seed);
        net::SocketAddress address;
        net::parseAddress(addressText, address);
        if (!socket->open() || !socket->bind(address) || !socket->setBlocking(blocking)) {
            delete socket;
            return nullptr;
        }
        serverSocket = socket;
        return socket;
    }
    ScheduledSocket* serverSocket = nullptr;

private:
    unsigned m_seed;
};

// Waits up to two seconds for the network server's next new connection;
// its id, or -1.
inline int acceptNewConnection(net::NetServer& server)
{
    std::uint8_t message[net::kDatagramBufferBytes];
    std::uint32_t length = 0;
    for (int tries = 0; tries < 2000; ++tries) {
        int from = 0;
        if (server.receive(from, message, sizeof message, length) == net::PRNewConnection)
            return from;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// The server's receive, delivery and send steps for the server end of
// connection id: false when a packet of another connection arrived or a
// read, notice or send failed.
inline bool stepServerEnd(net::NetServer& server, game::Connection& serverEnd, int id)
{
    std::uint8_t message[net::kDatagramBufferBytes];
    std::uint32_t length = 0;
    for (;;) {
        int from = 0;
        const net::PRResult r = server.receive(from, message, sizeof message, length);
        if (r == net::PRNoPacket)
            break;
        if (from != id || r != net::PROk)
            return false;
        net::BitStream stream(message, length);
        stream.setLength(length * 8);
        stream.setMode(net::BitStream::kModeRead);
        if (!serverEnd.readPacket(&stream))
            return false;
    }
    std::uint32_t roundTrip = 0;
    if (server.getLastRoundTrip(id, roundTrip))
        serverEnd.setLastRoundTrip(static_cast<int>(roundTrip));
    bool delivered = false;
    while (server.popDelivery(id, delivered))
        if (!serverEnd.packetNotify(delivered))
            return false;
    if (!serverEnd.writePacket())
        return false;
    if (serverEnd.getPacketStream().getLength() > 0 && server.sendStream(id, serverEnd.getPacketStream(), false) != net::PROk)
        return false;
    server.flushConnection(id);
    return true;
}

// The client end: the packet layer's connection over its own socket.
class ClientEnd {
public:
    explicit ClientEnd(game::Connection& connection, unsigned seed = 99) : m_connection(connection), m_socket(seed) {}

    // The server at host (a dotted IPv4 address) and port; the local end
    // binds to localAddress when given, else to loopback for a loopback
    // server and to any address otherwise.
    bool connect(int port, const std::string& host = "127.0.0.1")
    {
        net::SocketAddress local;
        if (!localAddress.empty())
            net::parseAddress(localAddress + ":0", local);
        else
            net::parseAddress(host.rfind("127.", 0) == 0 ? "127.0.0.1:0" : "0.0.0.0:0", local);
        net::parseAddress(host + ":" + std::to_string(port), m_server);
        if (!m_socket.open() || !m_socket.bind(local) || !m_socket.setBlocking(false))
            return false;
        m_socket.setPeerAddress(m_server);
        net::BitStream s(net::kDatagramBufferBytes);
        net::writePacketHeader(s, 0, net::PTConnectionRequest);
        const std::uint32_t transport = net::kTransportVersion, version = networkVersion, key = 0;
        s.writeBits(&transport, 32);
        s.writeBits(&version, 32);
        s.writeBool(antiCheat);
        s.writeBits(&key, 32);
        char field[32] = {};
        std::strncpy(field, password.c_str(), sizeof field - 1);
        s.writeBits(field, 256);
        std::memset(field, 0, sizeof field);
        std::strncpy(field, "mods/qv7300", sizeof field - 1);
        s.writeBits(field, 256);
        m_socket.send(s.getData(), (s.getLength() + 7) / 8);
        for (int tries = 0; tries < 2000; ++tries) {
            std::uint8_t buffer[net::kDatagramBufferBytes];
            const std::uint32_t n = m_socket.receive(buffer, sizeof buffer);
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            net::BitStream in(buffer, n);
            in.setLength(n * 8);
            in.setMode(net::BitStream::kModeRead);
            int type = 0, id = 0;
            net::readPacketHeader(in, type, id);
            if (type == net::PTRefusal) {
                m_endReason = static_cast<int>(in.readUInt(32));
                return false;
            }
            if (type != net::PTAccept)
                continue;
            const int assigned = static_cast<int>(in.readUInt(8));
            net::BitStream ack(16);
            net::writePacketHeader(ack, assigned, net::PTConnectionAck);
            m_socket.send(ack.getData(), (ack.getLength() + 7) / 8);
            m_link.reset(0);
            m_link.state = net::NetConnection::Connected;
            m_link.connectionId = assigned;
            m_link.peerAddress = m_server;
            return true;
        }
        return false;
    }

    ScheduledSocket& socket() { return m_socket; }
    // Leaves the server as a client that quits: a few copies of the
    // disconnect packet with its reason (the server keeps the first).
    void disconnect(std::int32_t reason)
    {
        net::BitStream out(64);
        net::writePacketHeader(out, m_link.connectionId, net::PTDisconnect);
        const std::uint32_t r = static_cast<std::uint32_t>(reason);
        out.writeBits(&r, 32);
        for (int copy = 0; copy < 3; ++copy)
            m_socket.send(out.getData(), (out.getLength() + 7) / 8);
    }
    // The reason of the server's refusal or disconnect, -1 while none came.
    int endReason() const { return m_endReason; }
    int connectionId() const { return m_link.connectionId; }
    // Bytes of game messages received.
    std::uint64_t bytesReceived() const { return m_bytesReceived; }
    // The largest game message received, in bytes.
    std::uint32_t largestMessage() const { return m_largestMessage; }
    void resetLargestMessage() { m_largestMessage = 0; }

    // Reads what arrived, hears delivery results, then sends a packet.
    bool step(std::uint32_t now)
    {
        std::uint8_t buffer[net::kDatagramBufferBytes];
        while (const std::uint32_t n = m_socket.receive(buffer, sizeof buffer)) {
            net::BitStream in(buffer, n);
            in.setLength(n * 8);
            in.setMode(net::BitStream::kModeRead);
            int type = 0, id = 0;
            if (!net::readPacketHeader(in, type, id))
                continue;
            if (type == net::PTDisconnect || type == net::PTRefusal) {
                // The server writes no connection id into these.
                m_endReason = static_cast<int>(in.readUInt(32));
                return false;
            } else if (type == net::PTData) {
                m_link.acceptData(in, buffer, n, now);
            } else if (type == net::PTKeepAlive || type == net::PTKeepAliveReply) {
                std::uint32_t sequence = 0, ack = 0, mask = 0;
                if (!net::readSequenceHeader(in, sequence, ack, mask))
                    continue;
                const bool hasSent = in.readBool();
                const std::uint32_t stamp = in.readUInt(32);
                if (!in.hasError() && m_link.processAck(ack, mask))
                    m_link.applyAnnouncedSequence(hasSent, sequence);
                // The server times out a peer that is silent; a client with
                // nothing to send answers its keep-alives as a peer does.
                if (!in.hasError() && type == net::PTKeepAlive) {
                    net::BitStream reply(32);
                    m_link.writeKeepAliveReply(reply, stamp, now);
                    sendAsThisConnection(reply);
                }
            }
        }
        std::uint8_t message[net::kDatagramBufferBytes];
        std::uint32_t length = 0;
        for (;;) {
            const net::PRResult r = m_link.nextMessage(message, sizeof message, length);
            if (r == net::PRNoPacket)
                break;
            if (r != net::PROk)
                continue;
            m_bytesReceived += length;
            if (length > m_largestMessage)
                m_largestMessage = length;
            net::BitStream in(message, length);
            in.setLength(length * 8);
            in.setMode(net::BitStream::kModeRead);
            if (!m_connection.readPacket(&in))
                return false;
        }
        bool delivered = false;
        while (m_link.popDelivery(delivered))
            if (!m_connection.packetNotify(delivered))
                return false;
        // While the packet layer's window is full nothing is built; a
        // keep-alive carries the acknowledgements and asks for the
        // server's.
        m_connection.setSendBlocked(m_link.getSendCount() > 0);
        if (m_connection.getSendBlocked()) {
            net::BitStream keepAlive(32);
            m_link.writeKeepAlive(keepAlive, now);
            sendAsThisConnection(keepAlive);
        }
        if (!m_connection.writePacket())
            return false;
        net::BitStream& out = m_connection.getPacketStream();
        if (!m_connection.getSendBlocked() && out.getLength() > 0 &&
            m_link.queueMessage(out.getData(), (out.getLength() + 7) / 8) != net::PROk)
            return false;
        m_link.sendPackets(&m_socket, now);
        return true;
    }

private:
    // Sends a keep-alive (or its reply) under this client's connection id.
    // The packet layer writes id 0 into them, as the server's need none; the
    // server takes a client's datagram only under the id it assigned, so a
    // client that is not connection 0 and has nothing else to send would
    // be timed out.
    void sendAsThisConnection(net::BitStream& packet)
    {
        net::BitStream in(packet.getData(), (packet.getLength() + 7) / 8);
        in.setLength(packet.getLength());
        in.setMode(net::BitStream::kModeRead);
        int type = 0, id = 0;
        if (!net::readPacketHeader(in, type, id))
            return;
        net::BitStream out(64);
        net::writePacketHeader(out, m_link.connectionId, type);
        for (std::uint32_t left = packet.getLength() - in.getReadPosition(); left > 0;) {
            const std::uint32_t n = left < 32 ? left : 32;
            const std::uint32_t bits = in.readUInt(n);
            out.writeBits(&bits, n);
            left -= n;
        }
        m_socket.send(out.getData(), (out.getLength() + 7) / 8);
    }

    game::Connection& m_connection;
    ScheduledSocket m_socket;
    net::SocketAddress m_server;
    net::NetConnection m_link;
    std::uint64_t m_bytesReceived = 0;
    std::uint32_t m_largestMessage = 0;
    int m_endReason = -1;

public:
    // What the connection request carries.
    std::uint32_t networkVersion = 0x16001900;
    std::string password;
    // The local address to send from ("" chooses by the server's address).
    std::string localAddress;
    // Whether the client says it runs the anti-cheat kit.
    bool antiCheat = false;
};

} // namespace nettest
