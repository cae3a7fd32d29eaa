// Feeds arbitrary datagrams to the network server's receive path.
//
// Input: a run of records {sender (1 byte), length (2 bytes, little-endian),
// bytes}. The sender byte picks one of four loopback senders, its top bit
// also moves the clock on by 0.5 s (keep-alives, time-outs). Each input
// starts on a freshly opened server; after the datagrams the main thread's
// side runs: results are drained, messages sent back and delivery results
// popped.

#include "Core/SettingsRepository.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Fixture {
    Fixture()
    {
        clock = new platform::ManualClock(1'000'000'000);
        settings = new core::SettingsRepository();
        core::g_settingsRepository = settings;
        net::g_socketFactory = new net::SocketFactory();
    }
    platform::ManualClock* clock;
    core::SettingsRepository* settings;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    net::NetServer* server = new net::NetServer();
    server->setNetworkVersion(0x16001900);
    server->setReservedSlots("vip", 1);
    server->setMaxConnections(0);
    if (server->open("127.0.0.1", 0, false) != net::PROk) {
        server->release();
        return 0;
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
    int id = -1;
    server->update(id);
    server->close();
    server->release();
    return 0;
}
