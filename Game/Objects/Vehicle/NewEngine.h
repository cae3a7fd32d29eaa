#pragma once
// NewEngine: the engine of the new ground models (new car, new car 2, new
// tank). Its speed runs through a clutch: it gains with the clutch-scaled
// throttle against the wheels' speed, shifts automatically once the clutch
// is engaged above 0.95 and completes the shift when the clutch has let go
// to 0.05; the second new car model takes its speed from the wheels and
// changes to the reverse gear by itself. The network state may drive it
// with a throttle of its own.

#include "Game/Objects/Vehicle/EngineBase.h"

namespace game {

class NewEngine : public EngineBase {
public:
    explicit NewEngine(EngineTemplate* objectTemplate);

    using EngineBase::getGearFactor;
    void update(float dt, int flags) override;
    void resetEngine() override;
    float getGearFactor(int gear) override;
    float getTorque() override;
    int getGearChange() override { return m_gearChange; }
    void setGearChange(int change) override;
    void startGearChange(int delta) override;
    float getBlend() override { return m_clutch; }
    float getGearRatioStep() const { return m_gearRatioStep; }

protected:
    ~NewEngine() override = default;

    bool isNewCar2();
    // The rpm decay of a step whose target lies nearer zero.
    void decaySpeed(float target, float dt);

    int m_gearChange = 0;
    float m_gearRatioStep = 1.0f;
};

} // namespace game
