// The custom curve: its sampling (count, end points), lookups at and
// outside the interval, refused steps, copies, and the statistics printout
// on the standard output.

#include "AI/AIBotActionPlan/CustomCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ai {
namespace {

// Checks a curve that samples a function at even steps and answers lookups from the stored
// samples. Small functions with known values feed it, and a plainly written second lookup serves
// as the reference for a comparison bit by bit. A curve with n intervals has its end sample at
// index n, while a refused curve has a count of 0 and answers its one sample. The printed
// diagnostics are checked by capturing the standard output around the call.
float steepCurve(float x)
{
    // The base runs from -0.95 to 1.05 and the odd power keeps its sign, so the curve starts near
    // 0.655, stays close to 1 in the middle and climbs to about 3.82 at x = 1.
    return std::pow(2.0f * x - 0.95f, 21.0f) * 1.012f + 1.0f;
}

float square(float x)
{
    return x * x;
}

float zero(float)
{
    return 0.0f;
}

float line(float x)
{
    return 2.0f * x - 1.0f;
}

// The lookup written out plainly: both ends tested on x, the sample index
// clamped to the count, the difference to the next sample taken on the
// spot; a refused curve answers its one sample.
float plainLookup(const CustomCurve& curve, float x, bool interpolate)
{
    const float* s = curve.getSamples();
    const int n = curve.getCount();
    // This test comes first because a refused curve has a count of 0, which the interval width
    // below would divide by.
    if (!curve.isValid())
        return s[0];
    // Written as a negated comparison so that a NaN, for which every ordering comparison is false,
    // also gets the first sample.
    if (!(x > curve.getMin()))
        return s[0];
    if (!(x < curve.getMax()))
        return s[n];
    // The width is computed first and then inverted. Float rounding depends on this order, and a
    // shorter equivalent formula could differ in the last bit.
    const float r = 1.0f / ((curve.getMax() - curve.getMin()) / static_cast<float>(n));
    const float t = (x - curve.getMin()) * r;
    // The position is limited before the conversion because rounding can carry it past n for an x
    // just below max, and converting a float too large for int is undefined.
    const int g = static_cast<int>(t < static_cast<float>(n) ? t : static_cast<float>(n));
    if (!interpolate)
        return s[g];
    // For the square on 0 to 1 in steps of 0.25, x = 0.625 gives t = 2.5 and g = 2, so the answer
    // is 0.25 + 0.5 * (0.5625 - 0.25) = 0.40625.
    return s[g] + (t - static_cast<float>(g)) * (s[g + 1] - s[g]);
}

// Comparing bits tells -0 from 0 and lets a NaN equal the same NaN, neither of which == does. The
// copy through memcpy is the defined way to read a float's bits.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(CustomCurveTest, ThePatternsCurveHas33IntervalsAndExactEnds)
{
    // A step of 0.03 fits 33.3 times into the interval. The count is cut to 33 and the samples are
    // spread so that the last one falls exactly on 1.
    CustomCurve curve(&steepCurve, 0.0f, 1.0f, 0.03f);
    ASSERT_TRUE(curve.isValid());
    EXPECT_EQ(curve.getCount(), 33);
    EXPECT_EQ(curve.lookup(0.0f, false), steepCurve(0.0f));
    EXPECT_EQ(curve.lookup(0.0f, true), steepCurve(0.0f));
    EXPECT_EQ(curve.lookup(1.0f, true), steepCurve(1.0f));
    EXPECT_EQ(curve.getSamples()[33], steepCurve(1.0f));

    testing::internal::CaptureStdout();
    curve.printStatistics(10.0f, 0.0f, 4.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with start position 0 can match just at the beginning, so a result of 0 means that the
    // output starts with this text. The accuracy figures after it are left open.
    EXPECT_EQ(out.rfind("\nCUSTOMCURVE STATISTICS\n----------------------\n"
                        "Curve has 33 elements and uses a total of 156 bytes.\n\n"
                        "All values are within bounds (0,4)\n\nACCURACY TESTS:\nCurve is ",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("% accurate with interpolation\n"), std::string::npos);
}

TEST(CustomCurveTest, LookupsInterpolateBetweenSamplesAndHoldTheEndsOutside)
{
    // The step 0.25 and its multiples are exact in binary, so the sample points can be compared
    // without a tolerance.
    CustomCurve curve(&square, 0.0f, 1.0f, 0.25f);
    ASSERT_EQ(curve.getCount(), 4);
    // At a sample point both ways give the sample.
    EXPECT_EQ(curve.lookup(0.5f, true), 0.25f);
    EXPECT_EQ(curve.lookup(0.5f, false), 0.25f);
    // Between samples: the lower sample, or the straight line.
    EXPECT_EQ(curve.lookup(0.625f, false), 0.25f);
    EXPECT_FLOAT_EQ(curve.lookup(0.625f, true), 0.40625f);
    // Outside the interval and for no number: the end sample on that side.
    EXPECT_EQ(curve.lookup(-3.0f, true), 0.0f);
    EXPECT_EQ(curve.lookup(7.0f, false), 1.0f);
    EXPECT_EQ(curve.lookup(std::numeric_limits<float>::quiet_NaN(), true), 0.0f);
    // The square bends between samples, so the straight line must come closer on average than
    // holding the lower sample.
    EXPECT_LT(curve.meanError(4.0f, true), curve.meanError(4.0f, false));
}

TEST(CustomCurveTest, LookupsAgreeBitForBitWithThePlainFormula)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        CustomCurve::Function function;
        float min, max, step;
    } curves[] = {
        {&steepCurve, 0.0f, 1.0f, 0.03f},
        {&square, -1.0f, 1.0f, 0.25f},
        // 8,414,955 intervals: rounding carries the position of values just
        // below max past the count.
        {&line, 3.0f, 7.5f, 0x1.1f1928p-21f},
        {&square, -inf, 1.0f, 0.1f},
        {&square, 0.0f, 1.0f, nan},
    };
    for (const auto& c : curves) {
        const CustomCurve curve(c.function, c.min, c.max, c.step);
        std::vector<float> xs = {c.min, c.max, -inf, inf, nan, -0.0f, 0.0f,
                                 std::nextafter(c.min, inf), std::nextafter(c.min, -inf),
                                 std::nextafter(c.max, inf), c.min + std::numeric_limits<float>::denorm_min()};
        // These are the 64 floats directly below max. For the curve ending at 7.5 neighbouring
        // floats lie 2^-21 apart, a little less than one step, so they cover its last 57 or so
        // intervals, where rounding matters most.
        float below = c.max;
        for (int i = 0; i < 64; ++i)
            xs.push_back(below = std::nextafter(below, -inf));
        // An infinite min would turn the evenly spread values below into NaN, so -2 takes its
        // place.
        const float low = std::isfinite(c.min) ? c.min : -2.0f;
        // The factor runs from -0.1 to 1.1, so the values reach a tenth of the interval beyond
        // either end.
        for (int i = 0; i <= 1000; ++i)
            xs.push_back(low + (c.max - low) * (static_cast<float>(i) * 0.0012f - 0.1f));
        for (const float x : xs) {
            for (const bool interpolate : {true, false}) {
                EXPECT_EQ(bitsOf(curve.lookup(x, interpolate)), bitsOf(plainLookup(curve, x, interpolate)))
                    << "step " << c.step << " x " << x << " interpolate " << interpolate;
            }
        }
    }
}

TEST(CustomCurveTest, AStepGivingNoIntervalIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        // The quotient of interval and step is infinite, negative, NaN, below one (1 / 2) or too
        // large for an int (1e30), so none of these rows gives a usable count.
        float min, max, step;
    } refused[] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -0.1f}, {0.0f, 1.0f, nan}, {0.0f, 1.0f, 2.0f},
                   {1.0f, 0.0f, 0.1f}, {0.0f, 1.0f, 1e-30f}, {0.0f, std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& r : refused) {
        CustomCurve curve(&square, r.min, r.max, r.step);
        EXPECT_FALSE(curve.isValid()) << r.step;
        EXPECT_EQ(curve.getCount(), 0);
        // The answer is the function at min whatever x is asked for: 1 for the row whose bounds
        // are reversed, 0 for the others.
        EXPECT_EQ(curve.lookup(0.5f, true), square(r.min));
        EXPECT_EQ(curve.meanError(10.0f, true), 0.0f);
    }
}

TEST(CustomCurveTest, CopiesSampleAnew)
{
    CustomCurve first(&square, 0.0f, 2.0f, 0.5f);
    CustomCurve copy(first);
    EXPECT_NE(copy.getSamples(), first.getSamples());
    EXPECT_EQ(copy.getCount(), 4);
    EXPECT_EQ(copy.lookup(1.0f, false), 1.0f);
    // The target starts with another function, interval and count, so the 4 read at x = 2 below
    // shows that all of them were replaced.
    CustomCurve other(&zero, 0.0f, 1.0f, 0.1f);
    other = first;
    EXPECT_EQ(other.lookup(2.0f, false), 4.0f);
    const float* samples = other.getSamples();
    CustomCurve& self = other;
    other = self;
    // Assigning a curve to itself must keep the array it has, where an ordinary copy samples into
    // an array of its own.
    EXPECT_EQ(other.getSamples(), samples);
}

TEST(CustomCurveTest, TheDiagnosticsReportBoundsAndAccuracy)
{
    // The true value is 0 throughout, so an error taken relative to it would be 0 / 0; the report
    // must still say 100%.
    CustomCurve flat(&zero, 0.0f, 1.0f, 0.1f);
    testing::internal::CaptureStdout();
    flat.printAccuracy(3.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nACCURACY TESTS:\nCurve is 100% accurate without interpolation\n"
                                                      "Curve is 100% accurate with interpolation\n");

    CustomCurve curve(&square, 0.0f, 1.0f, 0.5f);
    testing::internal::CaptureStdout();
    // The samples are 0, 0.25 and 1. With limits 0 and 0.2 the 0 on the limit counts as inside and
    // 0.25 is reported once for each kind of lookup; the end point at x = 1 is not among the
    // reported values.
    EXPECT_FALSE(curve.checkBounds(1.0f, 0.0f, 0.2f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Interpolated value[0.5] = 0.25 is out of boundary (0,0.2)\n"
              "Non-interpolated value[0.5] = 0.25 is out of boundary (0,0.2)\n"
              "BOUNDS CHECK : Failed\n");
}

} // namespace
} // namespace ai
