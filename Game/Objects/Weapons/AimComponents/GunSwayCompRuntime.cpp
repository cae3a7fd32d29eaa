/*
 * Adds weapon sway to the look input and runs the stabilizer that quiets it. updateSway() settles
 * the stabilizer request, steps the pitch and sideways axes through a back-and-forth cycle, and
 * then eases their steps near the turning points. update() moves the stability and the stabilizer
 * time, which the next sway reads. Both axes draw from one shared generator, so the order in which
 * they are stepped affects their numbers.
 */
#include "Game/Objects/Weapons/AimComponents/GunSwayCompRuntime.h"

#include "Game/Objects/Weapons/IFireArm.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// dt over a time in seconds; a time of 0 or less is over at once.
float gunSwayRate(float dt, float seconds)
{
    if (seconds > 0.0f)
        return dt / seconds;
    // Infinity lets the callers' min and max clamps finish in one step; a dt of 0 still moves
    // nothing. For comparison, 0.05 over 2 seconds gives 0.025.
    return dt > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
}

} // namespace

math::RandomGenerator& gunSwayRandom()
{
    static math::RandomGenerator generator(1);
    return generator;
}

DefaultGunSwayCompRuntime::Settings DefaultGunSwayCompRuntime::pitchSettings() const
{
    const DefaultGunSwayComp* t = getTemplate();
    // The values are matched to Settings by position, so their order has to follow its
    // declaration, here and in sidewaysSettings().
    return {t->m_gunSwayPitchSteps,         t->m_gunSwayPitchFactor,       t->m_gunSwayPitchMax,
            t->m_gunSwayPitchUpdateRate,    t->m_gunSwayPitchDirModifier,  t->m_gunSwayPitchDirThreshold,
            t->m_gunSwayPitchRandomMin,     t->m_gunSwayPitchRandomMax,    t->m_gunSwayPitchSmoothFactor,
            t->m_gunSwayPitchSmoothMax,     t->m_gunSwayPitchSmoothThreshold};
}

DefaultGunSwayCompRuntime::Settings DefaultGunSwayCompRuntime::sidewaysSettings() const
{
    const DefaultGunSwayComp* t = getTemplate();
    return {t->m_gunSwayLrSteps,         t->m_gunSwayLrFactor,       t->m_gunSwayLrMax,
            t->m_gunSwayLrUpdateRate,    t->m_gunSwayLrDirModifier,  t->m_gunSwayLrDirThreshold,
            t->m_gunSwayLrRandomMin,     t->m_gunSwayLrRandomMax,    t->m_gunSwayLrSmoothFactor,
            t->m_gunSwayLrSmoothMax,     t->m_gunSwayLrSmoothThreshold};
}

void DefaultGunSwayCompRuntime::updateSway(io::PlayerInputFrame& input, float dt)
{
    const DefaultGunSwayComp* t = getTemplate();
    IFireArm* fireArm = asFireArm(getHolder());
    if (t->m_gunSwayUseZoom && (!fireArm || fireArm->getZoomLevel() <= 0))
        return;

    world::IPlayer* player = fireArm ? fireArm->getOwner(false) : nullptr;
    if (player && player->hasWeaponStabilizer()) {
        const bool held = ((input.validMask >> io::PISprint) & 1u) != 0 && input.values[io::PISprint] != 0.0f;
        // A hold starts stabilizing only when the stabilizer time is back at 0 and the latch is
        // open. The latch opens only with the input released and the time at 0, so holding on
        // after the time has run out does not start it again.
        if (held && !m_stabilizeLatch && m_stabilizerTime == 0.0f) {
            m_stabilizeRequested = true;
            m_stabilizeLatch = true;
        }
        if (!held) {
            m_stabilizeRequested = false;
            if (m_stabilizerTime == 0.0f)
                m_stabilizeLatch = false;
        }
        if (m_stabilizeRequested && m_stabilizerTime >= t->m_stabilityDuration)
            m_stabilizeRequested = false;
        m_isStabilizing = m_stabilizeRequested;
    }

    const float mouseSpeed = fireArm ? fireArm->getZoomFactor() : 1.0f;
    const Settings pitch = pitchSettings();
    const Settings sideways = sidewaysSettings();
    m_pitch.timer += dt;
    // A cycle is one way out and one back: max 1 with extra 0.2 gives 2.4. It is taken before the
    // step, so an extra drawn during the step changes the length from the next call on.
    const float pitchCycle = (pitch.max + m_pitch.extra) * 2.0f;
    axisStep(m_pitch, pitch, dt, pitchCycle, input, io::PIMouseLookY, mouseSpeed);
    m_sideways.timer += dt;
    const float sidewaysCycle = (sideways.max + m_sideways.extra) * 2.0f;
    axisStep(m_sideways, sideways, dt, sidewaysCycle, input, io::PIMouseLookX, mouseSpeed);
    easeAxis(m_pitch, pitch, pitchCycle, false);
    easeAxis(m_sideways, sideways, sidewaysCycle, true);
}

void DefaultGunSwayCompRuntime::axisStep(Axis& axis, const Settings& s, float dt, float cycleLength,
                                         io::PlayerInputFrame& input, int action, float mouseSpeed)
{
    // No amplitude, or no step count to divide it into: the axis is off.
    if (!(s.max > 0.0f) || s.steps == 0.0f) {
        axis.travel = 0.0f;
        return;
    }
    // Smoothing shortens the step and so slows the sway: max 1 over 10 steps with smooth 0.02
    // gives 0.08 instead of 0.1.
    const float step = s.max / s.steps - axis.smooth;
    if (axis.timer >= s.updateRate) {
        axis.timer = 0.0f;
        // A stability of 0 makes the amount 0, but travel and cycle still advance below, so the
        // sway comes back in mid-cycle.
        const float amount = mouseSpeed * getTemplate()->m_gunSwayZoomModifier * m_stability * axis.dir * s.factor *
                             step * dt;
        // A look movement larger than the sway is left alone.
        const bool valid = ((input.validMask >> action) & 1u) != 0;
        if (valid && std::isfinite(amount) && std::fabs(amount) > std::fabs(input.values[action]))
            input.values[action] += amount;
        axis.travel += step;
        axis.cycle += step;
    }
    // This is the turn halfway through. With max 1, no extra and steps of 0.1, the direction flips
    // when travel reaches 1, as the cycle is then still below 1.9. The second condition keeps this
    // turn out of the cycle's last step.
    if (axis.travel >= s.max + axis.extra && cycleLength - step > axis.cycle) {
        axis.dir = -axis.dir;
        axis.travel = 0.0f;
        // With a modifier of 10 and a threshold of 3, easing is chosen about 30 percent of the
        // time. An axis already easing makes no draw.
        if (!axis.ease)
            axis.ease = gunSwayRandom().uniform(0.0f, s.dirModifier) < s.dirThreshold;
    }
    if (axis.cycle > cycleLength) {
        axis.travel = 0.0f;
        axis.cycle = 0.0f;
        // An eased axis reverses and starts the new cycle with full smoothing; otherwise the
        // reversal is left to chance, with the same odds as above.
        if (axis.ease) {
            axis.smooth = s.smoothMax;
            axis.dir = -axis.dir;
        } else if (gunSwayRandom().unit() * s.dirModifier < s.dirThreshold) {
            axis.dir = -axis.dir;
        }
        axis.extra = gunSwayRandom().uniform(s.randomMin, s.randomMax);
    }
}

void DefaultGunSwayCompRuntime::easeAxis(Axis& axis, const Settings& s, float cycleLength, bool strictEnds)
{
    const float f = s.smoothFactor;
    const float t = s.smoothThreshold;
    const float turn = s.max + axis.extra;
    const float b = axis.cycle;
    if (f == 0.0f) {
        axis.smooth = 0.0f;
        return;
    }
    const bool atStart = strictEnds ? b < t : b <= t;
    const bool atEnd = strictEnds ? b > cycleLength - t : b >= cycleLength - t;
    // Smoothing applies only near the start, the turn and the end. With a turn at 1, a cycle of 2
    // and a threshold of 0.2, that is up to 0.2, between 0.8 and 1.2, and from 1.8 on.
    if (!(atStart || (turn - t < b && b < turn + t) || atEnd)) {
        axis.smooth = 0.0f;
        return;
    }
    if (b < t) {
        axis.smooth = std::max(axis.smooth - f, f);
        if (!axis.ease)
            axis.smooth = 0.0f;
    }
    // Smoothing builds up toward the turn. Clearing the ease flag makes axisStep() draw it afresh
    // there, and that draw decides whether the end of the cycle is smoothed.
    if (turn - t < b && b < turn) {
        axis.smooth = std::min(axis.smooth + f, s.smoothMax);
        axis.ease = false;
    }
    if (turn < b && b < turn + t)
        axis.smooth = std::max(axis.smooth - f, f);
    if (cycleLength - t < b && b < cycleLength) {
        axis.smooth = std::min(axis.smooth + f, s.smoothMax);
        if (!axis.ease)
            axis.smooth = 0.0f;
    }
}

void DefaultGunSwayCompRuntime::update(float dt, int)
{
    const DefaultGunSwayComp* t = getTemplate();
    if (m_isStabilizing) {
        m_stability = std::max(0.0f, m_stability - gunSwayRate(dt, t->m_stabilityTime));
        m_stabilizerTime = std::min(m_stabilizerTime + gunSwayRate(dt, t->m_stabilityDuration), t->m_stabilityDuration);
    } else {
        // A recovery time of 0 or less restores full stability at once.
        m_stability = t->m_stabilityRecoverTime > 0.0f
                          ? std::min(1.0f, m_stability + gunSwayRate(dt, t->m_stabilityRecoverTime))
                          : 1.0f;
        // The clamp makes the time land on exactly 0, which updateSway() compares against before
        // it accepts a new hold.
        m_stabilizerTime = std::max(0.0f, m_stabilizerTime - gunSwayRate(dt, t->m_stabilityDurationRecoverTime));
    }
    // Undefined without a duration: 0 then.
    m_stabilityFraction = t->m_stabilityDuration != 0.0f ? m_stabilizerTime / t->m_stabilityDuration : 0.0f;
}

} // namespace game
