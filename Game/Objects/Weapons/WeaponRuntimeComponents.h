#pragma once
// The runtime weapon components a firearm object drives: the common start
// every family shares (IWeaponComponent, 50349) and the nine family
// interfaces, found on the firearm under their runtime ids. A family that a
// firearm's template lacks is absent from the firearm, which then answers
// its fixed defaults. The runtime halves derive from WeaponComponentRuntime
// (WeaponComponentRuntime.h).

#include "Core/IRefCounted.h"
#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "IO/Input/InputFrame.h"

#include <vector>

namespace anim {
class IAnimationSystemInstance;
}
namespace world {
class IObject;
}

namespace game {

class GenericFireArmTemplate;

constexpr int kIdWeaponComponent = 50349;
constexpr int kIdFireComp = 50415;
constexpr int kIdAmmoComp = 50418;
constexpr int kIdRecoilComp = 50422;
constexpr int kIdDeviationComp = 50426;
constexpr int kIdSoundComp = 50430;
constexpr int kIdAnimationComp = 50434;
constexpr int kIdZoomComp = 50438;
constexpr int kIdTargetComp = 50442;
constexpr int kIdGunSwayComp = 50533;
// The general component of the world object that is given 0 after zoom
// steps, reload starts and deselects.
constexpr int kIdWeaponResetComp = 50412;

// What a component gets when the firearm links it: the firearm's template
// and its fire component's rounds per minute (0 without one).
struct WeaponComponentInitArgs {
    GenericFireArmTemplate* fireArmTemplate = nullptr;
    int shotsPerMinute = 0;
};

// What the firearm reports of one shot to its components.
struct ShotRecord {
    int roundsUsed = 0;
    // Null for an object left to the server.
    world::IObject* launchedObject = nullptr;
    int index = 0;
    int burstCount = 0;
    // Every object of a batch but the first.
    bool trailing = false;
    int soundRoundCount = 0;
    // 0 single, 1 burst, 2 automatic.
    int fireRate = 0;
    // The shot was entered with fire state 3 or 4.
    bool lateEntry = false;
    bool stateFlag = false;
    math::Vec3 shotLineStart;
    math::Vec3 shotLineEnd;
    float strength = 1.0f;
};

class IWeaponComponent : public core::IRefCounted {
public:
    virtual void init(const WeaponComponentInitArgs&) {}
    // A delayed shot has just become due.
    virtual bool pollDelayedFire() { return false; }
    virtual void update(float /*dt*/, int /*flags*/) {}
    virtual bool isSelectable() { return true; }
    // The objects a replenishing weapon serves (none by default).
    virtual void* getReplenishTargets() { return nullptr; }
    virtual bool isReplenishing() { return false; }
    virtual float getAbility() { return 0.0f; }
    // Seconds the firearm adds to its use delay.
    virtual float getUseDelayTime(bool) { return 0.0f; }
    virtual void onProjectileLaunched(const ShotRecord&) {}
    virtual void onShotComplete(int /*tick*/) {}
    // The firearm switched its fire rate.
    virtual void onFireRateChanged(int /*mode*/) {}
    virtual bool allowReload(int) { return true; }
    virtual void onAmmoStateChanged(int) {}
    virtual void resetBurst() {}
    // The burst ends; true after a refused refire.
    virtual void endBurst(bool) {}
    // An object the component launched is going away.
    virtual void releaseLaunchedObject(world::IObject*) {}
    virtual void onFireInputSelected(bool /*alternate*/) {}
    virtual void activate() {}
    virtual void deactivate(bool) {}
    virtual void onRemovedFromSoldier() {}
    virtual bool isBusy() { return false; }
    // The firearm's shot was interrupted (its event 27).
    virtual void onShotInterrupted() {}
    virtual void notifyLaunchedObjects() {}
    // Called on the ammo component when the weapon leaves its soldier.
    virtual void applyTemplateLimits() {}
    // Abandons the shot in progress.
    virtual void resetShot() {}
    // Asked when the inactive firearm is about to activate itself; false
    // keeps it inactive.
    virtual bool allowActivate() { return true; }
    // A fire button changed (held: not the first step); false refuses the
    // shot.
    virtual bool onFireInput(bool /*held*/, bool /*alternate*/) { return true; }
    // The firing's report (the fire state it ended in and the rounds).
    virtual void onFired(int /*fireState*/, int /*rounds*/) {}
    // A reload has finished.
    virtual void onReloadDone() {}
    virtual void restock() {}
    // Seconds until the component stops being busy (the input hold-off
    // waits for the fire and ammo components).
    virtual float getBusyTimeLeft() { return 0.0f; }

protected:
    ~IWeaponComponent() override = default;
};

class IFireComp : public IWeaponComponent {
public:
    // Each step's input record of the holder's player (flags as the
    // firearm's input handling gives them).
    virtual void handleInput(const io::PlayerInputFrame& /*input*/, int /*flags*/) {}
    virtual int getFireState() { return 0; }
    virtual int getPrimaryInput() { return 64; }
    virtual int getAltInput() { return 64; }
    virtual bool needsAmmo(int /*mode*/) { return false; }
    // The fire value a restored snapshot carries; false refuses it.
    virtual bool acceptsFireValue(int) { return true; }
    virtual void setFireValue(int) {}
    virtual void setModeBits(unsigned) {}
    virtual unsigned getModeBits() { return 0; }
    // Wants to fire in this step (the per-step update fires for it).
    virtual bool wantsToFire() { return false; }
    // Releases the effects it started (the firearm is disabled).
    virtual void releaseEffects() {}
    // The input of a press or hold and its tick.
    virtual void noteInput(int /*input*/, unsigned /*tick*/) {}
    // Raw "input down" events are not wanted.
    virtual bool ignoresRawInput() { return false; }
    // A press in fire state 2 counts as held.
    virtual bool pressCountsAsHeld() { return false; }
    // Launches; answers the rounds fired.
    virtual int launch(bool /*automatic*/, int /*count*/) { return 0; }

    // The weapon whose components this one borrows (none by default).
    virtual world::IObject* getBorrowedWeapon() { return nullptr; }
    // Switches to the next fire-rate mode; false when there is no other.
    virtual bool nextFireRate() { return false; }
    // The mode is the current one or one of the listed ones.
    virtual bool hasFireRate(int /*mode*/) { return false; }
    virtual void setMode(int) {}
    virtual bool isDetonatorMode() { return false; }
    virtual bool allowInputSwitch(bool /*alternate*/) { return true; }
    virtual bool isAwaitingConfirmation() { return false; }
    virtual void clearAwaitingConfirmation() {}
    // Read-and-clear flags the firearm polls each step.
    virtual bool takeRefireRequest() { return false; }
    virtual bool takeShotFinished() { return false; }
    virtual int getShotFinishedTick() { return 0; }
    virtual void setAmmoCounts(int, int) {}
    virtual void setNotZoomed(int) {}
    // 0 single, 1 burst, 2 automatic.
    virtual int getFireRate() { return 2; }
    virtual void setFireRate(int) {}
    virtual void setLastFireTick(int) {}
    virtual int getLastFireTick() { return 0; }
    virtual void setStartDelayPending(bool) {}
    virtual bool isStartDelayPending() { return false; }
    virtual int getBurstSize() { return 0; }
    virtual int getRemainingBatch() { return 0; }
    virtual int getBurstCount() { return 0; }
    // The objects the last shot launched, in launch order.
    virtual int getShotObjectCount() { return 0; }
    virtual world::IObject* getShotObject(int) { return nullptr; }
    virtual int getRoundsPerMinute() { return 0; }
    virtual bool getFiresThroughHudSystem() { return false; }
    // False while the holder's root is tilted past the template's limit.
    virtual bool canFireAtCurrentTilt() { return true; }
    // Seconds between the start of a shot and its launch.
    virtual float getFireLaunchDelay() { return 0.0f; }
    // What a commander's strike reads: seconds between the order and the
    // shot, and the barrels the weapon fires from.
    virtual float getStrikeDelay() { return 0.0f; }
    virtual int getLaunchPointCount() { return 0; }

protected:
    ~IFireComp() override = default;
};

class IAmmoComp : public IWeaponComponent {
public:
    virtual int getMagazineRounds(int /*index*/) { return 0; }
    virtual void setMagazineRounds(int /*index*/, int /*rounds*/) {}
    virtual int getMagazineCount() { return 0; }
    virtual void setMagazineCount(int) {}
    virtual int getMaxMagazines() { return 0; }
    virtual int getMagazineSize() { return 0; }
    virtual void onAttached() {}
    virtual void onDetached() {}
    virtual void reset() {}
    // 2 while reloading.
    virtual int getAmmoState() { return 0; }
    virtual void startReload() {}
    // True once when a reload finished in the last update.
    virtual bool takeReloadDone() { return false; }
    // An empty magazine asks for a reload of its own.
    virtual bool wantsAutoReload() { return false; }
    // The weapon can take ammunition.
    virtual bool needsAmmo() { return false; }
    // Adds rounds or magazines; answers what is left of count.
    virtual unsigned addAmmo(unsigned count, bool /*testOnly*/, bool /*asMagazines*/, bool /*asRounds*/)
    {
        return count;
    }
    // Gives a share of a full load; answers the part of the offer not used.
    virtual float replenishAmmo(float percent, bool /*testOnly*/) { return percent; }
    // Resupply sources may give this weapon ammunition.
    virtual bool allowsReplenish() { return true; }
    virtual unsigned getReloadEndTick() { return 0; }
    virtual void setReloadEndTick(unsigned) {}
    // Whole seconds until the running reload ends (0 when none runs).
    virtual int getReloadSecondsLeft() { return 0; }

protected:
    ~IAmmoComp() override = default;
};

class IZoomComp : public IWeaponComponent {
public:
    // Firing is allowed while zoomed.
    virtual bool allowsFireWhileZoomed() { return true; }
    // Zoom input: whether it is taken now and which input it is.
    virtual bool acceptsZoomInput() { return false; }
    virtual int getZoomInput() { return 64; }
    // Handles a zoom action (press, hold or release).
    virtual void handleZoomAction(int) {}
    virtual int getZoomLevel() { return 0; }
    virtual void setZoomLevel(int) {}
    virtual float getZoomFactor() { return 1.0f; }
    // Read and cleared: the firearm then steps the zoom as for a press.
    virtual bool takeZoomToggleRequest() { return false; }

protected:
    ~IZoomComp() override = default;
};

class ISoundComp : public IWeaponComponent {
public:
    virtual void setAlternativeInput(bool) {}
    virtual void onDetached() {}
    virtual void playZoomCue() {}
    // The firearm that uses this component for now (null: its own).
    virtual void setBorrower(world::IObject*) {}
    // Every step of a reload in a player-controlled object: the seconds
    // left and the object's team.
    virtual void onReloadCountdown(int /*secondsLeft*/, int /*team*/) {}
    // The weapon's shots are reported as noise.
    virtual bool isNoisy() { return false; }
    // Negative: no limit.
    virtual int getMaxSoundsPerBurst() { return -1; }
    // An automatic reload started at once after the last shot: the sound
    // that closes a reload plays now.
    virtual void playPostReloadSound() {}

protected:
    ~ISoundComp() override = default;
};

class ITargetComp : public IWeaponComponent {
public:
    // Bit 1 of the firearm's network state: the remote lock of a
    // wire-guided weapon.
    virtual void setModeBit(bool) {}
    virtual void releaseEffects() {}
    virtual bool getRemoteLock() { return false; }
    // The zoom component's level and aim readiness after its update.
    virtual void setZoomLevel(int) {}
    virtual void setAimReady(bool) {}
    virtual world::IObject* getTarget() { return nullptr; }
    virtual bool hasLock() { return false; }
    // Takes a target (null: none), its lock and the object whose occupants
    // are warned of it (null: none).
    virtual void setTarget(world::IObject* /*target*/, bool /*locked*/, world::IObject* /*lockObject*/) {}
    // The aim start and aim point of a guided weapon.
    virtual void aimGuidance(const math::Vec3& /*from*/, const math::Vec3& /*to*/) {}
    // Read and cleared: a different target object was taken.
    virtual bool takeTargetChanged() { return false; }
    virtual void onRemoteProjectile(world::IObject*) {}
    virtual int getTargetSystem() { return 0; }
    virtual float getMaxLockDistance() { return 0.0f; }
    virtual world::IObject* getActiveMissile() { return nullptr; }
    // -1: none (the firearm's own velocity holds).
    virtual float getLaunchVelocity() { return -1.0f; }
    virtual bool isConnectionEffectShown() { return false; }
    virtual int getTargetInput() { return 64; }

protected:
    ~ITargetComp() override = default;
};

class IDeviationComp : public IWeaponComponent {
public:
    virtual void setValue(float) {}
    // One input step of the holder: the look and movement axes, the
    // holder's disturbance and whether the fire component is busy.
    virtual void updateDeviation(const io::PlayerInputFrame&, bool /*disturbed*/, bool /*firing*/) {}
    // An update has run at least once.
    virtual bool isDeviationUpdated() { return false; }
    // Zoomed at any level above 0; answers that.
    virtual bool setZoomed(int /*zoom*/) { return false; }
    // A ground point around the center for the key (target deviation).
    virtual math::Vec3 getTargetPoint(const math::Vec3& /*center*/, int /*key*/) { return math::Vec3(0.0f, 0.0f, 0.0f); }
    virtual void setTargetDirection(const math::Vec3& /*direction*/, int /*key*/) {}
    virtual float getMinDeviation() { return 0.0f; }
    virtual float getMaxDeviation() { return 0.0f; }
    virtual float getDeviation() { return 0.0f; }
    // Added to the deviation of a weapon in an AI player's hands.
    virtual void setAIDeviation(float) {}

protected:
    ~IDeviationComp() override = default;
};

class IRecoilComp : public IWeaponComponent {
public:
    virtual void setZoomed(int /*zoom*/) {}
    virtual float getZoomModifier() { return 1.0f; }
    // The aim recoil of this step.
    virtual float getRecoilUp() { return 0.0f; }
    virtual float getRecoilLeftRight() { return 0.0f; }
    virtual math::RandomDistribution getRecoilForceLeftRight() { return math::RandomDistribution(); }
    virtual math::RandomDistribution getRecoilForceUp() { return math::RandomDistribution(); }
    virtual bool isGoBackOnRecoil() { return false; }
    virtual bool hasRecoilForce() { return false; }
    // The graph the recoil of a step is read from (empty for none).
    virtual const std::vector<float>& getRecoilGraph();

protected:
    ~IRecoilComp() override = default;
};

// The ammunition state the sound component hears when a shift animation
// starts.
constexpr int kAmmoStateShiftStarted = 7;

class IAnimationComp : public IWeaponComponent {
public:
    // The animation instance of the bundle holding the weapon (not owned;
    // null: none).
    virtual void setAnimationState(anim::IAnimationSystemInstance*) {}
    virtual void onZoomLevel(int /*level*/) {}
    virtual void onFireState(int /*fireState*/) {}
    virtual void setRoundsInMagazine(int) {}
    // Read and cleared: a shift animation has just begun.
    virtual bool takeShiftStarted() { return false; }

protected:
    ~IAnimationComp() override = default;
};

class IGunSwayComp : public IWeaponComponent {
public:
    // One input step of the holder's look axes (changed in place) and the
    // stabilizer key, dt seconds long.
    virtual void updateSway(io::PlayerInputFrame& /*input*/, float /*dt*/) {}
    virtual float getStabilityFraction() { return 0.0f; }
    virtual bool isStabilizing() { return false; }

protected:
    ~IGunSwayComp() override = default;
};

// The general component reached as kIdWeaponResetComp.
class IWeaponResetComponent : public core::IRefCounted {
public:
    virtual void setValue(int) = 0;

protected:
    ~IWeaponResetComponent() override = default;
};

} // namespace game
