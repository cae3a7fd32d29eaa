// Conditions of action plans over the library's records: the logical ones,
// positions and distances at their boundaries, time, the occupancy tests,
// the weapon conditions over plan variables, the shared condition's holder,
// the button and pose statements' masks and reports, and the pattern
// bases' per-bot flags and targets.

#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionSharedCondition.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPOccupancyConditions.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPStateConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/OccupancyTests.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/InformationTypes.h"
#include "Core/DebugMessage.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace ai {
namespace {

using test::PlanFixture;
using test::ScriptedAIObject;
using test::ScriptedArmament;
using test::ScriptedControlInfo;
using test::ScriptedUnit;
using test::ScriptedWeapon;
using test::ValueCondition;

const std::uint32_t kSoldier = informationTypeBit(ITSoldier);

// Takes the condition by const reference, so the tests can print a temporary such as
// BAPConditionZoomed() in one expression. Printing evaluates nothing, and the distance tests use
// that to see the text before the first measure.
std::string printed(const BAPCondition& condition)
{
    std::ostringstream out;
    condition.print(out);
    return out.str();
}

// The tests' common ground: the bot drives m_self, a soldier at the origin. The tests move m_self,
// other objects and the game clock by hand, then evaluate conditions against the bot.
class PlanConditionsTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a plan
        // fixture that did not come up.
        ASSERT_TRUE(initialised);
        m_self.place(0.0f, 0.0f, 0.0f);
        // record returns the handle of the new record and own makes it the bot's vehicle handle.
        // The record is made without a Physical or an Armament part; later tests rely on that or
        // add the part themselves.
        own(record(m_self, kSoldier));
    }
    // Evaluating can change a condition's state (armed timers, reference positions, overheating),
    // so the number and order of these calls is part of what a test checks.
    bool test(BAPCondition& condition) { return condition.evaluate(*bot); }

    ScriptedAIObject m_self;
};

TEST_F(PlanConditionsTest, LogicalConditionsShortCircuitAndPrint)
{
    // With no children each takes the neutral value of its operation: nothing fails the And,
    // nothing satisfies the Or.
    BAPConditionAnd emptyAnd;
    BAPConditionOr emptyOr;
    EXPECT_TRUE(test(emptyAnd));
    EXPECT_FALSE(test(emptyOr));

    // The false child comes first, so the And is decided before it reaches the second; the
    // evaluation counter staying at 0 proves the stop. The And also becomes the owner of the
    // conditions handed to it.
    auto* first = new ValueCondition(false);
    auto* second = new ValueCondition(true);
    BAPConditionAnd both({first, second});
    EXPECT_FALSE(test(both));
    EXPECT_EQ(second->evaluations, 0);
    EXPECT_EQ(first->getOwner(), &both);

    auto* a = new ValueCondition(true);
    auto* b = new ValueCondition(false);
    BAPConditionOr either;
    // The mirror case, filled through addCondition instead of the constructor list: a true first
    // child settles the Or and b is not evaluated.
    either.addCondition(a);
    either.addCondition(b);
    EXPECT_TRUE(test(either));
    EXPECT_EQ(b->evaluations, 0);

    // Not takes one child; a second is not adopted.
    BAPConditionNot negation(new BAPConditionTrue());
    // Lives on the stack, unlike the other children. The Not leaves its owner null and keeps its
    // own count at one, so the object remains the test's.
    BAPConditionFalse extra;
    negation.addCondition(&extra);
    EXPECT_EQ(negation.getConditions().size(), 1u);
    EXPECT_FALSE(test(negation));
    EXPECT_EQ(extra.getOwner(), nullptr);

    // Nesting shows that each group prints its own parentheses, so the printed text keeps the
    // structure of the tree.
    BAPConditionAnd printedAnd({new BAPConditionTrue(), new BAPConditionOr({new BAPConditionFalse(), new BAPConditionTrue()})});
    EXPECT_EQ(printed(printedAnd), "(true && (false || true))");
    EXPECT_EQ(printed(negation), "NOT(true)");
    EXPECT_EQ(printed(BAPConditionZoomed()), "Zoomed");
    EXPECT_EQ(printed(BAPConditionWaitForPassengers(1.0, false)), "Wait For Passengers");
}

TEST_F(PlanConditionsTest, PositionIsInclusiveIn3dAndStrictIn2d)
{
    // A 3-4-5 triangle puts the bot exactly 5 from the centre, on the radius of both conditions:
    // the 3D test accepts equality, the 2D test does not. The 2D plane is x and z.
    m_self.place(3.0f, 0.0f, 4.0f);
    BAPConditionPosition inside3d(math::Vec3(0.0f, 0.0f, 0.0f), 5.0f);
    std::unique_ptr<BAPConditionPosition> inside2d(
        BAPConditionPosition::BAPConditionPosition2d(math::Vec2(0.0f, 0.0f), 5.0f));
    EXPECT_TRUE(test(inside3d));
    EXPECT_FALSE(test(*inside2d));
    // Height counts in 3D only.
    m_self.place(3.0f, 2.0f, 3.9f);
    // At (3, 2, 3.9) the horizontal distance is sqrt(24.21), about 4.92, and the full distance
    // sqrt(28.21), about 5.31. The radius of 5 lies between them, so the two conditions must
    // differ.
    EXPECT_FALSE(test(inside3d));
    EXPECT_TRUE(test(*inside2d));
    // No own object: true.
    own(-1);
    EXPECT_TRUE(test(inside3d));
}

TEST_F(PlanConditionsTest, TimeCountsFromConstructionFirstEvaluationOrFiresAtOnce)
{
    // The three conditions are built at 100 with a wait of 2 and differ in how the first wait
    // begins: atOnce is due at its first evaluation, startNow at 102, and lazy begins to count
    // when it is first asked.
    world.timer.gameTime = 100.0;
    BAPConditionTime atOnce(2.0, false, true);
    BAPConditionTime startNow(2.0, true, false);
    BAPConditionTime lazy(2.0, false, false);
    world.timer.gameTime = 101.0;
    EXPECT_TRUE(test(atOnce));
    EXPECT_FALSE(test(startNow));
    EXPECT_FALSE(test(lazy)); // armed now: due at 103
    world.timer.gameTime = 102.0;
    EXPECT_FALSE(test(atOnce)); // re-armed: due at 104
    // Asked exactly at its due time of 102, so reaching the time is enough. After a condition has
    // fired, its next evaluation starts the new wait, which is why each expected time below
    // depends on when the condition was last asked.
    EXPECT_TRUE(test(startNow));
    EXPECT_FALSE(test(lazy));
    world.timer.gameTime = 103.0;
    EXPECT_TRUE(test(lazy));
    EXPECT_FALSE(test(startNow)); // re-armed at 103: due at 105
    world.timer.gameTime = 104.0;
    EXPECT_TRUE(test(atOnce));
    world.timer.gameTime = 105.0;
    EXPECT_TRUE(test(startNow));
}

TEST_F(PlanConditionsTest, ObjectMovedMeasuresFromTheLastReference)
{
    ScriptedAIObject other;
    other.place(10.0f, 0.0f, 0.0f);
    const int h = record(other, 0u);
    BAPConditionObjectMoved moved(h, 5.0f);
    EXPECT_TRUE(test(moved)); // from the origin
    // The true answer made (10, 0, 0) the new reference, so asking again without a move gives
    // false.
    EXPECT_FALSE(test(moved));
    other.place(15.0f, 0.0f, 0.0f);
    EXPECT_FALSE(test(moved)); // exactly the distance
    other.place(15.1f, 0.0f, 0.0f);
    // Still measured from x = 10, giving 5.1. A false answer leaves the reference alone; had it
    // moved to 15 a step earlier, this would be a move of 0.1 and stay false. Slow movement
    // therefore adds up.
    EXPECT_TRUE(test(moved));
    // Adding 0x10000 keeps the low 16 bits of the handle and changes the part above them, which
    // the tests use as a stale handle. Here it answers false, while the distance and behind
    // conditions answer true for one.
    BAPConditionObjectMoved stale(h + 0x10000, 1.0f);
    EXPECT_FALSE(test(stale));
}

TEST_F(PlanConditionsTest, ObjectDistanceMeasuresTheVehicleOfASoldierInIt)
{
    ScriptedAIObject vehicle;
    ScriptedAIObject soldier;
    vehicle.place(30.0f, 0.0f, 0.0f);
    soldier.place(5.0f, 0.0f, 0.0f);
    // The link is set both ways: parts lists the occupant in the vehicle, carrier leads from the
    // occupant back to it.
    vehicle.parts = {&soldier};
    soldier.carrier = &vehicle;
    record(vehicle, 0u);
    const int s = record(soldier, kSoldier);

    // The soldier's own position is 5 away and would pass the limit of 10; the vehicle's is 30
    // away and fails. The false answer and the printed 30 show that the vehicle is measured.
    BAPConditionObjectDistance near(s, 10.0f, false, false, false);
    EXPECT_EQ(printed(near), "ObjectDistance(0 <= [not calculated] <= 10)");
    EXPECT_FALSE(test(near));
    EXPECT_EQ(printed(near), "ObjectDistance(0 <= [30] <= 10)");

    // The last flag turns the test round to "farther than", and the printed form changes with it.
    BAPConditionObjectDistance beyond(s, 10.0f, false, false, true);
    EXPECT_EQ(printed(beyond), "ObjectDistance[not calculated] > 10");
    EXPECT_TRUE(test(beyond));
    EXPECT_EQ(printed(beyond), "ObjectDistance[30] > 10");

    std::unique_ptr<BAPConditionObjectDistance> range(
        BAPConditionObjectDistance::BAPConditionObjectDistanceRange(s, 20.0f, 40.0f, false, true));
    // In 3D the vehicle would now be about 104 away, outside 20 to 40. The range passes because
    // the horizontal distance is still 30.
    vehicle.place(30.0f, 100.0f, 0.0f); // horizontal only: height ignored
    EXPECT_TRUE(test(*range));
    EXPECT_EQ(printed(*range), "ObjectDistance(20 <= [30] <= 40)");

    // An object that is gone counts as within the distance, so a plan step waiting for this
    // condition does not wait for ever on a stale handle.
    BAPConditionObjectDistance stale(s + 0x10000, 10.0f, false, false, false);
    EXPECT_TRUE(test(stale));
}

TEST_F(PlanConditionsTest, PointDistanceKeepsItsLastMeasureForThePrint)
{
    // Horizontally sqrt(9 + 16) = 5, in 3D sqrt(9 + 49 + 16), about 8.6. The height of 7 separates
    // the two ways of measuring.
    m_self.place(3.0f, 7.0f, 4.0f);
    std::unique_ptr<BAPConditionPointDistance> range(
        BAPConditionPointDistance::BAPConditionPointDistanceRange(math::Vec3(0.0f, 0.0f, 0.0f), 2.0f, 10.0f, true));
    // Before the first evaluation the upper half prints "not calculated" but the lower half prints
    // a plain 0. Both halves show the same stored measure once there is one.
    EXPECT_EQ(printed(*range), "ObjectDistance[not calculated] < 10 && ObjectDistance[0] > 2");
    EXPECT_TRUE(test(*range));
    EXPECT_EQ(printed(*range), "ObjectDistance[5] < 10 && ObjectDistance[5] > 2");
    BAPConditionPointDistance within(math::Vec3(0.0f, 0.0f, 0.0f), 8.0f, false);
    EXPECT_FALSE(test(within)); // 3D: sqrt(74)
    // Compares the text just up to the decimal point, 17 characters, so the check does not depend
    // on how many digits the stream prints.
    EXPECT_EQ(printed(within).substr(0, 17), "ObjectDistance[8.");
}

TEST_F(PlanConditionsTest, ObjectBehindComparesTheForwardAxisWithTheDirectionToTheBot)
{
    ScriptedAIObject other; // faces +z
    const int h = record(other, 0u);
    BAPConditionObjectBehind behind(h, 0.0f, false);
    // The direction from the object to the bot is -z against a forward axis of +z, a dot product
    // below the limit of 0. At z = +10 it is above 0 and the bot is in front.
    m_self.place(0.0f, 0.0f, -10.0f);
    EXPECT_TRUE(test(behind));
    m_self.place(0.0f, 0.0f, 10.0f);
    EXPECT_FALSE(test(behind));
    m_self.place(10.0f, 0.0f, 0.0f); // beside: 0 <= 0
    EXPECT_TRUE(test(behind));
    BAPConditionObjectBehind stale(h + 0x10000, 0.0f, false);
    EXPECT_TRUE(test(stale));
}

// A vehicle with a driver (Unit) and a passenger (no Unit), every record
// known to side 1.
class OccupancyTest : public PlanConditionsTest {
protected:
    void SetUp() override
    {
        // The base part must run first: it checks the fixture and gives the bot its own object,
        // which the tests below use or replace.
        PlanConditionsTest::SetUp();
        vehicle.unit = &vehicleUnit;
        driver.unit = &driverUnit;
        vehicle.parts = {&driver, &passenger};
        driver.carrier = &vehicle;
        passenger.carrier = &vehicle;
        walker.unit = &walkerUnit;
        v = record(vehicle, 0u, 1, {PITUnit});
        d = record(driver, kSoldier, 1, {PITUnit});
        // Recorded without a Unit, so the walks have nothing to read on the passenger. He can
        // still be the object asked about.
        p = record(passenger, kSoldier, 1);
        alone = record(walker, kSoldier, 1, {PITUnit});
    }
    ScriptedAIObject vehicle, driver, passenger, walker;
    ScriptedUnit vehicleUnit, driverUnit, walkerUnit;
    // Handles of the records for side 1; -1 stands for no object until SetUp fills them.
    int v = -1, d = -1, p = -1, alone = -1;
};

TEST_F(OccupancyTest, TheTestsWalkTheVehicleAndItsOccupantsWithUnits)
{
    const struct {
        bool vehicleControlled, driverControlled;
        int asked;
        bool controlled, uncontrolled;
    } cases[] = {
        {false, true, -1, true, true},   // own Unit free, occupant's controlled
        {true, true, -1, true, false},   // every Unit controlled; passenger skipped
        {true, false, -1, true, true},
        {false, false, -1, false, true},
    };
    // One question is whether some Unit in the vehicle is controlled, the other whether some Unit
    // is free. Both can be true at once, as in the first row, so neither is the negation of the
    // other.
    for (const auto& c : cases) {
        vehicleUnit.occupied = c.vehicleControlled;
        driverUnit.occupied = c.driverControlled;
        // Asking about the vehicle, the driver or the passenger must give the same answers,
        // because the walk covers the whole vehicle whichever member it is asked about.
        for (const int asked : {v, d, p}) {
            EXPECT_EQ(hasControllingPlayerInVehicle(asked, 1), c.controlled) << asked;
            EXPECT_EQ(hasUncontrolledUnitInVehicle(asked, 1), c.uncontrolled) << asked;
        }
    }
    // Nothing to walk: a stale handle, an object in no vehicle, a vehicle
    // without a Unit.
    for (const int asked : {v + 0x10000, alone}) {
        // The walker's Unit is not occupied yet, so both answers are false for him here. The first
        // one changes below when a player takes him.
        EXPECT_FALSE(hasControllingPlayerInVehicle(asked, 1));
        EXPECT_FALSE(hasUncontrolledUnitInVehicle(asked, 1));
    }
    // A soldier on foot with a player is held by him; the free-seat walk
    // still finds no vehicle.
    walkerUnit.occupied = true;
    EXPECT_TRUE(hasControllingPlayerInVehicle(alone, 1));
    EXPECT_FALSE(hasUncontrolledUnitInVehicle(alone, 1));
    vehicle.unit = nullptr;
    ScriptedAIObject bare;
    bare.parts = {&driver};
    const int b = record(bare, 0u);
    EXPECT_FALSE(hasControllingPlayerInVehicle(b, 1));
    // The last table row left the driver's Unit free, and the driver is among this vehicle's
    // parts. The answer is still false: a vehicle without its own Unit ends the search before its
    // occupants count.
    EXPECT_FALSE(hasUncontrolledUnitInVehicle(b, 1));
}

TEST_F(OccupancyTest, OccupiedAndEnemyOccupiedReadTheUnits)
{
    vehicleUnit.occupied = false;
    driverUnit.occupied = true;
    BAPConditionOccupied occupiedVehicle(v);
    BAPConditionOccupied occupiedDriver(d);
    BAPConditionOccupied withoutUnit(p);
    // Reads the Unit of exactly the object given: the controlled driver does not make his vehicle
    // occupied. An object without a Unit counts as not occupied.
    EXPECT_FALSE(test(occupiedVehicle));
    EXPECT_TRUE(test(occupiedDriver));
    EXPECT_FALSE(test(withoutUnit));

    // Controlled, but of the bot's own side; then of the other side.
    BAPConditionObjectEnemyOccupied enemy(v);
    // Unlike the plain occupied test this one looks through the vehicle: its own Unit is free
    // throughout, and the driver's Unit alone decides whether it is held.
    EXPECT_FALSE(test(enemy));
    // The team changes on the object without a new record, so the condition has to follow the
    // object's present team.
    vehicle.team = 2;
    EXPECT_TRUE(test(enemy));
    driverUnit.occupied = false;
    EXPECT_FALSE(test(enemy));
}

TEST_F(OccupancyTest, WaitingForPassengersLooksForSoldiersNearbyUntilTheDeadline)
{
    InformationEnvironment environment({-500.0f, -500.0f, 1000.0f, 1000.0f, 16, 2},
                                       &objectInformationTable()->table());
    // The bot drives the vehicle; a soldier 70 m away, a crate nearer.
    own(v);
    // Both Units start controlled, so there is no free seat. That makes the first check depend on
    // the soldier's player being human.
    vehicleUnit.occupied = true;
    driverUnit.occupied = true;
    ScriptedAIObject crate;
    walker.place(0.0f, 0.0f, 70.0f);
    // Ties the soldier to entry 9 of the player table, where the test puts a player whose human or
    // bot flag it then switches.
    walker.occupant = 9;
    const int c = record(crate, 0u);
    for (const int h : {alone, c})
        environment.addObject(1, true, h);
    test::TestPlayer human;
    human.isAIPlayer = false;
    players.entries[9] = &human;

    BAPConditionWaitForPassengers wait(5.0, false);
    BAPConditionWaitForPassengers skipBots(5.0, true);
    // A human: no free seat needed.
    EXPECT_TRUE(test(wait));
    // A bot boards only into a free seat, and not at all with ignoreBots.
    human.isAIPlayer = true;
    EXPECT_FALSE(test(wait));
    // Frees one Unit, the seat a bot needs. Nothing else changed since the false answer above.
    driverUnit.occupied = false;
    EXPECT_TRUE(test(wait));
    EXPECT_FALSE(test(skipBots));
    // Beyond 75 m, or after the deadline.
    walker.place(0.0f, 0.0f, 76.0f);
    // The environment has to be told of each move, as placing the object does not go through it.
    environment.updateObject(1, true, alone);
    // The crate is still near, so this also shows that an object which is no soldier does not keep
    // the vehicle waiting.
    EXPECT_FALSE(test(wait));
    walker.place(0.0f, 0.0f, 10.0f);
    environment.updateObject(1, true, alone);
    EXPECT_TRUE(test(wait));
    // The soldier is at 10 m with a free seat, so the passed wait of 5 seconds is the one reason
    // left for false.
    world.timer.gameTime += 5.01;
    EXPECT_FALSE(test(wait));
    // The player is a local of this test while the player table belongs to the fixture and lives
    // longer, so the entry must be cleared before the player goes.
    players.entries[9] = nullptr;
}

TEST_F(PlanConditionsTest, StateConditionsAnswerFalseWithoutWhatTheyRead)
{
    ScriptedAIObject other;
    test::ScriptedPhysical physical;
    other.physical = &physical;
    const int h = record(other, 0u, 1, {PITPhysical});
    physical.hitPoints = 30.0f;
    // The limit is a share of full strength, not a number of points, and is inclusive: 30 points
    // meet 0.3 and 31 do not.
    BAPConditionObjectHealth health(h, 0.3f);
    EXPECT_TRUE(test(health));
    physical.hitPoints = 31.0f;
    EXPECT_FALSE(test(health));
    EXPECT_EQ(printed(health), "ObjectHealth <= 0.3");
    // The bot's own record has no Physical part. A limit of 1.0 would accept even full health, so
    // the false comes from the missing part.
    BAPConditionObjectHealth noPhysical(bot->getVehicleHandle(), 1.0f);
    EXPECT_FALSE(test(noPhysical));

    BAPConditionObjectExists exists(h);
    BAPConditionObjectExists gone(h + 0x10000);
    EXPECT_TRUE(test(exists));
    EXPECT_FALSE(test(gone));

    // Man down is the object's player's state.
    BAPConditionObjectManDown down(h);
    EXPECT_FALSE(test(down));

    // Sprinting reads the bot's own input, only when the bot drives it.
    BAPConditionSprinting sprinting;
    // A value alone is not enough: with bit 13 of the validity word cleared, the 1.0 is ignored.
    // markInput then makes the same value count, and a valid 0 is false again.
    player.input.values[13] = 1.0f;
    player.input.valid[0] &= ~(1u << 13);
    EXPECT_FALSE(test(sprinting));
    markInput(player.input, 13);
    EXPECT_TRUE(test(sprinting));
    player.input.values[13] = 0.0f;
    EXPECT_FALSE(test(sprinting));

    // No terrain interface: not inside.
    BAPConditionInsideBattleZone zone(150.0f);
    EXPECT_FALSE(test(zone));
}

TEST_F(PlanConditionsTest, StrategicObjectStatusAsksTheAreaForTheSide)
{
    AIStrategicObject area("A", math::Vec2(0.0f, 0.0f), math::Vec2(10.0f, 10.0f), 0.0f, 1.0f, 0, 1);
    area.setSide(1);
    BAPConditionStrategicObjectStatus owned(&area, 1);
    // The last argument asks for the opposite, so with an area given the two conditions must
    // disagree before and after the status changes.
    BAPConditionStrategicObjectStatus notOwned(&area, 1, false);
    EXPECT_TRUE(test(owned));
    EXPECT_FALSE(test(notOwned));
    area.setStatus(1, StatusMap::Neutral);
    EXPECT_FALSE(test(owned));
    EXPECT_TRUE(test(notOwned));
    // A missing area is answered with false.
    BAPConditionStrategicObjectStatus none(nullptr, 1);
    EXPECT_FALSE(test(none));
}

// The bot's object with two weapons in slots 0 and 1; slot 0 is active.
class WeaponConditionsTest : public PlanConditionsTest {
protected:
    // Adds weapons to the bot's object: the scripted armament is attached first, then an Armament
    // part is created on the record the base made, and its weapon handles fill the plan variables.
    void SetUp() override
    {
        PlanConditionsTest::SetUp();
        armament.weapons[0] = &first;
        armament.weapons[1] = &second;
        m_self.armament = &armament;
        ASSERT_TRUE(factory->createComponent(own(), PITArmament, true));
        ArmamentInformation* part = at(own())->getArmament();
        ASSERT_NE(part, nullptr);
        firstVar.set(plan::weapon(part->getWeaponHandle(0)));
        secondVar.set(plan::weapon(part->getWeaponHandle(1)));
        ASSERT_NE(secondVar.get(), nullptr);
    }
    // Declaring this hides the fixture's own(handle) by name inside this class, so here own()
    // reads the bot's handle and does not set it.
    int own() { return bot->getVehicleHandle(); }

    ScriptedWeapon first, second;
    ScriptedArmament armament;
    // none is left unset on purpose, as the variable without a weapon.
    WeaponVariable firstVar, secondVar, none;
};

TEST_F(WeaponConditionsTest, ActiveWeaponConditionsAreFalseWhileAnotherWeaponIsHeld)
{
    // The second weapon is ready and has its detonator state set before it is held. The false
    // answers below therefore come from slot 0 being active, not from the weapon's own state.
    second.ready = true;
    second.detonator = 1;
    BAPConditionWeaponActive active(&secondVar);
    BAPConditionWeaponReadyToFire ready(&secondVar);
    BAPConditionDetonatorActive detonator(&secondVar);
    BAPConditionZoomed zoomed;
    armament.current = 0;
    first.ready = false;
    EXPECT_FALSE(test(active));
    EXPECT_FALSE(test(ready));
    EXPECT_FALSE(test(detonator));
    EXPECT_FALSE(test(zoomed));
    armament.current = 1;
    EXPECT_TRUE(test(active));
    EXPECT_TRUE(test(ready));
    EXPECT_TRUE(test(detonator));
    EXPECT_TRUE(test(zoomed));
    // A detonator state other than zero is not enough: 1 counts as active, 2 does not, although
    // the weapon is still held.
    second.detonator = 2;
    EXPECT_FALSE(test(detonator));
    // A variable without a weapon.
    BAPConditionWeaponActive empty(&none);
    EXPECT_FALSE(test(empty));
    // With no slot active there is no weapon to read, and the answer is false.
    armament.current = -1;
    EXPECT_FALSE(test(zoomed));
}

TEST_F(WeaponConditionsTest, MagazineAmmunitionWithAndWithoutMagazines)
{
    // The conditions keep a pointer to this variable and read it when evaluated, so the loop can
    // change the count without building them again.
    IntVariable count(30);
    BAPConditionWeaponMagAmmo differs(&firstVar, true, &count);
    // Mind the direction: the count has to cover the magazine, not the reverse. A magazine of 12
    // is covered by 30, while a magazine of 30 is not covered by 29. One magazine is compared, not
    // the total, as {30, 30} matches 30.
    BAPConditionWeaponMagAmmo covers(&firstVar, false, &count);
    const struct {
        int ammoCount;
        std::vector<int> clips;
        int count;
        bool differs, covers;
    } cases[] = {
        {90, {30, 30}, 30, false, true},
        {90, {30, 30}, 29, true, false},
        {90, {12}, 30, true, true},
        {90, {}, 0, false, true},  // no magazine: count not 0 / always
        {90, {}, 5, true, true},
        {-1, {30}, 0, false, true}, // unlimited: no magazine
        {90, {-3}, 0, true, false}, // a negative count never covers
    };
    for (const auto& c : cases) {
        first.ammoCount = c.ammoCount;
        first.clips = c.clips;
        count.set(c.count);
        EXPECT_EQ(test(differs), c.differs) << c.count << " " << c.clips.size();
        EXPECT_EQ(test(covers), c.covers) << c.count << " " << c.clips.size();
    }
    BAPConditionWeaponMagAmmo empty(&none, false, &count);
    EXPECT_FALSE(test(empty));
}

TEST_F(WeaponConditionsTest, HeatSwitchesWithHysteresis)
{
    // Equal limits: the limit itself overheats when rising and cools when
    // falling.
    BAPConditionWeaponHeat single(&firstVar, 0.8f);
    // Overheats at 0.8 and is usable again at 0.5; in between it keeps its last state. At 0.6
    // after overheating it still answers false, while the single-limit condition has already
    // recovered.
    std::unique_ptr<BAPConditionWeaponHeat> range(BAPConditionWeaponHeat::BAPConditionWeaponHeatRange(&firstVar, 0.8f, 0.5f));
    const struct {
        float heat;
        bool single, range;
    } steps[] = {{0.7f, true, true}, {0.8f, false, false}, {0.8f, true, false},
                 {0.6f, true, false}, {0.5f, true, true}, {0.9f, false, false}};
    for (const auto& s : steps) {
        first.heat = s.heat;
        // Each condition is evaluated once per step because evaluating moves its state: the
        // repeated 0.8 overheats the single-limit condition the first time and cools it the
        // second.
        EXPECT_EQ(test(single), s.single) << s.heat;
        EXPECT_EQ(test(*range), s.range) << s.heat;
    }
    // A heat that is no number answers false and keeps the state.
    first.heat = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(test(*range));
    // The step at 0.9 left the range overheated. Comparisons with NaN are false, so neither limit
    // is met and the state stays.
    EXPECT_TRUE(range->isOverheated());
}

TEST_F(WeaponConditionsTest, ALockCountsWhenTheBotsSideKnowsTheLockedObject)
{
    BAPConditionWeaponHasLockOnTarget lock(&firstVar, 77);
    EXPECT_FALSE(test(lock));
    ScriptedAIObject target;
    first.target = &target;
    EXPECT_FALSE(test(lock)); // not known to side 1
    // A record for side 2 does not help the bot, whose side is 1.
    record(target, 0u, 2);
    EXPECT_FALSE(test(lock));
    // The object carries a handle per side, and index 1 is the bot's side. With it filled in, the
    // lock counts.
    target.handles[1] = record(target, 0u, 1);
    EXPECT_TRUE(test(lock));
}

TEST_F(PlanConditionsTest, ASharedGroupReadsWhatItsFirstMemberComputedLast)
{
    auto* source = new ValueCondition(true);
    // The first member owns the source and is the one that evaluates it. The others share the
    // holder of the last value, so they are as current as the first member's last evaluation.
    auto* firstMember = new BAPConditionSharedCondition(source);
    std::unique_ptr<BAPConditionSharedCondition> second(BAPConditionSharedCondition::create(*firstMember));
    BAPConditionSharedCondition third(*second);
    EXPECT_EQ(second->getReferenceCount(), 3);
    // Before the first member evaluated: the holder's initial false.
    EXPECT_FALSE(test(*second));
    EXPECT_TRUE(test(*firstMember));
    EXPECT_TRUE(test(*second));
    // Asking the second member did not evaluate the source again.
    EXPECT_EQ(source->evaluations, 1);

    // The print shows the holder's identity, equal between members.
    const std::string firstText = printed(*firstMember);
    const std::string secondText = printed(*second);
    ASSERT_EQ(secondText.size(), 18u);
    EXPECT_EQ(firstText, "[Generic1Arg]" + secondText);
    EXPECT_EQ(printed(third), secondText);

    // Deleting the first member deletes its source; the value stays.
    const int conditions = ValueCondition::alive;
    // A raw pointer, because the test deletes this member in the middle. The holder lives on
    // through the two remaining references, with the last computed true in it.
    delete firstMember;
    EXPECT_EQ(ValueCondition::alive, conditions - 1);
    EXPECT_TRUE(test(*second));
    EXPECT_TRUE(test(third));
    EXPECT_EQ(third.getReferenceCount(), 2);
}

// Captures the log-level reports.
struct ReportCapture {
    // Hands its own address to the callback, which is how the static take finds the object again.
    ReportCapture() { core::setDebugCallback(core::DLLog, &ReportCapture::take, this); }
    // Must unregister, or a later report would be written into a destroyed object.
    ~ReportCapture() { core::setDebugCallback(core::DLLog, nullptr, nullptr); }
    static void take(int, const std::string& module, const std::string& file, int line, const std::string& expression,
                     const std::string&, const std::string&, void* data)
    {
        // Builds "module/file:line expression", the form the expectations compare with; the two
        // unnamed strings are left out.
        static_cast<ReportCapture*>(data)->lines.push_back(module + "/" + file + ":" + std::to_string(line) + " " +
                                                           expression);
    }
    std::vector<std::string> lines;
};

TEST_F(PlanConditionsTest, ButtonAndPoseStatementsCarryTheirMasksAndPrints)
{
    std::unique_ptr<BAPAResetControls> flare(BAPAResetControls::BAPAResetControlsButton(47, 0));
    EXPECT_EQ(flare->getInputMask(), std::uint64_t{1} << 47);
    EXPECT_TRUE(flare->hasButton());
    BAPAResetControls all(true, true, true, 0);
    EXPECT_FALSE(all.hasButton());
    BAPASoldierPose pose(3, 0, true, -1);
    // A pose claims two inputs, so its mask has both bit 37 and bit 38 set.
    EXPECT_EQ(pose.getInputMask(), (std::uint64_t{1} << 37) | (std::uint64_t{1} << 38));
    EXPECT_EQ(pose.getPose(), 3);

    // The data statements run only through their interpreters.
    EXPECT_EQ(step(pose), std::make_pair(false, true));
    // Both start false, so the check passes only if execute sets them itself.
    bool ok = false, finished = false;
    all.execute(*bot, ok, finished);
    EXPECT_TRUE(ok && finished);

    std::ostringstream out;
    all.printDebugLine(out);
    flare->printDebugLine(out);
    BAPAResetControls(false, true, false, 0).printDebugLine(out);
    // Move and Look each bring two trailing spaces of their own, so the line with Look alone ends
    // in spaces before the bracket. They are part of the expected text.
    EXPECT_EQ(out.str(), "ResetControls(Move  Look  Trigger)\nResetControls(PIFlareFire)\nResetControls(Look  )\n");

    // A trigger for no input is reported at the log level and built.
    ReportCapture reports;
    BAPATrigger none(64, nullptr, nullptr, 0xF0, 0, 0.0, false);
    BAPATriggerContinously held(64, new BAPConditionTrue(), nullptr, nullptr, 0, 0, 0.0);
    // Flush before counting, so that no report is still held back.
    core::flushRepeatedDebugMessages();
    ASSERT_EQ(reports.lines.size(), 2u);
    // The 64 here is the source line of the check, not the button: the other trigger has the same
    // button and reports 66. Moving the checks in those sources changes these texts.
    EXPECT_EQ(reports.lines[0], "AIBotActionPlan/BAPATrigger:64 miButton != io::PINone");
    EXPECT_EQ(reports.lines[1], "AIBotActionPlan/BAPATriggerContinously:66 miButton != io::PINone");
    // The mask is exactly the one passed in; an input of none adds no bit to it.
    EXPECT_EQ(none.getInputMask(), 0xF0u);

    // Without stop and abort conditions only the start condition shows.
    std::ostringstream heldOut;
    held.printDebugLine(heldOut);
    EXPECT_EQ(heldOut.str(), "TriggerContinously(PINone)\n[\n\tStartCondition:  true\n]\n");
    BAPATriggerContinously full(8, new BAPConditionTrue(), new BAPConditionFalse(), new BAPConditionTrue(), 0, 0, 1.0);
    std::ostringstream fullOut;
    full.printDebugLine(fullOut);
    EXPECT_EQ(fullOut.str(), "TriggerContinously(PIFire)\n[\n\tStartCondition:  true\n\tStopCondition:   false\n"
                             "\tAbortCondition:   true\n]\n");
    // The last argument is a delay counted from the game time at construction.
    EXPECT_DOUBLE_EQ(full.getStartTime(), world.timer.gameTime + 1.0);

    std::string text = "kept";
    BAPATrigger fire(8, nullptr, nullptr, 1u << 8, 0, 0.5, true);
    // Without the flag the caller's text is left alone; with it the text is replaced, not appended
    // to.
    fire.printDebug(false, text);
    EXPECT_EQ(text, "kept");
    fire.printDebug(true, text);
    EXPECT_EQ(text, "Pushed button with id 'PIFire'");
}

TEST_F(PlanConditionsTest, APoseFollowsAReferenceSoldierSeatedInAVehicle)
{
    ScriptedAIObject soldier;
    ScriptedAIObject car;
    soldier.occupant = 5;
    const int s = record(soldier, kSoldier);
    test::TestPlayer seated;
    seated.vehicle = &car;
    players.entries[5] = &seated;
    // The reference handle leads to the soldier, his occupant number 5 and so to the player in
    // that entry. getPose looks this up on each call, so swapping the entry changes the answer of
    // the same statement.
    BAPASoldierPose pose(3, 0, false, s);
    // TestPlayer's default object is its vehicle: not seated.
    EXPECT_EQ(pose.getPose(), 3);
    // Seated: the default object (the soldier) differs from the vehicle.
    struct Seated final : test::TestPlayer {
        IAIObject* getDefaultAIObject() override { return soldierObject; }
        int getVehicleControlValue() override { return controlValue; }
        IAIObject* soldierObject = nullptr;
        int controlValue = 0;
    } inCar;
    inCar.vehicle = &car;
    inCar.soldierObject = &soldier;
    players.entries[5] = &inCar;
    // A seated reference with control value 0 gives pose 2 in place of the stored 3; with control
    // value 1 the answer is 3.
    EXPECT_EQ(pose.getPose(), 2);
    inCar.controlValue = 1;
    EXPECT_EQ(pose.getPose(), 3);
    // Not a soldier, or no reference: the stored pose.
    BAPASoldierPose unreferenced(3, 0, false, -1);
    EXPECT_EQ(unreferenced.getPose(), 3);
    // The players are locals of this test, so the entry is cleared before they are destroyed.
    players.entries[5] = nullptr;
}

TEST_F(PlanConditionsTest, ControlInformationForwardsTheGamesControlInfo)
{
    ScriptedAIObject turret;
    ScriptedControlInfo control;
    control.look = 0x30;
    control.drive = 0x9;
    control.limits = math::Vec3(1.5f, 0.5f, 0.0f);
    turret.controlInfo = &control;
    const int h = record(turret, 0u, 1, {PITControlInfo});
    const ControlInformation* info = at(h)->getControlInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getDriveThrottleControl(), 3);
    EXPECT_EQ(info->getLookVerticalControl(), 1);
    // 64 stands for no input: these masks yield an input for throttle and vertical look but none
    // for roll.
    EXPECT_EQ(info->getDriveRollControl(), 64);
    EXPECT_FLOAT_EQ(info->getMaxRotation().x, 1.5f);
    EXPECT_TRUE(info->hasSeparateLookControl());
    EXPECT_TRUE(info->isPointInAimLimits(math::Vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(info->isPointInAimLimits(math::Vec3(-1.0f, 0.0f, 0.0f)));
    // Without the game's data: no input, nothing in the limits.
    turret.controlInfo = nullptr;
    EXPECT_EQ(info->getDriveTurnControl(), 64);
    EXPECT_FALSE(info->isDirectionInAimLimits(math::Vec3(0.0f, 0.0f, 1.0f)));
}

// A pattern that builds nothing, on the bases as they are.
class EmptyPattern final : public BehaviourPatternWithValue {
public:
    explicit EmptyPattern(int slots) : BehaviourPatternWithValue(9, slots) {}
    BAPStatement* buildPlan(Bot&) override { return nullptr; }
};

// Gives the array-based pattern the simplest setters that fill its per-bot arrays, so that the
// base's getters can be checked.
class TargetPattern final : public BehaviourPatternWithArrays {
public:
    explicit TargetPattern(int slots) : BehaviourPatternWithArrays(slots) {}
    BAPStatement* buildPlan(Bot&) override { return nullptr; }
    void setTargetPoint(Bot& bot, int p, const math::Vec3& point, int n) override
    {
        // A negative slot marks a bot the arrays have no room for; it must return before anything
        // is indexed.
        const int slot = arraySlot(bot);
        if (slot < 0)
            return;
        activateFor(bot);
        // A point replaces an object target, so the handle is cleared. Note the parameters: p goes
        // with the point, n with the target.
        m_targetHandle[slot] = -1;
        m_targetParam[slot] = n;
        m_pointParam[slot] = p;
        m_targetPoint[slot] = point;
    }
    void setTargetObject(Bot& bot, int handle, int n) override
    {
        const int slot = arraySlot(bot);
        if (slot < 0)
            return;
        // Must compare before the next line overwrites the old handle, or the target would never
        // count as changed.
        m_targetChanged[slot] = handle != m_targetHandle[slot];
        m_targetHandle[slot] = handle;
        m_targetParam[slot] = n;
        activateFor(bot);
    }
};

TEST_F(PlanConditionsTest, PatternsKeepAFlagAndATargetPerBotSlot)
{
    EmptyPattern pattern(32);
    EXPECT_FALSE(pattern.isActiveFor(*bot));
    // Deactivating a bot that was not active has no effect.
    pattern.deactivateFor(*bot);
    EXPECT_FALSE(pattern.isActiveFor(*bot));
    pattern.activateFor(*bot);
    EXPECT_TRUE(pattern.isActiveFor(*bot));
    EXPECT_EQ(pattern.getName(), "");
    EXPECT_EQ(pattern.getUnitKind(), 0);
    EXPECT_EQ(pattern.getTag(), 9);

    // A bot beyond the slots reads inactive and writes nothing.
    Bot far(nullptr, 40, nullptr, 1.0f, 1, nullptr, nullptr, nullptr, 1, nullptr, nullptr, false);
    pattern.activateFor(far);
    EXPECT_FALSE(pattern.isActiveFor(far));

    TargetPattern targets(32);
    targets.setTargetObject(*bot, 12, 3);
    EXPECT_TRUE(targets.hasTargetChanged(*bot));
    targets.setTargetObject(*bot, 12, 4);
    // The handle is the same, so the target has not changed, although its parameter goes from 3 to
    // 4 and is stored.
    EXPECT_FALSE(targets.hasTargetChanged(*bot));
    EXPECT_EQ(targets.getTargetParam(*bot), 4);
    targets.setTargetPoint(*bot, 6, math::Vec3(1.0f, 2.0f, 3.0f), 5);
    EXPECT_EQ(targets.getTargetHandle(*bot), -1);
    EXPECT_EQ(targets.getPointParam(*bot), 6);
    EXPECT_FLOAT_EQ(targets.getTargetPoint(*bot).z, 3.0f);
    EXPECT_TRUE(targets.isActiveFor(*bot));
    // Reading for a bot without a slot gives the "no object" handle, not another bot's entry.
    EXPECT_EQ(targets.getTargetHandle(far), -1);
}

} // namespace
} // namespace ai
