// The bots' items on the whole server in process with the hooks library:
// bots spawned on the co-op layout with the level's kits read their kits'
// items through the library's world (count, types, select inputs, the item
// in use), file them by type, and their equipment rules make the game
// switch the soldier to the item they switch to.

#include "ItemsHooks.h"
#include "tests/AI/Support/BotDriver.h"

#include "Game/GameLogic/GameLogicEnumerations.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ItemsServerTest : public ai::test::BotDriverTest {
protected:
    ItemsServerTest() : BotDriverTest("qv_items") {}

    // A bot of the kit, spawned and added to AIMain, whose world answers
    // its items; its player id, or -1 with the reason.
    int spawnKitBot(int kit, ai::test::BotItemsView& view, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        int team = 0;
        world::IPlayer* player = nullptr;
        const int id = spawnAddedBot(kit, team, why, &player);
        if (id < 0)
            return -1;
        if (player->getKitIndex() != kit) {
            why = "the player spawned with kit " + std::to_string(player->getKitIndex());
            return -1;
        }
        if (!run([&] { return h->botItemsView(id, &view) && view.count > 0 && view.current >= 0; }, 5.0)) {
            why = "the bot reads " + std::to_string(view.count) + " items, current " + std::to_string(view.current);
            return -1;
        }
        return id;
    }
};

// The slot of a select input (PIWeaponSelect1 is 14, slot 0).
int slotOf(int selectInput)
{
    return selectInput - 14;
}

TEST_F(ItemsServerTest, SpawnedBotsReadTheItemsOfTheirKits)
{
    ASSERT_TRUE(startCoopLayout(4));
    std::string why;
    ai::test::BotItemsView engineer, medic, assault;
    const int engineerId = spawnKitBot(game::KTEngineer, engineer, why);
    if (engineerId < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(engineerId, 0) << why;
    ASSERT_GE(spawnKitBot(game::KTMedic, medic, why), 0) << why;
    ASSERT_GE(spawnKitBot(game::KTAssault, assault, why), 0) << why;

    // Eight slots, each item placed by its select input.
    struct Expected {
        const char* what;
        const ai::test::BotItemsView& view;
        int selectInput;
        int weaponType;
    };
    const Expected table[] = {
        {"engineer pistol", engineer, 14, 0},   {"engineer rifle", engineer, 15, 0},
        {"engineer field tool", engineer, 18, 1}, {"engineer charges", engineer, 19, 5},
        {"engineer repair tool", engineer, 21, 4}, {"medic rifle", medic, 15, 0},
        {"medic tool", medic, 20, 1},           {"assault camouflage", assault, 18, 6},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(e.view.count, 8);
        const int slot = slotOf(e.selectInput);
        ASSERT_TRUE(e.view.present[slot]);
        EXPECT_EQ(e.view.selectInput[slot], e.selectInput);
        EXPECT_EQ(e.view.weaponType[slot], e.weaponType);
    }
    // The item in use is one the soldier holds.
    for (const ai::test::BotItemsView* view : {&engineer, &medic, &assault})
        EXPECT_TRUE(view->present[view->current]) << view->current;

    // Filed by type: the engineer repairs (type 4), mends with its field
    // tool (type 1) and lays charges (type 5); the medic heals (type 1); the
    // assault soldier has only its camouflage (type 6) of the kit items. No
    // kit item sits on select input 16 (key 3): no bot has a switch item its
    // equipment rules would force back into its hand.
    EXPECT_EQ(engineer.itemByType[4], 7);
    EXPECT_EQ(engineer.itemByType[1], 4);
    EXPECT_EQ(engineer.itemByType[5], 5);
    EXPECT_EQ(engineer.switchItem, -1);
    EXPECT_EQ(medic.itemByType[1], 6);
    EXPECT_EQ(medic.itemByType[4], -1);
    EXPECT_EQ(medic.switchItem, -1);
    EXPECT_EQ(assault.switchItem, -1);
    for (int type : {1, 2, 3, 4})
        EXPECT_EQ(assault.itemByType[type], -1) << type;
    EXPECT_EQ(assault.itemByType[6], 4);

    // A rifle counts its rounds against its magazines.
    const int rifle = slotOf(15);
    EXPECT_GT(medic.magazines[rifle], 0);
    EXPECT_GT(medic.magazineSize[rifle], 0.0f);
    EXPECT_GT(medic.loaded[rifle], 0.0f);
    EXPECT_GE(medic.ammunition[rifle], medic.loaded[rifle]);
}

// The engineer takes a tool in hand and keeps it while its equipment rules
// run each step: with no switch item they take nothing back from it (an
// item on key 3 would be pressed back into its hand over the repair tool).
TEST_F(ItemsServerTest, TheEquipmentRulesLeaveTheEngineersToolInHand)
{
    ASSERT_TRUE(startCoopLayout(4));
    std::string why;
    ai::test::BotItemsView view;
    const int id = spawnKitBot(game::KTEngineer, view, why);
    if (id < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    ASSERT_EQ(view.switchItem, -1);
    const ai::test::BotmindTestHooks* h = hooks();
    const int repairTool = slotOf(21);
    ASSERT_TRUE(run([&] {
        h->botResetInputs(id, false, false, true);
        h->botSetInput(id, 21, 1.0f);
        return h->botItemsView(id, &view) && view.current == repairTool;
    }, 5.0)) << "current " << view.current;
    // Two seconds of steps (60) with the rules run each step.
    int steps = 0;
    ASSERT_TRUE(run([&] {
        h->botResetInputs(id, false, false, true);
        h->botUpdateEquipment(id);
        const bool read = h->botItemsView(id, &view);
        return !read || view.current != repairTool || ++steps >= 60;
    }, 20.0));
    EXPECT_GE(steps, 60) << "current " << view.current;
    EXPECT_EQ(view.current, repairTool);
}

} // namespace
