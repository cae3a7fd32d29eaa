// The AI squads over a scripted squad world: the join rule, orders and
// their acceptance, the formation, marks and escapes, situations, the
// activity coordination and what is refused from outside.

#include "SquadFixtures.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SquadFormation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ai::test {
namespace {

// Puts count bots of side 1 (ids from first) into the game squad and the
// AI's squad of that number, as the game's join reports would.
void fillSquad(SquadFixture& f, int squadNumber, int first, int count, const math::Vec3& at = {})
{
    // Bots stand 2 m apart along x, starting at the given point: three bots from id 10 at the
    // default place are at x 0, 2 and 4. Several tests below rely on these positions for their
    // distances.
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        f.world.addPlayer(id, 1, true, math::Vec3(at.x + 2.0f * static_cast<float>(i), at.y, at.z));
        f.world.joinGameSquad(squadNumber, id);
        // The player has to exist in the world before this report, because the manager ignores an
        // assignment for an id it cannot find.
        f.manager.onMemberAssigned(id, i + 1, squadNumber);
    }
}

// Member counts of squads 1 to count. Squad numbers start at 1, and getSquad returns null outside
// its range, which is not checked here, so count must stay within the existing squads.
std::vector<int> sizes(const SquadFixture& f, int side, int count)
{
    std::vector<int> out;
    for (int s = 1; s <= count; ++s)
        out.push_back(f.manager.getSquad(s, side)->getMemberCount());
    return out;
}

// --- the join rule --------------------------------------------------------------

TEST(BotSquadJoinRule, ChoosesTheSmallestSquadAndSplitsAFullFirstSquad)
{
    // The index in before and after is the squad number less one; joined is the squad number bot
    // 99 must end up in.
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> after;
        int joined;
    };
    // An empty squad is not chosen just for being smallest: with 3, 1, 0 the bot goes to squad 2,
    // not 3. In the split, 3, 0 first becomes 2, 1 as the last member moves over, and then bot 99
    // makes it 2, 2.
    const Case cases[] = {
        {"all squads empty: squad 1", {0, 0, 0}, {1, 0, 0}, 1},
        {"sizes 3, 1, 0: the smaller squad", {3, 1, 0}, {3, 2, 0}, 2},
        {"sizes 3, 0: the last member moves on, the bot follows it", {3, 0, 0}, {2, 2, 0}, 2},
        {"sizes 2, 0: no split below three", {2, 0, 0}, {3, 0, 0}, 1},
        {"equal sizes: the later squad", {2, 2, 0}, {2, 3, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SquadFixture f;
        int id = 10;
        for (std::size_t s = 0; s < c.before.size(); ++s) {
            fillSquad(f, static_cast<int>(s) + 1, id, c.before[s]);
            // Ids run on across the squads so that none is used twice: sizes 3 and 1 give 10 to 12
            // in squad 1 and 13 in squad 2, well short of the joining bot's 99.
            id += c.before[s];
        }
        f.world.addPlayer(99, 1, true, {});
        ASSERT_TRUE(f.manager.addToSquad(99, 1));
        EXPECT_EQ(sizes(f, 1, 3), c.after);
        BotSquadMember* member = f.manager.findMember(99, 1);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->getSquad()->getGameSquad(), c.joined);
        EXPECT_TRUE(f.world.logged("join 99 " + std::to_string(c.joined)));
        // Compares addresses, not contents: the bot must hold the very record the manager finds,
        // not a copy that could drift from it.
        EXPECT_EQ(f.world.attached[99], member) << "the bot borrows its record";
    }
}

// Squad 1 holds 10, 11 and 12, so the join of 99 triggers the split and 12, the last one in, is
// the member that moves.
TEST(BotSquadJoinRule, TheMovedMemberLeavesTheGameSquadAndLeadersAreElectedAgain)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 3);
    f.world.addPlayer(99, 1, true, {});
    f.manager.addToSquad(99, 1);
    // The move has to reach the game too, as a leave followed by a join; otherwise the game's
    // squads and the AI's would disagree about bot 12.
    EXPECT_TRUE(f.world.logged("leave 12 1"));
    EXPECT_TRUE(f.world.logged("join 12 2"));
    // Bot 12 gets to squad 2 before 99 does and so leads it, while squad 1 keeps its old leader
    // because only its last member went.
    EXPECT_EQ(f.manager.getSquad(2, 1)->getLeader()->getPlayerId(), 12);
    EXPECT_EQ(f.manager.getSquad(1, 1)->getLeader()->getPlayerId(), 10);
}

TEST(BotSquadJoinRule, AJoinTheGameRefusesAddsNoMember)
{
    SquadFixture f;
    f.world.addPlayer(5, 1, true, {});
    f.world.refuseJoins = true;
    EXPECT_FALSE(f.manager.addToSquad(5, 1));
    EXPECT_EQ(f.manager.findMember(5, 1), nullptr);
    // Uses count because indexing the map would itself insert an entry for player 5.
    EXPECT_EQ(f.world.attached.count(5), 0u);
}

TEST(BotSquadJoinRule, ALoneBotLeftBehindJoinsAnotherSquad)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2);
    fillSquad(f, 2, 20, 2);
    f.world.players[11].isBot = true;
    // With 10 gone, 11 would be alone in squad 1. It moves to squad 2, which has two members, and
    // leaves squad 1 empty.
    f.manager.leaveSquad(10, 1, 1);
    EXPECT_EQ(f.manager.getSquad(1, 1)->getMemberCount(), 0);
    EXPECT_EQ(f.manager.findMember(11, 1)->getSquad()->getGameSquad(), 2);
}

// --- orders -----------------------------------------------------------------------

TEST(BotSquadOrders, ACommanderOrderWhileOneIsPendingIsIgnoredOnlyWhileTheStrategicAICommands)
{
    for (bool sai : {true, false}) {
        SCOPED_TRACE(sai ? "strategic AI commands" : "a human commands");
        SquadFixture f;
        f.world.sai = sai;
        fillSquad(f, 1, 10, 2);
        BotSquad& squad = *f.manager.getSquad(1, 1);
        // The last argument marks the order as the commander's; false stands for a squad leader's
        // own order, as used further down.
        squad.setOrder(f.world, SOKAttack, math::Vec3(100, 0, 0), 0, true);
        // No squad update runs between the two calls, so the first order is still pending here.
        // With the strategic AI the attack at x 100 stays; with a human commander the defend order
        // at x 200 replaces it.
        squad.setOrder(f.world, SOKDefend, math::Vec3(200, 0, 0), 0, true);
        EXPECT_EQ(squad.getOrderState(), SOSPending);
        EXPECT_EQ(squad.getPendingKind(), sai ? SOKAttack : SOKDefend);
        EXPECT_FLOAT_EQ(squad.getPendingPosition().x, sai ? 100.0f : 200.0f);
    }
}

TEST(BotSquadOrders, AnOrderGoesFromNoneToPendingToActiveAndBackToNone)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    std::vector<int> trace{squad.getOrderState()};
    // onSquadOrder carries no position. The point comes from the world's commander order, so that
    // has to be set before the call.
    f.world.commanderOrder = math::Vec3(80, 0, 10);
    f.manager.onSquadOrder(SOKAttack, 11, true);
    trace.push_back(squad.getOrderState());
    // The order is only stored until the squad updates; this update is where the leader decides on
    // it and it turns active.
    f.updateSquad(1, 1, 1.0);
    trace.push_back(squad.getOrderState());
    f.manager.resetSide(1);
    trace.push_back(squad.getOrderState());
    EXPECT_EQ(trace, (std::vector<int>{SOSNone, SOSPending, SOSActive, SOSNone}));
}

TEST(BotSquadOrders, ABotLeaderConfirmsAnAcceptedOrderToTheGame)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 3);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.setOrder(f.world, SOKAttack, math::Vec3(80, 0, 10), 0, true);
    // Acceptance happens here, not in setOrder, so the log, radio and route checks below need this
    // update first.
    f.updateSquad(1, 1, 1.0);
    ASSERT_TRUE(squad.hasActiveOrder());
    EXPECT_FLOAT_EQ(squad.getOrderPosition().x, 80.0f) << "the point itself is reachable";
    EXPECT_TRUE(f.world.logged("order 0 1 1"));
    // The final 10 is the leader's id: the first bot added leads the squad and answers for it.
    EXPECT_TRUE(f.world.logged("accept 0 1 10"));
    EXPECT_EQ(f.world.radioCount(10, 6), 1) << "a human commands: the leader says it is done";
    EXPECT_EQ(f.world.radioCount(10, 16), 1);
    EXPECT_EQ(f.world.routes.count(10), 1u) << "the lead runs to the order";
}

TEST(BotSquadOrders, AMemberWithAnObjectiveGoesAlongTheAreaRouteWhenItHasOne)
{
    for (bool answered : {false, true}) {
        SquadFixture f;
        // The squad starts at x 60, well away from the target at x 0, so the two ends of the
        // recorded route cannot be mistaken for each other.
        fillSquad(f, 1, 10, 2, math::Vec3(60, 0, 0));
        AIStrategicObject area("north", math::Vec2(-10, -10), math::Vec2(0, 0), 3.0f, 1.0f, 1, 1);
        f.world.area = &area;
        // The world either supplies a route through the area or reports none; the member's
        // fallback depends on this answer.
        f.world.areaRouteAnswer = answered;
        BotSquad& squad = *f.manager.getSquad(1, 1);
        squad.setOrder(f.world, SOKAttack, math::Vec3(0, 0, 0), 0, true);
        f.updateSquad(1, 1, 1.0);
        ASSERT_EQ(squad.getObjective(), &area);
        if (!answered) {
            EXPECT_TRUE(f.world.areaRoutes.empty());
            EXPECT_EQ(f.world.routes.count(10), 1u) << "no route: one waypoint to the target";
            continue;
        }
        ASSERT_EQ(f.world.areaRoutes.count(10), 1u);
        // A plain waypoint given after the area route would override it, so the member must get
        // one or the other, not both.
        EXPECT_EQ(f.world.routes.count(10), 0u) << "the route's order is not replaced";
        const auto& [from, to] = f.world.areaRoutes[10];
        EXPECT_FLOAT_EQ(from.x, 60.0f) << "the member's own position";
        EXPECT_FLOAT_EQ(to.x, 0.0f) << "the objective's order position";
        // Height tells the two targets apart: the order was given at height 0 and the area has 3,
        // so a 3 here shows the route leads to the objective's position and not to the raw order
        // point.
        EXPECT_FLOAT_EQ(to.y, 3.0f);
    }
}

TEST(BotSquadOrders, AnUnreachableOrderIsRefusedNeverFollowed)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2);
    // Everything within 50 m of x 0 can be reached, so the order at x 500 fails while the bots'
    // own surroundings stay usable.
    f.world.reachable = [](int, const math::Vec3& p) { return std::fabs(p.x) < 50.0f; };
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.setOrder(f.world, SOKMove, math::Vec3(500, 0, 0), 0, true);
    f.updateSquad(1, 1, 1.0);
    // A refused order falls straight back to none, leaving the squad open for the next one.
    EXPECT_EQ(squad.getOrderState(), SOSNone);
    EXPECT_EQ(f.world.radioCount(10, 7), 1);
    EXPECT_TRUE(f.world.logged("decline 2 1 10"));
    // Bots may still receive routes for other reasons, such as keeping formation, so each recorded
    // point is checked instead of expecting no routes at all.
    for (const auto& [id, point] : f.world.routes)
        EXPECT_LT(std::fabs(point.x), 50.0f) << "bot " << id << " was sent towards the refused point";
}

TEST(BotSquadOrders, TheStrategicAIAsCommanderAnswersARequestAndRepliesOnce)
{
    SquadFixture f;
    f.world.sai = true;
    fillSquad(f, 1, 10, 2);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.setOrder(f.world, SOKDefend, math::Vec3(30, 0, 0), 0, true);
    f.manager.answerOrderRequest(1, 1);
    // A repeated request must not queue a second reply, or the commander would say the same thing
    // twice.
    f.manager.answerOrderRequest(1, 1);
    EXPECT_TRUE(f.world.logged("commander 1 1 defend"));
    ASSERT_EQ(f.manager.getPendingReplies().size(), 1u) << "one reply per squad waits";
    // The reply is not spoken at once. It waits in the list until a later manager update, which
    // says it and removes it.
    f.world.time = 3.0;
    f.manager.update(3.0);
    EXPECT_TRUE(f.world.logged("say 1 1"));
    EXPECT_TRUE(f.manager.getPendingReplies().empty());
}

TEST(BotSquadOrders, AHumanLeadersMoveIsFollowedInternallyAndABotLeadersIsIgnored)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 3);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.setOrder(f.world, SOKMove, math::Vec3(40, 0, 0), 0, false);
    EXPECT_FALSE(squad.isInternalMoveNew()) << "the leader is a bot";

    // A second fixture keeps the case with a human leader free of any state from the one with a
    // bot leader.
    SquadFixture g;
    // The human joins before the bots so that he is elected leader and becomes member 0.
    g.world.addPlayer(1, 1, false, {});
    g.world.joinGameSquad(1, 1);
    g.manager.onMemberAssigned(1, 1, 1);
    fillSquad(g, 1, 10, 2);
    BotSquad& led = *g.manager.getSquad(1, 1);
    ASSERT_EQ(led.getLeader()->getPlayerId(), 1);
    led.setOrder(g.world, SOKMove, math::Vec3(40, 0, 0), 0, false);
    EXPECT_TRUE(led.isInternalMoveNew());
    EXPECT_TRUE(led.getFormation().isFollowingMarker());
    g.updateSquad(1, 1, 1.0);
    g.updateSquad(1, 1, 2.0);
    EXPECT_FALSE(led.isInternalMoveNew()) << "a bot reacted";
    // Key 0 is the human's. He steers himself, so a bot has to hold the lead slot for the others
    // to line up on.
    EXPECT_NE(led.getFormation().getLeadKey(0), 0) << "the human leader gave the lead slot to a bot";
    // Either bot may be the one to answer, so the two counts are added; together they must make
    // exactly one answer.
    EXPECT_EQ(g.world.radioCount(10, 6) + g.world.radioCount(11, 6), 1);
}

// --- the formation -----------------------------------------------------------------

TEST(BotSquadFormation, SlotsHangInLineAbreastFromTheLead)
{
    // Unit size 1: each occupied pair of slots is 3 + 3 apart; odd slots to
    // the right, even to the left, each side a chain outwards.
    const float expected[6] = {0.0f, 6.0f, -6.0f, 12.0f, -12.0f, 18.0f};
    for (int members = 1; members <= 6; ++members) {
        SCOPED_TRACE(members);
        SquadFixture f;
        fillSquad(f, 1, 10, members);
        SquadFormation& formation = f.manager.getSquad(1, 1)->getFormation();
        formation.layout();
        // The formation has five slots for members, so a squad of six still fills only five.
        const int occupied = members < 6 ? members : 5;
        // With three members, slots 0, 1 and 2 lie at 0, 6 and -6, while slot 3 is free and reads
        // 1 to one side instead of the 12 it would have when occupied.
        for (int s = 0; s < formation.getSlotCount(); ++s) {
            const math::Vec3& o = formation.getSlot(s).offset;
            if (s < occupied) {
                EXPECT_FLOAT_EQ(o.x, expected[s]) << "slot " << s;
            } else if (s > 0) {
                EXPECT_FLOAT_EQ(std::fabs(o.x), 1.0f) << "a free slot keeps the bare spacing";
            }
            EXPECT_FLOAT_EQ(o.z, 0.0f);
        }
    }
}

TEST(BotSquadFormation, AFullSquadLeavesItsLastMemberWithoutASlot)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 6);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.getFormation().reset(f.world);
    // Keys 0 to 4 belong to the first five members; the sixth, key 5, has to do without a slot.
    for (int key = 0; key < 5; ++key)
        EXPECT_TRUE(squad.getFormation().contains(key));
    EXPECT_FALSE(squad.getFormation().contains(5));
}

TEST(BotSquadFormation, AMemberExactlyRootTenFromItsSlotIsInIt)
{
    // The offsets are 1 m and dz, so the squared distance is 1 + 9 = 10 for the first value and
    // about 10.06 for the second. The limit itself still counts as in the slot.
    for (float dz : {3.0f, 3.01f}) {
        SquadFixture f;
        fillSquad(f, 1, 10, 2, math::Vec3(100, 0, 100));
        BotSquad& squad = *f.manager.getSquad(1, 1);
        squad.getFormation().layout();
        // The lead stands at (100, 100) heading +z; slot 1 is 6 m to the
        // right. The member stands 1 m further and dz behind.
        f.world.players[11].position = math::Vec3(107.0f, 0.0f, 100.0f + dz);
        f.updateSquad(1, 1, 1.0);
        EXPECT_EQ(squad.getMember(1)->isInSlot(), dz == 3.0f) << "dz " << dz;
    }
}

TEST(BotSquadFormation, ALaggingHumanIsWaitedForOnceBetweenTenAndTwentySeconds)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 1, math::Vec3(100, 0, 100));
    f.world.addPlayer(1, 1, false, math::Vec3(86.0f, 0.0f, 100.0f));
    f.world.joinGameSquad(1, 1);
    f.manager.onMemberAssigned(1, 2, 1);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.setOrder(f.world, SOKMove, math::Vec3(200, 0, 100), 0, true);
    squad.getFormation().layout();
    // Set before the update below, because the length of the wait is drawn from it: 10 + 0.25 * 10
    // = 12.5 s.
    f.world.randomValue = 0.25f; // a wait of 12.5 s
    f.updateSquad(1, 1, 1.0);
    ASSERT_TRUE(squad.hasActiveOrder());
    // The human's slot lies 6 m right of the lead; standing 14 m left of it
    // the human lags 20^2 / unit size 1 = 400. The wait runs to 13.5 s.
    std::vector<std::pair<double, bool>> trace;
    // The human never moves, yet 14 s and 40 s both count as in place: once the wait has run out
    // it is not started again for the same lag.
    for (double t : {2.0, 10.0, 13.0, 14.0, 40.0}) {
        f.updateSquad(1, 1, t);
        trace.push_back({t, squad.getFormation().isAllInPlace()});
    }
    EXPECT_EQ(trace, (std::vector<std::pair<double, bool>>{
                         {2.0, false}, {10.0, false}, {13.0, false}, {14.0, true}, {40.0, true}}));
    // The value is the squared distance to the slot: the slot is at x 106 and the human at x 86,
    // 20 m apart.
    EXPECT_FLOAT_EQ(squad.getMember(1)->getMoveSpeed(), 400.0f);
}

TEST(BotSquadFormation, WithoutAReachableSlotOrTrailAMemberWithoutOrderHeadsForTheLead)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2, math::Vec3(5, 0, 5));
    // The lead is at x 5 and slot 1 at x 11, so the slot is out of reach but the lead's own
    // position is not.
    f.world.reachable = [](int, const math::Vec3& p) { return p.x < 7.5f; };
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.getFormation().layout();
    math::Vec3 point;
    // The call still succeeds, falling back to the lead's position so that the member has
    // somewhere to go.
    ASSERT_TRUE(squad.getFormation().slotPosition(f.world, 1, point));
    EXPECT_FLOAT_EQ(point.x, 5.0f);
    EXPECT_FLOAT_EQ(point.z, 5.0f);
}

// --- marks and escapes ----------------------------------------------------------------

TEST(BotSquadMarks, TheOtherSidesMarkCountsOnlyAfterItsDelay)
{
    struct Case {
        float r;
        double delay;
    };
    // The delay is 12.5 s plus up to as much again: 0.3 gives 12.5 + 3.75 = 16.25 s. Even at 0.999
    // the other side learns of the mark just before its 25 s are over.
    for (const Case c : {Case{0.0f, 12.5}, Case{0.3f, 16.25}, Case{0.999f, 24.9875}}) {
        SCOPED_TRACE(c.r);
        SquadFixture f;
        f.world.randomValue = c.r;
        // Moves the manager's clock to 100 before marking, since the delay and the lifetime of the
        // mark count from there.
        f.manager.update(100.0);
        f.manager.markArea(0, 0, 0, 2);
        double age = 0;
        int markSide = 0;
        EXPECT_TRUE(f.manager.isNearMarkedArea(30, 0, 0, 2, age, markSide)) << "its own side knows at once";
        EXPECT_EQ(markSide, 2);
        // One hundredth of a second to either side of the delay pins down the moment at which the
        // other side starts to see the mark.
        f.manager.update(100.0 + c.delay - 0.01);
        EXPECT_FALSE(f.manager.isNearMarkedArea(30, 0, 0, 1, age, markSide));
        f.manager.update(100.0 + c.delay + 0.01);
        EXPECT_TRUE(f.manager.isNearMarkedArea(30, 0, 0, 1, age, markSide));
        EXPECT_EQ(markSide, 2);
        EXPECT_FALSE(f.manager.isNearMarkedArea(41, 0, 0, 1, age, markSide)) << "outside 40 m";
        f.manager.update(125.5);
        EXPECT_FALSE(f.manager.isNearMarkedArea(30, 0, 0, 2, age, markSide)) << "gone after 25 s";
    }
}

TEST(BotSquadMarks, MembersNearAStrikeLeaveFortyFiveMetresAwayAndStoreTheEscapePoint)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2, math::Vec3(10, 0, 0));
    f.manager.update(1.0);
    f.manager.markArea(0, 0, 0, 1);
    f.updateSquad(1, 1, 1.5);
    const BotSquadManager::EscapePoint& stored = f.manager.getMark(1).soldierEscape;
    ASSERT_TRUE(stored.valid);
    for (int id : {10, 11}) {
        ASSERT_EQ(f.world.routes.count(id), 1u);
        const math::Vec3& p = f.world.routes[id];
        // The 45 m are measured on the ground from the centre of the mark, so a member that
        // arrives is clear of its 40 m radius.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 45.0f, 1e-3f);
        EXPECT_TRUE(f.manager.findMember(id, 1)->isEscaping());
    }
    EXPECT_GT(f.world.routes[10].x, 0.0f) << "straight away from the centre";
}

TEST(BotSquadMarks, AFailedEscapeWithoutAStoredPointKeepsTheMembersOrders)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 1, math::Vec3(10, 0, 0));
    BotSquad& squad = *f.manager.getSquad(1, 1);
    squad.setOrder(f.world, SOKMove, math::Vec3(20, 0, 0), 0, true);
    f.updateSquad(1, 1, 1.0);
    ASSERT_TRUE(squad.hasActiveOrder());
    // Copied, not referenced, so that the comparison below would notice a changed route.
    const math::Vec3 before = f.world.routes[10];
    const math::Vec3 commanded = squad.getMember(0)->getCommandedTarget();
    // Replaced only after the order is active. Points 45 m out are now refused, while the ordered
    // point at x 20 can still be reached.
    f.world.reachable = [](int, const math::Vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z) < 40.0f; };
    f.manager.update(2.0);
    f.manager.markArea(0, 0, 0, 1);
    f.updateSquad(1, 1, 2.5);
    EXPECT_FALSE(squad.getMember(0)->isEscaping());
    // A failed search must not leave a point behind, as other members could then be sent to it.
    EXPECT_FALSE(f.manager.getMark(1).soldierEscape.valid);
    EXPECT_FLOAT_EQ(f.world.routes[10].x, before.x);
    EXPECT_FLOAT_EQ(squad.getMember(0)->getCommandedTarget().x, commanded.x);
    EXPECT_TRUE(squad.hasActiveOrder());
}

// --- situations -------------------------------------------------------------------------

TEST(BotSquadSituations, AConvoyNeedsTwoDriversAndTellsTheFacingOnesToWait)
{
    for (int drivers : {1, 2}) {
        SCOPED_TRACE(drivers);
        SquadFixture f;
        fillSquad(f, 1, 10, 3);
        // The first one or two bots become drivers facing +x with a destination far ahead at x
        // 500, so they travel the same way; the rest stay on foot.
        for (int i = 0; i < drivers; ++i) {
            SquadPlayerView& v = f.world.players[10 + i];
            v.drives = true;
            v.kindFlags = 0;
            v.forward = math::Vec3(1, 0, 0);
            f.world.routes[10 + i] = math::Vec3(500, 0, 0);
        }
        BotSquad& squad = *f.manager.getSquad(1, 1);
        for (double t = 1.0; t < 12.0; t += 0.5)
            f.updateSquad(1, 1, t);
        EXPECT_EQ(squad.getSituation(), drivers > 1 ? SSConvoy : SSNormal);
        // Only whether anyone was told to wait matters, not how often over the updates.
        EXPECT_EQ(f.world.waitsTold > 0, drivers > 1);
    }
}

// --- what the strategic areas ask ---------------------------------------------------------

TEST(BotSquadQueries, AreasFindTheNearestFreeSquadAndCountTheOnesOrderedToThem)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2);
    fillSquad(f, 2, 20, 3, math::Vec3(300, 0, 0));
    AIStrategicObject area("north", math::Vec2(-10, -10), math::Vec2(0, 0), 0.0f, 1.0f, 1, 1);
    f.world.area = &area;

    int squad = 0;
    int size = 0;
    // Seen from x 280, squad 2 starts 20 m away and squad 1 is more than 270 m off.
    ASSERT_TRUE(f.manager.selectSquadForArea(area, math::Vec3(280, 0, 0), 1, true, squad, size));
    EXPECT_EQ(squad, 2);
    EXPECT_EQ(size, 6) << "twice its strength of three";
    EXPECT_FALSE(f.manager.selectSquadForArea(area, math::Vec3(280, 0, 0), 2, true, squad, size));

    f.manager.getSquad(1, 1)->setOrder(f.world, SOKAttack, math::Vec3(0, 0, 0), 0, true);
    f.updateSquad(1, 1, 1.0);
    ASSERT_EQ(f.manager.getSquad(1, 1)->getObjective(), &area);
    EXPECT_EQ(f.manager.countAvailable(1, area.getIndex(), 0), 2);
    // Asked from x 0, where squad 1 stands, so distance alone would favour squad 1; its active
    // order rules it out.
    ASSERT_TRUE(f.manager.selectSquadForArea(area, math::Vec3(0, 0, 0), 1, true, squad, size));
    EXPECT_EQ(squad, 2) << "squad 1 is busy";

    // Squad 1 is under orders and still counts here: its first bot at x 0 is exactly 100 m away.
    EXPECT_FLOAT_EQ(f.manager.distanceToNearestSquad(math::Vec3(0, 0, 100), 1), 100.0f);
    // A side without squads gives a huge distance, so a caller comparing distances simply finds
    // nobody near.
    EXPECT_GT(f.manager.distanceToNearestSquad(math::Vec3(0, 0, 100), 2), 1e18f);
}

TEST(BotSquadQueries, AnyPlayerNearCountsThePlayersOfTheSideButNotHighFlyers)
{
    SquadFixture f;
    f.world.addPlayer(1, 1, false, math::Vec3(300, 0, 0));
    f.world.addPlayer(2, 1, true, math::Vec3(-300, 0, 0)).kindFlags = SquadWorld::kAir;
    // Both players fly; the hover flag is what makes this one count as near while the plane does
    // not.
    f.world.addPlayer(3, 1, true, math::Vec3(0, 0, 300)).kindFlags = SquadWorld::kAir | SquadWorld::kHover;
    EXPECT_TRUE(f.manager.anyPlayerNear(305, 0, 0, 10, 1)) << "a human in no squad";
    EXPECT_FALSE(f.manager.anyPlayerNear(305, 0, 0, 10, 2));
    EXPECT_FALSE(f.manager.anyPlayerNear(-300, 0, 0, 10, 1)) << "a plane";
    EXPECT_TRUE(f.manager.anyPlayerNear(0, 0, 300, 10, 1)) << "a helicopter";
}

// Tracked objects (repair sites) that a living human of the side holds are
// left to him unless every one is asked for.
TEST(BotSquadQueries, TheNearestMarkedTrackedObjectSkipsTheOnesAHumanOfTheSideHolds)
{
    class Geometry final : public ITrackedObjectGeometry {
    public:
        bool getGeometry(IAIObject* object, math::Vec3& position, float& radius, math::Vec3& forward) override
        {
            // The pointer's number serves as the x coordinate, so the objects below are mere tags
            // and must never be dereferenced.
            position = math::Vec3(static_cast<float>(reinterpret_cast<std::uintptr_t>(object)), 0.0f, 0.0f);
            radius = 1.0f;
            forward = math::Vec3(0, 0, 1);
            return true;
        }
    } geometry;
    AIStrategicObjectManager areas;
    areas.setTrackedObjectGeometry(&geometry);
    auto* near = reinterpret_cast<IAIObject*>(std::uintptr_t{10});
    auto* far = reinterpret_cast<IAIObject*>(std::uintptr_t{50});
    // At x 2 this one is nearer than the marked objects, yet no search below may return it because
    // it has no mark.
    auto* unmarked = reinterpret_cast<IAIObject*>(std::uintptr_t{2});
    for (IAIObject* object : {near, far, unmarked})
        areas.addTrackedObject(object);
    areas.setTrackedObjectMark(near, 300);
    areas.setTrackedObjectMark(far, 301);

    SquadFixture f;
    f.world.addPlayer(1, 1, false, {});
    math::Vec3 direction;
    float distance = 0.0f;
    EXPECT_EQ(areas.findNearestTrackedObject(math::Vec3(), false, 1, direction, distance), nullptr)
        << "a living human of side 1 holds them";
    EXPECT_EQ(areas.findNearestTrackedObject(math::Vec3(), false, 2, direction, distance), near);
    // The distance is returned squared: the object at x 10 gives 100.
    EXPECT_FLOAT_EQ(distance, 100.0f);
    // Asking for every object lifts the exclusion, so the nearest one is found although the human
    // of side 1 is alive.
    EXPECT_EQ(areas.findNearestTrackedObject(math::Vec3(), true, 1, direction, distance), near);
    f.world.players[1].alive = false;
    // The holder is dead now, so side 1 may take the objects. From x 60 the far one is 10 m away
    // and the near one 50 m.
    EXPECT_EQ(areas.findNearestTrackedObject(math::Vec3(60, 0, 0), false, 1, direction, distance), far);
    areas.updateTrackedObjects();
    EXPECT_EQ(areas.findNearestTrackedObject(math::Vec3(), true, 1, direction, distance), nullptr) << "marks cleared";
    areas.setTrackedObjectGeometry(nullptr);
}

// --- activity coordination and sharing --------------------------------------------------------

TEST(BotSquadActivity, HelpersOfASquadDoNotDoubleUp)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 3);
    f.updateSquad(1, 1, 1.0);
    BotSquadMember& a = *f.manager.findMember(10, 1);
    BotSquadMember& b = *f.manager.findMember(11, 1);
    // The arguments are the asking member, the player concerned, the activity and the side. Nobody
    // is busy with player 12 yet, so the urgency is full.
    EXPECT_FLOAT_EQ(f.manager.getOrderUrgency(&a, 12, 2, 1), 1.0f);
    a.setActivity(2, 12);
    EXPECT_FLOAT_EQ(f.manager.getOrderUrgency(&a, 12, 2, 1), 1.0f) << "its own activity";
    EXPECT_FLOAT_EQ(f.manager.getOrderUrgency(&b, 12, 2, 1), 0.0f) << "taken by a squad mate";
    // Activity 2 is exclusive and drops to 0 for others, but 5 can be shared and only falls to
    // 0.75.
    a.setActivity(5, 12);
    EXPECT_FLOAT_EQ(f.manager.getOrderUrgency(&b, 12, 5, 1), 0.75f) << "a shared activity";
    // Without a member to ask for, the answer is 0 and not a crash.
    EXPECT_FLOAT_EQ(f.manager.getOrderUrgency(nullptr, 12, 2, 1), 0.0f);
    f.world.players[12].playerClass = 5;
    f.world.players[12].unitValue = 1.0f;
    f.updateSquad(1, 1, 2.0);
    // No member has activity 1 at this point, so the 0 comes from the class of player 12 and not
    // from a squad mate being on it.
    EXPECT_FLOAT_EQ(f.manager.getOrderUrgency(&b, 12, 1, 1), 0.0f) << "a medic heals himself";
}

TEST(BotSquadActivity, ATargetSeenIsSharedWithTheOtherBotsOfTheSquad)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 3);
    f.manager.shareTarget(11, 1, 77);
    // The whole list is compared: bot 11, who saw the target, must not be told again, and the
    // others follow in member order.
    EXPECT_EQ(f.world.shared, (std::vector<std::pair<int, int>>{{10, 77}, {12, 77}}));
}

// --- outside input ------------------------------------------------------------------------------

TEST(BotSquadOutsideInput, EventsForUnknownPlayersOrSquadsChangeNothing)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 2);
    // A valid point first, so that the next two orders can only fail because of the unknown player
    // and the unknown kind.
    f.world.commanderOrder = math::Vec3(10, 0, 0);
    f.manager.onSquadOrder(SOKAttack, 4242, true);
    f.manager.onSquadOrder(9, 10, true);
    f.manager.onMemberAssigned(10, 1, 0);
    f.manager.onMemberAssigned(10, 1, 99);
    f.manager.onMemberAssigned(4242, 1, 1);
    f.manager.removePlayer(4242);
    f.manager.leaveSquad(10, 42, 1);
    f.manager.answerOrderRequest(3, 1);
    // Now player and kind are valid and the point is not a number; it must be dropped before it
    // gets into any distance calculation.
    f.world.commanderOrder = math::Vec3(NAN, 0, 0);
    f.manager.onSquadOrder(SOKAttack, 10, true);
    f.manager.markArea(INFINITY, 0, 0, 1);
    EXPECT_EQ(f.manager.getSquad(0, 1), nullptr);
    // Subtracting one from this number to form an index would overflow, so the range has to be
    // checked before any arithmetic.
    EXPECT_EQ(f.manager.getSquad(std::numeric_limits<int>::min(), 1), nullptr);
    EXPECT_EQ(f.manager.getSquad(10, 1), nullptr);
    EXPECT_EQ(f.manager.getSquad(1, 3), nullptr);
    EXPECT_EQ(sizes(f, 1, 2), (std::vector<int>{2, 0}));
    // Still free, so none of the bad orders was stored, not even as pending.
    EXPECT_TRUE(f.manager.getSquad(1, 1)->isFree());
    EXPECT_FALSE(f.manager.getMark(1).marked);
}

TEST(BotSquadOutsideInput, ALeaderIndexNamingNoMemberCountsAsNoLeader)
{
    SquadFixture f;
    fillSquad(f, 1, 10, 3);
    BotSquad& squad = *f.manager.getSquad(1, 1);
    ASSERT_EQ(squad.getLeaderIndex(), 0);
    // The game has no leader for the squad any more; the leader leaves.
    f.world.gameSquads[{1, 1}].clear();
    // Removes by member index, not by player id: index 0 is bot 10, the current leader.
    squad.removeMember(f.world, 0);
    squad.electLeader(f.world);
    EXPECT_EQ(squad.getLeader(), nullptr);
    // The squad must get through an update with no leader and keep its two remaining members.
    f.updateSquad(1, 1, 1.0);
    EXPECT_EQ(squad.getMemberCount(), 2);
}

} // namespace
} // namespace ai::test
