#include "AnimationFixtures.h"
#include "Animation/BoneAnimation/TwoBoneIK.h"
#include "Core/Math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using anim::solveTwoBoneIK;
using math::Mat4;
using math::Vec3;
using anim::test::expectNear;

namespace {

Vec3 times(const Vec3& v, const Mat4& m)
{
    Vec3 out;
    m.rotateVector(v, out);
    return out;
}

// Where the solved limb's middle joint and end lie: the middle rotation (the
// output is its half) turns the lower bone, then the root rotation turns both.
void applySolution(const Vec3& root, const Vec3& middle, const Vec3& end, const Mat4& rootRotation,
                   const Mat4& halfMiddle, Vec3& newMiddle, Vec3& newEnd)
{
    Mat4 middleRotation;
    middleRotation.multiplyRotation(halfMiddle, halfMiddle);
    newMiddle = root + times(middle - root, rootRotation);
    newEnd = newMiddle + times(times(end - middle, middleRotation), rootRotation);
}

bool isIdentity(const Mat4& m, float tolerance = 1e-6f)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - Mat4::identity().m[i]) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(TwoBoneIK, AgreesWithAGeometricSolution)
{
    std::ifstream in(anim::test::ikCases());
    ASSERT_TRUE(in) << "no IK cases";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Vec3 v[7];
        for (Vec3& p : v)
            fields >> p.x >> p.y >> p.z;
        ASSERT_TRUE(fields) << line;
        const Vec3 &pole = v[0], &root = v[1], &middle = v[2], &end = v[3], &target = v[4];
        Mat4 rootRotation, halfMiddle;
        ASSERT_TRUE(solveTwoBoneIK(pole, root, middle, end, target, rootRotation, halfMiddle)) << line;
        Vec3 newMiddle, newEnd;
        applySolution(root, middle, end, rootRotation, halfMiddle, newMiddle, newEnd);
        expectNear(newMiddle, v[5], "middle joint: " + line, 2e-4f);
        expectNear(newEnd, v[6], "end: " + line, 2e-4f);
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

TEST(TwoBoneIK, StraightLimbAtFullLengthNeedsNoRotation)
{
    Mat4 r, m;
    ASSERT_TRUE(solveTwoBoneIK(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(3, 0, 0), Vec3(3, 0, 0), r, m));
    EXPECT_TRUE(isIdentity(r));
    EXPECT_TRUE(isIdentity(m));
}

TEST(TwoBoneIK, MiddleRotationIsOutputAtHalfItsAngle)
{
    // A right-angled limb asked to stretch fully: the joint turns by -90
    // degrees about its axis U x L = +z, output as -45.
    Mat4 r, m;
    ASSERT_TRUE(solveTwoBoneIK(Vec3(0, 1, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(2, 0, 0), r, m));
    const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
    Vec3 x;
    m.rotateVector(Vec3(1, 0, 0), x);
    expectNear(x, Vec3(c, -s, 0), "x axis under the half rotation", 1e-5f);
    EXPECT_NEAR(m.m[10], 1.0f, 1e-6f);
}

TEST(TwoBoneIK, TargetsOutOfReachClampTheBend)
{
    struct Case {
        Vec3 target;
        Vec3 end; // where the end lands
    } cases[] = {
        {Vec3(0, 10, 0), Vec3(0, 3, 0)},   // beyond l1 + l2: stretched toward it
        {Vec3(0, 0.5f, 0), Vec3(0, 1, 0)}, // nearer than l1 - l2: folded
    };
    for (const Case& c : cases) {
        Mat4 r, m;
        const Vec3 root(0, 0, 0), middle(2, 0, 0), end(2, 1, 0);
        ASSERT_TRUE(solveTwoBoneIK(Vec3(0, 0, 1), root, middle, end, c.target, r, m));
        Vec3 newMiddle, newEnd;
        applySolution(root, middle, end, r, m, newMiddle, newEnd);
        expectNear(newEnd, c.end, "end", 1e-4f);
        EXPECT_NEAR(math::distance(newMiddle, root), 2.0f, 1e-4f);
    }
}

TEST(TwoBoneIK, PoleAlongTheTargetLineGivesNoTwist)
{
    // With the pole on the target line the bend stays in the plane the swing
    // leaves it in; with a pole across it the bend turns toward the pole.
    const Vec3 root(0, 0, 0), middle(1, 1, 0), end(2, 0, 0), target(1.5f, 0, 0);
    Mat4 r, m;
    Vec3 newMiddle, newEnd;
    ASSERT_TRUE(solveTwoBoneIK(Vec3(5, 0, 0), root, middle, end, target, r, m));
    applySolution(root, middle, end, r, m, newMiddle, newEnd);
    EXPECT_NEAR(newMiddle.z, 0.0f, 1e-5f);
    EXPECT_GT(newMiddle.y, 0.0f);
    ASSERT_TRUE(solveTwoBoneIK(Vec3(0, 0, -1), root, middle, end, target, r, m));
    applySolution(root, middle, end, r, m, newMiddle, newEnd);
    EXPECT_NEAR(newMiddle.y, 0.0f, 1e-5f);
    EXPECT_LT(newMiddle.z, 0.0f);
    expectNear(newEnd, target, "end", 1e-5f);
}

TEST(TwoBoneIK, ReachOppositeToTheTargetTurnsHalfAround)
{
    const Vec3 root(0, 0, 0), middle(1, 0.5f, 0), end(2, 0, 0), target(-2, 0, 0);
    Mat4 r, m;
    ASSERT_TRUE(solveTwoBoneIK(Vec3(0, 1, 0), root, middle, end, target, r, m));
    Vec3 newMiddle, newEnd;
    applySolution(root, middle, end, r, m, newMiddle, newEnd);
    expectNear(newEnd, target, "end", 1e-4f);
    EXPECT_GT(newMiddle.y, 0.0f) << "bend toward the pole";
}

TEST(TwoBoneIK, HelpersAtTheirThresholds)
{
    using namespace anim::ik;
    EXPECT_EQ(largestComponent(DVec3{3, 1, 2}), 0);
    EXPECT_EQ(largestComponent(DVec3{3, 1, 3}), 2);
    EXPECT_EQ(largestComponent(DVec3{1, 3, 2}), 1);
    EXPECT_EQ(largestComponent(DVec3{1, 3, 3}), 2);
    // Opposite vectors: a perpendicular axis and half a turn.
    const DQuat q = rotationBetween(DVec3{0, 2, 0}, DVec3{0, -1, 0});
    const DVec3 turned = rotate(DVec3{0, 1, 0}, q);
    EXPECT_NEAR(turned.y, -1.0, 1e-12);
    EXPECT_NEAR(q.w, 0.0, 1e-12);
    // Rotations too small to have an axis.
    DVec3 axis{};
    double angle = 1.0;
    EXPECT_FALSE(quatToAxisAngle(DQuat{}, axis, angle));
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(axis.z, 1.0);
    const DQuat none = axisAngleToQuat(DVec3{1e-6, 0, 0}, 1.0);
    EXPECT_EQ(none.w, 1.0);
    EXPECT_TRUE(isParallel(DVec3{0, 0, 2}, DVec3{0, 0, -3}, 1e-10));
    EXPECT_DOUBLE_EQ(angleBetween(DVec3{1, 0, 0}, DVec3{-5, 0, 0}), 3.14159265358979323846);
}

TEST(TwoBoneIK, LimbWithoutLengthIsRefused)
{
    Mat4 r, m;
    r.setTranslation(Vec3(1, 2, 3));
    const Vec3 pole(0, 0, 1), target(1, 1, 1);
    EXPECT_FALSE(solveTwoBoneIK(pole, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), target, r, m)); // no upper bone
    EXPECT_TRUE(isIdentity(r, 0.0f));
    EXPECT_FALSE(solveTwoBoneIK(pole, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), target, r, m)); // no lower bone
    EXPECT_FALSE(solveTwoBoneIK(pole, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 0), target, r, m)); // no reach
    EXPECT_TRUE(isIdentity(m, 0.0f));
}
