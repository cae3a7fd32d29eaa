#pragma once
// The guidance components of a projectile template. Seek (family 50519):
// which targets a projectile locks and when (the closest-target seeker's
// lock cone and distances, re-lock time, friendly targets and direction
// bonus; the fixed-target seeker only its target kind and delay). Follow
// (family 50523): how a projectile steers toward its target (turn limits
// per update, lead, magnetic behaviour, speed taken from the target, arming
// speed, steering time, starting the flight itself); the predestined follow
// has no settings. Each class answers its own class id only; every
// class makes its runtime half for every projectile.

#include "Game/Objects/Weapons/ProjectileTemplateComponent.h"

namespace game {

// TargetType values the seekers lock.
constexpr int kTargetTypeHeat = 2;

class SeekClosestTargetComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdSeekComp;
    static constexpr int kClassId = kClassIdSeekClosestTargetComp;

    SeekClosestTargetComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Degrees, kept in radians.
    void setMaxAngleLock(float degrees);
    float getMaxAngleLock() const;
    float getMaxAngleLockRadians() const { return m_maxAngleLock; }
    // Seconds after launch before the seeker starts; also kept in steps.
    void setTrackingDelay(float seconds);
    float getTrackingDelay() const { return m_trackingDelay; }
    int getTrackingDelayTicks() const { return m_trackingDelayTicks; }
    // Seconds before a lost target may be locked again; also in steps.
    void setReLockTime(float seconds);
    float getReLockTime() const { return m_reLockTime; }
    int getReLockTimeTicks() const { return m_reLockTimeTicks; }

    float m_maxDistLock = 9999.0f;
    float m_distLoseLock = 0.0f;
    bool m_ignoreFriendly = false;
    int m_targetType = kTargetTypeHeat;
    float m_directionBonus = 0.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_maxAngleLock = 0.7853982f;
    float m_trackingDelay = 0.2f;
    int m_trackingDelayTicks = 6;
    float m_reLockTime = 0.0f;
    int m_reLockTimeTicks = 0;
};

class FixedTargetComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdSeekComp;
    static constexpr int kClassId = kClassIdFixedTargetComp;

    FixedTargetComp();
    core::IRefCounted* createRuntimeComponent() override;

    void setTrackingDelay(float seconds);
    float getTrackingDelay() const { return m_trackingDelay; }
    int getTrackingDelayTicks() const { return m_trackingDelayTicks; }

    int m_targetType = kTargetTypeHeat;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_trackingDelay = 0.0f;
    int m_trackingDelayTicks = 0;
};

class DefaultFollowComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdFollowComp;
    static constexpr int kClassId = kClassIdDefaultFollowComp;

    DefaultFollowComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Set by any value other than 0; read as 1 or 0.
    void setUseTargetSpeedValue(float value) { m_useTargetSpeed = value != 0.0f; }
    float getUseTargetSpeedValue() const { return m_useTargetSpeed ? 1.0f : 0.0f; }

    float m_maxYaw = 1.0f;
    float m_maxPitch = 1.0f;
    float m_changeYaw = 0.1f;
    float m_changePitch = 0.1f;
    float m_minDist = 50.0f;
    float m_predictionFactor = 0.3f;
    bool m_magneticBehaviour = false;
    bool m_useTargetSpeed = false;
    float m_speedModifier = 1.0f;
    float m_armingSpeed = 0.0f;
    float m_followTime = 0.0f;
    bool m_targetActivation = false;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

class PreDestinedFollowComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdFollowComp;
    static constexpr int kClassId = kClassIdPreDestinedFollowComp;

    PreDestinedFollowComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;
};

} // namespace game
