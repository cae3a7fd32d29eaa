// The bots' world over the library: clocks from the game's timer, records
// through the object-information table, the Unit part's equipment type, the
// Armament part's items, and components that do not answer.

#include "AI/Interface/IInformationFactory.h"
#include "AI/Main/AI.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/LibraryBotWorld.h"
#include "AI/Main/WeaponInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace ai {
namespace {

TEST(LibraryBotWorldTest, ReadsClocksAndRecordsAndAnswersNoneForComponents)
{
    test::ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    auto* factory = static_cast<IInformationFactory*>(world.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    world.timer.gameTime = 42.0;
    world.timer.elapsed = 3.5;
    test::ScriptedAIObject object;
    object.place(10.0f, 2.0f, 30.0f);
    object.team = 2;
    object.pose = 3;
    const int handle = factory->createDirectObjectInformation(-1, &object, 0x202u, 15.0f, 42.0, 0.5f);

    LibraryBotWorld bots;
    EXPECT_EQ(bots.getGameTime(), 42.0);
    EXPECT_EQ(bots.getRealTime(), 3.5);
    ASSERT_TRUE(bots.hasRecord(handle));
    EXPECT_EQ(bots.getTypes(handle), 0x202u);
    EXPECT_EQ(bots.getPosition(handle).z, 30.0f);
    EXPECT_EQ(bots.getSide(handle), 2);
    EXPECT_EQ(bots.getSoldierPose(handle), 3);
    int type = 0;
    math::Vec3 velocity;
    EXPECT_FALSE(bots.getEquipmentType(handle, type));
    EXPECT_FALSE(bots.getVelocity(handle, velocity));
    EXPECT_EQ(bots.getItemCount(handle), 0);

    // With a Unit part the equipment type is the game's, also -1.
    test::ScriptedUnit unit;
    object.unit = &unit;
    ASSERT_TRUE(factory->createComponent(handle, PITUnit, true));
    for (int equipment : {3, -1}) {
        unit.equipment = equipment;
        ASSERT_TRUE(bots.getEquipmentType(handle, type));
        EXPECT_EQ(type, equipment);
    }

    EXPECT_FALSE(bots.hasRecord(-1));
    EXPECT_FALSE(bots.hasRecord(handle + 0x10000));
    EXPECT_EQ(bots.getSide(-1), -1);
    EXPECT_EQ(bots.getTypes(-1), 0u);
}

// An object of side 1 whose Armament holds a rifle in slot 1 and a medic
// tool in slot 6 (the scripted armament places select inputs 14 to 21 in
// slots 0 to 7), its direct record with the Armament part, and a second
// armed object whose record the first must not reach into.
struct LibraryBotWorldItems : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(ai.init(true, false));
        factory = static_cast<IInformationFactory*>(world.named("IInformationFactory"));
        ASSERT_NE(factory, nullptr);
        world.timer.gameTime = 10.0;
        rifle.activateInput = 15;
        rifle.weaponType = 0;
        rifle.capacity = 120;
        rifle.valueC = 30;
        rifle.clips = {12, 30, 30};
        rifle.usableItem = false;
        medic.activateInput = 20;
        medic.weaponType = 1;
        medic.ammoCount = -1;
        medic.clips.clear();
        armament.weapons[1] = &rifle;
        armament.weapons[6] = &medic;
        armament.current = 6;
        object.armament = &armament;
        object.team = 1;
        handle = factory->createDirectObjectInformation(-1, &object, 0u, 1.0f, 10.0, 0.5f);
        ASSERT_TRUE(factory->createComponent(handle, PITArmament, true));

        otherArmament.weapons[0] = &otherWeapon;
        other.armament = &otherArmament;
        other.team = 1;
        otherHandle = factory->createDirectObjectInformation(-1, &other, 0u, 1.0f, 10.0, 0.5f);
        ASSERT_TRUE(factory->createComponent(otherHandle, PITArmament, true));
    }

    test::ScriptedWorld world;
    AI ai;
    IInformationFactory* factory = nullptr;
    test::ScriptedWeapon rifle, medic, otherWeapon;
    test::ScriptedArmament armament, otherArmament;
    test::ScriptedAIObject object, other;
    int handle = -1;
    int otherHandle = -1;
    LibraryBotWorld bots;
};

TEST_F(LibraryBotWorldItems, ItemsAreTheSlotsAsTheirWeaponRecordsAnswer)
{
    ASSERT_EQ(bots.getItemCount(handle), kArmamentSlots);
    EXPECT_EQ(bots.getCurrentItem(handle), 6);

    BotArmamentItem item;
    ASSERT_TRUE(bots.getItem(handle, 1, item));
    EXPECT_NE(item.weaponHandle, -1);
    EXPECT_EQ(item.weaponType, 0);
    EXPECT_EQ(item.selectInput, 15);
    EXPECT_FALSE(item.usable);
    EXPECT_EQ(item.ammunition, 72.0f);
    EXPECT_EQ(item.capacity, 120.0f);
    EXPECT_EQ(item.magazines, 3);
    EXPECT_EQ(item.loaded, 12.0f);
    EXPECT_EQ(item.magazineSize, 30.0f);

    // Unlimited ammunition: no magazines, nothing counted.
    ASSERT_TRUE(bots.getItem(handle, 6, item));
    EXPECT_EQ(item.weaponType, 1);
    EXPECT_EQ(item.selectInput, 20);
    EXPECT_TRUE(item.usable);
    EXPECT_EQ(item.magazines, 0);
    EXPECT_EQ(item.ammunition, 0.0f);

    // Empty slots, indexes outside the slots and objects without a record
    // or an Armament part have no item.
    for (int index : {0, 7, 8, -1})
        EXPECT_FALSE(bots.getItem(handle, index, item)) << index;
    EXPECT_FALSE(bots.getItem(-1, 1, item));
    EXPECT_EQ(bots.getItemCount(-1), 0);
    EXPECT_EQ(bots.getCurrentItem(-1), -1);
    armament.current = -1;
    EXPECT_EQ(bots.getCurrentItem(handle), -1);
}

TEST_F(LibraryBotWorldItems, UsesOnlyItsOwnUsableItemsForItsSide)
{
    BotArmamentItem medicItem, rifleItem, foreign;
    ASSERT_TRUE(bots.getItem(handle, 6, medicItem));
    ASSERT_TRUE(bots.getItem(handle, 1, rifleItem));
    ASSERT_TRUE(bots.getItem(otherHandle, 0, foreign));

    medic.grantAt = 0.0f;
    bots.useItem(handle, medicItem.weaponHandle, 0.125f, 1, false);
    EXPECT_EQ(medic.lastFraction, 0.125f);

    // Another side, a weapon that is no usable item, another object's
    // weapon, a stale handle and a value that is no number use nothing.
    medic.lastFraction = -1.0f;
    bots.useItem(handle, medicItem.weaponHandle, 0.5f, 2, false);
    bots.useItem(handle, medicItem.weaponHandle, std::numeric_limits<float>::quiet_NaN(), 1, false);
    EXPECT_EQ(medic.lastFraction, -1.0f);
    rifle.lastFraction = -1.0f;
    bots.useItem(handle, rifleItem.weaponHandle, 0.5f, 1, false);
    EXPECT_EQ(rifle.lastFraction, -1.0f);
    otherWeapon.lastFraction = -1.0f;
    bots.useItem(handle, foreign.weaponHandle, 0.5f, 1, false);
    bots.useItem(handle, medicItem.weaponHandle + 0x10000, 0.5f, 1, false);
    EXPECT_EQ(otherWeapon.lastFraction, -1.0f);
    EXPECT_EQ(medic.lastFraction, -1.0f);
}

TEST(LibraryBotWorldTest, RefreshingAnItemRecopiesACachedWeaponRecord)
{
    test::ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    auto* factory = static_cast<IInformationFactory*>(world.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    world.timer.gameTime = 5.0;
    test::ScriptedWeapon rifle;
    rifle.activateInput = 14;
    rifle.clips = {30, 30};
    test::ScriptedArmament armament;
    armament.weapons[0] = &rifle;
    test::ScriptedAIObject object;
    object.armament = &armament;
    object.team = 2;
    const int handle = factory->createPerceivedObjectInformation(-1, &object, 0u, 5.0, 2.0f, 1.0f, 0.5f, 1);
    ASSERT_TRUE(factory->createComponent(handle, PITArmament, false));

    LibraryBotWorld bots;
    rifle.clips = {5, 30};
    world.timer.gameTime = 7.0;
    BotArmamentItem item;
    ASSERT_TRUE(bots.getItem(handle, 0, item));
    EXPECT_EQ(item.loaded, 30.0f);
    bots.refreshItem(handle, 0);
    ASSERT_TRUE(bots.getItem(handle, 0, item));
    EXPECT_EQ(item.loaded, 5.0f);
    EXPECT_EQ(item.ammunition, 35.0f);
    // Slots without a weapon and records without an Armament: nothing.
    bots.refreshItem(handle, 3);
    bots.refreshItem(-1, 0);
}

} // namespace
} // namespace ai
