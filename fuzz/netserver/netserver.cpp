// Feeds arbitrary datagrams to the network server's receive path.
//
// One server stays open across inputs (opening allocates every
// connection's rings); after each input every connection is disconnected
// and returned to the pool, so each input starts from an empty server.
//
// Input: a run of records {sender (1 byte), length (2 bytes, little-endian),
// bytes}. The sender byte picks one of four loopback senders, its top bit
// also moves the clock on by 0.5 s (keep-alives, time-outs). After each
// datagram the main thread's side runs: results are drained, messages sent
// back and delivery results popped.

#include "Core/SettingsRepository.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (!fixture.opened)
        return 0;
    net::NetServer* server = fixture.server;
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
