// The player information a joining client sends, and who is refused or
// makes room when it arrives.

#include "Game/Common/PlayerInfo.h"
#include "Game/GameServer/PlayerAdmission.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace game;

// Copies the text into a byte vector that a test can lengthen or shorten to spoil a record.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

TEST(PlayerInfoTest, LongestRecordFitsItsBlockAndReadsBack)
{
    // Both texts are at their limits and the profile id needs its full 32 bits. In the layout
    // recordWithNameLength builds, that is 16 + 512 + 32 + 16 + 736 + 1 = 1313 bits, which round
    // up to 165 bytes.
    PlayerInfo info;
    info.name = std::string(64, 'n');
    info.profileId = -2147483647;
    info.authentication = std::string(92, 'a');
    info.voiceOn = true;
    const std::string bytes = info.write();
    EXPECT_EQ(bytes.size(), PlayerInfo::kMaxBytes);
    PlayerInfo read;
    ASSERT_TRUE(read.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(read.name, info.name);
    EXPECT_EQ(read.profileId, info.profileId);
    EXPECT_EQ(read.authentication, info.authentication);
    EXPECT_TRUE(read.voiceOn);

    // Texts beyond their limits are cut by the writer.
    info.name = std::string(80, 'x');
    info.authentication = std::string(100, 'y');
    const std::string cut = info.write();
    ASSERT_TRUE(read.read(reinterpret_cast<const std::uint8_t*>(cut.data()), static_cast<std::uint32_t>(cut.size())));
    // 80 characters come back as 64, and 100 as 92 below, so an overlong text is shortened and the
    // record stays readable.
    EXPECT_EQ(read.name, std::string(64, 'x'));
    EXPECT_EQ(read.authentication, std::string(92, 'y'));
}

// A record with a name of the given length field and bytes, the rest valid.
std::vector<std::uint8_t> recordWithNameLength(std::uint16_t claimed, std::size_t actual)
{
    net::BitStream s(400);
    // The claimed length is written apart from the characters, so the two can disagree. With 60
    // claimed and 3 present the name would need 480 bits, while only 24 + 32 + 16 + 1 = 73 follow.
    s.writeBits(&claimed, 16);
    const std::string name(actual, 'n');
    if (actual)
        s.writeBits(name.data(), static_cast<std::uint32_t>(8 * actual));
    s.writeSignedInt(7, 32);
    // A zero length for the authentication text, so the voice flag follows directly.
    const std::uint16_t zero = 0;
    s.writeBits(&zero, 16);
    s.writeBool(false);
    // The stream's length is in bits and is rounded up to whole bytes: a 64-character name gives
    // 577 bits, and (577 + 7) / 8 = 73 bytes.
    return std::vector<std::uint8_t>(s.getData(), s.getData() + (s.getLength() + 7) / 8);
}

TEST(PlayerInfoTest, RefusedRecordsLeaveTheReaderAsItWas)
{
    PlayerInfo good;
    good.name = "Able";
    good.profileId = 42;
    const std::string goodBytes = good.write();
    std::vector<std::uint8_t> tooLong = bytesOf(goodBytes);
    // The front of the block is still a valid record, so its size alone, one byte above the limit,
    // has to get it refused.
    tooLong.resize(PlayerInfo::kMaxBytes + 1, 0);
    std::vector<std::uint8_t> cutShort = bytesOf(goodBytes);
    // "Able" with no authentication text takes 16 + 32 + 32 + 16 + 1 = 97 bits, or 13 bytes. The
    // last byte holds just the voice flag, so removing it leaves a record that lacks a single bit.
    cutShort.pop_back();

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"longer than the record", tooLong},
        {"cut short", cutShort},
        {"name above 64", recordWithNameLength(65, 65)},
        {"name length past the data", recordWithNameLength(60, 3)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        // Each case starts with a fresh object holding known values, so a reader that stores
        // fields before it has checked the whole record shows up. For the empty case data() may be
        // null, with a size of 0.
        PlayerInfo info;
        info.name = "kept";
        info.profileId = 9;
        EXPECT_FALSE(info.read(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()))) << c.what;
        EXPECT_EQ(info.name, "kept") << c.what;
        EXPECT_EQ(info.profileId, 9) << c.what;
    }
    // The padding after a valid record's last byte is not data: a record of
    // 64 + 92 characters reads, and a name at the limit too.
    PlayerInfo info;
    // The limit is inclusive: 64 characters are read here, while 65 were refused above.
    const std::vector<std::uint8_t> limit = recordWithNameLength(64, 64);
    EXPECT_TRUE(info.read(limit.data(), static_cast<std::uint32_t>(limit.size())));
    EXPECT_EQ(info.name.size(), 64u);
}

// One joining attempt with the facts around it and the expected outcome. The kicks can name the
// newcomer as well as a player already present.
struct AdmissionCase {
    const char* what;
    int joining;
    int profileId;
    const char* name;
    bool internet;
    int playerCount;
    int reservedInUse;
    int numReserved;
    bool admit;
    std::vector<std::pair<int, int>> kicks; // index, reason
};

TEST(PlayerAdmissionTest, RefusalsAndRoomForReservedSlots)
{
    // Players 1 ("vip", profile 100), 3 ("bob", 200), 5 ("al", 300, added
    // without a connection) and 2 ("carl", 0).
    const std::vector<AdmissionPlayer> players = {
        {1, "vip", 100, true}, {3, "bob", 200, true}, {5, "al", 300, false}, {2, "carl", 0, true}};
    // The first rows give a count of 3 against a maximum of 4, so there is a free place whatever
    // the length of the player list. In the row that makes room, index 5 is not connected and
    // index 1 has a reserved name; of the remaining 2 and 3 the higher leaves, giving {3, 35}. The
    // last row shows that a refused profile id ends the matter before anyone is removed.
    const AdmissionCase cases[] = {
        {"free place", 7, 400, "new", false, 3, 0, 0, true, {}},
        {"profile id in use: the newcomer is refused", 7, 200, "new", false, 3, 0, 0, false, {{7, 32}}},
        {"profile 0 is never in use", 7, 0, "new", false, 3, 0, 0, true, {}},
        {"player already at the index", 3, 400, "new", false, 3, 0, 0, false, {{3, 13}}},
        {"full, no reserved slots", 7, 400, "vip2", false, 4, 0, 0, false, {{7, 2}}},
        {"full, name not reserved", 7, 400, "new", false, 4, 0, 2, false, {{7, 2}}},
        {"full, reserved slots all in use", 7, 400, "vip2", false, 4, 2, 2, false, {{7, 2}}},
        {"full, reserved: highest connected non-reserved index leaves", 7, 400, "vip2", false, 4, 0, 2, true, {{3, 35}}},
        {"full, reserved name on an internet server takes no place", 7, 400, "vip2", true, 4, 0, 2, false, {{7, 2}}},
        {"full, newcomer refused for its profile: nobody makes room", 7, 100, "vip2", false, 4, 0, 2, false, {{7, 32}}},
    };
    for (const AdmissionCase& c : cases) {
        AdmissionFacts facts;
        facts.internet = c.internet;
        facts.playerCount = c.playerCount;
        facts.maxPlayers = 4; // the four players above fill it
        facts.reservedSlotsInUse = c.reservedInUse;
        facts.numReservedSlots = c.numReserved;
        // "vip" protects a player already present, while "vip2" belongs only to newcomers, so both
        // sides of the reservation are covered.
        facts.isReserved = [](const std::string& n) { return n == "vip" || n == "vip2"; };
        facts.players = players;
        PlayerInfo info;
        info.name = c.name;
        info.profileId = c.profileId;
        const AdmissionDecision d = decideAdmission(c.joining, info, facts);
        EXPECT_EQ(d.admit, c.admit) << c.what;
        std::vector<std::pair<int, int>> kicks;
        for (const AdmissionKick& k : d.kicks)
            kicks.emplace_back(k.index, k.reason);
        // The lists are compared whole, so an extra kick, a missing one or a different order fails
        // the case.
        EXPECT_EQ(kicks, c.kicks) << c.what;
    }
}

TEST(PlayerAdmissionTest, ReservedPlayerWithNobodyToReplaceIsRefused)
{
    AdmissionFacts facts;
    facts.playerCount = 2;
    facts.maxPlayers = 2;
    facts.numReservedSlots = 1;
    // Every name counts as reserved, so neither connected player may be removed for the newcomer,
    // although a reserved slot exists.
    facts.isReserved = [](const std::string&) { return true; };
    facts.players = {{1, "a", 0, true}, {2, "b", 0, true}};
    PlayerInfo info;
    info.name = "c";
    const AdmissionDecision d = decideAdmission(4, info, facts);
    EXPECT_FALSE(d.admit);
    // The only kick is aimed at the newcomer's own index, 4; the two players present keep their
    // places.
    ASSERT_EQ(d.kicks.size(), 1u);
    EXPECT_EQ(d.kicks[0].index, 4);
    EXPECT_EQ(d.kicks[0].reason, kKickServerFull);
}

} // namespace
