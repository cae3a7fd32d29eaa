/*
 * Samples a function into a table once and then measures how well the table stands in for it. Both
 * constructors and the assignment set the function, range and step and then call sample, which
 * rebuilds the table and all values lookup depends on; any new code that changes one of those four
 * must call it too. The checks walk the range through lookup, and the accuracy test also calls the
 * exact function. Reports are built as text first and then written to the standard output in one
 * piece.
 */
#include "AI/AIBotActionPlan/CustomCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace ai {

namespace {

// More samples than this would be a step far too fine for any curve.
constexpr double kMaxIntervals = 16777216.0;

// Writes the text to the standard output as it is.
void writeOut(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::ostringstream classicStream()
{
    std::ostringstream out;
    // The classic locale keeps the point as decimal sign and leaves out digit grouping, whatever
    // the global locale is.
    out.imbue(std::locale::classic());
    return out;
}

} // namespace

CustomCurve::CustomCurve(Function function, float min, float max, float step)
    : m_function(function), m_min(min), m_max(max), m_step(step)
{
    sample();
}

// The table is not copied but sampled again, so a copy costs as many function calls as a new
// curve, and the two tables match only if the function gives the same results again.
CustomCurve::CustomCurve(const CustomCurve& other)
    : m_function(other.m_function), m_min(other.m_min), m_max(other.m_max), m_step(other.m_step)
{
    sample();
}

CustomCurve& CustomCurve::operator=(const CustomCurve& other)
{
    if (this == &other)
        return *this;
    m_function = other.m_function;
    m_min = other.m_min;
    m_max = other.m_max;
    m_step = other.m_step;
    sample();
    return *this;
}

CustomCurve::~CustomCurve()
{
    // The slopes lie in the same block as the samples, so this one delete frees both.
    delete[] m_samples;
}

void CustomCurve::sample()
{
    delete[] m_samples;
    // Cleared before the new allocation: if that throws, the destructor must not free the old
    // block a second time.
    m_samples = nullptr;
    m_slopes = nullptr;
    const float interval = m_max - m_min;
    const float intervals = interval / m_step;
    // A step larger than the interval fails here: 0 to 1 with step 2 gives 0.5 intervals. The
    // upper limit also keeps the later cast to int in range.
    m_valid = m_function && std::isfinite(m_min) && std::isfinite(m_max) && std::isfinite(interval) &&
              interval > 0.0f && std::isfinite(m_step) && m_step > 0.0f && intervals >= 1.0f &&
              intervals <= kMaxIntervals;
    if (!m_valid) {
        // No interval to sample: one sample, answered everywhere.
        m_count = 0;
        m_samples = new float[4];
        m_samples[0] = m_function && std::isfinite(m_min) ? m_function(m_min) : 0.0f;
        m_samples[1] = m_samples[0];
        m_slopes = m_samples + 2;
        m_slopes[0] = m_slopes[1] = 0.0f;
        m_reciprocal = 0.0f;
        // With infinity as lower limit no x is greater, so lookup leaves at its first test with
        // sample 0 and never computes a position.
        m_lookupMin = std::numeric_limits<float>::infinity();
        m_lookupMax = m_lookupMin;
        return;
    }
    // The fraction is dropped and the intervals are stretched to fill the range. From 0 to 10 with
    // step 3, 3.33 becomes 3 intervals of 3.333 each and a reciprocal of 0.3, so the real spacing
    // can be wider than the step.
    m_count = static_cast<int>(intervals);
    m_reciprocal = 1.0f / (interval / static_cast<float>(m_count));
    m_lookupMin = m_min;
    m_lookupMax = m_max;
    // The position lookup computes grows with x, so below max it stays at
    // most what max itself gives: rounding may carry that a little past the
    // count, and the table holds copies of the last sample up to there.
    const std::size_t furthest =
        std::max(static_cast<std::size_t>(m_count), static_cast<std::size_t>(interval * m_reciprocal));
    // The samples, then the difference from each to the next.
    const std::size_t stored = furthest + 2;
    // One block, samples first. With a count and furthest position of 3, stored is 5: samples 0 to
    // 3 and one copy take places 0 to 4, the slopes places 5 to 9.
    m_samples = new float[2 * stored];
    m_slopes = m_samples + stored;
    const double h = static_cast<double>(interval) / m_count;
    for (int i = 0; i <= m_count; ++i)
        m_samples[i] = m_function(static_cast<float>(i * h + m_min));
    // Both ends are sampled again at the exact limits, since i * h + min may round to a value
    // beside max.
    m_samples[0] = m_function(m_min);
    m_samples[m_count] = m_function(m_max);
    for (std::size_t i = static_cast<std::size_t>(m_count) + 1; i < stored; ++i)
        m_samples[i] = m_samples[m_count];
    for (std::size_t i = 0; i + 1 < stored; ++i)
        m_slopes[i] = m_samples[i + 1] - m_samples[i];
    m_slopes[stored - 1] = 0.0f;
}

// Averages the absolute error, not the relative one, over evenly spaced points from min up to but
// not including max. A count of 3 and a density of 2 give 6 points. Points where the exact value
// is 0 add no error but still count in the divisor.
float CustomCurve::meanError(float density, bool interpolate) const
{
    const float points = static_cast<float>(m_count) * density;
    // Fewer than one test point: no error measured.
    if (!(points >= 1.0f) || !m_function)
        return 0.0f;
    const int n = points > static_cast<float>(kMaxIntervals) ? static_cast<int>(kMaxIntervals)
                                                              : static_cast<int>(points);
    const float d = (m_max - m_min) * (1.0f / static_cast<float>(n));
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * d + m_min;
        const float exact = m_function(x);
        if (exact != 0.0f)
            sum += std::fabs(lookup(x, interpolate) - exact);
    }
    return sum / static_cast<float>(n);
}

bool CustomCurve::checkBounds(float density, float lower, float upper) const
{
    std::ostringstream out = classicStream();
    bool ok = true;
    const float walk = static_cast<float>(m_count) * density;
    const float stride = walk > 0.0f ? (m_max - m_min) / walk : 0.0f;
    // A stride that would not move (or take more steps than a curve has
    // samples) walks nothing.
    if (stride > 0.0f && std::isfinite(stride) && (m_max - m_min) / stride <= kMaxIntervals) {
        // The whole range is walked twice, first interpolated and then not, so one bad spot can be
        // reported twice. Each x below max is tested, and a value equal to a bound passes.
        for (const bool interpolate : {true, false}) {
            for (float x = m_min; x < m_max; x += stride) {
                const float v = lookup(x, interpolate);
                if (v < lower || v > upper) {
                    out << (interpolate ? "Interpolated value[" : "Non-interpolated value[") << x << "] = " << v
                        << " is out of boundary (" << lower << ',' << upper << ")\n";
                    ok = false;
                }
            }
        }
    }
    if (ok)
        out << "All values are within bounds (" << lower << ',' << upper << ")\n";
    else
        out << "BOUNDS CHECK : Failed\n";
    writeOut(out.str());
    return ok;
}

void CustomCurve::printAccuracy(float density) const
{
    const float withInterpolation = meanError(density, true);
    const float withoutInterpolation = meanError(density, false);
    std::ostringstream out = classicStream();
    out << "\nACCURACY TESTS:\n";
    // The mean error is subtracted from 1: an error of 0.02 prints as 98%.
    out << "Curve is " << (1.0f - withoutInterpolation) * 100.0f << "% accurate without interpolation\n";
    out << "Curve is " << (1.0f - withInterpolation) * 100.0f << "% accurate with interpolation\n";
    writeOut(out.str());
}

void CustomCurve::printStatistics(float density, float lower, float upper) const
{
    std::ostringstream out = classicStream();
    out << "\nCUSTOMCURVE STATISTICS\n----------------------\n";
    out << "Curve has " << m_count << " elements and uses a total of " << (m_count * 4 + 24) << " bytes.\n\n";
    writeOut(out.str());
    checkBounds(density, lower, upper);
    printAccuracy(density);
}

} // namespace ai
