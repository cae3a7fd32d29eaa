// The AI weapon information of firearms (the template filled once from the
// first weapon, inputs, shared flags, aim deviation over the AI clock, ammo)
// and the Armament component of AI objects (slots by select and fire input,
// the current and last-used weapon, resupply, unit battle strengths).

#include "AIObjectWorld.h"
#include "StandInFireArm.h"

#include "AI/AIInterface/QVKnowledge/AIObjectArmament.h"
#include "AI/AIInterface/QVKnowledge/AIUnitInformation.h"
#include "AI/AIInterface/QVKnowledge/AIWeaponInformation.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAIUnit.h"
#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "Core/SimulationClock.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace aiweapontest {

using ai::test::AIObjectWorld;
using ai::test::StandInFireArm;

// A fire component with a fire input and an alternate one (the charge
// weapon's: placing with fire, the detonator with the alternate input).
class TwoInputFireComp final : public game::IFireComp {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    int getPrimaryInput() override { return io::PIFire; }
    int getAltInput() override { return io::PIAltFire; }
};

// A weapon world object: a firearm and an item in a holder's slot, and a
// fire component when one is given.
class WeaponObject final : public worldtest::CountingObject, public world::IItem {
public:
    using CountingObject::CountingObject;
    void* getExtension(int id, int interfaceId) override
    {
        if (fire && id == game::kIdFireComp && interfaceId == game::kIdFireComp)
            return static_cast<game::IFireComp*>(fire);
        return CountingObject::getExtension(id, interfaceId);
    }
    void* queryInterface(int id) override
    {
        if (id == game::kIdFireArm)
            return static_cast<game::IFireArm*>(&fireArm);
        if (id == world::kIdItem)
            return static_cast<world::IItem*>(this);
        return CountingObject::queryInterface(id);
    }
    int getItemIndex() override { return slot; }
    int getItemTeam() override { return 0; }
    bool isKit() override { return false; }

    StandInFireArm fireArm;
    int slot = 3;
    game::IFireComp* fire = nullptr;
};

class ArmedControl final : public world::IPlayerControlObject {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    int getRefCount() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 1; }
    world::IObject* getWeapon(int) override { return current; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return none; }
    const std::vector<world::IObject*>& getWeapons(int group) override { return group == 0 ? primary : none; }
    const std::vector<world::IObject*>& getAllWeapons() override { return all; }

    world::IObject* current = nullptr;
    std::vector<world::IObject*> primary;
    std::vector<world::IObject*> all;
    std::vector<world::IObject*> none;
};

class ArmedObject final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(&control);
        return CountingObject::queryInterface(id);
    }
    ArmedControl control;
};

class AIWeaponTest : public ::testing::Test {
protected:
    void SetUp() override { core::setGameTime(0.0); }
    void TearDown() override
    {
        for (world::IObject* o : m_objects)
            o->release();
        for (worldtest::TestTemplate* t : m_templates)
            t->release();
        core::setGameTime(0.0);
    }

    ai::WeaponTemplate* weaponTemplate(const std::string& name)
    {
        ai::WeaponTemplateManager::get()->createTemplate(name);
        return ai::WeaponTemplateManager::get()->findTemplate(name);
    }
    template <class T>
    T* make(const std::string& templateName, int classId = 38014)
    {
        auto* t = new worldtest::TestTemplate(templateName, classId);
        m_templates.push_back(t);
        auto* o = new T(t);
        m_objects.push_back(o);
        return o;
    }
    // A weapon of the object template whose AI template names the weapon
    // template, set up as the firearm does it.
    WeaponObject* weapon(const std::string& weaponTemplateName, int slot = 3)
    {
        auto* o = make<WeaponObject>("weapon_" + weaponTemplateName);
        o->slot = slot;
        attachInformation(o, weaponTemplateName);
        return o;
    }
    // The AI weapon information of the weapon template, attached and
    // started as the firearm does it; false when none is made.
    bool attachInformation(world::IObject* o, const std::string& weaponTemplateName)
    {
        core::IRefCounted* info = world.manager.createAIWeaponInformation(weaponTemplateName);
        if (!info)
            return false;
        o->setExtension(world::kExtAIWeaponInformation, info);
        info->release();
        static_cast<world::IObjectExtension*>(info->queryInterface(world::kIdObjectExtension))->start(o);
        return true;
    }
    static ai::IAIWeaponInformation* infoOf(world::IObject* o) { return ai::AIWeaponInformation::of(o); }

    AIObjectWorld world;

private:
    std::vector<world::IObject*> m_objects;
    std::vector<worldtest::TestTemplate*> m_templates;
};

TEST_F(AIWeaponTest, TheFirstWeaponFillsItsTemplateOnceAndLaterWeaponsChangeNothing)
{
    ai::WeaponTemplate* t = weaponTemplate("rifle_ai");
    WeaponObject* first = make<WeaponObject>("first");
    first->fireArm.fireInput = io::PIFire;
    first->fireArm.magazines = {30, 25};
    first->fireArm.totalRounds = 55;
    first->fireArm.velocity = 320.0f;
    first->fireArm.targetKind = 3;
    first->fireArm.altItemIndex = 4;
    first->slot = 2;
    ASSERT_TRUE(attachInformation(first, "rifle_ai"));

    // The firearm's own answers in the 13 values.
    EXPECT_TRUE(t->filledFromWeapon);
    EXPECT_FLOAT_EQ(t->weaponValueD, 0.0f); // no projectile template
    EXPECT_FLOAT_EQ(t->weaponValueF, 1.0f);
    EXPECT_FLOAT_EQ(t->weaponValueE, 320.0f);
    EXPECT_EQ(t->weaponValueA, -1);
    EXPECT_EQ(t->weaponValueC, 30);
    EXPECT_EQ(t->weaponValueB, 55);
    EXPECT_EQ(t->weaponFire.value, io::PIFire);
    EXPECT_EQ(t->zoomInput, io::PINone);
    EXPECT_EQ(t->fireComponentInput, io::PINone);
    EXPECT_EQ(t->weaponActivate.value, io::PIWeaponSelect2);
    EXPECT_EQ(t->alternateSelectInput, io::PIWeaponSelect4);
    EXPECT_EQ(t->ammoReplenishValue, 0);
    EXPECT_EQ(t->weaponValueJ, 3);

    // A second rifle answers otherwise and changes nothing.
    WeaponObject* second = make<WeaponObject>("second");
    second->fireArm.fireInput = io::PIAltFire;
    second->fireArm.velocity = 10.0f;
    second->fireArm.targetKind = 9;
    second->slot = 7;
    ASSERT_TRUE(attachInformation(second, "rifle_ai"));
    EXPECT_EQ(t->weaponFire.value, io::PIFire);
    EXPECT_FLOAT_EQ(t->weaponValueE, 320.0f);
    EXPECT_EQ(t->weaponActivate.value, io::PIWeaponSelect2);
    EXPECT_EQ(t->weaponValueJ, 3);

    // The alternate select switches the activate input.
    ai::IAIWeaponInformation* w = infoOf(second);
    EXPECT_EQ(w->getActivateInput(), io::PIWeaponSelect2);
    w->setAlternateSelect(true);
    EXPECT_EQ(w->getActivateInput(), io::PIWeaponSelect4);
    w->setAlternateSelect(false);
    EXPECT_EQ(w->getActivateInput(), io::PIWeaponSelect2);
}

// The fire component's input that the knowledge keeps beside the fire input
// is its alternate one: the input that switches a charge weapon between
// placing and its detonator (pressing the fire input there would place
// another charge instead).
TEST_F(AIWeaponTest, TheFireComponentInputIsTheComponentsAlternateInput)
{
    ai::WeaponTemplate* t = weaponTemplate("charge_ai");
    TwoInputFireComp fire;
    WeaponObject* charge = make<WeaponObject>("charge");
    charge->fireArm.fireInput = io::PIFire;
    charge->fire = &fire;
    ASSERT_TRUE(attachInformation(charge, "charge_ai"));
    EXPECT_EQ(t->weaponFire.value, io::PIFire);
    EXPECT_EQ(t->fireComponentInput, io::PIAltFire);
    EXPECT_EQ(infoOf(charge)->getFireComponentInput(), io::PIAltFire);
}

TEST_F(AIWeaponTest, NoInformationWithoutATemplateOrWhileTheAIIsNotInitialised)
{
    EXPECT_EQ(world.manager.createAIWeaponInformation("no_such_template"), nullptr);
    weaponTemplate("rifle_ai");
    world.ai.initialized = false;
    EXPECT_EQ(world.manager.createAIWeaponInformation("rifle_ai"), nullptr);
}

TEST_F(AIWeaponTest, SharedTemplateFlagsAndReplenishingValue)
{
    ai::WeaponTemplate* t = weaponTemplate("medic_ai");
    t->ammoReplenishValue = 7;
    WeaponObject* a = weapon("medic_ai");
    WeaponObject* b = weapon("medic_ai");
    t->ammoReplenishValue = 7; // the fill wrote the firearm's 0

    struct Row {
        ai::WeaponType type;
        int expected;
    };
    for (Row row : {Row{ai::WTFireArm, 0}, Row{static_cast<ai::WeaponType>(1), 7},
                    Row{static_cast<ai::WeaponType>(2), 7}, Row{static_cast<ai::WeaponType>(3), 0},
                    Row{ai::WTSniper, 0}}) {
        t->weaponType = row.type;
        EXPECT_EQ(infoOf(a)->getReplenishingAmmoValue(), row.expected) << "type " << row.type;
    }

    infoOf(a)->setShouldRearm(false);
    EXPECT_FALSE(infoOf(b)->getShouldRearm());
    infoOf(b)->setAntiAirWeapon(true);
    EXPECT_TRUE(infoOf(a)->isAntiAirWeapon());
}

// An object template whose ammo component is a replenishing one.
class ReplenishingTemplate final : public worldtest::TestTemplate {
public:
    using TestTemplate::TestTemplate;
    ~ReplenishingTemplate() override { ammo->release(); }
    world::ITemplateComponent* getComponent(int family) override
    {
        return family == game::kFamilyIdAmmoComp ? ammo : nullptr;
    }
    game::ReplenishingAmmoComp* ammo = new game::ReplenishingAmmoComp();
};

// The fill reads a replenishing tool's reach in whole metres from its
// component's radius, whatever it replenishes: a heal tool (type 0) of
// radius 3 must not read 0, or a medic's plan would stop too close to ever
// take the tool in hand. Radii from content that cannot be a reach read 0.
TEST_F(AIWeaponTest, AReplenishingToolReadsItsRadiusAsItsReplenishValue)
{
    struct Row {
        float radius;
        int type;
        int expected;
    };
    const Row rows[] = {{3.0f, 0, 3}, {3.0f, 1, 3}, {2.75f, 2, 2}, {1.0f, 0, 1},
                        {-4.0f, 0, 0}, {std::nanf(""), 0, 0}, {INFINITY, 0, 100000}};
    int n = 0;
    for (const Row& row : rows) {
        const std::string name = "heal_ai_" + std::to_string(n++);
        ai::WeaponTemplate* t = weaponTemplate(name);
        t->weaponType = static_cast<ai::WeaponType>(1);
        auto* objectTemplate = new ReplenishingTemplate("tool_" + name);
        objectTemplate->ammo->setAbilityRadius(row.radius);
        objectTemplate->ammo->setReplenishingType(row.type);
        auto* tool = new WeaponObject(objectTemplate);
        ASSERT_TRUE(attachInformation(tool, name));
        EXPECT_EQ(t->ammoReplenishValue, row.expected) << "radius " << row.radius << " type " << row.type;
        EXPECT_EQ(infoOf(tool)->getReplenishingAmmoValue(), row.expected) << "radius " << row.radius;
        tool->release();
        objectTemplate->release();
    }
}

TEST_F(AIWeaponTest, AimDeviationFallsFromOneToHalfOverFifteenSecondsOfTheAIClock)
{
    ai::WeaponTemplate* t = weaponTemplate("aim_ai");
    t->deviation = 2.0f;
    WeaponObject* o = weapon("aim_ai");
    ai::IAIWeaponInformation* w = infoOf(o);
    core::setGameTime(100.0);
    struct Row {
        double elapsed;
        float factor;
    };
    for (Row row : {Row{0.0, 1.0f}, Row{7.5, 0.75f}, Row{15.0, 0.5f}, Row{60.0, 0.5f}}) {
        core::setGameTime(100.0 + row.elapsed);
        // skill 0.5, scale 3: (1 - 0.5) * 2 * 3 = 3 at the start.
        const float handed = w->applyAimDeviation(0.5f, 100.0, 3.0f);
        EXPECT_NEAR(handed, 3.0f * row.factor, 1e-4f) << row.elapsed;
        ASSERT_FALSE(o->fireArm.deviations.empty());
        EXPECT_FLOAT_EQ(o->fireArm.deviations.back(), handed);
    }
}

TEST_F(AIWeaponTest, AddAmmoTruncatingToNothingAddsNothing)
{
    weaponTemplate("ammo_ai");
    WeaponObject* o = weapon("ammo_ai");
    ai::IAIWeaponInformation* w = infoOf(o);
    // 4 magazines of 30: 120 rounds in full.
    EXPECT_FALSE(w->addAmmo(0.008f, 5.0f)); // 0.96
    EXPECT_TRUE(o->fireArm.added.empty());
    EXPECT_TRUE(w->addAmmo(0.25f, 5.0f));
    ASSERT_EQ(o->fireArm.added.size(), 1u);
    EXPECT_FLOAT_EQ(o->fireArm.added[0][0], 30.0f);
    EXPECT_FLOAT_EQ(o->fireArm.added[0][1], 0.0f);
    EXPECT_FLOAT_EQ(o->fireArm.added[0][2], 1.0f);
    EXPECT_FLOAT_EQ(o->fireArm.added[0][3], 5.0f);
    // Not a number adds nothing.
    EXPECT_FALSE(w->addAmmo(std::nanf(""), 5.0f));
    EXPECT_EQ(o->fireArm.added.size(), 1u);
    EXPECT_EQ(w->getTotalAmmo(), 90);
    EXPECT_EQ(w->getMagazineValue(), 4);
    o->fireArm.totalRounds = -1;
    EXPECT_EQ(w->getMagazineValue(), -1);
}

TEST_F(AIWeaponTest, InformationHandlesOutsideTheirThreeSlotsAnswerNone)
{
    weaponTemplate("handle_ai");
    ai::IAIWeaponInformation* w = infoOf(weapon("handle_ai"));
    for (int index : {-1, 3, 1000})
        EXPECT_EQ(w->getInformationHandle(index, 0), -1) << index;
    w->releaseInformationHandle(-1);
    w->releaseInformationHandles();
}

// The AI's records of a weapon go with the weapon's AI information: a
// record left in the AI's table would answer from a freed weapon.
TEST_F(AIWeaponTest, TheWeaponsRecordsAreReleasedWhenItsInformationGoes)
{
    world.library.weaponRecords = true;
    weaponTemplate("gone_ai");
    weaponTemplate("kept_ai");
    WeaponObject* gone = weapon("gone_ai");
    WeaponObject* kept = weapon("kept_ai");
    const int first = infoOf(gone)->getInformationHandle(0, 0);
    const int second = infoOf(gone)->getInformationHandle(2, 0);
    const int other = infoOf(kept)->getInformationHandle(0, 0);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    ASSERT_EQ(world.library.liveWeapons, (std::set<int>{first, second, other}));
    gone->setExtension(world::kExtAIWeaponInformation, nullptr);
    EXPECT_EQ(world.library.liveWeapons, std::set<int>{other});
    EXPECT_EQ(world.library.releasedWeapons, (std::vector<int>{first, second}));
}

// A target component that keeps what it is handed.
class TargetStandIn final : public game::ITargetComp {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == game::kIdTargetComp ? this : nullptr; }
    void setTarget(world::IObject* object, bool isLocked, world::IObject* warned) override
    {
        target = object;
        locked = isLocked;
        lockObject = warned;
    }
    int refs = 1;
    world::IObject* target = nullptr;
    bool locked = false;
    world::IObject* lockObject = nullptr;
};

TEST_F(AIWeaponTest, TargetObjectByIdAndTheAIObjectOfTheFirearmsTarget)
{
    weaponTemplate("aa_ai");
    WeaponObject* launcher = weapon("aa_ai");
    ai::IAIWeaponInformation* w = infoOf(launcher);
    world.aiTemplate("jet_ai", false, false, 0, {});
    worldtest::CountingObject* jet = world.object("jet");
    worldtest::CountingObject* wing = world.object("wing");
    jet->addChild(wing);
    ai::IAIObject* jetAI = world.attach(jet, "jet_ai");
    ASSERT_NE(jetAI, nullptr);
    world.queries.objectsById[40] = jet;
    world.queries.objectsById[41] = wing;

    // No target component, or no object of the id: false, nothing handed.
    EXPECT_FALSE(w->setTargetObject(40));
    TargetStandIn targeting;
    launcher->setExtension(game::kIdTargetComp, &targeting);
    EXPECT_FALSE(w->setTargetObject(99));
    EXPECT_EQ(targeting.target, nullptr);
    EXPECT_TRUE(w->setTargetObject(41));
    EXPECT_EQ(targeting.target, wing);
    EXPECT_TRUE(targeting.locked);
    EXPECT_EQ(targeting.lockObject, nullptr);
    launcher->setExtension(game::kIdTargetComp, nullptr);

    // The firearm's target id: the AI object of that object's root.
    struct Row {
        int id;
        ai::IAIObject* answer;
    };
    for (Row row : {Row{41, jetAI}, Row{40, jetAI}, Row{0, nullptr}, Row{99, nullptr}, Row{-1, nullptr}}) {
        launcher->fireArm.targetValue81 = row.id;
        EXPECT_EQ(w->getTargetAIObject(), row.answer) << row.id;
    }
    jet->removeChild(wing);
}

// --- Armament -------------------------------------------------------------------

TEST(AIArmamentSlots, SlotOfSelectAndFireInput)
{
    struct Row {
        int select;
        int fire;
        int slot;
    };
    const Row rows[] = {
        {io::PIWeaponSelect3, io::PIFire, 2},  {io::PIWeaponSelect3, io::PIAltFire, 3},
        {io::PIWeaponSelect1, io::PIFire, 0},  {io::PIWeaponSelect8, io::PIFire, 7},
        {io::PIWeaponSelect8, io::PIAltFire, 8}, {io::PIWeaponSelect9, io::PIFire, 8},
        {io::PINone, io::PIFire, 0},           {io::PINone, io::PIAltFire, 1},
        {io::PINone, io::PINone, 1},           {io::PIFire, io::PIFire, -1},
        {-5, io::PIFire, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ai::AIObjectArmament::slotOf(row.select, row.fire), row.slot) << row.select << " " << row.fire;
}

class AIArmamentTest : public AIWeaponTest {
protected:
    // An armed object of the template class with the AI template "armed"
    // (Armament and, with unit, Unit plug-ins).
    ArmedObject* armed(int classId, bool unit = false)
    {
        if (!ai::AITemplateManager::get()->findTemplate(unit ? "armed_unit" : "armed")) {
            ai::AITemplate* t = world.aiTemplate(unit ? "armed_unit" : "armed", false, false, 0,
                                                 unit ? std::initializer_list<int>{ai::AITemplatePlugIn::Unit}
                                                      : std::initializer_list<int>{});
            auto plugIn = std::make_unique<ai::ArmamentPlugIn>("armament");
            t->addPlugIn(plugIn.get());
            world.plugIns.push_back(std::move(plugIn));
        }
        ArmedObject* o = make<ArmedObject>("vehicle", classId);
        m_aiObject = world.attach(o, unit ? "armed_unit" : "armed");
        return o;
    }
    ai::IAIArmament* armament() { return m_aiObject ? m_aiObject->getArmament() : nullptr; }
    // A weapon of its own template, selected by the slot's input.
    WeaponObject* weaponIn(const std::string& name, int itemSlot, int fire = io::PIFire, int altSlot = 0)
    {
        weaponTemplate(name);
        WeaponObject* w = make<WeaponObject>("w_" + name);
        w->slot = itemSlot;
        w->fireArm.fireInput = fire;
        w->fireArm.altItemIndex = altSlot;
        EXPECT_TRUE(attachInformation(w, name));
        return w;
    }

    ai::IAIObject* m_aiObject = nullptr;
};

TEST_F(AIArmamentTest, WeaponsArePlacedBySlotAndASecondForOneSlotTakesItsAlternateSelect)
{
    ArmedObject* o = armed(world::kClassIdPlayerControlTemplate);
    ASSERT_NE(armament(), nullptr);
    WeaponObject* gun = weaponIn("gun", 3);                     // select 3, fire: slot 2
    WeaponObject* launcher = weaponIn("launcher", 3, io::PIFire, 5); // slot 2 taken: select 5, slot 4
    WeaponObject* nine = weaponIn("nine", 9);                   // slot 8: not placed
    WeaponObject* alt = weaponIn("alt", 1, io::PIAltFire);      // select 1, alt fire: slot 1
    o->control.all = {gun, launcher, nine, alt};
    armament()->refresh();

    const auto& slots = armament()->getWeapons();
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots[2], infoOf(gun));
    EXPECT_EQ(slots[4], infoOf(launcher));
    EXPECT_TRUE(infoOf(launcher)->getAlternateSelect());
    EXPECT_EQ(slots[1], infoOf(alt));
    for (int i : {0, 3, 5, 6, 7})
        EXPECT_EQ(slots[static_cast<std::size_t>(i)], nullptr) << i;
    EXPECT_EQ(armament()->getWeapon(8), nullptr);
    EXPECT_EQ(armament()->getWeapon(-1), nullptr);

    // The primary group, when not empty, is the list taken.
    o->control.primary = {alt};
    armament()->refresh();
    EXPECT_EQ(armament()->getWeapon(1), infoOf(alt));
    EXPECT_EQ(armament()->getWeapon(2), nullptr);
}

// The slots are filled again only on a change; whatever the change, no slot
// may keep an information that was freed or no longer answers as placed.
TEST_F(AIArmamentTest, AChangedWeaponOrInformationReachesTheSlotsAndNothingFreedIsHandedOut)
{
    ArmedObject* o = armed(world::kClassIdPlayerControlTemplate);
    WeaponObject* gun = weaponIn("gun", 3);        // slot 2
    WeaponObject* rocket = weaponIn("rocket", 5);  // slot 4
    WeaponObject* pistol = weaponIn("pistol", 3);  // slot 2 taken: no alternate, not placed
    o->control.all = {gun, rocket};
    armament()->update();
    ASSERT_EQ(armament()->getWeapon(2), infoOf(gun));
    ASSERT_EQ(armament()->getWeapon(4), infoOf(rocket));

    // The gun's information is replaced (the old one freed): read before
    // the next update, the slot already holds the new one.
    ASSERT_TRUE(attachInformation(gun, "gun"));
    EXPECT_EQ(armament()->getWeapon(2), infoOf(gun));
    EXPECT_EQ(armament()->getWeapons()[2]->getActivateInput(), io::PIWeaponSelect3);
    // The rocket's information is taken away: its slot empties at once.
    rocket->setExtension(world::kExtAIWeaponInformation, nullptr);
    EXPECT_EQ(armament()->getWeapon(4), nullptr);
    EXPECT_EQ(armament()->getLastUsedWeapon(), nullptr);

    // Same length, another weapon in place of the gun.
    o->control.all = {pistol, rocket};
    armament()->update();
    EXPECT_EQ(armament()->getWeapon(2), infoOf(pistol));

    // A weapon that leaves the list and is destroyed; the next one made
    // may well take its address but sits in another slot.
    auto* shotgunTemplate = new worldtest::TestTemplate("w_shotgun", 38014);
    weaponTemplate("shotgun");
    auto* shotgun = new WeaponObject(shotgunTemplate);
    shotgun->slot = 6; // slot 5
    ASSERT_TRUE(attachInformation(shotgun, "shotgun"));
    o->control.all = {shotgun};
    armament()->update();
    ASSERT_NE(armament()->getWeapon(5), nullptr);
    o->control.all.clear();
    shotgun->release();
    for (ai::IAIWeaponInformation* w : armament()->getWeapons())
        EXPECT_EQ(w, nullptr);
    auto* again = new WeaponObject(shotgunTemplate);
    again->slot = 2; // slot 1, by a weapon template of its own
    weaponTemplate("sawnoff");
    ASSERT_TRUE(attachInformation(again, "sawnoff"));
    o->control.all = {again};
    armament()->update();
    EXPECT_EQ(armament()->getWeapon(5), nullptr);
    EXPECT_EQ(armament()->getWeapon(1), infoOf(again));
    o->control.all.clear();
    armament()->update();
    again->release();
    shotgunTemplate->release();
}

// A weapon that started while the level loaded left its template unfilled
// (no select input, no velocity); the first fill after the load has it fill
// the template, so it is placed by its own select input at once.
TEST_F(AIArmamentTest, AWeaponStartedWhileLoadingFillsItsTemplateAtTheFirstFillAfterTheLoad)
{
    ArmedObject* o = armed(world::kClassIdPlayerControlTemplate);
    world.manager.getGame()->setFlag(true); // loading: the template stays empty
    WeaponObject* early = weaponIn("late", 4);
    world.manager.getGame()->setFlag(false);
    ASSERT_EQ(infoOf(early)->getActivateInput(), io::PINone);
    const int unfilled = ai::AIObjectArmament::slotOf(io::PINone, infoOf(early)->getFireInput());
    o->control.all = {early};
    armament()->update();
    EXPECT_EQ(infoOf(early)->getActivateInput(), io::PIWeaponSelect4);
    EXPECT_EQ(armament()->getWeapon(3), infoOf(early)); // select 4, fire: slot 3
    EXPECT_EQ(armament()->getWeapon(unfilled), nullptr);
}

// A vehicle placed by the level: its Armament is prepared while the game
// loads (the weapons list nothing then) or never refreshed at all; the first
// read once the level has loaded fills the slots.
TEST_F(AIArmamentTest, SlotsEmptyFromTheLoadOrNeverFilledAreFilledAtTheFirstReadAfterIt)
{
    ArmedObject* loaded = armed(world::kClassIdPlayerControlTemplate);
    ai::IAIArmament* fromLoad = armament();
    WeaponObject* gun = weaponIn("gun", 3); // slot 2
    loaded->control.all = {gun};
    world.manager.getGame()->setFlag(true);
    fromLoad->refresh();
    EXPECT_EQ(fromLoad->getCurrentWeaponIndex(), -1) << "nothing is listed while the level loads";
    world.manager.getGame()->setFlag(false);
    EXPECT_EQ(fromLoad->getCurrentWeaponIndex(), 2);
    EXPECT_EQ(fromLoad->getWeapon(2), infoOf(gun));

    ArmedObject* untouched = armed(world::kClassIdPlayerControlTemplate);
    WeaponObject* rocket = weaponIn("rocket", 5); // slot 4
    untouched->control.all = {rocket};
    EXPECT_EQ(armament()->getWeapons()[4], infoOf(rocket));
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), 4);
}

TEST_F(AIArmamentTest, CurrentWeaponOfAVehicleAndTheTeamRule)
{
    ArmedObject* o = armed(world::kClassIdPlayerControlTemplate);
    WeaponObject* gun = weaponIn("gun", 3); // slot 2
    o->control.all = {gun};
    armament()->refresh();
    // The current slot 0 is empty: the first occupied one.
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), 2);

    const int team = m_aiObject->getTeam();
    armament()->setCurrentWeapon(5, team + 1);
    armament()->setCurrentWeapon(2, team);
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), 2);
    armament()->setCurrentWeapon(9, team + 1); // another team: no change
    math::Vec3 position;
    EXPECT_TRUE(armament()->getCurrentWeaponPosition(position));
    armament()->setCurrentWeapon(9, team); // slot 0
    EXPECT_FALSE(armament()->getCurrentWeaponPosition(position));
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), 2);

    o->control.all.clear();
    armament()->refresh();
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), -1);
}

TEST_F(AIArmamentTest, CurrentWeaponOfASoldierAndOfOtherObjects)
{
    ArmedObject* soldier = armed(world::kClassIdSoldierTemplate);
    WeaponObject* gun = weaponIn("gun", 3, io::PIAltFire); // slot 3
    WeaponObject* stray = weaponIn("stray", 5);
    soldier->control.all = {gun};
    armament()->refresh();
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), -1); // nothing in hand
    soldier->control.current = gun;
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), 3);
    soldier->control.current = stray; // not in his list
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), -1);

    ArmedObject* crate = armed(38014);
    crate->control.all = {gun};
    crate->control.current = gun;
    armament()->refresh();
    EXPECT_EQ(armament()->getCurrentWeaponIndex(), -1);
}

TEST_F(AIArmamentTest, LastUsedWeaponAndResupply)
{
    ArmedObject* o = armed(world::kClassIdPlayerControlTemplate);
    WeaponObject* gun = weaponIn("gun", 3);   // slot 2
    WeaponObject* rocket = weaponIn("rocket", 5); // slot 4
    o->control.all = {gun, rocket};
    armament()->refresh();
    EXPECT_EQ(armament()->getLastUsedWeapon(), nullptr);

    core::setGameTime(12.0);
    const int team = m_aiObject->getTeam();
    armament()->setCurrentWeapon(4, team);
    armament()->markCurrentWeaponUsed();
    EXPECT_DOUBLE_EQ(infoOf(rocket)->getLastAimTime(), 12.0);
    EXPECT_EQ(armament()->getLastUsedWeapon(), infoOf(rocket));
    core::setGameTime(20.0);
    armament()->setCurrentWeapon(2, team);
    armament()->markCurrentWeaponUsed();
    EXPECT_EQ(armament()->getLastUsedWeapon(), infoOf(gun));

    EXPECT_FALSE(armament()->resupplyWeapon(infoOf(gun), 0.5f, team + 1, 1.0f));
    EXPECT_TRUE(gun->fireArm.added.empty());
    EXPECT_TRUE(armament()->resupplyWeapon(infoOf(gun), 0.5f, team, 1.0f));
    ASSERT_EQ(gun->fireArm.added.size(), 1u);
    EXPECT_FLOAT_EQ(gun->fireArm.added[0][0], 60.0f);
}

TEST_F(AIArmamentTest, UnitBattleStrengthsAreTheLargestOfTheUsableWeapons)
{
    ArmedObject* o = armed(world::kClassIdPlayerControlTemplate, true);
    ASSERT_TRUE(m_aiObject->hasUnit());
    WeaponObject* gun = weaponIn("gun", 3);
    WeaponObject* rocket = weaponIn("rocket", 5);
    WeaponObject* tool = weaponIn("tool", 6);
    auto* gunT = ai::WeaponTemplateManager::get()->findTemplate("gun");
    auto* rocketT = ai::WeaponTemplateManager::get()->findTemplate("rocket");
    auto* toolT = ai::WeaponTemplateManager::get()->findTemplate("tool");
    for (int i = 0; i < 8; ++i) {
        gunT->battleStrength[i] = static_cast<float>(i);
        rocketT->battleStrength[i] = static_cast<float>(7 - i);
        toolT->battleStrength[i] = 100.0f;
    }
    toolT->weaponType = static_cast<ai::WeaponType>(1); // not a fighting weapon
    o->control.all = {gun, rocket, tool};
    armament()->refresh();
    ai::IAIUnit* unit = m_aiObject->getUnit();
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(unit->getBattleStrength(i), static_cast<float>(std::max(i, 7 - i))) << i;
}

TEST_F(AIArmamentTest, ASoldierWithOneWeaponOfNegativeStrategicStrengthSumsMinusOne)
{
    ArmedObject* o = armed(world::kClassIdSoldierTemplate, true);
    WeaponObject* gun = weaponIn("gun", 3);
    WeaponObject* bad = weaponIn("bad", 4);
    ai::WeaponTemplateManager::get()->findTemplate("gun")->weaponValueA = 5;
    ai::WeaponTemplateManager::get()->findTemplate("bad")->weaponValueA = -2;
    o->control.all = {gun, bad};
    m_aiObject->getUnit()->refresh();
    EXPECT_EQ(m_aiObject->getUnit()->getStrategicStrengthSum(), -1);
}

TEST_F(AIArmamentTest, RecordsTheFactoryNoLongerKnowsAreDropped)
{
    armed(world::kClassIdPlayerControlTemplate);
    auto* own = static_cast<ai::AIObjectArmament*>(armament());
    const std::size_t before = own->getRecords().size();
    own->createRecord(1004, true);
    own->createRecord(1002, false);
    own->createRecord(1002, false);
    EXPECT_EQ(own->getRecords().size(), before + 2);
    // The recording factory answers false for every refresh: the records
    // are gone.
    own->update();
    EXPECT_TRUE(own->getRecords().empty());
}

} // namespace aiweapontest
