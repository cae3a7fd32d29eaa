// The sensing agent: the contact gate, the scan (cone, nearest first,
// resumable, rays per size), sight lost behind cover with the position
// kept, hearing and forgetting, threat windows and weights, auto
// controllers' cones and recent-event filter, and the bot's hooks.

#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/LibraryBotPeers.h"
#include "AI/Main/RecentEventRegistry.h"
#include "BotFixtures.h"
#include "SensingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace ai {
namespace {

using test::BotWorldFixture;
using test::RayBlocker;
using test::ScriptedSensingWorld;

// Gives each test a bot with a sensing agent in a scripted world whose clocks, rays and targets
// the test sets by hand. The viewer stands at the origin with its eye 1.6 up, and the tests count
// +z as ahead, so a target with negative z lies behind the bot.
struct SensingRig {
    explicit SensingRig(bool autoController = false) : bot(f.makeBot(autoController)), agent(bot, world)
    {
        // Links the agent to the bot, so that tests may go through the bot's hooks or call the
        // agent directly and reach the same records.
        bot.setSensingAgent(&agent);
        SensingViewer& v = world.viewer;
        v.vehicleHandle = BotWorldFixture::kSoldier;
        v.side = 1;
        v.eye = math::Vec3(0.0f, 1.6f, 0.0f);
        v.infantry = true;
        v.size = 0.5f;
        v.hasMobile = true;
        v.maxSpeed = 5.0f;
        v.viewDistance = 100.0f;
    }
    // Sets the game time in both worlds, the fixture's and the agent's. If only one moved, a time
    // stamped through the bot could not be compared with the agent's clock. Tests that never call
    // this start at 100, and their ages are counted from there.
    void at(double time)
    {
        world.gameTime = time;
        f.world.gameTime = time;
    }

    // The order of these members matters: they are built from top to bottom, so the fixture must
    // exist before it makes the bot, and the agent comes last because it takes both the bot and
    // the world.
    BotWorldFixture f;
    Bot& bot;
    ScriptedSensingWorld world;
    SensingAgent agent;
};

// The gate is closed 1.49 s after the contact and open at exactly 1.5 s, so the limit itself
// already counts as past.
TEST(SensingAgentTest, NothingIsDetectedWithinOneAndAHalfSecondsOfATakenContact)
{
    SensingRig r;
    r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 20.0f));
    r.at(100.0);
    bool taken = false;
    r.bot.takeContact(taken, 3, math::Vec3());
    r.at(101.49);
    r.bot.updateSensingFast(7);
    r.bot.updateSensing(1.0);
    EXPECT_EQ(r.bot.getSensingRecord(7), nullptr);
    // No ray at all, so the gate stops the work before the scan starts and does not merely discard
    // its result.
    EXPECT_EQ(r.world.rays, 0);
    r.at(101.5);
    r.bot.updateSensingFast(7);
    ASSERT_NE(r.bot.getSensingRecord(7), nullptr);
    EXPECT_TRUE(r.bot.getSensingRecord(7)->has(TFNoticed));
    // The fast update is the path of hearing: it marks the target noticed, while the scan below
    // makes it visible.
    EXPECT_EQ(r.bot.getSensingRecord(7)->reason, TRHeard);
    r.bot.updateSensing(1.0);
    EXPECT_TRUE(r.agent.isVisible(7));
}

TEST(SensingAgentTest, RaysGrowWithApparentSizeFromOneToTen)
{
    // The expected counts fit 30 x size / distance, held between 1 and 10: size 2 at 10 gives 6,
    // size 1 at 100 gives 0.3 and is raised to 1, size 50 at 1 is cut to 10. Distance 0 must give
    // the upper limit and not a division by zero.
    const struct {
        float size, distance;
        int rays;
    } cases[] = {{1.0f, 0.0f, 10}, {1.0f, 100.0f, 1}, {1.0f, 30.0f, 1}, {1.0f, 10.0f, 3},
                 {2.0f, 10.0f, 6}, {1.0f, 3.0f, 10}, {50.0f, 1.0f, 10}, {0.0f, 5.0f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(SensingAgent::rayCount(c.size, c.distance), c.rays) << c.size << " at " << c.distance;

    // A target at distance 0 that no ray reaches gets all ten.
    SensingRig r;
    r.world.viewer.eye = math::Vec3();
    r.world.addSoldier(7, math::Vec3());
    // The box encloses both the eye and the target, so no ray gets through and the count shows the
    // full allowance.
    r.world.blockers.push_back({math::Vec3(-50.0f, -50.0f, -50.0f), math::Vec3(50.0f, 50.0f, 50.0f)});
    r.agent.scan(1.0);
    EXPECT_EQ(r.world.rays, 10);
    EXPECT_FALSE(r.agent.isVisible(7));
}

TEST(SensingAgentTest, TheScanTestsTheNearestCandidateFirstAndResumesWhereItStopped)
{
    SensingRig r;
    // Added farther first, so that the order of the sightings below can come only from the sort by
    // distance.
    r.world.addSoldier(5, math::Vec3(0.0f, 0.0f, 30.0f));
    r.world.addSoldier(6, math::Vec3(0.0f, 0.0f, 15.0f));
    r.world.addSoldier(8, math::Vec3(0.0f, 0.0f, -20.0f));
    // Every clock reading is one second later: each call does one stage,
    // and the ray stage one candidate.
    r.world.realStep = 1.0;
    // The budget of 0.5 is smaller than one step of the clock, so it is used up at the first
    // reading and the call has to save its place.
    r.agent.scan(0.5);
    EXPECT_EQ(r.agent.getScanStage(), 1);
    r.agent.scan(0.5);
    EXPECT_EQ(r.agent.getScanStage(), 2);
    // The first ray call reaches only target 6 at 15; target 5 at 30 has to wait for the next
    // call.
    r.agent.scan(0.5);
    EXPECT_TRUE(r.agent.isVisible(6));
    EXPECT_FALSE(r.agent.isVisible(5));
    r.agent.scan(0.5);
    EXPECT_TRUE(r.agent.isVisible(5));
    EXPECT_EQ(r.agent.getScanStage(), 3);
    // Behind the bot: outside the cone.
    EXPECT_EQ(r.agent.getRecord(8), nullptr);
    // Four calls made one sweep from a single query: the candidates are kept between calls and not
    // gathered again.
    EXPECT_EQ(r.world.coneQueries, 1);
    // The next call starts a new sweep, narrower while the view holds still.
    r.agent.scan(0.5);
    EXPECT_EQ(r.agent.getSweepPhase(), 1);
    EXPECT_EQ(r.world.coneQueries, 2);
}

TEST(SensingAgentTest, ATargetBehindCoverIsOutOfSightAndKeepsItsLastPosition)
{
    SensingRig r;
    // Held by reference, since moving the soldier later must change the target inside the world.
    SensingTarget& soldier = r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 20.0f));
    r.agent.scan(1.0);
    // The same pointer is read after each upkeep below, so a record has to be updated in place for
    // as long as its target stays known.
    TargetRecord* record = r.bot.getSensingRecord(7);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->has(TFVisible));
    EXPECT_FALSE(record->has(TFOutOfSight));
    EXPECT_TRUE(record->attacked);
    EXPECT_EQ(r.world.attackedSet.count(7), 1u);

    // It walks behind a crate.
    soldier.position = math::Vec3(0.5f, 0.0f, 21.0f);
    // The crate spans z from 18 to 19, between the eye and the soldier at 21, and is wide and high
    // enough to cut the line to it.
    r.world.blockers.push_back({math::Vec3(-2.0f, -1.0f, 18.0f), math::Vec3(2.0f, 3.0f, 19.0f)});
    r.at(101.0);
    r.agent.upkeep(1.0);
    EXPECT_TRUE(record->has(TFOutOfSight));
    EXPECT_EQ(record->reason, TRLost);
    EXPECT_EQ(record->lostTime, 101.0);
    // The soldier now stands at 21, but the record stays at 20, where it was last seen: a bot must
    // not learn of movement behind cover.
    EXPECT_FLOAT_EQ(record->position.z, 20.0f);
    EXPECT_TRUE(record->attacked);
    // After two seconds out of sight the target is no longer attacked.
    r.at(103.5);
    r.agent.upkeep(1.0);
    EXPECT_FALSE(record->attacked);
    EXPECT_EQ(r.world.attackedSet.count(7), 0u);
    // Being visible here means that the target is still tracked; the present line of sight is told
    // by TFOutOfSight alone.
    EXPECT_TRUE(r.agent.isVisible(7));

    // It steps out again: seen, refreshed.
    r.world.blockers.clear();
    r.at(104.0);
    r.agent.upkeep(1.0);
    EXPECT_FALSE(record->has(TFOutOfSight));
    EXPECT_FLOAT_EQ(record->position.z, 21.0f);
    EXPECT_EQ(record->lastSeenTime, 104.0);
}

TEST(SensingAgentTest, ALostTargetIsDroppedByTheTimers)
{
    // A bot without a mobile component drops after 5 s, else after 60 s.
    for (bool mobile : {false, true}) {
        SensingRig r;
        r.world.viewer.hasMobile = mobile;
        r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 20.0f));
        r.agent.scan(1.0);
        r.world.blockers.push_back({math::Vec3(-2.0f, -1.0f, 18.0f), math::Vec3(2.0f, 3.0f, 19.0f)});
        // This upkeep finds the target covered at time 100 and so starts the timers. At 105.5 it
        // has been lost for 5.5 s, which drops it only for the bot without a mobile component; at
        // 160.5 it is 60.5 s, past both limits.
        r.agent.upkeep(1.0);
        r.at(105.5);
        r.agent.upkeep(1.0);
        EXPECT_EQ(r.agent.isVisible(7), mobile) << mobile;
        r.at(160.5);
        r.agent.upkeep(1.0);
        EXPECT_FALSE(r.agent.isVisible(7));
        EXPECT_EQ(r.agent.getRecord(7), nullptr);
    }
}

TEST(SensingAgentTest, AHeardTargetIsForgottenThirtySecondsAfterItsLastDetectionUnlessVisible)
{
    for (bool visible : {false, true}) {
        SensingRig r;
        // Behind the bot, so hearing is what creates the record, not a scan.
        SensingTarget& soldier = r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, -50.0f));
        r.agent.hear(7);
        ASSERT_NE(r.agent.getRecord(7), nullptr);
        EXPECT_TRUE(r.agent.isNoticed(7));
        ASSERT_EQ(r.world.noticed.size(), 1u);
        EXPECT_GE(r.world.noticed[0].second, 0.1f);
        // The second round also enters the target as visible, to show that forgetting a noise must
        // not delete a record that sight still holds.
        if (visible)
            r.agent.insertTarget(7, soldier.position, 0, false, true);
        // Silent and out of every range from now on; the first check takes
        // the hearing as the last detection.
        soldier.lastNoiseTime = 0.0;
        // The soldier is 50 away, so a visible range of 10 rules out a new detection that would
        // restart the thirty seconds.
        soldier.visibleRange = 10.0f;
        r.agent.upkeep(1.0);
        EXPECT_EQ(r.agent.getRecord(7)->lastSeenTime, 100.0);
        EXPECT_FALSE(r.agent.getRecord(7)->has(TFRedetected));
        // Exactly 30 s after the last detection the target is still kept; 0.01 s more ends it.
        r.at(130.0);
        r.agent.upkeep(1.0);
        ASSERT_NE(r.agent.getRecord(7), nullptr);
        EXPECT_TRUE(r.agent.isNoticed(7));
        r.at(130.01);
        r.agent.upkeep(1.0);
        EXPECT_FALSE(r.agent.isNoticed(7));
        // Only the noticed mark goes; the record survives through its visible mark.
        if (visible) {
            ASSERT_NE(r.agent.getRecord(7), nullptr);
            EXPECT_FALSE(r.agent.getRecord(7)->has(TFNoticed));
            EXPECT_TRUE(r.agent.getRecord(7)->has(TFVisible));
        } else {
            EXPECT_EQ(r.agent.getRecord(7), nullptr);
        }
    }
}

TEST(SensingAgentTest, DetectionDependsOnRangeSpeedAndTheDraw)
{
    SensingRig r;
    // A copy, unlike in the other tests: the variants below are handed straight to the function,
    // and the world's own target stays as it was.
    SensingTarget soldier = r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 100.0f));
    SensingViewer v = r.world.viewer;
    // m = 100 / 200 = 0.5: p = 0.1 x 0.5 + 0.01 x 0.5.
    const float p = 0.1f * 0.5f + 0.01f * 0.5f;
    // The draw is scripted, and one equal to the chance, 0.055, still detects; 0.056 does not. The
    // result is the chance itself or zero.
    r.world.draw = p;
    EXPECT_FLOAT_EQ(r.agent.detectionChance(7, soldier, v), p);
    r.world.draw = p + 0.001f;
    EXPECT_EQ(r.agent.detectionChance(7, soldier, v), 0.0f);
    // Running at full speed the bot detects nothing.
    r.world.draw = 0.0f;
    // Speed equals the maximum of 5, which lowers the limit for the draw to 0 but leaves the
    // returned value alone: a draw of exactly 0 still passes and gives the full p, while 0.0001
    // already fails.
    v.speed = 5.0f;
    EXPECT_FLOAT_EQ(r.agent.detectionChance(7, soldier, v), p);
    r.world.draw = 0.0001f;
    EXPECT_EQ(r.agent.detectionChance(7, soldier, v), 0.0f);
    // Standing still again, the draw of 0.0001 would pass for the plain soldier, so each zero
    // below is due to the one thing changed in the target.
    v.speed = 0.0f;
    // Out of every range, dead, or without noise and sight.
    SensingTarget far = soldier;
    far.position.z = 250.0f;
    EXPECT_EQ(r.agent.detectionChance(7, far, v), 0.0f);
    SensingTarget dead = soldier;
    dead.health = 0.0f;
    EXPECT_EQ(r.agent.detectionChance(7, dead, v), 0.0f);
    SensingTarget blank = soldier;
    blank.hasNoise = blank.hasVisibility = false;
    EXPECT_EQ(r.agent.detectionChance(7, blank, v), 0.0f);
}

TEST(SensingAgentTest, TheShortThreatWindowShrinksWithTheNumberOfEvents)
{
    // window = min(5, 60 / events): 5.0 s with ten events, 3.0 s with twenty.
    const struct {
        int events;
        double oldAge;
        bool kept;
    } cases[] = {{10, 4.9, true}, {10, 5.1, false}, {20, 2.9, true}, {20, 3.1, false}};
    for (const auto& c : cases) {
        SensingRig r;
        auto event = [&](double age) {
            auto e = std::make_unique<ThreatEvent>();
            e->values.assign(6, 1.0f);
            e->time = 100.0 - age;
            return e;
        };
        r.agent.addThreat(event(c.oldAge), 500);
        // Starts at 1 because the old event is part of the total that sets the window.
        for (int i = 1; i < c.events; ++i)
            r.agent.addThreat(event(0.1), 500);
        r.agent.upkeep(1.0);
        ASSERT_NE(r.bot.getThreatEvents(), nullptr);
        EXPECT_EQ(r.bot.getThreatEvents()->size(), static_cast<std::size_t>(c.events - (c.kept ? 0 : 1)))
            << c.events << " events, one " << c.oldAge << " s old";
    }
}

TEST(SensingAgentTest, AStrongThreatWeighsTenTimesAndTheLatestIsRemembered)
{
    float totals[2], vehicle[2];
    // The flag also serves as the index of the results: 0 for the plain event, 1 for the strong
    // one. A new rig each round keeps the two from adding up.
    for (bool strong : {false, true}) {
        SensingRig r;
        r.world.viewer.armourType = 2;
        auto e = std::make_unique<ThreatEvent>();
        e->strong = strong;
        // The first six values sum to 6, halved by the decay to the total of 3. The seventh, 9,
        // must not enter it. Armour type 2 picks the value 3, which gives 1.5 for the vehicle.
        e->values = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 9.0f};
        // Two seconds old, so the decay divides by 2 x 0.5 + 1 = 2, and the event is still inside
        // the five second window.
        e->time = 98.0;
        e->decay = 0.5f;
        r.agent.addThreat(std::move(e), 500);
        r.agent.upkeep(1.0);
        totals[strong] = r.bot.getSensingValueA();
        vehicle[strong] = r.bot.getSensingValueB();
        double time = 0.0;
        EXPECT_TRUE(r.bot.sensingTest(500, time));
        EXPECT_EQ(time, 98.0);
        // Lingering: the latest event's value for the armour, unweighted.
        EXPECT_FLOAT_EQ(r.bot.getSensingValueC(), 3.0f / 2.0f);
    }
    // Values decay by (t - time) x decay + 1 = 2.
    EXPECT_FLOAT_EQ(totals[0], 3.0f);
    EXPECT_FLOAT_EQ(vehicle[0], 1.5f);
    EXPECT_FLOAT_EQ(totals[1], 30.0f);
    EXPECT_FLOAT_EQ(vehicle[1], 15.0f);
}

TEST(SensingAgentTest, AThreatFromAnEnemyIsReportedAndAnUnknownKeyHasNoTime)
{
    SensingRig r;
    double time = 5.0;
    EXPECT_FALSE(r.agent.getLatestThreatTime(77, time));
    // A failed lookup overwrites the caller's 5.0 with -1000, so the result must be tested before
    // the time is used.
    EXPECT_EQ(time, -1000.0);
    EXPECT_FALSE(r.bot.sensingTest(77, time));

    r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, -40.0f));
    auto e = std::make_unique<ThreatEvent>();
    e->time = 100.0;
    // The event is moved away and belongs to the sensing from here on. Reported by an enemy, it is
    // enough to create a record, though one out of sight and not attacked.
    r.bot.sensingQuery(std::move(e), 7);
    TargetRecord* record = r.agent.getRecord(7);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->reportTime, 100.0);
    EXPECT_EQ(record->reportValue, -1);
    EXPECT_TRUE(record->has(TFOutOfSight));
    EXPECT_FALSE(record->attacked);
    // Told, not seen: the upkeep tests it though it lies behind the bot
    // (within the sight range of the last scan).
    r.agent.scan(1.0);
    EXPECT_TRUE(record->has(TFOutOfSight));
    r.agent.upkeep(1.0);
    EXPECT_FALSE(record->has(TFOutOfSight));
}

TEST(SensingAgentTest, ForgettingATargetEndsTheAttackAndDeletesTheRecord)
{
    SensingRig r;
    r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 20.0f));
    r.agent.scan(1.0);
    ASSERT_TRUE(r.agent.isVisible(7));
    r.agent.forgetTarget(7);
    EXPECT_FALSE(r.agent.isVisible(7));
    EXPECT_EQ(r.agent.getRecord(7), nullptr);
    EXPECT_TRUE(r.world.attackedSet.empty());
    // Neither a target already forgotten nor the key -1 has a record; both calls must simply
    // return.
    r.agent.forgetTarget(7);
    r.agent.forgetTarget(-1);
}

TEST(SensingAgentTest, OneSightingIsSharedWithTheOtherOccupants)
{
    SensingRig r;
    Bot passenger(&r.f.player, 1, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), nullptr, 1,
                  r.f.selector.get(), r.f.slots.data(), false);
    SensingAgent other(passenger, r.world);
    // The other agent never scans in this test, so what it knows can only have come through this
    // list.
    r.world.sharing.push_back(&other);
    r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 20.0f));
    r.agent.scan(1.0);
    ASSERT_TRUE(other.isVisible(7));
    // Not its own sighting: out of sight, not attacked.
    EXPECT_TRUE(other.getRecord(7)->has(TFOutOfSight));
    EXPECT_FALSE(other.getRecord(7)->attacked);
    EXPECT_FALSE(r.agent.getRecord(7)->has(TFOutOfSight));
}

TEST(SensingAgentTest, AnAutoControllerSeesWithinItsTemplatesConeAndOnlyRecentlyReportedTargets)
{
    SensingRig r(true);
    AutoControllerTemplate settings;
    settings.m_fov = 40.0f;
    settings.m_viewDistance = 30.0f;
    r.bot.setAutoControllerTemplate(&settings);
    r.world.viewer.infantry = false;
    r.world.addSoldier(1, math::Vec3(0.0f, 0.0f, 25.0f));
    r.world.addSoldier(2, math::Vec3(0.0f, 0.0f, 35.0f));
    // As far to the side as ahead, so 45 degrees off the axis and outside the 40 degree cone,
    // though well within the range of 30. Target 2 lies on the axis but at 35, and fails by
    // distance alone.
    r.world.addSoldier(3, math::Vec3(10.0f, 0.0f, 10.0f));
    r.agent.scan(1.0);
    EXPECT_FLOAT_EQ(r.agent.getSightRange(), 30.0f);
    EXPECT_TRUE(r.agent.isVisible(1));
    EXPECT_FALSE(r.agent.isVisible(2));
    EXPECT_FALSE(r.agent.isVisible(3));
    // No radio report from an auto controller, but the target is attacked.
    EXPECT_EQ(r.world.attackedSet.count(1), 1u);

    // Only targets that took part in a recent event.
    SensingRig q(true);
    // Both bots point to this one settings object, so the filter is switched on only after the
    // first bot's checks are done.
    settings.m_onlyAttackNetworkQuarryboundObjects = true;
    q.bot.setAutoControllerTemplate(&settings);
    SensingTarget& target = q.world.addSoldier(1, math::Vec3(0.0f, 0.0f, 25.0f));
    // Building a registry makes it the instance that others look up, so the agent finds it without
    // being given it.
    RecentEventRegistry registry;
    q.agent.scan(1.0);
    EXPECT_FALSE(q.agent.isVisible(1));
    q.world.realTime = 50.0;
    // Filed under the bot's own team and one second old on the real clock, not the game clock, so
    // it still counts as recent.
    registry.add(RecentEventRegistry::makeKey(0, q.bot.getTeam()), target.gameObjectId, 49.0);
    q.agent.scan(1.0);
    q.agent.scan(1.0);
    EXPECT_TRUE(q.agent.isVisible(1));
}

TEST(SensingAgentTest, CamouflagedPlayersAreSensedOnlyWithinThePlayerSensingRange)
{
    SensingRig r;
    SensingTarget& soldier = r.world.addSoldier(7, math::Vec3(0.0f, 0.0f, 20.0f));
    soldier.camouflaged = true;
    r.world.playerSensingRange = 15.0f;
    r.agent.scan(1.0);
    EXPECT_FALSE(r.agent.isVisible(7));
    // About 14.1 from the raised eye, now inside the range of 15; at 20 before, it was outside.
    soldier.position.z = 14.0f;
    r.agent.scan(1.0);
    r.agent.scan(1.0);
    EXPECT_TRUE(r.agent.isVisible(7));
}

TEST(RecentEventRegistryTest, AnEntryCountsForThreeSecondsUnderItsKindAndSide)
{
    RecentEventRegistry registry;
    EXPECT_EQ(RecentEventRegistry::getInstance(), &registry);
    // The key takes the kind first and then the side, while wasRecent takes the side first.
    registry.add(RecentEventRegistry::makeKey(4, 2), 77, 10.0);
    EXPECT_TRUE(registry.wasRecent(2, 4, 77, 12.99));
    // Exactly three seconds is already too old.
    EXPECT_FALSE(registry.wasRecent(2, 4, 77, 13.0));
    EXPECT_FALSE(registry.wasRecent(1, 4, 77, 11.0));
    EXPECT_FALSE(registry.wasRecent(2, 5, 77, 11.0));
    EXPECT_FALSE(registry.wasRecent(2, 4, 78, 11.0));
    registry.add(RecentEventRegistry::makeKey(4, 2), 78, 12.0);
    // At 13.5 the first entry is 3.5 s old and goes; the second, at 1.5 s, stays.
    registry.prune(13.5);
    EXPECT_EQ(registry.size(), 1u);
    registry.clear();
    // Only half a second old, so nothing but the clearing can explain the miss.
    EXPECT_FALSE(registry.wasRecent(2, 4, 78, 12.5));
}

// The library's collision handler hands a shot that passed a bot, and a
// hit it took, to the bot's sensing as threat events of the shooter: the
// two points, strong for a hit, the game time and the weight as the decay;
// a point that is no number is kept as 0.
TEST(SensingAgentTest, AShotSeenByTheLibraryBecomesAThreatEventOfItsSource)
{
    SensingRig r;
    LibraryBotPeers peers;
    r.at(50.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    peers.threatSeen(r.bot, 7, math::Vec3(1.0f, 2.0f, 3.0f), math::Vec3(4.0f, nan, 6.0f), false, 0.1f);
    r.at(51.0);
    peers.threatSeen(r.bot, 8, math::Vec3(), math::Vec3(), true, 1.0f);
    const auto* events = r.bot.getThreatEvents();
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->size(), 2u);
    // Events are kept in the order they came, each paired with the key of its source.
    const auto& passed = events->front();
    EXPECT_EQ(passed.second, 7);
    EXPECT_FALSE(passed.first->strong);
    EXPECT_EQ(passed.first->time, 50.0);
    EXPECT_FLOAT_EQ(passed.first->decay, 0.1f);
    // The two points lie one after the other, so the y that was no number is the fifth entry, kept
    // as 0.
    const float expected[6] = {1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 6.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(passed.first->extra[i], expected[i]) << i;
    const auto& hit = events->back();
    EXPECT_EQ(hit.second, 8);
    EXPECT_TRUE(hit.first->strong);
    EXPECT_EQ(hit.first->time, 51.0);
    EXPECT_FLOAT_EQ(hit.first->decay, 1.0f);
}

TEST(SensingAgentTest, ABotWithoutAnAgentSensesNothing)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    // Without an agent each hook must still be callable: updates report 0, lookups give null and
    // values are 0.
    EXPECT_EQ(bot.updateSensing(1.0), 0);
    EXPECT_EQ(bot.updateSensingMemory(1.0), 0);
    bot.updateSensingFast(3);
    EXPECT_EQ(bot.getSensingRecords(), nullptr);
    EXPECT_EQ(bot.getSensingRecord(3), nullptr);
    EXPECT_EQ(bot.getSensingValueA(), 0.0f);
    // The event is handed over even though nobody can store it; the call must accept it and
    // return.
    bot.sensingQuery(std::make_unique<ThreatEvent>(), 3);
}

} // namespace
} // namespace ai

namespace ai {
namespace {

TEST(SensingConeTest, TheBoundsHoldEveryPointOfTheCone)
{
    // The angles are in radians. The cases include a cone pointing straight up, whose ground
    // bounds come from its width alone, and one of 3.5, more than half a turn, which also reaches
    // behind its apex.
    const struct {
        math::Vec3 direction;
        float fov;
    } cases[] = {{{0.0f, 0.0f, 1.0f}, 1.3f}, {{1.0f, 0.0f, 0.0f}, 0.3f}, {{-0.6f, 0.0f, -0.8f}, 1.74f},
                 {{0.0f, 1.0f, 0.0f}, 0.5f}, {{0.0f, 0.0f, 1.0f}, 3.5f}};
    for (const auto& c : cases) {
        SensingCone cone;
        // Away from the origin, so bounds that left out the apex would fail.
        cone.apex = math::Vec3(10.0f, 2.0f, -5.0f);
        cone.direction = c.direction;
        cone.setFov(c.fov);
        cone.farDistance = 40.0f;
        float minX, minZ, maxX, maxZ;
        cone.bounds(minX, minZ, maxX, maxZ);
        int inside = 0;
        // The grid reaches 45 on each side, beyond the far distance of 40, so points at the rim of
        // the cone are sampled in every direction.
        for (float x = -45.0f; x <= 45.0f; x += 1.5f)
            for (float y = -45.0f; y <= 45.0f; y += 3.0f)
                for (float z = -45.0f; z <= 45.0f; z += 1.5f) {
                    const math::Vec3 p = cone.apex + math::Vec3(x, y, z);
                    if (!cone.contains(p))
                        continue;
                    ++inside;
                    EXPECT_TRUE(p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ)
                        << c.fov << " at " << x << "," << y << "," << z;
                }
        // Guards against an empty pass: if the cone held no sample, the check in the loop would
        // never run.
        EXPECT_GT(inside, 0);
    }
}

} // namespace
} // namespace ai
