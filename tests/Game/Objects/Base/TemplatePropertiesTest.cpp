// Property commands of the engine template kinds, run as script lines
// through the console against the real commands.

#include "TemplateTestSupport.h"

#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/PhysicsTypes.h"
#include "Game/Objects/Base/SimpleObject.h"

using namespace world;

namespace {

// Tests type script lines with run() and compare the text that comes back: a successful set prints
// nothing, a read prints the value and a line break. Lines act on the active template, which each
// create command changes.
class TemplatePropertiesTest : public templatetest::TemplateFixture {
protected:
    // The cast is not checked, so this is for use while a template of the simple object kind is
    // active.
    SimpleObjectTemplate* active()
    {
        return static_cast<SimpleObjectTemplate*>(templates->getActiveTemplate());
    }
};

TEST_F(TemplatePropertiesTest, ModuleRegistersItsKindsAndTypeNames)
{
    // The ids are written as numbers, so that a changed constant fails here.
    EXPECT_EQ(templates->getClassIdByTypeName("SimpleObject"), 38014);
    EXPECT_EQ(templates->getClassIdByTypeName("Bundle"), 38001);
    EXPECT_EQ(templates->getClassIdByTypeName("DynamicBundle"), 40001);
    EXPECT_EQ(templates->getTemplateTypeName(38014), "SimpleObject");
    std::string name;
    EXPECT_TRUE(classes->getClassName(40001, name));
    EXPECT_EQ(name, "vosk.zum.world.ObjectTemplate.DynamicBundle");
    // Creation answers with an address, here 16 zeros for null. No template became active, so the
    // following line finds no object to ask.
    EXPECT_EQ(run("ObjectTemplate.create Ik x\nObjectTemplate.name\n"), "0000000000000000\nUnknown object or method!\n")
        << "a type without a name creates nothing";
}

TEST_F(TemplatePropertiesTest, ContentScriptSetsAndReadsBack)
{
    // Nothing is active yet, so even a known property is refused.
    EXPECT_EQ(run("ObjectTemplate.mass\n"), "Unknown object or method!\n");
    run("ObjectTemplate.create SimpleObject crate\n");
    ASSERT_NE(active(), nullptr);
    // property, value set, value read back (clamped where the kind clamps).
    const struct {
        const char* property;
        const char* value;
        const char* expected;
    } cases[] = {
        {"mass", "50", "50"},
        {"cullRadiusScale", "2.5", "2.5"},
        {"networkableInfo", "CrateInfo", "CrateInfo"},
        {"geometry", "objects/crate", "objects/crate"},
        {"geometryPart", "3", "3"},
        {"collisionPart", "2", "2"},
        {"aiTemplate", "CrateAI", "CrateAI"},
        {"destroyableWindowsTemplate", "W", ""},
        {"hasGlow", "1", "1"},
        {"glowType", "4", "4"},
        {"anchor", "1/2/3", "1/2/3"},
        {"relativePositionOffset", "0.5/0/-1", "0.5/0/-1"},
        {"boneIndex", "7", "7"},
        {"hasMobilePhysics", "1", "1"},
        {"collisionGroups", "4294967295", "4294967295"},
        {"treeCollisionDiameter", "-1", "0"},
        {"physicsType", "7", "MechLegs"},
        {"physicsType", "-3", "None"},
        {"physicsType", "Mesh", "Mesh"},
        {"grip", "128", "PGFEngineDummyGrip"},
        {"grip", "256", "PGFNoGrip"},
        {"grip", "PGFDummyGrip", "PGFDummyGrip"},
        {"grip", "3", "PGFNoGrip"},
        {"grip", "c_PGFDummyGrip", "PGFDummyGrip"},
        {"grip", "c_PGFRollGrip", "PGFRollGrip"},
        {"dragModifier", "1/2/3", "1/2/3"},
        {"inertiaModifierForWreck", "3/3/3", "3/3/3"},
        {"isSleeping", "1", "1"},
        {"otherCollisionLod", "2", "2"},
        {"animatedUVRotation", "5", "1"},
        {"animatedUVTranslationMax", "0.25/0", "0.25/0"},
        {"rotateAsAnimatedUVObject", "wheel", "wheel"},
        {"teamSpecificVisibility", "2", "2"},
        {"material", "12", "12"},
        {"portalPassingPosition", "0/1/0", "0/1/0"},
    };
    // Every row acts on the same template, so a later row replaces an earlier one of the same
    // property. Some values change on the way: a diameter of -1 is raised to 0, physics type -3
    // becomes None, and a UV rotation of 5 becomes 1. The mass of 50 stays and is used again
    // further down.
    for (const auto& c : cases) {
        EXPECT_EQ(run(std::string("ObjectTemplate.") + c.property + " " + c.value + "\n"), "") << c.property;
        // An empty expected text means no output at all, not even a line break.
        EXPECT_EQ(run(std::string("ObjectTemplate.") + c.property + "\n"),
                  *c.expected ? std::string(c.expected) + "\n" : std::string())
            << c.property << " " << c.value;
    }
    EXPECT_EQ(active()->getAnchorPoint().x, 1.0f);

    // A second template takes the following lines.
    run("ObjectTemplate.create SimpleObject barrel\nObjectTemplate.mass 7\n");
    EXPECT_EQ(run("ObjectTemplate.name\n"), "barrel\n");
    // The 7 went to the barrel, so the crate still has the 50 from the table.
    EXPECT_EQ(static_cast<SimpleObjectTemplate*>(templates->findTemplate("crate"))->m_mass, 50.0f);
    // A value that does not parse stores the reader's default, never the
    // previous line's value.
    run("ObjectTemplate.mass heavy\n");
    // The barrel had 7 before the bad line, so 0 shows that the old value was replaced.
    EXPECT_EQ(run("ObjectTemplate.mass\n"), "0\n");
}

TEST_F(TemplatePropertiesTest, PhysicsSwitchesSetTheKind)
{
    run("ObjectTemplate.create SimpleObject p\n");
    run("ObjectTemplate.hasPointPhysics 1\n");
    EXPECT_EQ(active()->m_physicsType, PTPoint);
    run("ObjectTemplate.hasPointPhysics 0\n");
    // Clearing the last switch does not set the type back to None.
    EXPECT_EQ(active()->m_physicsType, PTPoint) << "no switch left: the kind stays";
    // Response physics is switched on first, so the order of the lines is not what decides.
    run("ObjectTemplate.hasResponsePhysics 1\nObjectTemplate.hasPointPhysics 1\n");
    EXPECT_EQ(active()->m_physicsType, PTPoint) << "point physics wins";
    // The command has no reading form; without a value it asks for its argument.
    EXPECT_EQ(run("ObjectTemplate.hasPointPhysics\n"), "Too few arguments, the min no of arguments is 1!\n");
}

TEST_F(TemplatePropertiesTest, KindsAndActiveSelection)
{
    run("ObjectTemplate.create SimpleObject rock\n");
    // Both properties belong to other kinds, so a plain simple object answers as if they did not
    // exist.
    EXPECT_EQ(run("ObjectTemplate.bundleSkeleton\n"), "Unknown object or method!\n");
    EXPECT_EQ(run("ObjectTemplate.respawnDelay\n"), "Unknown object or method!\n");
    run("ObjectTemplate.create DynamicBundle jeep\n");
    EXPECT_EQ(run("ObjectTemplate.respawnDelay\n"), "-1\n");
    // Neither switch was set by the script: the kind itself turns on mobile and collision physics.
    EXPECT_EQ(run("ObjectTemplate.hasMobilePhysics\n"), "1\n");
    EXPECT_EQ(run("ObjectTemplate.hasCollisionPhysics\n"), "1\n");
    run("ObjectTemplate.active rock\n");
    EXPECT_EQ(run("ObjectTemplate.active\n"), "rock\n");
    // The type name before the template's name matches no kind, and the template is found all the
    // same.
    run("ObjectTemplate.activeSafe Whatever jeep\n");
    EXPECT_EQ(run("ObjectTemplate.name\n"), "jeep\n");
    // An unknown name does not keep the old selection. It clears it, so the property line below
    // finds no object.
    run("ObjectTemplate.active nothing\n");
    EXPECT_EQ(run("ObjectTemplate.active\n"), "NoObjectTemplate\n");
    EXPECT_EQ(run("ObjectTemplate.cullRadiusScale\n"), "Unknown object or method!\n");
    // The text is 16 digits of address and a line break. The name is taken by a DynamicBundle, and
    // asking for another kind under it creates nothing new but makes the existing template active.
    EXPECT_EQ(run("ObjectTemplate.create SimpleObject jeep\n").size(), 17u) << "the existing template's address";
    EXPECT_EQ(templates->getActiveTemplate(), templates->findTemplate("jeep"));
}

TEST_F(TemplatePropertiesTest, MaterialMapAndItsCap)
{
    run("ObjectTemplate.create SimpleObject m\n");
    run("ObjectTemplate.mapMaterial 0 a 5\nObjectTemplate.mapMaterial 0 b 7\nObjectTemplate.mapMaterial 3 x 1\n");
    const auto& map = active()->materialMap();
    // Writing index 3 grows the list to four entries, leaving 1 and 2 empty.
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[0].name, "a");
    // The second line for index 0 replaced the id 5 by 7 but left the first name, "a", in place.
    EXPECT_EQ(map[0].id, 7);
    EXPECT_EQ(map[2].name, "");
    EXPECT_EQ(map[3].id, 1);
    EXPECT_EQ(run("ObjectTemplate.mapMaterial 0 a\n"), "Too few arguments, the min no of arguments is 3!\n");
    run("ObjectTemplate.mapMaterial 4000000000 huge 1\n");
    // An index of 4000000000 would ask for that many entries, so the line is dropped. The
    // reference taken above still shows the live list.
    EXPECT_EQ(map.size(), 4u) << "a growing index is capped";
}

TEST_F(TemplatePropertiesTest, GripReader)
{
    const struct {
        const char* text;
        int value;
        bool ok;
    } cases[] = {{"2", 2, true},       {"PGFContactGrip", 2, true}, {"c_PGFContactGrip", 2, true},
                 {"0", 1, true},       {"3", 1, true},              {"1000", 1, false},
                 {"pgfrollgrip", 1, false}};
    for (const auto& c : cases) {
        // Starts at 0, which no row expects, so the reader is seen to store a value even when it
        // fails. Numbers such as 0 and 3 are accepted but stored as 1, while 1000 and the
        // lower-case name are refused and also leave 1. The prefix "c_" makes no difference.
        int value = 0;
        EXPECT_EQ(readPhysicsGrip(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(TemplatePropertiesTest, ObjectsTakeTheTemplateSettings)
{
    run("ObjectTemplate.create SimpleObject lamp\nObjectTemplate.hasGlow 1\nObjectTemplate.glowType 4\n"
        "ObjectTemplate.glowFrequency 1\nObjectTemplate.glowOffset 0\nObjectTemplate.animatedUVRotation 1\n");
    // The settings are given before the object is made, so its flags and UV state come from the
    // template at creation.
    auto* object = static_cast<SimpleObject*>(active()->createObject());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->getFlags() & OFHasUpdate);
    EXPECT_TRUE(object->getFlags() & OFHasVisualUpdate);
    EXPECT_NE(object->getAnimatedUVState(), nullptr);
    // sin(t * 6.283) above 0.8 near a quarter turn, not at zero.
    EXPECT_TRUE(object->isGlowing(0.25));
    EXPECT_FALSE(object->isGlowing(0.0));
    object->setGlowOffset(0.25f);
    // The object's own offset of 0.25 moves time 0 to where the glow was before.
    EXPECT_TRUE(object->isGlowing(0.0));
    object->setGlowOffset(-1.0f);
    EXPECT_FALSE(object->isGlowing(0.0)) << "-1 falls back to the template's offset";
    object->destroyQuietly();
}

TEST_F(TemplatePropertiesTest, UVWrapUsesARemainder)
{
    // 0.45 holds 0.2 twice and leaves 0.05. The negative offset is brought back into range by
    // adding the maximum: -0.05 + 0.2 = 0.15.
    EXPECT_NEAR(wrapUVOffset(0.45f, 0.2f), 0.05f, 1e-6f);
    EXPECT_NEAR(wrapUVOffset(-0.05f, 0.2f), 0.15f, 1e-6f);
    // A maximum of 0 has no remainder, so the answer is 0 and not NaN.
    EXPECT_EQ(wrapUVOffset(5.0f, 0.0f), 0.0f);
    // A tiny maximum ends at once, whatever the offset.
    const float w = wrapUVOffset(1.0e6f, 0.0005f);
    // The offset holds this maximum two billion times, so taking it off step by step would run
    // very long.
    EXPECT_GE(w, 0.0f);
    EXPECT_LT(w, 0.0005f);
    const float n = wrapUVOffset(3.0f, -0.5f);
    // With a negative maximum the range is mirrored: the result lies above -0.5 and up to 0.
    EXPECT_LE(n, 0.0f);
    EXPECT_GT(n, -0.5f);
}

} // namespace
