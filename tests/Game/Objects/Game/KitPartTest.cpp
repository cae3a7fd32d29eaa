// Kit parts: the template's kind and part name, the object's kit-item
// interface, and the bundle child lookup with an id out of range.

#include "SoldierTestSupport.h"

#include "DiagnosticReports.h"
#include "Game/Objects/Game/IKitItem.h"
#include "Game/Objects/Game/KitPartTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::KitPartTemplate;

class KitPartTest : public soldiertest::SoldierFixture {
protected:
    KitPartTemplate* kitPart(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<KitPartTemplate*>(t->castToClass(game::kClassIdKitPartTemplate)) : nullptr;
    }
};

TEST_F(KitPartTest, TemplateAndObjectAnswerTheirKindsAndTheKitItemInterface)
{
    run("ObjectTemplate.create KitPart vest");
    KitPartTemplate* t = kitPart("vest");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38051);
    EXPECT_EQ(t->castToClass(world::kClassIdBundleTemplate), t);
    EXPECT_EQ(t->castToClass(game::kClassIdAnimatedBundleTemplate), nullptr);
    EXPECT_EQ(t->getPartName(), "");
    EXPECT_EQ(t->getPartValueA(), -1);
    EXPECT_EQ(t->getPartValueB(), 1);
    EXPECT_TRUE(t->getPartValues().empty());

    // The name goes through the string-id table: one id per name.
    t->setPartName("armorVest");
    EXPECT_EQ(t->getPartName(), "armorVest");
    run("ObjectTemplate.create KitPart vest2");
    kitPart("vest2")->setPartName("armorVest");
    EXPECT_EQ(kitPart("vest2")->getPartNameId(), t->getPartNameId());
    kitPart("vest2")->setPartName("helmet");
    EXPECT_NE(kitPart("vest2")->getPartNameId(), t->getPartNameId());

    world::IObject* object = objects->createObject(t, 0, nullptr);
    ASSERT_NE(object, nullptr);
    auto* kitItem = static_cast<game::IKitItem*>(object->queryInterface(game::kIdKitItem));
    ASSERT_NE(kitItem, nullptr);
    EXPECT_EQ(kitItem->getKitItemObject(), object);
    EXPECT_NE(object->queryInterface(world::kIdConsoleSaveable), nullptr);
    objects->deleteObject(object);

    // A plain bundle is no kit item.
    run("ObjectTemplate.create Bundle crate");
    world::IObject* crate = objects->createObject(templates->findTemplate("crate"), 0, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->queryInterface(game::kIdKitItem), nullptr);
    objects->deleteObject(crate);
}

TEST_F(KitPartTest, ChildLookupAnswersNoEntryOutOfRange)
{
    run("ObjectTemplate.create SimpleObject a\nObjectTemplate.create SimpleObject b\n"
        "ObjectTemplate.create SimpleObject c\nObjectTemplate.create KitPart kit\n"
        "ObjectTemplate.addTemplate a\nObjectTemplate.addTemplate b\nObjectTemplate.addTemplate c");
    KitPartTemplate* t = kitPart("kit");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getTemplateCount(), 3);
    ASSERT_NE(t->getChildEntry(2), nullptr);
    EXPECT_EQ(t->getChildEntry(2)->templateName, "c");
    qvtest::expectDiagnostic("Child id out of range, kit");
    EXPECT_EQ(t->getChildEntry(3), nullptr);
    qvtest::expectDiagnostic("Child id out of range, kit");
    EXPECT_EQ(t->getChildEntry(-1), nullptr);
    // A console line with an id out of range names no child and is no fault.
    EXPECT_EQ(line("ObjectTemplate.setPosition 1/2/3 7"), "");
}

} // namespace
