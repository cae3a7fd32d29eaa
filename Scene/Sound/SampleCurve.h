#pragma once
// A curve over 0..1 kept as 101 samples (sample k stands for x = k / 100,
// sample 101 is a guard for reading at x = 1) and the control points set on
// it. Setting a control point re-interpolates the samples linearly between
// consecutive control points; before the first one the curve runs from
// sample 0, after the last one it stays at the last point's value. Engine
// torque and gear ratio curves and the sound parameter curves use it.

#include <bitset>

namespace sound {

class SampleCurve {
public:
    static constexpr int kSampleCount = 102;
    static constexpr int kLastPoint = 100;

    explicit SampleCurve(float startValue = 0.0f) { init(startValue); }

    // Every sample takes the value; no control point is left.
    void init(float startValue);
    // Stores the value at index (0..100) as a control point and
    // re-interpolates. An index outside is ignored.
    void setControlPoint(int index, float value);
    bool isControlPoint(int index) const { return index >= 0 && index < 128 && m_points.test(index); }
    float getSample(int index) const { return index >= 0 && index < kSampleCount ? m_samples[index] : 0.0f; }
    // The curve at x, linear between samples; x is clamped into 0..1 (a
    // non-finite x reads 0).
    float sample(float x) const;

private:
    void reinterpolate();

    float m_startValue = 0.0f;
    float m_samples[kSampleCount] = {};
    std::bitset<128> m_points;
};

} // namespace sound
