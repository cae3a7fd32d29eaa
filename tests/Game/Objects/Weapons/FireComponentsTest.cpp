// The fire components: what their commands store (steps, limits, refusals),
// which classes a shared command name reaches, and their saves.

#include "WeaponTestSupport.h"

#include "FileTestSupport.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::FireComp;

// Drives the fire components through script lines, as a weapon script would, and looks at the
// stored values behind them. gunWith makes the template, fire finds its component, and the
// inherited helpers run lines and read back what would be saved.
class FireComponentsTest : public weapontest::WeaponFixture {
protected:
    template <class T>
    T* fire(const std::string& name = "gun")
    {
        // Null comes back in three cases: no such template, no fire component on it, or a
        // component that is not of class T. The last lets a test check which class the gun holds.
        // A pointer got here belongs to the gun of that moment, so it is fetched again after each
        // gunWith.
        world::IObjectTemplate* t = templates->findTemplate(name);
        world::ITemplateComponent* c = t ? t->getComponent(game::kFamilyIdFireComp) : nullptr;
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }
    void gunWith(const std::string& className)
    {
        // Leaves gun as the active template, so the ObjectTemplate.fire lines that follow reach
        // the component just created.
        run("ObjectTemplate.create GenericFireArm gun\nObjectTemplate.createComponent " + className);
    }
};

// Steps are 1800 divided by the rate, at 30 steps a second, with the fraction cut off: 900 gives
// 2, 7 gives 257 from 257.14, and 5000 gives 0.
TEST_F(FireComponentsTest, RateAndDelaysKeepTheirStepsAndABadRateIsRefused)
{
    gunWith("SingleFireComp");
    FireComp* f = fire<FireComp>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getStepsBetweenShots(), 3);
    const struct {
        const char* line;
        int rate;
        int steps;
    } rates[] = {
        {"ObjectTemplate.fire.roundsPerMinute 900", 900, 2},
        {"ObjectTemplate.fire.roundsPerMinute 7", 7, 257},
        {"ObjectTemplate.fire.roundsPerMinute 1800", 1800, 1},
        {"ObjectTemplate.fire.roundsPerMinute 5000", 5000, 0},
    };
    for (const auto& c : rates) {
        run(c.line);
        EXPECT_EQ(f->getRoundsPerMinute(), c.rate) << c.line;
        EXPECT_EQ(f->getStepsBetweenShots(), c.steps) << c.line;
    }
    // The loop ended at 5000, so a known good rate is put back for the refusals to leave in place.
    run("ObjectTemplate.fire.roundsPerMinute 900");
    {
        // The capture covers just the two refused lines. Zero and a negative rate are each
        // reported with the name of the template and the rate that stays.
        iotest::LogCapture log;
        run("ObjectTemplate.fire.roundsPerMinute 0\nObjectTemplate.fire.roundsPerMinute -30");
        EXPECT_EQ(log.count("fire.roundsPerMinute: gun:"), 2);
        EXPECT_EQ(log.count("the rate stays 900"), 2);
    }
    EXPECT_EQ(f->getRoundsPerMinute(), 900);
    EXPECT_EQ(f->getStepsBetweenShots(), 2);

    run("ObjectTemplate.fire.fireLaunchDelay 0.05");
    // 0.05 seconds are 1.5 steps, cut to 1. Below, 0.02 seconds are 0.6 of a step and give 0,
    // while the delay in seconds is still kept as written.
    EXPECT_EQ(f->getFireLaunchDelaySteps(), 1);
    run("ObjectTemplate.fire.fireLaunchDelay 0.02");
    EXPECT_FLOAT_EQ(f->getFireLaunchDelay(), 0.02f);
    EXPECT_EQ(f->getFireLaunchDelaySteps(), 0);

    // Inputs are held in 0..64.
    EXPECT_EQ(line("ObjectTemplate.fire.fireInput"), "PIFire");
    // 99 lies outside the range and reads back as PINone. The second line of the same run must
    // still take effect.
    run("ObjectTemplate.fire.altFireInput 99\nObjectTemplate.fire.fireInput PIAltFire");
    EXPECT_EQ(f->getAltFireInput(), io::PINone);
    EXPECT_EQ(line("ObjectTemplate.fire.fireInput"), "PIAltFire");
}

// One command name leads to different storage: a visibility entry in the single-fire component,
// and a delay value in the thrown and the explosives one. The test makes each class in turn and
// looks at its own getters.
TEST_F(FireComponentsTest, SharedDelayNameReachesEachOfItsThreeClasses)
{
    gunWith("SingleFireComp");
    // Without an argument the command reads its value; -1 means that no delay is set.
    EXPECT_EQ(line("ObjectTemplate.fire.showWeaponAfterReloadDelay"), "-1");
    run("ObjectTemplate.fire.showWeaponAfterReloadDelay 1\nObjectTemplate.fire.showWeaponAfterReloadDelay 1.5");
    auto* single = fire<game::SingleFireComp>();
    ASSERT_NE(single, nullptr);
    // The second line replaces the entry of the first instead of adding one, so 1.5 is the only
    // delay left.
    ASSERT_EQ(single->getVisibilityEntries().size(), 1u);
    EXPECT_EQ(single->getVisibilityEntries()[0].event, game::WVEAfterReload);
    EXPECT_FLOAT_EQ(single->getVisibilityEntries()[0].delay, 1.5f);
    // 1.5 seconds at 30 steps a second.
    EXPECT_EQ(single->getVisibilityEntries()[0].delaySteps, 45);
    EXPECT_EQ(line("ObjectTemplate.fire.showWeaponAfterReloadDelay"), "1.5");

    gunWith("ThrownFireComp");
    run("ObjectTemplate.fire.showWeaponAfterReloadDelay 1.5");
    auto* thrown = fire<game::ThrownFireComp>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_FLOAT_EQ(thrown->getShowWeaponAfterReloadDelay(), 1.5f);
    EXPECT_EQ(thrown->getShowWeaponAfterReloadSteps(), 45);

    gunWith("ExplosivesFireComp");
    run("ObjectTemplate.fire.showWeaponAfterReloadDelay 1.5");
    auto* explosives = fire<game::ExplosivesFireComp>();
    ASSERT_NE(explosives, nullptr);
    EXPECT_FLOAT_EQ(explosives->getShowWeaponAfterReloadDelay(), 1.5f);
    // The value was stored, as the line above shows, yet the component writes nothing for it.
    EXPECT_EQ(componentLines("gun", "ExplosivesFireComp"), "") << "the explosives delay is not saved";

    // Neither a multi-fire component nor the spawner takes it; the spawner
    // takes the commands of every fire component.
    for (const char* className : {"MultiFireComp", "SpawnObjectFireComp"}) {
        gunWith(className);
        // The answer is the one for an unknown command, so the name is not merely ignored: it does
        // not exist for these classes. batchSize, which comes from the common fire component,
        // works on both.
        EXPECT_EQ(line("ObjectTemplate.fire.showWeaponAfterReloadDelay 1"), "Unknown object or method!") << className;
        EXPECT_EQ(line("ObjectTemplate.fire.dropLod 2"), "Unknown object or method!") << className;
        run("ObjectTemplate.fire.batchSize 4");
        ASSERT_NE(fire<FireComp>(), nullptr);
        EXPECT_EQ(fire<FireComp>()->getBatchSize(), 4) << className;
    }
    // The gun holds the SpawnObjectFireComp of the last round, and the cast to the single-fire
    // class must refuse it.
    EXPECT_EQ(fire<game::SingleFireComp>(), nullptr);
}

// A name that differs only in case counts as a duplicate and is dropped. The first spelling stays
// in the list, and isBarrel compares in the same way.
TEST_F(FireComponentsTest, BarrelNamesIgnoreCase)
{
    gunWith("MultiFireComp");
    run("ObjectTemplate.fire.addBarrelName Barrel1\nObjectTemplate.fire.addBarrelName BARREL1\n"
        "ObjectTemplate.fire.addBarrelName Barrel2");
    auto* multi = fire<game::MultiFireComp>();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->getBarrelNames(), (std::vector<std::string>{"Barrel1", "Barrel2"}));
    EXPECT_EQ(line("ObjectTemplate.fire.isBarrel barrel1"), "1");
    EXPECT_EQ(line("ObjectTemplate.fire.isBarrel barrel3"), "0");
}

TEST_F(FireComponentsTest, SavesWriteTheirLinesInOrderAndReadBack)
{
    // Each case has a component class, the lines that set it up and the lines its save must give.
    // The long single-fire script runs nearly backwards against the expected lines, which shows
    // that the save has a fixed order of its own. Repeated fire rates are all kept, 0, 2, 0, in
    // the order they were added. Spelling may change on the way, as with allowZoomOnROF, which is
    // saved as allowZoomOnRof.
    const struct {
        const char* className;
        std::string script;
        std::string lines;
    } cases[] = {
        {"SingleFireComp",
         "ObjectTemplate.fire.surpressEffectOnFireStart 2\n"
         "ObjectTemplate.fire.maximumVehicleTiltForFire 30\n"
         "ObjectTemplate.fire.firesThroughHudSystem 1\n"
         "ObjectTemplate.fire.noMovementAfterFireTime 0.5\n"
         "ObjectTemplate.fire.destroyProjectilesOnDestroy 1\n"
         "ObjectTemplate.fire.maxProjectilesInWorld 4\n"
         "ObjectTemplate.fire.ignoreFireButton PIAltFire\n"
         "ObjectTemplate.fire.batchSize 6\n"
         "ObjectTemplate.fire.fireInCameraDofLocked 1\n"
         "ObjectTemplate.fire.fireInCameraDof 1\n"
         "ObjectTemplate.fire.projectileStartPosition 0.1/0.25/-1\n"
         "ObjectTemplate.fire.burstSize 5\n"
         "ObjectTemplate.fire.addFireRate 0\n"
         "ObjectTemplate.fire.addFireRate 2\n"
         "ObjectTemplate.fire.addFireRate 0\n"
         "ObjectTemplate.fire.altFireInput PIAltFire\n"
         "ObjectTemplate.fire.fireInput PIUse\n"
         "ObjectTemplate.fire.fireLaunchDelay 0.1\n"
         "ObjectTemplate.fire.fireStartDelay CRD_UNIFORM/0.5/1.5/0\n"
         "ObjectTemplate.fire.roundsPerMinute 750\n"
         "ObjectTemplate.fire.allowZoomOnROF 1\n"
         "ObjectTemplate.fire.minimumDistance 10\n"
         "ObjectTemplate.fire.distanceStep 5\n"
         "ObjectTemplate.fire.useDistanceCounter 1\n"
         "ObjectTemplate.fire.onlyFireWhenProne 1\n"
         "ObjectTemplate.fire.busyUntilButtonRelease 1\n"
         "ObjectTemplate.fire.hideLod 2\n"
         "ObjectTemplate.fire.dropLod 1\n"
         "ObjectTemplate.fire.dropWeaponAfterReloadDelay 3\n"
         "ObjectTemplate.fire.hideWeaponAfterReloadDelay 0.25\n"
         "ObjectTemplate.fire.showWeaponAfterReloadDelay 1.5\n",
         "ObjectTemplate.fire.roundsPerMinute 750\n"
         "ObjectTemplate.fire.fireStartDelay CRD_UNIFORM/0.5/1.5/0\n"
         "ObjectTemplate.fire.fireLaunchDelay 0.1\n"
         "ObjectTemplate.fire.fireInput PIUse\n"
         "ObjectTemplate.fire.altFireInput PIAltFire\n"
         "ObjectTemplate.fire.addFireRate 0\n"
         "ObjectTemplate.fire.addFireRate 2\n"
         "ObjectTemplate.fire.addFireRate 0\n"
         "ObjectTemplate.fire.burstSize 5\n"
         "ObjectTemplate.fire.projectileStartPosition 0.1/0.25/-1\n"
         "ObjectTemplate.fire.fireInCameraDof 1\n"
         "ObjectTemplate.fire.fireInCameraDofLocked 1\n"
         "ObjectTemplate.fire.batchSize 6\n"
         "ObjectTemplate.fire.ignoreFireButton PIAltFire\n"
         "ObjectTemplate.fire.maxProjectilesInWorld 4\n"
         "ObjectTemplate.fire.destroyProjectilesOnDestroy 1\n"
         "ObjectTemplate.fire.noMovementAfterFireTime 0.5\n"
         "ObjectTemplate.fire.firesThroughHudSystem 1\n"
         "ObjectTemplate.fire.maximumVehicleTiltForFire 30\n"
         "ObjectTemplate.fire.surpressEffectOnFireStart 2\n"
         "ObjectTemplate.fire.showWeaponAfterReloadDelay 1.5\n"
         "ObjectTemplate.fire.hideWeaponAfterReloadDelay 0.25\n"
         "ObjectTemplate.fire.dropWeaponAfterReloadDelay 3\n"
         "ObjectTemplate.fire.dropLod 1\n"
         "ObjectTemplate.fire.hideLod 2\n"
         "ObjectTemplate.fire.busyUntilButtonRelease 1\n"
         "ObjectTemplate.fire.onlyFireWhenProne 1\n"
         "ObjectTemplate.fire.useDistanceCounter 1\n"
         "ObjectTemplate.fire.distanceStep 5\n"
         "ObjectTemplate.fire.minimumDistance 10\n"
         "ObjectTemplate.fire.allowZoomOnRof 1\n"},
        // The launch delay once, among the base lines; locked camera fire
        // alone writes nothing.
        {"MultiFireComp",
         "ObjectTemplate.fire.addBarrelName B1\nObjectTemplate.fire.useDummyProjectiles 1\n"
         "ObjectTemplate.fire.addBarrelName B2\nObjectTemplate.fire.fireLaunchDelay 0.1\n"
         "ObjectTemplate.fire.fireInCameraDofLocked 1\n",
         "ObjectTemplate.fire.fireLaunchDelay 0.1\nObjectTemplate.fire.useDummyProjectiles 1\n"
         "ObjectTemplate.fire.addBarrelName B1\nObjectTemplate.fire.addBarrelName B2\n"},
        {"LPFireComp", "", "ObjectTemplate.fire.radioMessageDelay 0\n"},
        // A pod launcher without double click writes neither line.
        {"ThrownFireComp",
         "ObjectTemplate.fire.isPodLauncher 1\nObjectTemplate.fire.pullbackTime 0.5\n"
         "ObjectTemplate.fire.hasAlternateOrigin 1\nObjectTemplate.fire.projectileStartRotation 0/90/0\n"
         "ObjectTemplate.fire.fireLaunchDelaySoft 0.3\nObjectTemplate.fire.randomRotationSpeed 2\n",
         "ObjectTemplate.fire.fireLaunchDelaySoft 0.3\nObjectTemplate.fire.pullBackTime 0.5\n"
         "ObjectTemplate.fire.projectileStartRotation 0/90/0\nObjectTemplate.fire.randomRotationSpeed 2\n"
         "ObjectTemplate.fire.hasAlternateOrigin 1\n"},
        {"ThrownSpawnPointComp",
         "ObjectTemplate.spawn.spawnInPod 1\nObjectTemplate.fire.useDoubleClick 1\n"
         "ObjectTemplate.spawn.spawnVehicle beacon\nObjectTemplate.fire.showWeaponAfterReloadDelay 2\n",
         "ObjectTemplate.fire.showWeaponAfterReloadDelay 2\nObjectTemplate.fire.useDoubleClick 1\n"
         "ObjectTemplate.fire.isPodLauncher 0\nObjectTemplate.spawn.spawnVehicle beacon\n"
         "ObjectTemplate.spawn.spawnInPod 1\n"},
        {"ExplosivesFireComp", "ObjectTemplate.fire.detonatorObject detonator\nObjectTemplate.fire.burstSize 1\n",
         "ObjectTemplate.fire.burstSize 1\nObjectTemplate.fire.detonatorObject detonator\n"},
        {"SpawnObjectFireComp", "ObjectTemplate.fire.roundsPerMinute 60\n",
         "ObjectTemplate.fire.roundsPerMinute 60\n"},
        {"SingleFireComp", "", ""},
    };
    for (const auto& c : cases) {
        // The gun of the case before goes first, so no setting of it can turn up in this save.
        templates->deleteTemplates(false);
        gunWith(c.className);
        // A command that the component does not know answers with a text, so empty output shows
        // that the whole script was accepted.
        EXPECT_EQ(withoutAddresses(run(c.script)), "") << c.className;
        EXPECT_EQ(componentLines("gun", c.className), c.lines) << c.className;
        // The saved lines must also be enough to build the same template again.
        expectRoundTrip("GenericFireArm", "gun");
    }
}

// These values are set through the component's methods and not through script lines.
TEST_F(FireComponentsTest, SavedStrengthTimeAndAfterFiringDelaysHaveTheirLines)
{
    // Values only code sets still go out in their places.
    gunWith("ThrownFireComp");
    auto* thrown = fire<game::ThrownFireComp>();
    ASSERT_NE(thrown, nullptr);
    // The default time of 1 second is 30 steps, so each step adds 1/30; at 2 seconds it is 1/60.
    EXPECT_FLOAT_EQ(thrown->getStrengthPerStep(), 1.0f / 30.0f);
    thrown->setTimeToReachMaxStrength(2.0f);
    EXPECT_FLOAT_EQ(thrown->getStrengthPerStep(), 1.0f / 60.0f);
    // A time of zero must not lead to a division: the strength per step is then exactly 0. The
    // save still writes the time, while the default is left out.
    thrown->setTimeToReachMaxStrength(0.0f);
    EXPECT_EQ(thrown->getStrengthPerStep(), 0.0f);
    EXPECT_EQ(componentLines("gun", "ThrownFireComp"), "ObjectTemplate.fire.timeToReachMaxStrengthSlow 0\n");

    gunWith("SingleFireComp");
    auto* single = fire<game::SingleFireComp>();
    ASSERT_NE(single, nullptr);
    // Set in the order show, hide, drop, but saved as drop, hide, show with the after-firing lines
    // ahead of the reload line.
    single->setVisibilityDelay(game::WVAShow, game::WVEAfterReload, 1.0f);
    single->setVisibilityDelay(game::WVAHide, game::WVEAfterFiring, 0.5f);
    single->setVisibilityDelay(game::WVADrop, game::WVEAfterFiring, 2.0f);
    EXPECT_EQ(componentLines("gun", "SingleFireComp"),
              "ObjectTemplate.fire.dropWeaponAfterFiringDelay 2\n"
              "ObjectTemplate.fire.hideWeaponAfterFiringDelay 0.5\n"
              "ObjectTemplate.fire.showWeaponAfterReloadDelay 1\n");
    // An after-firing entry is replaced by a reload entry of the same action.
    run("ObjectTemplate.fire.hideWeaponAfterReloadDelay 0.75");
    // An action has one entry, whatever its event. Hiding after a reload has taken the place of
    // hiding after firing, so the old event reads -1 again.
    EXPECT_EQ(single->getVisibilityDelay(game::WVAHide, game::WVEAfterFiring), -1.0f);
    EXPECT_FLOAT_EQ(single->getHideWeaponAfterReloadDelay(), 0.75f);
}

} // namespace
