// The rank, unlock, kick and round events: their layouts after the type id,
// what a client does with them, what the game server ignores, the events
// that carry themselves out where they are built, and the unlock branch's
// text forms.

#include "RoundEventTestSupport.h"

#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/UnlockBranch.h"
#include "Game/Common/ServerInfo.h"
#include "IO/Console/ConsoleTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace game;
using eventtest::as;

// Gives each test a fresh world, so the phase starts at -1, there is no local player and the
// notices are empty. The game server stays unpublished until a test asks for it. ServerInfo is a
// shared instance outside the world and keeps its values from one test to the next.
class RoundEventsTest : public ::testing::Test {
protected:
    eventtest::EventWorld world;
};

// Numbers the 56 entries in order and repeats the number in the second byte, so a lost, swapped or
// uncut entry shows. Entry 55, lists[1][6][3], holds 0x3737 and should arrive as 55.
world::PlayerUnlockTables sampleTables()
{
    world::PlayerUnlockTables t;
    int n = 0;
    for (auto& list : t.lists)
        for (auto& record : list)
            for (std::int32_t& v : record)
            {
                v = 0x100 * n + n; // the low byte travels
                ++n;
            }
    return t;
}

// Each block sends one event through a pair of streams and checks the exact field bits as well as
// the values, so a changed width fails even when both directions agree on it. roundTrip takes over
// the new event's reference, so nothing is released here.
TEST_F(RoundEventsTest, LayoutsRoundTripFieldForField)
{
    {
        auto t = eventtest::roundTrip(new RankEvent(1, -1, -5, 200));
        // Kind, rank, score and player index, 49 bits in all. Player 200 needs the full 8 bits,
        // and score -5 must keep its sign.
        EXPECT_EQ(t->fieldBits, 2u + 7 + 32 + 8);
        auto* e = as<RankEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getKind(), 1);
        EXPECT_EQ(e->getRank(), -1);
        EXPECT_EQ(e->getScore(), -5);
        EXPECT_EQ(e->getPlayerIndex(), 200);
    }
    {
        // The highest rank that can be sent.
        auto t = eventtest::roundTrip(new RankEvent(1, 99, 7, 3));
        ASSERT_NE(t->received, nullptr);
        EXPECT_EQ(as<RankEvent>(t->received)->getRank(), 99);
    }
    {
        auto t = eventtest::roundTrip(new UnlockEvent(2, 9, sampleTables()));
        // Kind, player index and 56 table entries of 8 bits each: 458 bits.
        EXPECT_EQ(t->fieldBits, 2u + 8 + 56 * 8);
        auto* e = as<UnlockEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getKind(), 2);
        EXPECT_EQ(e->getPlayerIndex(), 9);
        EXPECT_EQ(e->getTables().lists[0][0][1], 1);
        EXPECT_EQ(e->getTables().lists[1][6][3], 55);
        // Values travel as their low 8 bits, whatever the lists hold.
        world::PlayerUnlockTables big;
        big.lists[1][2][3] = 0x1234;
        auto u = eventtest::roundTrip(new UnlockEvent(1, 0, big));
        EXPECT_EQ(u->fieldBits, 2u + 8 + 448);
        ASSERT_NE(u->received, nullptr);
        EXPECT_EQ(as<UnlockEvent>(u->received)->getTables().lists[1][2][3], 0x34);
    }
    {
        auto t = eventtest::roundTrip(new KickBanEvent(17, true, 0));
        EXPECT_EQ(t->fieldBits, 8u + 1 + 8);
        auto* e = as<KickBanEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getPlayerIndex(), 17);
        EXPECT_TRUE(e->isBan());
        EXPECT_EQ(e->getValue(), 0);
    }
    // Players needed takes 8 bits, and -1 must come back as -1, not as 255. The bits add up to 72
    // with nothing for the third argument, so that flag does not travel.
    for (int needed : {-1, 0, 12}) {
        auto t = eventtest::roundTrip(new BeginRoundEvent(2, 1800, false, needed));
        EXPECT_EQ(t->fieldBits, 32u + 32 + 8);
        auto* e = as<BeginRoundEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getRoundPhase(), 2);
        EXPECT_EQ(e->getPhaseEndTick(), 1800);
        EXPECT_EQ(e->getPlayersNeeded(), needed);
    }
    {
        auto t = eventtest::roundTrip(new EndOfRoundEvent(2, 1, 3));
        EXPECT_EQ(t->fieldBits, 96u);
        auto* e = as<EndOfRoundEvent>(t->received);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getRoundsLeft(), 2);
        EXPECT_EQ(e->getWinner(), 1);
        EXPECT_EQ(e->getVictoryType(), 3);
    }
}

TEST_F(RoundEventsTest, RankTravelsAsRankPlusOneAndOutOfRangeIsRefused)
{
    // Rank -1 is sent as 0 and 99 as 100.
    for (auto [sent, rank] : {std::pair{0u, -1}, std::pair{100u, 99}}) {
        // The first list holds kind, rank as sent, score and player index; the second holds their
        // widths in bits.
        NetworkEvent* e = eventtest::readFields(RankEvent::kTypeId, {1, sent, 0, 0}, {2, 7, 32, 8});
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(as<RankEvent>(e)->getRank(), rank);
        e->release();
    }
    // A received 101 and a written 100 are range errors.
    EXPECT_EQ(eventtest::readFields(RankEvent::kTypeId, {1, 101, 0, 0}, {2, 7, 32, 8}), nullptr);
    auto* tooHigh = new RankEvent(1, 100, 0, 0);
    // fieldBits leaves the reference with the caller, unlike roundTrip, hence the release below.
    EXPECT_EQ(eventtest::fieldBits(tooHigh), -1);
    tooHigh->release();
    // A stream cut short fails the read.
    EXPECT_EQ(eventtest::readFields(BeginRoundEvent::kTypeId, {1, 2}, {32, 32}), nullptr);
}

// Runs the events through execute directly, without a stream and without a published game server.
TEST_F(RoundEventsTest, ClientExecutesAgainstPlayersLogicAndServerInformation)
{
    auto& p = world.players.add(4, 1);
    auto run = [](NetworkEvent* e) {
        e->execute();
        e->release();
    };
    // Rank: only kind 1 for a known player tells the presentation.
    run(new RankEvent(0, 5, 10, 4));
    run(new RankEvent(2, 5, 10, 4));
    run(new RankEvent(1, 5, 10, 9));
    EXPECT_TRUE(world.notices.notices.empty());
    run(new RankEvent(1, 5, 10, 4));
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].category, 2);
    EXPECT_EQ(world.notices.notices[0].id, 38);
    // The notice carries a void pointer, so the player is first converted to the interface type;
    // the address of the derived object need not be the same.
    EXPECT_EQ(world.notices.notices[0].data, static_cast<world::IPlayer*>(&p));
    world.notices.notices.clear();

    // Unlock values reach the player they name.
    run(new UnlockEvent(1, 9, sampleTables()));
    EXPECT_EQ(p.unlockTablesSet, 0);
    run(new UnlockEvent(1, 4, sampleTables()));
    EXPECT_EQ(p.unlockTablesSet, 1);
    // This event never went through a stream, yet the entry is 55 and not 0x3737: the cut to the
    // low byte does not depend on sending.
    EXPECT_EQ(p.unlockTables.lists[1][6][3], 55);

    // Kick and ban notices name the player index.
    world.notices.wordsToCopy[2] = 1;
    run(new KickBanEvent(9, true, 0));
    EXPECT_TRUE(world.notices.notices.empty());
    run(new KickBanEvent(4, false, 0));
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].id, 77);
    EXPECT_EQ(world.notices.notices[0].words, std::vector<std::int32_t>{4});
    world.notices.notices.clear();

    // The round: a client's game logic takes phase and end tick, the server
    // information the players needed unless -1; the notice comes always.
    ServerInfo::getInstance().setNumPlayersNeededToStart(6);
    run(new BeginRoundEvent(2, 900, false, -1));
    EXPECT_EQ(world.logic.phase, 2);
    EXPECT_EQ(world.logic.endTick, 900);
    EXPECT_EQ(ServerInfo::getInstance().getNumPlayersNeededToStart(), 6);
    run(new BeginRoundEvent(1, 0, false, 3));
    EXPECT_EQ(ServerInfo::getInstance().getNumPlayersNeededToStart(), 3);
    // As a server, phase 3 and the 8 players are not taken over: the phase stays 1 and the number
    // 3. The notice is still posted, which makes three.
    world.logic.server = true;
    run(new BeginRoundEvent(3, 50, false, 8));
    EXPECT_EQ(world.logic.phase, 1);
    EXPECT_EQ(ServerInfo::getInstance().getNumPlayersNeededToStart(), 3);
    ASSERT_EQ(world.notices.notices.size(), 3u);
    for (const auto& n : world.notices.notices)
        EXPECT_EQ(n.id, 81);
    // Put back before the local player is set: on a server with a local player, EndOfRoundEvent
    // already acts when built, before run calls execute.
    world.logic.server = false;

    // The end of the round places the local player's free camera.
    world.players.local = &p;
    run(new EndOfRoundEvent(1, 2, 3));
    ASSERT_EQ(world.logic.placed.size(), 1u);
    EXPECT_EQ(world.logic.placed[0], &p);
}

// Events arriving from a client go through executeFrom, and on the game server these four must
// change nothing. Player 4 exists, so they are not merely dropped for an unknown player.
TEST_F(RoundEventsTest, GameServerIgnoresThemFromClients)
{
    auto& p = world.players.add(4, 1);
    world.publishServer();
    world.logic.server = true;
    // KickBanEvent is left out because with a published server building one for player 4 already
    // posts a notice, as the next test shows.
    for (NetworkEvent* e : std::initializer_list<NetworkEvent*>{
             new RankEvent(1, 5, 10, 4), new UnlockEvent(1, 4, sampleTables()), new BeginRoundEvent(2, 7, false, 3),
             new EndOfRoundEvent(1, 1, 1)}) {
        e->executeFrom(4);
        e->release();
    }
    EXPECT_TRUE(world.notices.notices.empty());
    EXPECT_EQ(p.unlockTablesSet, 0);
    EXPECT_EQ(world.logic.phase, -1);
    EXPECT_TRUE(world.logic.placed.empty());
    EXPECT_TRUE(world.server.sent.empty());
}

TEST_F(RoundEventsTest, BuiltWhereTheyApplyTheyExecuteAtOnce)
{
    auto& p = world.players.add(4, 1);
    // Only builds and releases, so whatever effect is seen comes from the constructor.
    auto build = [](NetworkEvent* e) { e->release(); };
    // No local player: a dedicated server builds them without effect.
    world.logic.server = true;
    build(new RankEvent(1, 5, 10, 4));
    build(new EndOfRoundEvent(1, 1, 1));
    build(new BeginRoundEvent(2, 7, true, -1));
    EXPECT_TRUE(world.notices.notices.empty());
    EXPECT_TRUE(world.logic.placed.empty());
    // A game server with a local player carries them out as it builds them.
    world.players.local = &p;
    build(new RankEvent(1, 5, 10, 4));
    build(new EndOfRoundEvent(1, 1, 1));
    build(new BeginRoundEvent(2, 7, true, -1));
    // Differs from the event before only in the third argument, and just one of the two posts its
    // notice.
    build(new BeginRoundEvent(2, 7, false, -1));
    // One notice for the rank and one for the round; the end of the round shows as the camera
    // placement instead.
    ASSERT_EQ(world.notices.notices.size(), 2u);
    EXPECT_EQ(world.notices.notices[0].id, 38);
    EXPECT_EQ(world.notices.notices[1].id, 81);
    EXPECT_EQ(world.logic.placed.size(), 1u);
    world.notices.notices.clear();
    // The kick notice is posted on the game server for a player it has.
    world.players.local = nullptr;
    build(new KickBanEvent(4, true, 0));
    EXPECT_TRUE(world.notices.notices.empty());
    world.publishServer();
    build(new KickBanEvent(5, true, 0));
    build(new KickBanEvent(4, true, 0));
    ASSERT_EQ(world.notices.notices.size(), 1u);
    EXPECT_EQ(world.notices.notices[0].id, 77);
}

TEST_F(RoundEventsTest, GameServerSendsRoundEventsThroughTheMaker)
{
    world.publishServer();
    sendBeginRoundEventToAll(3, 4500, false, -1);
    ASSERT_EQ(world.server.sent.size(), 1u);
    // The cast itself is unchecked; the type id compared next confirms what was sent.
    auto* e = as<BeginRoundEvent>(world.server.sent[0].event);
    EXPECT_EQ(e->getTypeId(), BeginRoundEvent::kTypeId);
    EXPECT_EQ(e->getRoundPhase(), 3);
    EXPECT_EQ(e->getPhaseEndTick(), 4500);
    EXPECT_EQ(e->getPlayersNeeded(), -1);
}

// Names and values do not mirror each other fully: 7 and -1 are written as None, but None reads
// back as 0, the value of UB_First.
TEST(UnlockBranchTest, TextFormsBothWays)
{
    const std::pair<int, const char*> written[] = {
        {0, "UB_First"}, {1, "UB_Second"}, {2, "UB_Player"}, {3, "UB_SquadLeader"}, {7, "None"}, {-1, "None"}};
    for (auto [value, text] : written)
        EXPECT_EQ(unlockBranchName(value), text) << value;
    const std::pair<const char*, int> read[] = {{"UB_First", 0},      {"UB_Second", 1}, {"UB_Player", 2},
                                                {"UB_SquadLeader", 3}, {"None", 0},      {"ub_player", 0}};
    for (auto [text, value] : read) {
        // Starts at a value no name stands for, so the 0 for None and for the wrongly cased name
        // is seen to be written.
        int v = -5;
        parseUnlockBranch(text, v);
        EXPECT_EQ(v, value) << text;
    }
    // Through the console type the item templates bind.
    registerUnlockBranchConsoleType();
    const io::ConsoleType* type = io::findConsoleType("UnlockBranch");
    ASSERT_NE(type, nullptr);
    int cell[4] = {};
    // The leading blank is skipped.
    EXPECT_TRUE(type->read(*type, " UB_SquadLeader", cell));
    EXPECT_EQ(cell[0], 3);
    std::string out;
    type->write(*type, cell, out);
    EXPECT_EQ(out, "UB_SquadLeader");
    cell[0] = 0;
    // An unknown name is reported with false here, while parseUnlockBranch turns one into 0.
    EXPECT_FALSE(type->read(*type, "Sideways", cell));
    EXPECT_EQ(cell[0], 0);
}

} // namespace
