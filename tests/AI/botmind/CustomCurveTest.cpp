// The custom curve: its sampling (count, end points), lookups at and
// outside the interval, refused steps, copies, and the statistics printout
// on the standard output.

#include "AI/AIBotActionPlan/CustomCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ai {
namespace {

float steepCurve(float x)
{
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

TEST(CustomCurveTest, ThePatternsCurveHas33IntervalsAndExactEnds)
{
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
    EXPECT_LT(curve.meanError(4.0f, true), curve.meanError(4.0f, false));
}

TEST(CustomCurveTest, AStepGivingNoIntervalIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float min, max, step;
    } refused[] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -0.1f}, {0.0f, 1.0f, nan}, {0.0f, 1.0f, 2.0f},
                   {1.0f, 0.0f, 0.1f}, {0.0f, 1.0f, 1e-30f}, {0.0f, std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& r : refused) {
        CustomCurve curve(&square, r.min, r.max, r.step);
        EXPECT_FALSE(curve.isValid()) << r.step;
        EXPECT_EQ(curve.getCount(), 0);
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
    CustomCurve other(&zero, 0.0f, 1.0f, 0.1f);
    other = first;
    EXPECT_EQ(other.lookup(2.0f, false), 4.0f);
    const float* samples = other.getSamples();
    CustomCurve& self = other;
    other = self;
    EXPECT_EQ(other.getSamples(), samples);
}

TEST(CustomCurveTest, TheDiagnosticsReportBoundsAndAccuracy)
{
    CustomCurve flat(&zero, 0.0f, 1.0f, 0.1f);
    testing::internal::CaptureStdout();
    flat.printAccuracy(3.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nACCURACY TESTS:\nCurve is 100% accurate without interpolation\n"
                                                      "Curve is 100% accurate with interpolation\n");

    CustomCurve curve(&square, 0.0f, 1.0f, 0.5f);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(curve.checkBounds(1.0f, 0.0f, 0.2f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Interpolated value[0.5] = 0.25 is out of boundary (0,0.2)\n"
              "Non-interpolated value[0.5] = 0.25 is out of boundary (0,0.2)\n"
              "BOUNDS CHECK : Failed\n");
}

} // namespace
} // namespace ai
