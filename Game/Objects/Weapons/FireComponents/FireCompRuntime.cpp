/*
 * Keeps the trigger state and timing that concrete fire components build their shots on. An
 * accepted input sets the trigger flag, beginStartDelay or beginLaunchDelay may then put the shot
 * into a waiting state, and pollDelayedFire reports once when such a wait has run out.
 * onShotComplete returns the state to idle and leaves a finished flag and perhaps a refire
 * request, which the two take methods hand out once. Waits are counted in simulation ticks and end
 * only when they are polled.
 */
#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kFireCompRadiansToDegrees = 57.295776f;
constexpr int kFireCompTicksPerSecond = 30;

} // namespace

int FireCompRuntime::now()
{
    return static_cast<int>(core::getTick());
}

FireCompRuntime::FireCompRuntime(FireComp* component) : ComponentRuntime(component)
{
    // The first listed mode is the starting one; a template that lists none starts as automatic.
    const std::vector<int>& rates = component->getFireRates();
    m_fireRate = rates.empty() ? FRAutomatic : rates.front();
}

GenericFireArm* FireCompRuntime::getFireArm() const
{
    return asGenericFireArm(getHolder());
}

// --- trigger --------------------------------------------------------------------

bool FireCompRuntime::canFireAtCurrentTilt()
{
    const float limit = getTemplate()->getMaximumVehicleTiltForFire();
    if (limit == 0.0f)
        return true;
    world::IObject* root = getHolder() ? world::getRoot(getHolder()) : nullptr;
    if (!root)
        return true;
    // For a unit axis this value is the cosine of the tilt: 0.5 gives 60 degrees, which a limit of
    // 45 refuses. Without the clamp, rounding slightly past 1 would make acos return NaN, and the
    // comparison would then refuse fire on level ground.
    const float up = std::clamp(root->getAbsoluteTransformation().getRow(1).y, -1.0f, 1.0f);
    return std::acos(up) * kFireCompRadiansToDegrees < limit;
}

bool FireCompRuntime::onFireInput(bool, bool)
{
    if (!canFireAtCurrentTilt())
        return false;
    const int ignored = getTemplate()->getIgnoreFireButton();
    if (ignored != io::PINone) {
        GenericFireArm* fireArm = getFireArm();
        world::IPlayer* player = fireArm ? fireArm->getOwner(false) : nullptr;
        if (player && player->getCurrentInput() == ignored)
            return false;
    }
    m_triggerHeld = true;
    return true;
}

void FireCompRuntime::noteInput(int input, unsigned tick)
{
    // onShotComplete compares this tick with its own, so automatic fire goes on only if the fire
    // input was noted in the very tick the shot ends.
    if (input == getTemplate()->getFireInput())
        m_fireInputTick = static_cast<int>(tick);
    else if (input == getTemplate()->getAltFireInput())
        m_altFireInputTick = static_cast<int>(tick);
}

void FireCompRuntime::onFireInputSelected(bool)
{
    if (m_state == FSStartDelay)
        m_state = FSIdle;
}

// --- start delay ------------------------------------------------------------------

bool FireCompRuntime::beginStartDelay()
{
    const math::RandomDistribution delay = getTemplate()->getFireStartDelay();
    if (!m_triggerHeld || m_startDelayPending || m_burstCount != 0 || delay.a == 0.0f)
        return false;
    const int now = FireCompRuntime::now();
    m_startDelayPending = true;
    // The last-fire tick doubles as the start of the wait, so a setLastFireTick call during the
    // delay would move its end.
    m_lastFireTick = now;
    GenericFireArm* fireArm = getFireArm();
    // A seed of 0 counts as not set, and the current tick takes its place.
    const int seed = fireArm && fireArm->getFireSeed() != 0 ? fireArm->getFireSeed() : now;
    // Unsigned arithmetic: a seed near the top of the range wraps instead of
    // overflowing.
    const auto state = static_cast<std::uint32_t>(seed) + static_cast<std::uint32_t>(kStartDelaySeedOffset);
    m_random.setState(static_cast<std::int32_t>(state & 0x7fffffffu));
    const float sample = std::max(delay.sample(m_random), 0.0f);
    // A sample beyond any sensible delay is held at the largest tick count.
    const float ticks = std::min(sample * static_cast<float>(kFireCompTicksPerSecond), 2147483520.0f);
    // The cap has already dealt with infinity, so this catches NaN, which passes through both max
    // and min and has no defined conversion to int. A sample of 0.5 gives 15 ticks.
    m_startDelayTicks = std::isfinite(ticks) ? static_cast<int>(ticks) : 0;
    m_state = FSStartDelay;
    return true;
}

bool FireCompRuntime::pollDelayedFire()
{
    return pollStartDelay() || pollLaunchDelay(getTemplate()->getFireLaunchDelaySteps());
}

bool FireCompRuntime::pollStartDelay()
{
    if (!m_startDelayPending || m_state != FSStartDelay)
        return false;
    // Strictly more than the delay must pass: 15 ticks begun at tick 100 end at tick 116. The
    // wider subtraction keeps distant tick values from overflowing int.
    if (static_cast<long long>(now()) - m_lastFireTick <= m_startDelayTicks)
        return false;
    // With the trigger still held, waitsForStartDelay could start a second delay for the same
    // press.
    m_triggerHeld = false;
    m_startDelayPending = false;
    m_state = FSStartDelayElapsed;
    return true;
}

bool FireCompRuntime::endDueShot()
{
    if (!isShotDue(now()))
        return false;
    // The due tick has to be read before it is zeroed below.
    markShotFinished(m_nextShotTick);
    cancelLaunchDelay();
    m_nextShotTick = 0;
    return true;
}

bool FireCompRuntime::beginLaunchDelay(int delaySteps)
{
    if (m_state >= FSLaunchDelay || m_launchPending || delaySteps == 0)
        return false;
    m_launchDelayStart = now();
    m_launchPending = true;
    m_state = FSLaunchDelay;
    return true;
}

bool FireCompRuntime::pollLaunchDelay(int delaySteps)
{
    if (!m_launchPending || static_cast<long long>(now()) - m_launchDelayStart <= delaySteps)
        return false;
    m_triggerHeld = false;
    m_launchPending = false;
    m_state = FSShooting;
    return true;
}

// --- end of a shot ------------------------------------------------------------------

void FireCompRuntime::onShotComplete(int)
{
    const int now = FireCompRuntime::now();
    m_state = FSIdle;
    if (m_fireRate == FRBurst) {
        // With a burst size of 3 the count goes 0, 1, 2 and back to 0, which asks for two refires
        // after the first shot; a size of 1 asks for none.
        if (m_burstCount < getTemplate()->getBurstSize() - 1) {
            ++m_burstCount;
            m_triggerHeld = false;
            m_refireRequest = true;
        } else {
            m_burstCount = 0;
        }
    } else if (m_fireRate == FRAutomatic) {
        if (now == m_fireInputTick && getTemplate()->getIgnoreFireButton() != getTemplate()->getFireInput()) {
            m_triggerHeld = false;
            m_refireRequest = true;
        }
    }
    m_startDelayPending = false;
    m_shotFinished = true;
    // The finish is dated with the current tick, not with the argument.
    m_shotFinishedTick = now;
}

bool FireCompRuntime::takeRefireRequest()
{
    const bool request = m_refireRequest;
    m_refireRequest = false;
    return request;
}

bool FireCompRuntime::takeShotFinished()
{
    const bool finished = m_shotFinished;
    m_shotFinished = false;
    return finished;
}

void FireCompRuntime::endBurst(bool)
{
    // Puts the count on the burst's last shot, so the next onShotComplete in burst mode resets it
    // to 0 and asks for no refire.
    m_burstCount = getTemplate()->getBurstSize() - 1;
}

// --- modes and ammunition --------------------------------------------------------------

bool FireCompRuntime::nextFireRate()
{
    const std::vector<int>& rates = getTemplate()->getFireRates();
    if (rates.size() < 2)
        return false;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (rates[i] == m_fireRate) {
            m_fireRate = rates[(i + 1) % rates.size()];
            // Steps past the entry just selected, which the loop would otherwise match and advance
            // from again: with modes 0, 1, 2 and mode 0 set, the result is 1.
            ++i;
        }
    }
    return true;
}

bool FireCompRuntime::hasFireRate(int mode)
{
    const std::vector<int>& rates = getTemplate()->getFireRates();
    // The current mode counts even when unlisted, as the automatic fallback is when the template
    // names no modes.
    return mode == m_fireRate || std::find(rates.begin(), rates.end(), mode) != rates.end();
}

void FireCompRuntime::onAmmoStateChanged(int ammoState)
{
    if (ammoState != 2)
        m_reloadTick = now();
}

void FireCompRuntime::setAmmoCounts(int a, int b)
{
    m_ammoCounts[0] = a;
    m_ammoCounts[1] = b;
}

void FireCompRuntime::activate()
{
    m_startDelayPending = false;
}

} // namespace game
