// The game server's squad manager: joining (full, private, invited, dead,
// man down), founding by renaming, leaving and the lead passing on, the
// notices with their payloads, the script events, privacy, invitations,
// the state a joining client is sent, orders and their notices, the round
// reset and the squad bar.

#include "SquadTestSupport.h"

#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "Game/GameLogic/ClientGameLogic.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace game;
using squadtest::SquadWorld;
using Words = std::vector<std::int32_t>;

// Every test gets players 1 to 8 on team 1 and player 20 on team 2, with a fresh squad manager
// published through the globals. As SquadWorld sets and clears those globals, two such worlds must
// not be alive at once.
class SquadManagerTest : public ::testing::Test {
protected:
    SquadManagerTest()
    {
        // These eight go in first and in order, because player(index) finds a player by position
        // in w.owned. Player 20 lands at position 8 and is not reachable as player(20).
        for (int i = 1; i <= 8; ++i)
            w.add(i, 1);
        w.add(20, 2);
    }
    SquadManager& squads() { return w.squads(); }
    // Empties the three recordings but leaves squads, players and orders alone, so that counts
    // made afterwards concern only the calls that follow.
    void clearRecords()
    {
        w.server.sent.clear();
        w.scripts.events.clear();
        w.localNotices.clear();
    }
    // Holds for indices 1 to 8 only: player(7) is owned[6], and a larger number would not match
    // the player's own index.
    squadtest::SquadPlayer& player(int index) { return *w.owned[static_cast<std::size_t>(index - 1)]; }

    SquadWorld w;
};

TEST_F(SquadManagerTest, SquadsStartNamedAndEmptyForBothTeams)
{
    for (int team : {1, 2}) {
        // The first squad id is 0 for a real team, while team 3 below gives -1, so 0 must not be
        // read as a failure.
        EXPECT_EQ(squads().getFirstSquadId(team), 0);
        for (int id = 0; id < kSquadsPerTeam; ++id) {
            Squad* s = squads().getSquad(team, id);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getName(), kSquadNames[id]);
            EXPECT_EQ(s->getLeader(), -1);
            EXPECT_TRUE(s->getMembers().empty());
        }
    }
    EXPECT_EQ(std::string(kSquadNames[7]), "Gamma");
    // The name table is longer than a team's list of squads: index 26 has a name, yet squad id 10
    // already gives null.
    EXPECT_EQ(std::string(kSquadNames[26]), "Zulu");
    EXPECT_EQ(squads().getSquad(3, 1), nullptr);
    EXPECT_EQ(squads().getSquad(1, 10), nullptr);
    EXPECT_EQ(squads().getFirstSquadId(3), -1);
}

TEST_F(SquadManagerTest, TheSeventhJoinerHearsTheSquadIsFull)
{
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(squads().joinSquad(1, 4, i)) << i;
    // The first to join an empty squad leads it, here player 1.
    EXPECT_EQ(squads().getSquadLeader(1, 4), 1);
    clearRecords();
    EXPECT_FALSE(squads().joinSquad(1, 4, 7));
    // Notice 11 carries the id of the full squad, 4, and goes to the refused player, who stays in
    // squad 0.
    EXPECT_EQ(w.noticesTo(7, 11), Words{4});
    EXPECT_EQ(player(7).getSquadId(), 0);
    EXPECT_EQ(squads().getSquad(1, 4)->getMembers().size(), 6u);
    // Each join told every member, the newcomer included.
    EXPECT_TRUE(w.server.notices(22).empty());
}

TEST_F(SquadManagerTest, WhoMayJoinAtAll)
{
    // A human who has died must be alive; an AI player need not be; nobody
    // joins while man down, into another team's squad or a missing one.
    player(1).alive = false;
    player(1).deaths = 1;
    // Dead with one death on record, a human is turned away. Player 2 below is dead with three
    // deaths and still gets in, because he is marked as AI.
    EXPECT_FALSE(squads().joinSquad(1, 2, 1));
    player(2).alive = false;
    player(2).deaths = 3;
    player(2).ai = true;
    EXPECT_TRUE(squads().joinSquad(1, 2, 2));
    player(3).manDown = true;
    EXPECT_FALSE(squads().joinSquad(1, 2, 3));
    // Player 4 is on team 1, so team 2's squad refuses him. The next two calls fail on a squad id
    // out of range and on a player index that nobody has.
    EXPECT_FALSE(squads().joinSquad(2, 2, 4));
    EXPECT_FALSE(squads().joinSquad(1, 10, 4));
    EXPECT_FALSE(squads().joinSquad(1, 2, 99));
    // Squad 0 only collects those who left a squad: joining it would make
    // a leader of nobody's squad.
    EXPECT_FALSE(squads().joinSquad(1, 0, 4));
    EXPECT_FALSE(player(4).isSquadLeader());
    EXPECT_EQ(squads().getSquadLeader(1, 0), -1);
    // Of all the attempts above only the AI player's succeeded, so the squad holds him alone and
    // no refusal left a half-made membership.
    EXPECT_EQ(squads().getSquad(1, 2)->getMembers(), (std::set<int>{2}));
}

TEST_F(SquadManagerTest, APrivateSquadTakesTheInvitedOrNobodyWhileItHasMembers)
{
    // Joining a private squad while it is empty makes the joiner leader.
    ASSERT_TRUE(squads().setSquadPrivate(1, 3, true, false));
    // The private mark alone does not keep player 2 out, since an empty squad has no leader who
    // could invite him.
    ASSERT_TRUE(squads().joinSquad(1, 3, 2));
    EXPECT_EQ(squads().getSquadLeader(1, 3), 2);
    EXPECT_TRUE(player(2).isSquadLeader());
    clearRecords();
    EXPECT_FALSE(squads().joinSquad(1, 3, 5));
    // A refusal tells both sides: the leader hears who knocked (notice 17, player 5), and the
    // joiner hears which squad turned him away (notice 12, squad 3).
    EXPECT_EQ(w.noticesTo(2, 17), Words{5});
    EXPECT_EQ(w.noticesTo(5, 12), Words{3});
    // The invitation lets him in and is used up.
    ASSERT_TRUE(squads().invite(1, 3, 5, true, false));
    EXPECT_EQ(w.noticesTo(5, 16), Words{3});
    EXPECT_TRUE(squads().joinSquad(1, 3, 5));
    // The invitation has to be cleared by the join; otherwise a player who left later could come
    // back into the private squad without being asked again.
    EXPECT_FALSE(player(5).isInvitedToSquad(3));
    // Invitations only within the team.
    EXPECT_FALSE(squads().invite(1, 3, 20, true, false));
    // Squad 0 cannot be made private, in keeping with its role as the place for players without a
    // squad.
    EXPECT_FALSE(squads().setSquadPrivate(1, 0, true, false));
}

TEST_F(SquadManagerTest, FoundingByRenamingChecksTheNameInAnyCase)
{
    // Renaming an empty squad also puts the player who renames it into it, which is why player 1
    // leads squad 5 without a call to joinSquad.
    ASSERT_TRUE(squads().changeSquadName(1, 5, 1, "Wolves", false));
    EXPECT_EQ(squads().getSquad(1, 5)->getName(), "Wolves");
    EXPECT_EQ(squads().getSquadLeader(1, 5), 1);
    EXPECT_EQ(w.noticesTo(1, 14), Words{5});
    ASSERT_EQ(w.server.events(ChangeSquadNameEvent::kTypeId).size(), 1u);
    clearRecords();
    EXPECT_FALSE(squads().changeSquadName(1, 3, 2, "wOLVES", false));
    // Notice 15 carries 5, the squad that already holds the name, and not 3, the squad that was to
    // be renamed.
    EXPECT_EQ(w.noticesTo(2, 15), Words{5});
    EXPECT_EQ(squads().getSquad(1, 3)->getName(), "Charlie");
    // The other team may use it; squad 0 and a squad with members may not
    // be renamed.
    w.add(21, 2);
    EXPECT_TRUE(squads().changeSquadName(2, 3, 20, "Wolves", false));
    EXPECT_FALSE(squads().changeSquadName(1, 0, 2, "Zero", false));
    // Squad 5 has player 1 in it, so player 2 cannot rename it even though the name "Taken" is
    // free.
    EXPECT_FALSE(squads().changeSquadName(1, 5, 2, "Taken", false));
    // A client's copy renames without any further word.
    clearRecords();
    // With the last argument true only the name is set: no event goes out and player 2 does not
    // become a member, unlike the server's call at the top of the test.
    EXPECT_TRUE(squads().changeSquadName(1, 6, 2, "Quiet", true));
    EXPECT_EQ(squads().getSquad(1, 6)->getName(), "Quiet");
    EXPECT_TRUE(w.server.sent.empty());
    EXPECT_TRUE(squads().getSquad(1, 6)->getMembers().empty());
}

TEST_F(SquadManagerTest, LeavingPassesTheLeadAndTheLastOneResetsTheSquad)
{
    // Player 3 joins first and so leads. This order makes the leader differ from the lowest index,
    // so the handover below can be told from one that merely keeps join order.
    for (int i : {3, 1, 2})
        ASSERT_TRUE(squads().joinSquad(1, 2, i));
    ASSERT_EQ(squads().getSquadLeader(1, 2), 3);
    ASSERT_TRUE(squads().setSquadPrivate(1, 2, true, false));
    SquadOrder order;
    order.typeCode = 5;
    squads().setCommanderOrder(1, 2, order, false);
    ASSERT_NE(squads().getSquad(1, 2)->getCommanderOrder(), nullptr);
    clearRecords();

    // The leader leaves: the lowest index leads.
    ASSERT_TRUE(squads().leaveSquad(1, 2, 3, false));
    EXPECT_EQ(squads().getSquadLeader(1, 2), 1);
    EXPECT_TRUE(player(1).isSquadLeader());
    EXPECT_FALSE(player(3).isSquadLeader());
    EXPECT_EQ(player(3).getSquadId(), 0);
    EXPECT_TRUE(squads().getSquad(1, 0)->hasMember(3));
    // The leaver is told as well as those who stay, and each gets the leaver's index, 3. The
    // notice about the new leader goes on to carry 1.
    for (int to : {1, 2, 3})
        EXPECT_EQ(w.noticesTo(to, 21), Words{3}) << to;
    for (int to : {1, 2})
        EXPECT_EQ(w.noticesTo(to, 24), Words{1}) << to;
    // One leader event is enough for the change from 3 to 1; the events of the earlier joins were
    // dropped by clearRecords.
    EXPECT_EQ(w.server.events(SetSquadLeaderEvent::kTypeId).size(), 1u);
    // A new leader drops the squad's orders.
    EXPECT_EQ(squads().getSquad(1, 2)->getCommanderOrder(), nullptr);
    // Script events are recorded as text, the id first and then its integers. "9 3 2 0" is player
    // 3 going from squad 2 to squad 0, and "11 2 3 1" is squad 2's lead going from player 3 to
    // player 1.
    EXPECT_NE(std::find(w.scripts.events.begin(), w.scripts.events.end(), "9 3 2 0"), w.scripts.events.end());
    EXPECT_NE(std::find(w.scripts.events.begin(), w.scripts.events.end(), "11 2 3 1"), w.scripts.events.end());

    // A kick: notice 20 and the invitation withdrawn.
    player(2).invites = 1u << 2;
    clearRecords();
    ASSERT_TRUE(squads().leaveSquad(1, 2, 2, true));
    EXPECT_EQ(w.noticesTo(2, 20), Words{2});
    EXPECT_FALSE(player(2).isInvitedToSquad(2));

    // The last member: public again, without leader or orders.
    squads().setSquadLeaderOrder(1, 2, order, false);
    ASSERT_TRUE(squads().leaveSquad(1, 2, 1, false));
    Squad* s = squads().getSquad(1, 2);
    EXPECT_FALSE(s->isPrivate());
    EXPECT_EQ(s->getLeader(), -1);
    EXPECT_EQ(s->getSquadLeaderOrder(), nullptr);
    // Player 1 is no longer a member, so leaving a second time fails and changes nothing.
    EXPECT_FALSE(squads().leaveSquad(1, 2, 1, false));
}

TEST_F(SquadManagerTest, JoiningTellsEveryMemberTheJoinerAndTheBar)
{
    ASSERT_TRUE(squads().joinSquad(1, 1, 4));
    clearRecords();
    ASSERT_TRUE(squads().joinSquad(1, 1, 6));
    EXPECT_EQ(w.noticesTo(4, 22), Words{6});
    EXPECT_EQ(w.noticesTo(6, 22), Words{6});
    // Not ranked: the bar is off (-1.0) for everyone.
    const auto bars = w.server.notices(86);
    // With the bar off each of the two members gets a single notice, where a ranked server sends
    // two to each member.
    ASSERT_EQ(bars.size(), 2u);
    for (const auto& b : bars) {
        EXPECT_EQ(b.words.front(), 0);
        EXPECT_EQ(b.barValue, -1.0);
    }
    // Player 6 came from squad 0 into squad 1. Comparing the whole list also shows that no leader
    // event was raised, since player 4 keeps the lead.
    EXPECT_EQ(w.scripts.events, std::vector<std::string>{"9 6 0 1"});
}

TEST(SquadBarTest, ARankedServersBarIsSentAndFillsUp)
{
    // The fixture's world is unranked, so this test builds its own, in which both the internet and
    // ranked settings are on.
    SquadWorld w(true);
    w.add(1, 1);
    w.add(2, 1);
    SquadManager& squads = w.squads();
    ASSERT_TRUE(squads.joinSquad(1, 6, 1));
    w.server.sent.clear();
    ASSERT_TRUE(squads.joinSquad(1, 6, 2));
    // Each member gets {1, value}, then {0, maximum}: 12 bytes each.
    for (int member : {1, 2}) {
        // Picks out one member's bar notices in the order they were sent, because the recording
        // mixes those of both members.
        std::vector<squadtest::Sent> bars;
        for (const auto& n : w.server.notices(86))
            if (n.to == member)
                bars.push_back(n);
        ASSERT_EQ(bars.size(), 2u) << member;
        EXPECT_EQ(bars[0].words.front(), 1);
        EXPECT_EQ(bars[0].barValue, 0.0);
        EXPECT_EQ(bars[1].words.front(), 0);
        EXPECT_EQ(bars[1].barValue, 100.0);
    }
    w.server.sent.clear();
    w.scripts.events.clear();
    Squad* s = squads.getSquad(1, 6);
    // 60 is below the maximum of 100 and stays. Adding 45 gives 105, which reaches the maximum, so
    // the bar falls back to 0 and script event 12 is raised for team 1, squad 6.
    s->addToSquadBar(60.0);
    EXPECT_EQ(s->getSquadBar(), 60.0);
    s->addToSquadBar(45.0);
    EXPECT_EQ(s->getSquadBar(), 0.0);
    EXPECT_EQ(w.scripts.events, std::vector<std::string>{"12 1 6"});
    const auto after = w.server.notices(86);
    // Three values go to two members each: 60 at entries 0 and 1, 105 at 2 and 3, and 0 at 4 and
    // 5. The overfull 105 is sent before the reset.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[2].barValue, 105.0);
    EXPECT_EQ(after[5].barValue, 0.0);
}

TEST_F(SquadManagerTest, ACommanderWhoJoinsASquadStopsCommanding)
{
    ASSERT_TRUE(squads().assignCommander(1, 5));
    ASSERT_TRUE(player(5).isCommander());
    clearRecords();
    ASSERT_TRUE(squads().joinSquad(1, 2, 5));
    EXPECT_FALSE(player(5).isCommander());
    EXPECT_EQ(squads().getCommander(1), -1);
    EXPECT_EQ(squads().getSquadLeader(1, 2), 5);
    const auto commanderEvents = w.server.events(CommanderEvent::kTypeId);
    // Joining the squad gives up command through one event, without a separate call to
    // assignCommander.
    ASSERT_EQ(commanderEvents.size(), 1u);
    // The search allows for the other script events that the join raises. The three integers are
    // the team, the old commander 5 and the new one, -1 for nobody.
    EXPECT_NE(std::find(w.scripts.events.begin(), w.scripts.events.end(), "10 1 5 -1"), w.scripts.events.end());
}

TEST_F(SquadManagerTest, OrdersReachWhomTheyConcern)
{
    for (int i : {1, 2, 3})
        ASSERT_TRUE(squads().joinSquad(1, 4, i));
    // The commander is player 7, outside the squad, so the notices to him can be told apart from
    // those to its members.
    ASSERT_TRUE(squads().assignCommander(1, 7));
    clearRecords();
    SquadOrder order;
    order.typeCode = 6;
    squads().setCommanderOrder(1, 4, order, false);
    // A commander's order reaches the leader as notice 28 and the other members as 23; the leader
    // must not get both.
    EXPECT_EQ(w.noticesTo(1, 28), Words{4});
    EXPECT_EQ(w.noticesTo(2, 23), Words{4});
    EXPECT_EQ(w.noticesTo(3, 23), Words{4});
    EXPECT_TRUE(w.noticesTo(1, 23).empty());
    squads().setSquadLeaderOrder(1, 4, order, false);
    // For the leader's own order the commander hears 27, and all three members hear 26, the leader
    // included.
    EXPECT_EQ(w.noticesTo(7, 27), Words{4});
    for (int to : {1, 2, 3})
        EXPECT_EQ(w.noticesTo(to, 26), Words{4});
    SquadOrder marker;
    // For a marker the type code is also its slot, so this one is stored in slot 2. Notice 30
    // gives the leader that number, and notice 29 carries the squad and the slot.
    marker.typeCode = 2;
    squads().setCommanderMarker(1, 4, marker, false);
    EXPECT_EQ(w.noticesTo(1, 30), Words{2});
    ASSERT_EQ(w.server.notices(29).size(), 1u);
    EXPECT_EQ(w.server.notices(29)[0].words, (Words{4, 2}));
    // One event for each order given so far: the commander's, the leader's and the marker.
    EXPECT_EQ(w.server.events(IssueSquadOrderEvent::kTypeId).size(), 3u);
    Squad* s = squads().getSquad(1, 4);
    EXPECT_NE(s->getCommanderMarker(2), nullptr);
    EXPECT_EQ(s->getCommanderMarker(9), nullptr) << "slot clamped to the empty slot 3";
    marker.typeCode = 3;
    squads().setCommanderMarker(1, 4, marker, false);
    // Slot 9 is clamped to 3, so now that slot 3 is filled both lookups return the same marker.
    EXPECT_EQ(s->getCommanderMarker(9), s->getCommanderMarker(3));
    EXPECT_NE(s->getCommanderMarker(3), nullptr);
    // A marker slot beyond 3 is refused; squad 0 takes no order.
    marker.typeCode = 4;
    squads().setCommanderMarker(1, 4, marker, false);
    squads().setCommanderOrder(1, 0, order, false);
    EXPECT_EQ(squads().getSquad(1, 0)->getCommanderOrder(), nullptr);

    // Acceptance: accepting keeps it, dropping removes it, dropping an
    // absent order changes nothing.
    ASSERT_TRUE(squads().setOrderAccepted(1, 4, true, SOKCommander, 0, false));
    EXPECT_TRUE(s->isOrderAccepted(0, SOKCommander));
    ASSERT_TRUE(squads().setOrderAccepted(1, 4, false, SOKCommanderMarker, 2, false));
    EXPECT_EQ(s->getCommanderMarker(2), nullptr);
    // Dropping the marker again still returns true: the result tells that the squad takes orders,
    // not that something was removed. Squad 0 below gives false.
    ASSERT_TRUE(squads().setOrderAccepted(1, 4, false, SOKCommanderMarker, 2, false));
    EXPECT_EQ(s->getCommanderMarker(2), nullptr);
    EXPECT_FALSE(squads().setOrderAccepted(1, 0, true, SOKCommander, 0, false));

    // A round reset drops the orders and keeps leaders and members.
    squads().reset();
    EXPECT_EQ(s->getCommanderOrder(), nullptr);
    EXPECT_EQ(s->getSquadLeaderOrder(), nullptr);
    EXPECT_EQ(s->getLeader(), 1);
    EXPECT_EQ(s->getMembers().size(), 3u);
    // Only the commander loses his post in the reset; the squad's leader and its three members
    // stay.
    EXPECT_EQ(squads().getCommander(1), -1);
}

TEST_F(SquadManagerTest, TheGameLogicsRoundResetResetsTheSquads)
{
    ASSERT_TRUE(squads().joinSquad(1, 5, 2));
    ASSERT_TRUE(squads().assignCommander(1, 3));
    SquadOrder order;
    squads().setSquadLeaderOrder(1, 5, order, false);
    // A game logic resets its round when it is made.
    auto* logic = new ClientGameLogic();
    logic->release();
    EXPECT_EQ(squads().getCommander(1), -1);
    EXPECT_EQ(squads().getSquad(1, 5)->getSquadLeaderOrder(), nullptr);
    EXPECT_EQ(squads().getSquadLeader(1, 5), 2);
}

TEST_F(SquadManagerTest, AJoiningClientLearnsTheSquadsThatDiffer)
{
    ASSERT_TRUE(squads().changeSquadName(1, 2, 1, "Ravens", false));
    ASSERT_TRUE(squads().setSquadPrivate(1, 2, true, false));
    ASSERT_TRUE(squads().setSquadPrivate(2, 7, true, false));
    clearRecords();
    squads().sendSquadState(8);
    // Only what differs from a fresh squad is sent: a name and a private mark for squad 2 of team
    // 1, then a private mark for squad 7 of team 2. The client hears of both teams.
    ASSERT_EQ(w.server.sent.size(), 3u);
    EXPECT_EQ(w.server.sent[0].typeId, ChangeSquadNameEvent::kTypeId);
    EXPECT_EQ(w.server.sent[1].typeId, SetPrivateSquadEvent::kTypeId);
    EXPECT_EQ(w.server.sent[2].typeId, SetPrivateSquadEvent::kTypeId);
    for (const auto& s : w.server.sent)
        EXPECT_EQ(s.to, 8);
}

TEST_F(SquadManagerTest, ANewLeaderIsAHumanWhenOneIsLeft)
{
    player(2).ai = true;
    for (int i : {1, 2, 3})
        ASSERT_TRUE(squads().joinSquad(1, 8, i));
    // The last argument is the player to pass over. That leaves the AI player 2 and the human 3,
    // and the human wins despite his higher index.
    EXPECT_TRUE(squads().chooseNewSquadLeader(1, 8, 1));
    EXPECT_EQ(squads().getSquadLeader(1, 8), 3);
    ASSERT_TRUE(squads().leaveSquad(1, 8, 3, false));
    // With player 3 gone and player 1 passed over only the AI player remains, and he is taken
    // rather than leaving the choice without result.
    EXPECT_TRUE(squads().chooseNewSquadLeader(1, 8, 1));
    EXPECT_EQ(squads().getSquadLeader(1, 8), 2);
    // Nobody is in squad 9, so there is no one to choose and the call fails.
    EXPECT_FALSE(squads().chooseNewSquadLeader(1, 9, -1));
}

} // namespace
