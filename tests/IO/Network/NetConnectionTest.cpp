// Sockets, address helpers and the packet layer of one connection.

#include "IO/Network/BitStream.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/PRResult.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace net;

// A data datagram as a peer sends it.
std::vector<std::uint8_t> dataPacket(std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask,
                                     const std::vector<std::uint8_t>& message, int lengthField = -1)
{
    BitStream s(kDatagramBufferBytes);
    writePacketHeader(s, 3, PTData);
    writeSequenceHeader(s, sequence, ack, mask);
    // A negative lengthField stands for the true size; other values let a test send a length that
    // does not match the message.
    const std::uint32_t n = lengthField < 0 ? static_cast<std::uint32_t>(message.size()) : lengthField;
    s.writeBits(&n, 16);
    // The headers and the 16-bit length fill exactly 9 bytes, so the message starts on a byte
    // boundary and can be copied in behind them.
    std::vector<std::uint8_t> out(9 + message.size());
    std::copy(s.getData(), s.getData() + 9, out.begin());
    std::copy(message.begin(), message.end(), out.begin() + 9);
    return out;
}

PRResult accept(NetConnection& c, const std::vector<std::uint8_t>& datagram)
{
    BitStream s(nullptr, 0);
    s.setReadBuffer(datagram.data(), static_cast<std::uint32_t>(datagram.size()));
    s.setMode(BitStream::kModeRead);
    int type = 0;
    int id = 0;
    // Reading the packet header also moves the stream past it, and acceptData is handed the stream
    // at that position together with the whole datagram.
    if (!readPacketHeader(s, type, id))
        return PRFailed;
    return c.acceptData(s, datagram.data(), static_cast<std::uint32_t>(datagram.size()), 0);
}

TEST(AddressHelpers, FormatSplitParse)
{
    SocketAddress a;
    a.ip = {10, 0, 0, 5};
    a.port = 17567;
    EXPECT_EQ(formatAddress(a), "10.0.0.5:17567");
    std::string host;
    std::uint16_t port = 99;
    // Without a colon the port is set to 0, so the 99 from before does not survive. With several
    // colons the last one separates the port.
    splitHostPort("1.2.3.4", host, port);
    EXPECT_EQ(host, "1.2.3.4");
    EXPECT_EQ(port, 0);
    splitHostPort("myhost:80:81", host, port);
    EXPECT_EQ(host, "myhost:80");
    EXPECT_EQ(port, 81);
    SocketAddress parsed;
    parseAddress(":5", parsed);
    EXPECT_EQ(parsed.ip, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(parsed.port, 5);
    parseAddress("not an address:7", parsed);
    EXPECT_EQ(parsed.ip, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    SocketAddress resolved;
    EXPECT_EQ(resolveHostAddresses("127.0.0.1:9", resolved, nullptr), kResolveOk);
    EXPECT_EQ(resolved.port, 9);
    // The host part has 16 characters, one more than the longest plain form, 255.255.255.255.
    EXPECT_EQ(resolveHostAddresses("0127.00.000.0001:9", resolved, nullptr), kResolveTooLong);
    SocketAddress b = a;
    b.port = 1;
    EXPECT_FALSE(sameAddress(a, b));
    EXPECT_TRUE(sameHost(a, b));
    // The first octet lands in the lowest byte: 10 is 0x0A at the bottom and 5 is 0x05 at the top.
    EXPECT_EQ(UdpSocket::getAddressValue(a), 0x0500000Au);
}

TEST(SocketFactoryTest, WaitSplitsItsTimeAndSocketsTalk)
{
    std::int64_t whole = 0;
    std::int64_t micro = 0;
    SocketFactory::splitTimeout(2.5f, whole, micro);
    EXPECT_EQ(whole, 2);
    EXPECT_EQ(micro, 500000);

    SocketFactory factory;
    EXPECT_EQ(factory.startup(), 0x0101);
    // Port 0 lets the system pick a free port, so the real one must be asked for with
    // getBoundAddress before a client can reach it.
    std::unique_ptr<UdpSocket> server(factory.createBoundSocket("127.0.0.1:0", false));
    ASSERT_TRUE(server);
    SocketAddress bound;
    ASSERT_TRUE(server->getBoundAddress(bound));
    std::unique_ptr<UdpSocket> client(factory.createSocketTo("127.0.0.1:" + std::to_string(bound.port), true));
    ASSERT_TRUE(client);
    EXPECT_EQ(factory.wait({server.get()}, 0.0f), 0);
    ASSERT_TRUE(client->send("abc", 3));
    // The same socket given twice is counted once.
    EXPECT_EQ(factory.wait({server.get(), server.get()}, 2.0f), 1);
    // Zero-filled, so the three received bytes are followed by a terminator for the string
    // comparison.
    char buffer[8] = {};
    EXPECT_EQ(server->receiveFrom(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(server->getPeerAddress().ip, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
    // Oversized: dropped, counted, and the next datagram still arrives.
    std::vector<char> big(64, 'x');
    client->send(big.data(), 64);
    client->send("ok", 2);
    factory.wait({server.get()}, 2.0f);
    // One call passes over the 64-byte datagram, which does not fit into 8 bytes, and returns the
    // next one, so a drop is not mistaken for an empty socket.
    EXPECT_EQ(server->receiveFrom(buffer, sizeof buffer), 2u);
    EXPECT_EQ(server->getOversizeCount(), 1u);
    EXPECT_EQ(server->receiveFrom(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(server->setBroadcast(0));
    // Without address reuse a taken port cannot be bound twice.
    EXPECT_EQ(factory.createBoundSocket("127.0.0.1:" + std::to_string(bound.port), false), nullptr);
    // A closed socket cannot send.
    client->close();
    EXPECT_FALSE(client->send("x", 1));
}

TEST(UdpSocketTest, LossSimulationDropsTheShareAsked)
{
    SocketFactory factory;
    std::unique_ptr<UdpSocket> sink(factory.createBoundSocket("127.0.0.1:0", false));
    SocketAddress to;
    ASSERT_TRUE(sink->getBoundAddress(to));
    std::unique_ptr<UdpSocket> source(factory.createSocket());
    source->setPeerAddress(to);
    source->setLossSimulation(50.0f);
    // A fixed seed makes the choice of dropped datagrams repeatable.
    source->seedLossSimulation(12345);
    for (int i = 0; i < 200; ++i)
        source->send("d", 1);
    int arrived = 0;
    char b[4];
    // The wait comes first, and 0.2 seconds without a datagram end the count.
    while (factory.wait({sink.get()}, 0.2f) > 0 && sink->receiveFrom(b, sizeof b) > 0)
        ++arrived;
    // Datagrams dropped by the simulation count as sent too.
    EXPECT_EQ(source->getSentCount(), 200u);
    // About 100 of the 200 should arrive. With a standard deviation near 7, the limits lie more
    // than five deviations away.
    EXPECT_GT(arrived, 60);
    EXPECT_LT(arrived, 140);
}

TEST(PacketLayer, ResultNames)
{
    EXPECT_STREQ(printPRResult(PROk), "PROk");
    EXPECT_STREQ(printPRResult(PRInvalidReservedPassword), "PRInvalidReservedPassword");
    // Codes without a name and values out of range share one fallback text, so the result can be
    // printed without a check.
    EXPECT_STREQ(printPRResult(PRBanned), "Unknown");
    EXPECT_STREQ(printPRResult(-3), "Unknown");
}

TEST(PacketLayer, SequencesGapsAndDuplicates)
{
    NetConnection c;
    c.connectionId = 3;
    EXPECT_EQ(accept(c, dataPacket(1, 0, 0, {1})), PROk);
    EXPECT_EQ(accept(c, dataPacket(2, 0, 0, {2})), PROk);
    EXPECT_EQ(accept(c, dataPacket(2, 0, 0, {2})), PRIgnored);
    EXPECT_EQ(accept(c, dataPacket(5, 0, 0, {5})), PROk);
    // Bit 0 stands for the newest packet, 5, and bit n for packet 5 - n. Bits 0, 3 and 4 are
    // therefore 5, 2 and 1, and the clear bits are the missed 3 and 4.
    EXPECT_EQ(c.getAckMask(), 0b11001u);
    EXPECT_EQ(c.getCounters().missed, 2u);
    EXPECT_EQ(accept(c, dataPacket(5 + 40, 0, 0, {9})), PRIgnored); // stale
    EXPECT_EQ(c.getAckMask(), 0b11001u);
    // A packet too short for its length field is dropped.
    std::vector<std::uint8_t> cut = dataPacket(6, 0, 0, {});
    // One byte short of the 9 header bytes, so the length field itself is cut.
    cut.resize(8);
    EXPECT_EQ(accept(c, cut), PRFailed);
    EXPECT_EQ(c.getLastReceivedSequence(), 5u);

    std::uint8_t buffer[kMaxDatagramBytes];
    std::uint32_t length = 0;
    // Messages come out in order of arrival, and the gap at 3 and 4 does not hold back 5.
    for (std::uint8_t expected : {1, 2, 5}) {
        ASSERT_EQ(c.nextMessage(buffer, sizeof buffer, length), PROk);
        ASSERT_EQ(length, 1u);
        EXPECT_EQ(buffer[0], expected);
    }
    EXPECT_EQ(c.nextMessage(buffer, sizeof buffer, length), PRNoPacket);
}

TEST(PacketLayer, StoredMessagesAreBoundedByTheirDatagram)
{
    NetConnection c;
    c.connectionId = 3;
    EXPECT_EQ(accept(c, dataPacket(1, 0, 0, {7}, 0)), PROk);       // length field 0
    EXPECT_EQ(accept(c, dataPacket(2, 0, 0, {1, 2}, 500)), PROk);  // claims more than it has
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    // The message of length 0 was accepted but fails when fetched. It is used up by that, since
    // the next call returns the second message, cut to the 2 bytes it really has.
    EXPECT_EQ(c.nextMessageStream(bytes, length), PRFailed);
    ASSERT_EQ(c.nextMessageStream(bytes, length), PROk);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(c.nextMessageStream(bytes, length), PRNoPacket);
}

TEST(PacketLayer, AcknowledgementsProduceDeliveryResultsInOrder)
{
    NetConnection c;
    // Acts as if packets 1 to 3 had been sent and none acknowledged yet.
    c.setSequenceState(0, 3, 3);
    // Bit 0 is packet 3, the clear bit 1 is packet 2 and bit 2 is packet 1. The results then come
    // out oldest first.
    EXPECT_TRUE(c.processAck(3, 0b101));
    std::vector<bool> results;
    bool delivered = false;
    while (c.popDelivery(delivered))
        results.push_back(delivered);
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(c.getCounters().lost, 1u);
    // 32 or more ahead: stale, ignored.
    EXPECT_TRUE(c.processAck(3 + 32, 0xFFFFFFFF));
    EXPECT_EQ(c.getLastAckedSequence(), 3u);
    // Acknowledging packets never sent fails and changes nothing.
    EXPECT_FALSE(c.processAck(5, 0b11));
    EXPECT_EQ(c.getLastAckedSequence(), 3u);
    EXPECT_FALSE(c.popDelivery(delivered));
}

// A datagram held back past the sequence window, or replayed, looks new by
// its 6-bit sequence; its acknowledgement fields and its bytes tell it apart.
TEST(PacketLayer, LateAndReplayedDatagramsAreStale)
{
    NetConnection c;
    c.connectionId = 3;
    c.setSequenceState(0, 20, 20);
    // Bit n stands for packet 10 - n, so the one clear bit, bit 2, is packet 8.
    ASSERT_TRUE(c.processAck(10, 0b1111111011)); // 1 to 10 known, 3 lost
    const std::uint32_t known = 0b1111111011;
    struct Case {
        const char* what;
        std::uint32_t ack;
        std::uint32_t mask;
        PRResult expected;
    };
    // The order matters, since each accepted case moves the state on: acknowledgement 11 is older
    // only because the case before it raised the last one to 12. Shifting the mask by 2 keeps each
    // bit on its packet when the acknowledgement goes from 10 to 12.
    const Case cases[] = {
        {"the same acknowledgement", 10, known, PROk},
        {"a mask that says lost packet 3 arrived", 10, 0xFFFFFFFF, PRIgnored},
        {"an acknowledgement 40 ahead (behind)", 50, 0, PRIgnored},
        {"two more, agreeing with what is known", 12, (known << 2) | 0b11, PROk},
        {"an older acknowledgement", 11, known << 1 | 1, PRIgnored},
    };
    std::uint32_t sequence = 0;
    for (const Case& k : cases) {
        ++sequence;
        EXPECT_EQ(accept(c, dataPacket(sequence, k.ack, k.mask, {static_cast<std::uint8_t>(sequence)})), k.expected)
            << k.what;
        // The next case must reuse the number, or it would leave a gap. The cases use 1, 2, 2, 2
        // and 3, and sequence ends at 2.
        if (k.expected != PROk)
            --sequence; // the sequence was not taken
    }
    EXPECT_EQ(c.getLastAckedSequence(), 12u);
    EXPECT_EQ(c.getStaleCount(), 3u);
    // The first packet again, once the sequence has moved far enough on
    // that it looks new: a repeat.
    for (std::uint32_t s = sequence + 1; s <= 40; ++s)
        ASSERT_EQ(accept(c, dataPacket(s, 12, (known << 2) | 0b11, {static_cast<std::uint8_t>(s)})), PROk);
    // In 6 bits, 1 lies 25 after 40, which is under 32 and so looks new. The old acknowledgement
    // 10 and the repeated bytes give it away.
    EXPECT_EQ(accept(c, dataPacket(1, 10, known, {1})), PRIgnored);
    // An acknowledgement of a number never sent is still a violation.
    EXPECT_EQ(accept(c, dataPacket(41, 30, 0, {41})), PRDisconnect);
}

TEST(PacketLayer, AnnouncedSequenceCountsTheMissingPacket)
{
    NetConnection c;
    // None of packets 1 to 3 arrived, so all three count as missed and the mask stays empty.
    c.applyAnnouncedSequence(true, 3);
    EXPECT_EQ(c.getLastReceivedSequence(), 3u);
    EXPECT_EQ(c.getCounters().missed, 3u);
    EXPECT_EQ(c.getAckMask(), 0u);
    // Neither call changes anything: the first has its flag off, and the second is 40 ahead,
    // beyond the window.
    c.applyAnnouncedSequence(false, 9);
    c.applyAnnouncedSequence(true, 3 + 40);
    EXPECT_EQ(c.getLastReceivedSequence(), 3u);
}

// Gives each test a connection whose peer is a real loopback socket, so the datagrams it sends can
// be received and examined.
class SendWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink.reset(factory.createBoundSocket("127.0.0.1:0", false));
        ASSERT_TRUE(sink->getBoundAddress(peer));
        socket.reset(factory.createSocket());
        c.connectionId = 4;
        c.peerAddress = peer;
    }
    SocketFactory factory;
    std::unique_ptr<UdpSocket> sink;
    std::unique_ptr<UdpSocket> socket;
    SocketAddress peer;
    NetConnection c;
};

TEST_F(SendWindow, MessageSizeLimits)
{
    // With the 9 header bytes, 1463 makes a datagram of 1472 bytes, the largest that is accepted.
    std::vector<std::uint8_t> message(1463, 1);
    EXPECT_EQ(c.queueMessage(message.data(), 1463), PROk);
    message.push_back(1);
    EXPECT_EQ(c.queueMessage(message.data(), 1464), PRPacketTooBig);
    NetConnection unassigned;
    // A connection that was never given an id refuses messages, which is why SetUp assigns one.
    EXPECT_EQ(unassigned.queueMessage(message.data(), 1), PRFailed);
    EXPECT_EQ(c.sendPackets(nullptr, 0), PRInvalidParam);
}

TEST_F(SendWindow, ThirtyFirstPacketWaitsForAnAcknowledgement)
{
    const std::uint8_t m = 1;
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(c.queueMessage(&m, 1), PROk);
    // 30 packets may be unacknowledged at once. The 31st stays in the queue and is sent after the
    // acknowledgement of packet 1 frees a place.
    EXPECT_EQ(c.sendPackets(socket.get(), 0), PRSendBufferOverflow);
    EXPECT_EQ(c.getCounters().packetsSent, 30u);
    EXPECT_EQ(c.getSendCount(), 1u);
    EXPECT_EQ(c.getCounters().sendOverflows, 1u);
    ASSERT_TRUE(c.processAck(1, 1));
    EXPECT_EQ(c.sendPackets(socket.get(), 0), PROk);
    EXPECT_EQ(c.getLastSentSequence(), 31);
    // The headers went out rewritten with the real sequence.
    std::uint8_t buffer[kDatagramBufferBytes];
    // The oldest datagram comes first: 9 header bytes and the 1-byte message, with sequence 1.
    ASSERT_EQ(sink->receiveFrom(buffer, kMaxDatagramBytes), 10u);
    BitStream in(nullptr, 0);
    in.setReadBuffer(buffer, 10);
    in.setMode(BitStream::kModeRead);
    int type = 0;
    int id = 0;
    std::uint32_t s = 0, a = 0, mask = 0;
    ASSERT_TRUE(readPacketHeader(in, type, id));
    ASSERT_TRUE(readSequenceHeader(in, s, a, mask));
    EXPECT_EQ(type, PTData);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(s, 1u);
    EXPECT_EQ(in.readUInt(16), 1u);
}

TEST_F(SendWindow, HardSendFailureIsReportedAndTheQueueKept)
{
    const std::uint8_t m = 1;
    c.queueMessage(&m, 1);
    socket->close();
    EXPECT_EQ(c.sendPackets(socket.get(), 0), PRSocketFailed);
    // The message is still queued, so a failed send does not lose it.
    EXPECT_EQ(c.getSendCount(), 1u);
}

TEST(PacketLayer, FullReceiveQueueStillTakesTheConnectionsEnd)
{
    NetConnection c;
    c.connectionId = 3;
    std::uint32_t sequence = 0;
    PRResult last = PROk;
    for (int i = 0; i < 300 && last == PROk; ++i) {
        // The sequence wraps from 63 to 0. The two bytes of i in the message keep every datagram
        // different, as one with the same bytes as an earlier one could be taken for a replay.
        sequence = (sequence + 1) & 63;
        last = accept(c, dataPacket(sequence, 0, 0, {1, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}));
    }
    EXPECT_EQ(last, PRRecvBufferOverflow);
    // More results are posted to the full queue, to show that they cannot take the place needed by
    // the end of the connection.
    for (int i = 0; i < 20; ++i)
        c.postResult(PRSocketFailed, 0);
    c.postEnd(55, PRDisconnect, 0);
    c.postEnd(56, PRDisconnect, 0); // once only
    std::vector<std::int32_t> codes;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    // Drains everything; the codes posted with postEnd come out as results of the call, like those
    // of stored messages.
    for (PRResult r; (r = c.nextMessageStream(bytes, length)) != PRNoPacket;)
        codes.push_back(r);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[codes.size() - 2], 55);
    EXPECT_EQ(codes.back(), PRDisconnect);
    EXPECT_LE(codes.size(), NetConnection::kReceiveCapacity);
}

TEST(PacketLayer, BandwidthSamplesEveryHalfSecond)
{
    NetConnection c;
    c.connectionId = 1;
    c.reset(0);
    // The id is set again after reset, because queueMessage needs an assigned connection.
    c.connectionId = 1;
    SocketFactory factory;
    std::unique_ptr<UdpSocket> socket(factory.createSocket());
    SocketAddress self;
    socket->getBoundAddress(self);
    self.ip = {127, 0, 0, 1};
    c.peerAddress = self;
    const std::uint8_t m[91] = {};
    c.queueMessage(m, sizeof m); // a 100-byte datagram
    // At 499 the half second is not over, so the 100 bytes are not in the statistics yet.
    c.sendPackets(socket.get(), 499);
    ConnectionStats stats;
    c.getStats(stats);
    EXPECT_EQ(stats.bytesSent, 0.0f);
    // Nothing is queued now; the call only lets the time reach 500, which completes the sample.
    c.sendPackets(socket.get(), 500);
    c.getStats(stats);
    EXPECT_FLOAT_EQ(stats.bytesSent, 200.0f / 10.0f); // 200 bytes/s in one of ten samples
    c.setStatisticsEnabled(false);
    c.queueMessage(m, sizeof m);
    c.sendPackets(socket.get(), 5000);
    c.getStats(stats);
    // With statistics off, another datagram and a much later time leave the old value of 20 in
    // place.
    EXPECT_FLOAT_EQ(stats.bytesSent, 20.0f);
}

} // namespace
