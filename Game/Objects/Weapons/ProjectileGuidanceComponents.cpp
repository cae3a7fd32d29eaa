/*
 * Holds the settings that tell a projectile's seeker what to lock and its follower how to steer,
 * saves them as text and creates the runtime halves. Setters convert once, to radians or
 * simulation steps, so that runtime code can read values ready for use. The seconds are kept
 * beside the steps, and saving writes the seconds; the lock angle is converted back to degrees.
 * Both seekers write under the same "seek." prefix.
 */
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"

#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Weapons/ProjectileComponents/FollowCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileComponents/SeekCompRuntime.h"

namespace game {

namespace {

constexpr float kGuidanceDegreesToRadians = 0.017453292f;
constexpr float kGuidanceRadiansToDegrees = 57.29578f;

void guidanceTargetTypeLine(WeaponSaveText& text, int targetType)
{
    text.raw("seek.targetType", templateEnumerationText(TemplateEnumeration::TargetType, targetType));
}

} // namespace

SeekClosestTargetComp::SeekClosestTargetComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}

void SeekClosestTargetComp::setMaxAngleLock(float degrees)
{
    // The initial 0.7853982 radians is 45 degrees; setting 90 stores about 1.5708.
    m_maxAngleLock = degrees * kGuidanceDegreesToRadians;
}

float SeekClosestTargetComp::getMaxAngleLock() const
{
    return m_maxAngleLock * kGuidanceRadiansToDegrees;
}

void SeekClosestTargetComp::setTrackingDelay(float seconds)
{
    // Both forms must change together, so the fields are private. Their initialisers bypass this
    // setter and have to agree by themselves: 0.2 seconds beside 6 steps, or 30 steps a second.
    m_trackingDelay = seconds;
    m_trackingDelayTicks = secondsToSteps(seconds);
}

void SeekClosestTargetComp::setReLockTime(float seconds)
{
    m_reLockTime = seconds;
    m_reLockTimeTicks = secondsToSteps(seconds);
}

void SeekClosestTargetComp::appendSaveLines(WeaponSaveText& text)
{
    guidanceTargetTypeLine(text, m_targetType);
    text.value("seek.trackingDelay", m_trackingDelay);
    // Goes through the getter because the setting is in degrees; the raw field would be read back
    // as a far smaller angle.
    text.value("seek.maxAngleLock", getMaxAngleLock());
    text.value("seek.maxDistLock", m_maxDistLock);
    // Zero, negative and NaN distances are all left out.
    if (m_distLoseLock > 0.0f)
        text.value("seek.distLoseLock", m_distLoseLock);
    text.valueUnless("seek.directionBonus", m_directionBonus, 0.0f);
    text.valueUnless("seek.reLockTime", m_reLockTime, 0.0f);
    text.flagIf("seek.ignoreFriendly", m_ignoreFriendly);
}

FixedTargetComp::FixedTargetComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}

// Keeps seconds and steps in pair as the closest-target seeker does, but starts from 0 for both.
void FixedTargetComp::setTrackingDelay(float seconds)
{
    m_trackingDelay = seconds;
    m_trackingDelayTicks = secondsToSteps(seconds);
}

void FixedTargetComp::appendSaveLines(WeaponSaveText& text)
{
    guidanceTargetTypeLine(text, m_targetType);
    text.value("seek.trackingDelay", m_trackingDelay);
}

DefaultFollowComp::DefaultFollowComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}

void DefaultFollowComp::appendSaveLines(WeaponSaveText& text)
{
    // The turn limits and minimum distance are written even at their defaults. The literals 0.3
    // and 1.0 further down must match the header's initialisers, or a changed value could be
    // dropped as a default.
    text.value("follow.maxYaw", m_maxYaw);
    text.value("follow.maxPitch", m_maxPitch);
    text.value("follow.changePitch", m_changePitch);
    text.value("follow.changeYaw", m_changeYaw);
    text.value("follow.minDist", m_minDist);
    text.flagIf("follow.magneticBehaviour", m_magneticBehaviour);
    text.valueUnless("follow.predictionFactor", m_predictionFactor, 0.3f);
    text.flagIf("follow.useTargetSpeed", m_useTargetSpeed);
    text.valueUnless("follow.speedModifier", m_speedModifier, 1.0f);
    if (m_armingSpeed > 0.0f)
        text.value("follow.armingSpeed", m_armingSpeed);
    if (m_followTime > 0.0f)
        text.value("follow.followTime", m_followTime);
    text.flagIf("follow.targetActivation", m_targetActivation);
}

core::IRefCounted* SeekClosestTargetComp::createRuntimeComponent()
{
    return SeekClosestTargetRuntime::create(this);
}

core::IRefCounted* FixedTargetComp::createRuntimeComponent()
{
    return FixedTargetRuntime::create(this);
}

core::IRefCounted* DefaultFollowComp::createRuntimeComponent()
{
    return DefaultFollowRuntime::create(this);
}

// This class has no settings and does not override appendSaveLines.
core::IRefCounted* PreDestinedFollowComp::createRuntimeComponent()
{
    return PreDestinedFollowRuntime::create(this);
}

} // namespace game
