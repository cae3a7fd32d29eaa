// Items and item containers: the templates' type names and interfaces, the
// item object's holder, enabled state and team, the commands that fill both
// templates, their saves, and the object spawner commands of Object with the
// registration order of the module's commands.

#include "SoldierTestSupport.h"

#include "../../../Scene/Object/NeutralPlayer.h"
#include "Game/Common/UnlockBranch.h"
#include "Game/Objects/Game/IItemContainer.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/Item.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using game::Item;
using game::ItemContainerTemplate;
using game::ItemTemplate;

// An object that takes items: it records what it was handed.
class RecordingHolder final : public worldtest::CountingObject, public game::IItemContainer {
public:
    // The base gets a null template, so no test may ask this holder for one.
    RecordingHolder() : CountingObject(nullptr) {}
    // These three forward to CountingObject, so the holder keeps a single reference count there,
    // whichever base it is reached through.
    int addRef() override { return CountingObject::addRef(); }
    int getRefCount() override { return CountingObject::getRefCount(); }
    int release() override { return CountingObject::release(); }
    // The cast to IItemContainer comes before the pointer turns into void*. A second base can lie
    // at another address than the object itself, and the caller casts the void* straight back to
    // the interface. Other ids go on to the base.
    void* queryInterface(int id) override
    {
        return id == game::kIdItemContainer ? static_cast<game::IItemContainer*>(this)
                                            : CountingObject::queryInterface(id);
    }
    // Keeps the bare pointer and takes no reference, so an entry is only good for comparing while
    // the item lives.
    bool addItem(world::IObject* item, int itemIndex) override
    {
        added.emplace_back(item, itemIndex);
        return true;
    }
    world::IObject* getItem(int) override { return nullptr; }
    // Stores the object id instead of the pointer, so the record stays comparable whatever happens
    // to the item afterwards.
    void removeItemObject(world::IObject* item) override { removed.push_back(item->getObjectId()); }
    world::IObject* removeItem(int) override { return nullptr; }
    bool allowsItemCycling() override { return false; }
    int getSelectedItemSlot() override { return -1; }
    bool selectItemSlot(int) override { return false; }

    std::vector<std::pair<world::IObject*, int>> added;
    std::vector<std::uint32_t> removed;
};

// Adds typed template lookup and item creation to the soldier fixture, whose managers and console
// helpers (run, line, save) the tests use directly. Items made through makeItem are removed in
// TearDown.
class ItemTest : public soldiertest::SoldierFixture {
protected:
    // The static_cast is unchecked, so T and classId must name the same class. An unknown name
    // gives null, and so does a template whose castToClass answers null for that class, which is
    // why the tests assert the result first.
    template <class T>
    T* kind(const std::string& name, int classId)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<T*>(t->castToClass(classId)) : nullptr;
    }
    // Creates an object from the named template and enters it in made, so that made.back() is the
    // object behind the newest Item. The void* from queryInterface is first cast to IItem, the
    // type that was asked for, and only then down to Item; casting directly to Item could give a
    // wrong address.
    Item* makeItem(const std::string& name)
    {
        world::IObject* object = objects->createObject(templates->findTemplate(name), 0, nullptr);
        made.push_back(object);
        return object ? static_cast<Item*>(static_cast<world::IItem*>(object->queryInterface(world::kIdItem)))
                      : nullptr;
    }
    void TearDown() override
    {
        // The items go through the object manager before the base fixture's own teardown runs.
        for (world::IObject* object : made)
            objects->deleteObject(object);
        SoldierFixture::TearDown();
    }
    // Objects in creation order: made[0] is a test's first item. TearDown deletes them, so a test
    // must not delete an entry itself.
    std::vector<world::IObject*> made;
};

TEST_F(ItemTest, FreshItemTemplateAndItemHaveTheirDefaultsAndInterfaces)
{
    run("ObjectTemplate.create Item knife");
    ItemTemplate* t = kind<ItemTemplate>("knife", game::kClassIdItemTemplate);
    ASSERT_NE(t, nullptr);
    // The literal pins the number behind the constant, so a changed class id fails here even
    // though the code would still compile.
    EXPECT_EQ(t->getClassId(), 38034);
    EXPECT_NE(t->castToClass(world::kClassIdBundleTemplate), nullptr);
    // Items and item containers are separate kinds; neither casts to the other, although both
    // answer the item template interface.
    EXPECT_EQ(t->castToClass(game::kClassIdItemContainerTemplate), nullptr);
    auto* itemTemplate = static_cast<game::IItemTemplate*>(t->queryInterface(game::kIdItemTemplate));
    ASSERT_EQ(itemTemplate, static_cast<game::IItemTemplate*>(t));
    EXPECT_NE(t->queryInterface(world::kIdBundleTemplate), nullptr);
    // -1 stands for "not set" in the index, the second value and the team alike.
    EXPECT_EQ(itemTemplate->getItemIndex(), -1);
    EXPECT_EQ(itemTemplate->getSecondItemValue(), -1);
    EXPECT_EQ(t->getTeam(), -1);
    EXPECT_FALSE(t->getTeamChangeAllowed());

    Item* item = makeItem("knife");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getHolderIndex(), -1);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->getItemTeam(), -1);
    EXPECT_EQ(item->getSecondItemValue(), -1);
    EXPECT_FALSE(item->isKit());
    // made[0] is the object behind the knife just created.
    EXPECT_NE(made[0]->queryInterface(world::kIdConsoleSaveable), nullptr);

    // The template's values at creation go into the item.
    itemTemplate->setSecondItemValue(7);
    // Both values change after the first knife exists, so only an item made from here on is
    // expected to carry 7 and 2.
    t->setTeam(2);
    Item* second = makeItem("knife");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getSecondItemValue(), 7);
    EXPECT_EQ(second->getItemTeam(), 2);
}

TEST_F(ItemTest, AttachAndDetachGoThroughTheHolder)
{
    run("ObjectTemplate.create Item knife");
    ItemTemplate* t = kind<ItemTemplate>("knife", game::kClassIdItemTemplate);
    ASSERT_NE(t, nullptr);
    // The player's number, 5, is what an attached item must report as its holder index.
    worldtest::NeutralPlayer player("p", 5);
    // The second round uses the unset index: -1 must reach the holder unchanged, just as 2 does,
    // and must not stop the attach.
    for (int itemIndex : {2, -1}) {
        SCOPED_TRACE(itemIndex);
        // Set before the item is made, so the test holds whether the index is read at creation or
        // at attach.
        t->setItemIndex(itemIndex);
        Item* item = makeItem("knife");
        ASSERT_NE(item, nullptr);
        auto* holder = new RecordingHolder();
        // Attaching does two things: the item takes the player's index, and the holder gets the
        // item's object together with the template's item index. The holder is found through its
        // item container interface.
        item->attach(&player, holder);
        EXPECT_EQ(item->getHolderIndex(), 5);
        ASSERT_EQ(holder->added.size(), 1u);
        EXPECT_EQ(holder->added[0].first, made.back());
        EXPECT_EQ(holder->added[0].second, itemIndex);
        // Detaching undoes both: the index returns to -1 and the holder is asked once to remove
        // this very object.
        item->detach(&player, holder);
        EXPECT_EQ(item->getHolderIndex(), -1);
        EXPECT_EQ(holder->removed, std::vector<std::uint32_t>{made.back()->getObjectId()});
        // The holder was made with new and not by the object manager, so it is not in made and has
        // to be destroyed by hand.
        holder->destroy(true);
    }
    // Without a holder object only the index changes.
    Item* loose = makeItem("knife");
    loose->attach(&player, nullptr);
    EXPECT_EQ(loose->getHolderIndex(), 5);
    // Detach needs no player either: the index goes back to -1 even with two null arguments.
    loose->detach(nullptr, nullptr);
    EXPECT_EQ(loose->getHolderIndex(), -1);
}

TEST_F(ItemTest, EnableAndDisableSwitchTheDisabledFlagOnlyOnChange)
{
    run("ObjectTemplate.create Item knife");
    Item* item = makeItem("knife");
    ASSERT_NE(item, nullptr);
    world::IObject* object = made[0];
    // The return value tells whether the state changed, so enabling a fresh item answers false.
    EXPECT_FALSE(item->enable()) << "an item starts enabled";
    EXPECT_EQ(object->getFlags() & world::OFIsDisabled, 0u);
    item->disable();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_NE(object->getFlags() & world::OFIsDisabled, 0u);
    // Disabling is not counted: after two calls a single enable() below brings the item back and
    // clears the flag.
    item->disable();
    EXPECT_NE(object->getFlags() & world::OFIsDisabled, 0u);
    EXPECT_TRUE(item->enable());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(object->getFlags() & world::OFIsDisabled, 0u);
}

TEST_F(ItemTest, TeamChangesOnlyWhileTheTemplateAllowsThem)
{
    // The second line works on the template the first one created, which becomes the active one.
    run("ObjectTemplate.create Item knife\nObjectTemplate.team 1");
    ItemTemplate* t = kind<ItemTemplate>("knife", game::kClassIdItemTemplate);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(line("ObjectTemplate.team"), "1");
    Item* item = makeItem("knife");
    ASSERT_NE(item, nullptr);
    // The item took team 1 from its template at creation. With the flag false, this call is
    // dropped silently and 1 stays.
    item->setItemTeam(2);
    EXPECT_EQ(item->getItemTeam(), 1) << "the flag starts false";
    // The flag is set on the template after the item was made and still takes effect, so the item
    // asks its template on each change and keeps no copy.
    t->setTeamChangeAllowed(true);
    item->setItemTeam(2);
    EXPECT_EQ(item->getItemTeam(), 2);
}

TEST_F(ItemTest, ItemContainerCommandsFillTheUnlockRecord)
{
    run("ObjectTemplate.create ItemContainer unlock");
    ItemContainerTemplate* t = kind<ItemContainerTemplate>("unlock", game::kClassIdItemContainerTemplate);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->castToClass(game::kClassIdItemTemplate), nullptr);
    // The interface is answered although the cast to the item template class is null, so code
    // holding an IItemTemplate must not assume an ItemTemplate behind it.
    EXPECT_EQ(t->queryInterface(game::kIdItemTemplate), static_cast<void*>(static_cast<game::IItemTemplate*>(t)));
    EXPECT_EQ(line("ObjectTemplate.unlockBranch"), "UB_First");
    EXPECT_EQ(line("ObjectTemplate.team 3"), "Unknown object or method!") << "team is the item template's";

    // The branch parser takes the four names exactly; other text is UB_First.
    struct {
        // What the console line carries; stored is the number expected in the template, and read
        // is the name expected back.
        const char* text;
        int stored;
        const char* read;
    } branches[] = {{"UB_SquadLeader", 3, "UB_SquadLeader"}, {"UB_Player", 2, "UB_Player"},
                    {"ub_player", 0, "UB_First"}, {"UB_Second", 1, "UB_Second"}, {"7", 0, "UB_First"}};
    // The order of the rows matters. "ub_player" comes after a stored 2 and "7" after a stored 1,
    // so both show that unknown text overwrites the old branch with 0 and does not leave it alone.
    // They also show that case counts and that digits are not taken as a number.
    for (const auto& c : branches) {
        run(std::string("ObjectTemplate.unlockBranch ") + c.text);
        EXPECT_EQ(t->m_unlockBranch, c.stored) << c.text;
        EXPECT_EQ(line("ObjectTemplate.unlockBranch"), c.read) << c.text;
    }

    // The same name is given twice on purpose: replaceItem appends and does not filter duplicates,
    // so the list ends as knife, knife.
    run("ObjectTemplate.unlockLevel 4\nObjectTemplate.replaceItem knife\nObjectTemplate.replaceItem knife\n"
        "ObjectTemplate.replaceWithoutEquip 1\nObjectTemplate.isFirearmReplacement 1\n"
        "ObjectTemplate.firearmReplacement rifle\nObjectTemplate.isDogtagReplacement 1");
    EXPECT_EQ(t->m_unlockLevel, 4);
    EXPECT_EQ(t->getReplaceItems(), (std::vector<std::string>{"knife", "knife"}));
    EXPECT_TRUE(t->m_replaceWithoutEquip);
    EXPECT_TRUE(t->m_isFirearmReplacement);
    EXPECT_EQ(t->m_firearmReplacement, "rifle");
    EXPECT_TRUE(t->m_isDogtagReplacement);
    // No line above sets this flag, so it shows that the neighbouring replacement commands leave
    // it alone.
    EXPECT_FALSE(t->m_isRetailReplacement);
    EXPECT_EQ(line("ObjectTemplate.replaceItem"), "Property is only setable!") << "it has no get";

    // Its objects are plain bundles, not items.
    world::IObject* object = objects->createObject(t, 0, nullptr);
    // This object is not made through makeItem, so the test deletes it itself.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->queryInterface(world::kIdItem), nullptr);
    objects->deleteObject(object);

    // An item template does not reach the container's commands.
    run("ObjectTemplate.create Item knife");
    // The knife is now the active template, and the command is refused because of its kind, not
    // because the command is missing.
    EXPECT_EQ(line("ObjectTemplate.unlockLevel"), "Unknown object or method!");
}

TEST_F(ItemTest, SavesWriteNoItemLines)
{
    run("ObjectTemplate.create Item knife\nObjectTemplate.team 2\n"
        "ObjectTemplate.create ItemContainer box\nObjectTemplate.unlockLevel 3\n"
        "ObjectTemplate.unlockBranch UB_Second\nObjectTemplate.replaceItem knife");
    const std::string item = save("knife");
    const std::string container = save("box");
    // The fragments cover whole groups of commands: "unlock" matches unlockLevel and unlockBranch,
    // "replace" matches replaceItem. "knife" is checked only in the container's text, where it
    // could come from replaceItem; in the item's own text it may be the template's name.
    for (const char* name : {"team", "unlock", "replace", "Replacement", "knife"}) {
        if (std::string(name) != "knife") {
            EXPECT_EQ(item.find(name), std::string::npos) << item;
        }
        EXPECT_EQ(container.find(name), std::string::npos) << container;
    }
    // Read back on a fresh manager: the defaults.
    templates->deleteTemplates(false);
    // The create lines are written out here so that each saved text runs on the right active
    // template. Joining them like this needs the item's text to be empty or to end in a newline.
    run("ObjectTemplate.create Item knife\n" + item + "ObjectTemplate.create ItemContainer box\n" + container);
    ItemTemplate* t = kind<ItemTemplate>("knife", game::kClassIdItemTemplate);
    ItemContainerTemplate* c = kind<ItemContainerTemplate>("box", game::kClassIdItemContainerTemplate);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(c, nullptr);
    // The team was 2 and the level 3 before the save; defaults here prove that nothing carried
    // them over.
    EXPECT_EQ(t->getTeam(), -1);
    EXPECT_EQ(c->m_unlockLevel, 0);
    EXPECT_EQ(c->m_unlockBranch, 0);
    EXPECT_TRUE(c->getReplaceItems().empty());
}

// A spawner stand-in: an object of a template of class 38049 answering the
// spawner interface.
class StandInSpawner final : public worldtest::CountingObject, public game::IObjectSpawner {
public:
    // Unlike the recording holder, the spawner needs a real template, since its class is part of
    // what makes it a spawner.
    explicit StandInSpawner(world::IObjectTemplate* t) : CountingObject(t) {}
    void* queryInterface(int id) override
    {
        return id == game::kIdObjectSpawner ? static_cast<game::IObjectSpawner*>(this)
                                            : CountingObject::queryInterface(id);
    }
    void setTeam(int value) override { team = value; }
    int getTeam() override { return team; }
    void setIsActive(bool) override {}
    void reset() override {}
    bool getIsActive() override { return true; }
    // Only a different id counts as a change. From -1, the first 4 raises the counter to 1 and a
    // second 4 leaves it there.
    void setControlPointId(int id) override
    {
        if (id != controlPointId)
            controlPointId = id, ++controlPointChanges;
    }
    int getControlPointId() override { return controlPointId; }
    // Writes both teams, while setTeam leaves startTeam alone. A startTeam of 2 in the test
    // therefore proves that setVisibleTeam came through this method.
    void setStartTeam(int value) override { team = startTeam = value; }
    int getStartTeam() override { return startTeam; }
    void setSpawnOffset(const math::Vec3&) override {}
    math::Vec3 getSpawnOffset() override { return math::Vec3(); }
    void dropToGround(world::IObject*) override {}

    int team = 0;
    int startTeam = 0;
    int controlPointId = -1;
    int controlPointChanges = 0;
};

// Walks through three states: no active object, an active object of another kind, and an active
// spawner. Only the last may reach the commands; the others get the console's answer for an
// unknown method.
TEST_F(ItemTest, ObjectCommandsAreActiveOnlyOnAnActiveSpawner)
{
    const char* unknown = "Unknown object or method!";
    EXPECT_EQ(line("Object.getVisibleTeam"), unknown) << "no active object";
    run("ObjectTemplate.create SimpleObject rock\nObject.create rock");
    ASSERT_NE(objects->getActiveObject(), nullptr);
    EXPECT_EQ(line("Object.getVisibleTeam"), unknown) << "not a spawner";
    EXPECT_EQ(line("Object.setVisibleTeam 2"), unknown);

    // Template and spawner are made by hand, outside the managers, so the test owns both and must
    // release them.
    auto* spawnerTemplate = new worldtest::TestTemplate("spawner", game::kClassIdObjectSpawnerTemplate);
    auto* spawner = new StandInSpawner(spawnerTemplate);
    objects->setActiveObject(spawner);
    run("Object.setVisibleTeam 2\nObject.setControlPointId 4\nObject.setControlPointId 4");
    EXPECT_EQ(spawner->startTeam, 2);
    EXPECT_EQ(line("Object.getVisibleTeam"), "2");
    EXPECT_EQ(spawner->controlPointId, 4);
    EXPECT_EQ(spawner->controlPointChanges, 1);
    // The manager must let go of the spawner before it is destroyed, or it would keep a pointer to
    // a dead object. The template goes last because the spawner was built on it.
    objects->setActiveObject(nullptr);
    spawner->destroy(true);
    spawnerTemplate->release();
}

TEST(ItemCommandRegistration, ObjectAndRendererComeFirstThenTheSoldierThenTheseTemplates)
{
    // This test has no fixture, so it makes sure itself that the list is built.
    game::runWorldTemplateRegistrations();
    std::vector<std::string> names;
    for (io::IConsoleMethod* m : game::worldTemplateCommandList())
        names.push_back(std::string(m->getObjectName()) + "." + m->getName());
    const std::vector<std::string> expectedHead = {"object.setControlPointId", "object.setVisibleTeam",
                                                   "object.getVisibleTeam", "objectTemplate.skeleton1P"};
    // Guards the indexing below, whose highest index is 3 + 15 + 15 = 33. The test is for at least
    // 34, so commands added at the end do not break it.
    ASSERT_GE(names.size(), 15u + 3u + 16u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4), expectedHead);
    // Three object commands take 0 to 2 and skeleton1P is at 3, so index 17 is the fifteenth and
    // last of the soldier's block.
    EXPECT_EQ(names[3 + 14], "objectTemplate.ragdollLandedDelay");
    const std::vector<std::string> expectedTail = {
        "skeleton",         "animationSystem1P",          "animationSystem3P",    "antenna.skeleton",
        "antenna.maxSwayAngle", "antenna.stiffness",      "antenna.damping",      "antenna.accelerationFactor",
        "team",             "unlockLevel",                "unlockBranch",         "replaceItem",
        "replaceWithoutEquip", "isFirearmReplacement",    "firearmReplacement",   "isDogtagReplacement"};
    // The tail starts right after that block: entry 0, skeleton, is at 18, and team, entry 8, is
    // at 26. A command inserted earlier shifts them all.
    for (std::size_t i = 0; i < expectedTail.size(); ++i)
        EXPECT_EQ(names[3 + 15 + i], "objectTemplate." + expectedTail[i]) << i;
}

} // namespace
