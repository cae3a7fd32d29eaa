#pragma once
// The per-firearm half of the animation components: the flags a weapon
// hands the animation instance of the bundle that holds it (1 shots, 2
// ammunition states, 4 zoom or a weak throw, 8 fire-rate changes or the
// wind-up hold, 16 the wind-up reached, 32 the shift after a shot). The
// default animation also times the shift animation, which holds the
// firearm busy and refuses fire while it runs; the thrown animation follows
// a throw's wind-up.

#include "Game/Objects/Weapons/WeaponAnimationComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

// Held flags go through setMessage and clearMessage, one-shot flags
// through sendMessage.
class AnimationCompRuntime : public WeaponComponentRuntime<IAnimationComp, kIdAnimationComp, AnimationComp> {
public:
    void onFireRateChanged(int) override { trigger(8); }
    void onAmmoStateChanged(int) override { trigger(2); }
    // Drops the running animations and starts over.
    void activate() override;
    void deactivate(bool) override { m_state = nullptr; }
    void setAnimationState(anim::IAnimationSystemInstance* state) override { m_state = state; }
    void onZoomLevel(int level) override;

protected:
    explicit AnimationCompRuntime(AnimationComp* component) : ComponentRuntime(component) {}

    anim::IAnimationSystemInstance* state() const { return m_state; }
    void set(unsigned bits);
    void clear(unsigned bits);
    void trigger(unsigned bits);

private:
    anim::IAnimationSystemInstance* m_state = nullptr;
};

class DefaultAnimationCompRuntime final : public AnimationCompRuntime {
public:
    explicit DefaultAnimationCompRuntime(DefaultAnimationComp* component) : AnimationCompRuntime(component) {}

    void update(float dt, int flags) override;
    void onFireInputSelected(bool alternate) override;
    bool onFireInput(bool, bool) override { return !m_shiftPending && m_shiftStartTick == 0; }
    void onProjectileLaunched(const ShotRecord& shot) override;
    void onShotComplete(int tick) override;
    void onAmmoStateChanged(int ammoState) override;
    bool isBusy() override { return m_shiftStartTick != 0; }
    void setRoundsInMagazine(int rounds) override { m_roundsInMagazine = rounds; }
    bool takeShiftStarted() override;

    bool isShiftPending() const { return m_shiftPending; }

private:
    const DefaultAnimationComp* settings() const { return static_cast<const DefaultAnimationComp*>(getTemplate()); }

    bool m_shiftPending = false;
    unsigned m_shiftStartTick = 0;
    bool m_shiftStarted = false;
    int m_roundsInMagazine = 0;
};

class ThrownAnimationCompRuntime final : public AnimationCompRuntime {
public:
    explicit ThrownAnimationCompRuntime(ThrownAnimationComp* component) : AnimationCompRuntime(component) {}

    void onProjectileLaunched(const ShotRecord& shot) override;
    void onAmmoStateChanged(int ammoState) override;
    void activate() override { m_windUpSeen = false; }
    void deactivate(bool) override;
    void onZoomLevel(int) override {}
    void onFireState(int fireState) override;

private:
    bool m_windUpSeen = false;
};

} // namespace game
