// The parts of information records and the weapon records, made through the
// factory over scripted game data: weapon copies and certainty, the
// Armament's weapon records and their release, Physical condition, Unit
// strength and armament share, the frozen Mobile motion and path records,
// the factory's component and weapon paths and refusals, and the record
// updates that join the parts (health share, occupants, Armament gating,
// heights over the aerial height map).

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/PathFindingServices.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Main/AI.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/DirectObjectInformation.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PathMapClassifier.h"
#include "AI/Main/PerceivedObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"
#include "NavMeshFixtures.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ai {
namespace {

using test::ScriptedAIObject;
using test::ScriptedArmament;
using test::ScriptedMobile;
using test::ScriptedPhysical;
using test::ScriptedUnit;
using test::ScriptedWeapon;
using test::ScriptedWorld;

// Counts the live records of the weapon table.
int weaponRecords()
{
    // Rebuilds handles by hand, with the slot number in the low 16 bits and the serial above them,
    // then asks the table about each one. Slots start at 1, so handle 0 names nothing.
    ObjectHandleTable& table = weaponInformationTable()->table();
    int count = 0;
    for (std::uint32_t slot = 1; slot <= ObjectHandleTable::kSlotCount; ++slot) {
        std::uint32_t found = 0;
        // Only serials 0 to 7 of a slot are tried, so a record whose slot has moved on to a later
        // serial is not counted. The search stops at the first hit, so a slot adds at most one to
        // the count. A test that creates and frees records many times before counting needs a
        // wider range here.
        for (std::uint32_t serial = 0; serial < 8 && !found; ++serial)
            if (table.get(slot | (serial << 16)))
                found = 1;
        count += static_cast<int>(found);
    }
    return count;
}

// Shared ground of the tests: a scripted world at game time 100, a running AI, its factory, and
// one scripted object on team 1. The helpers make object records through the factory and enter
// their handles in the scripted object, which is where later lookups by side find them. The world
// is declared before the AI, so it is constructed first and destroyed last.
class InformationComponentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can use the
        // factory without checking it again.
        ASSERT_TRUE(m_ai.init(true, false));
        m_factory = InformationFactory::instance();
        ASSERT_NE(m_factory, nullptr);
        // Records are stamped with this time as they are made, so the ages in the tests count from
        // 100: a time of 102.5 means 2.5 seconds old.
        m_world.timer.gameTime = 100.0;
        m_object.place(10.0f, 0.0f, 20.0f);
        m_object.team = 1;
    }
    ObjectInformation* record(int handle) { return objectInformationOf(handle); }
    // The cast is unchecked, so the handle must belong to the weapon table and not to the object
    // table. A handle that no longer resolves gives null, and tests that may meet one assert
    // before they use the pointer.
    WeaponInformation* weapon(int handle)
    {
        return static_cast<WeaponInformation*>(weaponInformationTable()->table().get(static_cast<std::uint32_t>(handle)));
    }
    // Makes the record of the object's own side. The team must be set before the call, because the
    // new handle is filed under it. A second call for the same object makes another record and
    // overwrites the entry, so lookups by side then find the newer one.
    int direct(ScriptedAIObject& object)
    {
        const int h = m_factory->createDirectObjectInformation(-1, &object, 0u, 20.0f, m_world.timer.gameTime, 0.5f);
        object.handles[object.team] = h;
        return h;
    }
    // Makes the record that the given side holds of the object. The degeneration is the time in
    // seconds over which its certainty runs out: with 10, a record 5 seconds old is at 0.5. The
    // handle is filed under the observing side, beside the one that direct() files under the
    // object's own team.
    int perceived(ScriptedAIObject& object, int side, float degeneration = 5.0f)
    {
        const int h = m_factory->createPerceivedObjectInformation(-1, &object, 0u, m_world.timer.gameTime,
                                                                  degeneration, 20.0f, 0.5f, side);
        object.handles[side] = h;
        return h;
    }

    ScriptedWorld m_world;
    AI m_ai;
    InformationFactory* m_factory = nullptr;
    ScriptedPhysical m_physical;
    ScriptedAIObject m_object;
};

// --- weapon records -----------------------------------------------------------------

TEST_F(InformationComponentsTest, ACachedWeaponCopiesAtMostOnceASecond)
{
    // These values are set before the record is made because creation itself takes the first copy;
    // the single ammunition read checked below comes from it.
    ScriptedWeapon game;
    game.heat = 0.25f;
    game.overheated = true;
    game.lastAim = 42.0;
    // The last argument chooses the variant: false gives a record that answers from its copy, true
    // one that asks the game on each query.
    const int h = m_factory->createWeaponInformation(-1, &game, false);
    ASSERT_TRUE(m_factory->isWeaponInformationValid(h));
    WeaponInformation* w = weapon(h);
    ASSERT_NE(dynamic_cast<CachedWeaponInformation*>(w), nullptr);
    EXPECT_EQ(game.ammoReads, 1);
    EXPECT_EQ(w->getAmmoCount(), 90);
    EXPECT_EQ(w->getClipAmmoTotal(), 90);
    EXPECT_EQ(w->getClipCount(), 3);
    EXPECT_EQ(w->getClipAmmo(2), 30);
    // Clips are numbered from 0, so index 3 is one past the last of the three clips. It answers 0
    // instead of reading outside the copy.
    EXPECT_EQ(w->getClipAmmo(3), 0);
    EXPECT_TRUE(w->getWeaponFlagA());
    EXPECT_FLOAT_EQ(w->getWeaponValueA(), 0.25f);
    EXPECT_DOUBLE_EQ(w->getWeaponRating(), 42.0);

    // The game changes; within a second nothing is copied, twice over.
    game.ammoCount = 10;
    game.clips = {10};
    game.usesHeat = true;
    // The ages tried are 0.6 and exactly 1.0 second, and neither is enough: the copy has to be
    // more than a second old. Both updates still return true, so the result does not tell whether
    // anything was copied.
    m_world.timer.gameTime = 100.6;
    EXPECT_TRUE(w->update());
    m_world.timer.gameTime = 101.0;
    EXPECT_TRUE(w->update());
    EXPECT_EQ(game.ammoReads, 1);
    EXPECT_EQ(w->getAmmoCount(), 90);
    EXPECT_EQ(w->getClipCount(), 3);
    // The value B is always the game's.
    EXPECT_TRUE(w->getWeaponValueB());
    // At 1.01 seconds after the first copy the next one is taken. This also shows that the two
    // updates before it did not restart the interval; measured from 101.0 the age would be only
    // 0.01.
    m_world.timer.gameTime = 101.01;
    EXPECT_TRUE(w->update());
    EXPECT_EQ(game.ammoReads, 2);
    EXPECT_EQ(w->getAmmoCount(), 10);
    EXPECT_EQ(w->getClipCount(), 1);
}

TEST_F(InformationComponentsTest, UnlimitedAmmunitionLeavesTheCachedClipsEmpty)
{
    ScriptedWeapon game;
    // A negative count stands for unlimited ammunition. The live record passes on the game's clip
    // count of -1, while the cached one has an empty clip list and so counts 0. Callers have to
    // look at the ammunition count to tell unlimited from empty.
    game.ammoCount = -1;
    WeaponInformation* cached = weapon(m_factory->createWeaponInformation(-1, &game, false));
    WeaponInformation* live = weapon(m_factory->createWeaponInformation(-1, &game, true));
    ASSERT_NE(cached, nullptr);
    ASSERT_NE(live, nullptr);
    EXPECT_LT(cached->getAmmoCount(), 0);
    EXPECT_EQ(cached->getClipCount(), 0);
    EXPECT_EQ(live->getClipCount(), -1);
}

TEST_F(InformationComponentsTest, WeaponCertaintyFallsToZeroOverFiveSeconds)
{
    ScriptedWeapon game;
    WeaponInformation* cached = weapon(m_factory->createWeaponInformation(-1, &game, false));
    WeaponInformation* live = weapon(m_factory->createWeaponInformation(-1, &game, true));
    ASSERT_NE(cached, nullptr);
    // Certainty falls in a straight line from the copy at time 100: after 2.5 of 5 seconds it is 1
    // - 2.5 / 5 = 0.5. It stops at 0, so an age of 40 seconds does not turn it negative. The
    // direct record stays at 1 for the same times because it holds no copy that could age.
    const struct {
        double time;
        float certainty;
    } cases[] = {{100.0, 1.0f}, {102.5, 0.5f}, {105.0, 0.0f}, {140.0, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(cached->getCertaintyAt(c.time), c.certainty, 1e-6f) << c.time;
        EXPECT_FLOAT_EQ(live->getCertaintyAt(c.time), 1.0f) << c.time;
    }
    // The form without a time argument takes the current time from the world's timer, so the clock
    // has to be moved before it is asked.
    m_world.timer.gameTime = 102.5;
    EXPECT_NEAR(cached->getCertainty(), 0.5f, 1e-6f);
}

TEST_F(InformationComponentsTest, WeaponQueriesPassTheGameAnswersThrough)
{
    // Each changed value differs from the scripted weapon's default, so a match can only come from
    // the game object. The numbers expected below without being set here, such as 8, 600 and 30,
    // are those defaults.
    ScriptedWeapon game;
    game.activateInput = 17;
    game.maxRange = 350.0f;
    game.strengths[3] = 0.75f;
    game.ready = false;
    WeaponInformation* w = weapon(m_factory->createWeaponInformation(-1, &game, true));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getActivateInput(), 17);
    EXPECT_EQ(w->getFireInput(), 8);
    EXPECT_FLOAT_EQ(w->getMaxRange(), 350.0f);
    EXPECT_FLOAT_EQ(w->getStrength(3), 0.75f);
    EXPECT_FALSE(w->isReadyToFire());
    EXPECT_EQ(w->getTemplateIntA(), 600);
    EXPECT_EQ(w->getMagazineSize(), 30);
    EXPECT_FLOAT_EQ(w->prepareShot(0.5f, 1.0, 2.0f), 1.0f);
    EXPECT_EQ(w->getGameWeapon(), &game);
}

TEST_F(InformationComponentsTest, AWeaponHandleThatNamesNothingGetsANewRecord)
{
    ScriptedWeapon game;
    // A null weapon is refused with -1 and no record is made, whichever variant is asked for.
    EXPECT_EQ(m_factory->createWeaponInformation(-1, nullptr, true), -1);
    const int first = m_factory->createWeaponInformation(-1, &game, true);
    ASSERT_TRUE(m_factory->isWeaponInformationValid(first));
    // Deleting the record and releasing its slot are two separate steps, since the table does not
    // delete what it points to. The delete has to come first: once the slot is released the handle
    // no longer leads to the record.
    delete weapon(first);
    weaponInformationTable()->table().release(static_cast<std::uint32_t>(first));
    ASSERT_FALSE(m_factory->isWeaponInformationValid(first));
    // The game asks again with its stale handle: a new one that resolves.
    const int second = m_factory->createWeaponInformation(first, &game, false);
    EXPECT_NE(second, first);
    EXPECT_TRUE(m_factory->isWeaponInformationValid(second));
    // A valid handle keeps its number and takes the new record.
    const int third = m_factory->createWeaponInformation(second, &game, true);
    EXPECT_EQ(third, second);
    EXPECT_NE(dynamic_cast<DirectWeaponInformation*>(weapon(third)), nullptr);
}

// --- the factory's component paths ---------------------------------------------------

TEST_F(InformationComponentsTest, TheFactoryMakesEachKindInItsVariant)
{
    ScriptedArmament armament;
    ScriptedMobile mobile;
    ScriptedPhysical physical;
    ScriptedUnit unit;
    m_object.armament = &armament;
    m_object.mobile = &mobile;
    m_object.physical = &physical;
    m_object.unit = &unit;
    // The same object gets two records, one for its own side and one for side 2. Every kind of
    // part is then made once as direct and once as cached, so the casts below can tell the
    // variants apart.
    const int own = direct(m_object);
    const int other = perceived(m_object, 2);
    // The loop counts on the part types being consecutive integers from Armament to Unit. A new
    // type placed outside that range would go untested here.
    for (int type = PITArmament; type <= PITUnit; ++type) {
        EXPECT_TRUE(m_factory->createComponent(own, type, true)) << type;
        EXPECT_TRUE(m_factory->createComponent(other, type, false)) << type;
    }
    ObjectInformation* d = record(own);
    ObjectInformation* p = record(other);
    EXPECT_NE(dynamic_cast<DirectArmamentInformation*>(d->getArmament()), nullptr);
    EXPECT_NE(dynamic_cast<CachedArmamentInformation*>(p->getArmament()), nullptr);
    EXPECT_NE(dynamic_cast<DirectMobileInformation*>(d->getMobile()), nullptr);
    EXPECT_NE(dynamic_cast<CachedMobileInformation*>(p->getMobile()), nullptr);
    EXPECT_NE(dynamic_cast<DirectPhysicalInformation*>(d->getPhysical()), nullptr);
    EXPECT_NE(dynamic_cast<CachedPhysicalInformation*>(p->getPhysical()), nullptr);
    EXPECT_NE(d->getUnit(), nullptr);
    EXPECT_NE(d->getControlInfo(), nullptr);
    EXPECT_NE(p->getControlInfo(), nullptr);

    // A second part of a kind is made and not stored.
    PhysicalInformation* before = d->getPhysical();
    EXPECT_TRUE(m_factory->createComponent(own, PITPhysical, false));
    EXPECT_EQ(d->getPhysical(), before);

    // Refusals: a type outside 0-4, a handle naming no record.
    const struct {
        // Adding 0x10000 raises the serial by one and leaves the slot alone, so that handle points
        // at a slot in use but with the wrong serial, and it must be refused. The other bad
        // handles are -1 as the source and 0 as the target.
        int source, target, type;
    } refused[] = {{own, own, 5}, {own, own, -1}, {-1, own, PITUnit}, {own, 0, PITUnit}, {own + 0x10000, own, PITUnit}};
    for (const auto& r : refused)
        EXPECT_FALSE(m_factory->createComponentFrom(r.source, r.target, r.type, true)) << r.type;
}

TEST_F(InformationComponentsTest, APartMadeFromAnotherRecordReadsThatRecordsObject)
{
    ScriptedAIObject hull;
    ScriptedPhysical hullPhysical;
    hullPhysical.radius = 4.0f;
    hull.physical = &hullPhysical;
    hull.team = 1;
    // The hull has its own Physical and a radius of 4, while the turret's scripted object is given
    // none. A radius of 4 read through the turret's record can therefore only have come from the
    // hull.
    const int hullHandle = direct(hull);
    const int turret = direct(m_object);
    ASSERT_TRUE(m_factory->createComponentFrom(hullHandle, turret, PITPhysical, true));
    ASSERT_NE(record(turret)->getPhysical(), nullptr);
    // The part belongs to the turret's record but names the hull's record as its owner, and its
    // queries go through that owner. That link has to be cleared when the hull's record is
    // released, which the end of the test checks.
    EXPECT_EQ(record(turret)->getPhysical()->getOwner(), record(hullHandle));
    EXPECT_FLOAT_EQ(record(turret)->getCollisionRadius(), 4.0f);

    // The hull's record goes first: the turret's part then reads no object
    // rather than a freed record.
    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    courier->releaseObjectInformation(hullHandle);
    EXPECT_EQ(record(turret)->getPhysical()->getOwner(), nullptr);
    EXPECT_FLOAT_EQ(record(turret)->getCollisionRadius(), 0.0f);
}

TEST_F(InformationComponentsTest, RefreshArmamentNeedsAnArmamentAndNoFlag)
{
    ScriptedArmament armament;
    ScriptedWeapon rifle;
    armament.weapons[0] = &rifle;
    m_object.armament = &armament;
    const int h = direct(m_object);
    EXPECT_FALSE(m_factory->refreshArmament(h, false));
    ASSERT_TRUE(m_factory->createComponent(h, PITArmament, true));
    // Making the part may already have read the weapon list, so the count is taken after creation
    // and later reads are measured against it.
    const int reads = armament.listReads;
    // A true flag refuses the refresh even though the armament is there, and a handle of -1 is
    // refused too. Neither call may touch the game's list, which the unchanged read count
    // confirms.
    EXPECT_FALSE(m_factory->refreshArmament(h, true));
    EXPECT_FALSE(m_factory->refreshArmament(-1, false));
    EXPECT_EQ(armament.listReads, reads);
    // The direct part reads at once.
    EXPECT_TRUE(m_factory->refreshArmament(h, false));
    EXPECT_EQ(armament.listReads, reads + 1);
}

// --- Armament -----------------------------------------------------------------------

TEST_F(InformationComponentsTest, TheArmamentDeletesTheWeaponRecordsItLetsGo)
{
    ScriptedArmament armament;
    ScriptedWeapon rifle, pistol;
    armament.weapons[0] = &rifle;
    armament.weapons[2] = &pistol;
    m_object.armament = &armament;
    const int h = perceived(m_object, 2);
    // Starting from an empty table lets the later checks use absolute numbers: 2 records after
    // creation, 1 after the refresh and 0 after the release.
    ASSERT_EQ(weaponRecords(), 0);
    ASSERT_TRUE(m_factory->createComponent(h, PITArmament, false));
    auto* part = dynamic_cast<CachedArmamentInformation*>(record(h)->getArmament());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(weaponRecords(), 2);
    // This is a copy, not a reference. The refresh below replaces the part's own list, and the old
    // handles are still needed to show that they stopped resolving.
    std::vector<int> handles = part->getWeaponHandles();
    // The list keeps one entry per weapon slot of the armament, and an empty slot holds -1.
    // Positions are thus slot numbers: the pistol stays at index 2 although slot 1 is empty.
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_NE(handles[0], -1);
    EXPECT_EQ(handles[1], -1);
    EXPECT_NE(handles[2], -1);
    EXPECT_NE(dynamic_cast<CachedWeaponInformation*>(weapon(handles[0])), nullptr);

    // Marked, then read again at the next use: the old records go.
    armament.weapons[2] = nullptr;
    // The request only sets a mark; both old records stay until somebody uses the list. Asking for
    // the handle of slot 0 then reads the game's list, drops all old records and clears the mark.
    part->requestWeaponRefresh();
    EXPECT_TRUE(part->isDirty());
    EXPECT_EQ(weaponRecords(), 2);
    const int kept = part->getWeaponHandle(0);
    EXPECT_FALSE(part->isDirty());
    EXPECT_NE(kept, -1);
    // The rifle is still listed, yet its old handle is dead as well: a marked refresh makes every
    // record anew. Code that keeps a weapon handle across a refresh has to fetch it again.
    EXPECT_FALSE(m_factory->isWeaponInformationValid(handles[0]));
    EXPECT_FALSE(m_factory->isWeaponInformationValid(handles[2]));
    EXPECT_EQ(weaponRecords(), 1);

    // The record goes with its part, and the part's weapon records with it.
    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    courier->releaseObjectInformation(h);
    EXPECT_EQ(weaponRecords(), 0);
}

// A weapon the game no longer lists (dropped, destroyed: its weapon
// information freed) takes its record with it at the list's next use or
// update, with no mark: no record answers from the game's freed weapon.
TEST_F(InformationComponentsTest, AWeaponGoneFromTheGamesListTakesItsRecordWithoutAMark)
{
    // Runs for both variants of the Armament part, on a perceived record each time. The loop
    // variable hides the fixture's direct() helper inside the body.
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "cached");
        // The armament and the weapons live for one round only. The record that reads them has to
        // be released before the round ends, which the courier call at the bottom does.
        ScriptedArmament armament;
        ScriptedWeapon rifle, pistol, knife;
        armament.weapons[0] = &rifle;
        armament.weapons[2] = &pistol;
        m_object.armament = &armament;
        const int h = perceived(m_object, 2);
        ASSERT_TRUE(m_factory->createComponent(h, PITArmament, direct));
        ArmamentInformation* part = record(h)->getArmament();
        ASSERT_NE(part, nullptr);
        // The handles are copied so that the next call, which compares the list again, can be
        // checked against them. With an unchanged list the numbers must be equal, so here, unlike
        // after a marked refresh, no record is replaced.
        const std::vector<int> before = part->getWeaponHandles();
        ASSERT_NE(before[2], -1);
        EXPECT_EQ(weapon(before[2])->getGameWeapon(), &pistol);

        // The same list: the records stay.
        EXPECT_EQ(part->getWeaponHandles(), before);
        // The pistol goes and the knife takes its slot.
        armament.weapons[2] = &knife;
        // Asking for the slot is enough to notice the exchange. The list is compared by weapon and
        // not merely by occupied slots: slot 2 was filled before and is filled now, yet it gets a
        // new record for the knife.
        const int slot = part->getWeaponHandle(2);
        ASSERT_NE(slot, -1);
        EXPECT_EQ(weapon(slot)->getGameWeapon(), &knife);
        EXPECT_FALSE(m_factory->isWeaponInformationValid(before[2]));
        // The rifle goes; the update reads the list before it refreshes
        // the records.
        armament.weapons[0] = nullptr;
        part->update(1.0);
        EXPECT_EQ(part->getWeaponHandles()[0], -1);
        // Only the knife's record is left. The pistol's went when its slot was asked for, and the
        // rifle's with the update.
        EXPECT_EQ(weaponRecords(), 1);
        auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
        courier->releaseObjectInformation(h);
        EXPECT_EQ(weaponRecords(), 0);
    }
}

TEST_F(InformationComponentsTest, TheActiveWeaponIsTheOneTheGameRatesHighest)
{
    ScriptedArmament armament;
    ScriptedWeapon rifle, grenade;
    grenade.activateInput = 17;
    armament.weapons[0] = &rifle;
    armament.weapons[3] = &grenade;
    m_object.armament = &armament;
    const int h = direct(m_object);
    ASSERT_TRUE(m_factory->createComponent(h, PITArmament, true));
    ArmamentInformation* part = record(h)->getArmament();
    // With no aim time set on either weapon there is no active weapon, so callers have to expect
    // null even when the armament holds weapons.
    EXPECT_EQ(part->getActiveWeapon(), nullptr);
    // The rating is the time of the last aim, as the first weapon test shows, so the weapon aimed
    // at 9 wins over the one aimed at 5.
    rifle.lastAim = 5.0;
    grenade.lastAim = 9.0;
    ASSERT_NE(part->getActiveWeapon(), nullptr);
    EXPECT_EQ(part->getActiveWeapon()->getGameWeapon(), &grenade);
    // Both inputs have to match. The two weapons share fire input 8, and only the grenade has
    // activation input 17, so the answer is its slot number, 3.
    EXPECT_EQ(part->getWeaponIndexForInput(17, 8), 3);

    // Fire requests accumulate until the game grants one, own side only.
    FireTimeEntry entry;
    entry.weapon = part->getActiveWeapon();
    // The scripted weapons grant a shot once the requested fraction reaches 1. The calls add 0.6
    // and 0.6, and the last one adds nothing but carries the sum of 1.2 to the game, which grants
    // it and sets the sum back to 0.
    rifle.grantAt = 1.0f;
    grenade.grantAt = 1.0f;
    EXPECT_FALSE(part->accumulateFireTime(entry, 0.6f, 1, 0.0f));
    EXPECT_FLOAT_EQ(entry.accumulated, 0.6f);
    // Side 2 is not the object's team, so this call cannot fire although the sum has passed 1. Its
    // 0.6 is still added, which is why the next call of side 1 succeeds with a fraction of 0.
    EXPECT_FALSE(part->accumulateFireTime(entry, 0.6f, 2, 0.0f));
    EXPECT_TRUE(part->accumulateFireTime(entry, 0.0f, 1, 0.0f));
    EXPECT_FLOAT_EQ(grenade.lastFraction, 1.2f);
    EXPECT_FLOAT_EQ(entry.accumulated, 0.0f);
}

// --- ControlInfo --------------------------------------------------------------------

TEST_F(InformationComponentsTest, LookControlsAreSeparateOnlyWhenTheyShareNoInputWithDriving)
{
    test::ScriptedControlInfo control;
    m_object.controlInfo = &control;
    const int h = direct(m_object);
    ASSERT_TRUE(m_factory->createComponent(h, PITControlInfo, true));
    ControlInformation* part = record(h)->getControlInfo();
    ASSERT_NE(part, nullptr);
    // The masks are compared bit by bit. 0x9 and 0x6 have no bit in common, so looking is
    // separate; 0x9 and 0x3 share bit 0, so it is not. A look mask of 0 shares nothing either but
    // counts as not separate, since there is no look control at all. Bit 63 guards against cutting
    // the masks to 32 bits.
    const struct {
        std::uint64_t drive, look;
        bool separate;
    } cases[] = {{0x9u, 0x6u, true}, {0x9u, 0x3u, false}, {0x9u, 0x0u, false}, {0x0u, 1ull << 63, true}};
    for (const auto& c : cases) {
        control.drive = c.drive;
        control.look = c.look;
        EXPECT_EQ(part->hasSeparateLookControl(), c.separate) << c.drive << " " << c.look;
    }
    // A point of the object's frame is taken to the world first.
    m_object.place(-10.0f, 0.0f, 0.0f);
    EXPECT_FALSE(part->coversLocalPoint(math::Vec3(5.0f, 1.0f, 2.0f)));
    EXPECT_FLOAT_EQ(control.lastTarget.x, -5.0f);
    EXPECT_FLOAT_EQ(control.lastTarget.z, 2.0f);
    EXPECT_TRUE(part->coversLocalPoint(math::Vec3(12.0f, 0.0f, 0.0f)));
    // The part asks the object for its controls at each call. Once they are gone it answers false
    // and an empty mask instead of using the old pointer.
    m_object.controlInfo = nullptr;
    EXPECT_FALSE(part->coversLocalPoint(math::Vec3(12.0f, 0.0f, 0.0f)));
    EXPECT_EQ(part->getDriveControls(), 0u);
}

// --- Physical and Unit ---------------------------------------------------------------

TEST_F(InformationComponentsTest, ConditionFollowsTheHealthShare)
{
    ScriptedPhysical& physical = m_physical;
    m_object.physical = &physical;
    // The share is hit points divided by reference, and a reference of 0 or less gives a share of
    // 0 instead of a division. Condition runs from 0.5 at no health to 1 at full: 50 of 100 gives
    // 0.5 + 0.5 * 0.5 = 0.75. The first row has a share of 10000, which is not limited, while its
    // condition stops at 1.
    const struct {
        float hitPoints, reference, share, condition;
    } cases[] = {
        {1000000.0f, 100.0f, 10000.0f, 1.0f}, // no armor
        {50.0f, 0.0f, 0.0f, 0.5f},           // no reference
        {50.0f, -5.0f, 0.0f, 0.5f},
        {50.0f, 100.0f, 0.5f, 0.75f},
        {0.0f, 100.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        physical.hitPoints = c.hitPoints;
        physical.referenceHitPoints = c.reference;
        // Each row makes new records, because a record keeps the first Physical part it is given.
        const int own = direct(m_object);
        const int other = perceived(m_object, 2);
        ASSERT_TRUE(m_factory->createComponent(own, PITPhysical, true));
        ASSERT_TRUE(m_factory->createComponent(other, PITPhysical, false));
        PhysicalInformation* live = record(own)->getPhysical();
        PhysicalInformation* copy = record(other)->getPhysical();
        EXPECT_FLOAT_EQ(live->getHealthShare(), c.share) << c.hitPoints << " " << c.reference;
        EXPECT_NEAR(live->getConditionFactor(), c.condition, 1e-6f) << c.hitPoints << " " << c.reference;
        // The cached part answers from its copy, so it is updated before its values are compared
        // with the live ones.
        copy->update(100.0);
        EXPECT_FLOAT_EQ(copy->getHealthShare(), c.share);
        EXPECT_NEAR(copy->getConditionFactor(), c.condition, 1e-6f);
    }
}

TEST_F(InformationComponentsTest, TheCachedPhysicalKeepsItsCopyUntilItsUpdate)
{
    ScriptedPhysical physical;
    physical.hasContact = true;
    physical.contact = math::Vec3(1.0f, 2.0f, 3.0f);
    m_object.physical = &physical;
    const int other = perceived(m_object, 2);
    ASSERT_TRUE(m_factory->createComponent(other, PITPhysical, false));
    PhysicalInformation* copy = record(other)->getPhysical();
    copy->update(100.0);
    // All three values change in the game after the copy. The old answers must hold together until
    // the next update, so a reader never gets a mixture of old and new state.
    physical.wreck = true;
    physical.hitPoints = 10.0f;
    physical.hasContact = false;
    EXPECT_FALSE(copy->isWreck());
    EXPECT_FLOAT_EQ(copy->getHealthShare(), 1.0f);
    math::Vec3 point;
    EXPECT_TRUE(copy->getReferencePoint(point));
    EXPECT_FLOAT_EQ(point.z, 3.0f);
    copy->update(101.0);
    EXPECT_TRUE(copy->isWreck());
    // The game now has 10 hit points against a reference of 100. The point is gone too: without
    // contact the query returns false, so callers must check the result before they use the point.
    EXPECT_FLOAT_EQ(copy->getHealthShare(), 0.1f);
    EXPECT_FALSE(copy->getReferencePoint(point));
}

// Adds an own-side record with Armament, Physical and Unit parts to the base fixture. The numbers
// are chosen for easy shares: 60 + 4 rounds against a reference of 128 give exactly 0.5.
class ArmedUnitTest : public InformationComponentsTest {
protected:
    void SetUp() override
    {
        // The base comes first because it sets up the factory and places the object, both of which
        // direct() needs.
        InformationComponentsTest::SetUp();
        armament.weapons[0] = &rifle;
        armament.weapons[1] = &launcher;
        rifle.ammoCount = 60;
        launcher.ammoCount = 4;
        unit.reference = 128;
        unit.battle[2] = 0.8f;
        unit.strategic[1] = 3;
        m_object.armament = &armament;
        m_object.physical = &physical;
        m_object.unit = &unit;
        handle = direct(m_object);
        ASSERT_TRUE(m_factory->createComponent(handle, PITArmament, true));
        ASSERT_TRUE(m_factory->createComponent(handle, PITPhysical, true));
        ASSERT_TRUE(m_factory->createComponent(handle, PITUnit, true));
        part = record(handle)->getUnit();
        ASSERT_NE(part, nullptr);
    }

    ScriptedArmament armament;
    ScriptedWeapon rifle, launcher;
    ScriptedPhysical physical;
    ScriptedUnit unit;
    int handle = -1;
    UnitInformation* part = nullptr;
};

TEST_F(ArmedUnitTest, TheArmamentShareIsComputedOncePerTime)
{
    // Making the parts may already have computed the share, so the counter is compared with its
    // value here and not with 0.
    const int computed = part->getArmamentShareComputations();
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(200.0), 64.0f / 128.0f);
    EXPECT_EQ(part->getArmamentShareComputations(), computed + 1);
    // The rifle is emptied but the time has not moved on, so the stored 0.5 is still the answer.
    // An earlier time of 150 does not compute again either; only a later one does, and it finds 4
    // of 128 rounds, or 0.03125.
    rifle.ammoCount = 0;
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(200.0), 0.5f);
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(150.0), 0.5f);
    EXPECT_EQ(part->getArmamentShareComputations(), computed + 1);
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(200.5), 4.0f / 128.0f);

    // A reference of 0 is a full share, and stored.
    unit.reference = 0;
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(201.0), 1.0f);
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(201.0), 1.0f);
}

TEST_F(ArmedUnitTest, UnlimitedAmmunitionIsAFullShareThatIsNotStored)
{
    // Stores 0.5 at time 200, so there is an older share to fall back on when the unlimited one is
    // not kept.
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(200.0), 0.5f);
    launcher.ammoCount = -1;
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(201.0), 1.0f);
    // Not stored: the same time answers the older share, a later one
    // computes again.
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(201.0), 0.5f);
    launcher.ammoCount = 4;
    const int computed = part->getArmamentShareComputations();
    EXPECT_FLOAT_EQ(part->getArmamentShareAt(202.0), 0.5f);
    EXPECT_EQ(part->getArmamentShareComputations(), computed + 1);
}

TEST_F(ArmedUnitTest, StrengthFallsWithHealthThroughTheRecordUpdate)
{
    record(handle)->update(200.0);
    // Full health, half the ammunition.
    const float full = part->getOverallStrength();
    // Half the ammunition contributes 0.5 * 0.5, which together with the two other quarters makes
    // 0.75. The strengths per type scale the unit's own values by this total: 0.8 * 0.75 = 0.6 and
    // 3 * 0.75 = 2.25.
    EXPECT_NEAR(full, 0.25f + 0.5f * 0.5f + 0.25f, 1e-6f);
    EXPECT_NEAR(part->getStrengthPerCombatType()[2], 0.8f * full, 1e-6f);
    EXPECT_NEAR(part->getStrengthPerStrategicType()[1], 3.0f * full, 1e-6f);
    EXPECT_EQ(part->getStrengthPerCombatType().size(), 8u);
    EXPECT_EQ(part->getStrengthPerStrategicType().size(), 2u);

    // Losing all health costs a quarter of the scale: 0.75 becomes 0.5 with the ammunition
    // unchanged. The record's update has to run in between, as it carries the health share from
    // the Physical part to the Unit part.
    physical.hitPoints = 0.0f;
    record(handle)->update(201.0);
    EXPECT_NEAR(part->getOverallStrength(), 0.5f, 1e-6f);
    EXPECT_FALSE(part->setHealthShare(0.0f));
    EXPECT_TRUE(part->setHealthShare(1.0f));
}

// --- Mobile -------------------------------------------------------------------------

class ScriptedClassifier final : public IPathMapClassifier {
public:
    int getCurrentMapId() override { return current; }
    int classifyOnOtherMap(int, int) override { return answer; }
    int current = 0;
    int answer = 0;
};

TEST_F(InformationComponentsTest, AFrozenMobilePredictsAlongItsLastVelocity)
{
    ScriptedMobile mobile;
    mobile.velocity = math::Vec3(2.0f, 0.0f, 0.0f);
    m_object.mobile = &mobile;
    const int h = perceived(m_object, 2, 10.0f);
    ASSERT_TRUE(m_factory->createComponent(h, PITMobile, false));
    auto* part = dynamic_cast<CachedMobileInformation*>(record(h)->getMobile());
    ASSERT_NE(part, nullptr);
    // The game's velocity turns from x to z after the record was made. The frozen part must go on
    // answering 2 m/s along x.
    mobile.velocity = math::Vec3(0.0f, 0.0f, 9.0f);
    EXPECT_FLOAT_EQ(part->getVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(part->getSpeed(), 2.0f);
    // Certainty 0.5 at half the degeneration: 5 s along 2 m/s, halved.
    const math::Vec3 predicted = part->predictPosition(105.0);
    EXPECT_NEAR(predicted.x, 10.0f + 0.5f * 5.0f * 2.0f, 1e-4f);
    EXPECT_NEAR(predicted.z, 20.0f, 1e-4f);

    // Live: the game's motion; frozen again at the end of sight.
    record(h)->beginLive();
    EXPECT_FLOAT_EQ(part->getVelocity().z, 9.0f);
    // The order matters here: the velocity of 4 is set before sight ends and is the one frozen,
    // while the zero set afterwards must not show.
    mobile.velocity = math::Vec3(0.0f, 0.0f, 4.0f);
    record(h)->endLive();
    mobile.velocity = math::Vec3();
    EXPECT_FLOAT_EQ(part->getVelocity().z, 4.0f);

    // The direct part moves the position now along the game's velocity.
    mobile.velocity = math::Vec3(1.0f, 0.0f, 0.0f);
    const int own = direct(m_object);
    ASSERT_TRUE(m_factory->createComponent(own, PITMobile, true));
    // Three seconds at 1 m/s from x = 10 give 13. Unlike the frozen part, the direct one does not
    // scale the way by a certainty.
    EXPECT_NEAR(record(own)->getMobile()->predictPosition(103.0).x, 13.0f, 1e-4f);
}

TEST_F(InformationComponentsTest, PathRecordsFollowTheClassOfTheOtherMap)
{
    ScriptedClassifier classifier;
    // The classifier is a global pointer to a local object, so it has to be set back to null
    // before the test returns, as is done further down.
    setPathMapClassifier(&classifier);
    ScriptedMobile mobile;
    m_object.mobile = &mobile;
    const int h = direct(m_object);
    ASSERT_TRUE(m_factory->createComponent(h, PITMobile, true));
    MobileInformation* part = record(h)->getMobile();
    MobilePathRecord current{1, 2, math::Vec3(1.0f, 0.0f, 0.0f)};
    MobilePathRecord a{3, 4, math::Vec3()};
    MobilePathRecord b{5, 6, math::Vec3()};
    part->setCurrentMapPath(current);
    EXPECT_EQ(part->getPathState(0).idA, 1);
    EXPECT_EQ(part->getOwnPathState().idA, 1);
    // Index 0 is the current map and index 1 the other one. Answer 7 stores the record and selects
    // the first class. With answer 3 neither the selection nor the visible record changes,
    // although another record is passed in. Answer 4 selects the second class, and the record with
    // id 5 appears.
    classifier.answer = 7;
    part->setOtherMapPath(a);
    EXPECT_TRUE(part->usesOtherMapA());
    EXPECT_EQ(part->getPathState(1).idA, 3);
    classifier.answer = 3;
    part->setOtherMapPath(b);
    EXPECT_TRUE(part->usesOtherMapA());
    EXPECT_EQ(part->getPathState(1).idA, 3);
    classifier.answer = 4;
    part->setOtherMapPath(b);
    EXPECT_FALSE(part->usesOtherMapA());
    EXPECT_EQ(part->getPathState(1).idA, 5);

    // A perceived record's part copies the own-side records while not live,
    // and takes new ones only while live.
    const int other = perceived(m_object, 2);
    ASSERT_TRUE(m_factory->createComponent(other, PITMobile, false));
    MobileInformation* copy = record(other)->getMobile();
    EXPECT_EQ(copy->getPathState(0).idA, 1);
    EXPECT_EQ(copy->getPathState(1).idA, 5);
    // The call is ignored because the record is not live, so index 0 still shows the id copied
    // from the own side. After beginLive() the same call takes effect.
    copy->setCurrentMapPath(a);
    EXPECT_EQ(copy->getPathState(0).idA, 1);
    copy->beginLive();
    copy->setCurrentMapPath(a);
    EXPECT_EQ(copy->getPathState(0).idA, 3);
    setPathMapClassifier(nullptr);

    // Without a path-finding manager every record is of the first class.
    part->setOtherMapPath(current);
    EXPECT_TRUE(part->usesOtherMapA());
    EXPECT_EQ(part->getPathState(0).idA, 1);
}

TEST_F(InformationComponentsTest, TheCourierPutsACachedPathStateBackIntoBothRecords)
{
    ScriptedMobile mobile;
    m_object.mobile = &mobile;
    const int own = direct(m_object);
    const int other = perceived(m_object, 2);
    ASSERT_TRUE(m_factory->createComponent(own, PITMobile, true));
    ASSERT_TRUE(m_factory->createComponent(other, PITMobile, false));
    MobileInformation* ownPath = record(own)->getMobile();
    MobileInformation* otherPath = record(other)->getMobile();
    // The path is set after the perceived part was made, so that part does not receive it at
    // creation. This test builds no path-finding manager; the place put back comes from the
    // courier's cache.
    ownPath->setCurrentMapPath(MobilePathRecord{4, 5, math::Vec3(1.0f, 2.0f, 3.0f)});
    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    courier->cachePathState(&m_object);
    // A default record, whose id is -1, wipes the own side's place. The next call can then be seen
    // to bring the saved one back.
    ownPath->setCurrentMapPath(MobilePathRecord{});
    courier->placeObjectOnPaths(&m_object);
    for (MobileInformation* part : {ownPath, otherPath}) {
        EXPECT_EQ(part->getPathRecords().currentMap.idA, 4);
        EXPECT_FLOAT_EQ(part->getPathRecords().currentMap.position.z, 3.0f);
    }

    // Another object forgets the cache; so does an object without Mobile
    // records.
    ScriptedAIObject stranger;
    courier->cachePathState(&m_object);
    courier->placeObjectOnPaths(&stranger);
    // The own record is wiped again. Had the courier kept its cache after serving the stranger,
    // the following call would restore id 4; the -1 shows that it did not.
    ownPath->setCurrentMapPath(MobilePathRecord{});
    courier->placeObjectOnPaths(&m_object);
    EXPECT_EQ(ownPath->getPathRecords().currentMap.idA, -1);
    courier->cachePathState(&stranger);
    courier->placeObjectOnPaths(&m_object);
    EXPECT_EQ(ownPath->getPathRecords().currentMap.idA, -1);
}

TEST_F(InformationComponentsTest, TheCourierPlacesAMovedObjectOnTheMapsOfThePathFinding)
{
    // The infantry map: a flat 20 m square of triangles from the origin.
    class Services final : public PathFindingServices {
    public:
        IAISettings* settings() override { return AISettings::instance(); }
        IQVTimer* timer() override { return nullptr; }
        std::string levelFolder() override { return std::string(); }
        IAIMineManager* mineManager() override { return nullptr; }
        void reportProgress() override {}
    } services;
    ASSERT_NE(AISettings::instance(), nullptr);
    // The names are registered before the manager and its maps are built. Counted from 0, Infantry
    // is number 3, the same number used below as the unit's equipment and in the polygon queries.
    for (const char* name : {"Tank", "Jeep", "Boat", "Infantry"})
        AISettings::instance()->setVehicle(name);
    PathFindingManager paths(&services);
    ASSERT_TRUE(paths.createMap("Infantry"));
    // Four cells of 5 m make the 20 m side. The graph is built from the tree while the test still
    // owns it, because the next line moves both into the map.
    auto tree = test::makeTree(0, test::gridMesh(4, 5.0f, 0.0f, 0.0f, [](float, float) { return 0.0f; }));
    auto graph = test::graphOfTree(*tree);
    paths.getActiveMap()->getQuadTreeManager().addIsland(std::move(tree), std::move(graph));

    ScriptedMobile mobile;
    mobile.vehicle = 0;
    ScriptedUnit unit;
    unit.equipment = 3;
    m_object.mobile = &mobile;
    m_object.unit = &unit;
    const int own = direct(m_object);
    const int other = perceived(m_object, 2);
    ASSERT_TRUE(m_factory->createComponent(own, PITMobile, true));
    ASSERT_TRUE(m_factory->createComponent(other, PITMobile, false));
    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    // Asks the manager itself for the polygon at a point, so the test does not depend on how the
    // mesh numbers its triangles. The query has to succeed, otherwise -1 would be compared.
    auto expected = [&](float x, float z) {
        int polygon = -1, island = -1;
        EXPECT_TRUE(paths.findPolygon(math::Vec3(x, 0.0f, z), 0, polygon, island, 3));
        return polygon;
    };

    // No map is traced: the object's own map (its vehicle number) holds the
    // place; the other side's record, not live, copies it at its refresh.
    m_object.place(3.0f, 0.0f, 12.0f);
    courier->placeObjectOnPaths(&m_object);
    // Placing the object writes to the own side's record. The perceived one is not live and takes
    // the new place only when it is updated, so this call has to come before the loop.
    record(other)->getMobile()->update(m_world.timer.gameTime);
    for (const int handle : {own, other}) {
        const MobilePathRecord& placed = record(handle)->getMobile()->getPathState(0);
        EXPECT_EQ(placed.idA, 0) << handle;
        EXPECT_EQ(placed.idB, expected(3.0f, 12.0f)) << handle;
        EXPECT_FLOAT_EQ(placed.position.z, 12.0f) << handle;
    }
    // Off the mesh the last place stays.
    m_object.place(50.0f, 0.0f, 50.0f);
    courier->placeObjectOnPaths(&m_object);
    EXPECT_EQ(record(own)->getMobile()->getPathState(0).idB, expected(3.0f, 12.0f));
    EXPECT_FLOAT_EQ(record(own)->getMobile()->getPathState(0).position.z, 12.0f);
    // The traced map is the one served now: its record is the current one.
    paths.setTraceMap("Infantry");
    m_object.place(17.0f, 0.0f, 2.0f);
    courier->placeObjectOnPaths(&m_object);
    EXPECT_EQ(record(own)->getMobile()->getPathRecords().currentMap.idB, expected(17.0f, 2.0f));
    EXPECT_EQ(record(own)->getMobile()->getPathState(0).idB, expected(17.0f, 2.0f));
    // Guards the checks above: if both places lay in the same polygon, a record that had not moved
    // would pass as well.
    EXPECT_NE(expected(17.0f, 2.0f), expected(3.0f, 12.0f));
    // The scripted parts are locals and end before the fixture's object and AI do, so the object
    // must not keep pointing to them.
    m_object.mobile = nullptr;
    m_object.unit = nullptr;
}

// A soldier on the traced infantry map is placed on the vehicles' map too,
// where a vehicle's behaviours look him up; a vehicle keeps its own map as
// the other one.
TEST_F(InformationComponentsTest, TheCourierPlacesASoldierOnTheVehiclesMapBesideTheTracedOne)
{
    class Services final : public PathFindingServices {
    public:
        IAISettings* settings() override { return AISettings::instance(); }
        IQVTimer* timer() override { return nullptr; }
        std::string levelFolder() override { return std::string(); }
        IAIMineManager* mineManager() override { return nullptr; }
        void reportProgress() override {}
    } services;
    ASSERT_NE(AISettings::instance(), nullptr);
    for (const char* name : {"Tank", "Jeep", "Boat", "Infantry"})
        AISettings::instance()->setVehicle(name);
    PathFindingManager paths(&services);
    // Two flat 20 m squares from the origin, the vehicles' of coarser
    // triangles, so a point's polygon differs between them.
    for (const auto& [name, cells] : {std::pair<const char*, int>{"Infantry", 4}, {"Vehicle", 2}}) {
        ASSERT_TRUE(paths.createMap(name));
        auto tree = test::makeTree(0, test::gridMesh(cells, 20.0f / cells, 0.0f, 0.0f, [](float, float) { return 0.0f; }));
        auto graph = test::graphOfTree(*tree);
        paths.getActiveMap()->getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
    }
    paths.setTraceMap("Infantry");
    auto expected = [&](int map, float x, float z) {
        int polygon = -1, island = -1;
        EXPECT_TRUE(paths.findPolygon(math::Vec3(x, 0.0f, z), map, polygon, island, 3));
        return polygon;
    };
    // The test only means something if the point has different polygon numbers on the two maps;
    // otherwise a record of the wrong map would go unnoticed.
    ASSERT_NE(expected(0, 17.0f, 2.0f), expected(1, 17.0f, 2.0f));

    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    ScriptedUnit unit;
    unit.equipment = 3;
    m_object.unit = &unit;
    // mover: 0 a soldier on the infantry map, 1 a vehicle on its own map.
    for (int mover = 0; mover < 2; ++mover) {
        ScriptedMobile mobile;
        mobile.vehicle = mover;
        m_object.mobile = &mobile;
        const int own = direct(m_object);
        ASSERT_TRUE(m_factory->createComponent(own, PITMobile, true));
        m_object.place(17.0f, 0.0f, 2.0f);
        courier->placeObjectOnPaths(&m_object);
        const MobileInformation* placed = record(own)->getMobile();
        EXPECT_EQ(placed->getPathState(0).idB, expected(0, 17.0f, 2.0f)) << mover;
        EXPECT_EQ(placed->getPathState(1).idA, 0) << mover;
        EXPECT_EQ(placed->getPathState(1).idB, expected(1, 17.0f, 2.0f)) << mover;
        EXPECT_FLOAT_EQ(placed->getPathState(1).position.x, 17.0f) << mover;
        // The scripted Mobile ends with this round, so the object's pointer is cleared before it
        // becomes invalid.
        m_object.mobile = nullptr;
    }
    m_object.unit = nullptr;
}

TEST_F(InformationComponentsTest, TheCachedMobileValueIsTheOneCopiedWhileLive)
{
    ScriptedMobile mobile;
    mobile.storedValue = 7;
    m_object.mobile = &mobile;
    const int h = perceived(m_object, 2);
    ASSERT_TRUE(m_factory->createComponent(h, PITMobile, false));
    MobileInformation* part = record(h)->getMobile();
    // The game already holds 7, but the part was made while the record was not live, so nothing
    // was copied and it answers 0.
    EXPECT_EQ(part->getMobileValueB(), 0);
    part->beginLive();
    part->update(101.0);
    // The value changes to 9 after the copy. Neither being live nor a later update without sight
    // brings it in: the value is taken by an update while live and at no other time in this test.
    mobile.storedValue = 9;
    EXPECT_EQ(part->getMobileValueB(), 7);
    part->endLive();
    part->update(102.0);
    EXPECT_EQ(part->getMobileValueB(), 7);
}

// --- record updates that join the parts --------------------------------------------

TEST_F(InformationComponentsTest, AWreckOrAnEmptyUnitDoesNotRefreshItsWeapons)
{
    ScriptedArmament armament;
    ScriptedWeapon rifle;
    ScriptedPhysical physical;
    ScriptedUnit unit;
    armament.weapons[0] = &rifle;
    m_object.armament = &armament;
    m_object.physical = &physical;
    m_object.unit = &unit;
    const int h = perceived(m_object, 2);
    for (int type : {PITArmament, PITPhysical, PITUnit})
        ASSERT_TRUE(m_factory->createComponent(h, type, false));
    auto* part = dynamic_cast<CachedArmamentInformation*>(record(h)->getArmament());
    ASSERT_NE(part, nullptr);
    // The last row repeats the first, to show that a wreck or an empty unit stops the refresh only
    // while it lasts.
    const struct {
        bool wreck, empty, refreshed;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {false, false, true}};
    double now = 100.0;
    for (const auto& c : cases) {
        physical.wreck = c.wreck;
        unit.empty = c.empty;
        // Steps of 2 seconds exceed the one second a cached weapon waits between copies. Without
        // this a missing read could come from that interval and not from the wreck or the empty
        // unit. The world's clock moves along because the weapon records measure their age by it.
        now += 2.0;
        m_world.timer.gameTime = now;
        // A refreshed Armament has its weapon records copy again.
        const int reads = rifle.ammoReads;
        ASSERT_TRUE(record(h)->update(now));
        EXPECT_EQ(rifle.ammoReads > reads, c.refreshed) << c.wreck << c.empty;
    }
    EXPECT_NE(part, nullptr);
}

TEST_F(InformationComponentsTest, AVehicleRefreshesAndShowsItsOccupants)
{
    ScriptedAIObject seat;
    seat.team = 1;
    // The link is set in both directions: the seat names its carrier, and the vehicle lists the
    // seat among its parts. Vehicle lookups go upward and the occupant walk goes downward.
    seat.carrier = &m_object;
    m_object.parts = {&seat};
    const int vehicle = direct(m_object);
    const int seatOwn = direct(seat);
    const int seatSeen = perceived(seat, 2);
    ObjectInformation* v = record(vehicle);
    EXPECT_TRUE(v->isVehicle());
    EXPECT_FALSE(record(seatOwn)->isVehicle());
    EXPECT_EQ(v->getVehicleHandle(1), vehicle);
    EXPECT_EQ(record(seatOwn)->getVehicleHandle(1), vehicle);
    EXPECT_EQ(record(seatOwn)->getOwnerVehicleHandle(1), vehicle);
    // Asked for its vehicle, a vehicle names itself, but it has no owner vehicle. The seat gives
    // the same handle to both questions.
    EXPECT_EQ(v->getOwnerVehicleHandle(1), -1);
    // The walk starts with a cursor of 0, and each step returns the occupant's handle for the side
    // asked for. At the end the step returns -1 and sets the cursor to -1 too.
    int cursor = v->beginOccupants();
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(v->firstOccupantHandle(cursor, 2), seatSeen);
    EXPECT_EQ(v->nextOccupantHandle(cursor, 2), -1);
    EXPECT_EQ(cursor, -1);
    cursor = record(seatOwn)->beginOccupants();
    EXPECT_EQ(record(seatOwn)->firstOccupantHandle(cursor, 1), -1);

    // A perceived vehicle begins and ends sight of its occupants' records
    // of its own side; an update refreshes them.
    const int vehicleSeen = perceived(m_object, 2);
    auto* seen = static_cast<PerceivedObjectInformation*>(record(vehicleSeen));
    // The teams change after the records were made. The perceived record learns its object's side
    // in update(), so that call has to come before beginLive(), which reaches only the occupants'
    // records of that side.
    m_object.team = 2;
    seat.team = 2;
    const int seatOfSide2 = seatSeen;
    seen->update(101.0);
    EXPECT_EQ(seen->getSide(), 2);
    seen->beginLive();
    EXPECT_TRUE(record(seatOfSide2)->isLive());
    seen->endAllLive();
    EXPECT_FALSE(record(seatOfSide2)->isLive());
    // The seat's record is no longer live and is not updated directly. Its new position arrives
    // through the update of the vehicle's record.
    seat.place(7.0f, 0.0f, 7.0f);
    seen->update(102.0);
    EXPECT_FLOAT_EQ(record(seatOfSide2)->getPosition().x, 7.0f);
}

TEST_F(InformationComponentsTest, HeightsAreReadFromTheAerialHeightMap)
{
    // Four cells of 10 m along x at heights 0, 10, 20, 30.
    std::vector<std::uint8_t> bytes(20 + 2 * 4);
    const float cell = 10.0f, origin = 0.0f;
    const int width = 4, height = 1;
    std::memcpy(&bytes[0], &cell, 4);
    std::memcpy(&bytes[4], &width, 4);
    std::memcpy(&bytes[8], &height, 4);
    std::memcpy(&bytes[12], &origin, 4);
    std::memcpy(&bytes[16], &origin, 4);
    for (int i = 0; i < 4; ++i)
        bytes[20 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 * i);
    std::string error;
    ASSERT_NE(aerialHeightMap(), nullptr);
    ASSERT_TRUE(aerialHeightMap()->read(bytes.data(), bytes.size(), error)) << error;

    m_object.place(5.0f, 25.0f, 5.0f);
    const int own = direct(m_object);
    const int seen = perceived(m_object, 2);
    // The object moves after both records were made. The own record follows it to x = 15, over
    // ground of height 10, and gives 25 - 10 = 15; the perceived one stays at x = 5 over ground of
    // height 0.
    m_object.place(15.0f, 25.0f, 5.0f);
    EXPECT_FLOAT_EQ(record(own)->getHeightAboveGround(), 15.0f);
    // The perceived record measures from its snapshot.
    EXPECT_FLOAT_EQ(record(seen)->getHeightAboveGround(), 25.0f);
    // The clearance is the object's height of 25 less the highest ground met. From x = 5 a walk of
    // 30 m ends at 35 over height 30, giving -5, so a negative result is possible. The walk of -30
    // m has its samples between x = -1 and -25, off the map, and these do not lower the result.
    const struct {
        math::Vec3 along;
        float lowest;
    } cases[] = {
        {math::Vec3(), 25.0f},
        {math::Vec3(30.0f, 0.0f, 0.0f), -5.0f},
        // Samples from 0.2 of the vector to its end: 4 m stays in the first
        // cell, 6 m reaches the second.
        {math::Vec3(4.0f, 0.0f, 0.0f), 25.0f},
        {math::Vec3(6.0f, 0.0f, 0.0f), 15.0f},
        {math::Vec3(-30.0f, 0.0f, 0.0f), 25.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(record(seen)->getLowestClearance(c.along), c.lowest) << c.along.x;
    // Walks read together keep each its own lowest, also where their
    // samples run across the blocks the map is read in (fifteen walks).
    std::vector<math::Vec3> walks;
    std::vector<float> expected;
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases) {
            walks.push_back(c.along);
            expected.push_back(c.lowest);
        }
    // The value 99 appears in none of the expected results, so an entry the function failed to
    // fill would show up in the comparison.
    std::vector<float> lowest(walks.size(), 99.0f);
    ObjectInformation::lowestClearances(*aerialHeightMap(), record(seen)->getPosition(), walks.data(),
                                        static_cast<int>(walks.size()), lowest.data());
    for (std::size_t i = 0; i < walks.size(); ++i)
        EXPECT_FLOAT_EQ(lowest[i], expected[i]) << i;
}

} // namespace
} // namespace ai
