// The weapon command list as a whole: the firearm commands then the
// projectile commands in their registration order and categories, names
// shared between component classes registered once per class and nothing
// else twice, the readers of component save lines that have no command, and
// the weapon tweak variables.

#include "WeaponTestSupport.h"

#include "Core/Vars.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Weapons/WeaponCommands.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleMethod.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Pins down the weapon part of the command list that game::worldTemplateCommandList() returns,
// using two hand-kept tables of names as the expected result. Two tests walk that list directly:
// one compares it entry by entry, the other counts how often each name occurs. Two more run
// console script text, where a create line makes the template that the following lines act on, and
// judge each line by its answer: empty text means it was accepted. The last test leaves commands
// aside and reads the tweak variables through core::Vars. Position matters in both tables and the
// repeated names are deliberate, so neither may be sorted or stripped of duplicates.
const char* const kWeaponCommandListFireArm[] = {
        "projectileTemplate", "keepProjectiles", "velocity", "itemIndex", "altItemIndex", "pickupEnabled",
        "heatAddWhenFire", "coolDownPerSec", "overheatPenalty", "inheritHeatFromPrimary", "delayToUse",
        "isSelectable", "allowEmoteAnimation", "blockInputOnRotBundle", "minimumSquadSizeForSelection",
        "allowZoomOnHeat", "setIfTitanChangeToWeapon", "setCheckObstruction", "fire.roundsPerMinute",
        "fire.fireStartDelay", "fire.fireLaunchDelay", "fire.fireInput", "fire.altFireInput",
        "fire.ignoreFireButton", "fire.firesThroughHudSystem", "fire.batchSize", "fire.burstSize",
        "fire.addFireRate", "fire.projectileStartPosition", "fire.fireInCameraDof", "fire.fireInCameraDofLocked",
        "fire.maxProjectilesInWorld", "fire.destroyProjectilesOnDestroy", "fire.noMovementAfterFireTime",
        "fire.maximumVehicleTiltForFire", "fire.surpressEffectOnFireStart", "fire.showWeaponAfterReloadDelay",
        "fire.dropWeaponAfterReloadDelay", "fire.hideWeaponAfterReloadDelay", "fire.dropLod", "fire.hideLod",
        "fire.busyUntilButtonRelease", "fire.onlyFireWhenProne", "fire.useDistanceCounter", "fire.distanceStep",
        "fire.minimumDistance", "fire.allowZoomOnROF", "fire.addBarrelName", "fire.isBarrel",
        "fire.useDummyProjectiles", "fire.radioMessageDelay", "fire.fireLaunchDelaySoft", "fire.pullbackTime",
        "fire.showWeaponAfterReloadDelay", "fire.projectileStartRotation", "fire.randomRotationSpeed",
        "fire.useDoubleClick", "fire.isPodLauncher", "fire.hasAlternateOrigin", "spawn.spawnVehicle",
        "spawn.spawnInPod", "fire.detonatorObject", "fire.showWeaponAfterReloadDelay", "ammo.autoReload",
        "ammo.instantReloadOnEnable", "ammo.ammoType", "ammo.magSize", "ammo.nrOfMags", "ammo.reloadAmount",
        "ammo.reloadTime", "ammo.firstShotExtraTime", "ammo.lastShotExtraTime", "ammo.changeMagAt",
        "ammo.magLinkWeapon", "ammo.minimumTimeUntilReload", "ammo.toggleWhenNoAmmo", "ammo.reloadWithoutPlayer",
        "ammo.allowReplenish", "ammo.allowReloadWithFullMag", "ammo.forceSoundPostReloadOnReload",
        "ammo.abilityDrain", "ammo.abilityCost", "ammo.abilityMaterial", "ammo.abilityRadius",
        "ammo.abilityStrength", "ammo.replenishingType", "ammo.onlyActiveWhileFiring", "ammo.protectionRadius",
        "ammo.detonateMaterial", "pulse.fov", "pulse.viewDistance", "pulse.revealTime", "deviation.setFireDev",
        "deviation.minDev", "deviation.subProjectileDev", "deviation.devModZoom", "deviation.minDevModZoom",
        "deviation.radius", "deviation.setTurnDev", "deviation.setSpeedDev", "deviation.setMiscDev",
        "deviation.devModStand", "deviation.devModCrouch", "deviation.devModLie", "deviation.devModZoom",
        "deviation.minDevModZoom", "sway.gunSwayUseZoom", "sway.gunSwayZoomModifier", "sway.gunSwayPitchSteps",
        "sway.gunSwayPitchFactor", "sway.gunSwayPitchMax", "sway.gunSwayPitchUpdateRate",
        "sway.gunSwayPitchDirModifier", "sway.gunSwayPitchDirThreshold", "sway.gunSwayPitchRandomMin",
        "sway.gunSwayPitchRandomMax", "sway.gunSwayLrDirModifier", "sway.gunSwayLrDirThreshold",
        "sway.gunSwayLrSteps", "sway.gunSwayLrFactor", "sway.gunSwayLrMax", "sway.gunSwayLrUpdateRate",
        "sway.gunSwayLrRandomMin", "sway.gunSwayLrRandomMax", "sway.gunSwayPitchSmoothFactor",
        "sway.gunSwayPitchSmoothMax", "sway.gunSwayPitchSmoothThreshold", "sway.gunSwayLrSmoothFactor",
        "sway.gunSwayLrSmoothMax", "sway.gunSwayLrSmoothThreshold", "sway.stabilityRecoverTime",
        "sway.stabilityDuration", "sway.stabilityTime", "sway.stabilityDurationRecoverTime", "zoom.zoomWhenBusy",
        "zoom.preventZoomWhen3P", "zoom.addZoomFactor", "zoom.zoomDelay", "zoom.zoomLod", "zoom.changeFovDelay",
        "zoom.zoomOutAfterFire", "zoom.mouseSpeedMod", "zoom.disableMuzzleWhenZoomed", "zoom.zoomFineTuneSteps",
        "zoom.useZoomFineTuning", "zoom.zoomFineTuningNeedsUnlock", "zoom.zoomOutOnReload", "zoom.changeCameraId",
        "zoom.changeCameraViewMode", "zoom.startCameraId", "zoom.startCameraViewMode", "zoom.useProjectileCamera",
        "zoom.allowUntoggledFire", "recoil.hasRecoilForce", "recoil.goBackOnRecoil", "recoil.recoilForceUp",
        "recoil.recoilForceLeftRight", "recoil.zoomModifier", "recoil.recoilGraphFrameCount",
        "recoil.recoilGraphExponent", "recoil.recoilGraphTotalMovement", "recoil.recoilSize", "recoil.recoilSpeed",
        "recoil.recoilSpeedGB", "recoil.recoilForce", "recoil.cameraRecoilSpeed", "recoil.cameraRecoilSize",
        "animation.useShiftAnimation", "animation.shiftDelay", "animation.loopingFire",
        "target.onLockChangeToWeapon", "target.targetSystem", "target.maxDistance", "target.setTargetAtMaxDistance",
        "target.connectionEffect", "target.connectionEffectOnlyWhenZoomed", "target.useCameraDirectionToTarget",
        "target.lockDelay", "target.loseLockDelay", "target.lockAngle", "target.notifyProjectileOnLostTarget",
        "target.targetObjectTemplate", "target.disableFireWhenActiveMissile", "target.disableGuidanceOnReload",
        "target.wireGuidedLookAheadDistance", "target.dontLooseGuidanceOnObstruction", "sound.noisy",
        "sound.muteOnFire", "sound.addReloadTimeSound",
};

// Follows directly after the firearm table in the list, so entry i here is expected 189 + i places
// after projectileTemplate. The collision.hasCollisionEffect and collision.bouncing pair appears
// four times, and seek.trackingDelay and seek.targetType twice; the counts in the shared map
// further down must change together with these repeats.
const char* const kWeaponCommandListProjectile[] = {
        "hasOnTimeEffect", "timeToLive", "minDamage", "damage", "percentDamage", "damageMandownSoldiers",
        "distToStartLoseDamage", "distToMinDamage", "damageOwner", "localPredictOnClient", "hasDirection",
        "tracerTemplate", "tracerInterval", "tracerScaler", "maxTracerScaler", "minTracerScaler",
        "tracerSizeModifier", "tracerConvergeDistance", "armingDelay", "startDelay", "visibleOn3dMap", "3dMapIcon",
        "acceleration", "deAcceleration", "maxSpeed", "useProjectileCamera", "activeDefenseEnabled",
        "hitImpactModifier", "detonateDelay", "dudMaterial", "onlyDetonateOnMaterial",
        "onlyDetonateOnMaterialTimeLimit", "increaseRadius", "projectileSubGeom", "useObjectCollision",
        "noInitialCollisionWithLauncher", "collision.hasCollisionEffect", "collision.bouncing",
        "collision.hasCollisionEffect", "collision.bouncing", "collision.hasCollisionEffect", "collision.bouncing",
        "collision.resurrectDamage", "collision.restoreHP", "collision.hasCollisionEffect", "collision.bouncing",
        "collision.maxStickAngle", "collision.stickToTerrain", "collision.stickToStaticObjects",
        "collision.stickToVehicles", "penetrate.allowSolidPenetration", "penetrate.allowLiquidPenetration",
        "detonation.explosionMaterial", "detonation.explosionRadius", "detonation.explosionConeAngle",
        "detonation.explosionYMod", "detonation.explosionForce", "detonation.explosionDamage",
        "detonation.detectionRadius", "detonation.showMineIndicationIcon", "detonation.detonateDistanceToTarget",
        "detonation.endEffectTemplate", "detonation.useMMOnEndEffect", "detonation.triggerRadius",
        "detonation.triggerType", "detonation.triggerVictimMinSpeed", "detonation.detonateOnWaterCollision",
        "detonation.useCollisionNormal", "detonation.triggerAngle", "detonation.maxDepthForExplosion",
        "detonation.radiusDetonateWithAirVehicles", "detonation.isEMPWeapon",
        "detonation.allowFriendlyFireDetonation", "detonation.preventDetonationFromDestroyedParent",
        "detonation.replenishingType", "detonation.replenishingStrength", "seek.maxAngleLock", "seek.maxDistLock",
        "seek.distLoseLock", "seek.trackingDelay", "seek.reLockTime", "seek.ignoreFriendly", "seek.targetType",
        "seek.directionBonus", "seek.trackingDelay", "seek.targetType", "follow.maxYaw", "follow.maxPitch",
        "follow.changeYaw", "follow.changePitch", "follow.minDist", "follow.predictionFactor",
        "follow.magneticBehaviour", "follow.targetActivation", "follow.useTargetSpeed", "follow.speedModifier",
        "follow.armingSpeed", "follow.followTime",
};

// Linear search that returns the index of the first entry with this name, or list.size() when
// there is none. Only the name is compared, not the object name, so a caller gets the first match
// whichever object the command belongs to.
std::size_t weaponCommandListFind(const io::ConsoleMethodList& list, const std::string& name)
{
    std::size_t k = 0;
    // The size test must come first: it stops the loop before list[k] is read one past the end.
    while (k < list.size() && list[k]->getName() != name)
        ++k;
    return k;
}

// Adds nothing to the base fixture; it exists so that these tests run under a suite name of their
// own.
class WeaponCommandListTest : public weapontest::WeaponFixture {};

// Finds where the weapon block starts, then compares 287 consecutive entries with the two tables.
// An entry inserted, dropped or moved inside the block shifts what follows and shows up as a run
// of mismatches from that index on.
TEST_F(WeaponCommandListTest, HoldsTheFireArmThenTheProjectileCommandsInOrder)
{
    // The literals 189, 98 and their sum 287 are used again below as the boundary and the length
    // of the block. Adding a name to a table stops compilation here until the numbers are brought
    // into line.
    static_assert(std::size(kWeaponCommandListFireArm) == 189);
    static_assert(std::size(kWeaponCommandListProjectile) == 98);
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    // The block is anchored on its first name, so the first projectileTemplate in the whole list
    // has to be the firearm command. Commands of other groups may stand before or after the block.
    const std::size_t first = weaponCommandListFind(list, "projectileTemplate");
    // This has to be an ASSERT, because the loop indexes the list without further checks. It also
    // covers a missing anchor: first is then list.size(), the sum exceeds the size and the test
    // ends here.
    ASSERT_LE(first + 287, list.size());
    for (std::size_t k = 0; k < 287; ++k) {
        // k = 188 is the last firearm entry, sound.addReloadTimeSound; k = 189 switches to the
        // projectile table at index 0, hasOnTimeEffect; k = 286 reads its index 97,
        // follow.followTime.
        const bool fireArm = k < 189;
        const std::string expected = fireArm ? kWeaponCommandListFireArm[k] : kWeaponCommandListProjectile[k - 189];
        const io::IConsoleMethod* m = list[first + k];
        EXPECT_EQ(std::string(m->getName()), expected) << k;
        EXPECT_EQ(std::string(m->getObjectName()), "objectTemplate") << expected;
        EXPECT_EQ(m->getAccessMask(), 2) << expected;
        // The category is what tells the two halves apart: 16 up to k = 188 and 20 from k = 189.
        // The object name and access mask are the same for both.
        EXPECT_EQ(m->getCategory(), fireArm ? 16 : 20) << expected;
    }
}

// Works in two stages: first the tables are checked against the short map of allowed repeats, then
// the registered list is checked against the tables. A name pasted twice into a table is therefore
// reported even if the registered list repeats it too.
TEST_F(WeaponCommandListTest, RegistersSharedNamesOncePerClassAndNothingElseTwice)
{
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    std::map<std::string, int> expectedCount;
    for (const char* name : kWeaponCommandListFireArm)
        ++expectedCount[name];
    for (const char* name : kWeaponCommandListProjectile)
        ++expectedCount[name];
    // Counts are total occurrences over both tables, not extra ones:
    // fire.showWeaponAfterReloadDelay is written three times in the firearm table, so it has 3
    // here. A name absent from this map must occur exactly once.
    const std::map<std::string, int> shared = {
        {"collision.hasCollisionEffect", 4}, {"collision.bouncing", 4}, {"fire.showWeaponAfterReloadDelay", 3},
        {"deviation.devModZoom", 2},         {"deviation.minDevModZoom", 2}, {"seek.trackingDelay", 2},
        {"seek.targetType", 2},
    };
    for (const auto& [name, count] : expectedCount)
        EXPECT_EQ(count, shared.count(name) ? shared.at(name) : 1) << name;
    // Under ObjectTemplate, the module list holds each component command name
    // only as often as the weapon commands do: no reader or other group
    // repeats one. (Template names such as "damage" are shared with other
    // template kinds, which have their own commands.)
    std::map<std::string, int> seen;
    // Keeps only the names with a dot, so damage goes and detonation.triggerType stays. erase
    // returns the iterator after the removed element, which is why the loop header does not
    // advance by itself; incrementing an erased iterator would be undefined.
    for (auto it = expectedCount.begin(); it != expectedCount.end();)
        it = it->first.find('.') == std::string::npos ? expectedCount.erase(it) : std::next(it);
    // Scans the entire module list and not just the weapon block, so a repeat registered by
    // another group raises the count as well. A command of the same name under a different object
    // is not counted.
    for (const io::IConsoleMethod* m : list)
        if (std::string(m->getObjectName()) == "objectTemplate" && expectedCount.count(m->getName()) &&
            std::string(m->getName()).find('.') != std::string::npos)
            ++seen[m->getName()];
    // seen[name] creates a zero for a name that was never met, so a command missing from the list
    // fails here just like one registered too often.
    for (const auto& [name, count] : expectedCount)
        EXPECT_EQ(seen[name], count) << name;
}

// Creates a firearm template and then a projectile template, and checks after each which commands
// answer. The checks are EXPECTs, which carry on after a failure, so the unregistering at the end
// is still reached.
TEST_F(WeaponCommandListTest, CategoryQueryAndActivityFollowTheActiveTemplate)
{
    // Console.getCategory needs the console object's own commands in the registry. The list is
    // local to this test, so it is taken out of the registry again before it goes out of scope.
    io::ConsoleMethodList consoleCommands;
    io::addConsoleObjectCommands(consoleCommands);
    registry.registerMethods(consoleCommands);
    run("ObjectTemplate.create GenericFireArm listGun\n"
        "ObjectTemplate.createComponent SingleFireComp\n");
    EXPECT_EQ(line("Console.getCategory ObjectTemplate fire.roundsPerMinute"), "FireArm");
    // A firearm template leaves the projectile commands inactive.
    EXPECT_NE(line("ObjectTemplate.timeToLive 3"), "");
    // Creating the projectile makes it the active template, so from here on the firearm commands
    // are the ones expected to be refused, both a component one (fire.roundsPerMinute) and a plain
    // one (velocity).
    run("ObjectTemplate.create GenericProjectile listShell\n"
        "ObjectTemplate.createComponent StickyCollisionComp\n");
    EXPECT_EQ(line("Console.getCategory ObjectTemplate collision.bouncing"), "Projectile");
    EXPECT_EQ(line("ObjectTemplate.collision.bouncing 1"), "");
    // Without an argument the command reads the value back, which shows that the line before
    // really stored 1 and was not merely accepted.
    EXPECT_EQ(line("ObjectTemplate.collision.bouncing"), "1");
    EXPECT_NE(line("ObjectTemplate.fire.roundsPerMinute 600"), "");
    EXPECT_NE(line("ObjectTemplate.velocity 5"), "");
    registry.unregisterMethods(consoleCommands);
}

// Every firearm component line that no property command sets reads back
// through its reader: the reloaded template saves the same text and no line
// answers with an error.
TEST_F(WeaponCommandListTest, FireArmLinesWithoutACommandReadBack)
{
    // One component and the script lines to feed it. name serves as both the template's name and
    // the trace label, so it must be unique among the cases. Each line in lines must end with a
    // newline, including the last, because the loop that splits them relies on it.
    struct Case {
        const char* name;
        const char* components;
        const char* lines;
    };
    // Three cases use the target. prefix, but each with a different component: LPTargetComp,
    // SimpleTargetComp and ParentTargetComp. The lines have to stay with the component that reads
    // them.
    const Case cases[] = {
        {"readSingle", "SingleFireComp",
         "ObjectTemplate.fire.dropWeaponAfterFiringDelay 0.5\n"
         "ObjectTemplate.fire.hideWeaponAfterFiringDelay 0.25\n"},
        {"readThrown", "ThrownFireComp", "ObjectTemplate.fire.timeToReachMaxStrengthSlow 2\n"},
        {"readCharges", "ExplosivesFireComp",
         "ObjectTemplate.fire.toggleWeaponTime 1.5\nObjectTemplate.fire.triggerChargesTime 0.75\n"},
        {"readTarget", "LPTargetComp",
         "ObjectTemplate.target.targetInput PIAltFire\nObjectTemplate.target.sendVehicleLockWarning 0\n"
         "ObjectTemplate.target.updateInterval 0.5\n"},
        {"readZoom", "DefaultZoomComp",
         "ObjectTemplate.zoom.cameraInput PIFire\nObjectTemplate.zoom.onlyZoomWhenProne 1\n"},
        {"readSound", "DefaultSoundComp", "ObjectTemplate.sound.maxSoundsPerBurst 3\n"},
        {"readAnimation", "DefaultAnimationComp", "ObjectTemplate.animation.animateOnZoom 0\n"},
        {"readVelocity", "SimpleTargetComp",
         "ObjectTemplate.target.useDynamicVelocity 1\nObjectTemplate.target.minVelocity 20\n"
         "ObjectTemplate.target.maxVelocity 300\nObjectTemplate.target.velocityModifier 2.5\n"},
        {"readParent", "ParentTargetComp", "ObjectTemplate.target.useParentTarget 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Template, component and lines go through a single run, so the lines apply to the
        // component just created. The filtered output of the whole script must be empty, which
        // means the two create lines have to succeed quietly as well.
        const std::string before = std::string("ObjectTemplate.create GenericFireArm ") + c.name +
                                   "\nObjectTemplate.createComponent " + c.components + "\n";
        EXPECT_EQ(withoutAddresses(run(before + c.lines)), "");
        // Each line's value is in the save.
        const std::string saved = save(c.name);
        std::size_t start = 0;
        const std::string lines = c.lines;
        // Cuts the text at its newlines. For readSound the only newline is at index 40, so start
        // becomes 41, the size of the text, and the loop ends. Without a final newline, find would
        // give npos, end + 1 would wrap to 0 and the loop would start over.
        while (start < lines.size()) {
            const std::size_t end = lines.find('\n', start);
            // The searched text includes the newline, so the value must end where the saved line
            // ends: a saved 25 does not pass for an expected 2. The failure message leaves the
            // newline out.
            EXPECT_NE(saved.find(lines.substr(start, end - start + 1)), std::string::npos)
                << lines.substr(start, end - start);
            start = end + 1;
        }
        expectRoundTrip("GenericFireArm", c.name);
    }
}

// Registers the variables, then looks up each one by name and searches the listing for its default
// as text, so the expected values are written the way the listing prints them: 0.05 and not 0.050.
TEST_F(WeaponCommandListTest, TweakVariablesStartWithTheirDefaults)
{
    game::registerWeaponTweakVariables();
    const struct {
        const char* name;
        const char* text;
    } expected[] = {
        {"wp-delay-ticks", "15"},
        {"wp-delay-reloadfactor", "1"},
        {"wp-delay-pingfactor", "2"},
        {"replenish-ignoreteam", "0"},
        {"pulse-meter-scan-step", "1"},
        {"stabilizer-debug", "0"},
        {"stick-default-distance", "0.05"},
        {"weapon-detonationTriggerFreq", "0.25"},
        {"detonation-collface-offset", "0.07"},
        {"detonation-collface-offset-speedmod", "0.05"},
        {"detonation-collface-offset-speedmod-max", "500"},
        {"weapon-detonationDebug", "0"},
        {"local-prediction", "0"},
        {"local-prediction-confirmtime", "30"},
    };
    for (const auto& v : expected) {
        const std::string listed = core::Vars::list(v.name);
        // The space after the name keeps a longer name from matching: local-prediction-confirmtime
        // 30 does not satisfy the search for local-prediction 0.
        EXPECT_NE(listed.find(std::string(v.name) + " " + v.text), std::string::npos) << listed;
    }
    // The float ones keep fractions when set.
    float* freq = core::Vars::getFloat("weapon-detonationTriggerFreq", 0.0f);
    // 1.5 has a fraction, so storing it as an integer would be noticed. The pointer was fetched
    // before this call, so the next check also shows that set writes to the same float that
    // getFloat handed out.
    EXPECT_EQ(core::Vars::set("weapon-detonationTriggerFreq", "1.5"), "");
    EXPECT_FLOAT_EQ(*freq, 1.5f);
    // Puts the default back, because the variable is not part of the fixture and a later test in
    // the same process would otherwise see 1.5.
    core::Vars::set("weapon-detonationTriggerFreq", "0.25");
}

} // namespace
