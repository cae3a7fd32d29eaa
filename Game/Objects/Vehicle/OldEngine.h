#pragma once
// OldEngine: the engine of every type without the new ground model (plane,
// car, tank, ship, rocket, torpedo, helicopter). Its speed follows the
// engine bundle's throttle rotation with a first-order lag, less the load
// the wheels or the propeller report; it shifts at most one gear up and one
// down per step, without delay; propelled kinds push the vehicle's physics
// node themselves.

#include "Game/Objects/Vehicle/EngineBase.h"

namespace game {

class OldEngine : public EngineBase {
public:
    explicit OldEngine(EngineTemplate* objectTemplate);

    void update(float dt, int flags) override;
    void resetEngine() override;
    float getTorque() override;
    void addGroundForce(const math::Vec3& change, const math::Vec3& forward) override;

    // The thrust of the propelled kinds.
    virtual void applyForces(float dt);
    // The wheels' ground speed averaged over the step.
    float getAverageTrackSpeed() const;

protected:
    ~OldEngine() override = default;

    float m_trackSpeedSum = 0.0f;
    int m_trackSpeedCount = 0;
};

} // namespace game
