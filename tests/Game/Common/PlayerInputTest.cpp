// Player input: packing and unpacking, the history, and the input stream's
// wire part with its repeated records applied once.

#include "NetworkTestSupport.h"

#include "Game/Common/InputStreamManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerInputHistory.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game;

// Packing multiplies by 100 and cuts toward zero, so 0.456 gives 45 and -0.456 gives -45. 400
// would be 40000 and stops at 32767; the negative limit is -32767, which keeps the range
// symmetric. An invalid slot and NaN both pack as 0.
TEST(PlayerInputTest, AxesPackInHundredthsClamped)
{
    struct Case {
        float value;
        bool valid;
        std::int16_t packed;
    };
    const Case cases[] = {
        {1.0f, true, 100}, {400.0f, true, 32767}, {-400.0f, true, -32767}, {0.456f, true, 45},
        {-0.456f, true, -45}, {5.0f, false, 0}, {NAN, true, 0},
    };
    for (const Case& c : cases) {
        PlayerInput in;
        in.setValid(PIPitch, c.valid);
        in.values[PIPitch] = c.value;
        PackedPlayerInput p;
        p.pack(in);
        EXPECT_EQ(p.axes[PIPitch], c.packed) << c.value;
    }
    PackedPlayerInput p;
    // A non-zero packed axis unpacks as valid, and 100 comes back as 1.0.
    p.axes[PIYaw] = 100;
    PlayerInput out;
    p.unpack(out);
    EXPECT_TRUE(out.isValid(PIYaw));
    EXPECT_NEAR(out.values[PIYaw], 1.0f, 1e-6f);
    EXPECT_NEAR(quantizeHundredths(0.456f), 0.45f, 1e-6f);
}

// Every action is valid and pressed except fire, so a missing bit comes from the packing rules and
// not from the input. Bits in buttons count from action 8 and bits in moreButtons from action 40.
TEST(PlayerInputTest, ButtonsPackOnlyTheListedActionsAboveHalf)
{
    PlayerInput in;
    for (int i = 0; i < kInputActionCount; ++i) {
        in.setValid(i, true);
        in.values[i] = 1.0f;
    }
    in.values[PIFire] = 0.5f; // exactly a half is released
    PackedPlayerInput p;
    p.pack(in);
    EXPECT_FALSE(p.buttons & (1u << (PIFire - 8)));
    EXPECT_TRUE(p.buttons & (1u << (PIReload - 8)));
    EXPECT_TRUE(p.moreButtons & (1u << (PINextItem - 40)));
    EXPECT_TRUE(p.moreButtons & (1u << (PICommunication - 40)));
    // Radio is pressed in the input but has no bit in the packed form, so unpacking must leave its
    // slot invalid.
    EXPECT_FALSE(p.moreButtons & (1u << (PIRadio1 - 40)));
    PlayerInput out;
    p.unpack(out);
    EXPECT_TRUE(out.isPressed(PIReload));
    EXPECT_FALSE(out.isPressed(PIFire));
    EXPECT_FALSE(out.isValid(PIRadio1)); // never packed
    EXPECT_FALSE(out.isValid(PICameraX));
}

TEST(PlayerInputTest, IsPressedAndSetters)
{
    PlayerInput in;
    // Indices outside the slots read as released instead of touching memory beyond the array.
    EXPECT_FALSE(in.isPressed(64));
    EXPECT_FALSE(in.isPressed(-1));
    in.setValue(PIUse, 0.7f); // invalid slot: unchanged
    EXPECT_EQ(in.values[PIUse], 0.0f);
    in.setValid(PIUse, true);
    in.setValue(PIUse, 0.7f);
    EXPECT_TRUE(in.isPressed(PIUse));
    // setButton with false brings the value below the pressed threshold again.
    in.setButton(PIUse, false);
    EXPECT_FALSE(in.isPressed(PIUse));
    // There is no slot 99; the call must simply have no effect.
    in.setButton(99, true);
}

// An empty history reports -1 as current and 0 as next, and the two pushes are numbered 0 and 1.
// An appended record keeps its own number, here 10, and getNextSequence then gives 10 and not 11.
TEST(PlayerInputTest, HistoryPushAppendAndDrop)
{
    PlayerInputHistory h;
    EXPECT_EQ(h.getCurrentSequence(), -1);
    EXPECT_EQ(h.getNextSequence(), 0);
    h.push(PackedPlayerInput());
    h.push(PackedPlayerInput());
    EXPECT_EQ(h.getRecords().back().sequence, 1);
    PackedPlayerInput r;
    r.sequence = 10;
    h.append(r);
    EXPECT_EQ(h.getNextSequence(), 10);
    // Drops records 0 and 1 and keeps 10, because the limit itself is not dropped.
    h.dropBefore(10);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h.getRecords().front().sequence, 10);
    h.dropBefore(3); // first record is later: nothing happens
    EXPECT_EQ(h.size(), 1);
    EXPECT_TRUE(h.takeOldest());
    // The current sequence outlives the records: taking the last one out leaves it at 10.
    EXPECT_EQ(h.getCurrentSequence(), 10);
    h.reset(7);
    EXPECT_EQ(h.size(), 0);
    EXPECT_EQ(h.getCurrentInput().sequence, 7);
}

class InputStreamTest : public ::testing::Test {
protected:
    // Two managers stand for the two ends of a connection, each with its own player, so whatever
    // reaches serverPlayer must have gone over the wire.
    void SetUp() override
    {
        client = new InputStreamManager();
        server = new InputStreamManager();
        client->setStreamId(0);
        client->setPlayer(&clientPlayer);
        server->setPlayer(&serverPlayer);
    }
    void TearDown() override
    {
        client->release();
        server->release();
    }
    // Sets the lowest and highest bits of buttons and eleven bits of moreButtons, so a field
    // written too narrow would fail the comparison after the trip.
    PackedPlayerInput record(int sequence, std::int16_t yaw = 0)
    {
        PackedPlayerInput r;
        r.sequence = sequence;
        r.axes[0] = yaw;
        r.buttons = 0x80000001u;
        r.moreButtons = 0x7FFu;
        r.flag = true;
        return r;
    }
    // Moves one packet from client to server and returns whether the server accepted it. Delivery
    // is not reported back to the client, so it goes on sending the records it already sent; the
    // repeat test depends on this.
    bool carry(int* bitsOut = nullptr)
    {
        net::BitStream s(128);
        SentPacketRecord rec;
        const int bits = client->writePacket(&s, &rec, 0);
        if (bitsOut)
            *bitsOut = bits;
        s.setMode(net::BitStream::kModeRead);
        return server->readPacket(&s);
    }

    InputStreamManager* client = nullptr;
    InputStreamManager* server = nullptr;
    nettest::TestPlayer clientPlayer;
    nettest::TestPlayer serverPlayer;
};

TEST_F(InputStreamTest, RepeatedRecordsAreAppliedOnce)
{
    client->setViewDelay(120);
    for (int s : {10, 11})
        client->addInput(record(s, static_cast<std::int16_t>(-s)));
    int bits = 0;
    ASSERT_TRUE(carry(&bits));
    // 14 bits are the present bit, 4 bits of count and 9 bits of view delay; then come 32 bits for
    // the first sequence and 140 for each of the two records, 326 in total.
    EXPECT_EQ(bits, 14 + 32 + 2 * 140);
    client->addInput(record(12, -12));
    ASSERT_TRUE(carry());
    ASSERT_TRUE(carry()); // the same three again
    const auto& records = serverPlayer.history.getRecords();
    // The server read 10 and 11, then 10 to 12 twice, eight records in three packets, yet its
    // history holds three.
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[static_cast<std::size_t>(i)].sequence, 10 + i);
        EXPECT_EQ(records[static_cast<std::size_t>(i)], record(10 + i, static_cast<std::int16_t>(-(10 + i))));
    }
    EXPECT_EQ(serverPlayer.viewDelay, 120);
    EXPECT_EQ(server->getLastAppliedSequence(), 12);
}

TEST_F(InputStreamTest, PartsWithoutRecords)
{
    // No player: the bit 0; a player without inputs: the bit 0 as well.
    auto* lonely = new InputStreamManager();
    net::BitStream s(16);
    EXPECT_EQ(lonely->writePacket(&s, nullptr, 0), 1);
    lonely->release();
    int bits = 0;
    ASSERT_TRUE(carry(&bits));
    EXPECT_EQ(bits, 1);
    // present, count 0 and a view delay: no sequence follows.
    net::BitStream in(16);
    // Present bit, count 0 and delay 300 make 14 bits. The reader must stop there and still take
    // the delay.
    const std::uint32_t fields[] = {1, 0, 300};
    in.writeBits(&fields[0], 1);
    in.writeBits(&fields[1], 4);
    in.writeBits(&fields[2], 9);
    in.setMode(net::BitStream::kModeRead);
    EXPECT_TRUE(server->readPacket(&in));
    EXPECT_EQ(serverPlayer.viewDelay, 300);
    EXPECT_EQ(serverPlayer.history.size(), 0);
}

TEST_F(InputStreamTest, BadPartsAreReadFailures)
{
    // A count above the receive buffer, and a part cut short.
    for (std::uint32_t count : {7u, 15u, 2u}) {
        auto* reader = new InputStreamManager();
        net::BitStream in(64);
        const std::uint32_t one = 1, delay = 5, sequence = 3;
        in.writeBits(&one, 1);
        in.writeBits(&count, 4);
        in.writeBits(&delay, 9);
        in.writeBits(&sequence, 32);
        in.writeBits(&sequence, 32); // far fewer bits than the records need
        in.setMode(net::BitStream::kModeRead);
        EXPECT_FALSE(reader->readPacket(&in)) << count;
        EXPECT_EQ(reader->getError(), IStreamManager::ErrorRead);
        reader->release();
    }
}

// With the first sequence at 0x7FFFFFFF the second record would need 0x80000000, which does not
// fit a signed 32-bit number, so the part is refused.
TEST_F(InputStreamTest, SequencesNearTheTopDoNotOverflow)
{
    net::BitStream in(128);
    const std::uint32_t one = 1, count = 2, delay = 0;
    in.writeBits(&one, 1);
    in.writeBits(&count, 4);
    in.writeBits(&delay, 9);
    in.writeInt32(0x7FFFFFFF);
    const std::uint32_t zero = 0;
    // Five pieces of 28 bits make one full 140-bit record. Both records are complete, so the
    // failure comes from the sequence and not from a short stream.
    for (int i = 0; i < 2; ++i)
        for (int w = 0; w < 5; ++w)
            in.writeBits(&zero, 28);
    in.setMode(net::BitStream::kModeRead);
    EXPECT_FALSE(server->readPacket(&in));
}

} // namespace
