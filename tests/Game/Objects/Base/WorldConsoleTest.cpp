// The world console commands (Object.*, ObjectTemplate.*, ObjectManager.*,
// WindManager.*) through the console, with the world modules initialised as
// the program does and the engine's template kinds.

#include "TemplateTestSupport.h"

#include "Core/StringUtils.h"
#include "IO/Console/ConsoleTypes.h"
#include "Game/Objects/Base/SimpleObject.h"

#include <algorithm>

using namespace world;

namespace {

// Adds lookups to the template fixture: the active object, and registered commands by name. The
// two command lookups treat case differently, which matters when choosing between them.
class WorldConsoleTest : public templatetest::TemplateFixture {
protected:
    IObject* active() { return objects->getActiveObject(); }
    int count(const std::string& key)
    {
        // The comparison is exact, case included, so "Object.x" and "object.x" are counted apart.
        // Tests use this to check the spelling under which a command was stored.
        int n = 0;
        for (io::IConsoleMethod* m : registry.getMethodList())
            if (std::string(m->getObjectName()) + "." + m->getName() == key)
                ++n;
        return n;
    }
    // The first command of that key, active or not.
    io::IConsoleMethod* find(const std::string& object, const std::string& name)
    {
        // Only the object part ignores case; the method name must match exactly. Asking for
        // "Object" therefore also finds commands stored under "object". Null comes back when
        // nothing matches.
        for (io::IConsoleMethod* m : registry.getMethodList())
            if (core::compareNoCase(m->getObjectName(), object.c_str()) == 0 && name == m->getName())
                return m;
        return nullptr;
    }
};

// Follows a content script from templates to placed objects and back to deletion; the later steps
// rely on the names and the active object left by the earlier ones.
TEST_F(WorldConsoleTest, ContentScriptCreatesListsPlacesAndDeletes)
{
    // Each create prints a 16-character handle and a newline, so 3 x 17 = 51 characters are
    // skipped to reach the first list. The filter matches the start of a name without regard to
    // case, so CRATE finds both crate and Crate_small. A filter that matches nothing prints
    // nothing, not even an empty line.
    EXPECT_EQ(run("ObjectTemplate.create SimpleObject crate\n"
                  "ObjectTemplate.create Bundle house\n"
                  "ObjectTemplate.create SimpleObject Crate_small\n"
                  "ObjectTemplate.list\n"
                  "ObjectTemplate.list CRATE\n"
                  "ObjectTemplate.list crate\n"
                  "ObjectTemplate.list nothing\n"
                  "ObjectTemplate.listTemplateClasses\n")
                  .substr(3 * 17),
              "crate\nhouse\nCrate_small\n\n"
              "crate\nCrate_small\n\n"
              "crate\nCrate_small\n\n"
              "Bundle\nCamera\nEntryPoint\nRotationalBundle\nSimpleObject\nFreeCamera\nOverheadCamera\nLookAtObject\n"
              "LightSource\nDynamicBundle\n\n");

    // Placed with position and rotation: saveable, active, its template the
    // active template.
    line("ObjectTemplate.active house");
    // House was made active just before, so finding crate active afterwards proves that
    // Object.create switched the template.
    const std::string created = line("Object.create crate 10/2/-5 30/0/0");
    IObject* crate = active();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(created, "id" + std::to_string(crate->getObjectId()));
    EXPECT_TRUE(crate->getFlags() & OFIsSaveable);
    EXPECT_EQ(line("ObjectTemplate.active"), "crate");
    // The 30 degree turn is about the y axis: cos 30 = 0.866025 stands on the diagonal and sin 30
    // = 0.5 off it, with opposite signs. The position fills the last row.
    EXPECT_EQ(run("Object.name crate_1\n"
                  "Object.active\n"
                  "Object.absolutePosition\n"
                  "Object.rotation\n"
                  "Object.absoluteTransformation\n"),
              "crate_1\n10/2/-5\n30/0/0\n[0.866025/0/-0.5/0][0/1/0/0][0.5/0/0.866025/0][10/2/-5/1]\n")
        << "the angles come back from the matrix (a zero may come back as -0)";

    // The active template is used when no template is named.
    line("ObjectTemplate.active house");
    const std::string houseText = line("Object.create");
    IObject* house = active();
    EXPECT_EQ(houseText, "id" + std::to_string(house->getObjectId()));
    EXPECT_EQ(house->getTemplate(), templates->findTemplate("house"));
    EXPECT_EQ(line("Object.absoluteTransformation [1/0/0/0][0/1/0/0][0/0/1/0][5/6/7/1]"), "");
    EXPECT_EQ(line("Object.absolutePosition"), "5/6/7");
    EXPECT_EQ(line("Object.absoluteTransformation"), "[1/0/0/0][0/1/0/0][0/0/1/0][5/6/7/1]");
    line("Object.absoluteTransformation nonsense");
    EXPECT_EQ(line("Object.absolutePosition"), "5/6/7") << "a matrix that does not parse changes nothing";

    // Object.list: one line per placed object with a template.
    const std::string list = line("Object.list");
    // Each entry ends with a newline, so counting newlines counts objects: crate and house.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);
    EXPECT_EQ(line("Object.active crate_1"), "");
    EXPECT_EQ(active(), crate);
    EXPECT_EQ(line("Object.template").size(), 16u);

    // Deleting a template takes its placed objects with it.
    line("ObjectTemplate.active crate");
    // Without a name the command deletes the active template, which is why crate is selected
    // first.
    line("ObjectTemplate.delete");
    EXPECT_EQ(line("ObjectTemplate.active"), "NoObjectTemplate");
    EXPECT_EQ(templates->findTemplate("crate"), nullptr);
    // A step of zero seconds lets the object manager run before the list is read again; only the
    // house is left in it.
    objects->update(0.0f, 0, 3);
    const std::string after = line("Object.list");
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1);
    EXPECT_EQ(line("Object.active crate_1"), "");
    // Selecting a name that no longer exists printed nothing, but it did clear the active object.
    EXPECT_EQ(line("Object.active"), "NoObject");
    EXPECT_EQ(line("ObjectTemplate.list"), "house\nCrate_small\n");
}

TEST_F(WorldConsoleTest, ADeletedTemplateNeverBecomesActiveThroughItsObject)
{
    // Not in the grid: deleting the template leaves the object alive.
    run("ObjectTemplate.create SimpleObject lamp\nObjectTemplate.createNotInGrid 1\n"
        "Object.create lamp\nObject.name lamp_1\nObjectTemplate.delete lamp\n");
    // The object itself can still be selected by name, yet selecting it must not bring its deleted
    // template back as the active one.
    EXPECT_EQ(line("Object.active lamp_1"), "");
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(line("ObjectTemplate.active"), "NoObjectTemplate");
    // Asking for the active template has an answer even when there is none, but a property of it
    // does not, so the command counts as unknown.
    EXPECT_EQ(line("ObjectTemplate.name"), "Unknown object or method!");
    // The object goes; nothing the console reaches refers to its template.
    active()->destroy(true);
    objects->update(0.0f, 0, 3);
    EXPECT_EQ(line("ObjectTemplate.active"), "NoObjectTemplate");
    EXPECT_EQ(line("ObjectTemplate.mass"), "Unknown object or method!");
}

TEST_F(WorldConsoleTest, CreateAndSelectWithoutTemplates)
{
    // With neither a named nor an active template there is nothing to create from, and the same
    // text answers a name that is not found.
    EXPECT_EQ(line("Object.create"), "NoObject");
    EXPECT_EQ(line("Object.create nosuch 1/2/3"), "NoObject");
    EXPECT_EQ(active(), nullptr);
    EXPECT_EQ(line("Object.forceStart"), "") << "no object: nothing happens";
    // Unlike forceStart, which runs and does nothing, a property command needs an active object to
    // be found at all.
    EXPECT_EQ(line("Object.name"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.name"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.createInvisible"), "Unknown object or method!");

    // An object made by class has no template: Object.active leaves the
    // active object as it was.
    line("ObjectTemplate.create SimpleObject rock");
    line("Object.create rock");
    IObject* rock = active();
    auto* loose = new worldtest::CountingObject(nullptr);
    loose->initialize();
    loose->setName("loose");
    line("Object.active loose");
    EXPECT_EQ(active(), rock);
    // The name given selects the target here, so loose receives both calls although rock is still
    // the active object.
    line("Object.forceStart loose");
    line("Object.forceStop loose");
    // The order matters as well as the values: the start was sent before the stop.
    EXPECT_EQ(loose->events, (std::vector<int>{64, 65}));
    // An unknown name clears the active object, whereas a known object without a template left it
    // untouched above.
    line("Object.active nobody");
    EXPECT_EQ(active(), nullptr);
    loose->destroy(true);
}

TEST_F(WorldConsoleTest, FlagsOfTheActiveObjectAndItsTree)
{
    line("ObjectTemplate.create SimpleObject part");
    line("Object.create part");
    IObject* root = active();
    line("Object.create part");
    IObject* child = active();
    root->addChild(child);
    // Creating the child made it the active object, so the root has to be selected again. Neither
    // object was named, and the text "id" plus the object's number serves in place of a name.
    line("Object.active id" + std::to_string(root->getObjectId()));
    ASSERT_EQ(active(), root);

    EXPECT_EQ(line("Object.isVisible"), "1");
    line("Object.isVisible 0");
    EXPECT_FALSE(root->getFlags() & OFIsVisible);
    EXPECT_TRUE(child->getFlags() & OFIsVisible) << "the object alone";
    line("Object.isVisible 1");
    line("Object.setIsVisibleRecursive 0");
    EXPECT_FALSE(root->getFlags() & OFIsVisible);
    EXPECT_FALSE(child->getFlags() & OFIsVisible);
    // The check is on the child, which only the recursive form reaches from the active root.
    line("Object.setIsInTweakModeRecursive 1");
    EXPECT_TRUE(child->getFlags() & OFIsInTweakMode);
    line("Object.isSaveable 0");
    EXPECT_EQ(line("Object.isSaveable"), "0");

    // Template flags: one bit each.
    line("ObjectTemplate.active part");
    // Comparing whole flag words against this starting value shows that no other bit changed,
    // which testing the one bit alone would miss.
    const std::uint32_t before = templates->findTemplate("part")->getFlags();
    line("ObjectTemplate.createInvisible 1");
    EXPECT_EQ(line("ObjectTemplate.createInvisible"), "1");
    EXPECT_EQ(templates->findTemplate("part")->getFlags(), before | TFCreateInvisible);
    line("ObjectTemplate.createInvisible 0");
    // Masking the bit out, rather than expecting the starting value, holds even if the template
    // began with the flag set.
    EXPECT_EQ(templates->findTemplate("part")->getFlags(), before & ~std::uint32_t(TFCreateInvisible));
    // Setting this one to 1 still reads back as 0, unlike forcePreCacheObject below.
    line("ObjectTemplate.preCacheObject 1");
    EXPECT_EQ(line("ObjectTemplate.preCacheObject"), "0");
    line("ObjectTemplate.forcePreCacheObject 1");
    EXPECT_EQ(line("ObjectTemplate.forcePreCacheObject"), "1");
    line("ObjectTemplate.cullRadiusScale 3");
    EXPECT_EQ(line("ObjectTemplate.cullRadiusScale"), "3");
}

TEST_F(WorldConsoleTest, GlowOnlyOnSimpleObjectsAndCommandsWhoseClassesComeLater)
{
    line("ObjectTemplate.create SimpleObject lamp");
    line("Object.create lamp");
    // The cast is valid because lamp's template was created with the SimpleObject kind.
    auto* lamp = static_cast<SimpleObject*>(active());
    line("Object.glowFrequency 2.5");
    line("Object.glowType 3");
    line("Object.hasGlow 1");
    // The offset was never set, so -1 is its starting value.
    EXPECT_EQ(run("Object.glowFrequency\nObject.glowType\nObject.hasGlow\nObject.glowOffset\n"), "2.5\n3\n1\n-1\n");
    EXPECT_EQ(lamp->getGlowFrequency(), 2.5f);

    // Built from the same lamp template but of another class, so the refusal below depends on the
    // object's own class and not on its template.
    auto* plain = new worldtest::CountingObject(templates->findTemplate("lamp"));
    plain->initialize();
    objects->setActiveObject(plain);
    EXPECT_EQ(line("Object.glowType 5"), "Unknown object or method!") << "a plain object has no glow";
    EXPECT_EQ(line("Object.isVisible"), "1");

    // These commands are registered but have no target to act on. The wind ones, for example, work
    // only once g_windManager is set, and this fixture does not set it.
    for (const char* command : {"Object.direction", "Object.setAsSkyLight", "Object.togglePause",
                                "WindManager.globalWindSpeed", "WindManager.globalWindDirection 0/0/1"})
        EXPECT_EQ(line(command), "Unknown object or method!") << command;
    plain->destroy(true);
}

TEST_F(WorldConsoleTest, RangesDeltasAndTypeNames)
{
    std::pair<std::string, std::string> range;
    std::string delta;
    io::IConsoleMethod* position = find("Object", "absolutePosition");
    ASSERT_NE(position, nullptr);
    // The range comes back as two texts, lowest then highest, written like the command's own
    // argument.
    position->getRange(range);
    position->getDelta(delta);
    EXPECT_EQ(range.first, "-4096/-4096/-4096");
    EXPECT_EQ(range.second, "4096/4096/4096");
    EXPECT_EQ(delta, "0.001/0.001/0.001");
    find("Object", "rotationSecondary")->getRange(range);
    EXPECT_EQ(range.second, "360/360/360");
    io::IConsoleMethod* rotation = find("Object", "rotation");
    EXPECT_FALSE(rotation->hasRange());
    rotation->getDelta(delta);
    // A command without a step size reports this fixed text rather than an empty string.
    EXPECT_EQ(delta, "No Delta");

    // Ranges are reported, not enforced.
    line("ObjectTemplate.create SimpleObject far");
    // 5000 lies above the reported maximum of 4096 and -9000 below the minimum of -4096, yet both
    // are stored unchanged.
    line("Object.create far 5000/0/-9000");
    EXPECT_EQ(line("Object.absolutePosition"), "5000/0/-9000");

    io::IConsoleMethod* create = find("Object", "create");
    // Argument and return types may be stored under an alias, so they are resolved before being
    // compared with the console's names.
    EXPECT_EQ(registry.resolveTypeAlias(create->getArgumentType(0)), "objectTemplate");
    EXPECT_EQ(registry.resolveTypeAlias(create->getArgumentType(1)), "Vec3");
    EXPECT_EQ(registry.resolveTypeAlias(create->getReturnType()), "object");
    // Template, position and rotation are all optional, which is what allows a bare Object.create
    // to use the active template.
    EXPECT_EQ(create->getMinArguments(), 0);
    EXPECT_EQ(create->getMaxArguments(), 3);
    EXPECT_FALSE(create->isDynamic());
    // The names come back in their stored spelling, capitalised for one command and not for the
    // other; find() reaches both because it ignores that difference.
    EXPECT_STREQ(create->getObjectName(), "Object");
    EXPECT_STREQ(find("Object", "name")->getObjectName(), "object");
    EXPECT_EQ(find("ObjectTemplate", "saveInSeparateFile")->getCategory(), 11);
}

TEST_F(WorldConsoleTest, GridsFromScriptLinesStayBounded)
{
    // A huge grid is built to a bounded depth (unbounded, this line would
    // build billions of nodes); corners that are not finite are refused.
    EXPECT_EQ(line("Object.initGrid -1e30/-1e30 1e30/1e30 0 0/0/0"), "");
    EXPECT_EQ(line("Object.initGrid nan/0 inf/0 0 0/0/0"), "");
    // An ordinary object is placed after both grid commands to show that the object manager still
    // answers queries near it.
    line("ObjectTemplate.create SimpleObject marker");
    line("Object.create marker 12/0/-7");
    IObject* marker = active();
    objects->processCullerUpdates();
    ObjectList found;
    objects->querySphere(math::Vec3(12, 0, -7), 1.0f, found, nullptr, false);
    // Both queries are given the same list, and the check only asks that the marker is in it at
    // the end.
    objects->querySphereNoCollision(math::Vec3(12, 0, -7), 1.0f, found, nullptr);
    EXPECT_NE(std::find(found.begin(), found.end(), marker), found.end());
}

TEST_F(WorldConsoleTest, ModulesRegisterEachCommandOnceInListOrder)
{
    // Two entries may share one key, so a count above one is expected here and for networkableInfo
    // below.
    EXPECT_EQ(count("object.setIsInTweakModeRecursive"), 2);
    EXPECT_EQ(count("ObjectTemplate.networkableInfo"), 0) << "the world's own is stored as objectTemplate";
    EXPECT_EQ(count("objectTemplate.networkableInfo"), 2) << "the world's and the simple object's";
    // If deinit left its commands registered, the following init would add them again and the
    // counts below would be 2 instead of 1.
    for (core::IModule* m : modules) {
        m->deinit();
        m->init();
    }
    EXPECT_EQ(count("Object.create"), 1);
    EXPECT_EQ(count("Player.saveAll"), 1);
    EXPECT_EQ(count("windManager.globalWindSpeed"), 1);

    // The world scene list in its order: wind, object manager, object
    // properties, template manager, flags, players.
    std::vector<std::string> keys;
    for (io::IConsoleMethod* m : worldSceneCommandList())
        keys.push_back(std::string(m->getObjectName()) + "." + m->getName());
    // Block sizes add up to the starting indices checked below: 2, 2 + 2 = 4, 4 + 38 = 42, 42 + 5
    // = 47 and 47 + 12 = 59, with 59 + 10 = 69 commands in all. A command added to a block changes
    // its size here and shifts each index after it.
    ASSERT_EQ(keys.size(), 2u + 2u + 38u + 5u + 12u + 10u);
    EXPECT_EQ(keys[0], "windManager.globalWindSpeed");
    EXPECT_EQ(keys[2], "objectManager.drawStats");
    EXPECT_EQ(keys[4], "object.direction");
    // The last of the 38 object properties: 4 + 38 - 1 = 41.
    EXPECT_EQ(keys[41], "object.glowOffset");
    EXPECT_EQ(keys[42], "objectTemplate.writeBinary");
    EXPECT_EQ(keys[45], "ObjectTemplate.create");
    EXPECT_EQ(keys[47], "objectTemplate.saveInSeparateFile");
    EXPECT_EQ(keys[59], "Player.create");
    EXPECT_EQ(keys.back(), "player.setVehicleWithInputId");

    // Every type name the world's commands use is known to the console.
    for (const io::ConsoleMethodList* list : {&worldSceneCommandList(), &objectTemplateCommandList(),
                                               &worldEditCommandList()})
        for (io::IConsoleMethod* m : *list) {
            // A return type of "void" is accepted without a lookup; arguments get no such
            // exception.
            const std::string result = m->getReturnType();
            EXPECT_TRUE(result == "void" || io::findConsoleType(result)) << m->getName() << " gives " << result;
            // Running to the maximum count covers the optional arguments too.
            for (int i = 0; i < m->getMaxArguments(); ++i)
                EXPECT_NE(io::findConsoleType(m->getArgumentType(i)), nullptr) << m->getName() << " argument " << i;
        }
}

} // namespace
