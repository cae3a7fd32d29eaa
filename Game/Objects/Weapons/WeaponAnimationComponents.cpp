/*
 * Builds the animation template components, creates their runtime halves and writes their settings
 * as save lines. Settings still at their defaults are left out, and the default animation's lines
 * follow those of its base.
 */
#include "Game/Objects/Weapons/WeaponAnimationComponents.h"

#include "Game/Objects/Weapons/AimComponents/AnimationCompRuntime.h"

#include <cmath>

namespace game {

AnimationComp::AnimationComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    answersClass(kClassIdAnimationComp);
}

void AnimationComp::appendSaveLines(WeaponSaveText& text)
{
    if (!m_animateOnZoom)
        text.raw("animation.animateOnZoom", "0");
}

DefaultAnimationComp::DefaultAnimationComp() : AnimationComp(kClassId) {}

core::IRefCounted* DefaultAnimationComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new DefaultAnimationCompRuntime(this));
}

void DefaultAnimationComp::setShiftDelay(float seconds)
{
    m_shiftDelay = seconds;
    // Derived here, the only place either field is set after construction, so steps and seconds
    // stay in agreement.
    m_shiftDelaySteps = secondsToSteps(seconds);
}

void DefaultAnimationComp::appendSaveLines(WeaponSaveText& text)
{
    AnimationComp::appendSaveLines(text);
    text.flagIf("animation.useShiftAnimation", m_useShiftAnimation);
    // The absolute value lets a negative delay be saved too; 0.5 is written, 0 is not.
    if (std::fabs(m_shiftDelay) > 1.1920929e-7f)
        text.value("animation.shiftDelay", m_shiftDelay);
    text.flagIf("animation.loopingFire", m_loopingFire);
}

ThrownAnimationComp::ThrownAnimationComp() : AnimationComp(kClassId) {}

core::IRefCounted* ThrownAnimationComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new ThrownAnimationCompRuntime(this));
}

} // namespace game
