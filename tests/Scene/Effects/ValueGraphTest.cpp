// The value graph: linear between keys from point 0, flat after the last
// key, read between points; its text form and the reader of that text.

#include "Scene/Effects/ValueGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

TEST(ValueGraphTest, InterpolatesBetweenPointsFromTheStartAndHoldsAfterTheLast)
{
    world::ValueGraph curve(1.0f);
    EXPECT_FLOAT_EQ(curve.sample(0.37f), 1.0f);
    curve.setKey(40, 3.0f);
    // From the unmarked start value up to the first point, then flat.
    EXPECT_FLOAT_EQ(curve.getValue(20), 2.0f);
    EXPECT_FLOAT_EQ(curve.getValue(80), 3.0f);
    EXPECT_FLOAT_EQ(curve.getValue(101), 3.0f);
    curve.setKey(60, 1.0f);
    EXPECT_FLOAT_EQ(curve.getValue(50), 2.0f);
    EXPECT_FLOAT_EQ(curve.getValue(100), 1.0f);
    // Between samples and at the ends.
    EXPECT_FLOAT_EQ(curve.sample(0.125f), 1.625f);
    EXPECT_FLOAT_EQ(curve.sample(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.sample(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.sample(-1.0f), 1.0f);
    EXPECT_TRUE(std::isfinite(curve.sample(std::numeric_limits<float>::quiet_NaN())));
    // Point 101 is a key like any other; -1 changes nothing.
    EXPECT_TRUE(curve.setKey(101, 9.0f));
    EXPECT_FALSE(curve.setKey(-1, 9.0f));
    EXPECT_FALSE(curve.setKey(102, 9.0f));
    EXPECT_FLOAT_EQ(curve.getValue(101), 9.0f);
    EXPECT_TRUE(curve.isKey(101));
    // The last segment now runs from 60 up to the key at 101.
    EXPECT_FLOAT_EQ(curve.getValue(100), 1.0f + 8.0f * 40.0f / 41.0f);
    // reset forgets the points.
    curve.reset(0.5f);
    EXPECT_FALSE(curve.isKey(40));
    EXPECT_FLOAT_EQ(curve.sample(0.4f), 0.5f);
}

TEST(ValueGraphTest, TwoKeysReadAsTheirSegmentsAndWriteTheirText)
{
    world::ValueGraph g(1.0f);
    g.setKey(10, 2.0f);
    g.setKey(20, 4.0f);
    EXPECT_FLOAT_EQ(g.getValue(0), 1.0f);
    EXPECT_FLOAT_EQ(g.getValue(5), 1.5f);
    EXPECT_FLOAT_EQ(g.getValue(10), 2.0f);
    EXPECT_FLOAT_EQ(g.getValue(15), 3.0f);
    for (int k = 20; k <= 101; ++k)
        EXPECT_FLOAT_EQ(g.getValue(k), 4.0f) << k;
    EXPECT_EQ(g.text(), "10/2|20/4");
    std::ostringstream out;
    g.write(out);
    EXPECT_EQ(out.str(), "10/2|20/4");
    EXPECT_EQ(world::ValueGraph(1.0f).text(), "");
}

TEST(ValueGraphTest, ALastKeyAt100LeavesPoint101AsItWas)
{
    world::ValueGraph g(1.0f);
    g.setKey(50, 3.0f);
    EXPECT_FLOAT_EQ(g.getValue(101), 3.0f);
    g.setKey(100, 5.0f);
    EXPECT_FLOAT_EQ(g.getValue(100), 5.0f);
    EXPECT_FLOAT_EQ(g.getValue(75), 4.0f);
    EXPECT_FLOAT_EQ(g.getValue(101), 3.0f);
}

TEST(ValueGraphTest, TheTextReaderTakesWholeGraphsAndRefusesBadPairsKeepingTheGraph)
{
    world::ValueGraph g(1.0f);
    std::string error;
    ASSERT_TRUE(g.readText("10/2|20/4", error)) << error;
    world::ValueGraph made(1.0f);
    made.setKey(10, 2.0f);
    made.setKey(20, 4.0f);
    EXPECT_TRUE(g == made);
    // A text replaces the keys it had.
    ASSERT_TRUE(g.readText("0/0.5|101/7", error)) << error;
    EXPECT_EQ(g.text(), "0/0.5|101/7");
    EXPECT_FALSE(g.isKey(10));

    const char* const refused[] = {"102/1", "-1/1", "10/nan", "10/inf", "10/1e39", "10", "10/", "/3", "a/1",
                                   "10/2|", "10/2||20/3", "1.5/2", "10/2x"};
    for (const char* text : refused) {
        error.clear();
        EXPECT_FALSE(g.readText(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(g.text(), "0/0.5|101/7") << text;
    }
}

} // namespace
