// The zoom, animation, target and sound components: the classes each
// command reaches, lists and tables with their bounds, clamps and
// converters, derived steps, the resolved target template, and saves that
// read back.

#include "HandlingTestSupport.h"

#include "FileTestSupport.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/WeaponAnimationComponents.h"
#include "Game/Objects/Weapons/WeaponSoundComponents.h"
#include "Game/Objects/Weapons/ZoomComponents.h"

#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using game::CountdownSoundComp;
using game::DefaultAnimationComp;
using game::DefaultZoomComp;
using game::LPTargetComp;
using game::MultiFireArmTargetComp;
using game::ToggleCameraComp;

using ZoomTargetSoundTest = weapontest::HandlingFixture;

TEST_F(ZoomTargetSoundTest, DefaultZoomListsFactorsOnceAndKeepsDelaysInSteps)
{
    // The answer text is empty when no line of the set-up was refused, so this checks the set-up
    // as well as making the gun.
    EXPECT_EQ(gunWith("DefaultZoomComp"), "");
    // The starting entry 0 is part of the list and is saved even when nothing was set.
    EXPECT_EQ(componentLines("DefaultZoomComp"), "ObjectTemplate.zoom.addZoomFactor 0\n");
    DefaultZoomComp* z = component<DefaultZoomComp>();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getZoomDelaySteps(), 15);
    // The default of -1 second becomes -30 steps. A negative value stands for no delay set, which
    // keeps 0 free as a real setting.
    EXPECT_EQ(z->getChangeFovDelaySteps(), -30);

    run("ObjectTemplate.zoom.addZoomFactor 0\nObjectTemplate.zoom.addZoomFactor 0.5\n"
        "ObjectTemplate.zoom.addZoomFactor 0.25\nObjectTemplate.zoom.addZoomFactor 0.5");
    // A repeated factor is dropped, and the rest keep the order in which they first came. They are
    // not sorted, because the position in the list is the zoom level.
    EXPECT_EQ(z->getZoomFactors(), (std::vector<float>{0.0f, 0.5f, 0.25f}));
    run("ObjectTemplate.zoom.zoomDelay 0.25\nObjectTemplate.zoom.changeFovDelay 0.1");
    // 0.25 s is 7.5 steps and loses its half.
    EXPECT_EQ(z->getZoomDelaySteps(), 7);
    EXPECT_EQ(z->getChangeFovDelaySteps(), 3);
    // The seconds are stored beside the steps. Worked back from 7 steps the answer would be about
    // 0.233.
    EXPECT_EQ(line("ObjectTemplate.zoom.zoomDelay"), "0.25");

    // A full list refuses a new factor with an error; a listed one is fine.
    for (int k = 3; k < 64; ++k)
        line("ObjectTemplate.zoom.addZoomFactor " + std::to_string(k));
    // Three entries were there, and the loop adds 61 more, 3 to 63, none of them a repeat.
    ASSERT_EQ(z->getZoomFactors().size(), 64u);
    // Started after the list is full, so it counts just the two lines that follow.
    iotest::LogCapture log;
    run("ObjectTemplate.zoom.addZoomFactor 99\nObjectTemplate.zoom.addZoomFactor 0.5");
    EXPECT_EQ(z->getZoomFactors().size(), 64u);
    // One error from two lines: 99 is refused for lack of room, while 0.5 is found in the list
    // before room matters.
    EXPECT_EQ(log.count("zoom.addZoomFactor"), 1);

    // The camera toggle's commands are not this class's.
    EXPECT_EQ(line("ObjectTemplate.zoom.changeCameraId 2"), weapontest::kUnknownCommand);
}

TEST_F(ZoomTargetSoundTest, ZoomSavesInOrderAndReadsBack)
{
    // The order is fixed by the component's save, not by the script. The list's own 0 is written
    // although the script never adds it, and on reading back it is dropped as a repeat. A
    // changeFovDelay of 0 is written because the unset value is negative, and the two flags set to
    // 0 are written because they are on by default.
    const std::string zoomLines = "ObjectTemplate.zoom.zoomWhenBusy 1\n"
                                  "ObjectTemplate.zoom.preventZoomWhen3P 1\n"
                                  "ObjectTemplate.zoom.zoomDelay 0.3\n"
                                  "ObjectTemplate.zoom.zoomLod 2\n"
                                  "ObjectTemplate.zoom.addZoomFactor 0\n"
                                  "ObjectTemplate.zoom.addZoomFactor 0.6\n"
                                  "ObjectTemplate.zoom.changeFovDelay 0\n"
                                  "ObjectTemplate.zoom.zoomOutAfterFire 1\n"
                                  "ObjectTemplate.zoom.mouseSpeedMod 0.4\n"
                                  "ObjectTemplate.zoom.disableMuzzleWhenZoomed 1\n"
                                  "ObjectTemplate.zoom.zoomFineTuneSteps 4\n"
                                  "ObjectTemplate.zoom.useZoomFineTuning 1\n"
                                  "ObjectTemplate.zoom.zoomFineTuningNeedsUnlock 0\n"
                                  "ObjectTemplate.zoom.zoomOutOnReload 0\n";
    // Set in another order than the save's.
    EXPECT_EQ(gunWith("DefaultZoomComp", "ObjectTemplate.zoom.zoomOutOnReload 0\n"
                                         "ObjectTemplate.zoom.zoomFineTuningNeedsUnlock 0\n"
                                         "ObjectTemplate.zoom.useZoomFineTuning 1\n"
                                         "ObjectTemplate.zoom.zoomFineTuneSteps 4\n"
                                         "ObjectTemplate.zoom.disableMuzzleWhenZoomed 1\n"
                                         "ObjectTemplate.zoom.mouseSpeedMod 0.4\n"
                                         "ObjectTemplate.zoom.zoomOutAfterFire 1\n"
                                         "ObjectTemplate.zoom.changeFovDelay 0\n"
                                         "ObjectTemplate.zoom.addZoomFactor 0.6\n"
                                         "ObjectTemplate.zoom.zoomLod 2\n"
                                         "ObjectTemplate.zoom.zoomDelay 0.3\n"
                                         "ObjectTemplate.zoom.preventZoomWhen3P 1\n"
                                         "ObjectTemplate.zoom.zoomWhenBusy 1"),
              "");
    EXPECT_EQ(line("ObjectTemplate.zoom.zoomOutAfterFire"), "1");
    EXPECT_EQ(componentLines("DefaultZoomComp"), zoomLines);
    // Checks that the saved text, run as commands, leads to the same component lines.
    expectComponentReadsBack("DefaultZoomComp");
}

TEST_F(ZoomTargetSoundTest, CameraToggleClampsViewModesAndWritesThemWithTheirCamera)
{
    EXPECT_EQ(gunWith("ToggleCameraComp"), "");
    ToggleCameraComp* t = component<ToggleCameraComp>();
    ASSERT_NE(t, nullptr);
    // The default mode answers with its name, not its number.
    EXPECT_EQ(line("ObjectTemplate.zoom.changeCameraViewMode"), "CVMNose");
    // Each row is the text given, the number stored and the text read back. Values are held
    // between 0 and 8, so 9 becomes 8 and -4 becomes 0. Names and numbers are both accepted, and a
    // mode with a name reads back as that name; 8 has none and reads as a number.
    const struct {
        const char* value;
        int stored;
        const char* read;
    } modes[] = {{"9", 8, "8"}, {"CVMChase", 3, "CVMChase"}, {"5", 5, "CVMFlyBy"}, {"-4", 0, "CVMFirstPerson"},
                 {"8", 8, "8"}};
    for (const auto& m : modes) {
        line(std::string("ObjectTemplate.zoom.changeCameraViewMode ") + m.value);
        EXPECT_EQ(t->getChangeCameraViewMode(), m.stored) << m.value;
        EXPECT_EQ(line("ObjectTemplate.zoom.changeCameraViewMode"), m.read) << m.value;
        // The start mode goes through the same values, to show that it has the same limits and its
        // own storage.
        line(std::string("ObjectTemplate.zoom.startCameraViewMode ") + m.value);
        EXPECT_EQ(t->getStartCameraViewMode(), m.stored) << m.value;
    }

    // Without a camera id a view mode is not written.
    run("ObjectTemplate.zoom.changeCameraViewMode 5\nObjectTemplate.zoom.startCameraViewMode 7\n"
        "ObjectTemplate.zoom.zoomWhenBusy 1");
    EXPECT_EQ(componentLines("ToggleCameraComp"), "ObjectTemplate.zoom.zoomWhenBusy 1\n");
    // The modes 5 and 7 set earlier were kept though not saved, and they appear once their camera
    // ids are given. An id of 0 counts as given. The save writes modes as numbers, while the
    // console reads them back as names.
    run("ObjectTemplate.zoom.changeCameraId 2\nObjectTemplate.zoom.startCameraId 0\n"
        "ObjectTemplate.zoom.useProjectileCamera 1\nObjectTemplate.zoom.allowUntoggledFire 0");
    EXPECT_EQ(componentLines("ToggleCameraComp"), "ObjectTemplate.zoom.zoomWhenBusy 1\n"
                                                  "ObjectTemplate.zoom.changeCameraId 2\n"
                                                  "ObjectTemplate.zoom.changeCameraViewMode 5\n"
                                                  "ObjectTemplate.zoom.startCameraId 0\n"
                                                  "ObjectTemplate.zoom.startCameraViewMode 7\n"
                                                  "ObjectTemplate.zoom.useProjectileCamera 1\n"
                                                  "ObjectTemplate.zoom.allowUntoggledFire 0\n");
    expectComponentReadsBack("ToggleCameraComp");
    // The factor list belongs to the default zoom, so its command does not reach the camera
    // toggle, although both share the zoom family.
    EXPECT_EQ(line("ObjectTemplate.zoom.addZoomFactor 2"), weapontest::kUnknownCommand);
}

TEST_F(ZoomTargetSoundTest, AnimationLoopingFireIsAFlagAndShiftDelayKeepsSteps)
{
    EXPECT_EQ(gunWith("DefaultAnimationComp"), "");
    EXPECT_EQ(componentLines("DefaultAnimationComp"), "");
    DefaultAnimationComp* a = component<DefaultAnimationComp>();
    ASSERT_NE(a, nullptr);
    // Any number other than 0 turns the flag on, negative and fractional ones too, and the
    // original number is not kept: 0.5 and -2 both read back as 1.
    const struct {
        const char* value;
        bool set;
        const char* read;
    } loops[] = {{"0.5", true, "1"}, {"0", false, "0"}, {"-2", true, "1"}};
    for (const auto& l : loops) {
        line(std::string("ObjectTemplate.animation.loopingFire ") + l.value);
        EXPECT_EQ(a->m_loopingFire, l.set) << l.value;
        EXPECT_EQ(line("ObjectTemplate.animation.loopingFire"), l.read) << l.value;
    }

    // A delay too small to count writes no line.
    run("ObjectTemplate.animation.shiftDelay 1e-08");
    // The loopingFire line is left over from the last row of the table, -2, and is written as a
    // plain 1.
    EXPECT_EQ(componentLines("DefaultAnimationComp"), "ObjectTemplate.animation.loopingFire 1\n");
    run("ObjectTemplate.animation.shiftDelay 0.4\nObjectTemplate.animation.useShiftAnimation 1");
    // 0.4 s at 30 steps a second.
    EXPECT_EQ(a->getShiftDelaySteps(), 12);
    EXPECT_EQ(componentLines("DefaultAnimationComp"), "ObjectTemplate.animation.useShiftAnimation 1\n"
                                                      "ObjectTemplate.animation.shiftDelay 0.4\n"
                                                      "ObjectTemplate.animation.loopingFire 1\n");
    expectComponentReadsBack("DefaultAnimationComp");
    // Fetched anew, because reading the save back may have replaced the component the earlier
    // pointer named.
    EXPECT_EQ(component<DefaultAnimationComp>()->castToClass(game::kClassIdAnimationComp),
              component<DefaultAnimationComp>());
}

TEST_F(ZoomTargetSoundTest, TargetSystemTakesNamesAndResetsAnUnknownWordWithAWarning)
{
    EXPECT_EQ(gunWith("MultiFireArmTargetComp"), "");
    MultiFireArmTargetComp* m = component<MultiFireArmTargetComp>();
    ASSERT_NE(m, nullptr);
    run("ObjectTemplate.target.targetSystem TSLaserGuided");
    // The name is turned into its number on the way in and back into the name when read.
    EXPECT_EQ(m->getTargetSystem(), 2);
    EXPECT_EQ(line("ObjectTemplate.target.targetSystem"), "TSLaserGuided");
    {
        // Held in its own scope so that it counts the messages of this one command.
        iotest::LogCapture log;
        line("ObjectTemplate.target.targetSystem 7");
        // The console converter does not clamp: 7 matches no entry, so the value falls back to 0
        // instead of keeping the 2 set before.
        EXPECT_EQ(m->getTargetSystem(), 0);
        EXPECT_EQ(log.count("target.targetSystem"), 1);
    }
    // The setter's own clamp for code callers.
    m->setTargetSystem(9);
    // A call from code skips the converter, and there a number that is too large stops at 6, the
    // last system, instead of going back to 0.
    EXPECT_EQ(m->getTargetSystem(), 6);
    m->setTargetSystem(-1);
    EXPECT_EQ(m->getTargetSystem(), 0);

    // Flags store their argument both ways.
    for (const char* v : {"1", "0", "1"}) {
        line(std::string("ObjectTemplate.target.connectionEffectOnlyWhenZoomed ") + v);
        EXPECT_EQ(m->m_connectionEffectOnlyWhenZoomed, v[0] == '1') << v;
        line(std::string("ObjectTemplate.target.useCameraDirectionToTarget ") + v);
        EXPECT_EQ(m->m_useCameraDirectionToTarget, v[0] == '1') << v;
    }

    // The lock angle is written whenever it is not 45.
    EXPECT_EQ(componentLines("MultiFireArmTargetComp"),
              "ObjectTemplate.target.connectionEffectOnlyWhenZoomed 1\n"
              "ObjectTemplate.target.useCameraDirectionToTarget 1\n");
    // Sets each value away from its default. The zeros for lockAngle and loseLockDelay matter
    // most, since a save that skipped zeros would lose them.
    run("ObjectTemplate.target.lockAngle 0\nObjectTemplate.target.lockDelay 0.5\n"
        "ObjectTemplate.target.loseLockDelay 0\nObjectTemplate.target.notifyProjectileOnLostTarget 1\n"
        "ObjectTemplate.target.onLockChangeToWeapon 1 launcher_b\nObjectTemplate.target.maxDistance 450\n"
        "ObjectTemplate.target.setTargetAtMaxDistance 1\nObjectTemplate.target.targetSystem TSHeatSeeking\n"
        "ObjectTemplate.target.connectionEffect e_lock");
    EXPECT_EQ(m->getLockDelaySteps(), 15);
    // Zero steps, yet the save still has its line, because 0 is not the default here.
    EXPECT_EQ(m->getLoseLockDelaySteps(), 0);
    // The lines follow the component's own order, with the lock values near the end, although the
    // script set them first.
    EXPECT_EQ(componentLines("MultiFireArmTargetComp"),
              "ObjectTemplate.target.onLockChangeToWeapon 1 launcher_b\n"
              "ObjectTemplate.target.maxDistance 450\n"
              "ObjectTemplate.target.setTargetAtMaxDistance 1\n"
              "ObjectTemplate.target.targetSystem TSHeatSeeking\n"
              "ObjectTemplate.target.connectionEffect e_lock\n"
              "ObjectTemplate.target.connectionEffectOnlyWhenZoomed 1\n"
              "ObjectTemplate.target.useCameraDirectionToTarget 1\n"
              "ObjectTemplate.target.lockDelay 0.5\n"
              "ObjectTemplate.target.loseLockDelay 0\n"
              "ObjectTemplate.target.lockAngle 0\n"
              "ObjectTemplate.target.notifyProjectileOnLostTarget 1\n");
    expectComponentReadsBack("MultiFireArmTargetComp");

    // The on-lock change needs both of its arguments.
    m = component<MultiFireArmTargetComp>();
    ASSERT_NE(m, nullptr);
    // With one argument the call must change nothing: neither the flag, which would become 0, nor
    // the weapon name.
    line("ObjectTemplate.target.onLockChangeToWeapon 0");
    EXPECT_TRUE(m->getOnLockChange());
    EXPECT_EQ(m->getOnLockChangeWeapon(), "launcher_b");
}

TEST_F(ZoomTargetSoundTest, PaintingTargetKeepsItsGuidanceFlagAndResolvesItsTemplate)
{
    EXPECT_EQ(gunWith("LPTargetComp"), "");
    LPTargetComp* lp = component<LPTargetComp>();
    ASSERT_NE(lp, nullptr);
    EXPECT_FALSE(lp->m_disableGuidanceOnReload);
    EXPECT_EQ(componentLines("LPTargetComp"), "");
    // The lock commands belong to the multi-firearm class, which this one does not answer, so
    // sharing the target family is not enough.
    EXPECT_EQ(line("ObjectTemplate.target.lockAngle 3"), weapontest::kUnknownCommand) << "not a multi-firearm target";

    run("ObjectTemplate.target.disableGuidanceOnReload 1\nObjectTemplate.target.wireGuidedLookAheadDistance 35\n"
        "ObjectTemplate.target.targetObjectTemplate painted\nObjectTemplate.target.disableFireWhenActiveMissile 1\n"
        "ObjectTemplate.target.dontLooseGuidanceOnObstruction 1\nObjectTemplate.target.targetSystem TSWireGuided");
    // The target system, which comes from the shared base class, is written first, and this
    // class's own lines follow.
    EXPECT_EQ(componentLines("LPTargetComp"), "ObjectTemplate.target.targetSystem TSWireGuided\n"
                                              "ObjectTemplate.target.targetObjectTemplate painted\n"
                                              "ObjectTemplate.target.disableFireWhenActiveMissile 1\n"
                                              "ObjectTemplate.target.disableGuidanceOnReload 1\n"
                                              "ObjectTemplate.target.wireGuidedLookAheadDistance 35\n"
                                              "ObjectTemplate.target.dontLooseGuidanceOnObstruction 1\n");
    expectComponentReadsBack("LPTargetComp");
    // The pointer is taken again after the read-back, and the flag is checked on the component
    // that now sits on the gun.
    lp = component<LPTargetComp>();
    ASSERT_NE(lp, nullptr);
    EXPECT_TRUE(lp->m_disableGuidanceOnReload);

    // The template is looked up until it exists, kept, and looked up again
    // after it was deleted or the name changed.
    EXPECT_EQ(lp->getTargetObjectTemplate(), nullptr);
    run("ObjectTemplate.create SimpleObject painted");
    world::IObjectTemplate* painted = templates->findTemplate("painted");
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(lp->getTargetObjectTemplate(), painted);
    run("ObjectTemplate.create SimpleObject other");
    // Set in code rather than by command, because creating "other" made it the active template and
    // it has no target component.
    lp->setTargetObjectTemplateName("other");
    // The template found earlier still exists, so a result kept without regard to the name would
    // wrongly give "painted" here.
    EXPECT_EQ(lp->getTargetObjectTemplate(), templates->findTemplate("other"));
    // Has no result to check; it has to run through with the target template in place.
    lp->preCache();
}

TEST_F(ZoomTargetSoundTest, SimpleAndParentTargetsTakeTheBaseCommandsOnly)
{
    for (const char* name : {"SimpleTargetComp", "ParentTargetComp"}) {
        // Clears the gun of the round before, so each class starts on a new template of the same
        // name.
        templates->deleteTemplates(false);
        EXPECT_EQ(gunWith(name, "ObjectTemplate.target.maxDistance 50"), "") << name;
        EXPECT_EQ(line("ObjectTemplate.target.maxDistance"), "50") << name;
        // This command needs the multi-firearm class and the next one the painting class; neither
        // name gives either.
        EXPECT_EQ(line("ObjectTemplate.target.lockDelay 1"), weapontest::kUnknownCommand) << name;
        EXPECT_EQ(line("ObjectTemplate.target.targetObjectTemplate x"), weapontest::kUnknownCommand) << name;
        world::ITemplateComponent* c = templates->findTemplate("gun")->getComponent(game::kFamilyIdTargetComp);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->castToClass(game::kClassIdTargetComp), c) << name;
        // Holds for both names: the parent target also answers the simple target's class id.
        EXPECT_EQ(c->castToClass(game::kClassIdSimpleTargetComp), c) << name;
        EXPECT_EQ(c->castToClass(game::kClassIdLPTargetComp), nullptr) << name;
    }
}

TEST_F(ZoomTargetSoundTest, SoundFlagsAndTheReloadTimeTable)
{
    EXPECT_EQ(gunWith("DefaultSoundComp", "ObjectTemplate.sound.noisy 0"), "");
    // Turning noisy off is what gets written. The countdown component below leaves it alone, and
    // its save has no such line.
    EXPECT_EQ(componentLines("DefaultSoundComp"), "ObjectTemplate.sound.noisy 0\n");
    // The table belongs to the countdown class alone.
    EXPECT_EQ(line("ObjectTemplate.sound.addReloadTimeSound 3 10"), weapontest::kUnknownCommand);

    templates->deleteTemplates(false);
    // Key 3 comes twice with different sounds, and -1 is given after 3, to test repeats and order
    // at once.
    EXPECT_EQ(gunWith("CountdownSoundComp", "ObjectTemplate.sound.muteOnFire 0\n"
                                            "ObjectTemplate.sound.addReloadTimeSound 3 10\n"
                                            "ObjectTemplate.sound.addReloadTimeSound -1 4\n"
                                            "ObjectTemplate.sound.addReloadTimeSound 3 20"),
              "");
    EXPECT_NE(line("ObjectTemplate.sound.addReloadTimeSound 7"), "") << "one number is refused";
    CountdownSoundComp* c = component<CountdownSoundComp>();
    ASSERT_NE(c, nullptr);
    // The countdown class answers the default sound's id too, which is how it takes muteOnFire
    // along with its own table command.
    EXPECT_EQ(c->castToClass(game::kClassIdDefaultSoundComp), c);
    // The first entry for a key stays: 3 keeps 10 and the later 20 is ignored. The map is sorted
    // by key, so -1 comes first here and in the save, whatever the order of the script.
    EXPECT_EQ(c->getReloadTimeSounds(), (std::map<int, int>{{-1, 4}, {3, 10}}));
    EXPECT_EQ(componentLines("CountdownSoundComp"), "ObjectTemplate.sound.muteOnFire 0\n"
                                                    "ObjectTemplate.sound.addReloadTimeSound -1 4\n"
                                                    "ObjectTemplate.sound.addReloadTimeSound 3 10\n");
    expectComponentReadsBack("CountdownSoundComp");

    // A full table refuses a new key with an error.
    c = component<CountdownSoundComp>();
    ASSERT_NE(c, nullptr);
    // Fills from key 100 upwards until the limit is reached, which leaves 99 as a key that is
    // certainly new.
    for (int k = 100; c->getReloadTimeSounds().size() < CountdownSoundComp::kMaxReloadTimeSounds; ++k)
        c->addReloadTimeSound(k, 1);
    // Opened after the filling, so that the one message counted belongs to the refused key.
    iotest::LogCapture log;
    line("ObjectTemplate.sound.addReloadTimeSound 99 1");
    EXPECT_EQ(c->getReloadTimeSounds().count(99), 0u);
    EXPECT_EQ(log.count("sound.addReloadTimeSound"), 1);
}

} // namespace

namespace {

// The deviation to sound commands join the module's list as one block, in
// their registration order, under ObjectTemplate with access mask 2 and the
// firearm category.
TEST(WeaponHandlingCommandList, OneBlockInRegistrationOrder)
{
    // This test has no fixture, so it runs the registrations itself, as WeaponFixture does in its
    // set-up.
    game::runWorldTemplateRegistrations();
    // Names may repeat: devModZoom and minDevModZoom appear at two places among the deviation
    // commands. A lookup by name would find one of them only, so the check below goes by position.
    const char* const expected[] = {
        "deviation.setFireDev", "deviation.minDev", "deviation.subProjectileDev", "deviation.devModZoom",
        "deviation.minDevModZoom", "deviation.radius", "deviation.setTurnDev", "deviation.setSpeedDev",
        "deviation.setMiscDev", "deviation.devModStand", "deviation.devModCrouch", "deviation.devModLie",
        "deviation.devModZoom", "deviation.minDevModZoom",
        "sway.gunSwayUseZoom", "sway.gunSwayZoomModifier", "sway.gunSwayPitchSteps", "sway.gunSwayPitchFactor",
        "sway.gunSwayPitchMax", "sway.gunSwayPitchUpdateRate", "sway.gunSwayPitchDirModifier",
        "sway.gunSwayPitchDirThreshold", "sway.gunSwayPitchRandomMin", "sway.gunSwayPitchRandomMax",
        "sway.gunSwayLrDirModifier", "sway.gunSwayLrDirThreshold", "sway.gunSwayLrSteps", "sway.gunSwayLrFactor",
        "sway.gunSwayLrMax", "sway.gunSwayLrUpdateRate", "sway.gunSwayLrRandomMin", "sway.gunSwayLrRandomMax",
        "sway.gunSwayPitchSmoothFactor", "sway.gunSwayPitchSmoothMax", "sway.gunSwayPitchSmoothThreshold",
        "sway.gunSwayLrSmoothFactor", "sway.gunSwayLrSmoothMax", "sway.gunSwayLrSmoothThreshold",
        "sway.stabilityRecoverTime", "sway.stabilityDuration", "sway.stabilityTime",
        "sway.stabilityDurationRecoverTime",
        "zoom.zoomWhenBusy", "zoom.preventZoomWhen3P", "zoom.addZoomFactor", "zoom.zoomDelay", "zoom.zoomLod",
        "zoom.changeFovDelay", "zoom.zoomOutAfterFire", "zoom.mouseSpeedMod", "zoom.disableMuzzleWhenZoomed",
        "zoom.zoomFineTuneSteps", "zoom.useZoomFineTuning", "zoom.zoomFineTuningNeedsUnlock",
        "zoom.zoomOutOnReload", "zoom.changeCameraId", "zoom.changeCameraViewMode", "zoom.startCameraId",
        "zoom.startCameraViewMode", "zoom.useProjectileCamera", "zoom.allowUntoggledFire",
        "recoil.hasRecoilForce", "recoil.goBackOnRecoil", "recoil.recoilForceUp", "recoil.recoilForceLeftRight",
        "recoil.zoomModifier", "recoil.recoilGraphFrameCount", "recoil.recoilGraphExponent",
        "recoil.recoilGraphTotalMovement", "recoil.recoilSize", "recoil.recoilSpeed", "recoil.recoilSpeedGB",
        "recoil.recoilForce", "recoil.cameraRecoilSpeed", "recoil.cameraRecoilSize",
        "animation.useShiftAnimation", "animation.shiftDelay", "animation.loopingFire",
        "target.onLockChangeToWeapon", "target.targetSystem", "target.maxDistance",
        "target.setTargetAtMaxDistance", "target.connectionEffect", "target.connectionEffectOnlyWhenZoomed",
        "target.useCameraDirectionToTarget", "target.lockDelay", "target.loseLockDelay", "target.lockAngle",
        "target.notifyProjectileOnLostTarget", "target.targetObjectTemplate", "target.disableFireWhenActiveMissile",
        "target.disableGuidanceOnReload", "target.wireGuidedLookAheadDistance",
        "target.dontLooseGuidanceOnObstruction",
        "sound.noisy", "sound.muteOnFire", "sound.addReloadTimeSound",
    };
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    // Finds where the block starts. If the first name is nowhere in the list, the loop stops at
    // its end and the assertion after it fails before anything is indexed.
    std::size_t first = 0;
    while (first < list.size() && std::string(list[first]->getName()) != expected[0])
        ++first;
    ASSERT_LT(first, list.size());
    // Makes sure that the whole block fits in what is left, so the loop below cannot run past the
    // end. The subtraction is unsigned and relies on the assertion before it.
    ASSERT_GE(list.size() - first, std::size(expected));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the name begins with "pulse.".
    EXPECT_EQ(std::string(list[first - 1]->getName()).rfind("pulse.", 0), 0u) << "right after the ammo commands";
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const io::IConsoleMethod* m = list[first + k];
        EXPECT_EQ(std::string(m->getName()), expected[k]) << k;
        // The object name is held with a small first letter, although scripts write
        // "ObjectTemplate".
        EXPECT_EQ(std::string(m->getObjectName()), "objectTemplate") << k;
        EXPECT_EQ(m->getAccessMask(), 2) << k;
        EXPECT_EQ(m->getCategory(), 16) << k;
    }
}

} // namespace
