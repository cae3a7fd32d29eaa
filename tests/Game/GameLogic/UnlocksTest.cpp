// The server's unlock rules: the clamp of unlock tables to the lowest and
// highest unlock level, the levels a ranked server keeps, and the earning
// and spending of field-unlock points.

#include "GameLogicTestSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/ServerSettings/ServerSettings.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

class UnlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        player = g.addPlayer("Ann", 1);
        // The field-unlock tests below work on this kit's row, unlockLevels[1].
        player->kit = 1;
    }
    // An ASSERT in a helper returns from the helper only, so a failure here is reported but the
    // calling test runs on.
    void setRanked(bool on)
    {
        g.env.settings->internet = on;
        g.env.settings->ranked = on;
        g.env.repository->setString("GSGameMode", "gpm_cq");
        ASSERT_EQ(g.env.settings->getRanked(), on);
    }
    // The events sent to the player, of one class.
    template <class Event>
    std::vector<Event*> sent() const
    {
        std::vector<Event*> out;
        // sent and sentTo run in parallel: sentTo[i] is the index of the player who got sent[i].
        for (std::size_t i = 0; i < g.env.server.sent.size(); ++i)
            if (auto* e = dynamic_cast<Event*>(g.env.server.sent[i]); e && g.env.server.sentTo[i] == player->index)
                out.push_back(e);
        return out;
    }

    GameLogicEnvironment g;
    ServerGameLogic* logic = nullptr;
    StandInPlayer* player = nullptr;
};

TEST_F(UnlocksTest, EveryWordIsClampedToTheLowestAndHighestLevel)
{
    struct Case {
        int lowest;
        int highest;
        int word;
        int expected;
    };
    // The lowest level 1 sets bit 0 in both low bytes (0x101); the highest level masks the result,
    // with 0x303 for 2, 0xffff for 8 and 0xff for -1. First row: 0x04 | 0x101 = 0x105, and 0x105 &
    // 0x303 = 0x101. Last row: 0x101 & 0xff = 0x01.
    const Case cases[] = {
        {1, 2, 0x04, 0x101},    // (0x04 | 0x101) & 0x303
        {0, -1, 0x1234, 0x34},  // no highest level: the low byte only
        {0, 8, 0x1234, 0x1234}, // highest 8 keeps the next byte's bits
        {1, -1, 0x00, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        logic->setMinUnlockLevel(c.lowest);
        logic->setMaxUnlockLevel(c.highest);
        world::PlayerUnlockTables tables;
        tables.lists[0][0][0] = c.word;
        tables.lists[1][6][3] = c.word;
        // The count is taken after the two setters, because changing a level sends the tables
        // itself.
        const std::size_t before = g.env.server.sent.size();
        EXPECT_TRUE(logic->applyUnlockLimits(player, tables, false));
        EXPECT_EQ(g.env.server.sent.size(), before); // not sent
        EXPECT_EQ(player->unlocks.lists[0][0][0], c.expected);
        EXPECT_EQ(player->unlocks.lists[1][6][3], c.expected);
    }
    // Without a player the answer is false, even when sending is asked for.
    EXPECT_FALSE(logic->applyUnlockLimits(nullptr, world::PlayerUnlockTables(), true));
}

TEST_F(UnlocksTest, TheLowestLevelIsAtMostOneAndChangingALevelResendsEveryTable)
{
    player->unlocks.lists[0][2][1] = 0x04;
    logic->setMaxUnlockLevel(2);
    // 5 is cut to 1. The stored word ends as 0x101 whether the first setter left 0x04 or 0x04 &
    // 0x303 = 0, since both become 0x101 under the new limits.
    logic->setMinUnlockLevel(5);
    EXPECT_EQ(logic->getMinUnlockLevel(), 1);
    EXPECT_EQ(player->unlocks.lists[0][2][1], 0x101);
    const auto events = sent<UnlockEvent>();
    // One resend for each of the two setter calls.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back()->getKind(), 1);
    EXPECT_EQ(events.back()->getTables().lists[0][2][1], 0x01); // the low byte travels
}

TEST_F(UnlocksTest, ARankedServerKeepsItsLevelsAndTablesUnclamped)
{
    // Ranked has to be on before the setters run, since it is what makes them leave the levels at
    // 0 and -1.
    setRanked(true);
    logic->setMinUnlockLevel(1);
    logic->setMaxUnlockLevel(2);
    EXPECT_EQ(logic->getMinUnlockLevel(), 0);
    EXPECT_EQ(logic->getMaxUnlockLevel(), -1);
    world::PlayerUnlockTables tables;
    // Unranked, a highest level of -1 would cut this word to 0x34.
    tables.lists[0][0][0] = 0x1234;
    logic->applyUnlockLimits(player, tables, true);
    EXPECT_EQ(player->unlocks.lists[0][0][0], 0x1234);
    // The single event comes from applyUnlockLimits, whose last argument asks for sending; the
    // refused setters sent none.
    EXPECT_EQ(sent<UnlockEvent>().size(), 1u);
}

TEST_F(UnlocksTest, FieldUnlockPointsAreEarnedOnARankedServerOnly)
{
    logic->giveFieldUnlock(player);
    EXPECT_EQ(player->unlockCounter, 0);
    EXPECT_TRUE(sent<FieldUnlockEvent>().empty());

    setRanked(true);
    logic->giveFieldUnlock(player);
    logic->giveFieldUnlock(player);
    EXPECT_EQ(player->unlockCounter, 2);
    auto events = sent<FieldUnlockEvent>();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back()->getKind(), 0);
    EXPECT_EQ(events.back()->getUnlockValue(), 2);

    // A kit with an unlock at 255 earns nothing.
    player->unlockLevels[1][1][2] = 255;
    logic->giveFieldUnlock(player);
    EXPECT_EQ(player->unlockCounter, 2);

    logic->resetFieldUnlocks(player);
    EXPECT_EQ(player->unlockCounter, 0);
    events = sent<FieldUnlockEvent>();
    EXPECT_EQ(events.back()->getUnlockValue(), 0);
}

TEST_F(UnlocksTest, SpendingAPointRaisesTheUnlockOnOneKitOrOnAllFourForTypesTwoAndThree)
{
    // No points: nothing.
    logic->useFieldUnlock(player, 1, 2);
    EXPECT_EQ(player->unlockLevels[1][1][2], 0);
    EXPECT_TRUE(sent<FieldUnlockEvent>().empty());

    player->unlockCounter = 2;
    player->unlockLevels[1][1][2] = 3; // team 1
    player->unlockLevels[1][0][2] = 5; // team 2
    // The level of the named kit is raised and then written to the other three: they go from 0 to
    // 4, not to 1. The server is not ranked here, so spending a point does not depend on that,
    // unlike earning one.
    logic->useFieldUnlock(player, 1, 2);
    EXPECT_EQ(player->unlockCounter, 1);
    for (int kit = 0; kit < 4; ++kit) {
        SCOPED_TRACE(kit);
        EXPECT_EQ(player->unlockLevels[kit][1][2], 4);
        EXPECT_EQ(player->unlockLevels[kit][0][2], 6);
        EXPECT_EQ(player->fieldLevels[kit][1][2], 4);
    }
    ASSERT_EQ(sent<UnlockEvent>().size(), 1u);
    EXPECT_EQ(sent<UnlockEvent>()[0]->getKind(), 2);
    const auto events = sent<FieldUnlockEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->getKind(), 1);
    // The value is the number of points left, 2 - 1.
    EXPECT_EQ(events[0]->getUnlockValue(), 1);
    EXPECT_EQ(events[0]->getBranch(), 1);
    EXPECT_EQ(events[0]->getType(), 2);

    // Type 0 raises only the kit named.
    logic->useFieldUnlock(player, 3, 0);
    EXPECT_EQ(player->unlockLevels[3][1][0], 1);
    EXPECT_EQ(player->unlockLevels[2][1][0], 0);
    EXPECT_EQ(player->unlockCounter, 0);
}

TEST_F(UnlocksTest, AFieldUnlockAtTheLimitOrOutsideThePlayersTablesIsRefused)
{
    // Points are at hand, so a refusal cannot come from an empty counter.
    player->unlockCounter = 5;
    player->fieldLevels[0][1][1] = 1; // the server's limit is 1
    logic->useFieldUnlock(player, 0, 1);
    EXPECT_EQ(player->unlockCounter, 5);
    // Kits and types both run from 0 to 3 here; these are the values just outside.
    for (auto [kit, type] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 4}, std::pair{0, -1}}) {
        logic->useFieldUnlock(player, kit, type);
        EXPECT_EQ(player->unlockCounter, 5) << kit << " " << type;
    }
    EXPECT_TRUE(sent<FieldUnlockEvent>().empty());
}

} // namespace
} // namespace game::test
