#include "Core/Math/Polynomial.h"

#include "Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace math;
using mathtest::loadTable;

namespace {

TEST(SolvePolynomial, FindsTheRootsPolynomialsWereBuiltFrom)
{
    for (const auto& row : loadTable("polynomial_roots.txt", 8)) {
        const std::vector<float> c{float(row[0]), float(row[1]), float(row[2]), float(row[3])};
        std::vector<float> roots;
        solvePolynomial(c, roots);
        const std::size_t expected = std::size_t(row[4]);
        ASSERT_EQ(roots.size(), expected) << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
        std::sort(roots.begin(), roots.end());
        for (std::size_t i = 0; i < expected; ++i)
            EXPECT_NEAR(roots[i], row[5 + i], 1e-3 * (1.0 + std::fabs(row[5 + i])));
    }
}

TEST(SolvePolynomial, AppendsInTheFixedOrder)
{
    std::vector<float> roots{42.0f};
    // (x + 1)(x - 3): (-c1 - √disc)/(2·c2) first, so with c2 > 0 the smaller.
    solvePolynomial({-3.0f, -2.0f, 1.0f}, roots);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0], 42.0f);
    EXPECT_FLOAT_EQ(roots[1], -1.0f);
    EXPECT_FLOAT_EQ(roots[2], 3.0f);
    // With c2 < 0 the same formula puts the larger root first.
    roots.clear();
    solvePolynomial({3.0f, 2.0f, -1.0f}, roots);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_FLOAT_EQ(roots[0], 3.0f);
    EXPECT_FLOAT_EQ(roots[1], -1.0f);
    // Three real roots by cube-root branch: (x + 2)(x - 1)(x - 4) reduces
    // (x = y + 1) to y³ - 9y with branch angles 30, 150 and 270 degrees.
    roots.clear();
    solvePolynomial({8.0f, -6.0f, -3.0f, 1.0f}, roots);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_NEAR(roots[0], 4.0f, 1e-4f);
    EXPECT_NEAR(roots[1], -2.0f, 1e-4f);
    EXPECT_NEAR(roots[2], 1.0f, 1e-4f);
}

TEST(SolvePolynomial, DropsTrailingZerosAndRefusesOtherDegrees)
{
    struct Case {
        std::vector<float> c;
        std::vector<float> roots;
    };
    const Case cases[] = {
        {{-4.0f, 2.0f, 0.0f, 0.0f}, {2.0f}},   // a line written as a cubic
        {{-4.0f, 0.0f, 1.0f, 0.0f}, {-2.0f, 2.0f}},
        {{}, {}},
        {{5.0f}, {}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {}},
        {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {}}, // degree 4
        {{1.0f, 0.0f, 1.0f}, {}},             // no real root
        {{4.0f, 4.0f, 1.0f}, {-2.0f}},        // a double root counts once
    };
    for (const Case& test : cases) {
        std::vector<float> roots;
        solvePolynomial(test.c, roots);
        ASSERT_EQ(roots.size(), test.roots.size()) << test.c.size();
        for (std::size_t i = 0; i < roots.size(); ++i)
            EXPECT_FLOAT_EQ(roots[i], test.roots[i]);
    }
}

} // namespace
