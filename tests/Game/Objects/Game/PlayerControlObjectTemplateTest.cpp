// The player-controlled object template through content script lines: its
// type name, class record, interfaces and sound children, the set rules of
// its property commands, the seat, and its save lines read back.

#include "SoldierTestSupport.h"
#include "../Base/SoundKindStandIn.h"

#include "Core/IModule.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using game::PlayerControlObjectTemplate;

// Every name the template's save may write.
const char* const kPcoSaveNames[] = {
    "setPcoId", "setAutoControllerTemplateName", "addPcoPosId", "artPos", "setSoldierExitLocation",
    "altSoldierExitPosition", "soldierExitSpeed", "exitSpeedMod", "disableSpawnPointsOnEnter",
    "dontClearTeamOnExit", "destroyOnExit", "dontAllowExit", "regulateYawInput", "regulateYaw",
    "regulatePitchInput", "regulatePitch", "regulateRollInput", "regulateRoll", "regulateVerticalPosInput",
    "regulateVerticalPos", "maxVertRegAngle", "noVertRegAngle", "seatInformation", "seatAnimationSystem",
    "seatLeftRotationLimit", "seatRightRotationLimit", "toggleWeapon", "soundFilter", "addTargetObjectTypeToWatch",
    "cockpitLod", "cockpitSubGeom", "shakeFactor", "sprintRecoverTime", "sprintDissipationTime", "sprintLimit",
    "sprintFactor", "specialToggleWeaponInput", "vehicleCategory", "controlsCategory", "setVehicleType",
    "allowDucking", "disableInputWhileDucking", "listenerObstruction", "groundContactVolume",
    "damagedAmbientSoundLimit", "crewKitIndex", "autoUseAbility", "hasRestrictedExit", "neverDrawAs1p",
    "maintainCameraOnExit", "maintainCameraOnEnter", "copySoldierRotationOnEnter", "lookAtClosestTitanOnEnter",
    "maintainCameraOnExitToOtherVehicle", "boundingRadiusModifierWhenOccupied", "enterOnSpawn", "teamOnSpawn",
    "disableCloseSpawnPoints", "exitThroughPodLauncher", "allowTogglePosition", "abilityInVehicleStrengthModifier",
    "criticalDamageScaleModifier", "scaleInputOnCriticalDamage", "noSoldierCollisionTimer",
    "noInitialCollisionWithLauncher"};

// Adds a typed template lookup to the soldier fixture. The tests drive templates through run, line
// and save with console text, and use pco where a value has to be read from the C++ object itself.
class PcoTemplateTest : public soldiertest::SoldierFixture {
protected:
    // Looks the template up by name and asks it to cast itself by class id. An unknown name gives
    // null, and a null from castToClass is passed on, so callers assert the result before using
    // it. The pointer is valid only until the templates are deleted.
    PlayerControlObjectTemplate* pco(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<PlayerControlObjectTemplate*>(t->castToClass(game::kClassIdPlayerControlObjectTemplate))
                 : nullptr;
    }
};

TEST_F(PcoTemplateTest, TypeClassInterfacesAndSoundChildren)
{
    std::string className;
    // The class record is found by the same number, 50370, that a created template later answers
    // from getClassId, so the record and the template must change together.
    ASSERT_TRUE(classes->getClassName(50370, className));
    EXPECT_EQ(className, "vosk.zum.world.ObjectTemplate.PlayerControlObject");

    // The sound kind has to be registered before the car is created, because the ambient children
    // are made only when a sound kind is there. The "bare" template at the end of the test is
    // created without one and gets no children.
    auto* sounds = new templatetest::SoundKindStandIn();
    classes->registerServer(sounds);
    run("ObjectTemplate.create PlayerControlObject car");
    PlayerControlObjectTemplate* t = pco("car");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 50370);
    EXPECT_NE(t->castToClass(world::kClassIdBundleTemplate), nullptr);
    // queryInterface hands back an untyped pointer, so the cast must name exactly the interface
    // that id 50372 stands for. Casting it to another type would compile and then call through the
    // wrong table.
    auto* vehicle = static_cast<world::IPlayerControlObjectTemplate*>(t->queryInterface(50372));
    ASSERT_NE(vehicle, nullptr);
    // The number 0 is the category that the console prints as VCLand on a fresh template, as the
    // defaults test checks.
    EXPECT_EQ(vehicle->getVehicleCategory(), 0);
    EXPECT_EQ(vehicle->getSecondVehicleCategory(), 4);
    EXPECT_NE(t->queryInterface(world::kIdConsoleSaveable), nullptr);
    EXPECT_NE(t->queryInterface(world::kIdBundleTemplate), nullptr);
    // The next id up must be refused, which shows that the query compares exact ids and does not
    // answer a whole range.
    EXPECT_EQ(t->queryInterface(50373), nullptr);
    // The two ambient sounds, in order, as children.
    ASSERT_EQ(t->getTemplateCount(), 2);
    // The child names are built from the owner's name: "S_", then "car", then "_Ambient" or
    // "_AmbientDamaged". Two vehicles therefore get separate sound templates.
    EXPECT_EQ(t->getTemplateName(0), "S_car_Ambient");
    EXPECT_EQ(t->getTemplateName(1), "S_car_AmbientDamaged");
    // A child name in the list is not enough; the template manager must hold a template under that
    // name too.
    EXPECT_NE(templates->findTemplate("S_car_AmbientDamaged"), nullptr);
    // Order matters in this teardown. The templates go first, while the sound kind is still
    // registered, then the kind is unregistered, and last the test gives up its own reference from
    // new. The pointers t and vehicle must not be used after this line.
    templates->deleteTemplates(false);
    classes->unregisterServer(sounds);
    sounds->release();

    // Without a sound kind the template has no children and no error.
    run("ObjectTemplate.create PlayerControlObject bare");
    // The creation has to succeed even though there is no sound kind; only the children are left
    // out.
    ASSERT_NE(pco("bare"), nullptr);
    EXPECT_EQ(pco("bare")->getTemplateCount(), 0);
}

// Checks the defaults from two sides: what each command answers when it is called without a value,
// and that the save leaves out every property still at its default.
TEST_F(PcoTemplateTest, FreshTemplateAnswersItsDefaultsAndSavesNoneOfItsLines)
{
    run("ObjectTemplate.create PlayerControlObject car");
    // Answers are compared as exact text, so the formatting counts as well: whole floats print
    // without a decimal point, flags print as 0 or 1, and a pair prints as "0/0". A changed
    // default in the template needs its row changed here.
    const struct {
        const char* command;
        const char* answer;
    } defaults[] = {{"vehicleCategory", "VCLand"},
                    {"controlsCategory", "VCNoVehicleCategory"},
                    {"regulateYawInput", "PINone"},
                    {"specialToggleWeaponInput", "PINone"},
                    {"regulatePitch", "0/0"},
                    {"sprintFactor", "2.5"},
                    {"sprintLimit", "0"},
                    {"damagedAmbientSoundLimit", "0.5"},
                    {"disableCloseSpawnPoints", "1"},
                    {"allowTogglePosition", "1"},
                    {"disableInputWhileDucking", "1"},
                    {"crewKitIndex", "-1"},
                    {"maxVertRegAngle", "10"},
                    {"noVertRegAngle", "20"},
                    {"exitSpeedMod", "1"},
                    {"shakeFactor", "1"},
                    {"abilityInVehicleStrengthModifier", "1"},
                    {"autoUseAbility", "0"},
                    {"seatAnimationSystem", ""}};
    // The command is sent without an argument, which makes it a read. EXPECT lets the loop go on
    // after a mismatch, and the command name in the message tells which row failed.
    for (const auto& d : defaults)
        EXPECT_EQ(line(std::string("ObjectTemplate.") + d.command), d.answer) << d.command;

    const std::string saved = save("car");
    // The trailing space makes the search match whole command names. Without it, looking for
    // "regulateYaw" would also hit a "regulateYawInput" line and report the wrong property.
    for (const char* name : kPcoSaveNames)
        EXPECT_EQ(saved.find(std::string("ObjectTemplate.") + name + " "), std::string::npos) << name << "\n" << saved;
}

// Feeds out-of-range, numeric and unknown values through the console and reads back what the
// template kept, then checks the console categories and how shared command names follow the active
// template.
TEST_F(PcoTemplateTest, SetRulesClampAndConvert)
{
    run("ObjectTemplate.create PlayerControlObject car");
    // The rows run in order on one template, so a later row overwrites an earlier one. Negative
    // sprint values become 0 and fractions stop at 1 (sprintLimit 1.5 gives 1), while
    // sprintDissipationTime 4 stays 4 because times have no such upper limit. A flag given 5
    // becomes 1. For vehicleCategory, an unknown word and VCNoVehicleCategory both end as
    // VCHelicopter, whereas controlsCategory accepts VCNoVehicleCategory. Enum values may also
    // come as numbers (1 is VCSea) or, as "Air" shows, without their prefix. The pair 0.5/-2 is
    // kept as given.
    const struct {
        const char* set;
        const char* command;
        const char* answer;
    } cases[] = {
        {"sprintFactor -1", "sprintFactor", "0"},
        {"sprintRecoverTime -3", "sprintRecoverTime", "0"},
        {"sprintDissipationTime 4", "sprintDissipationTime", "4"},
        {"sprintLimit 1.5", "sprintLimit", "1"},
        {"listenerObstruction -0.2", "listenerObstruction", "0"},
        {"groundContactVolume 7", "groundContactVolume", "1"},
        {"damagedAmbientSoundLimit 0.25", "damagedAmbientSoundLimit", "0.25"},
        {"autoUseAbility 5", "autoUseAbility", "1"},
        {"vehicleCategory VCNoVehicleCategory", "vehicleCategory", "VCHelicopter"},
        {"vehicleCategory VCAir", "vehicleCategory", "VCAir"},
        {"vehicleCategory 1", "vehicleCategory", "VCSea"},
        {"vehicleCategory nothing", "vehicleCategory", "VCHelicopter"},
        {"controlsCategory VCNoVehicleCategory", "controlsCategory", "VCNoVehicleCategory"},
        {"controlsCategory Air", "controlsCategory", "VCAir"},
        {"regulateYawInput PIFire", "regulateYawInput", "PIFire"},
        {"specialToggleWeaponInput 31", "specialToggleWeaponInput", "PIAltFire"},
        {"regulateRoll 0.5/-2", "regulateRoll", "0.5/-2"},
        {"setTeamOnSpawn 1", "teamOnSpawn", "1"},
        {"cockpitLod 3", "cockpitLod", "3"},
    };
    // Setting and reading use separate columns because the two names can differ: setTeamOnSpawn
    // writes the value that teamOnSpawn answers.
    for (const auto& c : cases) {
        run(std::string("ObjectTemplate.") + c.set);
        EXPECT_EQ(line(std::string("ObjectTemplate.") + c.command), c.answer) << c.set;
    }
    PlayerControlObjectTemplate* t = pco("car");
    ASSERT_NE(t, nullptr);
    run("ObjectTemplate.setVehicleType VTHeavyTank");
    EXPECT_NE(t->getVehicleType(), 27);
    // Still true from the "setTeamOnSpawn 1" row above, now read through the getter instead of the
    // console.
    EXPECT_TRUE(t->getTeamOnSpawn());

    // The categories of the console: Hud for the three kinds, the vehicle
    // category for the rest.
    for (const char* name : {"vehicleCategory", "controlsCategory", "setVehicleType"}) {
        // The method is looked up by object and method name in the registry, without calling it.
        // The assert that follows ends the test on a missing command, since the pointer is
        // dereferenced next.
        io::IConsoleMethod* m = registry.findMethod("ObjectTemplate", name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->getCategory(), 9) << name;
    }
    for (const char* name : {"seatInformation", "lookAtClosestTitanOnEnter", "exitSpeedMod", "regulateVerticalPos"}) {
        io::IConsoleMethod* m = registry.findMethod("ObjectTemplate", name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->getCategory(), 15) << name;
    }

    // Names shared with the soldier template reach the active kind's command.
    run("ObjectTemplate.create Soldier sol\nObjectTemplate.sprintLimit 0.4");
    // Creating the soldier made it the active template, so the same command name now reads and
    // writes the soldier's limit.
    EXPECT_EQ(line("ObjectTemplate.sprintLimit"), "0.4");
    // The car keeps the 1 it got when 1.5 was clamped in the table above; the 0.4 meant for the
    // soldier must not reach it.
    EXPECT_FLOAT_EQ(t->m_sprintLimit, 1.0f);
    // The soldier has no such command, so the name is unknown while he is active, although the
    // car's template still exists. The SimpleObject below shows the same for the seat command.
    EXPECT_EQ(line("ObjectTemplate.vehicleCategory"), "Unknown object or method!");
    run("ObjectTemplate.create SimpleObject rock");
    EXPECT_EQ(line("ObjectTemplate.seatInformation a 1/2/3 0/0/0"), "Unknown object or method!");
}

// Covers the properties that hold more than one plain value: the seat with its name, position and
// angles, the set of watched types, and the animation system the template holds on to by name.
TEST_F(PcoTemplateTest, SeatRotationWatchedTypesAndAnimationSystem)
{
    // The watched types are added out of order and with a repeat (7, 3, 3), so that the sorting
    // and the single entry per type show in the save below. The second template has different
    // angles, which would expose any sharing of the rotation between templates.
    run("ObjectTemplate.create PlayerControlObject car\n"
        "ObjectTemplate.seatInformation driver 0/1/2 10/20/30\n"
        "ObjectTemplate.addTargetObjectTypeToWatch 7\n"
        "ObjectTemplate.addTargetObjectTypeToWatch 3\n"
        "ObjectTemplate.addTargetObjectTypeToWatch 3\n"
        "ObjectTemplate.create PlayerControlObject gun\n"
        "ObjectTemplate.seatInformation gunner 0/0/0 -40/5/0");
    PlayerControlObjectTemplate* car = pco("car");
    PlayerControlObjectTemplate* gun = pco("gun");
    ASSERT_NE(car, nullptr);
    ASSERT_NE(gun, nullptr);
    // Each template answers its own angles, up to float precision.
    const math::Vec3 a = car->getSeatRotation();
    EXPECT_NEAR(a.x, 10.0f, 1e-3f);
    EXPECT_NEAR(a.y, 20.0f, 1e-3f);
    EXPECT_NEAR(a.z, 30.0f, 1e-3f);
    const math::Vec3 b = gun->getSeatRotation();
    // A negative angle has to come back as -40, not as the equivalent 320.
    EXPECT_NEAR(b.x, -40.0f, 1e-3f);
    EXPECT_NEAR(b.y, 5.0f, 1e-3f);
    EXPECT_NEAR(b.z, 0.0f, 1e-3f);
    EXPECT_EQ(car->getSeatPosition().z, 2.0f);

    // The getter matches the angles only within a tolerance, but the save must still print them as
    // the round numbers of the script, 10/20/30.
    const std::string saved = save("car");
    EXPECT_NE(saved.find("ObjectTemplate.seatInformation driver 0/1/2 10/20/30\n"), std::string::npos) << saved;
    const std::size_t three = saved.find("ObjectTemplate.addTargetObjectTypeToWatch 3\n");
    const std::size_t seven = saved.find("ObjectTemplate.addTargetObjectTypeToWatch 7\n");
    // Both positions are asserted before they are compared. npos is the largest size_t, so a
    // missing line for type 7 would otherwise let the order check below pass.
    ASSERT_NE(three, std::string::npos) << saved;
    ASSERT_NE(seven, std::string::npos) << saved;
    // The save lists the types in ascending order, 3 before 7, although 7 was added first.
    EXPECT_LT(three, seven);
    // The search starts one character past the first hit, so it can only find a second line for
    // type 3.
    EXPECT_EQ(saved.find("ObjectTemplate.addTargetObjectTypeToWatch 3\n", three + 1), std::string::npos)
        << "one entry per type";

    // The seat's animation system: another letter case keeps it, empty
    // releases it.
    run("ObjectTemplate.create PlayerControlObject car\nObjectTemplate.seatAnimationSystem Animations/Seat.con");
    EXPECT_EQ(systems.listSystems(), "Animations/Seat.con\n");
    run("ObjectTemplate.seatAnimationSystem ANIMATIONS/SEAT.CON");
    // The name keeps the spelling it was first set with; the upper-case one is taken as the same
    // system and changes nothing.
    EXPECT_EQ(line("ObjectTemplate.seatAnimationSystem"), "Animations/Seat.con");
    run("ObjectTemplate.seatAnimationSystem Animations/Other.con");
    // Only the new system is listed, so switching to another one releases the one held before.
    EXPECT_EQ(systems.listSystems(), "Animations/Other.con\n");
    EXPECT_NE(save("car").find("ObjectTemplate.seatAnimationSystem Animations/Other.con\n"), std::string::npos);
    run("ObjectTemplate.seatAnimationSystem \"\"");
    EXPECT_EQ(line("ObjectTemplate.seatAnimationSystem"), "");
    EXPECT_EQ(systems.listSystems(), "");
}

// Round trip: a script sets the properties, the save is taken, all templates are deleted, and the
// save is run on a new template that must then produce identical text.
TEST_F(PcoTemplateTest, SavedLinesLoadBackToTheSameSave)
{
    // Each value differs from its default, or the save would leave its line out and the name check
    // would fail. Flags that default to 1, such as allowTogglePosition, are therefore set to 0.
    // regulateRoll is given 3/4 without an input on purpose, to show that the pair alone is not
    // saved. A new saved property needs both a line here and its name in kPcoSaveNames.
    const std::string script = "ObjectTemplate.create PlayerControlObject car\n"
                               "ObjectTemplate.setPcoId 2\n"
                               "ObjectTemplate.addPcoPosId 4\n"
                               "ObjectTemplate.addPcoPosId 1\n"
                               "ObjectTemplate.artPos 1\n"
                               "ObjectTemplate.autoControllerTemplateName AutoTurret\n"
                               "ObjectTemplate.setSoldierExitLocation 1/0/2 0/90/0\n"
                               "ObjectTemplate.altSoldierExitPosition -1/0/2\n"
                               "ObjectTemplate.soldierExitSpeed 0/3/0\n"
                               "ObjectTemplate.exitSpeedMod 0.5\n"
                               "ObjectTemplate.disableSpawnPointsOnEnter 1\n"
                               "ObjectTemplate.dontClearTeamOnExit 1\n"
                               "ObjectTemplate.destroyOnExit 1\n"
                               "ObjectTemplate.dontAllowExit 1\n"
                               "ObjectTemplate.regulatePitchInput PIPitch\n"
                               "ObjectTemplate.regulatePitch 0.2/0.7\n"
                               "ObjectTemplate.regulateVerticalPosInput PIThrottle\n"
                               "ObjectTemplate.regulateVerticalPos 1/2\n"
                               "ObjectTemplate.regulateRoll 3/4\n"
                               "ObjectTemplate.maxVertRegAngle 12\n"
                               "ObjectTemplate.noVertRegAngle 25\n"
                               "ObjectTemplate.seatInformation seat 0.5/1/-0.25 0/15/0\n"
                               "ObjectTemplate.seatAnimationSystem Animations/Seat.con\n"
                               "ObjectTemplate.seatLeftRotationLimit -45\n"
                               "ObjectTemplate.seatRightRotationLimit 45\n"
                               "ObjectTemplate.toggleWeapon 1\n"
                               "ObjectTemplate.soundFilter Inside\n"
                               "ObjectTemplate.addTargetObjectTypeToWatch 2\n"
                               "ObjectTemplate.cockpitLod 1\n"
                               "ObjectTemplate.cockpitSubGeom 2\n"
                               "ObjectTemplate.shakeFactor 0.3\n"
                               "ObjectTemplate.sprintRecoverTime 10\n"
                               "ObjectTemplate.sprintDissipationTime 5\n"
                               "ObjectTemplate.sprintLimit 0.2\n"
                               "ObjectTemplate.sprintFactor 1.5\n"
                               "ObjectTemplate.specialToggleWeaponInput PIAltFire\n"
                               "ObjectTemplate.vehicleCategory VCAir\n"
                               "ObjectTemplate.controlsCategory VCHelicopter\n"
                               "ObjectTemplate.setVehicleType VTFighter\n"
                               "ObjectTemplate.allowDucking 1\n"
                               "ObjectTemplate.disableInputWhileDucking 0\n"
                               "ObjectTemplate.listenerObstruction 0.4\n"
                               "ObjectTemplate.groundContactVolume 0.6\n"
                               "ObjectTemplate.damagedAmbientSoundLimit 0.3\n"
                               "ObjectTemplate.crewKitIndex 2\n"
                               "ObjectTemplate.autoUseAbility 1\n"
                               "ObjectTemplate.hasRestrictedExit 1\n"
                               "ObjectTemplate.neverDrawAs1p 1\n"
                               "ObjectTemplate.maintainCameraOnExit 1\n"
                               "ObjectTemplate.maintainCameraOnEnter 1\n"
                               "ObjectTemplate.copySoldierRotationOnEnter 1\n"
                               "ObjectTemplate.lookAtClosestTitanOnEnter 30\n"
                               "ObjectTemplate.maintainCameraOnExitToOtherVehicle 1\n"
                               "ObjectTemplate.boundingRadiusModifierWhenOccupied 2\n"
                               "ObjectTemplate.enterOnSpawn 1\n"
                               "ObjectTemplate.setTeamOnSpawn 1\n"
                               "ObjectTemplate.disableCloseSpawnPoints 0\n"
                               "ObjectTemplate.exitThroughPodLauncher 1\n"
                               "ObjectTemplate.allowTogglePosition 0\n"
                               "ObjectTemplate.abilityInVehicleStrengthModifier 0.8\n"
                               "ObjectTemplate.criticalDamageScaleModifier 0.5\n"
                               "ObjectTemplate.scaleInputOnCriticalDamage 1\n"
                               "ObjectTemplate.noSoldierCollisionTimer 1.5\n"
                               "ObjectTemplate.noInitialCollisionWithLauncher 1\n"
                               "ObjectTemplate.isMissileSilo 1\n";
    // Expecting no output means that every line was accepted; an unknown command or a bad value
    // that prints an error would show up here.
    EXPECT_EQ(withoutAddresses(run(script)), "");
    const std::string saved = save("car");
    // Every name the save can write is written by this template, apart from
    // the roll axis, whose input is unset (both its lines are left out).
    for (const char* name : kPcoSaveNames) {
        // The flag covers the yaw axis as well as roll: the script never sets yaw, so its two
        // lines are absent for being at their defaults.
        const bool roll = std::string(name) == "regulateRoll" || std::string(name) == "regulateRollInput" ||
                          std::string(name) == "regulateYaw" || std::string(name) == "regulateYawInput";
        // Comparing "was found" with !roll checks both directions at once: the excepted names must
        // be missing and all the others present.
        EXPECT_EQ(saved.find(std::string("ObjectTemplate.") + name + " ") != std::string::npos, !roll)
            << name << "\n" << saved;
    }
    // The command is accepted by the script, but its value is not written, so it does not survive
    // a save and load.
    EXPECT_EQ(saved.find("isMissileSilo"), std::string::npos);
    EXPECT_NE(saved.find("ObjectTemplate.setVehicleType VTFighter\n"), std::string::npos) << saved;
    // Position ids keep the order in which they were added, 4 before 1, unlike the watched types,
    // which are sorted.
    EXPECT_NE(saved.find("ObjectTemplate.addPcoPosId 4\nObjectTemplate.addPcoPosId 1\n"), std::string::npos);

    // A fresh template runs the save without an error line and saves the
    // same bytes.
    templates->deleteTemplates(false);
    // The test puts the create line in front itself, so that the saved lines have an active
    // template to act on.
    EXPECT_EQ(withoutAddresses(run("ObjectTemplate.create PlayerControlObject car\n" + saved)), "") << saved;
    PlayerControlObjectTemplate* t = pco("car");
    ASSERT_NE(t, nullptr);
    // A few values are read directly, because two equal saves alone would not show that a value
    // reached the member the game reads.
    EXPECT_EQ(t->getPcoId(), 2);
    EXPECT_TRUE(t->getArtPos());
    EXPECT_FALSE(t->m_disableInputWhileDucking);
    EXPECT_EQ(t->getAutoControllerTemplateName(), "AutoTurret");
    EXPECT_EQ(save("car"), saved);
}

// Guards the rule that a property is left out when its printed text equals the default's text,
// even if the stored number is slightly off.
TEST_F(PcoTemplateTest, ValuesThatReadBackAsTheDefaultAreNotSaved)
{
    // Below the float text's precision a value reads back as the default; a
    // line for it would not load back to the same save.
    run("ObjectTemplate.create PlayerControlObject car\n"
        "ObjectTemplate.boundingRadiusModifierWhenOccupied 0.0000001\n"
        "ObjectTemplate.exitSpeedMod 1.0000001\n"
        "ObjectTemplate.sprintFactor 2.5000001");
    const std::string saved = save("car");
    EXPECT_EQ(saved.find("boundingRadiusModifierWhenOccupied"), std::string::npos) << saved;
    // In single precision 1.0000001 becomes about 1.00000012, which is not equal to 1, yet it
    // prints as "1". A plain comparison with the default would write a line here.
    EXPECT_EQ(saved.find("exitSpeedMod"), std::string::npos) << saved;
    // Single-precision steps near 2.5 are about 0.00000024, so 2.5000001 rounds to exactly 2.5 and
    // this case would pass even with a plain comparison.
    EXPECT_EQ(saved.find("sprintFactor"), std::string::npos) << saved;
}

} // namespace
