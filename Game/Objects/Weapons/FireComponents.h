/*
 * Declares the settings that console commands fill in, appendSaveLines writes out and
 * createRuntimeComponent hands to the running weapon. Setters defined inline store their value
 * unchecked, apart from the single-fire visibility ones, which forward to a shared list. Those
 * defined in the source file also check, clamp or derive a second value. Constructors do not call
 * the setters, so each initialiser of a derived field must already match its partner. The
 * initialisers also serve as the defaults that saving compares with.
 */
#pragma once
// The fire template components: the data that decides when and how shots
// leave a weapon (rate, batches and bursts, the inputs that fire, where the
// projectile starts, when the weapon is shown, hidden or dropped around a
// reload). FireComp is the family base every fire component answers;
// SingleFireComp, MultiFireComp, LPFireComp, ThrownFireComp,
// ThrownSpawnPointComp, ExplosivesFireComp and SpawnObjectFireComp add their
// own settings. Delays in seconds are also kept in simulation steps.

#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "Game/Objects/Weapons/WeaponTemplateComponent.h"
#include "IO/Input/InputNames.h"

#include <string>
#include <vector>

namespace game {

class FireComp : public WeaponTemplateComponent {
public:
    // Inherited unchanged by the derived classes, which all belong to this one family.
    static constexpr int kFamilyId = kFamilyIdFireComp;
    // Each derived class declares its own kClassId, which hides this one. A class that left it out
    // would be taken for its base wherever T::kClassId is used.
    static constexpr int kClassId = kClassIdFireComp;

    // Refused (false, nothing stored) below 1: the steps between shots are
    // 1800 divided by the value.
    bool setRoundsPerMinute(int value);
    // At least 1, since the setter refuses less and the default is 600.
    int getRoundsPerMinute() const { return m_roundsPerMinute; }
    // A whole number rounded down from 1800 over the rate, so several rates can share one value:
    // 601 to 900 all give 2.
    int getStepsBetweenShots() const { return m_stepsBetweenShots; }
    // Held as a distribution, with no step count beside it, unlike the launch delay.
    void setFireStartDelay(const math::RandomDistribution& value) { m_fireStartDelay = value; }
    math::RandomDistribution getFireStartDelay() const { return m_fireStartDelay; }
    void setFireLaunchDelay(float seconds);
    float getFireLaunchDelay() const { return m_fireLaunchDelay; }
    int getFireLaunchDelaySteps() const { return m_fireLaunchDelaySteps; }
    // The three inputs are held in 0..64 (64: none).
    void setFireInput(io::PlayerInputMap value);
    io::PlayerInputMap getFireInput() const { return m_fireInput; }
    void setAltFireInput(io::PlayerInputMap value);
    io::PlayerInputMap getAltFireInput() const { return m_altFireInput; }
    void setIgnoreFireButton(io::PlayerInputMap value);
    io::PlayerInputMap getIgnoreFireButton() const { return m_ignoreFireButton; }
    void setFiresThroughHudSystem(bool value) { m_firesThroughHudSystem = value; }
    bool getFiresThroughHudSystem() const { return m_firesThroughHudSystem; }
    // Stores the number unchecked, so that the getter and the saved line show what was asked for.
    // Code that launches projectiles must use getBatchSizeForShot instead of getBatchSize.
    void setBatchSize(int value) { m_batchSize = value; }
    int getBatchSize() const { return m_batchSize; }
    // Each projectile of a batch is a world object: a shot makes at most
    // this many.
    static constexpr int kMaxBatchSize = 64;
    // The batch size a shot uses: the setting held to [0, kMaxBatchSize];
    // a setting above the cap is reported once per component.
    int getBatchSizeForShot();
    void setBurstSize(int value) { m_burstSize = value; }
    int getBurstSize() const { return m_burstSize; }
    // Appends a fire-rate mode (repeats allowed).
    void addFireRate(int mode) { m_fireRates.push_back(mode); }
    // Refers to the component's own list in the order of adding. A later addFireRate may move the
    // elements, so do not hold iterators across one.
    const std::vector<int>& getFireRates() const { return m_fireRates; }
    void setProjectileStartPosition(const math::Vec3& value) { m_projectileStartPosition = value; }
    math::Vec3 getProjectileStartPosition() const { return m_projectileStartPosition; }
    void setFireInCameraDof(bool value) { m_fireInCameraDof = value; }
    bool getFireInCameraDof() const { return m_fireInCameraDof; }
    // Independent of fireInCameraDof here; only saving links the two.
    void setFireInCameraDofLocked(bool value) { m_fireInCameraDofLocked = value; }
    bool getFireInCameraDofLocked() const { return m_fireInCameraDofLocked; }
    void setMaxProjectilesInWorld(int value) { m_maxProjectilesInWorld = value; }
    int getMaxProjectilesInWorld() const { return m_maxProjectilesInWorld; }
    void setDestroyProjectilesOnDestroy(bool value) { m_destroyProjectilesOnDestroy = value; }
    bool getDestroyProjectilesOnDestroy() const { return m_destroyProjectilesOnDestroy; }
    // Kept in seconds only; no step count is derived from it.
    void setNoMovementAfterFireTime(float value) { m_noMovementAfterFireTime = value; }
    float getNoMovementAfterFireTime() const { return m_noMovementAfterFireTime; }
    void setMaximumVehicleTiltForFire(float value) { m_maximumVehicleTiltForFire = value; }
    float getMaximumVehicleTiltForFire() const { return m_maximumVehicleTiltForFire; }
    void setSurpressEffectOnFireStart(int value) { m_surpressEffectOnFireStart = value; }
    int getSurpressEffectOnFireStart() const { return m_surpressEffectOnFireStart; }

protected:
    // Protected, so a bare FireComp cannot be created from outside. A derived class passes its own
    // id and the base id is answered as well.
    explicit FireComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;

private:
    // Must agree with the next field: 1800 / 600 = 3. Changing one default means changing the
    // other and the literal in appendSaveLines.
    int m_roundsPerMinute = 600;
    int m_stepsBetweenShots = 3;
    math::RandomDistribution m_fireStartDelay;
    float m_fireLaunchDelay = 0.0f;
    // The step form of the field above, written only by setFireLaunchDelay.
    int m_fireLaunchDelaySteps = 0;
    // The only one of the three inputs that starts bound; the other two start at PINone. Saving
    // leaves out each input that still has its default.
    io::PlayerInputMap m_fireInput = io::PIFire;
    io::PlayerInputMap m_altFireInput = io::PINone;
    io::PlayerInputMap m_ignoreFireButton = io::PINone;
    bool m_firesThroughHudSystem = false;
    int m_batchSize = 1;
    // Set at the first report of an oversized batch. setBatchSize does not clear it.
    bool m_batchCapReported = false;
    int m_burstSize = 3;
    // Starts empty and can only grow, since there is no call to remove or clear modes.
    std::vector<int> m_fireRates;
    math::Vec3 m_projectileStartPosition;
    bool m_fireInCameraDof = false;
    bool m_fireInCameraDofLocked = false;
    int m_maxProjectilesInWorld = 0;
    bool m_destroyProjectilesOnDestroy = false;
    float m_noMovementAfterFireTime = 0.0f;
    float m_maximumVehicleTiltForFire = 0.0f;
    int m_surpressEffectOnFireStart = 0;
};

// Weapon visibility actions and the events after which they run.
enum WeaponVisibilityAction : int { WVAShow = 0, WVAHide = 1, WVADrop = 2 };
// The numbers are written out and leave a gap at 1. Entries keep them as plain ints, so the
// compiler will not catch an action passed where an event belongs.
enum WeaponVisibilityEvent : int { WVEAfterFiring = 0, WVEAfterReload = 2 };

// Adds the delays for showing, hiding or dropping the weapon, plus conditions for firing. The
// delays live in one list and not in fields, so setting one can replace another of the same
// action.
class SingleFireComp : public FireComp {
public:
    static constexpr int kClassId = kClassIdSingleFireComp;

    // setVisibilityDelay fills this by position, so the order of the members matters: swapping
    // action and event would still compile.
    struct VisibilityEntry {
        int action = 0;
        int event = 0;
        float delay = 0.0f;
        // Derived from delay when the entry is made. Entries are replaced and not edited, so the
        // two always belong together.
        int delaySteps = 0;
    };

    SingleFireComp();

    core::IRefCounted* createRuntimeComponent() override;

    // Stores {action, event, delay}: every entry of the action goes first.
    void setVisibilityDelay(int action, int event, float seconds);
    // The delay of the entry, -1 without one.
    float getVisibilityDelay(int action, int event) const;
    // Holds at most one entry per action, with the action set most recently at the end. An action
    // that was never set has no entry.
    const std::vector<VisibilityEntry>& getVisibilityEntries() const { return m_visibility; }

    // Also discards a Show entry for any other event, since an action has a single entry.
    void setShowWeaponAfterReloadDelay(float s) { setVisibilityDelay(WVAShow, WVEAfterReload, s); }
    // Here and in the two getters like it, -1 stands for no entry, while 0 is a real delay of no
    // time.
    float getShowWeaponAfterReloadDelay() const { return getVisibilityDelay(WVAShow, WVEAfterReload); }
    void setHideWeaponAfterReloadDelay(float s) { setVisibilityDelay(WVAHide, WVEAfterReload, s); }
    float getHideWeaponAfterReloadDelay() const { return getVisibilityDelay(WVAHide, WVEAfterReload); }
    void setDropWeaponAfterReloadDelay(float s) { setVisibilityDelay(WVADrop, WVEAfterReload, s); }
    float getDropWeaponAfterReloadDelay() const { return getVisibilityDelay(WVADrop, WVEAfterReload); }

    // Accepts any int, but only values above 0 are saved; the same holds for the hide level.
    void setDropLod(int value) { m_dropLod = value; }
    int getDropLod() const { return m_dropLod; }
    void setHideLod(int value) { m_hideLod = value; }
    int getHideLod() const { return m_hideLod; }
    void setBusyUntilButtonRelease(bool value) { m_busyUntilButtonRelease = value; }
    bool getBusyUntilButtonRelease() const { return m_busyUntilButtonRelease; }
    void setOnlyFireWhenProne(bool value) { m_onlyFireWhenProne = value; }
    bool getOnlyFireWhenProne() const { return m_onlyFireWhenProne; }
    void setUseDistanceCounter(bool value) { m_useDistanceCounter = value; }
    bool getUseDistanceCounter() const { return m_useDistanceCounter; }
    // Whole numbers, stored without a check, as is the minimum distance. Both are saved whenever
    // they are not 0, even with the distance counter off.
    void setDistanceStep(int value) { m_distanceStep = value; }
    int getDistanceStep() const { return m_distanceStep; }
    void setMinimumDistance(int value) { m_minimumDistance = value; }
    int getMinimumDistance() const { return m_minimumDistance; }
    void setAllowZoomOnROF(bool value) { m_allowZoomOnROF = value; }
    bool getAllowZoomOnROF() const { return m_allowZoomOnROF; }

protected:
    // A derived class that is not reached by the single-fire commands passes
    // false.
    SingleFireComp(int classId, bool answersSingleFire);
    void appendSaveLines(WeaponSaveText& text) override;

private:
    // Empty by default, which makes every visibility getter return -1.
    std::vector<VisibilityEntry> m_visibility;
    int m_dropLod = 0;
    int m_hideLod = 0;
    bool m_busyUntilButtonRelease = false;
    bool m_onlyFireWhenProne = false;
    bool m_useDistanceCounter = false;
    int m_distanceStep = 0;
    int m_minimumDistance = 0;
    bool m_allowZoomOnROF = false;
};

// Spawns an object from its holder: the single-fire data, reached only by
// the commands of every fire component; it saves those lines alone.
class SpawnObjectFireComp : public SingleFireComp {
public:
    // Its own id, and the only one it answers besides the general fire id.
    static constexpr int kClassId = kClassIdSpawnObjectFireComp;

    SpawnObjectFireComp();

    core::IRefCounted* createRuntimeComponent() override;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

// Adds a list of barrel names to the general fire data. Names are unique without regard to case,
// and addBarrelName is the only way in, so that rule holds as long as the list stays private.
class MultiFireComp : public FireComp {
public:
    static constexpr int kClassId = kClassIdMultiFireComp;

    MultiFireComp();

    core::IRefCounted* createRuntimeComponent() override;

    // Appends the name unless it is listed already (ignoring case).
    void addBarrelName(const std::string& name);
    // Lets callers test a name without knowing the spelling under which it was added.
    bool isBarrel(const std::string& name) const;
    // Keeps the order of adding and the first spelling of each name.
    const std::vector<std::string>& getBarrelNames() const { return m_barrelNames; }
    void setUseDummyProjectiles(bool value) { m_useDummyProjectiles = value; }
    bool getUseDummyProjectiles() const { return m_useDummyProjectiles; }
    void setCycleBarrels(bool value) { m_cycleBarrels = value; }
    bool getCycleBarrels() const { return m_cycleBarrels; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    std::vector<std::string> m_barrelNames;
    bool m_useDummyProjectiles = false;
    bool m_cycleBarrels = true;
};

// Adds a single delay to the general fire data, kept in seconds and in steps.
class LPFireComp : public FireComp {
public:
    static constexpr int kClassId = kClassIdLPFireComp;

    LPFireComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Sets both forms of the delay; no range check is made on the seconds.
    void setRadioMessageDelay(float seconds);
    float getRadioMessageDelay() const { return m_radioMessageDelay; }
    int getRadioMessageDelaySteps() const { return m_radioMessageDelaySteps; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_radioMessageDelay = 0.0f;
    // Matches the 0 seconds above, so a component whose delay was never set is consistent without
    // a setter call.
    int m_radioMessageDelaySteps = 0;
};

// Adds the timing of a throw, the way its strength builds up, and the starting rotation of the
// projectile. It answers its own class id from the protected constructor, so subclasses are also
// reached by the thrown commands.
class ThrownFireComp : public FireComp {
public:
    static constexpr int kClassId = kClassIdThrownFireComp;

    ThrownFireComp();
    core::IRefCounted* createRuntimeComponent() override;

    // A second launch delay beside the one in FireComp; setting either leaves the other alone.
    void setFireLaunchDelaySoft(float seconds);
    float getFireLaunchDelaySoft() const { return m_fireLaunchDelaySoft; }
    int getFireLaunchDelaySoftSteps() const { return m_fireLaunchDelaySoftSteps; }
    void setPullbackTime(float seconds);
    float getPullbackTime() const { return m_pullbackTime; }
    int getPullbackSteps() const { return m_pullbackSteps; }
    void setShowWeaponAfterReloadDelay(float seconds);
    // Reads 0 when unset, where SingleFireComp's getter of the same name reads -1. Do not treat
    // the two alike.
    float getShowWeaponAfterReloadDelay() const { return m_showWeaponAfterReloadDelay; }
    int getShowWeaponAfterReloadSteps() const { return m_showWeaponAfterReloadSteps; }
    void setProjectileStartRotation(const math::Vec3& value) { m_projectileStartRotation = value; }
    math::Vec3 getProjectileStartRotation() const { return m_projectileStartRotation; }
    void setRandomRotationSpeed(float value) { m_randomRotationSpeed = value; }
    float getRandomRotationSpeed() const { return m_randomRotationSpeed; }
    void setUseDoubleClick(bool value) { m_useDoubleClick = value; }
    bool getUseDoubleClick() const { return m_useDoubleClick; }
    // Stored regardless of useDoubleClick, but saved only while that is on.
    void setIsPodLauncher(bool value) { m_isPodLauncher = value; }
    bool getIsPodLauncher() const { return m_isPodLauncher; }
    void setHasAlternateOrigin(bool value) { m_hasAlternateOrigin = value; }
    bool getHasAlternateOrigin() const { return m_hasAlternateOrigin; }
    // Seconds to full throwing strength; the strength gained per step
    // follows (none for a time of 0 or less).
    void setTimeToReachMaxStrength(float seconds);
    float getTimeToReachMaxStrength() const { return m_timeToReachMaxStrength; }
    // With the default time of 1 second this is 1/30, so 30 steps add up to full strength. A value
    // of 0 means that the strength does not build up.
    float getStrengthPerStep() const { return m_strengthPerStep; }

protected:
    // For subclasses that need their own class id and should still answer as thrown.
    explicit ThrownFireComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_fireLaunchDelaySoft = 0.0f;
    int m_fireLaunchDelaySoftSteps = 0;
    // Matches the 6 steps below at 30 steps to the second: 0.2 * 30 = 6. The constructor does not
    // recompute it, so change the two together.
    float m_pullbackTime = 0.2f;
    int m_pullbackSteps = 6;
    float m_showWeaponAfterReloadDelay = 0.0f;
    int m_showWeaponAfterReloadSteps = 0;
    math::Vec3 m_projectileStartRotation;
    float m_randomRotationSpeed = 0.0f;
    bool m_useDoubleClick = false;
    bool m_isPodLauncher = false;
    bool m_hasAlternateOrigin = false;
    // Paired in the same way with the next field, and repeated as the literal 1.0 where the time
    // is saved.
    float m_timeToReachMaxStrength = 1.0f;
    float m_strengthPerStep = 1.0f / 30.0f;
};

// A thrown component that also names a vehicle to spawn. It answers three class ids, so the
// general, thrown and spawn commands all reach it.
class ThrownSpawnPointComp : public ThrownFireComp {
public:
    static constexpr int kClassId = kClassIdThrownSpawnPointComp;

    ThrownSpawnPointComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Copies the name without checking that such an object exists. An empty name is not saved.
    void setSpawnVehicle(const std::string& name) { m_spawnVehicle = name; }
    // Refers to the member itself, so the text a caller sees changes with the next
    // setSpawnVehicle; copy it to keep it.
    const std::string& getSpawnVehicle() const { return m_spawnVehicle; }
    void setSpawnInPod(bool value) { m_spawnInPod = value; }
    bool getSpawnInPod() const { return m_spawnInPod; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    std::string m_spawnVehicle;
    bool m_spawnInPod = false;
};

// Adds the detonator and its timings to the general fire data. It does not derive from
// ThrownFireComp, so it repeats the delay for showing the weapon with fields of its own.
class ExplosivesFireComp : public FireComp {
public:
    static constexpr int kClassId = kClassIdExplosivesFireComp;

    ExplosivesFireComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Stores only the name; nothing here looks the object up.
    void setDetonatorObject(const std::string& name) { m_detonatorObject = name; }
    const std::string& getDetonatorObject() const { return m_detonatorObject; }
    // Not saved.
    void setShowWeaponAfterReloadDelay(float seconds);
    float getShowWeaponAfterReloadDelay() const { return m_showWeaponAfterReloadDelay; }
    int getShowWeaponAfterReloadSteps() const { return m_showWeaponAfterReloadSteps; }
    // This time and the next are plain seconds with no step count, unlike the delay above. Both
    // are saved only when they are not 0.
    void setToggleWeaponTime(float seconds) { m_toggleWeaponTime = seconds; }
    float getToggleWeaponTime() const { return m_toggleWeaponTime; }
    void setTriggerChargesTime(float seconds) { m_triggerChargesTime = seconds; }
    float getTriggerChargesTime() const { return m_triggerChargesTime; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    std::string m_detonatorObject;
    float m_showWeaponAfterReloadDelay = 0.0f;
    // Stays in line with the seconds above through setShowWeaponAfterReloadDelay, the one place
    // that writes either.
    int m_showWeaponAfterReloadSteps = 0;
    float m_toggleWeaponTime = 0.0f;
    float m_triggerChargesTime = 0.0f;
};

} // namespace game
