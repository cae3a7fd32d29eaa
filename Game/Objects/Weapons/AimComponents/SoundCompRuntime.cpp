/*
 * Maps the firearm's events to sound handles and keeps the state that decides whether a sound
 * starts, takes a cue or stops. init fills the handles by name; after that an event tests its
 * handle, may ask its play mode, and calls the virtual play functions. Looping and skipped shots
 * are remembered between events, so that one start can cover several shots. In init, activation,
 * deactivation and reset the countdown class runs the base step first, then handles its own ten
 * sounds or the set of indexes already called.
 */
#include "Game/Objects/Weapons/AimComponents/SoundCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Scene/Object/IPlayer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace game {

namespace {

// The order must match the Sound enum, because a Sound value indexes both this table and the
// handles.
constexpr const char* kSoundCompNames[DefaultSoundCompRuntime::SoundCount] = {
    "Fire1P", "Fire1P_Outdoor", "Fire3P", "BoltClick", "TriggerClick", "SwitchFireRate",
    "Reload1P", "Reload3P", "Deploy1P", "Deploy3P", "Zoom"};

// A deploy sound plays again only after this many ticks.
constexpr unsigned kSoundCompDeployGap = 9;
// A player with this flag hears no deploy sounds.
constexpr std::uint32_t kSoundCompMuteDeployFlag = 8;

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
    // Set before the lookups, which go through this template and answer null without it.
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
    if (m_loopingFire) {
        for (Sound fire : {Fire1P, Fire1POutdoor, Fire3P})
            if (m_sounds[fire])
                stopSound(m_sounds[fire]);
        m_loopingFire = false;
    }
}

void DefaultSoundCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    // A three-round play on a fast weapon already covers the next two shots: the first sets the
    // counter to 2, the second and third count it down, and the fourth plays again.
    if (m_skipShots > 0) {
        --m_skipShots;
        return;
    }
    if (m_loopingFire)
        return;
    // Anybody but the local player hears the third-person sound.
    void* sound = m_sounds[Fire3P];
    if (!sound)
        return;
    switch (playModeOf(sound)) {
    case PMRepeat: {
        // Fire rate 2 starts one lasting sound; later shots return early until onFireInputSelected
        // stops it.
        m_loopingFire = shot.fireRate == 2;
        if (m_loopingFire) {
            startSound(sound, false);
            return;
        }
        const int rounds = shot.soundRoundCount;
        if (rounds > 1) {
            if (m_slowFire) {
                playSound(sound, 1);
                return;
            }
            m_skipShots = rounds - 1;
        }
        playSound(sound, std::max(rounds, 1));
        break;
    }
    // A set flag gives cue 1 and marks the burst held. A clear flag gives cue 0 if nothing was
    // held, otherwise cue 2 for a strength below 0.5 and cue 3 from 0.5 up, and ends the hold.
    case PMCued:
        if (shot.stateFlag) {
            m_burstHeld = true;
            cueSound(sound, 1);
        } else {
            cueSound(sound, !m_burstHeld ? 0 : shot.strength < 0.5f ? 2 : 3);
            m_burstHeld = false;
        }
        break;
    default:
        break;
    }
}

void DefaultSoundCompRuntime::onFireRateChanged(int)
{
    // Skips left from the old rate would silence the first shots of the new one.
    m_skipShots = 0;
}

void DefaultSoundCompRuntime::onAmmoStateChanged(int ammoState)
{
    // A requested reload has not started yet.
    if (ammoState == 2)
        return;
    if (void* sound = m_sounds[Reload3P]) {
        const int mode = playModeOf(sound);
        if (ammoState == kAmmoStateShiftStarted) {
            if (mode == PMHeldReload)
                startSound(sound, true);
        } else if (mode == PMRepeat || mode == PMHeldReload) {
            if (!isPlaying(sound))
                startSound(sound, false);
        } else if (mode == PMStepped) {
            // States 4, 5, 6 in order start the sound without a cue, with one and with one again,
            // leaving step state 2. A 6 with no step before it starts without a cue, as the step
            // state is still 0.
            if (ammoState == 4) {
                m_reloadStepState = 1;
                startSound(sound, false);
            } else if (ammoState == 5) {
                startSound(sound, true);
            } else if (ammoState == 6) {
                startSound(sound, m_reloadStepState != 0);
                m_reloadStepState = 2;
            }
        }
    }
    m_clickPending = true;
    m_skipShots = 0;
}

void DefaultSoundCompRuntime::playPostReloadSound()
{
    if (void* sound = m_sounds[Reload3P])
        startSound(sound, true);
}

void DefaultSoundCompRuntime::resetBurst()
{
    // Step state 2 is set by ammo state 6, so the end cue goes out just when a stepped reload got
    // that far.
    if (m_reloadStepState == 2 && m_sounds[Reload3P] && playModeOf(m_sounds[Reload3P]) == PMStepped)
        cueSound(m_sounds[Reload3P], kEndCue);
    m_reloadStepState = 0;
}

void DefaultSoundCompRuntime::endBurst(bool)
{
    onFireInputSelected(false);
    m_clickPending = false;
}

bool DefaultSoundCompRuntime::playerMutesDeploy() const
{
    // A borrowed component plays for the borrower's player.
    GenericFireArm* fireArm = asGenericFireArm(m_borrower ? m_borrower : getHolder());
    world::IPlayer* player = fireArm ? fireArm->getOwner(true) : nullptr;
    return player && player->hasFlags({kSoundCompMuteDeployFlag, 0});
}

void DefaultSoundCompRuntime::activate()
{
    if (m_deployed)
        return;
    m_deployed = true;
    const unsigned now = core::getTick();
    // After a play at tick 100, tick 109 stays silent and tick 110 plays. The tick is stored just
    // when the sound plays, so silent activations do not lengthen the gap.
    if (!playerMutesDeploy() && m_sounds[Deploy3P] && now - m_lastDeployTick > kSoundCompDeployGap) {
        playSound(m_sounds[Deploy3P], 1);
        m_lastDeployTick = now;
    }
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
    // The deploy sounds last: they are left alone for a player whose flag
    // mutes deploying.
    const Sound stopped[] = {Reload1P, Reload3P, Zoom, Deploy1P, Deploy3P};
    const std::size_t count = playerMutesDeploy() ? 3 : 5;
    for (std::size_t i = 0; i < count; ++i)
        if (m_sounds[stopped[i]])
            stopSound(m_sounds[stopped[i]]);
}

std::string CountdownSoundCompRuntime::countdownSoundName(int team, int index)
{
    if (index < 1 || index > kCountdownSounds)
        return {};
    return "ReloadTimeTeam" + std::to_string(team == 1 ? 1 : 2) + "_" + std::to_string(index);
}

void CountdownSoundCompRuntime::init(const WeaponComponentInitArgs& args)
{
    // The base goes first because it stores the template that lookupSound needs.
    DefaultSoundCompRuntime::init(args);
    for (int team = 1; team <= 2; ++team)
        for (int index = 1; index <= kCountdownSounds; ++index)
            m_countdown[(team - 1) * kCountdownSounds + index - 1] = lookupSound(countdownSoundName(team, index));
}

void* CountdownSoundCompRuntime::getCountdownSound(int team, int index) const
{
    if (index < 1 || index > kCountdownSounds)
        return nullptr;
    // Team 2's third sound is entry 5 + 3 - 1 = 7.
    return m_countdown[(team == 1 ? 0 : kCountdownSounds) + index - 1];
}

void CountdownSoundCompRuntime::onReloadCountdown(int secondsLeft, int team)
{
    if (secondsLeft <= 0 || team == 0 || !settings())
        return;
    // The table is ordered by index; an index without a sound is ignored.
    for (const auto& [index, seconds] : settings()->getReloadTimeSounds()) {
        // An entry of 10 seconds stays silent with 10 left and plays with 9. The set keeps it from
        // repeating in later calls.
        if (index < 1 || index > kCountdownSounds || secondsLeft >= seconds || m_called.count(index))
            continue;
        if (void* sound = getCountdownSound(team, index)) {
            playSound(sound, 1);
            m_called.insert(index);
        }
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
    // Clears the set even when the base returned early for an already deployed weapon, so the
    // countdown can call again.
    m_called.clear();
}

void CountdownSoundCompRuntime::deactivate(bool keepVehicleReload)
{
    DefaultSoundCompRuntime::deactivate(keepVehicleReload);
    for (void* sound : m_countdown)
        if (sound)
            stopSound(sound);
}

} // namespace game
