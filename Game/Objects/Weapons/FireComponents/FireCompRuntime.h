#pragma once
// The per-firearm half every fire component shares: the trigger, the
// seeded start delay, the end of a shot and the refire it may ask for, the
// fire-rate modes and the tilt test. The concrete fire components decide
// when a shot starts and what it launches.

#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

class GenericFireArm;

// Fire states.
enum FireState : int {
    FSIdle = 0,
    FSStartDelay = 1,
    FSStartDelayElapsed = 2,
    FSLaunchDelay = 3,
    FSShooting = 4,
};

// Fire-rate modes.
enum FireRateMode : int { FRSingle = 0, FRBurst = 1, FRAutomatic = 2 };

class FireCompRuntime : public WeaponComponentRuntime<IFireComp, kIdFireComp, FireComp> {
public:
    // The seed offset of the start-delay draw.
    static constexpr int kStartDelaySeedOffset = 3323;
    static constexpr std::int32_t kInitialRandomState = 1973272912;

    // IWeaponComponent
    bool pollDelayedFire() override;
    void onFireInputSelected(bool alternate) override;
    // Every call is a press or a hold of a fire input (releases are the
    // firearm's own business): refused at a forbidden tilt or while the
    // player's current input is the ignored one, else the trigger is held.
    bool onFireInput(bool held, bool alternate) override;
    void onShotComplete(int tick) override;
    bool allowReload(int) override { return m_state == FSIdle; }
    void onAmmoStateChanged(int ammoState) override;
    void resetBurst() override { m_burstCount = 0; }
    void endBurst(bool) override;
    void activate() override;

    // IFireComp
    int getFireState() override { return m_state; }
    int getPrimaryInput() override { return getTemplate()->getFireInput(); }
    int getAltInput() override { return getTemplate()->getAltFireInput(); }
    bool wantsToFire() override { return pollDelayedFire(); }
    void noteInput(int input, unsigned tick) override;
    bool nextFireRate() override;
    bool hasFireRate(int mode) override;
    bool takeRefireRequest() override;
    bool takeShotFinished() override;
    int getShotFinishedTick() override { return m_shotFinishedTick; }
    void setAmmoCounts(int a, int b) override;
    void setNotZoomed(int value) override { m_notZoomed = value; }
    int getFireRate() override { return m_fireRate; }
    void setFireRate(int mode) override { m_fireRate = mode; }
    void setLastFireTick(int tick) override { m_lastFireTick = tick; }
    int getLastFireTick() override { return m_lastFireTick; }
    void setStartDelayPending(bool value) override { m_startDelayPending = value; }
    bool isStartDelayPending() override { return m_startDelayPending; }
    int getBurstSize() override { return getTemplate()->getBurstSize(); }
    int getRemainingBatch() override { return m_remainingBatch; }
    int getBurstCount() override { return m_burstCount; }
    int getRoundsPerMinute() override { return getTemplate()->getRoundsPerMinute(); }
    bool getFiresThroughHudSystem() override { return getTemplate()->getFiresThroughHudSystem(); }
    bool canFireAtCurrentTilt() override;
    float getFireLaunchDelay() override { return getTemplate()->getFireLaunchDelay(); }

    bool isTriggerHeld() const { return m_triggerHeld; }
    int getStartDelayTicks() const { return m_startDelayTicks; }
    int getReloadTick() const { return m_reloadTick; }
    int getAmmoCount(int index) const { return m_ammoCounts[index & 1]; }
    int getNotZoomed() const { return m_notZoomed; }

protected:
    explicit FireCompRuntime(FireComp* component);

    // The firearm holding the component (null before it is initialised or
    // on another kind of holder).
    GenericFireArm* getFireArm() const;
    void setState(int state) { m_state = state; }
    void setTriggerHeld(bool value) { m_triggerHeld = value; }
    void setRemainingBatch(int value) { m_remainingBatch = value; }
    void setBurstCount(int value) { m_burstCount = value; }
    // Starts the template's start delay when the trigger is held, none runs,
    // the burst has not begun and the delay is set; true when it started
    // (the shot waits in state 1).
    bool beginStartDelay();

private:
    int m_fireRate = FRAutomatic;
    int m_state = FSIdle;
    bool m_triggerHeld = false;
    bool m_startDelayPending = false;
    int m_startDelayTicks = 0;
    int m_lastFireTick = 0;
    int m_reloadTick = 0;
    int m_burstCount = 0;
    bool m_refireRequest = false;
    bool m_shotFinished = false;
    int m_shotFinishedTick = 0;
    int m_fireInputTick = 0;
    int m_altFireInputTick = 0;
    int m_ammoCounts[2] = {0, 0};
    int m_notZoomed = 1;
    int m_remainingBatch = 0;
    math::RandomGenerator m_random{kInitialRandomState};
};

} // namespace game
