#pragma once
// A costly function of one float replaced by a table of samples over
// [min, max], read back with or without linear interpolation, with its own
// diagnostics printed to the standard output: a bounds check and an
// accuracy test against the exact function.
//
// A step that gives no interval (not a finite number above 0, or larger
// than the interval), or an interval that is not finite or not increasing,
// is refused: the curve keeps one sample, the function at min, and a
// count of 0. Outside [min, max] (and for a value that is no number)
// lookup answers the end sample on that side.

#include <cstddef>

namespace ai {

class CustomCurve {
public:
    using Function = float (*)(float);

    CustomCurve(Function function, float min, float max, float step);
    CustomCurve(const CustomCurve& other);
    CustomCurve& operator=(const CustomCurve& other);
    ~CustomCurve();

    float lookup(float x, bool interpolate) const
    {
        if (!(x > m_lookupMin))
            return m_samples[0];
        if (!(x < m_lookupMax))
            return m_samples[m_count];
        // The position in intervals; its whole part picks the sample, the
        // rest is the share of the way to the next one. Below max the
        // position never passes the padded end of the table (copies of the
        // last sample, each with a difference of 0), so it needs no clamp.
        const float t = (x - m_lookupMin) * m_reciprocal;
        const std::ptrdiff_t g = static_cast<std::ptrdiff_t>(t);
        if (!interpolate)
            return m_samples[g];
        return m_samples[g] + (t - static_cast<float>(g)) * m_slopes[g];
    }

    float meanError(float density, bool interpolate) const;
    bool checkBounds(float density, float lower, float upper) const;
    void printAccuracy(float density) const;
    void printStatistics(float density, float lower, float upper) const;

    int getCount() const { return m_count; }
    float getMin() const { return m_min; }
    float getMax() const { return m_max; }
    float getStep() const { return m_step; }
    // The count + 1 samples (and copies of the last behind them).
    const float* getSamples() const { return m_samples; }
    // False when the step or the interval was refused.
    bool isValid() const { return m_valid; }

private:
    void sample();

    Function m_function;
    float* m_samples = nullptr;
    // Sample g + 1 less sample g, beside the samples in their block (0 past
    // the last one).
    float* m_slopes = nullptr;
    // The interval lookup interpolates in; empty (min +infinity) for a
    // refused curve, which answers its one sample everywhere.
    float m_lookupMin = 0.0f;
    float m_lookupMax = 0.0f;
    int m_count = 0;
    float m_min;
    float m_max;
    float m_step;
    // count / (max - min) in single precision.
    float m_reciprocal = 0.0f;
    bool m_valid = false;
};

} // namespace ai
