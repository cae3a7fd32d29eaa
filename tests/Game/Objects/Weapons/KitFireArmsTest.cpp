// Firearms in a kit on a soldier: the weapon the soldier takes in hand
// selects itself and keeps its update however long it is held, the ones put
// away are disabled (the world skips them), and dropping the kit empties the
// weapon lists and puts every weapon away.

#include "../Game/KitTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class KitFireArmsTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        core::setTick(0);
        run("ObjectTemplate.create Soldier kit_soldier\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.inventorySize 10");
        soldierObject = objects->createObject(templates->findTemplate("kit_soldier"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        made.push_back(soldierObject);
        soldier = static_cast<game::Soldier*>(game::asGameSoldier(soldierObject));
        for (const char* line : {"kit_rifle 1", "kit_pistol 2", "kit_knife 3"}) {
            const std::string text(line);
            const std::size_t blank = text.find(' ');
            run("ObjectTemplate.create GenericFireArm " + text.substr(0, blank) +
                "\nObjectTemplate.itemIndex " + text.substr(blank + 1) +
                "\nObjectTemplate.createComponent SingleFireComp");
        }
        kit("fire_kit", {"kit_rifle", "kit_pistol", "kit_knife"});
    }
    void TearDown() override
    {
        if (soldier && soldier->getKit())
            soldier->dropKit();
        KitFixture::TearDown();
    }

    world::IObject* soldierObject = nullptr;
    game::Soldier* soldier = nullptr;
    kittest::UnlockPlayer player{"p", 2};
};

TEST_F(KitFireArmsTest, TheHeldFireArmSelectsItselfAndKeepsUpdatingWhileThePutAwayOnesCostNothing)
{
    ASSERT_TRUE(soldier->enter(&player));
    game::Kit* kit = makeKit("fire_kit");
    ASSERT_NE(kit, nullptr);
    soldier->setKit(&player, kit);

    std::vector<game::GenericFireArm*> weapons;
    for (int slot = 1; slot <= 3; ++slot) {
        game::GenericFireArm* weapon = game::asGenericFireArm(soldier->getItem(slot));
        ASSERT_NE(weapon, nullptr) << slot;
        weapons.push_back(weapon);
    }
    auto* control =
        static_cast<world::IPlayerControlObject*>(soldierObject->queryInterface(world::kIdPlayerControlObject));
    world::IObject* held = control->getWeapon(0);
    ASSERT_NE(held, nullptr);
    int selected = 0;
    for (game::GenericFireArm* weapon : weapons)
        selected += weapon->isSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(game::asGenericFireArm(held)->isSelected());

    // Put away, a weapon is disabled: the world skips it, so it costs
    // nothing and its idle time does not run. The held one never runs out.
    auto updating = [](game::GenericFireArm* weapon) {
        return (weapon->getFlags() & (world::OFHasUpdate | world::OFIsDisabled)) == world::OFHasUpdate;
    };
    for (int i = 0; i < 600; ++i) {
        core::advanceTicks(1);
        objects->update(1.0f / 30.0f, 0, 0);
    }
    for (game::GenericFireArm* weapon : weapons) {
        EXPECT_EQ(updating(weapon), weapon == held) << weapon->getTemplate()->getName();
        EXPECT_FLOAT_EQ(weapon->getIdleTimer(), 10.0f) << weapon->getTemplate()->getName();
    }

    // Changing weapons puts the held one away and selects the new one.
    soldier->selectWeapon(weapons[0], 0);
    EXPECT_TRUE(weapons[0]->isSelected());
    EXPECT_FALSE(game::asGenericFireArm(held)->isSelected());
    EXPECT_EQ(control->getWeapon(0), weapons[0]);

    // Dropped, every list is empty and the weapons are back in the kit.
    EXPECT_TRUE(soldier->dropKit());
    for (int list = 0; list < 3; ++list)
        EXPECT_TRUE(soldier->getWeapons(list).empty()) << list;
    for (game::GenericFireArm* weapon : weapons) {
        EXPECT_EQ(weapon->getParent(), kit);
        EXPECT_FALSE(weapon->isSelected());
    }
    // In the dropped kit none of them is updated any more.
    for (game::GenericFireArm* weapon : weapons)
        EXPECT_FALSE(updating(weapon)) << weapon->getTemplate()->getName();
}

} // namespace
