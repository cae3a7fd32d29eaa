/*
 * Keeps the sample array in step with the control points: each accepted point rewrites the samples
 * between points, so reading is just a lookup and a blend.
 */
#include "Scene/Sound/SampleCurve.h"

#include <cmath>

namespace sound {

void SampleCurve::init(float startValue)
{
    m_startValue = startValue;
    for (float& s : m_samples)
        s = startValue;
    m_points.reset();
}

void SampleCurve::setControlPoint(int index, float value)
{
    if (index < 0 || index > kLastPoint)
        return;
    m_samples[index] = value;
    m_points.set(index);
    reinterpolate();
}

// Sample 0 is the left anchor even when it is no control point. From 0 at sample 0 and a point of
// 1 at 50, sample 25 becomes 0.5 and samples 51 to 101 become 1.
void SampleCurve::reinterpolate()
{
    int from = 0;
    for (int k = 1; k < kSampleCount; ++k) {
        if (!m_points.test(k))
            continue;
        const float a = m_samples[from];
        const float b = m_samples[k];
        for (int j = from + 1; j < k; ++j)
            m_samples[j] = a + (b - a) * static_cast<float>(j - from) / static_cast<float>(k - from);
        from = k;
    }
    if (!m_points.test(kSampleCount - 1))
        for (int j = from + 1; j < kSampleCount; ++j)
            m_samples[j] = m_samples[from];
}

float SampleCurve::sample(float x) const
{
    // The negated test also catches NaN, which would make the index conversion undefined.
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    const float scaled = x * 100.0f;
    const int i = static_cast<int>(scaled);
    const float f = scaled - static_cast<float>(i);
    // At x = 1, i is 100 and f is 0, so the guard sample 101 is read.
    return (1.0f - f) * m_samples[i] + f * m_samples[i + 1];
}

} // namespace sound
