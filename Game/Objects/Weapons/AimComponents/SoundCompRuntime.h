#pragma once
// The per-firearm half of the sound components. It looks up the firearm's
// sounds by name (firing, clicks, reloads, deploying, zooming, fire-rate
// switching and, for the countdown sound, the reload countdown calls) and
// plays them as the firearm reports its shots, reloads and activation. The
// server builds no sound objects, so every handle stays empty and the
// steps that would play, stop or cue a sound end at their handle test.
// What matters to the game is `isNoisy`: it makes the firearm report its
// shots to the trigger manager.

#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Game/Objects/Weapons/WeaponSoundComponents.h"

#include <array>
#include <set>
#include <string>

namespace game {

class DefaultSoundCompRuntime : public WeaponComponentRuntime<ISoundComp, kIdSoundComp, DefaultSoundComp> {
public:
    // The firearm's sounds, in the order the handles are kept.
    enum Sound { Fire1P, Fire1POutdoor, Fire3P, BoltClick, TriggerClick, SwitchFireRate, Reload1P, Reload3P,
                 Deploy1P, Deploy3P, Zoom, SoundCount };
    static const char* soundName(Sound sound);

    explicit DefaultSoundCompRuntime(DefaultSoundComp* component) : ComponentRuntime(component) {}

    void init(const WeaponComponentInitArgs& args) override;
    void onFireInputSelected(bool alternate) override;
    void onProjectileLaunched(const ShotRecord& shot) override;
    void onFireRateChanged(int mode) override;
    void onAmmoStateChanged(int ammoState) override;
    void resetBurst() override;
    void endBurst(bool refused) override;
    void activate() override;
    void deactivate(bool) override;
    void setAlternativeInput(bool alternate) override { onFireInputSelected(alternate); }
    void setBorrower(world::IObject* fireArm) override { m_borrower = fireArm; }
    // A zoom change plays "Zoom" for the local player only: never on the
    // server.
    void playZoomCue() override {}
    // The reload sound's closing cue.
    void playPostReloadSound() override;
    bool isNoisy() override { return getTemplate() && getTemplate()->m_noisy; }
    int getMaxSoundsPerBurst() override { return getTemplate() ? getTemplate()->m_maxSoundsPerBurst : -1; }

    world::IObject* getBorrower() const { return m_borrower; }
    void* getSound(Sound sound) const { return m_sounds[sound]; }
    bool isSlowFire() const { return m_slowFire; }
    int getSkipShots() const { return m_skipShots; }
    bool isLoopingFire() const { return m_loopingFire; }
    bool isBurstHeld() const { return m_burstHeld; }
    int getReloadStepState() const { return m_reloadStepState; }
    bool isClickPending() const { return m_clickPending; }
    bool isDeployed() const { return m_deployed; }
    unsigned getLastDeployTick() const { return m_lastDeployTick; }

    // The play modes a sound template gives its sound.
    enum PlayMode { PMNone = 0, PMRepeat = 1, PMHeldReload = 2, PMStepped = 3, PMCued = 4 };

protected:
    // The template's sound of that name for this firearm (none on the
    // server).
    virtual void* lookupSound(const std::string& name);
    // What a sound object does, through the sound manager. The server's
    // sound manager is the null one: no sound object exists, so nothing
    // reaches these, and they do nothing.
    virtual int playModeOf(void* /*sound*/) { return PMNone; }
    virtual bool isPlaying(void* /*sound*/) { return false; }
    virtual void playSound(void* /*sound*/, int /*times*/) {}
    virtual void startSound(void* /*sound*/, bool /*cue*/) {}
    virtual void cueSound(void* /*sound*/, int /*cue*/) {}
    virtual void stopSound(void* /*sound*/) {}
    // The cue that ends a stepped reload sound.
    static constexpr int kEndCue = -1;
    // The firearm's player has player flag 8: no deploy sounds.
    bool playerMutesDeploy() const;

private:
    world::IObject* m_borrower = nullptr;
    GenericFireArmTemplate* m_fireArmTemplate = nullptr;
    std::array<void*, SoundCount> m_sounds{};
    int m_skipShots = 0;
    int m_reloadStepState = 0;
    bool m_clickPending = true;
    bool m_slowFire = false;
    bool m_loopingFire = false;
    bool m_burstHeld = false;
    bool m_deployed = false;
    unsigned m_lastDeployTick = 0;
};

// Adds the reload countdown: while a reload runs, each entry of the table
// (sound index 1 to 5, seconds) calls its team's sound once, when fewer
// seconds than the entry's are left.
class CountdownSoundCompRuntime : public DefaultSoundCompRuntime {
public:
    static constexpr int kCountdownSounds = 5;

    explicit CountdownSoundCompRuntime(CountdownSoundComp* component) : DefaultSoundCompRuntime(component) {}

    // "ReloadTimeTeam<1|2>_<index>": team 1 for team 1, team 2 for any
    // other team; empty for an index outside 1 to 5, which has no sound.
    static std::string countdownSoundName(int team, int index);

    void init(const WeaponComponentInitArgs& args) override;
    void onReloadCountdown(int secondsLeft, int team) override;
    void resetBurst() override;
    void activate() override;
    void deactivate(bool keepVehicleReload) override;

    const std::set<int>& getCalled() const { return m_called; }
    void* getCountdownSound(int team, int index) const;

private:
    const CountdownSoundComp* settings() const { return static_cast<const CountdownSoundComp*>(getTemplate()); }

    // Team 1's five, then team 2's.
    std::array<void*, 2 * kCountdownSounds> m_countdown{};
    std::set<int> m_called;
};

} // namespace game
