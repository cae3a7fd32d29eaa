/*
 * Checks matrices, vectors, quaternions and smoothing helpers against reference tables and small
 * cases worked by hand. A table row holds the inputs first and the expected numbers after them, so
 * each test passes loadTable the column count it reads and hands a starting column to the expect
 * helpers. The cases rely on one convention: points are row vectors, the rotation sits in the
 * upper 3x3 elements and the translation in m[12] to m[14]. A default Mat4 is taken to be the
 * identity, and many tests put marker values in elements an operation must keep or clear.
 */
#include "Core/Math/Matrix.h"

#include "Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace math;
using mathtest::f;
using mathtest::loadTable;

namespace {

// Copies sixteen consecutive table values in the storage order of m, so the row must hold at least
// first + 16 values. A row with two operands is read with first = 0 and then first = 16.
Mat4 fromValues(const mathtest::Row& row, std::size_t first)
{
    Mat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = f(row[first + i]);
    return m;
}

// The table packs a rotation as nine values, three per row, while Mat4 stores four per row. With
// first = 3, element (1, 2) is compared with column 3 + 3 + 2 = 8. The fourth row and column are
// not looked at.
void expectRotation(const Mat4& m, const mathtest::Row& row, std::size_t first, float tolerance,
                    const char* what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.r(i, j), row[first + 3 * i + j], tolerance) << what << " r" << i << j;
}

void expectMatrix(const Mat4& m, const mathtest::Row& row, std::size_t first, float tolerance)
{
    // The allowed error grows with the expected value: at tolerance 1e-5 an expected 0 may be off
    // by 1e-5 and an expected 100 by 0.00101. A purely relative bound would demand an exact match
    // at zero.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], row[first + i], tolerance * (1.0 + std::fabs(row[first + i]))) << "m" << i;
}

// A quaternion and its negation describe the same rotation, so either may come back. The sign of
// the dot product picks the nearer of the two, and that one sign is applied to all four
// components; a result with only some signs flipped still fails.
void expectQuatUpToSign(const Quat& q, double x, double y, double z, double w, float tolerance)
{
    const double s = (q.x * x + q.y * y + q.z * z + q.w * w) < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(q.x, s * x, tolerance);
    EXPECT_NEAR(q.y, s * y, tolerance);
    EXPECT_NEAR(q.z, s * z, tolerance);
    EXPECT_NEAR(q.w, s * w, tolerance);
}

// Gives an identity rotation with a translation that is not zero, so a test can tell whether the
// operation under test keeps row 3 or overwrites it.
Mat4 withTranslation(float x, float y, float z)
{
    Mat4 m;
    m.setTranslation(Vec3(x, y, z));
    return m;
}

bool finite(const Mat4& m)
{
    for (float e : m.m)
        if (!std::isfinite(e))
            return false;
    return true;
}

// ---------------------------------------------------------------- Euler angles

TEST(MatrixEuler, AnglesToMatrixAndBack)
{
    // Columns 0 to 2 are yaw, pitch and roll in degrees, and columns 3 to 11 are the expected
    // rotation.
    for (const auto& row : loadTable("euler.txt", 12)) {
        Mat4 m;
        m.setRotationDegrees(f(row[0]), f(row[1]), f(row[2]));
        expectRotation(m, row, 3, 2e-6f, "setRotationDegrees");
        float yaw, pitch, roll;
        m.getYawPitchRoll(yaw, pitch, roll);
        // These bounds are in degrees, which is why they are much wider than the 2e-6 allowed on
        // the matrix elements.
        EXPECT_NEAR(yaw, row[0], 2e-3) << row[0] << " " << row[1] << " " << row[2];
        EXPECT_NEAR(pitch, row[1], 2e-3);
        EXPECT_NEAR(roll, row[2], 2e-3);
        Vec3 r;
        m.getRotation(r);
        // getRotation returns the same angles negated and in reverse order: x from roll, y from
        // pitch, z from yaw.
        const float expected[3] = {-roll, -pitch, -yaw};
        const float got[3] = {r.x, r.y, r.z};
        for (int i = 0; i < 3; ++i) {
            // Angles this close to -180 are expected as exactly +180, so a roll of 180 gives 180
            // in x and not -180.
            if (expected[i] <= -179.9995f)
                EXPECT_EQ(got[i], 180.0f); // a half turn is written as 180
            else
                EXPECT_FLOAT_EQ(got[i], expected[i]);
        }
    }
}

// Angles written from a matrix read back to the same text: a half turn is
// 180 whichever sign rounding gave it, and zero is never written as -0.
TEST(MatrixEuler, SavedAnglesReadBackToTheSameValues)
{
    // 900 is two full turns plus 180, so it must end up as a half turn too. The 179.9996 and
    // -179.9999 entries lie just inside the half turn, on either side of it.
    const float cases[][3] = {
        {180, 0, 0}, {-180, 0, 0}, {900, 0, 0}, {0, 0, 180}, {0, 0, -180}, {179.9996f, 0, 0},
        {-179.9996f, 0, 0}, {0, 0, 0}, {-90, 45, 180}, {33.3f, -12.5f, -179.9999f},
    };
    for (const auto& c : cases) {
        Mat4 m;
        // Undoes the order and signs of getRotation, so each case reads as the x, y, z that
        // getRotation should return. For {-90, 45, 180} the call is setRotationDegrees(-180, -45,
        // 90).
        m.setRotationDegrees(-c[2], -c[1], -c[0]);
        Vec3 first;
        m.getRotation(first);
        // Saved angles lie in the half-open range above -180 up to and including 180, which leaves
        // a half turn only one spelling.
        for (float v : {first.x, first.y, first.z}) {
            EXPECT_GT(v, -180.0f) << c[0] << "/" << c[1] << "/" << c[2];
            EXPECT_LE(v, 180.0f);
            // Negative zero compares equal to 0, so the sign bit has to be tested separately.
            EXPECT_FALSE(v == 0.0f && std::signbit(v));
        }
        Mat4 again;
        again.setRotationDegrees(-first.z, -first.y, -first.x);
        Vec3 second;
        again.getRotation(second);
        EXPECT_NEAR(second.x, first.x, 1e-3f) << c[0] << "/" << c[1] << "/" << c[2];
        EXPECT_NEAR(second.y, first.y, 1e-3f);
        EXPECT_NEAR(second.z, first.z, 1e-3f);
    }
}

// At a pitch of 90 or -90, yaw and roll turn about the same line and only their sum or difference
// can be recovered. getYawPitchRoll puts all of it into yaw and returns roll as exactly 0: yaw
// -100 and roll 45 at pitch -90 come back as -100 - 45 = -145.
TEST(MatrixEuler, PitchOfNinetyFoldsRollIntoYaw)
{
    struct Case {
        float yaw, pitch, roll;
        float outYaw, outPitch;
    } cases[] = {
        {30, 90, 20, 50, 90},   // yaw + roll
        {30, -90, 20, 10, -90}, // yaw - roll
        {0, 90, 0, 0, 90},
        {-100, -90, 45, -145, -90},
    };
    for (const Case& c : cases) {
        Mat4 m;
        m.setRotationDegrees(c.yaw, c.pitch, c.roll);
        float yaw, pitch, roll;
        m.getYawPitchRoll(yaw, pitch, roll);
        EXPECT_NEAR(yaw, c.outYaw, 1e-3f) << c.yaw << " " << c.pitch << " " << c.roll;
        EXPECT_EQ(pitch, c.outPitch);
        EXPECT_EQ(roll, 0.0f);
        Mat4 again; // the folded angles describe the same rotation
        again.setRotationDegrees(yaw, pitch, roll);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(again.r(i, j), m.r(i, j), 1e-5f);
    }
}

TEST(MatrixEuler, KeepsTheOtherElements)
{
    Mat4 m = withTranslation(5, 6, 7);
    // m[3] is in the fourth column, outside both the rotation and the translation, so a setter
    // that rewrites the whole matrix would be caught here.
    m.m[3] = 0.5f;
    m.setRotationDegrees(10, 20, 30);
    EXPECT_EQ(m.m[12], 5.0f);
    EXPECT_EQ(m.m[14], 7.0f);
    EXPECT_EQ(m.m[3], 0.5f);
    // Zero angles must give an exact identity rotation, with nothing left over from the 10, 20, 30
    // set before.
    m.setRotationDegrees(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.r(i, j), i == j ? 1.0f : 0.0f);
    EXPECT_EQ(m.m[13], 6.0f);
}

TEST(MatrixEuler, SingleAxisRotations)
{
    // These cases fix the direction of turn. A positive 90 about z takes +x to -y, about x takes
    // +y to +z, and about y takes +x to -z.
    struct Case {
        char axis;
        Vec3 in, out;
    } cases[] = {
        {'z', {1, 0, 0}, {0, -1, 0}},
        {'x', {0, 1, 0}, {0, 0, 1}},
        {'y', {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Mat4 m;
        if (c.axis == 'x')
            m.setRotationX(90);
        else if (c.axis == 'y')
            m.setRotationY(90);
        else
            m.setRotationZ(90);
        Vec3 out;
        m.rotateVector(c.in, out);
        EXPECT_NEAR(out.x, c.out.x, 1e-6f) << c.axis;
        EXPECT_NEAR(out.y, c.out.y, 1e-6f) << c.axis;
        EXPECT_NEAR(out.z, c.out.z, 1e-6f) << c.axis;
    }

    // Yaw turns as setRotationZ; pitch and roll turn against setRotationX and setRotationY.
    const float angle = 37.0f;
    Mat4 a, b;
    a.setRotationDegrees(angle, 0, 0);
    b.setRotationZ(angle);
    // Only the two rows that hold the sine and cosine are compared; the remaining row is the
    // rotation axis itself.
    EXPECT_TRUE(a.getRow(0) == b.getRow(0) && a.getRow(1) == b.getRow(1));
    a.setRotationDegrees(0, angle, 0);
    b.setRotationX(-angle);
    EXPECT_TRUE(a.getRow(1) == b.getRow(1) && a.getRow(2) == b.getRow(2));
    a.setRotationDegrees(0, 0, angle);
    b.setRotationY(-angle);
    EXPECT_TRUE(a.getRow(0) == b.getRow(0) && a.getRow(2) == b.getRow(2));
}

// ---------------------------------------------------------------- axis rotations

TEST(MatrixAxis, RotationAboutAxisMatchesReference)
{
    // Columns 0 to 2 are the axis, column 3 is the angle in degrees and columns 4 to 12 are the
    // expected rotation.
    for (const auto& row : loadTable("axis_angle.txt", 13)) {
        const Vec3 axis(f(row[0]), f(row[1]), f(row[2]));
        Mat4 m = withTranslation(1, 2, 3);
        EXPECT_EQ(m.setRotationAboutAxis(axis, f(row[3])), kOk);
        expectRotation(m, row, 4, 2e-5f, "setRotationAboutAxis");
        // setRotationAboutAxis replaces the whole placement, so the starting translation (1, 2, 3)
        // must be gone.
        EXPECT_EQ(m.getTranslation().lengthSquared(), 0.0f);

        // makeRotation turns the rotation part further and keeps the translation.
        Mat4 start;
        start.setRotationDegrees(20, -10, 5);
        start.setTranslation(Vec3(4, 5, 6));
        Mat4 turned = start;
        EXPECT_EQ(turned.makeRotation(axis, f(row[3])), kOk);
        Mat4 expected;
        // The order matters: the new turn is the right-hand factor, so with row vectors the
        // existing rotation acts first and the turn about the axis second.
        expected.multiplyRotation(start, m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(turned.r(i, j), expected.r(i, j), 1e-6f);
        EXPECT_TRUE(turned.getTranslation() == Vec3(4, 5, 6));
    }
}

TEST(MatrixAxis, ZeroAngleAndDegenerateAxis)
{
    Mat4 m;
    m.setRotationDegrees(10, 20, 30);
    m.setTranslation(Vec3(1, 1, 1));
    const Mat4 before = m;
    // A zero angle succeeds and must leave every element exactly as it was, with no rounding from
    // a multiplication by the identity.
    EXPECT_EQ(m.makeRotation(Vec3(0, 1, 0), 0.0f), kOk);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], before.m[i]);

    // An axis with no direction turns nothing and says so.
    EXPECT_EQ(m.makeRotation(Vec3(0, 0, 0), 45.0f), kErrDegenerateBasis);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], before.m[i]);
    Mat4 r;
    // A very short axis is refused like a zero one instead of being scaled up to unit length.
    // Unlike makeRotation, which leaves its matrix alone on this error, this setter ends with an
    // identity rotation.
    EXPECT_EQ(r.setRotationAboutAxis(Vec3(1e-5f, 0, 0), 30.0f), kErrDegenerateBasis);
    EXPECT_TRUE(finite(r));
    EXPECT_TRUE(r.getRow(0) == Vec3(1, 0, 0) && r.getRow(2) == Vec3(0, 0, 1));
}

TEST(MatrixBasis, OrthonormalBasis)
{
    Vec3 a(2, 0, 0), b(1, 1, 0), c;
    // All three vectors are written. a becomes unit length, b loses its part along a, (1, 1, 0) -
    // (1, 0, 0) = (0, 1, 0), and c becomes a x b. Callers that still need their original a and b
    // must keep copies.
    EXPECT_EQ(c.makeOrthonormalBasis(a, b), kOk);
    EXPECT_TRUE(a == Vec3(1, 0, 0));
    EXPECT_TRUE(b == Vec3(0, 1, 0));
    EXPECT_TRUE(c == Vec3(0, 0, 1));

    // Covers parallel, opposite and zero inputs, each of which leaves no plane to build the basis
    // from.
    struct Case {
        Vec3 a, b;
    } degenerate[] = {{{1, 2, 3}, {2, 4, 6}}, {{1, 0, 0}, {-3, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 0}}};
    for (const Case& d : degenerate) {
        Vec3 x = d.a, y = d.b, z;
        EXPECT_EQ(z.makeOrthonormalBasis(x, y), kErrDegenerateBasis);
        // One component that is NaN or infinite makes the whole sum non-finite, so a single test
        // covers all nine.
        EXPECT_TRUE(std::isfinite(z.x + z.y + z.z + x.x + x.y + x.z + y.x + y.y + y.z));
    }
}

// ---------------------------------------------------------------- look-at and bases

TEST(MatrixLookAt, BuildsAnOrthonormalView)
{
    const Vec3 eye(1, 2, 3), target(4, -2, 8), up(0, 0, 1);
    Mat4 m;
    EXPECT_EQ(m.setLookAt(eye, target, up), kOk);
    Vec3 dir = target - eye;
    dir.normalize();
    // Row 2 is the unit view direction and row 3 is the eye, so the matrix places an object at the
    // eye facing the target; it is not the inverse that maps the world into view space.
    EXPECT_TRUE(m.getRow(2) == dir);
    EXPECT_TRUE(m.getTranslation() == eye);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.getRow(i).length(), 1.0f, 1e-6f);
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(Vec3::dot(m.getRow(i), m.getRow(j)), 0.0f, 1e-6f);
    }
    EXPECT_NEAR(Vec3::dot(m.getRow(0), up), 0.0f, 1e-6f); // the side row is level
    Vec3 ahead;
    // The local point (0, 0, 1) picks out row 2 plus the translation, so it must land one unit
    // from the eye towards the target.
    m.transformPoint(Vec3(0, 0, 1), ahead);
    EXPECT_TRUE(ahead == eye + dir);
}

TEST(MatrixLookAt, DegenerateInputs)
{
    Mat4 m = withTranslation(9, 9, 9);
    // With eye and target equal there is no direction at all, so the whole matrix is reset to
    // identity and the old translation (9, 9, 9) goes too.
    EXPECT_EQ(m.setLookAt(Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(0, 0, 1)), kErrDegenerateBasis);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], Mat4::identity().m[i]);

    // Up along the view direction: rows 0 and 1 stay, no translation.
    EXPECT_EQ(m.setLookAt(Vec3(0, 0, 0), Vec3(0, 5, 0), Vec3(0, -1, 0)), kErrDegenerateBasis);
    EXPECT_TRUE(m.getRow(0) == Vec3(1, 0, 0));
    EXPECT_TRUE(m.getRow(1) == Vec3(0, 1, 0));
    // The view direction is still written to row 2, so rows 1 and 2 are now equal and the matrix
    // is not a rotation. A caller has to look at the return code before using it.
    EXPECT_TRUE(m.getRow(2) == Vec3(0, 1, 0));
    EXPECT_EQ(m.getTranslation().lengthSquared(), 0.0f);

    // An up vector of zero length gives no side vector: no collapsed rows.
    EXPECT_EQ(m.setLookAt(Vec3(0, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, 0)), kErrDegenerateBasis);
    EXPECT_TRUE(finite(m));
    EXPECT_TRUE(m.getRow(0) == Vec3(1, 0, 0));
}

TEST(MatrixBasis, MakeBasis)
{
    // makeBasis returns a reference to one shared matrix, so this result must be checked before
    // the next call changes it. A caller that needs it for longer has to copy it.
    const Mat4& m = Mat4::makeBasis(Vec3(1, 2, 3), Vec3(0, 1, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(m.getRow(0) == Vec3(-1, 0, 0)); // up x forward
    EXPECT_TRUE(m.getRow(1) == Vec3(0, 1, 0));  // forward
    EXPECT_TRUE(m.getRow(2) == Vec3(0, 0, -1)); // side x forward
    EXPECT_TRUE(m.getTranslation() == Vec3(1, 2, 3));

    // Parallel forward and up: identity rotation; the shared matrix is overwritten.
    const Mat4& n = Mat4::makeBasis(Vec3(4, 5, 6), Vec3(0, 0, 1), Vec3(0, 0, 1));
    EXPECT_EQ(&m, &n);
    EXPECT_TRUE(n.getRow(0) == Vec3(1, 0, 0) && n.getRow(1) == Vec3(0, 1, 0));
    EXPECT_TRUE(n.getTranslation() == Vec3(4, 5, 6));
}

// ---------------------------------------------------------------- products and inverses

TEST(MatrixProducts, FullProduct)
{
    // Columns 0 to 15 are a, 16 to 31 are b and 32 to 47 are the product a * b.
    for (const auto& row : loadTable("multiply.txt", 48)) {
        const Mat4 a = fromValues(row, 0), b = fromValues(row, 16);
        Mat4 m;
        m.multiply(a, b);
        expectMatrix(m, row, 32, 1e-5f);
        Mat4 alias = a; // the result may be an operand
        // Each operand is aliased in turn, because writing elements straight into the result would
        // spoil values still needed for later ones, and in a different way for the left and the
        // right operand.
        alias.multiply(alias, b);
        expectMatrix(alias, row, 32, 1e-5f);
        alias = b;
        alias.multiply(a, alias);
        expectMatrix(alias, row, 32, 1e-5f);

        Mat4 t;
        t.setTranspose(a);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(t.m[4 * i + j], a.m[4 * j + i]);
    }
}

TEST(MatrixProducts, AffineProductAndInverse)
{
    // Holds a, b, their product and the inverse of a, sixteen values each. setInverseOrthonormal
    // needs a rotation without scale, which is why it is tested on this table and not on the
    // general matrices of multiply.txt.
    for (const auto& row : loadTable("rigid.txt", 64)) {
        const Mat4 a = fromValues(row, 0), b = fromValues(row, 16);
        Mat4 m;
        m.multiplyAffine(a, b);
        expectMatrix(m, row, 32, 2e-6f);

        Mat4 inv;
        inv.setInverseOrthonormal(a);
        expectMatrix(inv, row, 48, 2e-6f);
        Mat4 self = a;
        // Inverting in place must also work, although the elements swapped by the transpose are
        // still being read.
        self.setInverseOrthonormal(self);
        expectMatrix(self, row, 48, 2e-6f);

        Mat4 product; // M times its inverse is the identity
        product.multiply(a, inv);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product.m[i], Mat4::identity().m[i], 2e-5f);

        // Sends a point out and back, which ties the inverse to transformPoint as well as to the
        // full matrix product.
        const Vec3 p(3, -4, 5);
        Vec3 there, back;
        a.transformPoint(p, there);
        inv.transformPoint(there, back);
        EXPECT_NEAR(distance(back, p), 0.0f, 1e-4f);
    }
}

TEST(MatrixProducts, RotationOnlyProductsAndScale)
{
    Mat4 a, b;
    a.setRotationDegrees(30, 0, 0);
    b.setRotationDegrees(60, 0, 0);
    Mat4 m = withTranslation(7, 8, 9);
    m.m[3] = 2.0f;
    // Two turns about z add up, 30 + 60 = 90. The translation and m[3] belong to the result matrix
    // and must survive, since only the 3x3 part is written.
    m.multiplyRotation(a, b);
    Mat4 expected;
    expected.setRotationZ(90);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.getRow(i) == expected.getRow(i));
    EXPECT_TRUE(m.getTranslation() == Vec3(7, 8, 9));
    EXPECT_EQ(m.m[3], 2.0f);

    Mat4 r = withTranslation(1, 0, 0);
    r.rotateZ(90); // this * setRotationZ(90), rotation part only
    EXPECT_TRUE(r.getRow(0) == Vec3(0, -1, 0));
    // Had the translation been turned as well, (1, 0, 0) would have become (0, -1, 0).
    EXPECT_TRUE(r.getTranslation() == Vec3(1, 0, 0));

    Mat4 s = withTranslation(1, 2, 3);
    s.scale(Vec3(2, 3, 4));
    EXPECT_TRUE(s.getRow(0) == Vec3(2, 0, 0));
    EXPECT_TRUE(s.getRow(2) == Vec3(0, 0, 4));
    EXPECT_TRUE(s.getTranslation() == Vec3(2, 6, 12)); // column scale reaches row 3 too
    EXPECT_EQ(s.m[15], 1.0f);
}

TEST(MatrixConstants, IdentityAndZero)
{
    for (int i = 0; i < 16; ++i) {
        // In a flat 4x4 array the diagonal is at 0, 5, 10 and 15, the multiples of 5.
        EXPECT_EQ(Mat4::identity().m[i], (i % 5 == 0) ? 1.0f : 0.0f);
        EXPECT_EQ(Mat4::zero().m[i], 0.0f);
    }
    Mat4 m;
    m.setRows(Vec4(1, 2, 3, 4), Vec4(5, 6, 7, 8), Vec4(9, 10, 11, 12), Vec4(13, 14, 15, 16));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], static_cast<float>(i + 1));
}

// ---------------------------------------------------------------- quaternions

TEST(Quaternion, FromMatrix)
{
    // Columns 0 to 8 are the rotation row by row, and columns 9 to 12 are the expected x, y, z, w.
    for (const auto& row : loadTable("quat_from_matrix.txt", 13)) {
        Mat4 m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m.m[4 * i + j] = f(row[3 * i + j]);
        Quat q;
        q.fromMatrix(m);
        expectQuatUpToSign(q, row[9], row[10], row[11], row[12], 2e-6f);
    }
}

TEST(Quaternion, FromMatrixWorkedCases)
{
    // Starts from values that are not zero, so a component that fromMatrix forgets to write shows
    // up.
    Quat q(1, 2, 3, 4);
    q.fromMatrix(Mat4::identity());
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    // Here w is half the square root of 1 + trace, which is 0, so the other components cannot be
    // found by dividing by w. The largest diagonal element has to lead instead: x = sqrt(1 + 1 + 1
    // + 1) / 2 = 1.
    Mat4 half; // 180 degrees about x: trace -1
    half.m[5] = -1.0f;
    half.m[10] = -1.0f;
    q.fromMatrix(half);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 0.0f);

    q.fromMatrix(Mat4::zero()); // no rotation at all still gives a unit quaternion
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
}

TEST(Quaternion, ToMatrixAndRoundTrip)
{
    for (const auto& row : loadTable("quat_to_matrix.txt", 13)) {
        const Quat q(f(row[0]), f(row[1]), f(row[2]), f(row[3]));
        Mat4 m = withTranslation(5, 5, 5);
        q.toMatrix(m);
        expectRotation(m, row, 4, 2e-6f, "toMatrix");
        // toMatrix writes the full matrix, so the translation (5, 5, 5) must be cleared.
        EXPECT_EQ(m.getTranslation().lengthSquared(), 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);

        Quat back;
        back.fromMatrix(m);
        // The round trip is compared with the normalized input, because the length of a quaternion
        // is lost once it has become a rotation matrix.
        Quat unit = q;
        unit.normalize();
        expectQuatUpToSign(back, unit.x, unit.y, unit.z, unit.w, 2e-6f);
    }

    Mat4 m = withTranslation(1, 1, 1);
    Quat(0, 0, 0, 0).toMatrix(m); // no rotation can be read from zero: identity, never NaN
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], Mat4::identity().m[i]);
}

TEST(Quaternion, Slerp)
{
    // Columns 0 to 3 are a, 4 to 7 are b, 8 is the blend factor and 9 to 12 are the expected
    // result.
    for (const auto& row : loadTable("slerp.txt", 13)) {
        const Quat a(f(row[0]), f(row[1]), f(row[2]), f(row[3]));
        const Quat b(f(row[4]), f(row[5]), f(row[6]), f(row[7]));
        Quat q;
        q.slerp(a, b, f(row[8]));
        expectQuatUpToSign(q, row[9], row[10], row[11], row[12], 2e-5f);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
}

TEST(Quaternion, SlerpEndsAndNlerp)
{
    const Quat a(0, 0, 0.6f, 0.8f);
    // The dot product is 0.8 * -0.6 = -0.48, so the shorter way leads to -b = (-0.8, 0, 0, 0.6).
    // That is why the blend at 1 is compared with -b.
    const Quat b(0.8f, 0, 0, -0.6f); // a . b < 0: b is taken negated
    Quat q;
    q.slerp(a, b, 0.0f);
    EXPECT_NEAR(q.x, a.x, 1e-6f);
    EXPECT_NEAR(q.z, a.z, 1e-6f);
    EXPECT_NEAR(q.w, a.w, 1e-6f);
    q.slerp(a, b, 1.0f);
    EXPECT_NEAR(q.x, -b.x, 1e-6f);
    EXPECT_NEAR(q.w, -b.w, 1e-6f);

    // With equal ends the angle between them is 0, and the usual slerp weights would divide by its
    // sine.
    q.slerp(a, a, 0.3f); // equal ends: linear weights
    EXPECT_NEAR(q.z, a.z, 1e-6f);
    EXPECT_NEAR(q.w, a.w, 1e-6f);

    q = a;
    q.slerp(q, Quat(0, 0, 0, 1), 0.5f); // operands may alias the result
    EXPECT_NEAR(q.z * q.z + q.w * q.w, 1.0f, 1e-5f);

    // The expected values are the plain average of a and -b: x = (0 - 0.8) / 2 = -0.4, z = 0.6 / 2
    // = 0.3, w = (0.8 + 0.6) / 2 = 0.7. Its length is about 0.86, so nlerp does not bring the
    // result back to unit length.
    q.nlerp(a, b, 0.5f);
    EXPECT_NEAR(q.x, -0.4f, 1e-6f);
    EXPECT_NEAR(q.z, 0.3f, 1e-6f);
    EXPECT_NEAR(q.w, 0.7f, 1e-6f);
}

// ---------------------------------------------------------------- smoothing

TEST(Smoothing, SmoothDamp)
{
    SmoothDamp s;
    EXPECT_EQ(s.smoothDamp(3.0f, 3.0f, 0.5f, 0.1f), 3.0f);
    EXPECT_EQ(s.velocity, 0.0f);

    // omega 2, x 0.2, k = 1 / (1 + 0.2 + 0.48 * 0.04 + 0.235 * 0.008)
    const double k = 1.0 / (1.0 + 0.2 + 0.0192 + 0.00188);
    const float next = s.smoothDamp(10.0f, 0.0f, 1.0f, 0.1f);
    EXPECT_NEAR(next, 12.0 * k, 1e-5);
    EXPECT_NEAR(s.velocity, -4.0 * k, 1e-5);

    // Critically damped: approaches without swinging past the target (beyond
    // the 0.0001 below which differences count as none) and settles on it.
    float value = next;
    // The velocity is carried in s from call to call, so the same object must be used for the
    // whole motion, with each result passed back in as the current value.
    for (int i = 0; i < 200; ++i) {
        const float v = s.smoothDamp(value, 0.0f, 1.0f, 0.1f);
        EXPECT_LE(v, value + 1e-4f);
        EXPECT_GE(v, -1e-4f);
        value = v;
    }
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(s.velocity, 0.0f);
}

TEST(Smoothing, SmoothDampWithoutSmoothingTime)
{
    // A time of 1e-30 is not zero, yet omega would be 2e30 and the powers of x would overflow a
    // float. All three times must jump straight to the target and clear the old velocity.
    for (float smoothTime : {0.0f, -1.0f, 1e-30f}) {
        SmoothDamp s;
        s.velocity = 3.0f;
        EXPECT_EQ(s.smoothDamp(10.0f, 2.0f, smoothTime, 0.1f), 2.0f) << smoothTime;
        EXPECT_EQ(s.velocity, 0.0f);
    }
}

TEST(Smoothing, ValueFollower)
{
    float target = 10.0f;
    ValueFollower follower;
    follower.update(1.0f); // nothing to follow
    EXPECT_EQ(follower.current, 0.0f);

    // The follower keeps a pointer and reads the value through it at each update, so later changes
    // to target need no further call, and target must outlive its use here.
    follower.followed = &target;
    follower.rate = 0.5f;
    follower.update(1.0f);
    EXPECT_FLOAT_EQ(follower.current, 5.0f);
    // The step fraction dt * rate is 1.5, 4 and 100 here and must act as 1. Each pass goes up to
    // 10 and then down to -3, because the limit has to hold in both directions.
    for (float dtRate : {1.5f, 4.0f, 100.0f}) { // never past the followed value
        follower.current = 2.0f;
        follower.rate = dtRate;
        follower.update(1.0f);
        EXPECT_EQ(follower.current, 10.0f);
        target = -3.0f;
        follower.update(1.0f);
        EXPECT_EQ(follower.current, -3.0f);
        target = 10.0f;
    }

    // The rate is still 100 from the loop, so the value stays put because of the small difference
    // of 0.000005 and not because of a small step.
    target = 1.000005f; // close enough: no step
    follower.current = 1.0f;
    follower.update(1.0f);
    EXPECT_EQ(follower.current, 1.0f);

    // The step alone would leave 0.0003 * 0.1 = 0.00003; the snap turns that remainder into an
    // exact 0.
    target = 0.0f; // a value near zero snaps to it
    follower.current = 0.0003f;
    follower.rate = 0.9f;
    follower.update(1.0f);
    EXPECT_EQ(follower.current, 0.0f);
}

// Whatever the values, a step of dt * rate above 1 lands on the followed
// value and never an ulp beyond it.
TEST(Smoothing, ValueFollowerNeverOvershoots)
{
    // A fixed seed gives the same 20000 cases on each run, so a failure can be repeated. The
    // unsigned multiplication wraps around by definition.
    std::uint32_t seed = 12345;
    auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly; dividing by
        // 2 to the 24th gives a fraction from 0 up to but not including 1.
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    ValueFollower follower;
    float target = 0.0f;
    follower.followed = &target;
    int overshoots = 0;
    for (int i = 0; i < 20000; ++i) {
        const float start = next(-100.0f, 100.0f);
        target = next(-100.0f, 100.0f);
        follower.current = start;
        follower.rate = next(1.01f, 10.0f);
        follower.update(1.0f);
        // The comparison is strict and has no tolerance, so landing exactly on the target passes
        // and going one float step past it counts. Which side is wrong depends on the direction of
        // travel.
        if ((target > start && follower.current > target) || (target < start && follower.current < target))
            ++overshoots;
    }
    EXPECT_EQ(overshoots, 0);

    // The snap to zero does not carry the value past a target near zero.
    target = 0.00005f;
    follower.current = 1.0f;
    follower.rate = 5.0f;
    follower.update(1.0f);
    EXPECT_GE(follower.current, 0.00005f);
    EXPECT_NEAR(follower.current, 0.00005f, 1e-6f);
}

} // namespace
