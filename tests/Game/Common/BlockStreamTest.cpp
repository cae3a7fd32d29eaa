// Data and string blocks cut into events and put together again, through two
// connections: header and pieces, the engine events a complete block posts,
// and the receivers' refusals.

#include "NetworkTestSupport.h"

#include "Core/EventManager.h"
#include "Game/Common/DataBlockEvent.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/StringBlockEvent.h"
#include "Game/Common/StringBlockStream.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace game;

// Stands in for the game server: the connection of player 7 is the server
// end; a client (connection -1) has its connection to the server.
struct Directory final : INetworkGameServer {
    // Both point at connections the fixture owns; the fixture fills them in before it installs the
    // directory.
    Connection* server = nullptr;
    Connection* client = nullptr;
    Connection* getConnection(int playerId) override { return playerId == 7 ? server : client; }
    void onNetworkEntryAdded(RegistrationEntry*) override {}
    void onNetworkEntryScoped(RegistrationEntry*) override {}
    void onNetworkEntryRemoved(RegistrationEntry*) override {}
};

// Records what completed blocks post. Entry i of blocks, blockIds and blockSenders belongs to the
// same block, and likewise for texts and trailers.
struct Catcher final : core::IEventHandler {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<int> blockIds, blockSenders;
    std::vector<std::string> texts;
    std::vector<std::vector<int>> trailers;
    void handleEvent(int, int eventId, core::Event*, void* data) override
    {
        if (eventId == DataBlockReadyEvent::kEventId) {
            auto* e = static_cast<DataBlockReadyEvent*>(data);
            // The bytes are copied, so a test can compare them after the event is gone.
            blocks.emplace_back(e->bytes.get(), e->bytes.get() + e->length);
            blockIds.push_back(e->blockId);
            blockSenders.push_back(e->connectionId);
        } else if (eventId == StringReceivedEvent::kEventId) {
            auto* e = static_cast<StringReceivedEvent*>(data);
            texts.push_back(e->text);
            // The sender sits in the middle, at index 2, which is the entry the string tests check
            // for the rewritten sender.
            trailers.push_back({e->firstValue, e->secondValue, e->sender, e->thirdValue, e->fourthValue});
        }
    }
};

// Two connections joined by hand: nothing moves until a test calls carry, so it can look at the
// state between two packets.
class BlockStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::registerTestEvents();
        // A private event manager replaces the global one, so the catcher sees only what this test
        // posts.
        m_events = new core::EventManager();
        m_saved = core::g_eventManager;
        core::g_eventManager = m_events;
        m_events->registerEventHandler(core::kEventCategoryNetwork, &catcher, 0);
        server.setExecuteFromConnection(true);
        // Must be the number the directory answers with the server end; it is also the sender the
        // tests expect for blocks that come from the client.
        server.setConnectionId(7);
        client.setConnectionId(3);
        directory.server = &server;
        directory.client = &client;
        setNetworkGameServer(&directory);
    }
    void TearDown() override
    {
        // Undone in reverse: the directory and the handler go while their targets still exist, and
        // the global is restored before the private manager is released.
        setNetworkGameServer(nullptr);
        m_events->unregisterEventHandler(core::kEventCategoryNetwork, &catcher);
        core::g_eventManager = m_saved;
        m_events->release();
    }

    // One packet from one end to the other, lossless; the event count of it.
    int carry(Connection& from, Connection& to)
    {
        EXPECT_TRUE(from.writePacket());
        net::BitStream& s = from.getPacketStream();
        // Read before packetNotify, which settles the packet and would change the number in
        // flight.
        const int count = from.getEventStream()->getGroupsInFlight();
        // The length is in bits, so it is rounded up to bytes. The copy gives the reader a buffer
        // separate from the sender's.
        std::vector<std::uint8_t> bytes(s.getData(), s.getData() + (s.getLength() + 7) / 8);
        net::BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Sets the exact bit count; otherwise the padding bits of the last byte would count as
        // part of the packet.
        in.setLength(s.getLength());
        in.setMode(net::BitStream::kModeRead);
        EXPECT_TRUE(to.readPacket(&in));
        // An empty packet is still read by the other end but is not acknowledged.
        if (s.getLength() > 0) {
            EXPECT_TRUE(from.packetNotify(true));
        }
        return count;
    }

    Connection server;
    Connection client;
    Directory directory;
    Catcher catcher;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_saved = nullptr;
};

TEST_F(BlockStreamTest, DataBlockOfTwoHundredBytesArrivesWhole)
{
    std::vector<std::uint8_t> data(200);
    // Values 1 to 200 are all different, so a lost, repeated or swapped piece would show in the
    // comparison.
    std::iota(data.begin(), data.end(), std::uint8_t(1));
    ASSERT_TRUE(client.getDataBlockStream()->queueBlock(1, data.data(), 200));
    // Header and 63, 63, 63 in the first packet; 11 in the next.
    carry(client, server);
    EXPECT_TRUE(catcher.blocks.empty());
    // 3 * 63 = 189 of the 200 bytes have arrived, so the block is open and nothing may be posted
    // yet.
    EXPECT_TRUE(server.getDataBlockStream()->isReceiving());
    carry(client, server);
    ASSERT_EQ(catcher.blocks.size(), 1u);
    EXPECT_EQ(catcher.blocks[0], data);
    EXPECT_EQ(catcher.blockIds[0], 1);
    EXPECT_EQ(catcher.blockSenders[0], 7);
    // One header and four pieces, since 200 = 63 + 63 + 63 + 11.
    EXPECT_EQ(server.getEventStream()->getEventsReceived(), 5);
}

TEST_F(BlockStreamTest, StringBlockCarriesTextAndTrailer)
{
    const std::string text = "twenty bytes of text";
    ASSERT_EQ(text.size(), 20u);
    // 20 characters and a 12-byte trailer make the 32 bytes of the header, which fit in one piece.
    // The sender given as -1 is expected to arrive as 0.
    ASSERT_TRUE(server.getStringBlockStream()->queueString(-5, 70000, -1, text, 9, 200));
    carry(server, client);
    ASSERT_EQ(catcher.texts.size(), 1u);
    EXPECT_EQ(catcher.texts[0], text);
    EXPECT_EQ(catcher.trailers[0], (std::vector<int>{-5, 70000, 0, 9, 200}));
    EXPECT_EQ(client.getEventStream()->getEventsReceived(), 2); // header (32) and one piece
    // From a client the sender is the connection's id.
    ASSERT_TRUE(client.getStringBlockStream()->queueString(1, 2, 99, "hi", 3, 4));
    carry(client, server);
    ASSERT_EQ(catcher.trailers.size(), 2u);
    // The 99 the client claimed is replaced by 7, so a client can't choose the sender it appears
    // as.
    EXPECT_EQ(catcher.trailers[1][2], 7);
}

TEST_F(BlockStreamTest, SendersRefuseWhatCannotTravel)
{
    std::uint8_t byte = 0;
    DataBlockStream& data = *client.getDataBlockStream();
    EXPECT_FALSE(data.queueBlock(1, nullptr, 5));
    EXPECT_FALSE(data.queueBlock(1, &byte, 0));
    // One byte more than the largest block allowed.
    std::vector<std::uint8_t> huge(DataBlockStream::kMaxBlockBytes + 1);
    EXPECT_FALSE(data.queueBlock(1, huge.data(), static_cast<int>(huge.size())));
    StringBlockStream& strings = *client.getStringBlockStream();
    EXPECT_FALSE(strings.queueString(0, 0, 0, "", 0, 0));
    // 243 characters and the 12-byte trailer make 255 bytes; one character more is refused.
    EXPECT_FALSE(strings.queueString(0, 0, 0, std::string(244, 'x'), 0, 0));
    EXPECT_TRUE(strings.queueString(0, 0, 0, std::string(243, 'x'), 0, 0));
}

TEST_F(BlockStreamTest, ReceiversRefuseOverlapsOverrunsAndBadSizes)
{
    DataBlockStream& data = *server.getDataBlockStream();
    const std::uint8_t bytes[10] = {};
    EXPECT_FALSE(data.receivePiece(bytes, 4)); // nothing in progress
    EXPECT_FALSE(data.beginReceive(2, DataBlockStream::kMaxBlockBytes + 1));
    EXPECT_FALSE(data.beginReceive(2, 0));
    EXPECT_TRUE(data.beginReceive(2, 8));
    EXPECT_FALSE(data.beginReceive(3, 8)); // overlap: the first is kept
    EXPECT_TRUE(data.receivePiece(bytes, 5));
    // The refusals so far, the overlap included, only returned false. None of them counts as a
    // failure of the stream.
    EXPECT_TRUE(data.takeFailure().empty());
    // Past the length: the block is dropped and the stream has failed.
    EXPECT_FALSE(data.receivePiece(bytes, 4));
    EXPECT_FALSE(data.isReceiving());
    // 5 bytes were in and 4 more would make 9 of 8. Unlike the earlier refusals, this one leaves a
    // reason behind.
    EXPECT_NE(data.takeFailure().find("past the size"), std::string::npos);
    EXPECT_TRUE(catcher.blocks.empty());
    StringBlockStream& strings = *server.getStringBlockStream();
    // 11 bytes can't even hold the 12-byte trailer; 13 leaves room for one character.
    EXPECT_FALSE(strings.beginReceive(11));
    EXPECT_TRUE(strings.beginReceive(12 + 1));
    EXPECT_TRUE(strings.receivePiece(bytes, 10, false));
    // 10 of 13 bytes are in, so another 10 would run past the end.
    EXPECT_FALSE(strings.receivePiece(bytes, 10, false));
    EXPECT_NE(strings.takeFailure().find("past the size"), std::string::npos);
}

// A peer whose piece runs past the size its block announced breaks the
// stream: the connection's read fails with the reason.
TEST_F(BlockStreamTest, PiecePastTheAnnouncedSizeFailsTheStream)
{
    const std::uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A header that announces 8 bytes for block 4, then a piece of 10. The events are queued
    // directly because queueBlock would cut a block that matches its header.
    for (NetworkEvent* e : {static_cast<NetworkEvent*>(new DataBlockEvent(4, 8)),
                            static_cast<NetworkEvent*>(new DataBlockEvent(bytes, 10))}) {
        client.getEventStream()->queueEvent(e);
        // Gives up the test's own reference once the event is queued.
        e->release();
    }
    ASSERT_TRUE(client.writePacket());
    net::BitStream& s = client.getPacketStream();
    std::vector<std::uint8_t> packet(s.getData(), s.getData() + (s.getLength() + 7) / 8);
    net::BitStream in(packet.data(), static_cast<std::uint32_t>(packet.size()));
    in.setLength(s.getLength());
    in.setMode(net::BitStream::kModeRead);
    EXPECT_FALSE(server.readPacket(&in));
    // The reason from the block stream has to reach the connection, where it explains why the read
    // failed.
    EXPECT_NE(server.getFailure().find("past the size"), std::string::npos);
    EXPECT_TRUE(catcher.blocks.empty());
}

TEST_F(BlockStreamTest, PieceEventsRefuseLengthsPastTheirBuffer)
{
    for (int typeId : {DataBlockEvent::kTypeId, StringBlockEvent::kTypeId}) {
        net::BitStream s(128);
        // One more than the 63 bytes a full piece carries, yet it fits the 8-bit length field, so
        // the reader has to check it.
        const std::uint32_t zero = 0, length = 64;
        s.writeBits(&zero, 1);
        s.writeBits(&length, 8);
        // Supplies all 64 announced bytes (16 * 32 bits). The stream therefore doesn't run out,
        // and hasError staying false shows that the length itself was refused.
        for (int i = 0; i < 16; ++i)
            s.writeBits(&zero, 32);
        s.setMode(net::BitStream::kModeRead);
        NetworkEvent* e = typeId == DataBlockEvent::kTypeId ? static_cast<NetworkEvent*>(new DataBlockEvent())
                                                            : static_cast<NetworkEvent*>(new StringBlockEvent());
        EXPECT_FALSE(e->read(s)) << typeId;
        EXPECT_FALSE(s.hasError());
        e->release();
    }
}

} // namespace
