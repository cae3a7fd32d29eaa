// Rotational bundle, camera, entry point, free and overhead camera
// templates: registration, the property commands, the saved lines and the
// round trip through the writer.

#include "TemplateTestSupport.h"

#include "Game/Objects/Base/CameraTemplate.h"
#include "Game/Objects/Base/EntryPoint.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObject.h"

#include <sstream>

using namespace world;

namespace {

// Checks the rotational bundle, camera and entry point kinds through the console: which class ids
// they answer to, how properties read back, which lines are saved and whether the saved text
// restores them. Script run through run() changes the active template, which is the one created or
// activated last, so the order of lines decides who receives a value. The tests then look at the
// saved text, a console answer, or the template's fields through kind(). Saved lines come in
// layers, bundle lines first and the kind's own after them, and ownLines() cuts off the earlier
// layers.
class ViewTemplatesTest : public templatetest::TemplateFixture {
protected:
    // The lines after the ones of the bundle and its bases.
    std::string ownLines(const std::string& name, const std::string& firstOwn)
    {
        // Cuts from the first match to the end of the text, so firstOwn must name the first line
        // of the wanted layer. When it is absent the whole text is returned behind a marker, and
        // the failing comparison shows what was really saved.
        const std::string all = save(name);
        const std::size_t at = all.find(firstOwn);
        return at == std::string::npos ? "(no " + firstOwn + ")\n" + all : all.substr(at);
    }
    // Writes, deletes every template, recreates the named ones, runs the
    // text and writes again.
    void roundTrip(const std::vector<std::pair<std::string, std::string>>& kinds)
    {
        // The texts are kept apart, one per template, so that a failure names the template it
        // belongs to.
        std::vector<std::string> first;
        for (const auto& k : kinds)
            first.push_back(save(k.second));
        // Everything goes, including templates not in the list, so a text that refers to another
        // template needs that one listed too.
        templates->deleteTemplates(false);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            // The activeSafe lines find the templates that content made.
            templates->createTemplate(kinds[i].first, kinds[i].second);
            templates->setActiveTemplate(nullptr);
        }
        // The answer must be completely empty. This suits texts that open with activeSafe; a
        // template flagged createdInEditor would open with a create line, whose printed address
        // fails this check.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            EXPECT_EQ(run(first[i]), "") << first[i];
        // Compared only after all texts have run, so a text that changed another template would
        // show up here as well.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            EXPECT_EQ(save(kinds[i].second), first[i]);
    }
    template <class T>
    T* kind(const std::string& name, int classId)
    {
        // The cast is unchecked, so T and classId must be given as a matching pair.
        return static_cast<T*>(templates->findTemplate(name, classId));
    }
};

TEST_F(ViewTemplatesTest, KindsAreRegisteredWithTheirClassesAndCasts)
{
    // Type names as used in create lines, each with the class id it must be registered under.
    const std::pair<const char*, int> names[] = {{"Camera", 38002},     {"EntryPoint", 38007},
                                                 {"RotationalBundle", 38013}, {"FreeCamera", 38027},
                                                 {"OverheadCamera", 38028}};
    for (const auto& [name, id] : names) {
        EXPECT_EQ(templates->getClassIdByTypeName(name), id) << name;
        IObjectTemplate* t = templates->createTemplate(name, std::string("t_") + name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->getClassId(), id);
        // A cast to its own id or to the common base id must give back the same template pointer,
        // not merely something that isn't null.
        EXPECT_EQ(t->castToClass(id), t);
        EXPECT_EQ(t->castToClass(kClassIdObjectTemplate), t);
    }
    IObjectTemplate* camera = templates->findTemplate("t_Camera");
    // A camera also answers to 38013, the rotational bundle id from the table above, so the
    // rotational properties work on it too.
    for (int id : {38013, 38001, 38014})
        EXPECT_EQ(camera->castToClass(id), camera) << id;
    // A free camera is a bundle without being a rotational one: the cast to 38013 fails while
    // 38001 succeeds. The entry point below answers to neither bundle id that is tried on it or
    // its kin here.
    EXPECT_EQ(templates->findTemplate("t_FreeCamera")->castToClass(38013), nullptr);
    EXPECT_EQ(templates->findTemplate("t_FreeCamera")->castToClass(38001), templates->findTemplate("t_FreeCamera"));
    EXPECT_EQ(templates->findTemplate("t_EntryPoint")->castToClass(38001), nullptr);
    // The mask covers two flag bits, so the comparison catches a missing bit as well as an extra
    // one. The overhead camera has just the higher bit, the free camera has both.
    EXPECT_EQ(templates->findTemplate("t_OverheadCamera")->getFlags() & 0x42u, 0x40u);
    EXPECT_EQ(templates->findTemplate("t_FreeCamera")->getFlags() & 0x42u, 0x42u);
    // The property commands take and print values by these console type names, so each must be
    // known once the world has started.
    for (const char* type : {"Math::Vec3", "io::PlayerInputMap", "CameraViewMode", "Vec3ColorFloatIntensity"})
        EXPECT_NE(io::findConsoleType(type), nullptr) << type;
}

TEST_F(ViewTemplatesTest, RotationalPropertiesStoreWhatIsGiven)
{
    // Mixes spellings and forms: setAutomaticReset is read back below as automaticReset, and
    // inputToRoll is given as the number 3 and read back by name, as PIThrottle. inputToYaw and
    // regulateFromParent are left unset to show their defaults.
    run("ObjectTemplate.create RotationalBundle turret\n"
        "ObjectTemplate.maxSpeed 1/0/0\nObjectTemplate.acceleration -90/0/0\n"
        "ObjectTemplate.deAcceleration 45/0/0\nObjectTemplate.setAutomaticReset 1\n"
        "ObjectTemplate.multiply 0\nObjectTemplate.inputToPitch PIMouseLookY\nObjectTemplate.inputToRoll 3\n");
    // Property, answer.
    const std::pair<const char*, const char*> reads[] = {
        {"maxSpeed", "1/0/0"},        {"acceleration", "-90/0/0"}, {"deAcceleration", "45/0/0"},
        {"automaticReset", "1"},      {"multiply", "0"},           {"inputToPitch", "PIMouseLookY"},
        {"inputToRoll", "PIThrottle"}, {"inputToYaw", "PINone"},   {"regulateFromParent", "-1"},
    };
    // Without a value the command reads the property. The turret is still the active template, as
    // nothing was created since.
    for (const auto& [property, answer] : reads)
        EXPECT_EQ(line(std::string("ObjectTemplate.") + property), answer) << property;

    auto* t = kind<RotationalBundleTemplate>("turret", kClassIdRotationalBundleTemplate);
    // lesserYawAtSpeed ignores values not above 0.
    run("ObjectTemplate.lesserYawAtSpeed 0\nObjectTemplate.lesserYawAtSpeed -2\n");
    // Neither 0 nor -2 may store a value or raise the flag that records whether one was given.
    EXPECT_EQ(t->getLesserYawAtSpeed(), 0.0f);
    EXPECT_FALSE(t->m_lesserYawAtSpeedSet);
    // The 4 is accepted and raises the flag; the -1 after it is ignored and doesn't reset
    // anything, so 4 stays.
    run("ObjectTemplate.lesserYawAtSpeed 4\nObjectTemplate.lesserYawAtSpeed -1\n");
    EXPECT_EQ(t->getLesserYawAtSpeed(), 4.0f);
    EXPECT_TRUE(t->m_lesserYawAtSpeedSet);

    // Not a rotational bundle: the commands are unknown there.
    run("ObjectTemplate.create Bundle plain\n");
    // The plain bundle is active now, so a rotational command finds no taker.
    EXPECT_EQ(line("ObjectTemplate.maxSpeed 5/5/5"), "Unknown object or method!");
    // The turret keeps the 1 it was given at the start: a rejected command must not fall through
    // to a template that was active earlier.
    EXPECT_EQ(t->getMaxSpeed().x, 1.0f);
}

TEST_F(ViewTemplatesTest, RotationalLinesAreWrittenOnlyWhenChanged)
{
    run("ObjectTemplate.create RotationalBundle wheel\n");
    // The text of an untouched template is the prefix for the comparisons below. That works
    // because the rotational lines are written after the bundle lines.
    const std::string base = save("wheel");
    run("ObjectTemplate.inputToYaw PIMouseLookX\nObjectTemplate.multiply 1\n");
    // multiply 1 equals the default and adds no line. The input is set as inputToYaw but saved
    // under the name setInputToYaw.
    EXPECT_EQ(save("wheel"), base + "ObjectTemplate.setInputToYaw PIMouseLookX\n");
    // A difference of 0.0001 from the default is already enough for the line to be written.
    run("ObjectTemplate.multiply 1.0001\n");
    EXPECT_EQ(save("wheel"), base + "ObjectTemplate.setInputToYaw PIMouseLookX\nObjectTemplate.multiply 1.0001\n");
}

TEST_F(ViewTemplatesTest, EveryRotationalLineRoundTrips)
{
    // Each property gets a value that makes the writer emit its line. A property added to the
    // writer needs a line here and in the expected text, or the round trip won't cover it.
    run("ObjectTemplate.create RotationalBundle rotor\n"
        "ObjectTemplate.minRotation -10/-5/0\nObjectTemplate.maxRotation 10/5/0\n"
        "ObjectTemplate.PivotPosition 0/1/0.5\nObjectTemplate.maxSpeed 30/20/0\n"
        "ObjectTemplate.maxResetSpeed 1/1/1\nObjectTemplate.acceleration 90/-60/0\n"
        "ObjectTemplate.deAcceleration 45/45/0\nObjectTemplate.continousRotationSpeed 0/0/720\n"
        "ObjectTemplate.inputToYaw PIYaw\nObjectTemplate.inputToPitch PIPitch\nObjectTemplate.inputToRoll PIRoll\n"
        "ObjectTemplate.automaticReset 1\nObjectTemplate.snapToZeroOnNoInput 1\n"
        "ObjectTemplate.useDeAcceleration 1\nObjectTemplate.automaticYawStabilization 1\n"
        "ObjectTemplate.automaticPitchStabilization 1\nObjectTemplate.lesserYawAtSpeed 2.5\n"
        "ObjectTemplate.rememberExcessInput 1\nObjectTemplate.startAutoRotateOnEnter 1\n"
        "ObjectTemplate.regulateVector 0.5/0/0\nObjectTemplate.regulateFromParent 2\n"
        "ObjectTemplate.offset 0/90/0\nObjectTemplate.multiply 0\n"
        "ObjectTemplate.restoreRotationOnExit 1\nObjectTemplate.ignoreParentRotation 1/0/0\n"
        "ObjectTemplate.ignoreParentRotationAlways 1\nObjectTemplate.capMaxSpeed 1\n"
        "ObjectTemplate.surpressPlayerInputVector 0.2/0.2/0\n");
    // Several names differ from the script's, such as setMaxSpeed for maxSpeed and regulateVECTOR
    // for regulateVector. The console has to accept the saved spellings too, which the round trip
    // then proves.
    EXPECT_EQ(ownLines("rotor", "ObjectTemplate.setMinRotation"),
              "ObjectTemplate.setMinRotation -10/-5/0\nObjectTemplate.setMaxRotation 10/5/0\n"
              "ObjectTemplate.setPivotPosition 0/1/0.5\nObjectTemplate.setMaxSpeed 30/20/0\n"
              "ObjectTemplate.setMaxResetSpeed 1/1/1\nObjectTemplate.setAcceleration 90/-60/0\n"
              "ObjectTemplate.setDeAcceleration 45/45/0\nObjectTemplate.setContinousRotationSpeed 0/0/720\n"
              "ObjectTemplate.setInputToYaw PIYaw\nObjectTemplate.setInputToPitch PIPitch\n"
              "ObjectTemplate.setInputToRoll PIRoll\nObjectTemplate.setAutomaticReset 1\n"
              "ObjectTemplate.snapToZeroOnNoInput 1\nObjectTemplate.setUseDeAcceleration 1\n"
              "ObjectTemplate.automaticYawStabilization 1\nObjectTemplate.automaticPitchStabilization 1\n"
              "ObjectTemplate.setLesserYawAtSpeed 2.5\nObjectTemplate.rememberExcessInput 1\n"
              "ObjectTemplate.startAutoRotateOnEnter 1\nObjectTemplate.regulateVECTOR 0.5/0/0\n"
              "ObjectTemplate.regulateFromParent 2\nObjectTemplate.offset 0/90/0\nObjectTemplate.multiply 0\n"
              "ObjectTemplate.restoreRotationOnExit 1\nObjectTemplate.ignoreParentRotation 1/0/0\n"
              "ObjectTemplate.ignoreParentRotationAlways 1\nObjectTemplate.capMaxSpeed 1\n"
              "ObjectTemplate.surpressPlayerInputVector 0.2/0.2/0\n");
    roundTrip({{"RotationalBundle", "rotor"}});
}

TEST_F(ViewTemplatesTest, FreshCameraWritesTheAlwaysLines)
{
    run("ObjectTemplate.create Camera cockpit\n");
    // These lines appear without any value having been set. The comparison runs to the end of the
    // text, so it also shows that no optional line follows takeOverInput.
    EXPECT_EQ(ownLines("cockpit", "ObjectTemplate.worldFOV"),
              "ObjectTemplate.worldFOV 1.1\nObjectTemplate.insideFOV 1.1\n"
              "ObjectTemplate.allowInsideDynamicLights 1\nObjectTemplate.allowInsideStaticSun 0\n"
              "ObjectTemplate.insideStaticSunDirection -0.25/-0.5/0.75\n"
              "ObjectTemplate.insideStaticSunColor 1/1/1\nObjectTemplate.insideStaticSunDamageColor 1/0/0\n"
              "ObjectTemplate.insideDamageFrequency 3\nObjectTemplate.insideDamageThreshold 0.15\n"
              "ObjectTemplate.insideStaticSunAmbientColor 0.7/0.7/0.7\nObjectTemplate.takeOverInput 0\n");
    // The view mode lines would stand before worldFOV, where ownLines() has cut the text off, so
    // they need a check of their own on the whole text.
    EXPECT_EQ(save("cockpit").find("CVM"), std::string::npos);
}

TEST_F(ViewTemplatesTest, CameraLinesFollowTheirConditions)
{
    run("ObjectTemplate.create Camera cam\n");
    auto* t = kind<CameraTemplate>("cam", kClassIdCameraTemplate);
    // Stored in radians, read in degrees.
    run("ObjectTemplate.cameraSwayDofMin 90\n");
    // 90 degrees is pi / 2, about 1.5707963 radians. The tolerance allows for float rounding,
    // while the console answer must convert back to exactly 90.
    EXPECT_NEAR(t->m_cameraSwayDofMin, 1.5707963f, 1e-6f);
    EXPECT_EQ(line("ObjectTemplate.cameraSwayDofMin"), "90");

    // Script lines, then whether a text is saved (true) or not.
    struct Case {
        const char* script;
        // For a line that must be saved this is the full line with its value; for one that must be
        // absent it is the bare property name, so that any value would be found.
        const char* text;
        bool saved;
    };
    // The cases build on each other on one camera, so their order matters. The shake maximum of 20
    // is set first and saved only once a start speed exists. A bounce strength is likewise held
    // back until there is a bounce length, and then strength and damping are written even at 0. A
    // nosePos of 0.00005 counts as zero, 0.001 does not.
    const Case cases[] = {
        {"ObjectTemplate.cameraShakeMaxSpeed 20", "cameraShakeMaxSpeed", false},
        {"ObjectTemplate.cameraShakeStartSpeed 5", "ObjectTemplate.cameraShakeMaxSpeed 20\n", true},
        {"ObjectTemplate.bounceStrength 2", "bounceStrength", false},
        {"ObjectTemplate.bounceLength 1\nObjectTemplate.bounceStrength 0",
         "ObjectTemplate.bounceLength 1\nObjectTemplate.bounceStrength 0\nObjectTemplate.bounceDamping 0\n", true},
        {"ObjectTemplate.nosePos 0.00005/0/0", "nosePos", false},
        {"ObjectTemplate.nosePos 0.001/0/0", "ObjectTemplate.nosePos 0.001/0/0\n", true},
        {"ObjectTemplate.colorTransform 1/1/1.0000001", "colorTransform", false},
        {"ObjectTemplate.cameraId 4", "ObjectTemplate.CameraId 4\n", true},
        {"ObjectTemplate.pcoId 7", "pcoId", false},
    };
    for (const Case& c : cases) {
        // The camera is still active, since nothing else is created or activated in this test.
        run(std::string(c.script) + "\n");
        EXPECT_EQ(save("cam").find(c.text) != std::string::npos, c.saved) << c.script << "\n" << save("cam");
    }
    // The sway value set at the top is still stored, yet no sway line is saved, so it would not
    // survive a round trip.
    EXPECT_EQ(save("cam").find("Sway"), std::string::npos);
}

TEST_F(ViewTemplatesTest, EveryCameraLineRoundTrips)
{
    // Sets values that bring out the conditional lines as well: the shake start speed and the
    // bounce length are given, without which their companion lines would be missing. The view
    // modes are turned away from the state in which a fresh camera saves none of them.
    run("ObjectTemplate.create Camera gunner\n"
        "ObjectTemplate.maxRotation 45/20/0\nObjectTemplate.inputToYaw PIMouseLookX\n"
        "ObjectTemplate.setHasTarget 1\nObjectTemplate.toggleMouseLook 1\nObjectTemplate.cameraId 2\n"
        "ObjectTemplate.CVMInside 0\nObjectTemplate.CVMChase 0\nObjectTemplate.CVMFrontChase 0\n"
        "ObjectTemplate.CVMFlyBy 0\nObjectTemplate.CVMTrace 1\nObjectTemplate.CVMExternTrace 1\n"
        "ObjectTemplate.CVMNose 1\nObjectTemplate.cameraShakeSensitivity 0\n"
        "ObjectTemplate.cameraShakeStartSpeed 10\nObjectTemplate.cameraShakeMaxSpeed 30\n"
        "ObjectTemplate.bounceLength 0.5\nObjectTemplate.bounceSensitivity 2\nObjectTemplate.bounceStrength 3\n"
        "ObjectTemplate.bounceDamping 0.25\nObjectTemplate.nosePos 0/0.5/2\nObjectTemplate.followStiffness 4\n"
        "ObjectTemplate.chaseDistance 12\nObjectTemplate.chaseAngle 0.5\nObjectTemplate.chaseOffset 0/2/0\n"
        "ObjectTemplate.chaseParentIndex 1\nObjectTemplate.worldFOV 0.9\nObjectTemplate.insideFOV -1\n"
        "ObjectTemplate.allowInsideDynamicLights 0\nObjectTemplate.allowInsideStaticSun 1\n"
        "ObjectTemplate.insideStaticSunDirection 0/-1/0\nObjectTemplate.insideStaticSunColor 0.5/0.5/0.5\n"
        "ObjectTemplate.insideStaticSunDamageColor 1/0.5/0\nObjectTemplate.insideDamageFrequency 2\n"
        "ObjectTemplate.insideDamageThreshold 0.3\nObjectTemplate.insideStaticSunAmbientColor 0.2/0.2/0.2\n"
        "ObjectTemplate.takeOverInput 1\nObjectTemplate.insideViewInterpolate 0.5\n"
        "ObjectTemplate.cockpitLod 2\nObjectTemplate.cockpitSubGeom 1\nObjectTemplate.colorTransform 1/0.9/0.8\n"
        "ObjectTemplate.saturation 0.5\nObjectTemplate.useColorTransform 1\n");
    // maxRotation and inputToYaw belong to the rotational layer before setHasTarget, so they
    // aren't compared here. The round trip below works on the whole text and covers them.
    EXPECT_EQ(ownLines("gunner", "ObjectTemplate.setHasTarget"),
              "ObjectTemplate.setHasTarget 1\nObjectTemplate.toggleMouseLook 1\nObjectTemplate.CameraId 2\n"
              "ObjectTemplate.CVMInside 0\nObjectTemplate.CVMChase 0\nObjectTemplate.CVMFrontChase 0\n"
              "ObjectTemplate.CVMFlyBy 0\nObjectTemplate.CVMTrace 1\nObjectTemplate.CVMExternTrace 1\n"
              "ObjectTemplate.CVMNose 1\nObjectTemplate.cameraShakeSensitivity 0\n"
              "ObjectTemplate.cameraShakeStartSpeed 10\nObjectTemplate.cameraShakeMaxSpeed 30\n"
              "ObjectTemplate.bounceLength 0.5\nObjectTemplate.bounceSensitivity 2\n"
              "ObjectTemplate.bounceStrength 3\nObjectTemplate.bounceDamping 0.25\n"
              "ObjectTemplate.nosePos 0/0.5/2\nObjectTemplate.followStiffness 4\n"
              "ObjectTemplate.chaseDistance 12\nObjectTemplate.chaseAngle 0.5\nObjectTemplate.chaseOffset 0/2/0\n"
              "ObjectTemplate.chaseParentIndex 1\nObjectTemplate.worldFOV 0.9\nObjectTemplate.insideFOV -1\n"
              "ObjectTemplate.allowInsideDynamicLights 0\nObjectTemplate.allowInsideStaticSun 1\n"
              "ObjectTemplate.insideStaticSunDirection 0/-1/0\nObjectTemplate.insideStaticSunColor 0.5/0.5/0.5\n"
              "ObjectTemplate.insideStaticSunDamageColor 1/0.5/0\nObjectTemplate.insideDamageFrequency 2\n"
              "ObjectTemplate.insideDamageThreshold 0.3\n"
              "ObjectTemplate.insideStaticSunAmbientColor 0.2/0.2/0.2\nObjectTemplate.takeOverInput 1\n"
              "ObjectTemplate.insideViewInterpolate 0.5\nObjectTemplate.cockpitLod 2\n"
              "ObjectTemplate.cockpitSubGeom 1\nObjectTemplate.colorTransform 1/0.9/0.8\n"
              "ObjectTemplate.saturation 0.5\nObjectTemplate.useColorTransform 1\n");
    // Three templates in one script: each create line moves the following properties to the new
    // template.
    run("ObjectTemplate.create EntryPoint door\nObjectTemplate.entryRadius 1.5\n"
        "ObjectTemplate.create FreeCamera spectator\nObjectTemplate.worldFOV 1.4\nObjectTemplate.insideFOV 1\n"
        "ObjectTemplate.create OverheadCamera commander\nObjectTemplate.fOV 2\nObjectTemplate.height 200\n");
    // The camera kinds write their bundle lines first: the text makes them
    // active and keeps what they share with every bundle.
    EXPECT_EQ(save("spectator"), "ObjectTemplate.activeSafe FreeCamera spectator\nObjectTemplate.createNotInGrid 1\n"
                                 "ObjectTemplate.hasMobilePhysics 0\n"
                                 "ObjectTemplate.worldFOV 1.4\nObjectTemplate.insideFOV 1\n");
    // The speed of 10 was not set by the script; it is written along with the other two camera
    // values regardless.
    EXPECT_EQ(save("commander"), "ObjectTemplate.activeSafe OverheadCamera commander\n"
                                 "ObjectTemplate.hasMobilePhysics 0\n"
                                 "ObjectTemplate.fOV 2\nObjectTemplate.speed 10\nObjectTemplate.height 200\n");
    roundTrip({{"Camera", "gunner"}, {"EntryPoint", "door"}, {"FreeCamera", "spectator"}, {"OverheadCamera", "commander"}});
}

TEST_F(ViewTemplatesTest, SharedNamesReachTheActiveKindOnly)
{
    // The free camera is created last and is therefore the active one when worldFOV is set.
    run("ObjectTemplate.create Camera cam\nObjectTemplate.create FreeCamera free\n");
    run("ObjectTemplate.worldFOV 2\n");
    EXPECT_EQ(kind<FreeCameraTemplate>("free", kClassIdFreeCameraTemplate)->m_worldFOV, 2.0f);
    // The camera has a property of the same name and must keep its default of 1.1.
    EXPECT_EQ(kind<CameraTemplate>("cam", kClassIdCameraTemplate)->m_worldFOV, 1.1f);

    // Activates the older camera again, to show that entryRadius is refused on a kind that lacks
    // it.
    run("ObjectTemplate.active cam\n");
    EXPECT_EQ(line("ObjectTemplate.entryRadius 9"), "Unknown object or method!");
    run("ObjectTemplate.create EntryPoint door\n");
    const std::string saved = save("door");
    // A new entry point saves its radius even though none was given.
    EXPECT_NE(saved.find("ObjectTemplate.setEntryRadius 3\n"), std::string::npos) << saved;
    run("ObjectTemplate.create EntryPoint hatch\nObjectTemplate.entryRadius 7\nObjectTemplate.setEntryRadius 3\n");
    // Both spellings write the same field and the later line wins: 7 first, then 3.
    EXPECT_EQ(kind<EntryPointTemplate>("hatch", kClassIdEntryPointTemplate)->m_entryRadius, 3.0f);
}

} // namespace
