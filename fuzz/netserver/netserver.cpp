// Feeds arbitrary datagrams to the network server's receive path.
//
// One server stays open across inputs (opening allocates every
// connection's rings); after each input every connection is disconnected
// and returned to the pool, so each input starts from an empty server.
//
// Two modes, by the first byte of the input:
//
// Datagrams (any first byte but 0xA5): a run of records {sender (1 byte),
// length (2 bytes, little-endian), bytes}. The sender byte picks one of four
// loopback senders, its top bit also moves the clock on by 0.5 s
// (keep-alives, time-outs). After each datagram the main thread's side
// runs: results are drained, messages sent back and delivery results
// popped.
//
// Stateful (0xA5 first): records {operation, peer, length (1 byte), bytes}
// over eight peers on three addresses: a full handshake, data and
// keep-alives under the peer's id with the fuzzer's sequence fields, a
// connection request from a connected peer's address and port, raw bytes
// from the peer or from another port of its address, a replay of one of
// the last datagrams, and clock advances. What the game server would see
// is checked after every step: a connection is announced once, and every
// announced connection that ends is reported once (PRDisconnect or
// PRTimeOut) before its id is announced again.

#include "Core/SettingsRepository.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Fixture {
    Fixture()
    {
        clock = new platform::ManualClock(1'000'000'000);
        settings = new core::SettingsRepository();
        core::g_settingsRepository = settings;
        net::g_socketFactory = new net::SocketFactory();
        server = new net::NetServer();
        server->setNetworkVersion(0x16001900);
        server->setReservedSlots("vip", 1);
        server->setMaxConnections(0);
        opened = server->open("127.0.0.1", 0, false) == net::PROk;
    }
    platform::ManualClock* clock;
    core::SettingsRepository* settings;
    net::NetServer* server;
    bool opened = false;
};

} // namespace

namespace {

constexpr int kPeers = 8;

net::SocketAddress peerAddress(int peer)
{
    net::SocketAddress a;
    a.ip = {127, 0, 0, static_cast<std::uint8_t>(10 + peer % 3)};
    a.port = static_cast<std::uint16_t>(41000 + peer);
    return a;
}

std::vector<std::uint8_t> bytesOf(net::BitStream& s)
{
    return std::vector<std::uint8_t>(s.getData(), s.getData() + (s.getLength() + 7) / 8);
}

std::vector<std::uint8_t> request()
{
    net::BitStream s(net::kDatagramBufferBytes);
    net::writePacketHeader(s, 0, net::PTConnectionRequest);
    const std::uint32_t transport = net::kTransportVersion, version = 0x16001900, key = 0;
    s.writeBits(&transport, 32);
    s.writeBits(&version, 32);
    s.writeBool(false);
    s.writeBits(&key, 32);
    char field[32] = {};
    s.writeBits(field, 256);
    const char mod[] = "mods/qv7300";
    std::copy(mod, mod + sizeof mod, field);
    s.writeBits(field, 256);
    return bytesOf(s);
}

std::uint32_t word(const std::uint8_t* b, std::size_t n, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < n; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// What the game server is told, checked as it is told.
struct Announcements {
    bool live[net::NetServer::kMaxIds] = {};
    void check(int id, net::PRResult r)
    {
        if (id < 0 || id >= net::NetServer::kMaxIds)
            __builtin_trap();
        if (r == net::PRNewConnection) {
            if (live[id])
                __builtin_trap(); // announced twice: the game would keep a stale player
            live[id] = true;
        } else if (r == net::PRDisconnect || r == net::PRTimeOut) {
            if (!live[id])
                __builtin_trap(); // an end of nothing announced, or a second end
            live[id] = false;
        }
    }
};

// The main thread's side: drain, answer, drop ended connections. The ids
// announced by this drain are returned.
std::vector<int> drain(net::NetServer* server, Announcements& told)
{
    std::vector<int> announced;
    int id = -1;
    net::BitStream stream(nullptr, 0);
    for (net::PRResult r; (r = server->receiveStream(id, stream)) != net::PRNoPacket;) {
        told.check(id, r);
        if (r == net::PRNewConnection) {
            announced.push_back(id);
        } else if (r == net::PROk) {
            server->sendStream(id, stream, false);
            server->flushConnection(id);
        } else if (r == net::PRTimeOut || r == net::PRDisconnect) {
            server->disconnect(id, r, "bye");
        }
        bool delivered = false;
        while (server->popDelivery(id, delivered)) {
        }
    }
    return announced;
}

void runStateful(Fixture& fixture, const std::uint8_t* data, std::size_t size)
{
    net::NetServer* server = fixture.server;
    Announcements told;
    int ids[kPeers];
    for (int& i : ids)
        i = -1;
    std::vector<std::vector<std::uint8_t>> history;
    std::vector<std::uint8_t> datagram;
    std::size_t pos = 1;
    while (pos + 3 <= size) {
        const int op = data[pos] & 7;
        const int peer = data[pos + 1] % kPeers;
        std::size_t length = data[pos + 2];
        pos += 3;
        if (length > size - pos)
            length = size - pos;
        const std::uint8_t* b = data + pos;
        pos += length;
        net::SocketAddress from = peerAddress(peer);
        datagram.clear();
        switch (op) {
        case 0: // a full handshake: the request, then an acknowledgement under every id
            datagram = request();
            server->processDatagram(datagram.data(), static_cast<std::uint32_t>(datagram.size()), from);
            for (int id = 0; id < 64; ++id) {
                net::BitStream ack(4);
                net::writePacketHeader(ack, id, net::PTConnectionAck);
                const std::vector<std::uint8_t> a = bytesOf(ack);
                server->processDatagram(a.data(), static_cast<std::uint32_t>(a.size()), from);
            }
            for (int id : drain(server, told))
                ids[peer] = id;
            continue;
        case 1: // data under the peer's id
        case 2: { // a keep-alive under the peer's id
            net::BitStream s(net::kDatagramBufferBytes);
            net::writePacketHeader(s, ids[peer] < 0 ? 0 : ids[peer], op == 1 ? net::PTData : net::PTKeepAlive);
            net::writeSequenceHeader(s, length > 0 ? b[0] : 0, length > 1 ? b[1] : 0, word(b, length, 2));
            if (op == 1) {
                const std::uint32_t n = length > 6 ? static_cast<std::uint32_t>(length - 6) : 0;
                s.writeBits(&n, 16);
                if (n > 0)
                    s.writeBits(b + 6, n * 8);
            } else {
                s.writeBool(length > 6 && (b[6] & 1));
                const std::uint32_t stamp = word(b, length, 7);
                s.writeBits(&stamp, 32);
            }
            datagram = bytesOf(s);
            break;
        }
        case 3: // a request from a connected peer's address and port
            datagram = request();
            break;
        case 4: // raw bytes from the peer
            datagram.assign(b, b + length);
            break;
        case 5: // raw bytes from another port of the peer's address
            datagram.assign(b, b + length);
            from.port = static_cast<std::uint16_t>(from.port + 1 + (length > 0 ? b[0] : 0));
            break;
        case 6: { // the clock moves on
            fixture.clock->advanceSeconds(0.04 * (length > 0 ? b[0] : 1));
            int id = -1;
            server->update(id);
            drain(server, told);
            continue;
        }
        default: // a replay of a recent datagram
            if (history.empty())
                continue;
            datagram = history[(length > 0 ? b[0] : 0) % history.size()];
            break;
        }
        if (!datagram.empty() && datagram.size() <= net::kMaxDatagramBytes)
            server->processDatagram(datagram.data(), static_cast<std::uint32_t>(datagram.size()), from);
        history.push_back(datagram);
        if (history.size() > 16)
            history.erase(history.begin());
        drain(server, told);
        if (server->getConnectionCount() > net::NetServer::kPoolSize)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (!fixture.opened)
        return 0;
    net::NetServer* server = fixture.server;
    if (size > 0 && data[0] == 0xA5) {
        runStateful(fixture, data, size);
        size = 0; // on to the return to an empty server
    }
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        const std::uint8_t sender = data[pos];
        std::size_t length = data[pos + 1] | static_cast<std::size_t>(data[pos + 2]) << 8;
        pos += 3;
        if (length > size - pos)
            length = size - pos;
        net::SocketAddress from;
        from.ip = {127, 0, 0, static_cast<std::uint8_t>(1 + (sender & 3))};
        from.port = static_cast<std::uint16_t>(40000 + (sender & 3));
        if (sender & 0x80) {
            fixture.clock->advanceSeconds(0.5);
            int id = -1;
            server->update(id);
        }
        server->processDatagram(data + pos, static_cast<std::uint32_t>(length), from);
        pos += length;

        int id = -1;
        net::BitStream stream(nullptr, 0);
        for (net::PRResult r; (r = server->receiveStream(id, stream)) != net::PRNoPacket;) {
            if (r == net::PROk) {
                server->sendStream(id, stream, false);
                server->flushConnection(id);
            } else if (r == net::PRTimeOut || r == net::PRDisconnect) {
                server->disconnect(id, r, "bye");
            }
            bool delivered = false;
            while (server->popDelivery(id, delivered)) {
            }
        }
    }
    // Back to an empty server.
    for (int id = 0; id < net::NetServer::kMaxIds; ++id)
        server->disconnect(id, net::PRDisconnect, std::string());
    int id = -1;
    server->update(id);
    net::BitStream stream(nullptr, 0);
    while (server->receiveStream(id, stream) != net::PRNoPacket) {
    }
    std::vector<net::OutOfBandDatagram> parked;
    server->getFilters().takeOutOfBand(0, parked);
    return 0;
}
