// The connection: what goes into a packet and within which limits, delivery
// reports and the round-trip estimate, rates of the connection types, and
// two connections exchanging events and input over a lossy link.

#include "NetworkTestSupport.h"

#include "Game/Common/EventStreamManager.h"
#include "Game/Common/InputStreamManager.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace game;
using nettest::eventLog;
using nettest::ValueEvent;

// A manager that notes the write limit it is given and writes the bit 0.
class LimitProbe final : public StreamManagerBase {
public:
    bool readPacket(net::BitStream*) override { return true; }
    void packetDelivered(SentPacketRecord*, bool) override {}
    int writePacket(net::BitStream* stream, SentPacketRecord*, int) override
    {
        limit = stream->getWriteLimit();
        stream->writeBool(false);
        return 1;
    }
    std::uint32_t limit = 0;
};

void queueValues(Connection& c, int first, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* e = new ValueEvent(static_cast<std::uint32_t>(first + i));
        c.getEventStream()->queueEvent(e);
        e->release();
    }
}

TEST(ConnectionTest, PacketWithoutDataIsNotQueued)
{
    Connection c;
    ASSERT_TRUE(c.writePacket());
    EXPECT_EQ(c.getPacketStream().getLength(), 0u);
    EXPECT_EQ(c.getSentPacketCount(), 0);
    EXPECT_EQ(c.getNextPacketSequence(), 0);
    EXPECT_FALSE(c.packetNotify(true)); // a report without a sent packet drops the peer
}

TEST(ConnectionTest, EachLaterManagerKeepsRoomForItsMarker)
{
    Connection c;
    auto* probe = new LimitProbe();
    c.addStreamManager(probe);
    c.setPacketSize(260);
    auto* input = new LimitProbe();
    // The connection's own managers (input, events, ghosts) are first: the
    // probe is fourth.
    ASSERT_TRUE(c.writePacket());
    EXPECT_EQ(probe->limit, 2079u);
    EXPECT_EQ(c.getStreamManagerCount(), 4);
    for (int i = 0; i < 2; ++i)
        c.addStreamManager(new LimitProbe());
    EXPECT_EQ(c.getStreamManagerCount(), 6);
    c.addStreamManager(input); // a seventh is refused
    EXPECT_EQ(c.getStreamManagerCount(), 6);
    EXPECT_EQ(input->getStreamId(), -1);
    input->release();
    EXPECT_EQ(c.getStreamManager(3), probe);
    EXPECT_EQ(c.getStreamManager(6), nullptr);
    EXPECT_EQ(c.getStreamManager(-1), nullptr);
}

TEST(ConnectionTest, RoundTripSamplesOfOnePointFiveSecondsAreIgnored)
{
    nettest::registerTestEvents();
    Connection c;
    nettest::TestPlayer player;
    c.setPlayer(&player);
    auto deliver = [&](int n, int ms) {
        for (int i = 0; i < n; ++i) {
            queueValues(c, i, 1);
            ASSERT_TRUE(c.writePacket());
            c.setLastRoundTrip(ms);
            ASSERT_TRUE(c.packetNotify(true));
        }
    };
    deliver(32, 1500);
    EXPECT_EQ(c.getMeanRoundTrip(), 0.0);
    deliver(16, 100);
    deliver(16, 1500);
    EXPECT_NEAR(c.getMeanRoundTrip(), 0.05, 1e-6); // (0.1 + 0) / 2
    EXPECT_EQ(player.ping, 50);
}

TEST(ConnectionTest, RatesOfTypesAndDemoQuality)
{
    Connection c;
    c.setConnectionType(CTCable256Kbps);
    EXPECT_EQ(c.getRatePacketsPerSecond(), 20);
    EXPECT_EQ(c.getRatePacketSize(), 512);
    EXPECT_EQ(c.getPacketsPerSecond(), 20);
    EXPECT_EQ(c.getPacketSize(), 1400);
    c.setConnectionType(CTNumTypes);
    EXPECT_EQ(c.getConnectionType(), CTCable256Kbps);
    EXPECT_EQ(printConnectionType(7), "CTNumTypes");
    EXPECT_EQ(parseConnectionType("CTLanT1"), CTLanT1);
    EXPECT_EQ(parseConnectionType("ctlant1"), CTNumTypes);
    int pps = 0, size = 0, budget = 0;
    Connection::demoRates(1, pps, size, budget);
    EXPECT_EQ(std::vector<int>({pps, size, budget}), std::vector<int>({4, 260, 40}));
    Connection::demoRates(10, pps, size, budget);
    EXPECT_EQ(std::vector<int>({pps, size, budget}), std::vector<int>({20, 4096, 255}));
    Connection demo(Connection::KindDemo, 10);
    EXPECT_EQ(demo.getPacketSize(), 4096);
    demo.setConnectionType(CTModem28Kbps);
    EXPECT_EQ(demo.getPacketSize(), 4096);
}

TEST(ConnectionTest, ConnectionWithoutEventsWritesOnlyTheMarker)
{
    nettest::registerTestEvents();
    Connection quiet(Connection::KindNoEvents);
    queueValues(quiet, 0, 5);
    EXPECT_EQ(quiet.getEventStream()->getSendQueueSize(), 0);
    ASSERT_TRUE(quiet.writePacket());
    EXPECT_EQ(quiet.getPacketStream().getLength(), 0u);
}

// Two ends over a link that loses a fifth of the packets, repeats and
// reorders some: every event executes once and in order at the other end,
// deliveries are reported in order, input records are applied once, and a
// data block arrives whole.
TEST(ConnectionTest, LossyLinkKeepsEventsOnceAndInOrder)
{
    nettest::registerTestEvents();
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        eventLog().clear();
        Connection server;
        Connection client;
        server.setExecuteFromConnection(true);
        server.setConnectionId(4);
        nettest::TestPlayer remote;
        server.setPlayer(&remote);
        nettest::TestPlayer local;
        client.setPlayer(&local);
        nettest::LossyLink link(server, client, {0.2, 0.1, 0.15}, seed);
        queueValues(server, 0, 300);
        queueValues(client, 1000, 40);
        int nextInput = 0;
        for (int step = 0; step < 400; ++step) {
            PackedPlayerInput in;
            in.sequence = nextInput++;
            in.axes[0] = static_cast<std::int16_t>(in.sequence);
            client.getInputStream()->addInput(in);
            ASSERT_TRUE(link.step()) << server.getFailure() << client.getFailure();
            if (step == 100)
                queueValues(server, 300, 100);
        }
        std::vector<std::uint32_t> expected(400);
        std::iota(expected.begin(), expected.end(), 0u);
        std::vector<std::uint32_t> fromServer, fromClient;
        for (std::size_t i = 0; i < eventLog().executed.size(); ++i)
            (eventLog().executedFrom[i] == -1 ? fromServer : fromClient).push_back(eventLog().executed[i]);
        EXPECT_EQ(fromServer, expected);
        std::vector<std::uint32_t> expectedClient(40);
        std::iota(expectedClient.begin(), expectedClient.end(), 1000u);
        EXPECT_EQ(fromClient, expectedClient);
        for (std::size_t i = 0; i < eventLog().executedFrom.size(); ++i)
            if (eventLog().executedFrom[i] != -1) {
                EXPECT_EQ(eventLog().executedFrom[i], 4);
            }
        // Deliveries in order, each once.
        std::vector<std::uint32_t> deliveredFromServer;
        for (std::uint32_t v : eventLog().delivered)
            if (v < 1000)
                deliveredFromServer.push_back(v);
        EXPECT_TRUE(std::is_sorted(deliveredFromServer.begin(), deliveredFromServer.end()));
        EXPECT_EQ(std::adjacent_find(deliveredFromServer.begin(), deliveredFromServer.end()),
                  deliveredFromServer.end());
        EXPECT_GT(deliveredFromServer.size(), 350u);
        // Inputs: strictly rising, each applied once.
        const auto& records = remote.history.getRecords();
        ASSERT_FALSE(records.empty());
        for (std::size_t i = 1; i < records.size(); ++i)
            ASSERT_GT(records[i].sequence, records[i - 1].sequence);
        for (const auto& r : records)
            EXPECT_EQ(r.axes[0], static_cast<std::int16_t>(r.sequence));
        EXPECT_GT(link.packetsSent(), 400);
    }
}

} // namespace

namespace {

// A group is sent again whole under its number: one written while packets
// were 1024 bytes still goes once the connection type has made them as
// small as any type makes them.
TEST(ConnectionTest, LostGroupGoesAgainAfterThePacketShrinks)
{
    nettest::registerTestEvents();
    eventLog().clear();
    Connection sender;
    Connection receiver;
    for (int i = 0; i < 200; ++i) {
        auto* e = new ValueEvent(static_cast<std::uint32_t>(i), 24);
        sender.getEventStream()->queueEvent(e);
        e->release();
    }
    ASSERT_TRUE(sender.writePacket());
    const int firstGroupEvents = sender.getEventStream()->getEventsSent();
    ASSERT_GT(firstGroupEvents, 0);
    ASSERT_TRUE(sender.packetNotify(false)); // lost
    sender.setPacketSize(260);
    for (int round = 0; round < 200 && eventLog().executed.size() < 200; ++round) {
        ASSERT_TRUE(sender.writePacket()) << sender.getEventStream()->getFailure();
        net::BitStream& out = sender.getPacketStream();
        ASSERT_LE(out.getLength(), 260u * 8);
        std::vector<std::uint8_t> bytes(out.getData(), out.getData() + (out.getLength() + 7) / 8);
        net::BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        in.setLength(out.getLength());
        in.setMode(net::BitStream::kModeRead);
        ASSERT_TRUE(receiver.readPacket(&in)) << receiver.getFailure();
        ASSERT_TRUE(sender.packetNotify(true));
    }
    std::vector<std::uint32_t> expected(200);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(eventLog().executed, expected);
}

} // namespace
