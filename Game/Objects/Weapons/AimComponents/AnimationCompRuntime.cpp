/*
 * Turns weapon events into message flags on an animation instance; while none is set, the flags
 * are dropped. In the default model onShotComplete() marks a shift as pending, update() starts it
 * once the firearm is free, and fire input is refused until its delay has passed. The thrown model
 * follows a throw through its fire states.
 */
#include "Game/Objects/Weapons/AimComponents/AnimationCompRuntime.h"

#include "Animation/BoneAnimation/IAnimationSystem.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/GenericFireArm.h"

#include <algorithm>

namespace game {

// --- shared ---------------------------------------------------------------------------------------

void AnimationCompRuntime::set(unsigned bits)
{
    if (m_state)
        m_state->setMessage(bits);
}

void AnimationCompRuntime::clear(unsigned bits)
{
    if (m_state)
        m_state->clearMessage(bits);
}

void AnimationCompRuntime::trigger(unsigned bits)
{
    if (m_state)
        m_state->sendMessage(bits);
}

void AnimationCompRuntime::activate()
{
    if (m_state)
        m_state->reset();
}

void AnimationCompRuntime::onZoomLevel(int level)
{
    if (!getTemplate()->m_animateOnZoom)
        return;
    if (level != 0)
        set(4);
    else
        clear(4);
}

// --- default --------------------------------------------------------------------------------------

void DefaultAnimationCompRuntime::onFireInputSelected(bool alternate)
{
    // Ends the held flag that onProjectileLaunched() sets for looping fire; the alternate input
    // leaves it alone.
    if (settings()->m_loopingFire && !alternate)
        clear(1);
}

void DefaultAnimationCompRuntime::onProjectileLaunched(const ShotRecord&)
{
    if (settings()->m_loopingFire)
        set(1);
    else
        trigger(1);
}

void DefaultAnimationCompRuntime::onShotComplete(int)
{
    // A shot that emptied the magazine, or an unlimited one, shifts nothing.
    if (m_roundsInMagazine > 0 && settings()->m_useShiftAnimation)
        m_shiftPending = true;
}

void DefaultAnimationCompRuntime::onAmmoStateChanged(int ammoState)
{
    // States other than 0, 3, 4 and 6 leave flag 2 as it was.
    if (ammoState == 0 || ammoState == 6)
        clear(2);
    else if (ammoState == 3)
        trigger(2);
    else if (ammoState == 4)
        set(2);
}

void DefaultAnimationCompRuntime::update(float, int)
{
    const unsigned now = core::getTick();
    if (m_shiftPending) {
        GenericFireArm* fireArm = asGenericFireArm(getHolder());
        // A missing firearm counts as free, so the shift cannot stay pending for want of one.
        if (!fireArm || !fireArm->isBusy(nullptr, false)) {
            trigger(32);
            m_shiftPending = false;
            // Tick 0 means no shift: a shift at tick 0 counts from tick 1.
            m_shiftStartTick = now != 0 ? now : 1;
            m_shiftStarted = true;
        }
    }
    // With a start at tick 100 and a delay of 30, the shift blocks through tick 129 and ends at
    // 130. A negative delay counts as 0.
    if (m_shiftStartTick != 0 &&
        now >= m_shiftStartTick + static_cast<unsigned>(std::max(settings()->getShiftDelaySteps(), 0)))
        m_shiftStartTick = 0;
}

bool DefaultAnimationCompRuntime::takeShiftStarted()
{
    // Reading clears the mark, so each start is reported once.
    const bool started = m_shiftStarted;
    m_shiftStarted = false;
    return started;
}

// --- thrown ---------------------------------------------------------------------------------------

void ThrownAnimationCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    trigger(shot.strength < 0.05f ? 4 : 1);
}

void ThrownAnimationCompRuntime::onAmmoStateChanged(int ammoState)
{
    if (ammoState != 0) {
        if (state())
            state()->reset();
        trigger(2);
    }
    m_windUpSeen = false;
}

void ThrownAnimationCompRuntime::deactivate(bool unused)
{
    // The reset has to come before the base call, which drops the instance pointer.
    if (state())
        state()->reset();
    AnimationCompRuntime::deactivate(unused);
}

void ThrownAnimationCompRuntime::onFireState(int fireState)
{
    // Flag 16 goes out once per throw, however long fire state 2 lasts. Flag 8 is held until then
    // and cleared in the same call; an ammunition change or activate() arms it again.
    if (fireState == 2 && !m_windUpSeen) {
        trigger(16);
        m_windUpSeen = true;
    }
    if (m_windUpSeen)
        clear(8);
    else
        set(8);
}

} // namespace game
