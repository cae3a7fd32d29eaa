#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"

#include <cmath>

namespace ai {

namespace {

// Below 0, or no finite number: 0. Zero and positive values pass.
float clampCurve(float value)
{
    return std::isfinite(value) && value >= 0.0f ? value : 0.0f;
}

} // namespace

float UCConstant::evaluate(float) const
{
    return clampCurve(m_a);
}

float UCLinear::evaluate(float x) const
{
    return clampCurve(m_a * x + m_b);
}

float UCXInverse::evaluate(float x) const
{
    return clampCurve(m_a / (m_c * x + m_b) + m_d);
}

} // namespace ai
