// The support behaviours over a bot among the units of its side: the
// candidates and urgencies of the medic, ammunition and repair behaviours
// (health limits, requests by radio, the bot itself, unlimited ammunition,
// boats and soldiers), reviving (humans, reach time, deep water), calling
// for a medic (health, the nearest medic within 50 m), changing vehicle or
// seat (range, immobile objects, distance damping, the present seat, the
// aircraft band) and riding a transport (arrival), and the plans as the
// plan dump prints them.

#include "PlanWalk.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotBehaviourPattern/AssistPatterns.h"
#include "AI/AIBotBehaviourPattern/BBAmmoAssist.h"
#include "AI/AIBotBehaviourPattern/BBAvoid.h"
#include "AI/AIBotBehaviourPattern/BBBridgeRepair.h"
#include "AI/AIBotBehaviourPattern/BBCallForMedic.h"
#include "AI/AIBotBehaviourPattern/BBChange.h"
#include "AI/AIBotBehaviourPattern/BBChangeLandingCraft.h"
#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"
#include "AI/AIBotBehaviourPattern/BBFire.h"
#include "AI/AIBotBehaviourPattern/BBFlee.h"
#include "AI/AIBotBehaviourPattern/BBMedicAssist.h"
#include "AI/AIBotBehaviourPattern/BBRepairVehicle.h"
#include "AI/AIBotBehaviourPattern/BBRevive.h"
#include "AI/AIBotBehaviourPattern/BBRunOverSoldier.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/ChangePatterns.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/SensingAgent.h"
#include "SquadFixtures.h"
#include "SupportFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ai {
namespace {

using math::Vec3;
using test::PlacedObject;
using test::PatternFixture;
using test::ScriptedWeapon;

constexpr int kIndex = 3;

using test::all;

class SupportBehaviours : public ::testing::Test, public test::SupportFixture {
protected:
    void SetUp() override { ASSERT_TRUE(initialised); }

    std::unique_ptr<Behaviour> make(std::unique_ptr<BehaviourBuilder> builder, const char* pattern)
    {
        return build(*builder, pattern, kIndex);
    }
    // The bot as a soldier at the origin carrying items of the types.
    PlacedObject& medicBot(std::initializer_list<int> types, float range = 100.0f)
    {
        PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
        InformationEnvironment::instance()->addObject(1, true, me.handle);
        me.mobile.topSpeed = 5.0f;
        arm(me, types, range);
        return me;
    }
    std::string planned(Behaviour& b) { return text(plan(b)); }
};

// ---- Medic.

// A human below 99 % is a patient, a bot only below 75 %; the bot itself
// only while free (squad flag A clear, not holding its medic item).
TEST_F(SupportBehaviours, MedicTakesHumansBelowNinetyNineAndBotsBelowSeventyFive)
{
    medicBot({1});
    auto b = make(makeMedicAssistBuilder(), "BBPMedicAssist");
    struct Case {
        bool human;
        float health;
        bool chosen;
    } cases[] = {{true, 0.95f, true}, {true, 0.995f, false}, {false, 0.80f, false}, {false, 0.70f, true}};
    int id = 20;
    for (const Case& c : cases) {
        PlacedObject& patient = soldier(Vec3(10.0f, 0.0f, 0.0f), id++, c.human, c.health);
        const float urgency = static_cast<AssistBehaviour&>(*b).evaluateCandidates(*bot, {patient.handle}, 1.0f);
        EXPECT_EQ(b->getTarget(*bot) == patient.handle, c.chosen) << c.human << " " << c.health;
        EXPECT_EQ(urgency > 0.0f, c.chosen) << c.human << " " << c.health;
    }
}

TEST_F(SupportBehaviours, MedicHealsItselfOnlyWhileFreeAndNotHoldingItsItem)
{
    PlacedObject& me = medicBot({0, 1});
    me.physical.hitPoints = 40.0f;
    me.unit.occupied = true;
    me.unit.driver = 7;
    auto b = make(makeMedicAssistBuilder(), "BBPMedicAssist");
    auto& medic = static_cast<AssistBehaviour&>(*b);
    EXPECT_GT(medic.evaluateCandidates(*bot, {me.handle}, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), me.handle);
    // Holding the item (slot 1).
    armamentOf(me).current = 1;
    at(me.handle)->getArmament()->requestWeaponRefresh();
    EXPECT_EQ(medic.evaluateCandidates(*bot, {me.handle}, 1.0f), 0.0f);
    armamentOf(me).current = 0;
    bot->setEngaged(true);
    EXPECT_EQ(medic.evaluateCandidates(*bot, {me.handle}, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), -1);
}

// A human who asked (kind 3) 40 m away: 100; at 60 m the curve times 10.
TEST_F(SupportBehaviours, MedicAnswersAHumanRequestWithinFiftyMetresAtOneHundred)
{
    medicBot({1});
    auto b = make(makeMedicAssistBuilder(), "BBPMedicAssist");
    auto& medic = static_cast<AssistBehaviour&>(*b);
    PlacedObject& near = soldier(Vec3(40.0f, 0.0f, 0.0f), 20, true, 0.5f);
    ask(BotMessaging::kKindMedic, 20);
    EXPECT_EQ(medic.evaluateCandidates(*bot, {near.handle}, 1.0f), 100.0f);
    EXPECT_EQ(static_cast<AssistPattern*>(b->getPattern())->getRequester(*bot), 20);

    PlacedObject& far = soldier(Vec3(60.0f, 0.0f, 0.0f), 21, true, 0.5f);
    ask(BotMessaging::kKindMedic, 21);
    const float v = at(far.handle)->getTemperature() / (PredefinedCurves::sampleFirst(0.5f) * 60.0f) * 3.0f;
    EXPECT_FLOAT_EQ(medic.evaluateCandidates(*bot, {far.handle}, 2.0f), PredefinedCurves::sampleFirst(v) * 2.0f * 10.0f);
    // Without the request the human at 60 m is rated by the curve alone.
    bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
    const float plain = at(far.handle)->getTemperature() / (PredefinedCurves::sampleFirst(0.5f) * 60.0f);
    EXPECT_FLOAT_EQ(medic.evaluateCandidates(*bot, {far.handle}, 2.0f), PredefinedCurves::sampleFirst(plain) * 20.0f);
}

// The full pass finds the patients through the environment within the
// item's range; a wrecked or stale patient ends the cheap pass.
TEST_F(SupportBehaviours, MedicFindsPatientsInRangeAndDropsThemWhenGone)
{
    medicBot({1}, 30.0f);
    auto b = make(makeMedicAssistBuilder(), "BBPMedicAssist");
    PlacedObject& out = soldier(Vec3(50.0f, 0.0f, 0.0f), 20, true, 0.5f);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    PlacedObject& in = soldier(Vec3(20.0f, 0.0f, 0.0f), 21, true, 0.5f);
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), in.handle);
    EXPECT_GT(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    in.physical.wreck = true;
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*bot));
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
    (void)out;
    // No item: nothing.
    bot->refreshItemIndexes();
    PlacedObject& plain = placeOwn(bit(ITSoldier), Vec3());
    bot->refreshItemIndexes();
    EXPECT_FALSE(bot->hasItemType1());
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    (void)plain;
}

// ---- Ammunition.

TEST_F(SupportBehaviours, AmmunitionGoesToHumansShortOfLimitedAmmunition)
{
    medicBot({2});
    auto b = make(makeAmmoAssistBuilder(), "BBPAmmoAssist");
    auto& ammo = static_cast<AssistBehaviour&>(*b);
    struct Case {
        bool human;
        int ammoCount;
        std::vector<int> clips;
        bool chosen;
    } cases[] = {
        {true, 10, {10}, true},    // a third of a clip of 30
        {true, -1, {0}, false},    // unlimited: never short
        {true, 30, {30}, false},   // full
        {false, 10, {10}, false},  // a bot: never a patient
    };
    int id = 30;
    for (const Case& c : cases) {
        PlacedObject& s = soldier(Vec3(10.0f, 0.0f, 0.0f), id++, c.human, 1.0f);
        ScriptedWeapon& rifle = arm(s, {0});
        rifle.capacity = 30;
        rifle.ammoCount = c.ammoCount;
        rifle.clips = c.clips;
        at(s.handle)->getArmament()->requestWeaponRefresh();
        const float urgency = ammo.evaluateCandidates(*bot, {s.handle}, 1.0f);
        EXPECT_EQ(urgency > 0.0f, c.chosen) << c.human << " " << c.ammoCount;
    }
    // A request multiplies the urgency by 100 (and the value by 70).
    PlacedObject& asking = soldier(Vec3(10.0f, 0.0f, 0.0f), 40, true, 1.0f);
    ScriptedWeapon& rifle = arm(asking, {0});
    rifle.capacity = 30;
    rifle.ammoCount = 10;
    rifle.clips = {10};
    const float unasked = ammo.evaluateCandidates(*bot, {asking.handle}, 1.0f);
    ask(BBAmmoAssist::kRequestKind, 40);
    EXPECT_GT(ammo.evaluateCandidates(*bot, {asking.handle}, 1.0f), 50.0f * unasked);
}

// ---- Repair.

TEST_F(SupportBehaviours, RepairTakesDamagedVehiclesNeverSoldiersAndBoatsOnlyWithAHuman)
{
    medicBot({4});
    auto b = make(makeRepairVehicleBuilder(), "BBPRepairVehicle");
    auto& repair = static_cast<AssistBehaviour&>(*b);
    PlacedObject& hurt = soldier(Vec3(10.0f, 0.0f, 0.0f), 20, true, 0.3f);
    EXPECT_EQ(repair.evaluateCandidates(*bot, {hurt.handle}, 1.0f), 0.0f);
    PlacedObject& boat = unit(bit(ITNaval), Vec3(10.0f, 0.0f, 0.0f));
    boat.physical.hitPoints = 40.0f;
    EXPECT_EQ(repair.evaluateCandidates(*bot, {boat.handle}, 1.0f), 0.0f);
    // A human at the helm.
    boat.unit.occupied = true;
    boat.unit.driver = 21;
    playerFor(21, true, &boat.object);
    EXPECT_GT(repair.evaluateCandidates(*bot, {boat.handle}, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), boat.handle);
    EXPECT_EQ(bot->getAssociatedObjectB(), boat.handle);
    // A jeep below 0.6 without anyone aboard: twice the curve.
    PlacedObject& jeep = unit(bit(ITGround), Vec3(20.0f, 0.0f, 0.0f));
    jeep.physical.hitPoints = 50.0f;
    const float v = at(jeep.handle)->getTemperature() / (PredefinedCurves::sampleFirst(0.5f) * 20.0f);
    EXPECT_FLOAT_EQ(repair.evaluateCandidates(*bot, {jeep.handle}, 1.0f), PredefinedCurves::sampleFirst(v) * 2.0f);
    jeep.physical.hitPoints = 70.0f;
    EXPECT_EQ(repair.evaluateCandidates(*bot, {jeep.handle}, 1.0f), 0.0f);
}

// An engineer 0.85 m above a vehicle's position, 2.45 m from it in the
// ground plane, stands where his walk to it ends (within 1.1 times its
// radius of 2.3 m) yet beyond the reach of his repair item, which tells
// none: the two bounds (2.3 + 0.2) between the positions. There he counts
// as near and closes in for half a second from that step on, however long
// ago the plan was made; 3.5 m off he is not near yet.
TEST_F(SupportBehaviours, AnEngineerWhoseWalkEndsBesideTheVehicleGoesToWork)
{
    PlacedObject& me = medicBot({1, 3, 4});
    me.physical.radius = 0.2f;
    PlacedObject& jeep = unit(bit(ITGround), Vec3(10.0f, 0.0f, 0.0f));
    jeep.physical.radius = 2.3f;
    jeep.physical.hitPoints = 30.0f;
    auto repair = make(makeRepairVehicleBuilder(), "BBPRepairVehicle");
    struct Case {
        float apart;
        bool near;
    } cases[] = {{2.45f, true}, {3.5f, false}};
    for (const Case& c : cases) {
        me.object.place(0.0f, 0.0f, 0.0f);
        dropPlan();
        static_cast<AssistBehaviour&>(*repair).evaluateCandidates(*bot, {jeep.handle}, 1.0f);
        BAPStatement* built = plan(*repair);
        ASSERT_NE(built, nullptr);
        const std::vector<BAPIf*> branches = all<BAPIf>(built);
        ASSERT_FALSE(branches.empty());
        BAPIf* near = branches.front();
        world.timer.gameTime += 5.0;
        me.object.place(10.0f - c.apart, 0.85f, 0.0f);
        bool ok = true, finished = false;
        near->execute(*bot, ok, finished);
        std::string chosen;
        near->printDebug(false, chosen);
        EXPECT_EQ(chosen == "If, currently executing Then block...", c.near) << c.apart << ": " << chosen;
        if (c.near) {
            // Still closing in: the work has not started.
            auto* steps = dynamic_cast<BAPSerial*>(near->getThen());
            ASSERT_NE(steps, nullptr);
            EXPECT_EQ(steps->getCursor(), 0u);
            EXPECT_FALSE(finished);
        }
    }
}

TEST_F(SupportBehaviours, RepairAnswersAHumanRequestAndFinishesTheVehicleItRepairs)
{
    medicBot({4}, 1000.0f);
    auto b = make(makeRepairVehicleBuilder(), "BBPRepairVehicle");
    auto& repair = static_cast<AssistBehaviour&>(*b);
    // A tank 30 m away whose human driver asked: 100 even at 90 %.
    PlacedObject& tank = unit(bit(ITGround), Vec3(30.0f, 0.0f, 0.0f));
    tank.physical.hitPoints = 90.0f;
    tank.unit.occupied = true;
    tank.unit.driver = 22;
    playerFor(22, true, &tank.object);
    ask(BBRepairVehicle::kRequestKind, 22);
    EXPECT_EQ(repair.evaluateCandidates(*bot, {tank.handle}, 1.0f), 100.0f);

    // The vehicle under repair keeps its value as its damage shrinks: its
    // curve factor is 1 whatever its health; another's follows its damage.
    bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
    PlacedObject& truck = unit(bit(ITGround), Vec3());
    // Far enough that the curve does not saturate.
    const float t = at(truck.handle)->getTemperature();
    const float d = 3.0f * t;
    truck.object.place(d, 0.0f, 0.0f);
    truck.physical.hitPoints = 30.0f;
    const float first = repair.evaluateCandidates(*bot, {truck.handle}, 0.01f);
    truck.physical.hitPoints = 55.0f;
    EXPECT_NE(repair.evaluateCandidates(*bot, {truck.handle}, 0.01f), first);
    bot->setAssociatedObjectA(truck.handle);
    const float kept = repair.evaluateCandidates(*bot, {truck.handle}, 0.01f);
    truck.physical.hitPoints = 30.0f;
    EXPECT_EQ(repair.evaluateCandidates(*bot, {truck.handle}, 0.01f), kept);
    EXPECT_FLOAT_EQ(kept, PredefinedCurves::sampleFirst(t / d) * 0.01f * 2.0f);
}

// ---- Reviving.

TEST_F(SupportBehaviours, ReviveWeighsHumansTenTimesAndNeverTheUnreachableOrDrowned)
{
    PlacedObject& me = medicBot({3}, 50.0f);
    me.mobile.topSpeed = 5.0f;
    auto b = make(makeReviveBuilder(), "BBPRevive");
    auto& revive = static_cast<BBRevive&>(*b);
    // 10 m at 5 m/s: 2 s of 8 s left gives 0.75.
    PlacedObject& botDown = soldier(Vec3(10.0f, 0.0f, 0.0f), 30, false, 0.0f);
    botDown.physical.manDownTimeLeft = 8.0f;
    PlacedObject& humanDown = soldier(Vec3(0.0f, 0.0f, 10.0f), 31, true, 0.0f);
    humanDown.physical.manDownTimeLeft = 8.0f;
    EXPECT_FLOAT_EQ(revive.valueOf(*bot, botDown.handle), 0.75f);
    EXPECT_FLOAT_EQ(revive.valueOf(*bot, humanDown.handle), 7.5f);
    EXPECT_EQ(revive.evaluateCandidates(*bot, {botDown.handle, humanDown.handle}, 0), 100.0f);
    EXPECT_EQ(b->getTarget(*bot), humanDown.handle);
    // Too far for the time left, too little time, deep water: never.
    botDown.physical.manDownTimeLeft = 2.0f;
    EXPECT_EQ(revive.valueOf(*bot, botDown.handle), 0.0f);
    botDown.physical.manDownTimeLeft = 0.0005f;
    EXPECT_EQ(revive.valueOf(*bot, botDown.handle), 0.0f);
    terrain.waterLevel = 2.0f;
    EXPECT_EQ(revive.valueOf(*bot, humanDown.handle), 0.0f);
    EXPECT_EQ(revive.evaluateCandidates(*bot, {botDown.handle, humanDown.handle}, 0), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), -1);
    terrain.waterLevel = 0.3f;
    EXPECT_GT(revive.valueOf(*bot, humanDown.handle), 0.0f);
}

// ---- Calling for a medic.

TEST_F(SupportBehaviours, CallForMedicFollowsHealthAndTheNearestMedicWithinFifty)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
    auto b = make(makeCallForMedicBuilder(), "BBPCallForMedic");
    auto& call = static_cast<BBCallForMedic&>(*b);
    PlacedObject& medic = soldier(Vec3(0.0f, 0.0f, 0.0f), 40, false);
    medic.mobile.topSpeed = 5.0f;
    arm(medic, {1});
    // Unhurt: 0.
    EXPECT_EQ(call.evaluateWithMedics(*bot, {medic.handle}), 0.0f);
    me.physical.hitPoints = 50.0f;
    // A medic 0 away, and far enough that d / speed reaches the health.
    EXPECT_FLOAT_EQ(call.evaluateWithMedics(*bot, {medic.handle}), 1.0f - PredefinedCurves::sampleThird(0.0f));
    medic.object.place(30.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(call.evaluateWithMedics(*bot, {medic.handle}), 1.0f - PredefinedCurves::sampleThird(1.0f));
    // Exactly 50 is not taken; no medic near still leaves the call ready.
    medic.object.place(50.0f, 0.0f, 0.0f);
    EXPECT_EQ(call.evaluateWithMedics(*bot, {medic.handle}), 0.0f);
    EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));
    EXPECT_EQ(planned(*b), "SendRadioMessage\n");
    // The environment finds medics of the side only.
    medic.object.place(1.0f, 0.0f, 0.0f);
    InformationEnvironment::instance()->updateObject(1, true, medic.handle);
    PlacedObject& rifleman = soldier(Vec3(5.0f, 0.0f, 0.0f), 41, false);
    arm(rifleman, {0});
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), medic.handle);
    EXPECT_TRUE(call.isAllowedFor(at(me.handle), *bot));
    bot->setAutoController(true);
    EXPECT_FALSE(call.isAllowedFor(at(me.handle), *bot));
}

// ---- Changing vehicle or seat.

TEST_F(SupportBehaviours, ChangeDampsTheUrgencyWithDistance)
{
    struct Case {
        float d, divisor;
    } cases[] = {{0.0f, 1.0f}, {10.0f, 1.0f}, {40.0f, 8.0f}, {70.0f, 15.0f}, {200.0f, 15.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BBChange::applyDistanceDamping(30.0f, c.d), 30.0f / c.divisor) << c.d;
}

// A jeep on the paths with a gun (strength 1 against every type) at x.
PlacedObject& jeepAt(test::SupportFixture& f, float x)
{
    PlacedObject& o = f.unit(PatternFixture::bit(ITGround), Vec3(x, 0.0f, 0.0f));
    ScriptedWeapon& gun = f.arm(o, {0});
    for (float& s : gun.strengths)
        s = 1.0f;
    MobilePathState paths;
    for (MobilePathRecord* r : {&paths.currentMap, &paths.otherMapA, &paths.otherMapB}) {
        r->idA = 0;
        r->idB = 0;
        r->position = Vec3(x, 0.0f, 0.0f);
    }
    f.at(o.handle)->getMobile()->setPathRecords(paths);
    return o;
}

TEST_F(SupportBehaviours, ChangeTakesTheBestVehicleWithinSeventyFiveMetres)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
    InformationEnvironment::instance()->addObject(1, true, me.handle);
    me.object.handles[1] = me.handle;
    player.vehicle = &me.object;
    auto b = make(makeChangeBuilder(), "BBPChange");
    auto& change = static_cast<BBChange&>(*b);
    PlacedObject& far = jeepAt(*this, 80.0f);
    PlacedObject& near = jeepAt(*this, 50.0f);
    const float best = scoreVehicle(*bot, *at(near.handle), true, at(me.handle), 1);
    ASSERT_GT(best, 0.0f);
    // On foot the present seat is worth nothing: scale x best x the
    // distance factor, without the factor 10, damped for 50 m.
    const float f = std::max(0.0f, std::min((5625.0f - 0.8f * 2500.0f) / 5625.0f, 0.5f) + 0.5f);
    EXPECT_FLOAT_EQ(b->evaluateUrgency(*bot, true, 2.0f), BBChange::applyDistanceDamping(2.0f * best * f, 50.0f));
    EXPECT_EQ(b->getTarget(*bot), near.handle);
    auto& pattern = static_cast<BBPChange&>(*b->getPattern());
    EXPECT_EQ(pattern.getTargetHandle(*bot), near.handle);
    EXPECT_FALSE(pattern.isSameVehicle(*bot));
    // 80 m away the jeep is never a candidate.
    near.object.place(90.0f, 0.0f, 0.0f);
    InformationEnvironment::instance()->updateObject(1, true, near.handle);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 2.0f), 0.0f);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
    (void)far;
    // A jeep whose path end lies beyond reach of it (off the paths) is not
    // reachable; one claimed by another player gives 0.
    PlacedObject& off = jeepAt(*this, 30.0f);
    MobilePathState paths = at(off.handle)->getMobile()->getPathRecords();
    paths.otherMapB.position = Vec3(30.0f, 0.0f, 10.0f);
    paths.currentMap.position = Vec3(30.0f, 0.0f, 10.0f);
    at(off.handle)->getMobile()->setPathRecords(paths);
    EXPECT_EQ(change.evaluateAmong(*bot, {off.handle}, 1.0f), 0.0f);
    PlacedObject& claimed = jeepAt(*this, 20.0f);
    EXPECT_GT(change.evaluateAmong(*bot, {claimed.handle}, 1.0f), 0.0f);
    at(claimed.handle)->setClaim(9);
    EXPECT_EQ(change.evaluateAmong(*bot, {claimed.handle}, 1.0f), 0.0f);
}

// A vehicle whose path ends out of its reach is never the target, nor is
// any of its seats, whichever of them would be worth most and wherever it
// stands in the list; once its path reaches it, its gunner seat wins.
TEST_F(SupportBehaviours, ChangePassesOverAnUnreachableVehicleAndItsSeats)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
    player.vehicle = &me.object;
    auto b = make(makeChangeBuilder(), "BBPChange");
    auto& change = static_cast<BBChange&>(*b);
    PlacedObject& near = jeepAt(*this, 40.0f);
    // 10 m off, unarmed, with a well armed gunner seat.
    PlacedObject& off = jeepAt(*this, 10.0f);
    for (float& s : static_cast<ScriptedWeapon*>(armamentOf(off).weapons[0])->strengths)
        s = 0.0f;
    PlacedObject& gunner = place(0, Vec3(10.0f, 0.0f, 0.0f));
    for (float& s : arm(gunner, {0}).strengths)
        s = 5.0f;
    gunner.object.carrier = &off.object;
    off.object.parts.push_back(&gunner.object);
    const float nearValue = scoreVehicle(*bot, *at(near.handle), true, at(me.handle), 1);
    ASSERT_LT(scoreVehicle(*bot, *at(off.handle), true, at(me.handle), 1), nearValue);
    ASSERT_GT(0.77f * scoreVehicle(*bot, *at(gunner.handle), true, at(me.handle), 1), nearValue);
    MobilePathState paths = at(off.handle)->getMobile()->getPathRecords();
    paths.currentMap.position = Vec3(25.0f, 0.0f, 0.0f);
    at(off.handle)->getMobile()->setPathRecords(paths);
    const std::vector<int> orders[] = {{near.handle, off.handle}, {off.handle, near.handle}};
    for (const std::vector<int>& nearby : orders) {
        EXPECT_GT(change.evaluateAmong(*bot, nearby, 1.0f), 0.0f);
        EXPECT_EQ(b->getTarget(*bot), near.handle) << nearby.front();
    }
    paths.currentMap.position = Vec3(10.0f, 0.0f, 0.0f);
    at(off.handle)->getMobile()->setPathRecords(paths);
    for (const std::vector<int>& nearby : orders) {
        EXPECT_GT(change.evaluateAmong(*bot, nearby, 1.0f), 0.0f);
        EXPECT_EQ(b->getTarget(*bot), gunner.handle) << nearby.front();
    }
}

// A driver's call for passengers (inbox kind 1) multiplies his vehicle's
// value by the value it carries, but only from a living human player who
// sits in that vehicle; a call from a player without an object, a computer
// player or a dead one changes nothing.
TEST_F(SupportBehaviours, ChangeAnswersACallForPassengersOnlyFromAHumanInTheVehicle)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
    me.object.handles[1] = me.handle;
    player.vehicle = &me.object;
    auto b = make(makeChangeBuilder(), "BBPChange");
    auto& change = static_cast<BBChange&>(*b);
    PlacedObject& jeep = jeepAt(*this, 30.0f);
    const float plain = change.evaluateAmong(*bot, {jeep.handle}, 1.0f);
    ASSERT_GT(plain, 0.0f);
    auto callWith = [&](int sender) {
        b->resetFor(*bot);
        bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
        bot->getMessaging()->receive(1, 3, sender, false);
        return change.evaluateAmong(*bot, {jeep.handle}, 1.0f);
    };
    test::TestPlayer& driver = playerFor(30, true, &jeep.object);
    EXPECT_FLOAT_EQ(callWith(30), 3.0f * plain);
    EXPECT_TRUE(static_cast<BBPChange&>(*b->getPattern()).isRequested(*bot));
    // Called again for the vehicle it is heading to: five times more.
    EXPECT_FLOAT_EQ(change.evaluateAmong(*bot, {jeep.handle}, 1.0f), 15.0f * plain);
    driver.alive = false;
    EXPECT_FLOAT_EQ(callWith(30), plain);
    driver.alive = true;
    driver.isAIPlayer = true;
    EXPECT_FLOAT_EQ(callWith(30), plain);
    playerFor(31, true, nullptr);
    EXPECT_FLOAT_EQ(callWith(31), plain);
    EXPECT_FLOAT_EQ(callWith(45), plain);
}

// A flat aerial height map at 0 over 400 m round the origin.
std::vector<std::uint8_t> flatHeightMap()
{
    const int width = 4, depth = 4;
    const float cell = 100.0f, originX = -200.0f, originZ = -200.0f;
    std::vector<std::uint8_t> bytes(20 + 2 * static_cast<std::size_t>(width) * depth);
    std::memcpy(&bytes[0], &cell, 4);
    std::memcpy(&bytes[4], &width, 4);
    std::memcpy(&bytes[8], &depth, 4);
    std::memcpy(&bytes[12], &originX, 4);
    std::memcpy(&bytes[16], &originZ, 4);
    return bytes;
}

TEST_F(SupportBehaviours, ChangeRefusesWhileFlyingLowAndTheGameSeatWinsWhenThePresentSeatIsWorthless)
{
    AerialHeightMap ground;
    std::string error;
    const std::vector<std::uint8_t> bytes = flatHeightMap();
    ASSERT_TRUE(ground.read(bytes.data(), bytes.size(), error)) << error;
    AerialHeightMap* before = aerialHeightMap();
    setAerialHeightMap(&ground);
    // An aircraft the bot flies between 2 and 12 m above the ground.
    PlacedObject& plane = placeOwn(bit(ITAir), Vec3(0.0f, 5.0f, 0.0f));
    player.vehicle = &plane.object;
    auto b = make(makeChangeBuilder(), "BBPChange");
    auto& change = static_cast<BBChange&>(*b);
    struct Case {
        float height;
        bool allowed;
    } cases[] = {{0.0f, true}, {2.0f, true}, {2.5f, false}, {11.9f, false}, {12.0f, true}, {40.0f, true}};
    for (const Case& c : cases) {
        plane.object.place(0.0f, c.height, 0.0f);
        EXPECT_EQ(change.canChange(*bot), c.allowed) << c.height;
    }
    plane.object.place(0.0f, 5.0f, 0.0f);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    setAerialHeightMap(before);
    // On foot while the game already reports the bot in a jeep: the jeep
    // is worth 10000 against a present seat of 0 (3 m: not damped).
    placeOwn(bit(ITSoldier), Vec3());
    PlacedObject& jeep = unit(bit(ITGround), Vec3(3.0f, 0.0f, 0.0f));
    player.vehicle = &jeep.object;
    EXPECT_FLOAT_EQ(change.evaluateAmong(*bot, {}, 1.0f), 10000.0f);
    EXPECT_EQ(b->getTarget(*bot), jeep.handle);
    // Without a game seat the bot keeps what it has.
    player.vehicle = nullptr;
    EXPECT_EQ(change.evaluateAmong(*bot, {}, 1.0f), 0.0f);
}

// A bot driving a jeep near an area its side marked more than 4 s ago
// leaves it for the object the game reports for its player (value 10000);
// before that the jeep it drives is worth more.
TEST_F(SupportBehaviours, ChangeLeavesAVehicleNearAnAreaMarkedMoreThanFourSecondsAgo)
{
    test::SquadFixture squads;
    ASSERT_EQ(BotSquadManager::instance(), &squads.manager);
    PlacedObject& jeep = jeepAt(*this, 0.0f);
    own(jeep.handle);
    PlacedObject& feet = unit(bit(ITSoldier), Vec3(0.0f, 0.0f, 0.0f));
    player.vehicle = &feet.object;
    auto b = make(makeChangeBuilder(), "BBPChange");
    auto& change = static_cast<BBChange&>(*b);
    const float current = 2.0f * scoreVehicle(*bot, *at(jeep.handle), false, at(jeep.handle), 1);
    ASSERT_GT(current, scoreVehicle(*bot, *at(feet.handle), false, at(jeep.handle), 1));
    EXPECT_EQ(change.evaluateAmong(*bot, {}, 1.0f), 0.0f);
    squads.manager.update(100.0);
    squads.manager.markArea(0.0f, 0.0f, 0.0f, 1);
    squads.manager.update(103.9);
    EXPECT_EQ(change.evaluateAmong(*bot, {}, 1.0f), 0.0f);
    squads.manager.update(104.1);
    EXPECT_FLOAT_EQ(change.evaluateAmong(*bot, {}, 1.0f), 10000.0f / current * 10.0f);
    EXPECT_EQ(b->getTarget(*bot), feet.handle);
}

// ---- Riding a transport.

TEST_F(SupportBehaviours, PassengersLeaveATransportThatHasArrived)
{
    // The bot rides in the seat of a boat that touches the shore 3 m from its
// path's end.
    PlacedObject& boat = unit(bit(ITNaval), Vec3(3.0f, 0.0f, 0.0f));
    boat.seat.unit = &boat.unit;
    const int seat = record(boat.seat, bit(ITSoldier), 1, {PITUnit});
    own(seat);
    MobilePathState paths;
    for (MobilePathRecord* r : {&paths.currentMap, &paths.otherMapA, &paths.otherMapB}) {
        r->idA = 0;
        r->idB = 0;
    }
    at(boat.handle)->getMobile()->setPathRecords(paths);
    // The boat reports where it touches the shore.
    boat.physical.physicsPositive = true;
    boat.physical.hasContact = true;
    boat.physical.contact = Vec3(3.0f, 0.0f, 0.0f);
    PlacedObject& feet = unit(bit(ITSoldier), Vec3(3.0f, 0.0f, 0.0f));
    player.vehicle = &feet.object;
    auto b = make(makeChangeLandingCraftBuilder(), "BBPChangeLandingCraft");
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), BBChangeLandingCraft::kLeaveUrgency);
    auto& pattern = static_cast<BBPChangeLandingCraft&>(*b->getPattern());
    EXPECT_EQ(pattern.getTargetHandle(*bot), feet.handle);
    EXPECT_FALSE(pattern.isSeatSwitch(*bot));
    EXPECT_EQ(planned(*b), "InfoWrapper(Change)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                           "\t\tTrigger(PIUse)\n\t\t[\n\t\t\tStartCondition:  true\n\t\t\tStopCondition:   false\n"
                           "\t\t]\n\t\tICChangeVehicle\n\t}\n}\n");
    // Still moving, or 5 m from the end: it stays aboard, and as nobody
    // drives the boat it takes the driver's seat (a seat switch).
    boat.mobile.velocity = Vec3(2.5f, 0.0f, 0.0f);
    b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(pattern.getTargetHandle(*bot), boat.handle);
    EXPECT_TRUE(pattern.isSeatSwitch(*bot));
    boat.mobile.velocity = Vec3();
    boat.physical.contact = Vec3(5.0f, 0.0f, 0.0f);
    b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(pattern.getTargetHandle(*bot), boat.handle);
    // A boat off its paths: everyone gets out.
    at(boat.handle)->getMobile()->setPathRecords(MobilePathState());
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), BBChangeLandingCraft::kLeaveUrgency);
    EXPECT_EQ(pattern.getTargetHandle(*bot), feet.handle);
    // Without the object the game reports for the player: nothing to do.
    player.vehicle = nullptr;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
}

// ---- Asking for a new plan.

// Binding resets a behaviour for the bot, which leaves its replan flag set.
// A behaviour with nothing to do (no item, unhurt, no soldier to run over,
// a controller told to fire simply) clears it at its first evaluation;
// left set, the bot would decide again at every pass and the urgency band
// would never hold.
TEST_F(SupportBehaviours, ABehaviourWithNothingToDoClearsTheReplanFlagItsBindingSet)
{
    struct Case {
        const char* name;
        std::unique_ptr<BehaviourBuilder> (*builder)();
        const char* pattern;
        bool autoController;
    } cases[] = {
        {"medic, no item", makeMedicAssistBuilder, "BBPMedicAssist", false},
        {"ammunition, no item", makeAmmoAssistBuilder, "BBPAmmoAssist", false},
        {"repair, no item", makeRepairVehicleBuilder, "BBPRepairVehicle", false},
        {"revive, no item", makeReviveBuilder, "BBPRevive", false},
        {"bridge repair, no item", makeBridgeRepairBuilder, "BBPBridgeRepair", false},
        {"mines, no item", makeDefuseMinesBuilder, "BBPDefuseMines", false},
        {"flee, no item", makeFleeBuilder, "BBPFlee", false},
        {"call for a medic, unhurt", makeCallForMedicBuilder, "BBPCallForMedic", false},
        {"run over, standing still", makeRunOverSoldierBuilder, "BBPRunOverSoldier", false},
        {"fire, simple fire plan", makeFireInfanteryBuilder, "BBPFireInfantery", true},
    };
    placeOwn(bit(ITSoldier), Vec3());
    AutoControllerTemplate simple;
    simple.m_simpleFirePlan = true;
    bot->setAutoControllerTemplate(&simple);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bot->setAutoController(c.autoController);
        auto b = make(c.builder(), c.pattern);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->needsReplan(*bot)) << "a reset asks for a new plan";
        b->evaluateUrgency(*bot, true, 1.0f);
        EXPECT_FALSE(b->needsReplan(*bot));
        b->evaluateUrgency(*bot, false, 1.0f);
        EXPECT_FALSE(b->needsReplan(*bot));
    }
    bot->setAutoController(false);
    bot->setAutoControllerTemplate(nullptr);
    // A bot whose object has no Mobile part has nothing to avoid.
    test::ScriptedAIObject still;
    own(record(still, bit(ITSoldier), 1, {PITUnit, PITPhysical}));
    auto avoid = make(makeAvoidBuilder(), "BBPAvoidCollisionInfantery");
    EXPECT_EQ(avoid->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(avoid->needsReplan(*bot));
}

// A behaviour asks for a new plan when it finds its target and again when
// the target changes, not at every pass while it keeps the same one.
TEST_F(SupportBehaviours, KeepingTheSameTargetDoesNotAskForANewPlanAgain)
{
    PlacedObject& me = medicBot({1, 3, 4});
    me.object.handles[1] = me.handle;
    player.vehicle = &me.object;
    PlacedObject& patient = soldier(Vec3(10.0f, 0.0f, 0.0f), 20, true, 0.5f);
    PlacedObject& down = soldier(Vec3(5.0f, 0.0f, 0.0f), 21, true, 0.0f);
    down.physical.manDownTimeLeft = 10.0f;
    PlacedObject& jeep = jeepAt(*this, 20.0f);
    jeep.physical.hitPoints = 30.0f;
    PlacedObject& other = jeepAt(*this, 15.0f);
    other.physical.hitPoints = 30.0f;
    struct Case {
        const char* name;
        std::unique_ptr<BehaviourBuilder> (*builder)();
        const char* pattern;
        std::vector<int> first, second;
    } cases[] = {
        {"medic", makeMedicAssistBuilder, "BBPMedicAssist", {patient.handle}, {}},
        {"repair", makeRepairVehicleBuilder, "BBPRepairVehicle", {jeep.handle}, {other.handle}},
        {"revive", makeReviveBuilder, "BBPRevive", {down.handle}, {}},
        {"change", makeChangeBuilder, "BBPChange", {jeep.handle}, {other.handle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = make(c.builder(), c.pattern);
        auto evaluate = [&](const std::vector<int>& candidates) {
            if (auto* assist = dynamic_cast<AssistBehaviour*>(b.get()))
                return assist->evaluateCandidates(*bot, candidates, 1.0f);
            if (auto* revive = dynamic_cast<BBRevive*>(b.get()))
                return revive->evaluateCandidates(*bot, candidates, 1);
            return static_cast<BBChange&>(*b).evaluateAmong(*bot, candidates, 1.0f);
        };
        ASSERT_GT(evaluate(c.first), 0.0f);
        EXPECT_TRUE(b->needsReplan(*bot)) << "a target found";
        const int target = b->getTarget(*bot);
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_GT(evaluate(c.first), 0.0f);
            EXPECT_FALSE(b->needsReplan(*bot)) << "the same target, pass " << pass;
        }
        evaluate(c.second);
        EXPECT_NE(b->getTarget(*bot), target);
        EXPECT_TRUE(b->needsReplan(*bot)) << "the target changed or was lost";
    }
}

// The medic that loses its item while it has a patient asks once for a
// new plan and gives him up; the call for a medic asks when the nearest
// medic changes, not while he stays the same.
TEST_F(SupportBehaviours, LosingTheItemOrAnotherMedicComingNearestAsksForANewPlanOnce)
{
    medicBot({1});
    auto b = make(makeMedicAssistBuilder(), "BBPMedicAssist");
    PlacedObject& patient = soldier(Vec3(10.0f, 0.0f, 0.0f), 20, true, 0.5f);
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*bot)) << "a patient found";
    placeOwn(bit(ITSoldier), Vec3());
    bot->refreshItemIndexes();
    ASSERT_FALSE(bot->hasItemType1());
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*bot)) << "its work lost";
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
    (void)patient;

    PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
    me.physical.hitPoints = 50.0f;
    auto call = make(makeCallForMedicBuilder(), "BBPCallForMedic");
    auto& caller = static_cast<BBCallForMedic&>(*call);
    PlacedObject& far = soldier(Vec3(30.0f, 0.0f, 0.0f), 40, false);
    PlacedObject& near = soldier(Vec3(10.0f, 0.0f, 0.0f), 41, false);
    for (PlacedObject* medic : {&far, &near}) {
        medic->mobile.topSpeed = 5.0f;
        arm(*medic, {1});
    }
    const struct {
        std::vector<int> medics;
        bool replan;
    } steps[] = {{{}, false}, {{far.handle}, true}, {{far.handle}, false}, {{far.handle, near.handle}, true},
                 {{far.handle, near.handle}, false}, {{}, true}};
    for (const auto& step : steps) {
        caller.evaluateWithMedics(*bot, step.medics);
        EXPECT_EQ(call->needsReplan(*bot), step.replan) << step.medics.size();
    }
}

// A repair pattern made for as many slots as the settings hold (the
// running server's case: no slot grows later) builds its plan for a bot of
// one of them; its watched weapon holders are there from the start.
TEST_F(SupportBehaviours, ARepairPatternMadeForItsSlotsBuildsThePlanOfEverySlot)
{
    medicBot({1, 3, 4});
    PlacedObject& jeep = unit(bit(ITGround), Vec3(10.0f, 0.0f, 0.0f));
    jeep.physical.hitPoints = 30.0f;
    BBPRepairVehicle pattern(kIndex, bot->getSlot() + 1);
    pattern.setTarget(jeep.handle, 2, -1, *bot);
    BAPStatement* built = pattern.buildPlan(*bot);
    ASSERT_NE(built, nullptr);
    EXPECT_NE(text(built).find("StartCondition:  Weapon active"), std::string::npos) << text(built);
    delete built;
}

// An object without a Mobile part (a gun emplacement) adds its weapons'
// strength only against what the bot senses: without sensed targets it is
// worth nothing. The change behaviour takes such an object only within
// 0.707 x 75 m (d2 at most half of 75 squared).
TEST_F(SupportBehaviours, AnImmobileObjectCountsOnlyAgainstSensedTargetsAndOnlyWithinItsRange)
{
    PlacedObject& me = placeOwn(bit(ITSoldier), Vec3());
    InformationEnvironment::instance()->addObject(1, true, me.handle);
    me.object.handles[1] = me.handle;
    player.vehicle = &me.object;
    test::ScriptedSensingWorld sensing;
    sensing.gameTime = world.timer.gameTime;
    SensingAgent agent(*bot, sensing);
    bot->setSensingAgent(&agent);
    // The emplacement: a ground unit with a seat and a gun, no Mobile part.
    PlacedObject gun;
    gun.object.physical = &gun.physical;
    gun.object.unit = &gun.unit;
    gun.object.controlInfo = &gun.control;
    gun.unit.equipment = 3;
    gun.physical.radius = 1.0f;
    gun.object.objectId = 900;
    gun.seat.carrier = &gun.object;
    gun.object.parts.push_back(&gun.seat);
    gun.handle = record(gun.object, bit(ITGround), 1, {PITUnit, PITPhysical, PITControlInfo});
    ASSERT_EQ(at(gun.handle)->getMobile(), nullptr);
    ScriptedWeapon& weapon = arm(gun, {0});
    for (float& strength : weapon.strengths)
        strength = 1.0f;
    auto b = make(makeChangeBuilder(), "BBPChange");
    auto& change = static_cast<BBChange&>(*b);

    gun.object.place(50.0f, 0.0f, 0.0f);
    EXPECT_EQ(weaponValue(*bot, *at(gun.handle), 1), 0.0f) << "nothing sensed";
    EXPECT_EQ(change.evaluateAmong(*bot, {gun.handle}, 1.0f), 0.0f);
    // An enemy soldier in sight.
    PlacedObject& enemy = soldier(Vec3(0.0f, 0.0f, 30.0f), -1, false, 1.0f, 2);
    TargetRecord* seen = agent.insertTarget(enemy.handle, Vec3(0.0f, 0.0f, 30.0f), 0, true, true, 2);
    ASSERT_NE(seen, nullptr);
    seen->flags = TFVisible | TFHadSide;
    EXPECT_GT(weaponValue(*bot, *at(gun.handle), 1), 0.0f);
    const struct {
        float x;
        bool taken;
    } cases[] = {{50.0f, true}, {53.0f, true}, {53.1f, false}, {70.0f, false}};
    for (const auto& c : cases) {
        gun.object.place(c.x, 0.0f, 0.0f);
        EXPECT_EQ(change.evaluateAmong(*bot, {gun.handle}, 1.0f) > 0.0f, c.taken) << c.x;
        EXPECT_EQ(b->getTarget(*bot) == gun.handle, c.taken) << c.x;
    }
    bot->setSensingAgent(nullptr);
}

// ---- The builders and the plans.

TEST_F(SupportBehaviours, TheRegistryBuildsEverySupportBehaviourWithItsPatterns)
{
    BehaviourRegistry registry;
    struct Case {
        const char* builder;
        const char* pattern;
        const char* name;
    } cases[] = {
        {"BBMedicAssist", "BBPMedicAssist", "MedicAssist"},
        {"BBAmmoAssist", "BBPAmmoAssist", "AmmoAssist"},
        {"BBRepairVehicle", "BBPRepairVehicle", "RepairVehicle"},
        {"BBChange", "BBPChange", "Change"},
        {"BBChangeLandingCraft", "BBPChangeLandingCraft", "ChangeLandingCraft"},
        {"BBChangeLandingCraft", "BBPChange", "Change"},
        {"BBCallForMedic", "BBPCallForMedic", "CallForMedic"},
        {"BBRevive", "BBPRevive", "Revive"},
    };
    ASSERT_TRUE(registry.setBehaviour(kIndex, "Support"));
    registry.createUCConstant("one", 1.0f);
    for (const Case& c : cases) {
        std::string error;
        std::unique_ptr<Behaviour> b(registry.constructBehaviour("Support", c.builder, c.pattern, 2, "one", nullptr, error));
        ASSERT_NE(b, nullptr) << c.builder << " " << c.pattern << " " << error;
        EXPECT_EQ(b->getPattern()->getName(), c.name);
        EXPECT_EQ(b->getIndex(), kIndex);
        EXPECT_EQ(registry.constructBehaviour("Support", c.builder, "BBPIdle", 2, "one", nullptr, error), nullptr);
    }
}

TEST_F(SupportBehaviours, PlansAsTheDumpPrintsThem)
{
    PlacedObject& me = medicBot({1, 3, 4});
    me.control.look = 0x30;
    // The medic walks to a soldier along his path.
    PlacedObject& patient = soldier(Vec3(10.0f, 0.0f, 0.0f), 20, true, 0.5f);
    auto medic = make(makeMedicAssistBuilder(), "BBPMedicAssist");
    static_cast<AssistBehaviour&>(*medic).evaluateCandidates(*bot, {patient.handle}, 1.0f);
    EXPECT_EQ(planned(*medic),
              "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
              "\t\tResetControls(Move  Look  Trigger)\n\t\twhile(true)\n\t\t{\n\t\t\tParallell combiner\n"
              "\t\t\t{\n\t\t\t\tResetControls(Move  Look  Trigger)\n\t\t\t\tOverrideSensingAgent\n"
              "\t\t\t\tMoveToObjectFinding(0, 2)\n\t\t\t\tLookAt\n\t\t\t\tSoldierPose\n"
              "\t\t\t\tif((ObjectDistance(0 <= [not calculated] <= 2)))\n\t\t\t\t{\n\t\t\t\t\tParallell combiner\n"
              "\t\t\t\t\t{\n\t\t\t\t\t\tTrigger(PIWeaponSelect1)\n\t\t\t\t\t\t[\n\t\t\t\t\t\t\tStartCondition:  true\n"
              "\t\t\t\t\t\t\tStopCondition:   false\n\t\t\t\t\t\t]\n\t\t\t\t\t\twhile(true)\n"
              "\t\t\t\t\t\t{\n\t\t\t\t\t\t\tParallell combiner\n\t\t\t\t\t\t\t{\n\t\t\t\t\t\t\t}\n"
              "\t\t\t\t\t\t}\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t\tMergeSoldierInputs\n\t\t\t}\n"
              "\t\t}\n\t}\n}\n");
    dropPlan();
    // Healing itself.
    me.physical.hitPoints = 40.0f;
    static_cast<AssistBehaviour&>(*medic).evaluateCandidates(*bot, {me.handle}, 1.0f);
    EXPECT_EQ(planned(*medic),
              "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
              "\t\tParallell combiner\n\t\t{\n\t\t\tResetControls(Move  Look  Trigger)\n"
              "\t\t\tSoldierPose\n\t\t\tTrigger(PIWeaponSelect1)\n\t\t\t[\n\t\t\t\tStartCondition:  true\n"
              "\t\t\t\tStopCondition:   false\n\t\t\t]\n\t\t}\n\t}\n}\n");
    dropPlan();
    // Repairing a jeep.
    PlacedObject& jeep = unit(bit(ITGround), Vec3(10.0f, 0.0f, 0.0f));
    jeep.physical.hitPoints = 30.0f;
    auto repair = make(makeRepairVehicleBuilder(), "BBPRepairVehicle");
    static_cast<AssistBehaviour&>(*repair).evaluateCandidates(*bot, {jeep.handle}, 1.0f);
    EXPECT_EQ(planned(*repair),
              "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
              "\t\tResetControls(Move  Look  Trigger)\n\t\twhile(true)\n\t\t{\n\t\t\tParallell combiner\n"
              "\t\t\t{\n\t\t\t\tResetControls(Move  Look  Trigger)\n\t\t\t\tOverrideSensingAgent\n"
              "\t\t\t\tMoveToObjectFinding(0, 2)\n\t\t\t\tLookAt\n"
              "\t\t\t\tif((ObjectDistance(0 <= [not calculated] <= 2) || ObjectDistance(0 <= [not calculated] <= 1.6)))\n"
              "\t\t\t\t{\n\t\t\t\t\tSerial combiner\n\t\t\t\t\t{\n\t\t\t\t\t\t/*Active serial statement*/\n"
              "\t\t\t\t\t\twhile(NOT(Time))\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\tMoveToObjectFinding(0, 0)\n"
              "\t\t\t\t\t\t}\n\t\t\t\t\t\tParallell combiner\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\tTrigger(PIWeaponSelect3)\n"
              "\t\t\t\t\t\t\t[\n\t\t\t\t\t\t\t\tStartCondition:  true\n\t\t\t\t\t\t\t\tStopCondition:   false\n"
              "\t\t\t\t\t\t\t]\n\t\t\t\t\t\t\twhile(true)\n\t\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\tParallell combiner\n"
              "\t\t\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\t\tOverrideSensingAgent\n\t\t\t\t\t\t\t\t\tLookAt\n"
              "\t\t\t\t\t\t\t\t\tif(ObjectInFront)\n\t\t\t\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\t\t\tTriggerContinously(PIFire)\n"
              "\t\t\t\t\t\t\t\t\t\t[\n\t\t\t\t\t\t\t\t\t\t\tStartCondition:  Weapon active\n"
              "\t\t\t\t\t\t\t\t\t\t\tStopCondition:   false\n\t\t\t\t\t\t\t\t\t\t\tAbortCondition:   false\n"
              "\t\t\t\t\t\t\t\t\t\t]\n\t\t\t\t\t\t\t\t\t}\n\t\t\t\t\t\t\t\t}\n\t\t\t\t\t\t\t}\n"
              "\t\t\t\t\t\t}\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t\tMergeSoldierInputs\n\t\t\t}\n"
              "\t\t}\n\t}\n}\n");
    EXPECT_EQ(bot->getAssociatedObjectA(), jeep.handle);
    dropPlan();
    // Reviving, with and without a selection input.
    PlacedObject& down = soldier(Vec3(5.0f, 0.0f, 0.0f), 21, true, 0.0f);
    down.physical.manDownTimeLeft = 10.0f;
    auto revive = make(makeReviveBuilder(), "BBPRevive");
    static_cast<BBRevive&>(*revive).evaluateCandidates(*bot, {down.handle}, 1);
    EXPECT_EQ(planned(*revive),
              "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
              "\t\tTrigger(PIWeaponSelect2)\n\t\t[\n\t\t\tStartCondition:  true\n\t\t\tStopCondition:   false\n"
              "\t\t]\n\t\twhile((ObjectExists && ObjectManDown))\n\t\t{\n\t\t\tParallell combiner\n"
              "\t\t\t{\n\t\t\t\tResetControls(Move  Look  Trigger)\n\t\t\t\tOverrideSensingAgent\n"
              "\t\t\t\tLookAt\n\t\t\t\tif(ObjectDistance(0 <= [not calculated] <= 1.6))\n"
              "\t\t\t\t{\n\t\t\t\t\tRevive\n\t\t\t\t}\n\t\t\t\telse\n\t\t\t\t{\n\t\t\t\t\tMoveToObjectFinding(0, 0)\n"
              "\t\t\t\t}\n\t\t\t\tMergeSoldierInputs\n\t\t\t}\n\t\t}\n\t}\n}\n");
    dropPlan();
    // Walking to a jeep to get in.
    auto change = make(makeChangeBuilder(), "BBPChange");
    static_cast<BBPChange&>(*change->getPattern()).setTarget(jeep.handle, Vec3(10.0f, 0.0f, 0.0f), false, false, *bot);
    EXPECT_EQ(planned(*change),
              "InfoWrapper(Change)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
              "\t\tParallell combiner\n\t\t{\n\t\t\tICChangeVehicle\n\t\t\tSerial combiner\n"
              "\t\t\t{\n\t\t\t\t/*Active serial statement*/\n\t\t\t\twhile(NOT(ObjectOccupied))\n"
              "\t\t\t\t{\n\t\t\t\t\tParallell combiner\n\t\t\t\t\t{\n\t\t\t\t\t\tMoveToObjectFinding(0, 0)\n"
              "\t\t\t\t\t\tTrigger(PIUse)\n\t\t\t\t\t\t[\n\t\t\t\t\t\t\tStartCondition:  ObjectDistance(0 <= [not calculated] <= 3)\n"
              "\t\t\t\t\t\t\tStopCondition:   \n\t\t\t\t\t\t]\n\t\t\t\t\t}\n\t\t\t\t}\n"
              "\t\t\t\tUpdateVehicle\n\t\t\t}\n\t\t}\n\t}\n}\n");
}

} // namespace
} // namespace ai
