/*
 * Checks the random generator and the distributions built on it: exact integers and floats where
 * the sequence is known, averages where it is not. Many checks compare the generator's state
 * before and after a call, because an unchanged state shows that nothing was drawn. The spare half
 * of a normal pair outlives a call and is shared between generators, so the normal test first
 * brings it into a known condition. The text tests pass distributions through their
 * slash-separated form and require a failed parse to leave its target alone.
 */
#include "Core/Math/Random.h"

#include "Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>

using namespace math;
using mathtest::loadTable;

namespace {

TEST(RandomGenerator, FirstValuesFromStateOne)
{
    // Starting from 1, the first value is the multiplier itself, the same 630360016 that
    // UniformRange inverts. next() returns the new state, so getState() afterwards equals the last
    // value.
    RandomGenerator g(1);
    EXPECT_EQ(g.next(), 630360016);
    EXPECT_EQ(g.next(), 1549035330);
    EXPECT_EQ(g.next(), 264620982);
    EXPECT_EQ(g.getState(), 264620982);
}

TEST(RandomGenerator, MatchesTheExactLehmerSequence)
{
    // Seeds near 2^31 drive the 32-bit intermediate sums past their range.
    for (const auto& row : loadTable("park_miller.txt", 13)) {
        // Column 0 is the seed and columns 1 to 12 are the values that must follow it. The table
        // holds doubles, which represent 31-bit integers exactly, so the casts lose nothing.
        RandomGenerator g(static_cast<std::int32_t>(row[0]));
        for (int i = 1; i <= 12; ++i)
            ASSERT_EQ(g.next(), static_cast<std::int32_t>(row[i])) << "seed " << row[0] << " step " << i;
    }
}

TEST(RandomGenerator, ZeroStaysZero)
{
    // The step only multiplies and reduces, with nothing added, so 0 is a fixed point: a generator
    // set to 0 never leaves it.
    RandomGenerator g(0);
    EXPECT_EQ(g.next(), 0);
    EXPECT_EQ(g.next(), 0);
}

TEST(RandomGenerator, DrawsMatchReference)
{
    std::int64_t seed = -1;
    RandomGenerator g;
    for (const auto& row : loadTable("random_draws.txt", 5)) {
        // Consecutive rows with the same seed continue one sequence; the state is set again only
        // when the seed column changes.
        if (row[0] != static_cast<double>(seed)) {
            seed = static_cast<std::int64_t>(row[0]);
            g.setState(static_cast<std::int32_t>(seed));
        }
        // One draw per row: unit, then the same draw through uniform and exponential.
        const std::int32_t before = g.getState();
        const float u = g.unit();
        EXPECT_EQ(g.getState(), static_cast<std::int32_t>(row[1]));
        EXPECT_EQ(u, static_cast<float>(row[2]));
        // Rewinding makes the next call consume the same step as unit(). After the exponential
        // draw the state is not rewound, so the next row of this seed relies on that draw
        // advancing exactly as unit() did.
        g.setState(before);
        EXPECT_EQ(g.uniform(-2.5f, 7.25f), static_cast<float>(row[3]));
        g.setState(before);
        EXPECT_NEAR(g.exponential(3.0f), row[4], 1e-6 * (1 + row[4]));
    }
}

// x^e mod 2^31 - 1
std::int64_t powMod(std::int64_t x, std::int64_t e)
{
    // Both factors are below 2^31, so each product is below 2^62 and fits in 64 bits before it is
    // reduced.
    const std::int64_t p = 2147483647;
    std::int64_t r = 1;
    x %= p;
    while (e > 0) {
        // Square and multiply: x holds the base raised to 1, 2, 4 and so on, and is taken into r
        // where e has a bit set. For e = 5, binary 101, r collects x and x^4, giving x^5.
        if (e & 1)
            r = r * x % p;
        x = x * x % p;
        e >>= 1;
    }
    return r;
}

TEST(RandomGenerator, UniformRange)
{
    RandomGenerator g(12345);
    EXPECT_EQ(g.uniform(3.0f, 3.0f), 3.0f);
    for (int i = 0; i < 20000; ++i) {
        const float v = g.uniform(0.0f, 1.0f);
        // The range is open below and closed above: the low bound is excluded, while the high
        // bound can occur, as the end of this test shows.
        ASSERT_GT(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The state whose successor is 2^31 - 2 gives the largest unit value, 1.
    const std::int64_t p = 2147483647;
    // p is prime, so x^(p-2) is the inverse of x modulo p. Multiplying p - 1 by the inverse of the
    // multiplier gives the state from which one step lands exactly on p - 1.
    const std::int64_t inverse = powMod(630360016, p - 2);
    g.setState(static_cast<std::int32_t>((p - 1) * inverse % p));
    EXPECT_EQ(g.uniform(2.0f, 5.0f), 5.0f);
}

TEST(RandomGenerator, NormalValuesComeInPairs)
{
    RandomGenerator g(777);
    RandomGenerator other(99);
    // The partner of a pair may be pending from another test: use it up.
    std::int32_t before = g.getState();
    g.normal();
    // An unmoved state means the first call merely returned a leftover partner, so a second call
    // is needed to draw a pair. If the state did move, the pair is already fresh and calling again
    // would use up its partner.
    if (g.getState() == before)
        g.normal();
    // This call drew a fresh pair; the next one, on any generator, is its partner.
    before = other.getState();
    const float partner = other.normal();
    // The value came from the pair g drew, so other has not advanced although its seed is
    // different.
    EXPECT_EQ(other.getState(), before);
    EXPECT_TRUE(std::isfinite(partner));

    before = g.getState();
    g.normal();
    // The partner is spent now, so g has to draw again and its state must move.
    EXPECT_NE(g.getState(), before);

    double sum = 0, squares = 0;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        const double v = g.normal();
        sum += v;
        squares += v * v;
    }
    // With 40000 samples the standard error is 1/200 = 0.005 for the mean and about 0.007 for the
    // mean square, so 0.03 leaves a margin of at least four standard errors.
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    EXPECT_NEAR(squares / n, 1.0, 0.03);
}

TEST(RandomDistribution, Samples)
{
    RandomGenerator g(4242);
    RandomDistribution d;
    d.type = RandomDistribution::CRD_NONE;
    d.a = 2.5f;
    EXPECT_EQ(d.sample(g), 2.5f);
    EXPECT_EQ(g.getState(), 4242) << "a constant draws nothing";

    d.type = 7; // unknown type
    // a is still 2.5, so a result of 0 shows that an unknown type is not treated as the constant
    // type.
    EXPECT_EQ(d.sample(g), 0.0f);

    d.type = RandomDistribution::CRD_UNIFORM;
    d.a = 10.0f;
    d.b = 20.0f;
    for (int i = 0; i < 100; ++i) {
        const float v = d.sample(g);
        EXPECT_GT(v, 10.0f);
        EXPECT_LE(v, 20.0f);
    }

    d.type = RandomDistribution::CRD_EXPONENTIAL;
    d.a = 2.0f;
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
        sum += d.sample(g);
    // a is the mean. b still holds 20 from the uniform case and must not influence it.
    EXPECT_NEAR(sum / 20000, 2.0, 0.08);

    d.type = RandomDistribution::CRD_NORMAL;
    d.a = 5.0f;
    d.b = 0.5f;
    sum = 0;
    for (int i = 0; i < 20000; ++i)
        sum += d.sample(g);
    EXPECT_NEAR(sum / 20000, 5.0, 0.02);
}

TEST(RandomDistribution, RandomSignDrawsTheSignFirst)
{
    RandomDistribution d;
    d.type = RandomDistribution::CRD_UNIFORM;
    d.a = 1.0f;
    d.b = 2.0f;
    d.randomSign = true;
    int negatives = 0;
    // Two generators with one seed: mirror repeats by hand the draws sample() should make, first
    // the sign, then the magnitude. A different order or number of draws would put the two out of
    // step for the following rounds.
    RandomGenerator g(31337), mirror(31337);
    for (int i = 0; i < 200; ++i) {
        const float v = d.sample(g);
        const float u = mirror.unit();
        const float magnitude = mirror.uniform(1.0f, 2.0f);
        EXPECT_EQ(v, u > 0.5f ? magnitude : -magnitude);
        negatives += v < 0;
    }
    // About 100 of the 200 signs should be negative with a standard deviation near 7, so these
    // limits lie more than five deviations away.
    EXPECT_GT(negatives, 60);
    EXPECT_LT(negatives, 140);
}

TEST(RandomDistributionText, WriteAndRoundTrip)
{
    RandomDistribution d;
    d.type = RandomDistribution::CRD_UNIFORM;
    d.a = 1.0f;
    d.b = 2.5f;
    EXPECT_EQ(toString(d), "CRD_UNIFORM/1/2.5/0");

    // These numbers have few decimal digits, so the printed text reads back to the same floats and
    // can be compared exactly.
    const RandomDistribution values[] = {
        {RandomDistribution::CRD_NONE, 3.0f, 0.0f, false},
        {RandomDistribution::CRD_EXPONENTIAL, 0.25f, -1.0f, true},
        {RandomDistribution::CRD_NORMAL, -7.5f, 1e-3f, true},
        {RandomDistribution::CRD_UNIFORM, -1e6f, 1e6f, false},
    };
    for (const RandomDistribution& v : values) {
        RandomDistribution back;
        ASSERT_TRUE(parseRandomDistribution(toString(v), back)) << toString(v);
        EXPECT_EQ(back.type, v.type);
        EXPECT_EQ(back.a, v.a);
        EXPECT_EQ(back.b, v.b);
        EXPECT_EQ(back.randomSign, v.randomSign);
    }

    d.type = 9; // no name of its own
    // The type is lost in writing: this text reads back as the constant 1, not as type 9.
    EXPECT_EQ(toString(d), "CRD_NONE/1/2.5/0");
}

TEST(RandomDistributionText, Read)
{
    struct Case {
        const char* text;
        bool ok;
        RandomDistribution value;
    } cases[] = {
        {"CRD_FOO/1/2/1", true, {RandomDistribution::CRD_NONE, 1, 2, true}},
        {"CRD_NORMAL/+0.5/2e1/0", true, {RandomDistribution::CRD_NORMAL, 0.5f, 20, false}},
        {"CRD_UNIFORM/1,2;1", true, {RandomDistribution::CRD_UNIFORM, 1, 2, true}},
        {"/1/2/0", true, {RandomDistribution::CRD_NONE, 1, 2, false}},
        {"crd_uniform/1/2/0", true, {RandomDistribution::CRD_NONE, 1, 2, false}}, // names are exact
        {"CRD_UNIFORM", false, {}},
        {"CRD_UNIFORM/1/2", false, {}},
        {"CRD_UNIFORM/1/2/", false, {}},
        {"CRD_UNIFORM/x/2/0", false, {}},
        {"CRD_UNIFORM/1/2/2", false, {}}, // the flag is 0 or 1
        {"CRD_UNIFORM/1 2 0", false, {}},
        {"CRD_UNIFORM/nan/2/0", false, {}},
        {"", false, {}},
    };
    // An unknown or empty name is accepted and becomes CRD_NONE, whereas a missing, non-numeric or
    // out-of-range field fails the whole parse. The target starts with values that differ from the
    // expected results, so a partial write on failure would show.
    for (const Case& c : cases) {
        RandomDistribution d{RandomDistribution::CRD_EXPONENTIAL, 9, 9, false};
        EXPECT_EQ(parseRandomDistribution(c.text, d), c.ok) << c.text;
        const RandomDistribution expected = c.ok ? c.value : RandomDistribution{RandomDistribution::CRD_EXPONENTIAL, 9, 9, false};
        EXPECT_EQ(d.type, expected.type) << c.text;
        EXPECT_EQ(d.a, expected.a) << c.text;
        EXPECT_EQ(d.b, expected.b) << c.text;
        EXPECT_EQ(d.randomSign, expected.randomSign) << c.text;
    }
}

TEST(RandomDistributionText, TypeNameLength)
{
    RandomDistribution d;
    // 63 characters is the longest name accepted. One more makes the parse fail instead of cutting
    // the name short.
    const std::string name63(63, 'N');
    EXPECT_TRUE(parseRandomDistribution(name63 + "/1/2/1", d));
    EXPECT_EQ(d.type, RandomDistribution::CRD_NONE);
    EXPECT_FALSE(parseRandomDistribution(name63 + "N/1/2/1", d));

    std::istringstream in("CRD_NORMAL/1/2/0 CRD_UNIFORM/3/4/1");
    RandomDistribution first, second;
    EXPECT_TRUE(readRandomDistribution(in, first));
    // Reading stops right after the flag, so the blank is still in the stream and has to be taken
    // out before the next name starts.
    in.get(); // the blank between two values
    EXPECT_TRUE(readRandomDistribution(in, second));
    EXPECT_EQ(second.type, RandomDistribution::CRD_UNIFORM);
    EXPECT_TRUE(second.randomSign);
}

} // namespace
