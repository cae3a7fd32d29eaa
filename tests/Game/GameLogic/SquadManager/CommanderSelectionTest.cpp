// Commander selection on the engine's test clock: the offer 15.0 s after
// the first application goes to the best-ranked applicant, a decline passes
// it on, an acceptance tells the others, a resignation brings the next
// offer 10.0 s later; a commander belongs to no squad; applications while
// barred and declines by anyone but the offered player change nothing.

#include "SquadTestSupport.h"

#include "Game/Common/SquadEvents.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace game;
using squadtest::SquadWorld;
using NoticeWords = std::vector<std::int32_t>;

class CommanderSelectionTest : public ::testing::Test {
protected:
    CommanderSelectionTest()
    {
        w.add(1, 1).rank = 3;
        w.add(2, 1).rank = 5;
        w.add(3, 1).rank = 1;
    }
    SquadManager& squads() { return w.squads(); }
    SquadWorld w;
};

TEST_F(CommanderSelectionTest, TheBestRankedApplicantIsOfferedCommandAfterTheDelay)
{
    ASSERT_TRUE(squads().applyForCommander(1, 1));
    ASSERT_TRUE(squads().applyForCommander(2, 1));
    w.advance(14.9f);
    EXPECT_TRUE(w.server.notices(35).empty());
    w.advance(0.2f);
    EXPECT_EQ(w.noticesTo(2, 35), NoticeWords{2});
    EXPECT_TRUE(w.noticesTo(1, 35).empty());

    // A decline offers it to the other.
    ASSERT_TRUE(squads().offerCommand(1, 2));
    EXPECT_EQ(w.noticesTo(1, 35), NoticeWords{1});

    // The second applies meanwhile; the first accepts; the rest hear of it.
    ASSERT_TRUE(squads().applyForCommander(3, 1));
    w.server.sent.clear();
    ASSERT_TRUE(squads().acceptCommand(1, 1));
    EXPECT_EQ(squads().getCommander(1), 1);
    EXPECT_TRUE(w.owned[0]->isCommander());
    EXPECT_EQ(w.noticesTo(3, 34), NoticeWords{-1});
    EXPECT_TRUE(w.noticesTo(1, 34).empty());
    EXPECT_EQ(w.noticesTo(-1, 33), NoticeWords{1});
    EXPECT_NE(std::find(w.localNotices.begin(), w.localNotices.end(), "33 1"), w.localNotices.end());
    ASSERT_EQ(w.server.events(CommanderEvent::kTypeId).size(), 1u);
    EXPECT_NE(std::find(w.scripts.events.begin(), w.scripts.events.end(), "10 1 -1 1"), w.scripts.events.end());
}

TEST_F(CommanderSelectionTest, AfterAResignationTheNextOfferComesTenSecondsLater)
{
    ASSERT_TRUE(squads().assignCommander(1, 1));
    ASSERT_TRUE(squads().applyForCommander(2, 1));
    w.server.sent.clear();
    ASSERT_TRUE(squads().resignCommander(1));
    EXPECT_EQ(w.noticesTo(-1, 37), NoticeWords{1});
    EXPECT_EQ(squads().getCommander(1), -1);
    EXPECT_FALSE(w.owned[0]->isCommander());
    // The application's own 15 s event came earlier; the resignation queued
    // the 10 s one.
    w.advance(9.9f);
    EXPECT_TRUE(w.server.notices(35).empty());
    w.advance(0.2f);
    EXPECT_EQ(w.noticesTo(2, 35), NoticeWords{2});
    EXPECT_FALSE(squads().resignCommander(1));
}

TEST_F(CommanderSelectionTest, ACommanderBelongsToNoSquad)
{
    ASSERT_TRUE(squads().joinSquad(1, 3, 2));
    ASSERT_TRUE(squads().leaveSquad(1, 3, 2, false));
    ASSERT_TRUE(squads().getSquad(1, 0)->hasMember(2));
    ASSERT_TRUE(squads().joinSquad(1, 4, 1));
    ASSERT_TRUE(squads().joinSquad(1, 4, 2));
    ASSERT_TRUE(squads().assignCommander(1, 2));
    EXPECT_FALSE(squads().getSquad(1, 4)->hasMember(2));
    EXPECT_FALSE(squads().getSquad(1, 0)->hasMember(2));
    EXPECT_EQ(w.owned[1]->getSquadId(), 0);
    // Command is one per team, for a player of that team.
    EXPECT_TRUE(squads().assignCommander(1, 2));
    EXPECT_FALSE(squads().assignCommander(1, 3));
    w.add(9, 2);
    EXPECT_FALSE(squads().assignCommander(2, 3));
    EXPECT_TRUE(squads().assignCommander(2, 9));
}

TEST_F(CommanderSelectionTest, RefusedApplicationsAndDeclinesChangeNothing)
{
    // Barred for 5 minutes after losing command.
    w.owned[0]->barMinutes = 5.0;
    EXPECT_FALSE(squads().applyForCommander(1, 1));
    ASSERT_TRUE(squads().applyForCommander(2, 1));
    ASSERT_TRUE(squads().applyForCommander(3, 1));
    w.advance(15.1f);
    ASSERT_EQ(w.noticesTo(2, 35), NoticeWords{2});
    w.server.sent.clear();
    // Only the offered player can decline or accept.
    EXPECT_FALSE(squads().offerCommand(1, 3));
    EXPECT_FALSE(squads().acceptCommand(1, 3));
    EXPECT_TRUE(w.server.sent.empty());
    EXPECT_EQ(squads().getCommander(1), -1);
    EXPECT_TRUE(squads().acceptCommand(1, 2));
    // Leaving the applicants while holding the offer passes it on.
    ASSERT_TRUE(squads().applyForCommander(3, 1));
    ASSERT_TRUE(squads().resignCommander(1));
    w.advance(10.1f);
    EXPECT_EQ(w.noticesTo(3, 35), NoticeWords{3});
    w.server.sent.clear();
    w.add(4, 1).rank = 9;
    ASSERT_TRUE(squads().applyForCommander(4, 1));
    squads().removeCommanderApplicant(1, 3);
    EXPECT_EQ(w.noticesTo(4, 35), NoticeWords{4});
}

} // namespace
