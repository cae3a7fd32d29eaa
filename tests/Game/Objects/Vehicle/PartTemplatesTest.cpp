// The spring, floating bundle, wing, landing gear and rotor templates through
// content script lines: their class records and type names, the set rules
// of their commands, which commands each kind makes active, and their save
// lines read back.

#include "VehiclePartTestSupport.h"

#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/FloatingBundleTemplate.h"
#include "Game/Objects/Vehicle/LandingGearTemplate.h"
#include "Game/Objects/Vehicle/RotorTemplate.h"
#include "Game/Objects/Vehicle/SpringTemplate.h"
#include "Game/Objects/Vehicle/WingTemplate.h"

#include <gtest/gtest.h>

namespace {

// Feeds script lines to the templates and checks the result from two sides: the typed template's
// fields, and the text it saves. linesFrom cuts that text down to the part a kind adds itself, and
// expectRoundTrip then reads saved lines back, after which some tests look at the fields once
// more. Commands act on the template created last, so the order of the lines decides which
// template they change.
class PartTemplatesTest : public vehicleparttest::VehiclePartFixture {
protected:
    void TearDown() override
    {
        // The switch belongs to the process, not to a template, and the landing gear lines below
        // turn it on.
        game::landingGearDebugForceUp() = false;
        VehiclePartFixture::TearDown();
    }
    // T must be the type that belongs to classId, since the cast itself cannot check the pair. The
    // result is null when the name is unknown or when the template does not convert to that class.
    template <class T>
    T* part(const std::string& name, int classId)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<T*>(t->castToClass(classId)) : nullptr;
    }
    // The template's lines after the last base line that starts with the
    // given command.
    std::string linesFrom(const std::string& name, const std::string& first)
    {
        // Finds the first line whose command begins with `first` and returns everything from there
        // to the end. Comparing the result therefore also shows that no further line follows. An
        // empty string means the command was not saved.
        const std::string all = save(name);
        const std::size_t at = all.find("ObjectTemplate." + first);
        return at == std::string::npos ? std::string() : all.substr(at);
    }
};

TEST_F(PartTemplatesTest, ClassesTypeNamesAndSoundChildren)
{
    const struct {
        const char* type;
        int classId;
        int baseClassId;
        // How many children a template has right after it is created, before any addTemplate line.
        int soundChildren;
    } kinds[] = {
        {"FloatingBundle", 38008, world::kClassIdRotationalBundleTemplate, 1},
        {"Spring", 38017, world::kClassIdBundleTemplate, 1},
        {"Wing", 38019, world::kClassIdRotationalBundleTemplate, 1},
        {"LandingGear", 38062, world::kClassIdRotationalBundleTemplate, 1},
        {"Rotor", 38091, world::kClassIdBundleTemplate, 0},
    };
    // Comes before the templates are created, because the sound children counted below are already
    // there when create returns.
    addSoundKind();
    for (const auto& kind : kinds) {
        std::string className;
        ASSERT_TRUE(classes->getClassName(kind.classId, className)) << kind.type;
        EXPECT_EQ(className, std::string("vosk.zum.world.ObjectTemplate.") + kind.type);
        run(std::string("ObjectTemplate.create ") + kind.type + " p" + kind.type);
        world::IObjectTemplate* t = templates->findTemplate(std::string("p") + kind.type);
        ASSERT_NE(t, nullptr) << kind.type;
        EXPECT_EQ(t->getClassId(), kind.classId);
        // A template converts to its own base class but not to an engine's. castToClass answers
        // null for a class outside its line, which the part helper relies on.
        EXPECT_NE(t->castToClass(kind.baseClassId), nullptr);
        EXPECT_EQ(t->castToClass(game::kClassIdEngineTemplate), nullptr);
        // Each of the five kinds converts to a bundle, directly or through the rotational bundle,
        // so their children can be counted in one way.
        auto* bundle = static_cast<world::BundleTemplate*>(t->castToClass(world::kClassIdBundleTemplate));
        EXPECT_EQ(bundle->getTemplateCount(), kind.soundChildren) << kind.type;
    }
    // The child's name is built from the template's own name, so two springs do not share one
    // sound template.
    EXPECT_EQ(part<world::BundleTemplate>("pSpring", world::kClassIdBundleTemplate)->getTemplateName(0),
              "S_pSpring_Rotation");
}

TEST_F(PartTemplatesTest, CommandsActOnlyOnTheirKind)
{
    // The wing must ignore torque and strength but take wingLift 3. Once the spring is created it
    // is the active template: wingLift 9 must not reach back to the wing, and the same strength
    // line that did nothing before now takes effect.
    run("ObjectTemplate.create Wing w\n"
        "ObjectTemplate.torque 99\n"
        "ObjectTemplate.strength 7\n"
        "ObjectTemplate.wingLift 3\n"
        "ObjectTemplate.create Spring s\n"
        "ObjectTemplate.wingLift 9\n"
        "ObjectTemplate.strength 7\n");
    EXPECT_EQ(part<game::WingTemplate>("w", game::kClassIdWingTemplate)->m_wingLift, 3.0f);
    EXPECT_EQ(part<game::SpringTemplate>("s", game::kClassIdSpringTemplate)->m_strength, 7.0f);
    // Checks the saved text as well, so a strength the wing had quietly kept would show up here.
    EXPECT_EQ(save("w").find("setStrength"), std::string::npos);
}

TEST_F(PartTemplatesTest, RotorToleranceAxleAndSave)
{
    // The second rotationAxle line is refused and leaves the earlier 1 in place; the value is not
    // clamped or reset.
    run("ObjectTemplate.create Rotor r\n"
        "ObjectTemplate.tolerance 0.3\n"
        "ObjectTemplate.rotationAxle 1\n"
        "ObjectTemplate.rotationAxle 3\n"
        "ObjectTemplate.engineName heli_engine\n");
    auto* rotor = part<game::RotorTemplate>("r", game::kClassIdRotorTemplate);
    // The command without a value reads the setting back. It gives the full 0.3 although the rotor
    // works with half of it, 0.15, on either side of its switching point.
    EXPECT_EQ(line("ObjectTemplate.tolerance"), "0.3");
    EXPECT_FLOAT_EQ(rotor->getHalfTolerance(), 0.15f);
    EXPECT_EQ(rotor->getRotationAxle(), 1);
    // Lines that were never set appear with their defaults, here changeLodAt 0.2 and the two speed
    // factors 1 and 0.1.
    EXPECT_EQ(linesFrom("r", "changeLodAt"), "ObjectTemplate.changeLodAt 0.2\n"
                                             "ObjectTemplate.tolerance 0.3\n"
                                             "ObjectTemplate.rotationSpeedMod 1\n"
                                             "ObjectTemplate.rotationSpeedModBlur 0.1\n"
                                             "ObjectTemplate.rotationAxle 1\n"
                                             "ObjectTemplate.engineName heli_engine\n");
    expectRoundTrip("Rotor", "r");
    // Guards against halving twice. If save wrote the half, 0.15, reading it back would leave
    // 0.075.
    EXPECT_FLOAT_EQ(part<game::RotorTemplate>("r", game::kClassIdRotorTemplate)->getHalfTolerance(), 0.15f);
}

TEST_F(PartTemplatesTest, WingSavesItsOffsetAlwaysAndRegulationWithItsLift)
{
    addSoundKind();
    // A new wing writes its position offset even at zero, while its other settings stay out of the
    // text until they are changed.
    run("ObjectTemplate.create Wing w");
    EXPECT_EQ(linesFrom("w", "setPositionOffset"), "ObjectTemplate.setPositionOffset 0/0/0\n");
    // Two lines, beginning with the indexes 0 and 1.
    run("ObjectTemplate.addTemplate flap\n");
    // The sound child made by create holds index 0, so the first template added by script gets
    // index 1.
    EXPECT_EQ(line("ObjectTemplate.listTemplates"), "0 S_w_RotationRpm\n1 flap\n");
    run("ObjectTemplate.regulateToLift 5\n"
        "ObjectTemplate.positionOffset 1/2/3\n"
        "ObjectTemplate.pitchOffset 4\n"
        "ObjectTemplate.flapLift 0.5\n"
        "ObjectTemplate.startDelay 2\n");
    // No line turned regulation on: giving a regulateToLift value did that by itself.
    EXPECT_EQ(line("ObjectTemplate.liftRegulated"), "1");
    EXPECT_EQ(linesFrom("w", "setPitchOffset"), "ObjectTemplate.setPitchOffset 4\n"
                                                "ObjectTemplate.setPositionOffset 1/2/3\n"
                                                "ObjectTemplate.setFlapLift 0.5\n"
                                                "ObjectTemplate.setLiftRegulated 1\n"
                                                "ObjectTemplate.setRegulateToLift 5\n"
                                                "ObjectTemplate.startDelay 2\n");
    expectRoundTrip("Wing", "w");

    // Regulation turned off after a regulate-to-lift value stays off.
    run("ObjectTemplate.create Wing quiet\n"
        "ObjectTemplate.regulateToLift 0\n"
        "ObjectTemplate.liftRegulated 0\n");
    // Here the switch is saved after the value, the reverse of the regulated wing above. Reading
    // regulateToLift turns regulation on, so a 0 written before it would be undone and the wing
    // would come back regulated.
    EXPECT_EQ(linesFrom("quiet", "setRegulateToLift"), "ObjectTemplate.setRegulateToLift 0\n"
                                                       "ObjectTemplate.setLiftRegulated 0\n");
    expectRoundTrip("Wing", "quiet");
    EXPECT_FALSE(part<game::WingTemplate>("quiet", game::kClassIdWingTemplate)->m_liftRegulated);
}

TEST_F(PartTemplatesTest, SpringFloatingBundleAndLandingGearRoundTrips)
{
    run("ObjectTemplate.create Spring s");
    // Unlike the wing's offset, a spring's fixations are left out of the text while they hold
    // their defaults.
    EXPECT_EQ(linesFrom("s", "setPositionalFixation"), "");
    EXPECT_EQ(linesFrom("s", "setAxisFixation"), "");
    auto* spring = part<game::SpringTemplate>("s", game::kClassIdSpringTemplate);
    // Set through the fields rather than by script, with different values in the components, so a
    // mix-up of axes or of the two vectors shows in the saved lines.
    spring->m_axisFixation = math::Vec3(0.0f, 1.0f, 5.0f);
    spring->m_positionalFixation = math::Vec3(0.0f, 0.0f, 2.0f);
    // The spring is still the active template, so these lines add to the values set just above.
    run("ObjectTemplate.strength 3\nObjectTemplate.damping 0.25\nObjectTemplate.rotateUV 1\n"
        "ObjectTemplate.fixAxisSpring 1\n");
    EXPECT_EQ(linesFrom("s", "setPositionalFixation"), "ObjectTemplate.setPositionalFixation 0/0/2\n"
                                                       "ObjectTemplate.setAxisFixation 0/1/5\n"
                                                       "ObjectTemplate.setStrength 3\n"
                                                       "ObjectTemplate.setDamping 0.25\n"
                                                       "ObjectTemplate.rotateUV 1\n"
                                                       "ObjectTemplate.fixAxisSpring 1\n");
    expectRoundTrip("Spring", "s");
    // Looked up by name again instead of through the earlier pointer, so the check is on what the
    // round trip left under that name.
    EXPECT_EQ(part<game::SpringTemplate>("s", game::kClassIdSpringTemplate)->m_axisFixation.z, 5.0f);

    run("ObjectTemplate.create FloatingBundle hull\n"
        "ObjectTemplate.waterHeight 0.5\nObjectTemplate.hullHeight 2\nObjectTemplate.floatMaxLift 12\n"
        "ObjectTemplate.floatMinLift 8\n");
    // Must be set before the text is taken, since setSinkingSpeedMod 3 is expected as the last
    // line.
    part<game::FloatingBundleTemplate>("hull", game::kClassIdFloatingBundleTemplate)->m_sinkingSpeedMod = 3.0f;
    EXPECT_EQ(linesFrom("hull", "setWaterHeight"), "ObjectTemplate.setWaterHeight 0.5\n"
                                                   "ObjectTemplate.setHullHeight 2\n"
                                                   "ObjectTemplate.setFloatMaxLift 12\n"
                                                   "ObjectTemplate.setFloatMinLift 8\n"
                                                   "ObjectTemplate.setSinkingSpeedMod 3\n");
    expectRoundTrip("FloatingBundle", "hull");

    // Four of these commands belong to the template and are saved. debugForceGearUp only sets the
    // shared switch, so it must have no line in the text below; otherwise loading a saved gear
    // would force up the gear of other vehicles too.
    run("ObjectTemplate.create LandingGear gear\n"
        "ObjectTemplate.gearDownHeight 15\nObjectTemplate.gearUpSpeed 80\nObjectTemplate.gearUpDelay 1\n"
        "ObjectTemplate.invertGear 1\nObjectTemplate.debugForceGearUp 1\n");
    EXPECT_TRUE(game::landingGearDebugForceUp());
    EXPECT_EQ(linesFrom("gear", "setGearDownHeight"), "ObjectTemplate.setGearDownHeight 15\n"
                                                      "ObjectTemplate.setGearUpSpeed 80\n"
                                                      "ObjectTemplate.setGearUpDelay 1\n"
                                                      "ObjectTemplate.invertGear 1\n");
    expectRoundTrip("LandingGear", "gear");
}

} // namespace
