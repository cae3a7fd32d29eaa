/*
 * Drives a caller's output from a measured value and its rate. init binds the three floats, which
 * must outlive the regulator, and clears the setpoint, so setSetpoint comes after it. Each update
 * then applies the shared law.
 */
#include "Core/Math/Regulator.h"

#include <cmath>

namespace math {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

float wrapAngle(float x) { return x - std::floor(x / kTwoPi) * kTwoPi; }

} // namespace

void Regulator::init(float gain, float* value, float* rate, float* output, Pole pole)
{
    m_gain = gain;
    m_value = value;
    m_rate = rate;
    m_output = output;
    m_damping = pole.damping;
    m_frequency = pole.frequency;
    m_setpoint = 0.0f;
}

void Regulator::setSetpoint(float setpoint) { m_setpoint = setpoint; }

float Regulator::getSetpoint() const { return m_setpoint; }

float Regulator::law(float error) const
{
    return m_gain * (2.0f * m_damping * *m_rate + (m_damping * m_damping + m_frequency * m_frequency) * error);
}

void Regulator::update()
{
    if (m_value == nullptr || m_rate == nullptr || m_output == nullptr)
        return;
    *m_output = law(m_setpoint - *m_value);
}

void AngularRegulator::setSetpoint(float setpoint) { m_setpoint = wrapAngle(setpoint); }

void AngularRegulator::update()
{
    if (m_value == nullptr || m_rate == nullptr || m_output == nullptr)
        return;
    // Setpoint 0.1, value 6.2 and a positive rate give error -6.1, raised by 2 pi to about 0.18,
    // so the turn continues through zero. With rate 0 the error stays as it is.
    float error = m_setpoint - wrapAngle(*m_value);
    if (*m_rate > 0.0f && error < -kPi / 2.0f)
        error += kTwoPi;
    else if (*m_rate < 0.0f && error > kPi / 2.0f)
        error -= kTwoPi;
    *m_output = law(error);
}

} // namespace math
