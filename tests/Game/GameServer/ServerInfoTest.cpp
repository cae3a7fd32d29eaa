// The server information block: its layout and size, the welcome lines, the
// cut server name, the voice values of the game logic, and the reader's
// checks.

#include "ServerTestSupport.h"

#include "Game/Common/ServerInfo.h"
#include "Game/ServerSettings/ServerSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace game::test {
namespace {

// Builds the server information block from the settings and the game logic, checks single fields
// at their bit offsets, and feeds the bytes to a second ServerInfo to see the same values return.
// Bits are numbered from the lowest bit of each byte, and the fields after the name and welcome
// lines need not start on a byte boundary. The voice values travel through g_gameLogic in both
// directions, so that pointer must be set while a block is built or read for them to show.
bool bitAt(const std::uint8_t* data, std::uint32_t bit)
{
    return (data[bit / 8] >> (bit % 8)) & 1;
}

// Gathers count bits with the first one lowest, so bytes 05 00 read as 16 bits give 5. The count
// must not pass 32, the width of the result.
std::uint32_t bitsAt(const std::uint8_t* data, std::uint32_t bit, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(bitAt(data, bit + static_cast<std::uint32_t>(i))) << i;
    return value;
}

class ServerInfoTest : public ::testing::Test {
protected:
    ServerEnvironment env;
    ServerSettings& s = *env.settings;
    ServerInfo info;
};

TEST_F(ServerInfoTest, FiveCharacterNameAndNoWelcomeMakeFortyThreeBytes)
{
    s.serverName = "abcde";
    std::uint32_t length = 0;
    const std::uint8_t* block = info.getBlock(true, length);
    // The name takes 16 + 40 bits, the line count 16 and the empty line's length 16, so the flags
    // start at bit 88. The remaining 250 bits make 338, which round up to 43 bytes.
    EXPECT_EQ(length, 43u); // 338 bits
    EXPECT_EQ(bitsAt(block, 0, 16), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 2), 5), "abcde");
    EXPECT_EQ(bitsAt(block, 56, 16), 1u); // one (empty) welcome line
    EXPECT_EQ(bitsAt(block, 72, 16), 0u);
    EXPECT_TRUE(bitAt(block, 88));        // connecting
    EXPECT_EQ(bitsAt(block, 88 + 7 + 32 + 16 + 16 + 32, 16), 29900u); // listing port
    EXPECT_EQ(bitsAt(block, 88 + 7 + 32 + 16 + 16 + 32 + 16, 16), 17567u);

    ServerInfo read;
    ASSERT_TRUE(read.readBlock(block, length));
    EXPECT_EQ(read.getServerName(), "abcde");
    EXPECT_TRUE(read.isConnecting());
    EXPECT_EQ(read.getGamePort(), 17567);
    EXPECT_EQ(read.getRadioBlockedDurationTime(), 30);
    EXPECT_TRUE(read.getFriendlyFireWithMines());
    EXPECT_EQ(read.getNumPlayersNeededToStart(), 2);
    EXPECT_EQ(info.getBlock(false, length)[11], block[11]);
}

TEST_F(ServerInfoTest, WelcomeMessageSplitsIntoAtMostThreeLines)
{
    struct Case {
        std::size_t length;
        std::vector<std::size_t> lines;
    };
    // Lines hold 256 characters and there are at most three, so 1000 characters keep 768 and lose
    // 232. An empty message still counts as one empty line.
    const Case cases[] = {
        {0, {0}}, {256, {256}}, {257, {256, 1}}, {300, {256, 44}}, {1000, {256, 256, 256}},
    };
    for (const Case& c : cases) {
        s.welcomeMessage = std::string(c.length, 'w');
        std::uint32_t length = 0;
        const std::uint8_t* block = info.getBlock(false, length);
        ASSERT_EQ(info.getWelcomeLineCount(), static_cast<int>(c.lines.size())) << c.length;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(info.getWelcomeLine(static_cast<int>(i)).size(), c.lines[i]) << c.length;
        ServerInfo read;
        ASSERT_TRUE(read.readBlock(block, length)) << c.length;
        EXPECT_EQ(read.getWelcomeLineCount(), static_cast<int>(c.lines.size()));
    }
    // Setting the message leaves one line until the next build splits it.
    ServerInfo& shared = ServerInfo::getInstance();
    env.typed("sv.welcomeMessage \"" + std::string(300, 'x') + "\"");
    EXPECT_EQ(shared.getWelcomeLineCount(), 1);
    EXPECT_EQ(shared.getWelcomeLine(0).size(), 256u);
    // Line indexes run from 0 to 2; 3 is ignored without changing the count.
    shared.setWelcomeLine(3, "ignored");
    EXPECT_EQ(shared.getWelcomeLineCount(), 1);
    shared.setWelcomeLine(2, "third");
    EXPECT_EQ(shared.getWelcomeLineCount(), 3);
    EXPECT_EQ(shared.getWelcomeLine(1), "");
    EXPECT_EQ(shared.getWelcomeLine(7), "");
    shared.setServerName(std::string(40, 'n'));
    EXPECT_EQ(shared.getServerName().size(), 32u);
}

TEST_F(ServerInfoTest, LongNameIsCutSoTheBlockAlwaysFits)
{
    s.serverName = std::string(200, 'N');
    s.welcomeMessage = std::string(768, 'w');
    std::uint32_t length = 0;
    const std::uint8_t* block = info.getBlock(false, length);
    EXPECT_LE(length, ServerInfo::kBlockCapacity);
    ServerInfo read;
    ASSERT_TRUE(read.readBlock(block, length));
    // Three full lines take 2 + 3 * 258 = 776 bytes, and the name is what gives way: 200
    // characters become 49.
    EXPECT_EQ(read.getServerName(), std::string(49, 'N'));
    EXPECT_EQ(read.getWelcomeLineCount(), 3);
    EXPECT_TRUE(read.getFriendlyFireWithMines()); // the last field arrived

    // With a short welcome the whole name goes out.
    s.welcomeMessage = "hi";
    block = info.getBlock(false, length);
    ASSERT_TRUE(read.readBlock(block, length));
    EXPECT_EQ(read.getServerName().size(), 200u);
}

TEST_F(ServerInfoTest, VoiceValuesComeFromAndGoToTheGameLogic)
{
    StandInGameLogic logic;
    logic.voip.enabled = true;
    logic.voip.address = 0x0100007f;
    logic.voip.port = 55125;
    logic.voip.clientPort = 55123;
    logic.voip.quality = -3;
    g_gameLogic = &logic;
    s.serverName = "abcde";
    std::uint32_t length = 0;
    const std::uint8_t* block = info.getBlock(false, length);
    // The sign bit of the quality, then its magnitude in 31 bits.
    const std::uint32_t quality = 88 + 7 + 32 + 16 + 16;
    EXPECT_TRUE(bitAt(block, quality));
    EXPECT_EQ(bitsAt(block, quality + 1, 31), 3u);
    EXPECT_TRUE(bitAt(block, 89)); // voice enabled

    ServerInfo read;
    ASSERT_TRUE(read.readBlock(block, length));
    // The logic is a local object, so the global pointer is cleared before it goes out of scope.
    g_gameLogic = nullptr;
    EXPECT_EQ(read.getVoipQuality(), -3);
    EXPECT_TRUE(logic.received.enabled);
    EXPECT_EQ(logic.received.address, 0x0100007fu);
    EXPECT_EQ(logic.received.port, 55125);
    EXPECT_EQ(logic.received.clientPort, 55123);
    EXPECT_EQ(logic.received.quality, -3);
}

TEST_F(ServerInfoTest, ReaderRefusesCutOrLyingBlocksAndKeepsItsFields)
{
    s.serverName = "server";
    s.welcomeMessage = "welcome";
    std::uint32_t length = 0;
    // The bytes are copied out so that they can be altered below; the lambda also sets length
    // through its reference capture.
    const std::vector<std::uint8_t> good = [&] {
        const std::uint8_t* b = info.getBlock(false, length);
        return std::vector<std::uint8_t>(b, b + length);
    }();
    ServerInfo read;
    ASSERT_TRUE(read.readBlock(good.data(), length));
    // Every shorter length must fail, down to zero, wherever the cut falls among the fields.
    for (std::uint32_t cut = 0; cut < length; ++cut)
        EXPECT_FALSE(read.readBlock(good.data(), cut)) << cut;
    std::vector<std::uint8_t> lying = good;
    // The low byte of the name length goes from 6 to 255, more than the whole block holds.
    lying[0] = 0xff; // a name longer than the block
    EXPECT_FALSE(read.readBlock(lying.data(), length));
    // The count must be 1 to 3, so these values lie just below, just above and far above the
    // range.
    for (std::uint8_t lines : {0, 4, 200}) {
        lying = good;
        lying[2 + 6] = lines; // the welcome line count after the six-byte name
        lying[2 + 6 + 1] = 0;
        EXPECT_FALSE(read.readBlock(lying.data(), length)) << int(lines);
    }
    // The values of the one good read are still there, so a refused block leaves the name and
    // welcome line alone.
    EXPECT_EQ(read.getServerName(), "server");
    EXPECT_EQ(read.getWelcomeLine(0), "welcome");
    EXPECT_FALSE(read.readBlock(nullptr, 10));
}

} // namespace
} // namespace game::test
