#include "Game/Objects/Weapons/AimComponents/SoundCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"

namespace game {

namespace {

constexpr const char* kSoundCompNames[DefaultSoundCompRuntime::SoundCount] = {
    "Fire1P", "Fire1P_Outdoor", "Fire3P", "BoltClick", "TriggerClick", "SwitchFireRate",
    "Reload1P", "Reload3P", "Deploy1P", "Deploy3P", "Zoom"};

// A deploy sound plays again only after this many ticks.
constexpr unsigned kSoundCompDeployGap = 9;

} // namespace

const char* DefaultSoundCompRuntime::soundName(Sound sound)
{
    return sound >= 0 && sound < SoundCount ? kSoundCompNames[sound] : "";
}

void* DefaultSoundCompRuntime::lookupSound(const std::string& name)
{
    return m_fireArmTemplate ? m_fireArmTemplate->createSound(getHolder(), name) : nullptr;
}

void DefaultSoundCompRuntime::init(const WeaponComponentInitArgs& args)
{
    m_fireArmTemplate = args.fireArmTemplate;
    m_slowFire = args.shotsPerMinute <= 300;
    for (int i = 0; i < SoundCount; ++i)
        m_sounds[i] = lookupSound(kSoundCompNames[i]);
    // Without its own first-person fire sound the outdoor one serves.
    if (!m_sounds[Fire1P]) {
        m_sounds[Fire1P] = m_sounds[Fire1POutdoor];
        m_sounds[Fire1POutdoor] = nullptr;
    }
}

// Sounds are chosen for somebody else than the local player throughout:
// the server has no local player.

void DefaultSoundCompRuntime::onFireInputSelected(bool)
{
    // The looping fire sounds stop (no sound object exists to stop).
    m_loopingFire = false;
}

void DefaultSoundCompRuntime::onProjectileLaunched(const ShotRecord&)
{
    if (m_skipShots > 0) {
        --m_skipShots;
        return;
    }
    // Anybody but the local player hears the third-person sound; what a
    // shot does next (looping, skipped rounds, burst cues) follows that
    // sound's play mode, which only a sound object has. The server builds
    // none, so the handle is empty and the shot changes nothing more.
}

void DefaultSoundCompRuntime::onFireRateChanged(int)
{
    m_skipShots = 0;
}

void DefaultSoundCompRuntime::onAmmoStateChanged(int ammoState)
{
    // A requested reload has not started yet.
    if (ammoState == 2)
        return;
    m_clickPending = true;
    m_skipShots = 0;
}

void DefaultSoundCompRuntime::resetBurst()
{
    m_reloadStepState = 0;
}

void DefaultSoundCompRuntime::endBurst(bool)
{
    onFireInputSelected(false);
    m_clickPending = false;
}

void DefaultSoundCompRuntime::activate()
{
    if (m_deployed)
        return;
    m_deployed = true;
    const unsigned now = core::getTick();
    if (m_sounds[Deploy3P] && now - m_lastDeployTick > kSoundCompDeployGap)
        m_lastDeployTick = now;
    m_reloadStepState = 0;
    m_burstHeld = false;
    m_loopingFire = false;
    m_clickPending = false;
}

void DefaultSoundCompRuntime::deactivate(bool)
{
    if (!m_deployed)
        return;
    m_deployed = false;
    onFireInputSelected(false);
}

std::string CountdownSoundCompRuntime::countdownSoundName(int team, int index)
{
    if (index < 1 || index > kCountdownSounds)
        return {};
    return "ReloadTimeTeam" + std::to_string(team == 1 ? 1 : 2) + "_" + std::to_string(index);
}

void CountdownSoundCompRuntime::init(const WeaponComponentInitArgs& args)
{
    DefaultSoundCompRuntime::init(args);
    for (int team = 1; team <= 2; ++team)
        for (int index = 1; index <= kCountdownSounds; ++index)
            m_countdown[(team - 1) * kCountdownSounds + index - 1] = lookupSound(countdownSoundName(team, index));
}

void* CountdownSoundCompRuntime::getCountdownSound(int team, int index) const
{
    if (index < 1 || index > kCountdownSounds)
        return nullptr;
    return m_countdown[(team == 1 ? 0 : kCountdownSounds) + index - 1];
}

void CountdownSoundCompRuntime::onReloadCountdown(int secondsLeft, int team)
{
    if (secondsLeft <= 0 || team == 0 || !settings())
        return;
    // The table is ordered by index; an index without a sound is ignored.
    for (const auto& [index, seconds] : settings()->getReloadTimeSounds()) {
        if (index < 1 || index > kCountdownSounds || secondsLeft >= seconds || m_called.count(index))
            continue;
        if (getCountdownSound(team, index))
            m_called.insert(index);
    }
}

void CountdownSoundCompRuntime::resetBurst()
{
    DefaultSoundCompRuntime::resetBurst();
    m_called.clear();
}

void CountdownSoundCompRuntime::activate()
{
    DefaultSoundCompRuntime::activate();
    m_called.clear();
}

} // namespace game
