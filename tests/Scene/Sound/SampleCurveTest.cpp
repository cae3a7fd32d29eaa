// The sampled curve: linear between control points, from sample 0 up to the
// first point, flat after the last, and read between samples.

#include "Scene/Sound/SampleCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SampleCurveTest, InterpolatesBetweenPointsFromTheStartAndHoldsAfterTheLast)
{
    sound::SampleCurve curve(1.0f);
    EXPECT_FLOAT_EQ(curve.sample(0.37f), 1.0f);
    curve.setControlPoint(40, 3.0f);
    // From the unmarked start value up to the first point, then flat.
    EXPECT_FLOAT_EQ(curve.getSample(20), 2.0f);
    EXPECT_FLOAT_EQ(curve.getSample(80), 3.0f);
    EXPECT_FLOAT_EQ(curve.getSample(101), 3.0f);
    curve.setControlPoint(60, 1.0f);
    EXPECT_FLOAT_EQ(curve.getSample(50), 2.0f);
    EXPECT_FLOAT_EQ(curve.getSample(100), 1.0f);
    // Between samples and at the ends.
    EXPECT_FLOAT_EQ(curve.sample(0.125f), 1.625f);
    EXPECT_FLOAT_EQ(curve.sample(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.sample(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.sample(-1.0f), 1.0f);
    EXPECT_TRUE(std::isfinite(curve.sample(std::numeric_limits<float>::quiet_NaN())));
    // A point outside 0..100 changes nothing.
    curve.setControlPoint(101, 9.0f);
    curve.setControlPoint(-1, 9.0f);
    EXPECT_FLOAT_EQ(curve.getSample(101), 1.0f);
    EXPECT_FALSE(curve.isControlPoint(101));
    // init forgets the points.
    curve.init(0.5f);
    EXPECT_FALSE(curve.isControlPoint(40));
    EXPECT_FLOAT_EQ(curve.sample(0.4f), 0.5f);
}

} // namespace
