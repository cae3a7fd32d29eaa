/*
 * Checks the vector, quaternion and scalar helpers numerically, then the text forms of the
 * vectors. Vector normalisation works in place and returns a code; when it fails the vector
 * becomes zero. Vec2 and Vec3 apply different limits for what counts as zero length, so the same
 * short vector can pass in one and fail in the other. Readers return whether they succeeded, and
 * both reading and writing ignore the locale of the stream.
 */
#include "Core/Math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

using namespace math;

namespace {

// Compares the stored bytes, because == would call 0 and -0 equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Vec3Normalize, ResultsAndCodes)
{
    struct Case {
        Vec3 in;
        int code;
        Vec3 out;
    } cases[] = {
        {{0, 0, 0}, kErrZeroLength, {0, 0, 0}},
        {{3, 0, 4}, kOk, {0.6f, 0, 0.8f}},
        {{1e-4f, 0, 0}, kErrZeroLength, {0, 0, 0}}, // squared length 1e-8 is below the tolerance
        {{0, -5, 0}, kOk, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        EXPECT_EQ(v.normalize(), c.code) << c.in.x;
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    }
}

// Vectors whose square overflows a float are still normalised; infinite
// and NaN ones cannot be and are reported like a zero vector.
TEST(Vec3Normalize, VectorsBeyondFloatSquares)
{
    // 3e20 squared is 9e40, beyond the float maximum of about 3.4e38, yet (3e20, 0, 4e20) has
    // length 5e20 and must still give 0.6 and 0.8.
    const float inf = INFINITY;
    const float nan = NAN;
    struct Case {
        Vec3 in;
        int code;
        Vec3 out;
    } cases[] = {
        {{3e20f, 0, 4e20f}, kOk, {0.6f, 0, 0.8f}},
        {{0, -1e30f, 0}, kOk, {0, -1, 0}},
        {{inf, 0, 0}, kErrZeroLength, {0, 0, 0}},
        {{1, -inf, 2}, kErrZeroLength, {0, 0, 0}},
        {{nan, 1, 0}, kErrZeroLength, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        EXPECT_EQ(v.normalize(), c.code) << c.in.x << " " << c.in.y;
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        EXPECT_NEAR(v.z, c.out.z, 1e-6f);

        Vec2 w(c.in.x, c.in.y + c.in.z);
        const int code = w.normalize();
        // Success must mean a finite vector of length 1, and failure the opposite. The zero vector
        // left by a failure is finite too, so it is the length condition that makes the right side
        // false.
        EXPECT_EQ(code == kOk, std::isfinite(w.x) && std::isfinite(w.y) && std::fabs(w.x * w.x + w.y * w.y - 1.0f) < 1e-5f);
        if (code != kOk) {
            EXPECT_EQ(w.x, 0.0f);
            EXPECT_EQ(w.y, 0.0f);
        }
    }
}

TEST(Vec3Normalize, LeavesAUnitVectorBitForBit)
{
    // The squares add up to 1 only within rounding, so dividing by the computed length could
    // change the last bit. Normalising a unit vector again must not make it drift.
    const float s = std::sqrt(1.0f / 3.0f);
    Vec3 v(s, -s, s);
    const Vec3 before = v;
    EXPECT_EQ(v.normalize(), kOk);
    EXPECT_TRUE(sameBits(v.x, before.x) && sameBits(v.y, before.y) && sameBits(v.z, before.z));
}

TEST(Vec2Normalize, UsesTheSquaredToleranceForZero)
{
    // The squared length is 1e-8. Vec3 compares that with the tolerance itself, Vec2 with the
    // tolerance squared, which is far smaller; the 1e-8 vector below squares to 1e-16 and fails
    // even there.
    Vec2 v(1e-4f, 0.0f); // a Vec3 of this length is zeroed
    EXPECT_EQ(v.normalize(), kOk);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);

    Vec2 tiny(1e-8f, 0.0f);
    EXPECT_EQ(tiny.normalize(), kErrZeroLength);
    EXPECT_EQ(tiny.x, 0.0f);
}

TEST(Vec3, SetLengthAndProjection)
{
    Vec3 zero;
    // A zero vector has no direction to stretch, so the call reports the error and the vector
    // stays zero.
    EXPECT_EQ(zero.setLength(5.0f), kErrZeroLength);
    EXPECT_EQ(zero.lengthSquared(), 0.0f);

    Vec3 v(0, 3, 4);
    EXPECT_EQ(v.setLength(10.0f), kOk);
    EXPECT_NEAR(v.y, 6.0f, 1e-5f);
    EXPECT_NEAR(v.z, 8.0f, 1e-5f);

    Vec3 p(1, 2, 3);
    // The axis has length 2 and must be normalised first. Using it as it stands would give 6 * 2 =
    // 12 for z instead of 3.
    p.projectOnto(Vec3(0, 0, 2));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
    p = Vec3(1, 2, 3);
    p.projectOnto(Vec3(1e-4f, 0, 0)); // axis too short: the projection is zero
    EXPECT_EQ(p.lengthSquared(), 0.0f);
}

TEST(Vec3, EqualityUsesTheTolerance)
{
    // The tolerance lies between 1e-7 and 2e-7, and the negative z shows that the sign of the
    // difference does not matter.
    EXPECT_TRUE(Vec3(0, 0, 0) == Vec3(0, 1e-7f, 0));
    EXPECT_FALSE(Vec3(0, 0, 0) == Vec3(0, 2e-7f, 0));
    EXPECT_TRUE(Vec3(0, 0, 0) != Vec3(0, 0, -2e-7f));
}

TEST(Vec3, ArithmeticAndDistances)
{
    const Vec3 a(1, 2, 3), b(4, 6, 3);
    // The result is the second point minus the first: (4 - 1, 6 - 2, 3 - 3). Its length is the
    // distance of 5 checked below.
    EXPECT_TRUE(Vec3::vectorTo(a, b) == Vec3(3, 4, 0));
    EXPECT_TRUE(Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0)) == Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(distance(a, b), 5.0f);
    EXPECT_TRUE(b / 2.0f == Vec3(2, 3, 1.5f));
    Vec3 l;
    l.lerp(a, b, 0.5f);
    EXPECT_TRUE(l == Vec3(2.5f, 4, 3));
    Vec3 s(0.05f, -0.2f, -0.01f);
    // The limit applies to the magnitude: 0.05 and -0.01 are cleared, while -0.2 stays although it
    // is less than 0.1.
    s.zeroSmallComponents(0.1f);
    EXPECT_TRUE(s == Vec3(0, -0.2f, 0));
}

TEST(Scalars, ClampMinMaxSign)
{
    EXPECT_EQ(clampFloat(5, 0, 1), 1.0f);
    EXPECT_EQ(clampFloat(-5, 0, 1), 0.0f);
    EXPECT_EQ(clampFloat(0.5f, 1, 0), 1.0f); // low wins when above high
    // On equality floatMax returns its first argument and floatMin its second.
    EXPECT_FALSE(std::signbit(floatMax(0.0f, -0.0f)));
    // 0 and -0 compare equal, so only the sign bit reveals which argument was returned.
    EXPECT_TRUE(std::signbit(floatMin(0.0f, -0.0f)));
    EXPECT_EQ(floatMin(2, 3), 2.0f);
    EXPECT_EQ(floatMax(2, 3), 3.0f);
    EXPECT_EQ(sign(-3.0f), -1.0f);
    EXPECT_EQ(sign(0.0f), 0.0f);
    EXPECT_EQ(sign(2.0f), 1.0f);
    // Floats just above 1 are about 1.19e-7 apart, so the first sum is one step away from 1 and
    // the second three steps, about 3.6e-7.
    EXPECT_TRUE(floatEquals(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(floatEquals(1.0f, 1.0f + 3e-7f));
}

TEST(Quat, NormalizeOfZeroIsNoRotation)
{
    Quat q(0, 0, 0, 0);
    // Unlike the vectors, a zero quaternion does not stay zero: it becomes (0, 0, 0, 1), which is
    // still usable as a rotation.
    q.normalize();
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    Quat r(0, 3, 0, 4);
    r.normalize();
    EXPECT_FLOAT_EQ(r.y, 0.6f);
    EXPECT_FLOAT_EQ(r.w, 0.8f);
}

TEST(Constants, ZeroVectors)
{
    EXPECT_EQ(Vec3::zero().lengthSquared(), 0.0f);
    // Equal addresses show that zero() returns a reference to one shared object, not a new one
    // each time.
    EXPECT_EQ(&Vec3::zero(), &Vec3::zero());
    EXPECT_EQ(Vec2::zero().x, 0.0f);
    const Vec3 v;
    EXPECT_EQ(v.x + v.y + v.z, 0.0f);
}

// ---------------------------------------------------------------- text forms

TEST(VectorText, Write)
{
    EXPECT_EQ(toString(Vec3(1, 2.5f, -3)), "1/2.5/-3");
    EXPECT_EQ(toString(Vec2(0.125f, 1e7f)), "0.125/1e+07");
    EXPECT_EQ(toString(Vec4(1, 2, 3, 4)), "1/2/3/4");
    EXPECT_EQ(toString(Vec3(1.0f / 3.0f, 0, 0)), "0.333333/0/0"); // six significant digits

    std::ostringstream out;
    out.precision(3);
    writeVec3(out, Vec3(1.23456f, 0, 0));
    EXPECT_EQ(out.str(), "1.23/0/0"); // the stream's own float formatting
}

TEST(VectorText, ReadVec3)
{
    // A slash, comma or semicolon must stand between numbers, and blanks around a number are
    // allowed. Text after the third number is left unread, so it does not make the read fail.
    struct Case {
        const char* text;
        bool ok;
        Vec3 value;
    } cases[] = {
        {"1.5/-2/3e2", true, {1.5f, -2, 300}},
        {"1,2,3", true, {1, 2, 3}},
        {"1;2;3", true, {1, 2, 3}},
        {"+1/ 2 /+3", true, {1, 2, 3}},
        {"  .5/-.25/7.", true, {0.5f, -0.25f, 7}},
        {"1/2/3xyz", true, {1, 2, 3}}, // numeric prefix, as atof
        {"1 2 3", false, {}},          // blanks alone do not separate
        {"1/2", false, {}},
        {"1/2/", false, {}},
        {"a/b/c", false, {}},
        {"", false, {}},
        {"nan/0/0", false, {}},
        {"inf/0/0", false, {}},
        {"1e99/0/0", false, {}}, // beyond the float range
        {"1/-/3", false, {}},
    };
    for (const Case& c : cases) {
        Vec3 v(9, 9, 9);
        EXPECT_EQ(parseVec3(c.text, v), c.ok) << c.text;
        const Vec3 expected = c.ok ? c.value : Vec3(9, 9, 9); // a failed read changes nothing
        EXPECT_TRUE(v == expected) << c.text << " -> " << toString(v);
    }
}

TEST(VectorText, ReadVec2AndVec4)
{
    Vec2 v2;
    EXPECT_TRUE(parseVec2("3/-4", v2));
    EXPECT_FLOAT_EQ(v2.x, 3);
    EXPECT_FLOAT_EQ(v2.y, -4);
    EXPECT_FALSE(parseVec2("3", v2));

    Vec4 v4;
    EXPECT_TRUE(parseVec4("1/2/3/4", v4));
    EXPECT_FLOAT_EQ(v4.w, 4);
    EXPECT_FALSE(parseVec4("1/2/3", v4));
}

TEST(VectorText, StreamsReadOneAfterAnother)
{
    std::istringstream in("1/2/3 4,5,6 7");
    Vec3 a, b, c;
    EXPECT_TRUE(readVec3(in, a));
    EXPECT_TRUE(readVec3(in, b));
    EXPECT_TRUE(a == Vec3(1, 2, 3));
    EXPECT_TRUE(b == Vec3(4, 5, 6));
    // The third value has only one number, so the read fails and leaves the stream in the failed
    // state, which callers can test as with >>.
    EXPECT_FALSE(readVec3(in, c));
    EXPECT_TRUE(in.fail());
}

// A locale whose decimal point is a comma, as some environments have.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(VectorText, AlwaysTheCLocale)
{
    // The locale takes ownership of the facet and deletes it with the last locale using it, so
    // there is no delete here.
    const std::locale comma(std::locale::classic(), new CommaDecimal);
    std::ostringstream out;
    out.imbue(comma);
    writeVec3(out, Vec3(1.5f, -2.25f, 3));
    EXPECT_EQ(out.str(), "1.5/-2.25/3");

    // With a comma as decimal point, plain extraction would stop at the dot in 1.5, so the reader
    // has to set the stream's locale aside.
    std::istringstream in("1.5/-2.25/3");
    in.imbue(comma);
    Vec3 v;
    EXPECT_TRUE(readVec3(in, v));
    EXPECT_TRUE(v == Vec3(1.5f, -2.25f, 3));

    // The global locale is process-wide and is picked up by newly created streams, so the previous
    // one must be put back before other tests run.
    const std::locale previous = std::locale::global(comma);
    EXPECT_EQ(toString(Vec2(0.5f, 2)), "0.5/2");
    std::locale::global(previous);
}

TEST(VectorText, RoundTrip)
{
    const Vec4 values[] = {{0, -0.5f, 123.456f, -1e-3f}, {1e6f, 2e-6f, -7, 0.1f}};
    for (const Vec4& v : values) {
        Vec4 back;
        ASSERT_TRUE(parseVec4(toString(v), back));
        // Six significant digits give a relative error of at most 5e-6, within the 1e-5 allowed.
        // For x = 0 the allowance is 0, so zero must come back exactly.
        EXPECT_NEAR(back.x, v.x, std::fabs(v.x) * 1e-5f);
        EXPECT_NEAR(back.y, v.y, std::fabs(v.y) * 1e-5f);
        EXPECT_NEAR(back.z, v.z, std::fabs(v.z) * 1e-5f);
        EXPECT_NEAR(back.w, v.w, std::fabs(v.w) * 1e-5f);
    }
}

} // namespace
