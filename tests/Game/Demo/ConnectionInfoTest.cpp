// The connection information record: packing limits and reading outside
// input.

#include "Game/Demo/ConnectionInfo.h"

#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// Packs connection records, copies out their bytes and reads them back, either through a second
// record or bit by bit. A record holds a 16-bit name length, the name, a 32-bit profile id, a
// 16-bit text length, the text and one voice bit. Overlong strings are cut when packed, but a
// record that claims such lengths is refused when read. The bytes are copied so that they stay
// unchanged when the record is altered and packed again.
std::vector<std::uint8_t> packed(ConnectionInfo& info)
{
    return std::vector<std::uint8_t>(info.getData(), info.getData() + info.getSize());
}

TEST(ConnectionInfo, PacksWithinItsLimits)
{
    struct Case {
        std::string name;
        std::string text;
        int profileId;
        bool voice;
        // Size in whole bytes: 65 fixed bits plus 8 for each character, rounded up. With 64 and 92
        // characters that is 1313 bits, so 165 bytes.
        int size;
        std::string nameRead;
        std::string textRead;
    };
    const std::string longName(70, 'n');
    const std::string longText(100, 't');
    const std::string maxName(64, 'N');
    const std::string maxText(92, 'T');
    const Case cases[] = {
        {"", "", 0, false, 9, "", ""},                       // 65 bits
        {longName, longText, 7, true, 165, std::string(64, 'n'), std::string(92, 't')},
        {maxName, maxText, -123456, true, 165, maxName, maxText},
        {"Player", "clan", -1, false, 9 + (6 + 4), "Player", "clan"},
    };
    for (const Case& c : cases) {
        ConnectionInfo info;
        info.setName(c.name);
        info.setExtraText(c.text);
        info.setProfileId(c.profileId);
        info.setVoiceOn(c.voice);
        const std::vector<std::uint8_t> bytes = packed(info);
        ASSERT_EQ(static_cast<int>(bytes.size()), c.size) << c.name;

        ConnectionInfo read;
        ASSERT_TRUE(read.read(bytes.data(), static_cast<int>(bytes.size()))) << c.name;
        EXPECT_EQ(read.getName(), c.nameRead);
        EXPECT_EQ(read.getExtraText(), c.textRead);
        EXPECT_EQ(read.getProfileId(), c.profileId);
        EXPECT_EQ(read.isVoiceOn(), c.voice);
    }
}

TEST(ConnectionInfo, ProfileIdIsSignAndMagnitude)
{
    ConnectionInfo info;
    // A new record is named "Player", and those letters would stand before the profile id. With an
    // empty name the id starts right after the 16 length bits.
    info.setName("");
    info.setProfileId(-1);
    const std::vector<std::uint8_t> bytes = packed(info);
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(in.readUInt(16), 0u);
    EXPECT_EQ(in.readUInt(1), 1u);  // sign
    // Two's complement would have filled these 31 bits with ones for -1.
    EXPECT_EQ(in.readUInt(31), 1u); // magnitude
    info.setProfileId(0);
    const std::vector<std::uint8_t> zero = packed(info);
    in.setReadBuffer(zero.data(), static_cast<std::uint32_t>(zero.size()));
    EXPECT_EQ(in.readUInt(16), 0u);
    EXPECT_EQ(in.readUInt(32), 0u);
}

TEST(ConnectionInfo, RefusesRecordsOutsideTheLimitsOrCutShort)
{
    ConnectionInfo good;
    good.setName("Sniper");
    good.setExtraText("x");
    good.setProfileId(42);
    good.setVoiceOn(true);
    const std::vector<std::uint8_t> bytes = packed(good);

    // A name length of 65 and a text length of 93: the packer never writes
    // them, so they are no record of this program.
    std::vector<std::uint8_t> longName(200, 'a');
    // The length is stored low byte first. With 200 bytes there is data enough for 65 letters, so
    // the refusal comes from the limit and not from running out.
    longName[0] = 65;
    longName[1] = 0;
    std::vector<std::uint8_t> longText(200, 0);
    longText[0] = 0;
    longText[1] = 0; // empty name
    // profile id: 32 zero bits (bytes 2 to 5), then text length 93
    longText[6] = 93;
    longText[7] = 0;

    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    // The good record has 65 + 7 * 8 = 121 bits in 16 bytes. Dropping the last byte leaves 120, so
    // just the voice bit is missing.
    const Case cases[] = {
        {"name too long", longName},
        {"text too long", longText},
        {"cut in the name", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)},
        {"cut before the voice bit", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"one byte", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1)},
    };
    for (const Case& c : cases) {
        ConnectionInfo info;
        EXPECT_FALSE(info.read(c.data.data(), static_cast<int>(c.data.size()))) << c.what;
    }
    ConnectionInfo info;
    EXPECT_FALSE(info.read(bytes.data(), 0));
    EXPECT_FALSE(info.read(nullptr, 10));
    EXPECT_FALSE(info.read(bytes.data(), -3));
    // Refused input leaves the starting values in place, and the same object can still read a good
    // record afterwards.
    EXPECT_EQ(info.getName(), "Player");
    EXPECT_EQ(info.getProfileId(), -1);
    EXPECT_TRUE(info.read(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(info.getName(), "Sniper");
}

} // namespace
} // namespace game
