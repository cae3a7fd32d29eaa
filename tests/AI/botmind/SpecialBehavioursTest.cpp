// The special behaviours and their patterns: bridge repair (the marked
// section within 50 m or, near the squad's work order, 100 m at double
// urgency and one radio answer; the standing point on either side; lying
// flat; vehicles), fleeing (the three thresholds, the weights of the
// threat direction, the flee point on the mesh, the plan with and without
// a weapon at Armament index 2) and mine clearing (mines the manager does
// not hold, the 100 asks, steep axes, the 35 m and mesh limits, lying
// flat, vehicles), with the plans as the plan dump prints them. The world:
// a field of 10 m cells, 200 x 50 m, one squad of the bot's side.

#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/BBBridgeRepair.h"
#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"
#include "AI/AIBotBehaviourPattern/BBFlee.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/MineManager.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "SpecialFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ai {
namespace {

using test::PatternFixture;
using test::PlacedObject;
using test::ScriptedArmament;
using test::ScriptedWeapon;

constexpr int kBridge = 5;
constexpr int kFlee = 6;
constexpr int kMines = 7;

class SpecialBehaviours : public ::testing::Test, public test::SpecialWorld {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    // The squad's factor on a repair of the object.
    float orderFactor(int handle)
    {
        return squads.manager.getOrderUrgency(bot->getSquadMember(), handle, BBBridgeRepair::kRepairActivity, 1);
    }
    BotSquad& joinSquad(const math::Vec3& at)
    {
        BotSquad* squad = SpecialWorld::joinSquad(at);
        EXPECT_NE(squad, nullptr);
        return squad ? *squad : *squads.manager.getSquad(1, 1);
    }

    std::unique_ptr<Behaviour> repair() { return build(*makeBridgeRepairBuilder(), "BBPBridgeRepair", kBridge); }
    std::unique_ptr<Behaviour> flee() { return build(*makeFleeBuilder(), "BBPFlee", kFlee); }
    std::unique_ptr<Behaviour> defuse() { return build(*makeDefuseMinesBuilder(), "BBPDefuseMines", kMines); }
};

// ---- Bridge repair.

TEST_F(SpecialBehaviours, BridgeRepairTakesTheNearestSectionWithinReach)
{
    soldierAt(math::Vec3(80.0f, 0.0f, 25.0f));
    joinSquad(math::Vec3(80.0f, 0.0f, 25.0f));
    PlacedObject& bridge = section(math::Vec3(100.0f, 0.0f, 25.0f), 3.0f);
    auto b = repair();
    auto& pattern = static_cast<BBPBridgeRepair&>(*b->getPattern());
    EXPECT_TRUE(b->isAllowedFor(nullptr, *bot));

    // Without a repair item nothing happens.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    me().items[4] = true;
    // 20 m away: 20 times the scale times the squad's factor for the
    // repair; the side against the direction is the nearer one, raised by
    // 1.5 m; the edge on the section's rim.
    const float factor = orderFactor(bridge.handle);
    ASSERT_GT(factor, 0.0f);
    EXPECT_FLOAT_EQ(b->evaluateUrgency(*bot, true, 2.0f), 40.0f * factor);
    EXPECT_EQ(b->getTarget(*bot), bridge.handle);
    EXPECT_TRUE(b->needsReplan(*bot));
    EXPECT_TRUE(pattern.isActiveFor(*bot));
    EXPECT_EQ(pattern.getToolIndex(*bot), 0);
    EXPECT_FALSE(pattern.isNearOrder(*bot));
    EXPECT_EQ(pattern.getStandingPoint(*bot), math::Vec3(97.0f, 1.5f, 25.0f));
    EXPECT_EQ(pattern.getEdgePoint(*bot), math::Vec3(97.0f, 0.0f, 25.0f));
    // The same section again: no replan; the cheap pass keeps it.
    EXPECT_FLOAT_EQ(b->evaluateUrgency(*bot, true, 2.0f), 40.0f * factor);
    EXPECT_FALSE(b->needsReplan(*bot));
    EXPECT_FLOAT_EQ(b->evaluateUrgency(*bot, false, 5.0f), 40.0f * factor);

    // Lying flat: urgency 0, the section stays stored.
    static_cast<test::ScriptedAIObject*>(player.vehicle)->pose = 4;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), bridge.handle);
    EXPECT_TRUE(b->needsReplan(*bot));
    static_cast<test::ScriptedAIObject*>(player.vehicle)->pose = 0;

    // 50 m or farther without a work order: not taken; the cheap pass of a
    // section that no longer resolves drops it.
    placeOwn(bit(ITSoldier), math::Vec3(150.5f, 0.0f, 25.0f));
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), -1);
    EXPECT_FALSE(pattern.isActiveFor(*bot));
}

// With the squad's work order within 50 m of the section, a section up to
// 100 m away is taken at double urgency; only the first plan answers the
// order on the radio.
TEST_F(SpecialBehaviours, WorkOrderWidensTheReachDoublesTheUrgencyAndIsAnsweredOnce)
{
    soldierAt(math::Vec3(30.0f, 0.0f, 25.0f));
    me().items[4] = true;
    BotSquad& squad = joinSquad(math::Vec3(30.0f, 0.0f, 25.0f));
    PlacedObject& bridge = section(math::Vec3(100.0f, 0.0f, 25.0f), 3.0f);
    auto b = repair();
    auto& pattern = static_cast<BBPBridgeRepair&>(*b->getPattern());
    const float factor = orderFactor(bridge.handle);
    ASSERT_GT(factor, 0.0f);
    // 70 m: beyond 50 m without an order.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    // An order 60 m from the section does not count.
    squad.setLeaderMarker(math::Vec3(160.0f, 0.0f, 25.0f), world.timer.gameTime);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    squad.setLeaderMarker(math::Vec3(120.0f, 0.0f, 25.0f), world.timer.gameTime);
    EXPECT_FLOAT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 40.0f * factor);
    EXPECT_TRUE(pattern.isNearOrder(*bot));

    BotMessaging& messaging = *bot->getMessaging();
    const std::size_t before = messaging.getOutgoingCount();
    ASSERT_NE(plan(*b), nullptr);
    EXPECT_EQ(messaging.getOutgoingCount(), before + 1);
    EXPECT_TRUE(squad.leaderMarkerUsed());
    dropPlan();
    ASSERT_NE(plan(*b), nullptr);
    EXPECT_EQ(messaging.getOutgoingCount(), before + 1);
    // The squad member records the repair as its activity.
    EXPECT_EQ(bot->getSquadMember()->getActivity().kind, BBBridgeRepair::kRepairActivity);
}

// The standing point: the nearer reachable side, against the direction on
// a tie, stepped outward while unreachable (10 tests a side), none when
// neither side has one; a repair direction of length 0.1 or less is never
// taken.
TEST_F(SpecialBehaviours, StandingPointOnEitherSide)
{
    soldierAt(math::Vec3(80.0f, 0.0f, 25.0f));
    joinSquad(math::Vec3(80.0f, 0.0f, 25.0f));
    PlacedObject& bridge = section(math::Vec3(100.0f, 0.0f, 25.0f), 3.0f);
    const math::Vec3 centre(100.0f, 0.0f, 25.0f);
    const math::Vec3 east(1.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        math::Vec3 botAt;
        float reachableBeyond; // |x - 100| the squad reaches from
        bool westBlocked;
        bool found;
        float standX;
        float edgeX;
    } cases[] = {
        {"nearer west side", {80, 0, 25}, 0, false, true, 97, 97},
        {"nearer east side", {120, 0, 25}, 0, false, true, 103, 103},
        {"tie: against the direction", {100, 0, 40}, 0, false, true, 97, 97},
        {"west blocked", {80, 0, 25}, 0, true, true, 103, 103},
        {"stepped out 9 m", {80, 0, 25}, 12, false, true, 88, 97},
        {"10 m is past the 10th test", {80, 0, 25}, 13, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        squads.world.reachable = [&](int, const math::Vec3& p) {
            if (c.westBlocked && p.x < 100.0f)
                return false;
            return std::fabs(p.x - 100.0f) >= c.reachableBeyond;
        };
        math::Vec3 point = centre;
        math::Vec3 edge;
        const bool found = BBBridgeRepair::findStandingPoint(bridge.handle, east, *bot, c.botAt, point, edge);
        EXPECT_EQ(found, c.found) << c.what;
        if (found && c.found) {
            EXPECT_FLOAT_EQ(point.x, c.standX) << c.what;
            EXPECT_FLOAT_EQ(point.y, 1.5f) << c.what;
            EXPECT_FLOAT_EQ(edge.x, c.edgeX) << c.what;
            EXPECT_FLOAT_EQ(edge.y, 0.0f) << c.what;
        }
    }
    // Neither side reachable: urgency 0.
    me().items[4] = true;
    squads.world.reachable = [](int, const math::Vec3&) { return false; };
    auto b = repair();
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    squads.world.reachable = nullptr;
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    // Without the squads nothing is reachable.
    BotSquadMember* member = bot->getSquadMember();
    bot->setSquadMember(nullptr);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    bot->setSquadMember(member);

    // A repair direction of length 0.1 or less is never taken.
    for (float length : {0.09f, 0.11f}) {
        geometry.forward = math::Vec3(length, 0.0f, 0.0f);
        objects.updateTrackedObjects();
        objects.setTrackedObjectMark(&bridge.object, -1);
        EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f) > 0.0f, length > 0.1f) << length;
    }
}

TEST_F(SpecialBehaviours, BridgeRepairPlans)
{
    PlacedObject& s = soldierAt(math::Vec3(80.0f, 0.0f, 25.0f));
    me().items[4] = true;
    joinSquad(math::Vec3(80.0f, 0.0f, 25.0f));
    PlacedObject& bridge = section(math::Vec3(100.0f, 0.0f, 25.0f), 3.0f);
    auto b = repair();
    ASSERT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                       "\t\tSerial combiner\n\t\t{\n\t\t\t/*Active serial statement*/\n"
                       "\t\t\tResetControls(Move  Look  Trigger)\n\t\t\tMoveToFinding(0, 0)\n"
                       "\t\t\tTrigger(PIWeaponSelect1)\n\t\t\t[\n\t\t\t\tStartCondition:  true\n"
                       "\t\t\t\tStopCondition:   false\n\t\t\t]\n\t\t\tMoveTo\n\t\t\tResetControls(Move  )\n"
                       "\t\t\twhile(true)\n\t\t\t{\n\t\t\t\tParallell combiner\n\t\t\t\t{\n\t\t\t\t\tSoldierPose\n"
                       "\t\t\t\t\tOverrideSensingAgent\n\t\t\t\t\tLookAt\n\t\t\t\t\tTriggerContinously(PIFire)\n"
                       "\t\t\t\t\t[\n\t\t\t\t\t\tStartCondition:  true\n\t\t\t\t\t\tStopCondition:   false\n"
                       "\t\t\t\t\t\tAbortCondition:   false\n\t\t\t\t\t]\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");
    EXPECT_EQ(bot->getInteractionTargetC(), bridge.handle);
    const BAPAMoveToDirect* step = find<BAPAMoveToDirect>(p);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->getTarget(), math::Vec3(97.0f, 0.0f, 25.0f));

    // Without the tool (no weapon of type 1): no plan.
    tool.weaponType = 0;
    ASSERT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(static_cast<BBPBridgeRepair&>(*b->getPattern()).getToolIndex(*bot), -1);
    dropPlan();
    EXPECT_EQ(plan(*b), nullptr);
    tool.weaponType = 1;
    (void)s;

    // In a ground vehicle: a plan that only gets the bot out.
    PlacedObject& jeep = placeOwn(bit(ITGround), math::Vec3(80.0f, 0.0f, 25.0f));
    (void)jeep;
    ASSERT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    dropPlan();
    EXPECT_EQ(text(plan(*b)), "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                              "\t\tSerial combiner\n\t\t{\n\t\t\t/*Active serial statement*/\n"
                              "\t\t\tResetControls(Move  Look  Trigger)\n\t\t\tSerial combiner\n\t\t\t{\n"
                              "\t\t\t\t/*Active serial statement*/\n\t\t\t\tTrigger(PIUse)\n\t\t\t\t[\n"
                              "\t\t\t\t\tStartCondition:  true\n\t\t\t\t\tStopCondition:   false\n\t\t\t\t]\n"
                              "\t\t\t\tICChangeVehicle\n\t\t\t}\n\t\t}\n\t}\n}\n");
    // In any other vehicle: urgency 0.
    placeOwn(bit(ITHelicopter), math::Vec3(80.0f, 0.0f, 25.0f));
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
}

// ---- Fleeing.

// The three thresholds, each strict; a camouflage capacity of 0 gives a
// share of 0.
TEST_F(SpecialBehaviours, FleeingNeedsAllThreeThresholds)
{
    PlacedObject& s = soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    auto b = flee();
    auto& pattern = static_cast<BBPFlee&>(*b->getPattern());
    EXPECT_TRUE(b->isAllowedFor(nullptr, *bot));
    const struct {
        const char* what;
        bool item;
        float hitPoints;
        std::vector<int> clips;
        int capacity;
        float threat;
        bool flees;
    } cases[] = {
        {"all hold", true, 29.0f, {71}, 100, 10.5f, true},
        {"no camouflage item", false, 29.0f, {71}, 100, 10.5f, false},
        {"health 0.3", true, 30.0f, {71}, 100, 10.5f, false},
        {"camouflage 0.7", true, 29.0f, {70}, 100, 10.5f, false},
        {"two clips over 0.7", true, 29.0f, {40, 31}, 100, 10.5f, true},
        {"threat 10", true, 29.0f, {71}, 100, 10.0f, false},
        {"capacity 0", true, 29.0f, {71}, 0, 10.5f, false},
    };
    for (const auto& c : cases) {
        b->resetFor(*bot);
        me().items[6] = c.item;
        s.physical.hitPoints = c.hitPoints;
        camouflage.clips = c.clips;
        camouflage.capacity = c.capacity;
        me().threat = c.threat;
        EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), c.flees ? 100.0f : 0.0f) << c.what;
        EXPECT_EQ(pattern.isActiveFor(*bot), c.flees) << c.what;
    }
    EXPECT_EQ(BBFlee::getCamouflageAmmoShare(*at(s.handle)), 0.0f);
    camouflage.capacity = 100;
    EXPECT_FLOAT_EQ(BBFlee::getCamouflageAmmoShare(*at(s.handle)), 0.71f);
    // The cheap pass keeps the last urgency; a full pass that no longer
    // finds the bot fleeing drops it and asks for a new plan.
    s.physical.hitPoints = 29.0f;
    me().threat = 11.0f;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);
    s.physical.hitPoints = 90.0f;
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 100.0f);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*bot));
    // A vehicle is no soldier.
    PlacedObject& jeep = placeOwn(bit(ITGround), math::Vec3());
    EXPECT_FALSE(b->isAllowedFor(at(jeep.handle), *bot));
}

// The threat direction: the visible targets with a side, each weighed by
// its strength against the bot's kind, three times for a human or an
// object no bot controls, twice for a bot that has selected the fleeing
// bot's vehicle.
TEST_F(SpecialBehaviours, ThreatDirectionWeighsTheVisibleEnemies)
{
    PlacedObject& s = soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    s.physical.strengthType = 2;
    PlacedObject& east = place(bit(ITSoldier), math::Vec3(120.0f, 0.0f, 25.0f), math::Vec3(), 1.0f, 2);
    PlacedObject& north = place(bit(ITSoldier), math::Vec3(100.0f, 0.0f, 45.0f), math::Vec3(), 1.0f, 2);
    PlacedObject& hidden = place(bit(ITSoldier), math::Vec3(80.0f, 0.0f, 25.0f), math::Vec3(), 1.0f, 2);
    east.unit.battle[2] = 1.0f;
    north.unit.battle[2] = 3.0f;
    hidden.unit.battle[2] = 50.0f;
    for (PlacedObject* o : {&east, &north, &hidden})
        at(o->handle)->getUnit()->update(world.timer.gameTime);
    const float eastStrength = at(east.handle)->getUnit()->getStrengthPerCombatType()[2];
    ASSERT_GT(eastStrength, 0.0f);
    auto seen = [](int handle, int flags) {
        TargetRecord r;
        r.handle = handle;
        r.flags = flags;
        return r;
    };
    me().records[1] = seen(east.handle, TFVisible | TFHadSide);
    me().records[2] = seen(north.handle, TFVisible | TFHadSide);
    // Not visible, or never with a side: not counted.
    me().records[3] = seen(hidden.handle, TFHadSide | TFNoticed);
    me().records[4] = seen(hidden.handle, TFVisible);
    const math::Vec3 sum = BBFlee::sumThreatDirection(*bot, *at(s.handle));
    // No bot controls either: both three times; north weighs three times
    // east.
    EXPECT_NEAR(sum.x, 3.0f * eastStrength, 1e-4f);
    EXPECT_NEAR(sum.z, 9.0f * eastStrength, 1e-4f);
    EXPECT_NEAR(sum.y, 0.0f, 1e-6f);

    // The pattern keeps the unit direction of the last fleeing pass.
    me().items[6] = true;
    s.physical.hitPoints = 10.0f;
    camouflage.capacity = 100;
    me().threat = 20.0f;
    auto b = flee();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);
    const math::Vec3 direction = static_cast<BBPFlee&>(*b->getPattern()).getThreatDirection(*bot);
    EXPECT_NEAR(direction.x, 1.0f / std::sqrt(10.0f), 1e-5f);
    EXPECT_NEAR(direction.z, 3.0f / std::sqrt(10.0f), 1e-5f);
    // No visible enemy: no direction, still fleeing.
    me().records.clear();
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);
    EXPECT_EQ(static_cast<BBPFlee&>(*b->getPattern()).getThreatDirection(*bot), math::Vec3());
}

// Who controls the enemy: a bot that has selected the fleeing bot's
// vehicle weighs twice, any other bot once, an enemy no bot controls (a
// human's, or nobody's) three times.
TEST_F(SpecialBehaviours, ThreatWeightFollowsWhoControlsTheEnemy)
{
    PlacedObject& s = soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    PlacedObject& east = place(bit(ITSoldier), math::Vec3(120.0f, 0.0f, 25.0f), math::Vec3(), 1.0f, 2);
    east.unit.battle[0] = 1.0f;
    at(east.handle)->getUnit()->update(world.timer.gameTime);
    const float strength = at(east.handle)->getUnit()->getStrengthPerCombatType()[0];
    ASSERT_GT(strength, 0.0f);
    TargetRecord r;
    r.handle = east.handle;
    r.flags = TFVisible | TFHadSide;
    me().records[1] = r;

    ASSERT_TRUE(AISettings::instance()->setMaxNBots(4));
    BotManager manager;
    test::TestPlayer enemy;
    enemy.index = 7;
    enemy.vehicle = &east.object;
    players.entries[7] = &enemy;
    ASSERT_TRUE(manager.activateBot(7, 2, nullptr, nullptr));
    Bot* enemyBot = manager.getBotByPlayerId(7);
    ASSERT_NE(enemyBot, nullptr);
    east.object.occupant = 7;
    EXPECT_NEAR(BBFlee::sumThreatDirection(*bot, *at(s.handle)).x, strength, 1e-5f);
    enemyBot->setSelectedObject(bot->getVehicleHandle());
    EXPECT_NEAR(BBFlee::sumThreatDirection(*bot, *at(s.handle)).x, 2.0f * strength, 1e-5f);
    east.object.occupant = 9;
    EXPECT_NEAR(BBFlee::sumThreatDirection(*bot, *at(s.handle)).x, 3.0f * strength, 1e-5f);
    players.entries[7] = nullptr;
}

// The flee point lies about 50 m away against the threats, on the mesh;
// with every try off the mesh the plan has no move and only fires; the
// plan ends with the switch back to the weapon at index 2 and the turn
// lock off, or, without one, with the turn lock off after the firing.
TEST_F(SpecialBehaviours, FleePlans)
{
    PlacedObject& s = soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    me().items[6] = true;
    s.physical.hitPoints = 10.0f;
    camouflage.capacity = 100;
    me().threat = 20.0f;
    PlacedObject& enemy = place(bit(ITSoldier), math::Vec3(120.0f, 0.0f, 25.0f), math::Vec3(), 1.0f, 2);
    enemy.unit.battle[0] = 1.0f;
    at(enemy.handle)->getUnit()->update(world.timer.gameTime);
    TargetRecord r;
    r.handle = enemy.handle;
    r.flags = TFVisible | TFHadSide;
    me().records[1] = r;
    auto b = flee();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);

    math::Vec3 point;
    ASSERT_TRUE(BBPFlee::findFleePoint(*at(s.handle), math::Vec3(-1.0f, 0.0f, 0.0f), point));
    EXPECT_GE(point.x, 30.0f);
    EXPECT_LT(point.x, 70.0f);
    EXPECT_GE(point.z, 5.0f);
    EXPECT_LT(point.z, 45.0f);

    // %M: the move, %B: the switch back to the weapon at index 2.
    const std::string run = "Serial combiner\n{\n\t/*Active serial statement*/\n\tChangeWeapon\n\tICTurnLock\n"
                            "\tParallell combiner\n\t{\n%M\t\twhile((NOT(WeaponMagAmmo) && NOT(Time)))\n\t\t{\n"
                            "\t\t\tTriggerContinously(PIFire)\n\t\t\t[\n\t\t\t\tStartCondition:  true\n\t\t\t]\n"
                            "\t\t}\n\t}\n%B\tICTurnLock\n}\n";
    const auto expected = [&run](const char* move, const char* back) {
        std::string t = run;
        t.replace(t.find("%M"), 2, move);
        t.replace(t.find("%B"), 2, back);
        return t;
    };
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), expected("\t\tMoveToFinding(0, 0.5)\n",
                                "\tTrigger(PIWeaponSelect3)\n\t[\n\t\tStartCondition:  true\n\t\tStopCondition:   \n\t]\n"));
    const BAPAMoveToFinding* move = find<BAPAMoveToFinding>(p);
    ASSERT_NE(move, nullptr);
    EXPECT_LT(move->getTarget().x, 100.0f);

    // Off the mesh everywhere: the plan only fires; no weapon at index 2.
    s.object.place(100.0f, 0.0f, 300.0f);
    armament.weapons[2] = nullptr;
    at(s.handle)->getArmament()->requestWeaponRefresh();
    dropPlan();
    p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(find<BAPAMoveToFinding>(p), nullptr);
    EXPECT_EQ(text(p), expected("", ""));

    // Without a camouflage weapon that can be selected: no plan.
    camouflage.activateInput = game::PINone;
    dropPlan();
    EXPECT_EQ(plan(*b), nullptr);
    armament.weapons[3] = nullptr;
    at(s.handle)->getArmament()->requestWeaponRefresh();
    EXPECT_EQ(plan(*b), nullptr);
}

// ---- Mine clearing.

TEST_F(SpecialBehaviours, MineClearingTakesTheFirstMineOnTheMeshWithin35Metres)
{
    soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    auto b = defuse();
    auto& pattern = static_cast<BBPDefuseMines&>(*b->getPattern());
    const auto& d = static_cast<BBDefuseMines&>(*b);
    test::ScriptedGame& game = world.game;
    // A mine the manager holds on the mesh at (110, 25), lying flat
    // (axis +x): stood 0.8 m back.
    ASSERT_TRUE(layMine(40, 110.5f, 25.5f));
    int area = -1, polygon = -1;
    const math::Vec3 held = mines.getMineLocation(40, area, polygon);

    // Without a repair item nothing is asked.
    game.explosives = {{40, held, {1, 0, 0}, true}};
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(game.explosiveAsks, 0);
    me().items[4] = true;
    EXPECT_FLOAT_EQ(b->evaluateUrgency(*bot, true, 2.0f), 84.0f);
    EXPECT_EQ(b->getTarget(*bot), 40);
    EXPECT_TRUE(pattern.isActiveFor(*bot));
    EXPECT_EQ(pattern.getToolIndex(*bot), 0);
    EXPECT_EQ(pattern.getMinePoint(*bot), held);
    EXPECT_FLOAT_EQ(pattern.getStandingPoint(*bot).x, held.x - 0.8f);
    EXPECT_EQ(d.getLastAskCount(), 1);
    // A steep axis: on the mine point.
    game.explosives[0].axis = math::Vec3(0.0f, 0.6f, 0.8f);
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(pattern.getStandingPoint(*bot), held);
    game.explosives[0].axis = math::Vec3(0.0f, 0.5f, 0.8f);
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(pattern.getStandingPoint(*bot).z, held.z - 0.64f);

    // Nearer mines the manager does not hold (location -1) are skipped,
    // each excluded from the next ask.
    game.explosives.push_back({41, {101, 0, 25}, {1, 0, 0}, true});
    game.explosives.push_back({42, {102, 0, 25}, {1, 0, 0}, true});
    game.explosiveAsks = 0;
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), 40);
    EXPECT_EQ(game.explosiveAsks, 3);

    // 35 m or more away, or off the soldier's mesh: skipped; nothing left:
    // urgency 0, the id and the interaction value cleared.
    game.explosives.resize(1);
    game.explosives[0].axis = math::Vec3(1.0f, 0.0f, 0.0f);
    PlacedObject& far = placeOwn(bit(ITSoldier), math::Vec3(held.x - 0.8f + 34.95f, 0.0f, held.z));
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    far.object.place(held.x - 0.8f + 35.05f, 0.0f, held.z);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), -1);
    EXPECT_EQ(bot->getInteractionValue(), -1);
    EXPECT_TRUE(b->needsReplan(*bot));
    EXPECT_FALSE(pattern.isActiveFor(*bot));
    // A mine at the mesh's edge whose standing point lies off it.
    ASSERT_TRUE(layMine(43, 60.5f, 0.4f));
    const math::Vec3 edge = mines.getMineLocation(43, area, polygon);
    game.explosives = {{43, edge, {0, 0, 1}, true}};
    far.object.place(edge.x, 0.0f, 10.0f);
    game.explosives[0].axis = math::Vec3(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    game.explosives[0].axis = math::Vec3(0.0f, 0.0f, -1.0f);
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
}

// At most 100 asks per pass, however many mines the game lists that the
// manager does not hold.
TEST_F(SpecialBehaviours, MineClearingAsksAtMost100Times)
{
    soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    me().items[4] = true;
    auto b = defuse();
    for (int i = 0; i < 150; ++i)
        world.game.explosives.push_back({1000 + i, {100.0f + 0.1f * i, 0, 25}, {1, 0, 0}, true});
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(world.game.explosiveAsks, 100);
    EXPECT_EQ(static_cast<BBDefuseMines&>(*b).getLastAskCount(), 100);
}

TEST_F(SpecialBehaviours, MineClearingPlans)
{
    PlacedObject& s = soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
    me().items[4] = true;
    ASSERT_TRUE(layMine(40, 110.5f, 25.5f));
    int area = -1, polygon = -1;
    world.game.explosives = {{40, mines.getMineLocation(40, area, polygon), {1, 0, 0}, true}};
    auto b = defuse();
    ASSERT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), "InfoWrapper(DefuseMines)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                       "\t\tSerial combiner\n\t\t{\n\t\t\t/*Active serial statement*/\n"
                       "\t\t\tResetControls(Move  Look  Trigger)\n\t\t\tMoveToFinding(0, 0)\n"
                       "\t\t\tTrigger(PIWeaponSelect1)\n\t\t\t[\n\t\t\t\tStartCondition:  true\n"
                       "\t\t\t\tStopCondition:   false\n\t\t\t]\n\t\t\twhile(true)\n\t\t\t{\n"
                       "\t\t\t\tParallell combiner\n\t\t\t\t{\n\t\t\t\t\tSoldierPose\n\t\t\t\t\tOverrideSensingAgent\n"
                       "\t\t\t\t\tLookAt\n\t\t\t\t\tTriggerContinously(PIFire)\n\t\t\t\t\t[\n"
                       "\t\t\t\t\t\tStartCondition:  true\n\t\t\t\t\t\tStopCondition:   false\n"
                       "\t\t\t\t\t\tAbortCondition:   false\n\t\t\t\t\t]\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");
    // The plan marks the bot busy with the mine; a full pass keeps its
    // urgency while it runs, without asking the game.
    EXPECT_EQ(bot->getInteractionValue(), 40);
    world.game.explosiveAsks = 0;
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(world.game.explosiveAsks, 0);
    dropPlan();
    EXPECT_EQ(bot->getInteractionValue(), -1);

    // Lying flat: urgency 0.
    s.object.pose = 4;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
    s.object.pose = 0;

    // In a vehicle: a plan that only gets the bot out.
    placeOwn(bit(ITGround), math::Vec3(100.0f, 0.0f, 25.0f));
    ASSERT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(text(plan(*b)), "InfoWrapper(DefuseMines)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                              "\t\tSerial combiner\n\t\t{\n\t\t\t/*Active serial statement*/\n"
                              "\t\t\tResetControls(Move  Look  Trigger)\n\t\t\tParallell combiner\n\t\t\t{\n"
                              "\t\t\t\tICChangeVehicle\n\t\t\t\tTrigger(PIUse)\n\t\t\t\t[\n"
                              "\t\t\t\t\tStartCondition:  true\n\t\t\t\t\tStopCondition:   false\n\t\t\t\t]\n"
                              "\t\t\t}\n\t\t}\n\t}\n}\n");
}

} // namespace
} // namespace ai
