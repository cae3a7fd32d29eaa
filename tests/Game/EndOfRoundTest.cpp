// The end-of-round block: what a receiver reads back from what the server
// builds, the refusals of blocks that lie about their lengths, and the text
// as another zlib reader inflates it.

#include "Game/Common/EndOfRoundInfo.h"
#include "Game/Common/EndOfRoundReader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using game::EndOfRoundData;
using game::EndOfRoundInfo;

std::vector<std::uint8_t> eorBuild(const std::string& text, int value, std::vector<EndOfRoundInfo::PlayerEntry> players)
{
    // A failed build is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value; the test then goes on with whatever block there is.
    EndOfRoundInfo info;
    info.setText(text);
    info.setValue(value);
    info.setPlayers(std::move(players));
    std::string error;
    EXPECT_TRUE(info.build(error)) << error;
    return info.getBlock();
}

std::uint32_t eorU32(const std::vector<std::uint8_t>& block, std::size_t at)
{
    // Little-endian. The top byte is cast before its shift because shifting a promoted int by 24
    // could run into the sign bit. Offset 0 holds the text's length, offset 4 the compressed
    // length.
    return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | static_cast<std::uint32_t>(block[at + 3]) << 24;
}

std::string eorNoisyText(std::size_t size)
{
    std::string text;
    std::uint32_t state = 12345;
    while (text.size() < size) {
        // A generator with a fixed seed gives the same bytes on every run, and they hardly
        // compress. The character comes from bits 16 to 23, since the low bits of such a generator
        // repeat after short periods.
        state = state * 1103515245u + 12345u;
        text += static_cast<char>(state >> 16);
    }
    return text;
}

TEST(EndOfRoundBlock, ReadsBackWhatWasBuilt)
{
    struct Case {
        const char* name;
        std::string text;
        int value;
        std::vector<EndOfRoundInfo::PlayerEntry> players;
        std::vector<EndOfRoundInfo::PlayerEntry> expected;
    };
    // The explicit length 5 keeps the leading zero byte and what follows it; without it the string
    // would end at once. The whole text is 20 + 5000 + 5 = 5025 bytes, with a zero and a 0xff byte
    // to show that it is treated as binary.
    const std::string table = "player\tkills\tdeaths\n" + std::string(5000, 'x') + std::string("\0bin\xff", 5);
    // Only the last row expects something other than its input: scores clamp to -32767..32767, so
    // 40000 becomes 32767 and even -32768 becomes -32767.
    const std::vector<Case> cases = {
        {"empty text, no players", "", 0, {}, {}},
        {"negative delay and scores", "a", -15, {{3, {-5, 7, 0, -32767, 32767, 1}}}, {{3, {-5, 7, 0, -32767, 32767, 1}}}},
        {"scores saturate at 15 bits", table, 30,
         {{0, {40000, -40000, 32768, -32768, 65535, 0}}, {63, {1, 2, 3, 4, 5, 6}}},
         {{0, {32767, -32767, 32767, -32767, 32767, 0}}, {63, {1, 2, 3, 4, 5, 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> block = eorBuild(c.text, c.value, c.players);
        EXPECT_EQ(eorU32(block, 0), c.text.size());
        EndOfRoundData data;
        std::string error;
        ASSERT_TRUE(game::readEndOfRoundBlock(block.data(), block.size(), data, error)) << error;
        EXPECT_EQ(data.text, c.text);
        EXPECT_EQ(data.value, c.value);
        // Has to be an ASSERT, because the loop below indexes data.players by the expected count.
        ASSERT_EQ(data.players.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(data.players[i].index, c.expected[i].index);
            for (int v = 0; v < 6; ++v)
                EXPECT_EQ(data.players[i].values[v], c.expected[i].values[v]) << "player " << i << " value " << v;
        }
    }
}

TEST(EndOfRoundBlock, LayoutOfAnEmptyTextWithoutPlayers)
{
    const std::vector<std::uint8_t> block = eorBuild("", 0, {});
    const std::uint32_t compressed = eorU32(block, 4);
    // zlib's empty stream, then 32 bits of value and the 8-bit count 0.
    EXPECT_GT(compressed, 0u);
    // A range and not an exact size, so the test does not depend on how the encoder writes an
    // empty stream.
    EXPECT_LT(compressed, 16u);
    // Two 32-bit lengths, the stream, the value and the count: an 8-byte stream would make 21
    // bytes.
    ASSERT_EQ(block.size(), 8 + compressed + 4 + 1);
    EXPECT_EQ(block.back(), 0);
}

TEST(EndOfRoundBlock, TextTooLargeOnceCompressedGivesNoBlock)
{
    EndOfRoundInfo info;
    // 40000 noisy bytes stay above the 32768-byte limit on the compressed size, whereas a
    // repetitive text of that length would fit.
    info.setText(eorNoisyText(40000));
    std::string error;
    EXPECT_FALSE(info.build(error));
    EXPECT_NE(error.find("EOR block too large"), std::string::npos) << error;
    // A failed build must leave no block behind that could be sent by mistake.
    EXPECT_TRUE(info.getBlock().empty());
    // A later text that fits builds again.
    info.setText("fits");
    EXPECT_TRUE(info.build(error));
    EXPECT_FALSE(info.getBlock().empty());
}

TEST(EndOfRoundBlock, RefusesBlocksThatLieAboutTheirLengths)
{
    // The text is 11 bytes long, so the patched lengths 12 and 10 below are each wrong by one.
    const std::vector<std::uint8_t> good = eorBuild("round over\n", 20, {{2, {1, 2, 3, 4, 5, 6}}});
    auto patch32 = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> block = good;
        for (int i = 0; i < 4; ++i)
            block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return block;
    };
    std::vector<std::uint8_t> moreEntries = good;
    // The count byte sits before the one 13-byte entry.
    moreEntries[moreEntries.size() - 14] = 2;
    std::vector<std::uint8_t> badStream = good;
    // Byte 8 is the first of the zlib stream. Flipping all its bits spoils the compression method
    // in the low four, which must be 8 for deflate.
    badStream[8] ^= 0xff;
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    // The stream starts at offset 8, so a compressed size equal to the whole block ends 8 bytes
    // past it. With 0xffffffff, adding the 8 in 32 bits would wrap to 7 and look small enough.
    const std::vector<Case> cases = {
        {"cut inside the header", {good.begin(), good.begin() + 6}},
        {"cut inside the player list", {good.begin(), good.end() - 1}},
        {"trailing byte", trailing},
        {"compressed size past the end", patch32(4, static_cast<std::uint32_t>(good.size()))},
        {"compressed size above 32768", patch32(4, 40000)},
        {"huge compressed size", patch32(4, 0xffffffffu)},
        {"text longer than it inflates", patch32(0, 12)},
        {"text shorter than it inflates", patch32(0, 10)},
        {"text above the cap", patch32(0, 0xfffffff0u)},
        {"player count beyond the bytes", moreEntries},
        {"broken zlib stream", badStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndOfRoundData data;
        // Values set beforehand show that a refused block leaves the caller's data as it was, with
        // no half-read result.
        data.text = "kept";
        data.value = 9;
        std::string error;
        EXPECT_FALSE(game::readEndOfRoundBlock(c.block.data(), c.block.size(), data, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(data.text, "kept");
        EXPECT_EQ(data.value, 9);
    }
}

TEST(EndOfRoundBlock, ATextThatInflatesPastItsCapIsRefusedWithoutThatMuchMemory)
{
    // 9 MiB of zeros compress to about 9 KiB: within the compressed limit,
    // above what a receiver inflates.
    const std::string text(game::kEndOfRoundMaxTextBytes + (1u << 20), '\0');
    const std::vector<std::uint8_t> block = eorBuild(text, 0, {});
    // An empty block would be refused as well, but for another reason, so the test stops here if
    // nothing was built.
    ASSERT_FALSE(block.empty());
    EndOfRoundData data;
    std::string error;
    EXPECT_FALSE(game::readEndOfRoundBlock(block.data(), block.size(), data, error));
    // The message is checked so that a refusal on some other ground does not pass for the size
    // limit.
    EXPECT_NE(error.find("cap"), std::string::npos) << error;
}

TEST(EndOfRoundBlock, PythonZlibInflatesTheText)
{
    // Noise followed by a long run of one letter gives the encoder both bytes it can hardly shrink
    // and a repeat it can.
    const std::string text = "name\tscore\n" + eorNoisyText(300) + std::string(2000, 'k');
    const std::vector<std::uint8_t> block = eorBuild(text, 0, {});
    const std::uint32_t compressed = eorU32(block, 4);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("eor_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    {
        // Writes only the stream, which starts after the two lengths; the value and player count
        // behind it stay out. Both files are closed at the end of their statements, before Python
        // reads them.
        std::ofstream(folder / "block.z", std::ios::binary).write(reinterpret_cast<const char*>(block.data() + 8), compressed);
        std::ofstream(folder / "text", std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Python does the comparison itself and exits with 0 only on equal bytes; an error in
    // decompress also ends it with a nonzero status.
    const std::string command = "/usr/bin/python3 -c \"import sys, zlib; "
                                "z = open(sys.argv[1], 'rb').read(); t = open(sys.argv[2], 'rb').read(); "
                                "sys.exit(0 if zlib.decompress(z) == t else 1)\" '" +
                                (folder / "block.z").string() + "' '" + (folder / "text").string() + "'";
    // The status is kept so that the folder is removed whether or not the check passes.
    const int status = std::system(command.c_str());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(status, 0);
}

} // namespace
