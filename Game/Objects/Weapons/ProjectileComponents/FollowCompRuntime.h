#pragma once
// The per-projectile half of the follow components. The default follow
// steers toward its target every update within its yaw and pitch limits
// (all at once when magnetic and freshly handed a target or at rest), leads
// a moving target, takes the target's speed when asked and stops steering
// after its follow time; it hands the projectile the orientation to take.
// The predestined follow only holds its target and never steers.

#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/ObjectHandle.h"

namespace game {

class DefaultFollowRuntime final
    : public ProjectileComponentRuntime<IFollowComp, kIdProjFollowComp, DefaultFollowComp> {
public:
    static core::IRefCounted* create(DefaultFollowComp* component);

    bool update(float dt, int flags) override;
    void onLaunch() override;
    void setTarget(world::IObject* target) override;
    void setStartTick(int tick) override { m_startTick = tick; }
    world::IObject* getTarget() override;
    bool isMagnetic() override { return getTemplate()->m_magneticBehaviour; }
    bool hasTargetActivation() override { return getTemplate()->m_targetActivation; }
    float getTargetSpeed() override;
    float getSpeedModifier() override { return m_aboveArmingSpeed ? getTemplate()->m_speedModifier : 1.0f; }
    const math::Mat4* getOrientation() override { return &m_orientation; }
    math::Vec3 getDirection() override { return m_direction; }

    int getStartTick() const { return m_startTick; }
    float getYawRate() const { return m_yawRate; }
    float getPitchRate() const { return m_pitchRate; }

private:
    explicit DefaultFollowRuntime(DefaultFollowComp* component) : ComponentRuntime(component) {}
    bool steer(world::IObject* target);

    world::ObjectHandlePtr m_target;
    int m_startTick = 0;
    float m_yawRate = 0.0f;
    float m_pitchRate = 0.0f;
    math::Mat4 m_orientation;
    math::Vec3 m_direction;
    float m_targetSpeed = 0.0f;
    bool m_aboveArmingSpeed = false;
    bool m_justRetargeted = false;
};

class PreDestinedFollowRuntime final
    : public ProjectileComponentRuntime<IFollowComp, kIdProjFollowComp, PreDestinedFollowComp> {
public:
    static core::IRefCounted* create(PreDestinedFollowComp* component);

    bool update(float dt, int flags) override;
    void onLaunch() override { m_target = world::ObjectHandlePtr(); }
    void setTarget(world::IObject* target) override;
    void setStartTick(int tick) override { m_startTick = tick; }
    world::IObject* getTarget() override;

private:
    explicit PreDestinedFollowRuntime(PreDestinedFollowComp* component) : ComponentRuntime(component) {}

    world::ObjectHandlePtr m_target;
    int m_startTick = 0;
};

} // namespace game
