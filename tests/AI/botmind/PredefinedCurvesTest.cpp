// The two response curves: the samples, interpolation between them and the
// values outside [0, 1].

#include "AI/Main/PredefinedCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ai {
namespace {

// Builds both tables again before each test, so no test depends on which one ran first. The
// repeated builds also lean on the rule checked below, that a second build leaves the table where
// it is.
class PredefinedCurvesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PredefinedCurves::buildFirst();
        PredefinedCurves::buildThird();
    }
};

TEST_F(PredefinedCurvesTest, TheFirstCurveIsALineThenASaturatingCurve)
{
    const float* first = PredefinedCurves::first();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first[0], 0.0f);
    // Index i holds the sample at x = i / 100, so entries 18 and 19 are the curve at 0.18 and
    // 0.19.
    EXPECT_NEAR(first[18], 0.5263579f, 1e-6f);
    EXPECT_NEAR(first[19], 0.5512463f, 1e-6f);
    EXPECT_NEAR(first[50], 0.8947369f, 1e-6f);
    EXPECT_FLOAT_EQ(first[100], 1.0f);
    // Building again keeps the table where it is.
    PredefinedCurves::buildFirst();
    EXPECT_EQ(PredefinedCurves::first(), first);
}

TEST_F(PredefinedCurvesTest, TheThirdCurveIsSymmetricAndIncreasing)
{
    const float* third = PredefinedCurves::third();
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third[0], 0.0f);
    EXPECT_FLOAT_EQ(third[50], 0.5f);
    EXPECT_FLOAT_EQ(third[100], 1.0f);
    // Stops at 99 because each step also reads entry i + 1, and entry 100 is the last.
    for (int i = 0; i < 100; ++i) {
        EXPECT_LT(third[i], third[i + 1]) << i;
        EXPECT_NEAR(third[i] + third[100 - i], 1.0f, 2e-6f) << i;
    }
}

TEST_F(PredefinedCurvesTest, SamplesOfBothCurves)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        float first;
        float third;
    };
    // 0.185 lies midway between samples 18 and 19, so the first curve gives (0.5263579 +
    // 0.5512463) / 2 = 0.5388021. The curves differ at positive infinity: the first saturates to 1
    // while the third answers 0. NaN gives 0 on both.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f},
        {0.185f, 0.5388021f, 0.5f * (0.0442142f + 0.0490243f)},
        {0.5f, 0.8947369f, 0.5f},
        {-0.01f, 0.0f, 0.0f},
        {-inf, 0.0f, 0.0f},
        {1.5f, 1.0f, 1.0f},
        {inf, 1.0f, 0.0f},
        {nan, 0.0f, 0.0f},
        // Just below 1: the last interval, never past the table's end.
        {std::nextafter(1.0f, 0.0f), 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PredefinedCurves::sampleFirst(c.x), c.first, 2e-6f) << c.x;
        EXPECT_NEAR(PredefinedCurves::sampleThird(c.x), c.third, 2e-6f) << c.x;
    }
}

} // namespace
} // namespace ai
