// The game server's small records: the two-string message's byte form and
// reader, and the name cleaner.

#include "Game/GameServer/CleanNameRecord.h"
#include "Game/GameServer/TwoStringMessage.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::TwoStringMessage;

// Checks the two-string message against exact bytes and reads it back through a BitStream, then
// checks which characters the name cleaner replaces. In the byte form each text is one length byte
// followed by its characters, which limits a text to 255 on the wire. Reading changes the message
// only when both texts arrive whole.
std::vector<std::uint8_t> bytesOf(TwoStringMessage& m)
{
    return std::vector<std::uint8_t>(m.getData(), m.getData() + m.getSize());
}

TEST(TwoStringMessage, ByteFormIsTwoLengthPrefixedTextsCutAt255)
{
    TwoStringMessage m;
    EXPECT_EQ(bytesOf(m), (std::vector<std::uint8_t>{0, 0}));
    m.setFirst("a");
    m.setSecond("");
    EXPECT_EQ(bytesOf(m), (std::vector<std::uint8_t>{0x01, 0x61, 0x00}));

    // The form follows a change made after it was built.
    m.setSecond("bc");
    EXPECT_EQ(bytesOf(m), (std::vector<std::uint8_t>{0x01, 0x61, 0x02, 0x62, 0x63}));

    // Both texts at their longest fill the buffer exactly.
    const std::string longText(300, 'x');
    m.setFirst(longText);
    m.setSecond(std::string(255, 'y'));
    const std::vector<std::uint8_t> bytes = bytesOf(m);
    // Each text takes 1 + 255 bytes, 512 together, so the second length byte sits at index 256.
    ASSERT_EQ(bytes.size(), TwoStringMessage::kMaxBytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 256), longText.substr(0, 255));
    EXPECT_EQ(bytes[256], 255);
    EXPECT_EQ(bytes.back(), 'y');
    EXPECT_EQ(m.getFirst(), longText) << "the text itself is kept whole";
}

TEST(TwoStringMessage, ReadTakesBothTextsAndAShortMessageChangesNothing)
{
    TwoStringMessage sent;
    sent.setFirst("maps/level.zip");
    sent.setSecond("1a2b");
    net::BitStream in(0u);
    in.setReadBuffer(sent.getData(), static_cast<std::uint32_t>(sent.getSize()));
    TwoStringMessage got;
    ASSERT_TRUE(got.read(in));
    EXPECT_EQ(got.getFirst(), "maps/level.zip");
    EXPECT_EQ(got.getSecond(), "1a2b");
    EXPECT_EQ(bytesOf(got), bytesOf(sent));

    // Each row ends at a different point. The last two deliver the first text in full, so the
    // reader must hold it back until the second is complete too.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } shortOnes[] = {
        {"empty", {}},
        {"first text cut", {0x05, 'a', 'b'}},
        {"second length missing", {0x01, 'a'}},
        {"second text cut", {0x01, 'a', 0x03, 'x'}},
    };
    for (const auto& c : shortOnes) {
        net::BitStream bits(0u);
        bits.setReadBuffer(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        EXPECT_FALSE(got.read(bits)) << c.what;
        EXPECT_EQ(got.getFirst(), "maps/level.zip") << c.what;
        EXPECT_EQ(got.getSecond(), "1a2b") << c.what;
    }

    // A text ends at a zero character.
    const std::vector<std::uint8_t> zero = {0x03, 'a', 0x00, 'b', 0x01, 'c'};
    net::BitStream bits(0u);
    bits.setReadBuffer(zero.data(), static_cast<std::uint32_t>(zero.size()));
    ASSERT_TRUE(got.read(bits));
    EXPECT_EQ(got.getFirst(), "a");
    EXPECT_EQ(got.getSecond(), "c");
}

TEST(CleanNameRecord, ReplacesTheThreeCharactersAndKeepsTheRest)
{
    game::CleanNameRecord r;
    EXPECT_FALSE(r.isChanged());
    r.setCleanName("a+b/c=d e");
    // Plus becomes an opening bracket, slash a closing one and equals an underscore; the space
    // stays.
    EXPECT_EQ(r.getName(), "a[b]c_d e");
    EXPECT_TRUE(r.isChanged());
    r.clearChanged();
    // Even an empty name counts as a change.
    r.setCleanName("");
    EXPECT_EQ(r.getName(), "");
    EXPECT_TRUE(r.isChanged());
}

} // namespace
