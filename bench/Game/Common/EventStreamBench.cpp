// Game events through one connection: events per second from queueing at
// one end to execution at the other (packets written, read and reported
// delivered), and the bits each event takes on the wire.

#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "IO/Network/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A typical small game event: two ranged fields and a 32-bit value.
class SmallEvent final : public game::NetworkEvent {
public:
    // An id no game event uses, among the game's (7-bit type ids).
    static constexpr int kTypeId = 70;
    SmallEvent() = default;
    explicit SmallEvent(std::uint32_t v) : m_value(v) {}
    int getTypeId() override { return kTypeId; }
    bool executeFrom(int) override
    {
        ++s_executed;
        return true;
    }
    bool read(net::BitStream& s) override
    {
        m_a = game::readRangedInt(s, 0, 63);
        m_b = game::readRangedInt(s, 0, 255);
        m_value = s.readUInt(32);
        return finish(s);
    }
    bool write(net::BitStream& s) override
    {
        writeTypeId(s);
        game::writeRangedInt(s, m_a, 0, 63);
        game::writeRangedInt(s, m_b, 0, 255);
        s.writeBits(&m_value, 32);
        return finish(s);
    }
    static long long s_executed;

private:
    int m_a = 17;
    int m_b = 200;
    std::uint32_t m_value = 0;
};
long long SmallEvent::s_executed = 0;

void registerEvents()
{
    game::registerNetworkEvents();
    static const game::NetworkEventFactoryOf<SmallEvent> factory;
    game::NetworkEventRegistry::instance().registerEvent(SmallEvent::kTypeId, "SmallEvent", &factory);
}

// Events queued per packet interval; packets of the given size.
void BM_EventsThroughConnection(benchmark::State& state)
{
    registerEvents();
    const int perPacket = static_cast<int>(state.range(0));
    game::Connection client;
    game::Connection server;
    server.setExecuteFromConnection(true);
    client.setPacketSize(1400);
    std::vector<std::uint8_t> bytes;
    long long events = 0;
    long long bits = 0;
    SmallEvent::s_executed = 0;
    for (auto _ : state) {
        for (int i = 0; i < perPacket; ++i) {
            auto* e = new SmallEvent(static_cast<std::uint32_t>(i));
            client.getEventStream()->queueEvent(e);
            e->release();
        }
        client.writePacket();
        net::BitStream& out = client.getPacketStream();
        const std::uint32_t length = out.getLength();
        bits += length;
        bytes.assign(out.getData(), out.getData() + (length + 7) / 8);
        net::BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        in.setLength(length);
        in.setMode(net::BitStream::kModeRead);
        server.readPacket(&in);
        if (length > 0)
            client.packetNotify(true);
        events += perPacket;
    }
    state.SetItemsProcessed(events);
    state.counters["bits_per_event"] = SmallEvent::s_executed > 0 ? double(bits) / double(SmallEvent::s_executed) : 0.0;
    state.counters["executed"] = double(SmallEvent::s_executed);
}
BENCHMARK(BM_EventsThroughConnection)->Arg(1)->Arg(20)->Arg(100);

} // namespace
