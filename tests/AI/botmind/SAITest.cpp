// The strategic AI of a side on a hand-driven world: the staged update and
// its gate, strategy selection, roles and the fall-back, the bot records
// and pools, commander asset requests with their delayed refusals, and the
// spawn-point and kit choice.

#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/Strategy.h"
#include "SAIFixtures.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ai {
namespace {

using math::Vec2;
using math::Vec3;
using test::FakeSAIWorld;

bool logged(const FakeSAIWorld& world, const std::string& line)
{
    return std::find(world.log.begin(), world.log.end(), line) != world.log.end();
}

int countLogged(const FakeSAIWorld& world, const std::string& prefix)
{
    return static_cast<int>(std::count_if(world.log.begin(), world.log.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

SAIBotView spawnedBot(Vec3 position, float attack, float defence)
{
    SAIBotView v;
    v.exists = v.spawned = v.hasUnit = true;
    v.position = position;
    v.strategicStrength[0] = attack;
    v.strategicStrength[1] = defence;
    v.typeIndex = 2;
    v.battleStrength[0] = 1.5f;
    return v;
}

// Two areas: "home" around (50, 50) and "far" around (450, 50); their
// owners are given per test.
struct AreaWorld {
    AreaWorld(int homeOwner, int farOwner)
    {
        EXPECT_TRUE(areas.createArea("home", Vec2(0, 0), Vec2(50, 50), 0, 2.0f, ""));
        EXPECT_TRUE(areas.createArea("far", Vec2(400, 0), Vec2(450, 50), 0, 1.0f, ""));
        areas.getArea(0)->setSide(homeOwner);
        areas.getArea(1)->setSide(farOwner);
    }
    AIStrategicObject& home() { return *areas.getArea(0); }
    AIStrategicObject& far() { return *areas.getArea(1); }

    test::ScriptedWorld scripted;
    AIStrategicObjectManager areas;
};

// The stages of one cycle with the bookkeeping of bots: add, place, tables,
// role totals and roles.
void runRoleStages(SAI& sai)
{
    sai.cycleBookkeeping();
    sai.clearInactiveTables();
    sai.fillInactiveTables();
    sai.computeRoleTotals();
    sai.assignRoles();
}

// ---- Staged update --------------------------------------------------------------

TEST(SAIStages, ASliceOfZeroRunsOneStagePerCall)
{
    FakeSAIWorld world;
    SAI sai(world, 1);
    EXPECT_EQ(sai.getStage(), SAI::kNoStage);
    // No areas: stage 11 finds the side owning none and falls back.
    const int expected[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 15, 19, 0};
    for (int stage : expected) {
        sai.update(0.0);
        EXPECT_EQ(sai.getStage(), stage);
    }
}

TEST(SAIStages, TheGateOpensOncePerUpdateFrequencyAndAdvances)
{
    FakeSAIWorld world;
    world.frequency = 2.0f;
    SAI sai(world, 1);
    sai.update(1.0);
    // One whole cycle up to the fall-back in one call, then the end.
    EXPECT_EQ(sai.getStage(), 15);
    EXPECT_EQ(sai.getGateTime(), 0.0);
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), SAI::kNoStage);
    // The next cycle waits at the gate until more than 2 s have passed.
    for (double t : {0.5, 2.0}) {
        world.time = t;
        sai.update(1.0);
        EXPECT_EQ(sai.getStage(), 4) << t;
    }
    world.time = 2.01;
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), 15);
    EXPECT_EQ(sai.getGateTime(), 2.01);
}

TEST(SAIStages, ASideOwningAnAreaPlansAndEndsTheCycleAtStage14)
{
    FakeSAIWorld world;
    AreaWorld map(1, 2);
    SAI sai(world, 1);
    // The area pass takes one area per call; the second finishes it and
    // the cycle runs on to its end.
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), 6);
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), SAI::kNoStage);
}

TEST(SAIStages, ASideOwningNoAreaFallsBackAndAttacksEveryArea)
{
    FakeSAIWorld world;
    AreaWorld map(2, 2);
    map.home().setAttackMode(1, false);
    SAI sai(world, 1);
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), 6);
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), 15);
    sai.update(1.0);
    EXPECT_EQ(sai.getStage(), SAI::kNoStage);
    EXPECT_TRUE(map.home().getAttackMode(1));
    EXPECT_TRUE(map.far().getAttackMode(1));
}

// ---- Condition tables and forces ---------------------------------------------

TEST(SAITables, TheFriendlyAndEnemyTablesCountTicketsPointsAndAreas)
{
    FakeSAIWorld world;
    world.time = 12.0;
    AreaWorld map(1, 2);
    map.home().setObjectTypeFlags(1u << AIStrategicObject::Route | 1u << AIStrategicObject::Base);
    map.home().addNeighbourLink(&map.far());
    SAI sai(world, 1);
    sai.clearInactiveTables();
    sai.fillInactiveTables();
    const SAI::TablePair& t = sai.getActiveTables();
    using C = StrategyCondition;
    EXPECT_EQ(t.friendly[C::Ticket], 100.0f);
    EXPECT_EQ(t.enemy[C::Ticket], 80.0f);
    EXPECT_EQ(t.friendly[C::ControlPoint], 2.0f);
    EXPECT_EQ(t.friendly[C::Time], 12.0f);
    EXPECT_EQ(t.friendly[C::NumberOfFriendlyAreas], 1.0f);
    EXPECT_EQ(t.friendly[C::NumberOfHostileAreas], 1.0f);
    EXPECT_EQ(t.enemy[C::NumberOfFriendlyAreas], 1.0f);
    // A Route area adds 2; the home has a hostile neighbour: on the front.
    EXPECT_EQ(t.friendly[C::Route], 2.0f);
    EXPECT_EQ(t.friendly[C::Base], 1.0f);
    EXPECT_EQ(t.friendly[C::FrontBase], 1.0f);
    EXPECT_EQ(t.friendly[C::Front], 1.0f);
    EXPECT_EQ(t.enemy[C::EnemyObject], 1.0f);
    EXPECT_EQ(t.friendly[C::UnitConstant], 1.0f);
    EXPECT_EQ(t.enemy[C::UnitConstant], 1.0f);
}

TEST(SAITables, ForcesAreADecayingAverageAndTheOwnTableBecomesTheBotsTotals)
{
    FakeSAIWorld world;
    world.known.push_back({2, 1.0f, {4, 0, 0, 0, 0, 0, 0, 0}, 3});
    world.known.push_back({1, 1.0f, {2, 0, 0, 0, 0, 0, 0, 0}, 1});
    SAI sai(world, 1);
    sai.estimateForces();
    EXPECT_FLOAT_EQ(sai.getEnemyForceStrength()[0], 2.0f);
    EXPECT_FLOAT_EQ(sai.getEnemyForceTypeCounts()[3], 0.5f);
    sai.estimateForces();
    EXPECT_FLOAT_EQ(sai.getEnemyForceStrength()[0], 3.0f);
    EXPECT_FLOAT_EQ(sai.getOwnForceStrength()[0], 1.5f);
    // Stage 4 replaces the own tables by the totals over the side's bots.
    world.bots[5] = spawnedBot(Vec3(), 1, 1);
    sai.addBot(5);
    sai.cycleBookkeeping();
    EXPECT_FLOAT_EQ(sai.getOwnForceStrength()[0], 1.5f);
    EXPECT_FLOAT_EQ(sai.getOwnForceTypeCounts()[2], 1.0f);
    EXPECT_FLOAT_EQ(sai.getOwnForceTypeCounts()[1], 0.0f);
}

// ---- Strategy selection --------------------------------------------------------

TEST(SAIStrategy, RatiosAtTheBoundsCountAsChanged)
{
    struct Case {
        float last, weight;
        bool changed;
    } cases[] = {
        {0.83f, 1.0f, true}, {1.2f, 1.0f, true},  {0.84f, 1.0f, false},
        {1.19f, 1.0f, false}, {0.0f, 0.0f, false}, {1.0f, 0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SAI::isWeightChanged(c.last, c.weight), c.changed) << c.last << " / " << c.weight;
    EXPECT_DOUBLE_EQ(SAI::holdingTime(1, 40.0f), 40.0);
    EXPECT_DOUBLE_EQ(SAI::holdingTime(2, 40.0f), 60.0);
    EXPECT_DOUBLE_EQ(SAI::holdingTime(3, 40.0f), 70.0);
}

TEST(SAIStrategy, NoCandidatesLeaveNoStrategyAndZeroWeightsStillChooseOne)
{
    FakeSAIWorld world;
    test::ScriptedWorld scripted;
    AIStrategyManager strategies;
    ASSERT_TRUE(strategies.createStrategy("Hold"));
    ASSERT_TRUE(strategies.createStrategy("Attack"));
    strategies.findStrategy("Hold")->setTimeLimit(0.0f);
    SAI sai(world, 1);
    sai.selectStrategy();
    EXPECT_EQ(sai.getCurrentStrategyId(), nullptr);
    sai.addStrategy(strategies.findStrategy("Hold"));
    sai.addStrategy(strategies.findStrategy("Attack"));
    EXPECT_EQ(sai.getCurrentStrategyId(), strategies.findStrategy("Hold"));
    EXPECT_EQ(sai.listCandidates(), "0 Hold\n1 Attack\n");
    // Both score 0 (no prerequisite); the holding time of 0 s has passed:
    // the weighted walk runs off the end and takes the last.
    world.time = 1.0;
    sai.selectStrategy();
    EXPECT_EQ(sai.getCurrentStrategyId(), strategies.findStrategy("Attack"));
    EXPECT_EQ(sai.getCandidates()[1].selectedAt, 1.0f);
    EXPECT_EQ(sai.getCandidate(1), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(sai.getCandidate(7), std::make_pair(0.0f, 0.0f));
}

// ---- Roles --------------------------------------------------------------------------

struct RoleCase {
    const char* name;
    int homeOwner, farOwner;
    float aggression;
    bool firstAttacks;
};

class SAIRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(SAIRoles, TheShareOfAttackersFollowsTheAreasAndTheStrategy)
{
    const RoleCase& c = GetParam();
    FakeSAIWorld world;
    AreaWorld map(c.homeOwner, c.farOwner);
    AIStrategyManager strategies;
    ASSERT_TRUE(strategies.createStrategy("S"));
    strategies.findStrategy("S")->setAggression(c.aggression);
    SAI sai(world, 1);
    sai.addStrategy(strategies.findStrategy("S"));
    for (int id : {1, 2, 3})
        world.bots[id] = spawnedBot(Vec3(50, 0, 50), 2, 2);
    for (int id : {1, 2, 3})
        sai.addBot(id);
    runRoleStages(sai);
    const auto* attackers = map.home().getAvailableAttackers(1);
    const auto* defenders = map.home().getAvailableDefenders(1);
    EXPECT_EQ(attackers->count(1) != 0, c.firstAttacks);
    EXPECT_EQ(attackers->size() + defenders->size(), 3u);
    EXPECT_EQ(sai.getRoledBots().size(), 3u);
    EXPECT_TRUE(sai.getUnroledBots().empty());
    if (c.homeOwner == 2 && c.farOwner == 2)
        EXPECT_EQ(attackers->size(), 3u);
    if (c.homeOwner == 1 && c.farOwner == 1)
        EXPECT_EQ(defenders->size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SAIRoles,
                         ::testing::Values(RoleCase{"evenAggressionAttacksFirst", 1, 2, 0.5f, true},
                                           RoleCase{"lowAggressionDefendsFirst", 1, 2, 0.25f, false},
                                           RoleCase{"noFriendlyAreaAllAttack", 2, 2, 0.0f, true},
                                           RoleCase{"onlyFriendlyAreasAllDefend", 1, 1, 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SAIRolesDrop, DroppingAttackersNeedsMoreThanExactlyTheShare)
{
    // Aggression 0.25: bot 1 (defence 7) defends, bot 2 attacks; A / T
    // against 1.2 x 0.25 = 0.3.
    struct Case {
        float secondStrength;
        bool drop;
    } cases[] = {{3.0f, false}, {4.0f, true}};
    for (const Case& c : cases) {
        FakeSAIWorld world;
        AreaWorld map(1, 2);
        AIStrategyManager strategies;
        ASSERT_TRUE(strategies.createStrategy("S"));
        strategies.findStrategy("S")->setAggression(0.25f);
        SAI sai(world, 1);
        sai.addStrategy(strategies.findStrategy("S"));
        world.bots[1] = spawnedBot(Vec3(50, 0, 50), 7, 7);
        world.bots[2] = spawnedBot(Vec3(50, 0, 50), c.secondStrength, c.secondStrength);
        sai.addBot(1);
        sai.addBot(2);
        runRoleStages(sai);
        EXPECT_TRUE(map.home().getAvailableDefenders(1)->count(1));
        EXPECT_TRUE(map.home().getAvailableAttackers(1)->count(2));
        EXPECT_EQ(sai.getDropAttackers(), c.drop) << c.secondStrength;
        EXPECT_FALSE(sai.getDropDefenders());
    }
}

// ---- Bot records and pools ---------------------------------------------------------

TEST(SAIBots, RecordsPlaceSuspendAndRemoveBots)
{
    FakeSAIWorld world;
    AreaWorld map(1, 2);
    SAI sai(world, 1);
    EXPECT_EQ(sai.getHomeArea(9), -22);
    EXPECT_EQ(sai.getTargetArea(9), -44);
    EXPECT_EQ(sai.getReportedArea(9), -1);
    world.bots[1] = spawnedBot(Vec3(40, 0, 40), 1, 1);
    SAIBotView dead;
    dead.exists = true;
    world.bots[2] = dead;
    sai.addBot(1);
    sai.addBot(2);
    EXPECT_TRUE(logged(world, "join 1 1"));
    EXPECT_TRUE(logged(world, "listeners 2"));
    EXPECT_EQ(sai.getNewBots().size(), 2u);
    // Not placed before the next cycle.
    EXPECT_EQ(sai.getHomeArea(1), -22);
    world.spawnChoice = false;
    sai.cycleBookkeeping();
    EXPECT_TRUE(sai.getNewBots().empty());
    EXPECT_EQ(sai.getHomeArea(1), 0);
    EXPECT_TRUE(map.home().isPresent(1, 1));
    EXPECT_TRUE(sai.getUnroledBots().count(1));
    ASSERT_TRUE(sai.getWaitingBots().count(2));
    EXPECT_EQ(sai.getWaitingBots().at(2).kit, SAI::kDefaultKit);
    EXPECT_TRUE(world.waitingToSpawn.count(2));
    EXPECT_EQ(countLogged(world, "waiting "), 0);

    // Sent to the far area, then killed: it waits near its target area.
    sai.sendBotToArea(1, 1, true);
    EXPECT_TRUE(map.far().getAssignedUnitSet(1)->count(1));
    sai.suspendBot(1);
    EXPECT_FALSE(map.home().isPresent(1, 1));
    EXPECT_FALSE(map.far().getAssignedUnitSet(1)->count(1));
    EXPECT_EQ(sai.getWaitingBots().at(1).area, 1);
    EXPECT_EQ(sai.getHomeArea(1), -1);
    sai.setWaitingValue(1, 3);
    EXPECT_EQ(sai.getWaitingBots().at(1).kit, 3);
    // Waiting bots get their spawn choice at each cycle.
    world.spawnChoice = true;
    sai.cycleBookkeeping();
    EXPECT_TRUE(logged(world, "waiting 1 near 1"));
    EXPECT_TRUE(logged(world, "waiting 2 near -1"));
    // Spawned again: placed, no longer waiting.
    sai.placeBot(1);
    EXPECT_EQ(sai.getHomeArea(1), 0);
    EXPECT_FALSE(sai.getWaitingBots().count(1));
    sai.removeBot(1);
    sai.removeBot(2);
    EXPECT_EQ(sai.getHomeArea(1), -22);
    EXPECT_FALSE(map.home().isPresent(1, 1));
    EXPECT_TRUE(sai.getWaitingBots().empty());
}

TEST(SAIBots, ReleasedAndReconsideredBotsReturnToTheUnroledPool)
{
    FakeSAIWorld world;
    AreaWorld map(1, 2);
    SAI sai(world, 1);
    world.bots[4] = spawnedBot(Vec3(40, 0, 40), 1, 1);
    sai.addBot(4);
    runRoleStages(sai);
    ASSERT_TRUE(sai.getRoledBots().count(4));
    world.time = 30.0;
    sai.reconsiderBot(4);
    EXPECT_TRUE(logged(world, "reconsider 4"));
    EXPECT_TRUE(sai.getUnroledBots().count(4));
    EXPECT_FALSE(map.home().getAvailableAttackers(1)->count(4));
    sai.sendBotToArea(1, 4, true);
    sai.releaseAssigned(1, 4);
    EXPECT_EQ(sai.getTargetArea(4), -1);
    EXPECT_TRUE(sai.getUnroledBots().count(4));
    EXPECT_FALSE(map.far().getAssignedUnitSet(1)->count(4));
}

TEST(SAIBots, TransfersMoveBotsToANewSpawnPointAndCountsRestartEachCycle)
{
    FakeSAIWorld world;
    AreaWorld map(1, 2);
    SAI sai(world, 1);
    world.saiOfSide = &sai;
    world.spawnChoice = false;
    world.spawnIds = {11};
    world.spawnPositions[11] = Vec3(45, 0, 45);
    world.bots[6] = spawnedBot(Vec3(40, 0, 40), 1, 1);
    sai.addBot(6);
    sai.cycleBookkeeping();
    sai.countUp(11);
    sai.countUp(11);
    EXPECT_EQ(sai.getCount(11), 2);
    EXPECT_EQ(sai.getCount(12), 0);
    sai.queueTransfer(6);
    sai.cycleBookkeeping();
    // The transfer chose point 11 again (counted once after the reset).
    EXPECT_EQ(sai.getCount(11), 1);
    EXPECT_EQ(world.choices.at(6).point, 11);
    EXPECT_TRUE(sai.getWaitingBots().count(6));
    EXPECT_EQ(sai.getHomeArea(6), -1);
}

// Stage 9 orders a bot into its area again once its route order has run
// for the interval (20 s when its player reports the bot's own object, else
// 35 s), unless the bot is busy with two or more targets in sight.
TEST(SAIBots, AreaOrdersAreRefreshedForBotsOnRoutesNotBusyWithTargets)
{
    const struct {
        bool route;
        bool ownObject;
        int targets;
        double elapsed;
        bool ordered;
    } cases[] = {
        {true, true, 0, 21.0, true},   {true, true, 1, 21.0, true},   {true, true, 2, 21.0, false},
        {true, true, 5, 60.0, false},  {false, true, 0, 60.0, false}, {true, true, 0, 20.0, false},
        {true, false, 0, 30.0, false}, {true, false, 1, 36.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "route " << c.route << " own " << c.ownObject << " targets " << c.targets
                                        << " after " << c.elapsed << " s");
        FakeSAIWorld world;
        AreaWorld map(1, 2);
        SAI sai(world, 1);
        world.bots[1] = spawnedBot(Vec3(40, 0, 40), 1, 1);
        sai.addBot(1);
        runRoleStages(sai);
        ASSERT_TRUE(map.home().isPresent(1, 1));
        world.bots[1].routeOrderActive = c.route;
        world.bots[1].reportsOwnObject = c.ownObject;
        world.bots[1].currentTargets = c.targets;
        world.time = c.elapsed;
        world.log.clear();
        sai.reassignAreas();
        EXPECT_EQ(logged(world, "into 0 1"), c.ordered);
        // Ordered again: the interval starts anew.
        world.log.clear();
        sai.reassignAreas();
        EXPECT_FALSE(logged(world, "into 0 1"));
    }
}

// ---- Commander assets -----------------------------------------------------------------

TEST(SAIAssets, StrikesCoolDownAndRefusalsArriveTwoToFiveSecondsLater)
{
    FakeSAIWorld world;
    SAI sai(world, 2);
    world.time = 121.0;
    sai.requestAssetA(3, 100.0f, 0.0f, 200.0f);
    EXPECT_TRUE(logged(world, "strike 0 2 3 100 200"));
    EXPECT_EQ(sai.getAssetTime(0), 241.0);
    // A second request while cooling down: refused 2 + 3 r seconds later.
    world.time = 125.0;
    world.randoms = {0.5};
    sai.requestAssetA(3, 100.0f, 0.0f, 200.0f);
    ASSERT_EQ(sai.getDelayedReplies().size(), 1u);
    EXPECT_DOUBLE_EQ(sai.getDelayedReplies().front().time, 128.5);
    world.time = 128.4;
    sai.sendDueReplies();
    EXPECT_EQ(countLogged(world, "reply"), 0);
    world.time = 128.6;
    sai.update(0.0);
    EXPECT_EQ(countLogged(world, "reply 1 2 3"), 1);
    EXPECT_TRUE(sai.getDelayedReplies().empty());
}

TEST(SAIAssets, EachAssetHasItsOwnTimerAndRefusal)
{
    struct Case {
        int asset;
        double at;
        bool ready;
        const char* expected;
    } cases[] = {
        {0, 100.0, true, "reply 1"},  {0, 121.0, false, "reply 2"}, {1, 91.0, true, "strike 1"},
        {1, 80.0, true, "reply 1"},   {2, 61.0, true, "recon 4"},   {2, 59.0, true, "reply 3"},
        {3, 36.0, true, "supply 4"}, {3, 34.0, true, "reply 0"},
    };
    for (const Case& c : cases) {
        FakeSAIWorld world;
        world.firstAssetReady = world.secondAssetReady = c.ready;
        SAI sai(world, 1);
        world.time = c.at;
        sai.requestAsset(c.asset, 4, 1.0f, 2.0f, 3.0f);
        world.time += 5.0;
        sai.sendDueReplies();
        ASSERT_EQ(world.log.size(), 1u) << c.asset << " at " << c.at;
        EXPECT_EQ(world.log[0].rfind(c.expected, 0), 0u) << world.log[0];
    }
}

TEST(SAIAssets, UnknownRequestersAndADisabledSideGetNothing)
{
    FakeSAIWorld world;
    SAI sai(world, 1);
    world.time = 200.0;
    for (int requester : {0, -1, 42})
        sai.requestAssetA(requester, 1.0f, 2.0f, 3.0f);
    sai.requestAssetC(5, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(world.log.empty());
    EXPECT_TRUE(sai.getDelayedReplies().empty());
    // A refusal queued just before a player takes command is never sent.
    world.time = 10.0;
    sai.requestAssetA(5, 1.0f, 2.0f, 3.0f);
    ASSERT_EQ(sai.getDelayedReplies().size(), 1u);
    sai.setDisabled(true);
    EXPECT_TRUE(sai.isDisabled());
    world.time = 20.0;
    sai.sendDueReplies();
    sai.requestAssetD(5, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(world.log.empty());
    // The commander leaves: the timers start again.
    sai.setDisabled(false);
    EXPECT_EQ(sai.getAssetTime(0), 140.0);
    EXPECT_EQ(sai.getAssetTime(1), 110.0);
    EXPECT_EQ(sai.getAssetTime(2), 80.0);
    EXPECT_EQ(sai.getAssetTime(3), 55.0);
}

TEST(SAIAssets, ResetKeepsTheSecondStrikesTimeAndDiscardsReplies)
{
    FakeSAIWorld world;
    SAI sai(world, 1);
    world.time = 50.0;
    sai.requestAssetA(2, 0.0f, 0.0f, 0.0f);
    sai.reset();
    EXPECT_TRUE(sai.getDelayedReplies().empty());
    EXPECT_EQ(sai.getStage(), SAI::kNoStage);
    EXPECT_EQ(sai.getGateTime(), SAI::kGateStart);
    EXPECT_TRUE(sai.getReplan());
    EXPECT_EQ(sai.getAssetTime(0), 170.0);
    EXPECT_EQ(sai.getAssetTime(1), 90.0);
    EXPECT_EQ(sai.getAssetTime(2), 110.0);
    EXPECT_EQ(sai.getAssetTime(3), 85.0);
}

TEST(SAIAssets, OwnArtilleryShellsAContestedOwnControlPoint)
{
    FakeSAIWorld world;
    test::ScriptedWorld scripted;
    AIStrategicObjectManager areas;
    ASSERT_TRUE(areas.createArea("cp", Vec2(0, 0), Vec2(50, 50), 0, 1.0f, ""));
    AIStrategicObject& cp = *areas.getArea(0);
    cp.setObjectTypeFlags(1u << AIStrategicObject::ControlPoint);
    SAI sai(world, 1);
    AIStrategicObject* target = nullptr;
    float x = 0.0f;
    float z = 0.0f;
    // Not contested: no target; no unreachable enemy without squads.
    EXPECT_FALSE(sai.findArtilleryTarget(target, x, z));
    world.time = 130.0;
    world.randoms = {0.9, 0.7};
    sai.planArtillery();
    EXPECT_EQ(world.randoms.size(), 1u);
    EXPECT_EQ(countLogged(world, "strike"), 0);
    // The next attempt waits 10 s: no draw before.
    world.time = 139.0;
    sai.planArtillery();
    EXPECT_EQ(world.randoms.size(), 1u);
    world.time = 140.5;
    sai.planArtillery();
    EXPECT_TRUE(world.randoms.empty());
    // Before the first asset's timer (120 s) nothing is tried.
    FakeSAIWorld early;
    SAI fresh(early, 1);
    early.time = 100.0;
    early.randoms = {0.9};
    fresh.planArtillery();
    EXPECT_EQ(early.randoms.size(), 1u);
}

// A control point counts only while the game reports it: the side's own
// for ownsLiveControlPoint, any area the side does not own against
// noOpposingLiveControlPoint.
TEST(SAIAreaQueries, ControlPointsCountOnlyWhileTheGameReportsThem)
{
    struct Case {
        std::vector<int> live;
        bool owns1, owns2, noOpposing1, noOpposing2;
    };
    const Case cases[] = {
        {{}, false, false, true, true},
        {{0}, true, false, true, false},
        {{1}, false, true, false, true},
        {{0, 1}, true, true, false, false},
    };
    for (const Case& c : cases) {
        FakeSAIWorld world;
        AreaWorld map(1, 2);
        ASSERT_TRUE(map.areas.createArea("plain", Vec2(200, 0), Vec2(250, 50), 0, 1.0f, ""));
        map.home().setControlPoint(0, true);
        map.far().setControlPoint(1, true);
        for (const int id : c.live)
            world.points[id] = {Vec3(25, 0, 25), 10.0f};
        // An area without a control point counts for neither side.
        world.points[-1] = {Vec3(), 10.0f};
        SAI sai(world, 1);
        const std::string live = ::testing::PrintToString(c.live);
        EXPECT_EQ(sai.ownsLiveControlPoint(1), c.owns1) << live;
        EXPECT_EQ(sai.ownsLiveControlPoint(2), c.owns2) << live;
        EXPECT_EQ(sai.noOpposingLiveControlPoint(1), c.noOpposing1) << live;
        EXPECT_EQ(sai.noOpposingLiveControlPoint(2), c.noOpposing2) << live;
    }
}

// ---- Charge objectives ---------------------------------------------------------------------

// One area "cp" over (0, 0)-(100, 100) at height 7 following the game's
// control point 5 at (50, 7, 50) with radius 20; the case sets what the
// game says of the point and what the side's evaluation made of it.
struct ChargeCase {
    const char* name;
    bool controlPointFlag;
    int owner;            // the game's owner of the point
    float progress;       // the game's capture value, read by the evaluation
    float saiValue;       // the capture value the strategic AI reads
    Vec3 position;        // where the bot stands
    bool detonate;        // expected: an objective to blow up
    bool near;            // expected: an objective to lay a charge on
};

class SAIChargeObjectives : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(SAIChargeObjectives, OwnPointsTakeChargesAndPointsBeingLostAreBlownUp)
{
    const ChargeCase& c = GetParam();
    test::ScriptedWorld scripted;
    AIStrategicObjectManager areas;
    FakeSAIWorld world;
    SAI sai(world, 1);
    ASSERT_TRUE(areas.createArea("decoy", Vec2(300, 300), Vec2(310, 310), 0, 1.0f, ""));
    ASSERT_TRUE(areas.createArea("cp", Vec2(0, 0), Vec2(50, 50), 7.0f, 1.0f, ""));
    AIStrategicObject& cp = *areas.getArea(1);
    if (c.controlPointFlag)
        cp.setObjectTypeFlags(std::uint32_t{1} << AIStrategicObject::ControlPoint);
    cp.setControlPoint(5, false);
    test::ScriptedGame::ControlPoint point;
    point.position = Vec3(50, 7, 50);
    point.team = c.owner;
    point.progress = c.progress;
    scripted.game.controlPoints[5] = point;
    world.points[5] = {Vec3(50, 7, 50), 20.0f};
    world.pointValues[5] = c.saiValue;
    cp.setStatus(1, StatusMap::Owned);
    bool changed = false;
    cp.updateSide(1, sai, changed);

    AIStrategicObject* objective = &cp;
    Vec3 at(-1, -1, -1);
    world.randoms = {0.25, 0.75};
    EXPECT_EQ(sai.findChargeObjectiveToDetonate(objective, at), c.detonate);
    EXPECT_EQ(objective, c.detonate ? &cp : nullptr);
    if (c.detonate) {
        // x = 0 + 50 * 2 * 0.25, z = 0 + 50 * 2 * 0.75, at the area's height.
        EXPECT_FLOAT_EQ(at.x, 25.0f);
        EXPECT_FLOAT_EQ(at.y, 7.0f);
        EXPECT_FLOAT_EQ(at.z, 75.0f);
    }
    objective = &cp;
    EXPECT_EQ(sai.findChargeObjectiveNear(objective, c.position), c.near);
    EXPECT_EQ(objective, c.near ? &cp : nullptr);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, SAIChargeObjectives,
    ::testing::Values(
        // Held firmly: a charge goes on it from inside the radius, none is blown.
        ChargeCase{"OwnPointHeld", true, 1, 1.0f, 1.0f, Vec3(55, 7, 50), false, true},
        // The radius is strict: 20 m from the point is outside.
        ChargeCase{"OnTheRadius", true, 1, 1.0f, 1.0f, Vec3(70, 7, 50), false, false},
        ChargeCase{"NotAControlPointArea", false, 1, 1.0f, 1.0f, Vec3(55, 7, 50), false, false},
        ChargeCase{"EnemyPoint", true, 2, 1.0f, 1.0f, Vec3(55, 7, 50), false, false},
        ChargeCase{"PositionNotFinite", true, 1, 1.0f, 1.0f, Vec3(kNaN, 7, 50), false, false},
        // Being taken (below 0.9 for the area, below 0.75 for the game): blow
        // it up; the area no longer counts as the side's own.
        ChargeCase{"BeingTaken", true, 1, 0.5f, 0.5f, Vec3(55, 7, 50), true, false},
        // Contested but the capture value is still 0.75: nothing to blow up yet.
        ChargeCase{"ContestedAtTheBound", true, 1, 0.8f, 0.75f, Vec3(55, 7, 50), false, false}),
    [](const ::testing::TestParamInfo<ChargeCase>& info) { return std::string(info.param.name); });

// ---- Spawn choice -------------------------------------------------------------------------

struct SpawnWorld {
    SpawnWorld()
    {
        EXPECT_TRUE(areas.createArea("home", Vec2(0, 0), Vec2(50, 50), 0, 2.0f, ""));
        areas.getArea(0)->setSide(1);
        world.spawnIds = {11, 12};
        world.spawnPositions[11] = Vec3(10, 0, 10);
        world.spawnPositions[12] = Vec3(90, 0, 90);
        world.squad.hasMember = world.squad.hasLeader = true;
        world.squad.leaderAlive = true;
        world.squad.squadPosition = Vec3(88, 0, 88);
        world.saiOfSide = &sai;
    }
    test::ScriptedWorld scripted;
    AIStrategicObjectManager areas;
    FakeSAIWorld world;
    SAI sai{world, 1};
};

TEST(SpawnChoiceTest, NoPointGivesZeroAndNoUsablePointGivesMinusOne)
{
    SpawnWorld s;
    SpawnChoice choice(s.world);
    AIStrategicObject* area = nullptr;
    EXPECT_EQ(choice.chooseSpawnPoint(2, area, 7), 0);
    s.world.unusable = {11, 12};
    EXPECT_EQ(choice.chooseSpawnPoint(1, area, 7), -1);
    EXPECT_TRUE(choice.getCandidates().empty());
    // A point whose group value is -1 is skipped.
    s.world.unusable.clear();
    s.world.squad.isLeader = true;
    s.world.groupValues[11] = -1;
    EXPECT_EQ(choice.chooseSpawnPoint(1, area, 7), 12);
    EXPECT_EQ(choice.getCandidates().size(), 1u);
    EXPECT_EQ(s.sai.getCount(12), 1);
    // A game whose groups all answer -1: every usable point still counts.
    s.world.groupValues[12] = -1;
    s.world.randoms = {0.5, 0.0};
    EXPECT_EQ(choice.chooseSpawnPoint(1, area, 7), 11);
    EXPECT_EQ(choice.getCandidates().size(), 2u);
}

TEST(SpawnChoiceTest, TheNearSquadRuleNeedsAStandingLeaderOtherThanTheBot)
{
    struct Case {
        const char* name;
        bool isLeader, leaderAI, alive, manDown;
        double r;
        bool nearSquad;
    } cases[] = {
        {"human leader", false, false, true, false, 0.1, true},
        {"AI leader above 0.3", false, true, true, false, 0.31, true},
        {"AI leader at 0.3", false, true, true, false, 0.3, false},
        {"the bot leads", true, false, true, false, 0.9, false},
        {"leader dead", false, false, false, false, 0.9, false},
        {"leader man-down", false, false, true, true, 0.9, false},
    };
    for (const Case& c : cases) {
        SpawnWorld s;
        s.world.squad.isLeader = c.isLeader;
        s.world.squad.leaderIsAI = c.leaderAI;
        s.world.squad.leaderAlive = c.alive;
        s.world.squad.leaderManDown = c.manDown;
        // The draw of the rule, then the weighted draw (0: the first).
        s.world.randoms = {c.r, 0.0};
        SpawnChoice choice(s.world);
        AIStrategicObject* area = nullptr;
        const int point = choice.chooseSpawnPoint(1, area, 7);
        EXPECT_EQ(choice.getCandidates().empty(), c.nearSquad) << c.name;
        // Near the squad: point 12; scored: the first candidate.
        EXPECT_EQ(point, c.nearSquad ? 12 : 11) << c.name;
        EXPECT_EQ(area == nullptr, c.nearSquad) << c.name;
    }
}

TEST(SpawnChoiceTest, WeightsAreAtLeastOneAndEqualDistancesTakeTheFirst)
{
    SpawnWorld s;
    s.areas.getArea(0)->setBasicTemperature(0.0f);
    s.world.squad.isLeader = true;
    s.world.squad.squadPosition = Vec3(5000, 0, 5000);
    s.world.randoms = {0.5, 0.99};
    SpawnChoice choice(s.world);
    AIStrategicObject* area = nullptr;
    EXPECT_EQ(choice.chooseSpawnPoint(1, area, 7), 12);
    ASSERT_EQ(choice.getCandidates().size(), 2u);
    for (const SpawnCandidate& c : choice.getCandidates())
        EXPECT_EQ(c.weight, 1.0f);
    // Two points at the same distance from the squad: the first wins.
    SpawnWorld t;
    t.world.spawnPositions[11] = Vec3(0, 0, 10);
    t.world.spawnPositions[12] = Vec3(10, 0, 0);
    t.world.squad.squadPosition = Vec3(0, 0, 0);
    t.world.randoms = {0.1};
    SpawnChoice near(t.world);
    EXPECT_EQ(near.chooseSpawnPoint(1, area, 7), 11);
}

TEST(SpawnChoiceTest, KitsTakeTheBestHumansLevelsPlusOneAtMostFour)
{
    struct Case {
        std::vector<std::array<int, 4>> humans;
        std::array<int, 4> levels;
    } cases[] = {
        {{}, {1, 1, 1, 1}},
        {{{3, 0, 1, 0}}, {4, 1, 2, 1}},
        {{{4, 4, 0, 2}, {1, 2, 3, 0}}, {4, 4, 4, 3}},
    };
    for (const Case& c : cases) {
        SpawnWorld s;
        s.world.humans = c.humans;
        s.world.randoms = {0.99};
        SpawnChoice choice(s.world);
        EXPECT_EQ(choice.chooseKit(7), 3);
        EXPECT_EQ(s.world.equipped.at(7).kit, 3);
        EXPECT_EQ(s.world.equipped.at(7).levels, c.levels);
    }
}

TEST(SpawnChoiceTest, AWaitingBotGetsAPointAndKitUnlessItHasOne)
{
    SpawnWorld s;
    SpawnChoice choice(s.world);
    s.world.alreadyChosen = {7};
    EXPECT_TRUE(choice.chooseSpawnForWaitingBot(0, 7));
    EXPECT_TRUE(s.world.choices.empty());
    s.world.alreadyChosen.clear();
    // Above 0.8: the point nearest the area it went for (home: 11).
    s.world.randoms = {0.85, 0.0};
    EXPECT_TRUE(choice.chooseSpawnForWaitingBot(0, 7));
    EXPECT_EQ(s.world.choices.at(7).point, 11);
    EXPECT_EQ(s.world.choices.at(7).area, 0);
    EXPECT_EQ(s.world.choices.at(7).kit, 0);
    // No point for the side: -1 with kit 14.
    s.world.spawnIds.clear();
    s.world.randoms = {0.1};
    EXPECT_FALSE(choice.chooseSpawnForWaitingBot(-1, 7));
    EXPECT_EQ(s.world.choices.at(7).point, -1);
    EXPECT_EQ(s.world.choices.at(7).kit, 14);
}

} // namespace
} // namespace ai
