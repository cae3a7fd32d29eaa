// Kits: which items a kit hands out for unlock masks and a player, the
// recycle bin, content values outside their ranges, the AI side's unlock
// query, the ability charge and its merge into the player, and the time to
// live of a kit lying in the world.

#include "KitTestSupport.h"

#include "FileTestSupport.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::ItemContainerTemplate;
using game::Kit;

// Gives the tests one kit with a default rifle, a pistol and one unlock that replaces the rifle.
// handedOut and binned show on which side each item ended, so most checks compare these two lists.
class KitTest : public kittest::KitFixture {
protected:
    // rifle and pistol by default; rifle_unlock in a container of level 2,
    // branch 1 that replaces the rifle.
    void SetUp() override
    {
        // The base comes first, since the lines below already need its managers and console.
        KitFixture::SetUp();
        kitItem("rifle", 3);
        kitItem("pistol", 2);
        kitItem("rifle_unlock", 3);
        // Each addTemplate acts on the template created last, so the order of the lines decides
        // what goes where. The item templates are made before, in the order rifle, pistol,
        // rifle_unlock, and a test below relies on that order of ids. RIFLE is in capitals
        // although the template is named rifle: the replacement has to match regardless of case.
        run("ObjectTemplate.create ItemContainer unlock_rifle\n"
            "ObjectTemplate.unlockLevel 2\n"
            "ObjectTemplate.replaceItem RIFLE\n"
            "ObjectTemplate.addTemplate rifle_unlock\n"
            "ObjectTemplate.create Kit kit_a\n"
            "ObjectTemplate.addTemplate rifle\n"
            "ObjectTemplate.addTemplate pistol\n"
            "ObjectTemplate.addTemplate unlock_rifle");
        container = static_cast<ItemContainerTemplate*>(
            templates->findTemplate("unlock_rifle")->castToClass(game::kClassIdItemContainerTemplate));
        // Written straight into the field, which also lets the tests store branches such as 4 or
        // -1 that have no name in the console command.
        container->m_unlockBranch = 1;
    }

    // The names of the kit's own items (containers left out) and of the
    // recycle bin's.
    static std::vector<std::string> handedOut(Kit* kit)
    {
        std::vector<std::string> names;
        // The container and the recycle bin are children of the kit as well, so they are dropped
        // by name. A kit with other containers would list those too.
        for (const std::string& n : childNames(kit))
            if (n != "unlock_rifle" && n != "recycle bin")
                names.push_back(n);
        // Sorted, because items move between kit and bin and the order of children is not what the
        // tests are about.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> binned(Kit* kit)
    {
        std::vector<std::string> names = childNames(kit->getRecycleBin());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Points at the template, not at one kit's object: a change here counts for kits that already
    // exist as soon as they select their items again.
    ItemContainerTemplate* container = nullptr;
};

TEST_F(KitTest, BuildingSortsItemsAndContainersAndBinsWhatNoMaskUnlocks)
{
    Kit* kit = makeKit("kit_a");
    ASSERT_NE(kit, nullptr);
    // isKit separates a kit from an ordinary item, which answers false.
    EXPECT_TRUE(kit->isKit());
    // Grouped by template id: rifle, pistol, rifle_unlock (the container's).
    ASSERT_EQ(kit->getItemPairs().size(), 3u);
    // The container gets no pair of its own; its item does, with the container noted beside it. A
    // null container marks an item that belongs to the kit directly.
    EXPECT_EQ(kit->getItemPairs()[0].item->getTemplate()->getName(), "rifle");
    EXPECT_EQ(kit->getItemPairs()[0].container, nullptr);
    EXPECT_EQ(kit->getItemPairs()[2].item->getTemplate()->getName(), "rifle_unlock");
    EXPECT_NE(kit->getItemPairs()[2].container, nullptr);
    // Every item is disabled and without collision.
    for (const Kit::ItemPair& pair : kit->getItemPairs())
        EXPECT_EQ(pair.item->getFlags() & (world::OFIsDisabled | world::OFHasCollision), world::OFIsDisabled);
    // Masks of -1: the container item waits in the bin.
    ASSERT_NE(kit->getRecycleBin(), nullptr);
    // The bin is a child of the kit, so binned items still hang below the kit, one level deeper.
    EXPECT_EQ(kit->getRecycleBin()->getParent(), kit);
    EXPECT_EQ(handedOut(kit), (std::vector<std::string>{"pistol", "rifle"}));
    EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle_unlock"});
    // Allowed means handed out at the moment: rifle_unlock is part of the kit but lies in the bin,
    // and knife is not in the kit at all.
    EXPECT_TRUE(kit->isItemAllowed("rifle"));
    EXPECT_FALSE(kit->isItemAllowed("rifle_unlock"));
    EXPECT_FALSE(kit->isItemAllowed("knife"));
}

TEST_F(KitTest, TheBranchMaskDecidesAndAReplacedItemGoesToTheBin)
{
    // The container's branch picks one of the four masks and its level is the bit number in it.
    // Level 2 in branch 1 needs bit 2 of mask 1, value 4; a mask of 3 has only bits 0 and 1. A
    // mask of -1 unlocks nothing although all its bits are set, and a level outside the mask's
    // bits stays locked instead of wrapping round.
    struct Case {
        const char* name;
        int masks[4];
        int branch;
        int level;
        bool unlocked;
        bool branchReported;
    };
    const Case cases[] = {
        {"bit 2 of mask 1", {0, 4, 0, 0}, 1, 2, true, false},
        {"other bits of mask 1", {0, 3, 0, 0}, 1, 2, false, false},
        {"bit 2 of another branch", {4, 0, 4, 4}, 1, 2, false, false},
        {"mask -1 has every bit", {-1, -1, -1, -1}, 1, 2, false, false},
        {"branch 4 has no mask", {4, 4, 4, 4}, 4, 2, false, true},
        {"branch -1 has no mask", {4, 4, 4, 4}, -1, 2, false, true},
        {"level 40 has no bit", {-1, 0x7fffffff, 0, 0}, 1, 40, false, false},
        {"level -1 has no bit", {-1, 0x7fffffff, 0, 0}, 1, -1, false, false},
        {"level 30 of a full mask", {-1, 0x7fffffff, 0, 0}, 1, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Branch and level go into the shared template before the kit is made, so each round
        // starts from a new kit with its own case.
        container->m_unlockBranch = c.branch;
        container->m_unlockLevel = c.level;
        Kit* kit = makeKit("kit_a");
        ASSERT_NE(kit, nullptr);
        // Capturing starts after the kit is built, so a report made while building does not count
        // towards the one expected from the selection.
        iotest::LogCapture log;
        kit->setUnlockMasks(c.masks);
        // Without a player only the masks decide.
        kit->selectItems(nullptr);
        EXPECT_EQ(log.count("exeeds the max nr of branches (4)"), c.branchReported ? 1 : 0);
        if (c.unlocked) {
            // An unlock swaps: rifle_unlock comes out of the bin and the rifle it replaces goes
            // in. The pistol, which nothing replaces, stays in both outcomes.
            EXPECT_EQ(handedOut(kit), (std::vector<std::string>{"pistol", "rifle_unlock"}));
            EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle"});
        } else {
            EXPECT_EQ(handedOut(kit), (std::vector<std::string>{"pistol", "rifle"}));
            EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle_unlock"});
        }
        EXPECT_EQ(kit->isItemAllowed("rifle_unlock"), c.unlocked);
    }
}

TEST_F(KitTest, APlayerUnlocksByDogtagsOrWithoutEquipAndTheAbilitiesMerge)
{
    // No masks are set on this kit, so its container stays locked by them for the whole test, and
    // each unlock below comes from the player or the template's flags.
    Kit* kit = makeKit("kit_a");
    ASSERT_NE(kit, nullptr);
    kittest::UnlockPlayer player("p", 3);
    // The masks lock the container; the player's own words do not count.
    player.words = {0, 4, 0, 0};
    kit->selectItems(&player);
    EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle_unlock"});
    // This query does read the player's words: 4 in word 1 has bit 2, which fits level 2 of branch
    // 1. So it answers true while the item itself is still in the bin. Without a player there are
    // no words to read.
    EXPECT_TRUE(kit->isUnlocked(&player, "rifle_unlock"));
    EXPECT_TRUE(kit->isUnlocked(&player, "pistol"));
    EXPECT_FALSE(kit->isUnlocked(nullptr, "rifle_unlock"));

    // This flag alone is enough to unlock for a player, with the masks still locked.
    container->m_replaceWithoutEquip = true;
    kit->selectItems(&player);
    EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle"});

    // Cleared again, so that the next unlock can only come from the dogtags.
    container->m_replaceWithoutEquip = false;
    container->m_isDogtagReplacement = true;
    // 49 and 50 stand on either side of the limit: 50 dogtags are enough, 49 are not.
    player.dogtags = 49;
    kit->selectItems(&player);
    EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle_unlock"});
    player.dogtags = 50;
    kit->selectItems(&player);
    EXPECT_EQ(binned(kit), std::vector<std::string>{"rifle"});

    // An ability component on a handed-out item merges into the player's
    // record after the reset; one on a binned item does not.
    struct Ability final : world::IAbilityComponent {
        // The component lives on the stack, so the count is a constant and release() never deletes
        // it.
        int addRef() override { return 1; }
        int getRefCount() override { return 1; }
        int release() override { return 1; }
        void* queryInterface(int id) override { return id == world::kExtAbility ? this : nullptr; }
        const world::AbilityRecord& getAbilityRecord() override { return record; }
        world::AbilityRecord record;
    } pistolAbility, rifleAbility;
    pistolAbility.record.range = 25.0f;
    pistolAbility.record.entries = {7};
    // A kind other than the default 3, so it would show in the player's record if the binned rifle
    // were merged by mistake.
    rifleAbility.record.kind = 1;
    for (const Kit::ItemPair& pair : kit->getItemPairs()) {
        const std::string name = pair.item->getTemplate()->getName();
        if (name == "pistol")
            pair.item->setExtension(world::kExtAbility, &pistolAbility);
        if (name == "rifle")
            pair.item->setExtension(world::kExtAbility, &rifleAbility);
    }
    player.ability.kind = 2;
    // Only the difference is checked, because the selections above may have reset the record
    // already.
    const int resets = player.abilityResets;
    // The dogtags are still 50, so the rifle is in the bin and the pistol is handed out. The
    // player's kind of 2 is reset to 3, and the pistol's record, whose kind is the default, leaves
    // it there.
    kit->selectItems(&player);
    EXPECT_EQ(player.abilityResets, resets + 1);
    EXPECT_FLOAT_EQ(player.ability.range, 25.0f);
    EXPECT_EQ(player.ability.entries, std::vector<int>{7});
    EXPECT_EQ(player.ability.kind, 3) << "the binned rifle's kind stays out, the reset kind stays";
    // The items outlive this function's locals, so the pointers to the two components must be
    // taken off before the test ends.
    for (const Kit::ItemPair& pair : kit->getItemPairs())
        pair.item->setExtension(world::kExtAbility, nullptr);
}

TEST(AbilityRecordTest, MergeCopiesOnlyWhatDiffersFromTheDefaults)
{
    // The target differs from the defaults in some fields and the source in others, so each check
    // shows either a value copied over or one kept.
    world::AbilityRecord into;
    into.range = 10.0f;
    into.entries = {1};
    into.factors[1] = 0.5f;
    into.leadingFlags[0] = true;
    world::AbilityRecord from;
    from.leadingFlags[1] = true;
    from.entries = {2, 3};
    from.factors[0] = 2.0f;
    from.trailingFlags[2] = true;
    world::mergeAbilityRecord(into, from);
    EXPECT_TRUE(into.leadingFlags[0]);
    EXPECT_TRUE(into.leadingFlags[1]);
    EXPECT_FLOAT_EQ(into.range, 10.0f) << "a range of 0 is not copied";
    // Entries are appended and replace nothing: {1} and {2, 3} give {1, 2, 3}.
    EXPECT_EQ(into.entries, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(into.factors[0], 2.0f);
    EXPECT_FLOAT_EQ(into.factors[1], 0.5f) << "a factor of 1 is not copied";
    EXPECT_EQ(into.kind, 3);
    EXPECT_TRUE(into.trailingFlags[2]);
    // The comparison is with the default 3, not with zero, so a kind of 0 is a real value and is
    // copied.
    from.kind = 0;
    from.range = 4.0f;
    // Merges a second time into the same record; a range that is not 0 now replaces the 10.
    world::mergeAbilityRecord(into, from);
    EXPECT_EQ(into.kind, 0);
    EXPECT_FLOAT_EQ(into.range, 4.0f);
}

TEST_F(KitTest, UnlockItemTemplatesFollowLevelsAndBranches)
{
    kitItem("scope", 4);
    kitItem("grip", 4);
    // level0 names no level and keeps the default 0, and none of the three names a branch, so they
    // are all in branch 0. empty3 gets no items on purpose.
    run("ObjectTemplate.create ItemContainer level0\n"
        "ObjectTemplate.addTemplate scope\n"
        "ObjectTemplate.create ItemContainer level1\n"
        "ObjectTemplate.unlockLevel 1\n"
        "ObjectTemplate.addTemplate grip\n"
        "ObjectTemplate.create ItemContainer empty3\n"
        "ObjectTemplate.unlockLevel 3\n"
        "ObjectTemplate.create Kit kit_b\n"
        "ObjectTemplate.addTemplate rifle\n"
        "ObjectTemplate.addTemplate pistol\n"
        "ObjectTemplate.addTemplate level0\n"
        "ObjectTemplate.addTemplate level1\n"
        "ObjectTemplate.addTemplate unlock_rifle\n"
        "ObjectTemplate.addTemplate empty3");
    // Moves the rifle's container into branch 0 as well, which then has one container for each
    // level from 0 to 3.
    container->m_unlockBranch = 0;
    game::KitTemplate* t = kitTemplate("kit_b");
    ASSERT_NE(t, nullptr);
    auto names = [](const std::vector<world::IObjectTemplate*>& list) {
        std::vector<std::string> out;
        for (world::IObjectTemplate* i : list)
            out.push_back(i->getName());
        return out;
    };
    // Level -1 asks for the items that sit directly in the kit, in the order they were added.
    EXPECT_EQ(names(t->getUnlockItemTemplates(-1, 0, false)), (std::vector<std::string>{"rifle", "pistol"}));
    // The last argument chooses between this level alone (false) and all levels from 0 up to it
    // (true). Level 1 gives only grip; level 2 with true adds scope before it and rifle_unlock
    // after it.
    EXPECT_EQ(names(t->getUnlockItemTemplates(1, 0, false)), std::vector<std::string>{"grip"});
    EXPECT_EQ(names(t->getUnlockItemTemplates(2, 0, true)),
              (std::vector<std::string>{"scope", "grip", "rifle_unlock"}));
    // Branch 1 has no container at level 0: the search ends at once.
    EXPECT_TRUE(t->getUnlockItemTemplates(2, 1, true).empty());
    // The container of level 3 has no items: it ends the search there.
    EXPECT_EQ(names(t->getUnlockItemTemplates(3, 0, true)),
              (std::vector<std::string>{"scope", "grip", "rifle_unlock"}));
    // The highest level counts containers, not items, so the empty one at level 3 still gives 3. A
    // branch without containers gives -1.
    EXPECT_EQ(t->getMaxUnlockLevel(0), 3);
    EXPECT_EQ(t->getMaxUnlockLevel(2), -1);
    // Both start at 0, so the -1 in the branch at the end shows that a failed search writes to it
    // too.
    int branch = 0, level = 0;
    EXPECT_EQ(t->findContainerOf(templates->findTemplate("grip"), &branch, &level),
              templates->findTemplate("level1"));
    EXPECT_EQ(level, 1);
    // The pistol hangs directly below the kit and therefore has no container.
    EXPECT_EQ(t->findContainerOf(templates->findTemplate("pistol"), &branch, &level), nullptr);
    EXPECT_EQ(branch, -1);
}

TEST_F(KitTest, AbilityChargeRestoresByTheTemplateRate)
{
    game::KitTemplate* t = kitTemplate("kit_a");
    {
        iotest::LogCapture log;
        // The report starts at 0.2f, with 0.19f still silent. It is only a warning: the value is
        // stored all the same.
        t->setAbilityRestoreRate(0.19f);
        EXPECT_EQ(log.count("Ability restore rate > 0.2"), 0);
        t->setAbilityRestoreRate(0.2f);
        EXPECT_EQ(log.count("Ability restore rate > 0.2"), 1);
        EXPECT_FLOAT_EQ(t->getAbilityRestoreRate(), 0.2f) << "stored anyway";
    }
    // A negative rate means a kit without an ability: its charge is -1 and restoring does not move
    // it. The rate is set before makeKit because the starting charge is fixed when the kit is
    // made.
    t->setAbilityRestoreRate(-1.0f);
    Kit* none = makeKit("kit_a");
    EXPECT_FLOAT_EQ(none->getAbilityValue(), -1.0f);
    none->restoreAbility();
    EXPECT_FLOAT_EQ(none->getAbilityValue(), -1.0f);

    t->setAbilityRestoreRate(0.15f);
    Kit* kit = makeKit("kit_a");
    EXPECT_FLOAT_EQ(kit->getAbilityValue(), 1.0f);
    // Takes 0.5 of the full 1.0. The following 0.6 is more than what is left, so it is refused and
    // nothing is taken.
    EXPECT_TRUE(kit->consumeAbility(0.5f));
    EXPECT_FALSE(kit->consumeAbility(0.6f));
    EXPECT_FLOAT_EQ(kit->getAbilityValue(), 0.5f);
    kit->restoreAbility();
    // One call restores a thirtieth of the rate: 0.15 / 30 = 0.005, so 0.5 becomes 0.505.
    EXPECT_NEAR(kit->getAbilityValue(), 0.505f, 1e-6f);
    // 200 calls would add 1.0 where only 0.495 is missing, so the result shows that the charge
    // stops at 1.
    for (int i = 0; i < 200; ++i)
        kit->restoreAbility();
    EXPECT_FLOAT_EQ(kit->getAbilityValue(), 1.0f);
}

TEST_F(KitTest, AnEnabledKitLivesItsTimeAndIsDestroyedWithItsItems)
{
    Kit* kit = makeKit("kit_a");
    ASSERT_NE(kit, nullptr);
    EXPECT_FALSE(kit->enable()) << "a fresh kit is active already";
    // enable() acts only on a disabled kit, so this call is needed before the time to live can
    // start.
    kit->disable();
    EXPECT_TRUE(kit->enable());
    EXPECT_FALSE(kit->enable());
    // 870 steps of a thirtieth of a second are 29 seconds, and the kit must still live.
    for (int i = 0; i < 29 * 30; ++i)
        objects->update(1.0f / 30.0f, 0, 0);
    EXPECT_FALSE(kit->isObjectDestroyed());
    // These bring the total to 901 steps, just over 30 seconds. The one step beyond 30 seconds
    // leaves room for rounding in the summed times.
    for (int i = 0; i < 31; ++i)
        objects->update(1.0f / 30.0f, 0, 0);
    EXPECT_TRUE(kit->isObjectDestroyed());

    // Below another object a kit never starts its time.
    Kit* worn = makeKit("kit_a");
    ASSERT_NE(worn, nullptr);
    // The parent is another kit and not a soldier, so a parent of this kind is already enough for
    // the refusal, whatever the logged text says.
    world::IObject* holder = makeKit("kit_a");
    holder->addChild(worn);
    // Without this the kit would still be active and enable() would answer false for that reason,
    // hiding the one being tested.
    worn->disable();
    iotest::LogCapture log;
    EXPECT_FALSE(worn->enable());
    EXPECT_EQ(log.count("Not allowed to enable kits if connected to soldiers"), 1);
    // Takes the kit off again, so that the holder no longer has it as a child when the test ends.
    holder->removeChild(worn);
}

} // namespace
