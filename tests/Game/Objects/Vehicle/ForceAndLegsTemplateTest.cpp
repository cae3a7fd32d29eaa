// The force object and mech legs templates through content script lines:
// class records in the part module's order, the command list's order after
// the wing's, the input clamp, the regulation-changed mark, the save
// conditions and a saved template reading back to the same save.

#include "VehiclePartTestSupport.h"

#include "Game/Objects/Vehicle/ForceObjectTemplate.h"
#include "Game/Objects/Vehicle/MechLegsTemplate.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks force object and mech legs templates by running script lines and looking at the typed
// template, the query answers and the saved text. The two kinds are tested together because their
// commands sit side by side in one list and share it with the wing, so a line's effect depends on
// which template is active. The save test compares against the save of a fresh template and then
// runs the saved text on another fresh one, expecting the same text again.
class ForceAndLegsTemplateTest : public vehicleparttest::VehiclePartFixture {
protected:
    // Null means either an unknown name or a template of another class, so a result is usable only
    // after the lookup and the class cast both succeed.
    game::ForceObjectTemplate* force(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<game::ForceObjectTemplate*>(t->castToClass(game::kClassIdForceObjectTemplate))
                 : nullptr;
    }
    game::MechLegsTemplate* legs(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<game::MechLegsTemplate*>(t->castToClass(game::kClassIdMechLegsTemplate)) : nullptr;
    }
};

TEST_F(ForceAndLegsTemplateTest, ClassRecordsFollowTheRotorAndCommandsFollowTheWing)
{
    std::string className;
    ASSERT_TRUE(classes->getClassName(38025, className));
    EXPECT_EQ(className, "vosk.zum.world.ObjectTemplate.ForceObject");
    ASSERT_TRUE(classes->getClassName(38018, className));
    EXPECT_EQ(className, "vosk.zum.world.ObjectTemplate.MechLegs");

    run("ObjectTemplate.create ForceObject fo");
    game::ForceObjectTemplate* fo = force("fo");
    ASSERT_NE(fo, nullptr);
    // The casts to 38014 and 37999 must give back the same pointer, while the bundle id 38001 is
    // refused. Mech legs, in contrast, do answer to the bundle id.
    EXPECT_EQ(fo->castToClass(38014), fo);
    EXPECT_EQ(fo->castToClass(37999), fo);
    EXPECT_EQ(fo->castToClass(38001), nullptr) << "not a bundle";
    run("ObjectTemplate.create MechLegs walker");
    EXPECT_NE(legs("walker"), nullptr);
    EXPECT_NE(legs("walker")->castToClass(38001), nullptr);

    std::vector<std::string> names;
    for (io::IConsoleMethod* m : game::vehiclePartCommandList())
        names.push_back(m->getName());
    // The name startDelay appears twice on purpose: names in this list need not be unique, and the
    // active template's kind decides which command answers.
    const std::vector<std::string> expected = {
        "startDelay", "length", "stepHeight", "spacing", "footWidth", "footLength", "testCount", "legEnableMask",
        "radius", "input", "force", "rotationalForce", "constantForce", "useAbsoluteDirection", "onlyWhenOccupied",
        "startDelay", "regulatePitch", "regulateRoll", "regulatePosX", "regulatePosY", "regulatePosZ",
        "targetPosition", "regulationTolerance", "keepUp", "destroyWhenTargetLost", "enableOnStartMessage",
        "relativeYCollisionGroupInverse", "positionToleranceXZ", "warningDistance", "destroyDistance",
        "stopRegulateWhenUnoccupied"};
    // Holds the position just after the wing's wingToRegulatorRatio. It stays 0 if that name is
    // not found, which the assertion after the loop catches before the range is built.
    std::size_t at = 0;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == "wingToRegulatorRatio")
            at = k + 1;
    ASSERT_GT(at, 0u);
    ASSERT_LE(at + expected.size(), names.size());
    EXPECT_EQ(std::vector<std::string>(names.begin() + at, names.begin() + at + expected.size()), expected);
    // The reader of the isCounterForce line comes after the lists.
    bool reader = false;
    // Only asks that isCounterForce comes somewhere behind the compared block, so further commands
    // may stand between them.
    for (std::size_t k = at + expected.size(); k < names.size(); ++k)
        reader = reader || names[k] == "isCounterForce";
    EXPECT_TRUE(reader);
}

// One script name can belong to several kinds, and a name the active kind lacks is answered as
// unknown.
TEST_F(ForceAndLegsTemplateTest, SharedNamesReachTheActiveKind)
{
    run("ObjectTemplate.create Wing wing\nObjectTemplate.startDelay 2");
    run("ObjectTemplate.create ForceObject fo\nObjectTemplate.startDelay 3");
    EXPECT_FLOAT_EQ(force("fo")->m_startDelay, 3.0f);
    run("ObjectTemplate.active wing");
    // Still 2 although the force object was given 3 through the same name, so the two values are
    // kept apart.
    EXPECT_EQ(line("ObjectTemplate.startDelay"), "2");
    EXPECT_EQ(line("ObjectTemplate.radius"), "Unknown object or method!");
    run("ObjectTemplate.create MechLegs walker\nObjectTemplate.radius 4");
    EXPECT_FLOAT_EQ(legs("walker")->getRadius(), 4.0f);
    EXPECT_EQ(line("ObjectTemplate.force"), "Unknown object or method!");
}

TEST_F(ForceAndLegsTemplateTest, InputClampsAndRegulateSettersMarkTheChange)
{
    run("ObjectTemplate.create ForceObject fo");
    game::ForceObjectTemplate* fo = force("fo");
    EXPECT_TRUE(fo->m_regulationChanged) << "a new template marks it";
    // Cleared by hand, since a new template starts with the mark set and the setter's effect would
    // not show.
    fo->m_regulationChanged = false;
    run("ObjectTemplate.regulatePosY 0/0");
    EXPECT_TRUE(fo->m_regulationChanged) << "also for the same value";
    run("ObjectTemplate.input PIThrottle");
    EXPECT_EQ(line("ObjectTemplate.input"), "PIThrottle");
    // The input is held to 0 through 64: 70 ends at 64, and the -3 set directly below ends at 0.
    run("ObjectTemplate.input 70");
    EXPECT_EQ(fo->getInput(), 64);
    fo->setInput(-3);
    EXPECT_EQ(fo->getInput(), 0);
    EXPECT_EQ(fo->getRegulation(1).y, 0.0f);
    run("ObjectTemplate.regulatePosZ 2/3");
    // Index 2 is the z axis and the pair is read in order, so "2/3" puts 3 in y.
    EXPECT_EQ(fo->getRegulation(2).y, 3.0f);
    // An index of 5 answers a zero pair rather than one of the pairs set above.
    EXPECT_EQ(fo->getRegulation(5).x, 0.0f);
}

TEST_F(ForceAndLegsTemplateTest, SavesWriteOnlyChangedValuesAndReadBack)
{
    // Each expected text holds just the lines beyond those of an untouched template. A pitch pair
    // of 0.00000005/0 counts as zero, and input 70 becomes 64, for which no line is written. The
    // save has its own fixed order: keepUp is entered before enableOnStartMessage but written
    // after destroyWhenTargetLost. A testCount of 5 leaves no line, whereas 7 does.
    const struct {
        const char* type;
        const char* lines;
        const char* expected;
    } cases[] = {
        {"ForceObject", "", ""},
        {"MechLegs", "", ""},
        {"ForceObject", "ObjectTemplate.regulatePitch 0.00000005/0\nObjectTemplate.input 70", ""},
        {"ForceObject",
         "ObjectTemplate.input PIThrottle\nObjectTemplate.force 200\nObjectTemplate.rotationalForce 0/1/0\n"
         "ObjectTemplate.constantForce 9.5\nObjectTemplate.isCounterForce 1\nObjectTemplate.useAbsoluteDirection 1\n"
         "ObjectTemplate.startDelay 1\nObjectTemplate.onlyWhenOccupied 1\nObjectTemplate.regulatePitch 1/0\n"
         "ObjectTemplate.regulatePosY 2/0.5\nObjectTemplate.targetPosition 0/30/0\nObjectTemplate.keepUp 1\n"
         "ObjectTemplate.enableOnStartMessage 1\nObjectTemplate.destroyWhenTargetLost 1\n"
         "ObjectTemplate.relativeYCollisionGroupInverse 1\nObjectTemplate.regulationTolerance 2\n"
         "ObjectTemplate.positionToleranceXZ 3\nObjectTemplate.warningDistance 100\n"
         "ObjectTemplate.destroyDistance 150\nObjectTemplate.stopRegulateWhenUnoccupied 1",
         "ObjectTemplate.input PIThrottle\nObjectTemplate.force 200\nObjectTemplate.rotationalForce 0/1/0\n"
         "ObjectTemplate.constantForce 9.5\nObjectTemplate.isCounterForce 1\nObjectTemplate.useAbsoluteDirection 1\n"
         "ObjectTemplate.startDelay 1\nObjectTemplate.onlyWhenOccupied 1\nObjectTemplate.regulatePitch 1/0\n"
         "ObjectTemplate.regulatePosY 2/0.5\nObjectTemplate.targetPosition 0/30/0\n"
         "ObjectTemplate.enableOnStartMessage 1\nObjectTemplate.destroyWhenTargetLost 1\nObjectTemplate.keepUp 1\n"
         "ObjectTemplate.relativeYCollisionGroupInverse 1\nObjectTemplate.regulationTolerance 2\n"
         "ObjectTemplate.positionToleranceXZ 3\nObjectTemplate.warningDistance 100\n"
         "ObjectTemplate.destroyDistance 150\nObjectTemplate.stopRegulateWhenUnoccupied 1\n"},
        // A constant force alone is kept too.
        {"ForceObject", "ObjectTemplate.constantForce -4", "ObjectTemplate.constantForce -4\n"},
        {"MechLegs", "ObjectTemplate.legEnableMask 5\nObjectTemplate.testCount 5",
         "ObjectTemplate.legEnableMask 5\n"},
        {"MechLegs",
         "ObjectTemplate.length 3\nObjectTemplate.spacing 2\nObjectTemplate.stepHeight 0.7\n"
         "ObjectTemplate.footWidth 0.6\nObjectTemplate.footLength 1.2\nObjectTemplate.testCount 7\n"
         "ObjectTemplate.radius 2",
         "ObjectTemplate.length 3\nObjectTemplate.spacing 2\nObjectTemplate.stepHeight 0.7\n"
         "ObjectTemplate.footWidth 0.6\nObjectTemplate.footLength 1.2\nObjectTemplate.testCount 7\n"
         "ObjectTemplate.radius 2\n"},
    };
    for (const auto& c : cases) {
        // A fresh template of the kind gives the base's lines.
        run(std::string("ObjectTemplate.create ") + c.type + " t");
        const std::string base = save("t");
        // Clears the registry so that the next create line starts from a fresh "t" with no values
        // carried over.
        templates->deleteTemplates(false);
        run(std::string("ObjectTemplate.create ") + c.type + " t\n" + c.lines);
        const std::string saved = save("t");
        // Exact equality also demands that the kind's own lines come after the base lines, with
        // nothing added in between.
        EXPECT_EQ(saved, base + c.expected) << c.lines;
        templates->deleteTemplates(false);
        run(std::string("ObjectTemplate.create ") + c.type + " t\n" + saved);
        // Saving the template built from the saved text must give the same text, which catches a
        // line that is written but not read back.
        EXPECT_EQ(save("t"), saved) << c.lines;
        templates->deleteTemplates(false);
    }
    run("ObjectTemplate.create ForceObject counter\nObjectTemplate.isCounterForce 1");
    // Looks at the member itself, because the table above compares text alone and does not show
    // where the value is stored.
    EXPECT_TRUE(force("counter")->m_isCounterForce);
}

} // namespace
