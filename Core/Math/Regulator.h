#pragma once

// Regulators drive an output so that a measured value approaches a setpoint
// like a damped second-order system with a chosen pole.

namespace math {

// Closed-loop pole: damping +/- frequency * i.
struct Pole {
    float damping;
    float frequency;
};

class Regulator {
public:
    Regulator() = default;
    virtual ~Regulator() = default;

    virtual void setSetpoint(float setpoint);
    virtual float getSetpoint() const;
    // output = gain * (2 * damping * rate + (damping^2 + frequency^2) * error).
    // Does nothing until the value, rate and output are given.
    virtual void update();

    void init(float gain, float* value, float* rate, float* output, Pole pole);

    float getGain() const { return m_gain; }
    float getDamping() const { return m_damping; }
    float getFrequency() const { return m_frequency; }

protected:
    float law(float error) const;

    float m_gain = 0.0f;
    float m_damping = -1.0f;
    float m_frequency = 1.0f;
    float m_setpoint = 0.0f;
    float* m_value = nullptr;
    float* m_rate = nullptr;
    float* m_output = nullptr;
};

// Regulates an angle in radians, going the shorter way round the circle in
// the direction it already turns.
class AngularRegulator : public Regulator {
public:
    void setSetpoint(float setpoint) override; // wrapped into [0, 2 pi)
    void update() override;
};

} // namespace math
