// The reserved slots and the rank table: their commands, matching rules and
// files.

#include "ServerTestSupport.h"

#include "Game/GameServer/RankSettings.h"
#include "Game/GameServer/ReservedSlots.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

// Drives the reserved slot list and the rank table through console commands and direct calls, then
// checks what they hold and what their files contain. Commands reach whichever object the global
// pointer names, so a test that wants a second table filled must publish that table first. Saving
// writes one command per entry and loading runs those commands again, which is why the duplicate
// and ordering rules decide what a reloaded file gives.
class ReservedSlotsTest : public ::testing::Test {
protected:
    ServerEnvironment env;
    ReservedSlots& slots = *g_reservedSlots;
};

TEST_F(ReservedSlotsTest, AddingKeepsTheNameAfterTheTagAndMatchesIgnoringCase)
{
    env.typed("reservedSlots.addNick \"[TAG] Alpha\"");
    EXPECT_EQ(env.typed("reservedSlots.list"), "Alpha\n");
    // An exact repeat is dropped, but a spelling that differs in case is stored as its own entry,
    // so the list holds both Alpha and alpha.
    env.typed("reservedSlots.addNick Alpha");
    env.typed("reservedSlots.addNick alpha");
    EXPECT_EQ(env.typed("reservedSlots.list"), "Alpha\nalpha\n");

    struct Case {
        const char* player;
        bool reserved;
    };
    // Matching skips the part before the space and ignores case, but needs the whole name: "Alpha
    // Beta" is looked up as Beta, which is not listed yet, and "Alph" is only a prefix.
    const Case cases[] = {
        {"ALPHA", true}, {"[TAG] Alpha", true}, {"Alpha Beta", false}, {"[x] ALPHA", true}, {"Alph", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slots.isReserved(c.player), c.reserved) << c.player;
    env.typed("reservedSlots.addNick Beta");
    EXPECT_TRUE(slots.isReserved("Alpha Beta"));
    // Gamma is the one player left out; the other three come down to alpha, Beta and Beta.
    EXPECT_EQ(slots.countReservedPlayers({"[A] alpha", "Gamma", "x Beta", "Beta"}), 3);

    env.typed("reservedSlots.removeNick ALPHA"); // exact: nothing removed
    EXPECT_EQ(slots.names().size(), 3u);
    // Removal compares case, unlike matching, so Alpha stays when alpha goes.
    env.typed("reservedSlots.removeNick alpha");
    EXPECT_EQ(env.typed("reservedSlots.list"), "Alpha\nBeta\n");
    env.typed("reservedSlots.clear");
    EXPECT_EQ(env.typed("reservedSlots.list"), "");
}

TEST_F(ReservedSlotsTest, FileRoundTripAndRefusals)
{
    // An empty list writes an empty file.
    EXPECT_EQ(env.typed("reservedSlots.save"), "1");
    EXPECT_TRUE(env.exists("Settings/reservedSlots.con"));
    EXPECT_EQ(env.read("Settings/reservedSlots.con"), "");

    env.typed("reservedSlots.addNick \"[TAG] Alpha\"");
    env.typed("reservedSlots.addNick Bravo");
    EXPECT_EQ(env.typed("reservedSlots.save"), "1");
    const std::string first = env.read("Settings/reservedSlots.con");
    EXPECT_EQ(first, "reservedSlots.addNick \"Alpha\"\nreservedSlots.addNick \"Bravo\"\n");
    // Loading the same file twice lists each name once.
    env.typed("reservedSlots.clear");
    // Loading runs the addNick lines on top of the current list, so the second load relies on
    // addNick dropping exact repeats.
    EXPECT_EQ(env.typed("reservedSlots.load"), "1");
    EXPECT_EQ(env.typed("reservedSlots.load"), "1");
    EXPECT_EQ(env.typed("reservedSlots.list"), "Alpha\nBravo\n");
    EXPECT_EQ(env.typed("reservedSlots.save"), "1");
    EXPECT_EQ(env.read("Settings/reservedSlots.con"), first);

    // A name the file could not carry is refused and nothing is stored.
    EXPECT_NE(slots.addNick("x say\"hi"), "");
    EXPECT_NE(slots.addNick("v_x"), "");
    EXPECT_EQ(slots.names().size(), 2u);

    EXPECT_NE(env.typed("reservedSlots.configFile ../../outside.con"), "");
    EXPECT_EQ(env.typed("reservedSlots.configFile other.con"), "");
    // A bare file name is placed in the mod's Settings folder. No such file was written, so the
    // load below answers 0.
    EXPECT_EQ(slots.getConfigFile(), "mods/qv7300/Settings/other.con");
    EXPECT_EQ(env.typed("reservedSlots.load"), "0");
}

TEST(RankSettingsTest, TableCommandsAndFile)
{
    ServerEnvironment env;
    RankSettings& ranks = *env.ranks;
    // Access mask 2: not for the server console.
    EXPECT_EQ(env.typed("rankSettings.setRank 3 8000"), "error: Unauthorised method!");
    env.scripted("rankSettings.setRank 3 8000");
    // A second setRank for the same rank replaces its experience, so the count stays at 1.
    env.scripted("rankSettings.setRank 3 9000");
    RankEntry entry;
    ASSERT_TRUE(ranks.find(3, entry));
    EXPECT_EQ(entry.experience, 9000);
    EXPECT_EQ(entry.name, "RANK_3");
    EXPECT_EQ(ranks.getCount(), 1);
    EXPECT_FALSE(ranks.find(4, entry));
    EXPECT_EQ(entry.experience, 9000); // untouched

    ranks.setRank(2000000000, 1);
    ASSERT_TRUE(ranks.find(2000000000, entry));
    EXPECT_EQ(entry.name, "RANK_2000000000");
    ranks.setRank(-2000000000, 1);
    ASSERT_TRUE(ranks.find(-2000000000, entry));
    // Names are held to 15 characters: RANK_2000000000 fits exactly, while RANK_-2000000000 would
    // need 16 and loses its last digit.
    EXPECT_EQ(entry.name.size(), 15u);

    RankSettings ordered;
    ordered.setRank(5, 50);
    ordered.setRank(1, 10);
    ordered.setRank(3, 30);
    EXPECT_EQ(ordered.write(), "rankSettings.setRank 1 10\nrankSettings.setRank 3 30\nrankSettings.setRank 5 50\n");

    // The file is the mod folder's settings/ranksettings.con; it runs with
    // the table kept, and is written back ascending.
    EXPECT_EQ(ranks.getFileName(), "mods/qv7300/settings/ranksettings.con");
    env.write("Settings/ranksettings.con", "rankSettings.setRank 5 50\nrankSettings.setRank 1 10\n");
    EXPECT_TRUE(ranks.load());
    // Ranks 3, 2000000000 and -2000000000 were there already; the file adds 5 and 1.
    EXPECT_EQ(ranks.getCount(), 5);
    EXPECT_EQ(env.scripted("rankSettings.save"), "");
    const std::string saved = env.read("Settings/ranksettings.con");
    EXPECT_EQ(saved.rfind("rankSettings.setRank -2000000000 1\nrankSettings.setRank 1 10\n", 0), 0u) << saved;
    RankSettings again;
    again.setFileName(ranks.getFileName());
    // The commands in the file act on the table g_rankSettings points at, so the new table is
    // published for the load and the old one put back afterwards.
    g_rankSettings = &again;
    EXPECT_TRUE(again.load());
    g_rankSettings = &ranks;
    EXPECT_EQ(again.write(), ranks.write());

    RankSettings missing;
    missing.setFileName("mods/qv7300/settings/none.con");
    EXPECT_FALSE(missing.load());
}

} // namespace
} // namespace game::test
