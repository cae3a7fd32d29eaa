/*
 * Checks the segment, sphere and capsule queries against shapes simple enough to work out by hand,
 * except the segment distance, which is compared with brute-force sampling of random pairs.
 * Queries report through reference or array arguments, so a test first asserts the returned hit or
 * count and then reads those outputs. Depths are negative where shapes overlap. The floor triangle
 * and its normal are shared constants, so moving a corner changes the expected numbers of several
 * tests.
 */
#include "CollisionOracle.h"
#include "Physics/GeometricQueries.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics;
using physics::test::Rng;

namespace {

// Lies in the plane y = 0. The corner order matters: cross(c2 - c1, c1 - c0) gives (0, 4, 0),
// which agrees with kUp.
const Vec3 kFloor[3] = {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(0, 0, 1)};
const Vec3 kUp(0, 1, 0);

} // namespace

TEST(GeometricQueries, SegmentTriangleCases)
{
    struct Case {
        Vec3 start, end;
        bool back;
        bool hit;
    } cases[] = {
        {Vec3(0, 1, 0), Vec3(0, -1, 0), false, true},    // straight through
        {Vec3(0, 1, 0), Vec3(0, 0, 0), false, true},     // ends exactly on the plane
        {Vec3(0, -0.1f, 0), Vec3(0, -1, 0), false, false}, // starts below
        {Vec3(0, -1, 0), Vec3(0, 1, 0), true, false},    // from behind, even with back faces
        {Vec3(5, 1, 0), Vec3(5, -1, 0), false, false},   // misses beside the triangle
        {Vec3(0, 1, 0), Vec3(0, 1, 0), false, false},    // zero length
        {Vec3(0, 1, 0), Vec3(0, 0.5f, 0), false, false}, // stops above
    };
    for (const Case& c : cases) {
        Vec3 hit;
        float depth = 0, back = 0;
        EXPECT_EQ(segmentTriangle(kFloor[0], kFloor[1], kFloor[2], kUp, c.start, c.end, hit, depth, back, c.back),
                  c.hit)
            << c.start.y << " -> " << c.end.y;
    }
    Vec3 hit;
    float depth, back;
    ASSERT_TRUE(segmentTriangle(kFloor[0], kFloor[1], kFloor[2], kUp, Vec3(0, 1, 0), Vec3(0, -3, 0), hit, depth,
                                back, false));
    EXPECT_FLOAT_EQ(hit.y, 0.0f);
    EXPECT_FLOAT_EQ(depth, -3.0f);
    // The segment is 4 long and crosses at t = 1 / 4, so (0.25 - 1) * 4 = -3. It equals depth here
    // because the segment is perpendicular to the floor.
    EXPECT_FLOAT_EQ(back, -3.0f); // (t - 1) |d| with t = 0.25
}

TEST(GeometricQueries, VerticalRayAgainstNearlyFlatTriangle)
{
    const Vec3 tri[3] = {Vec3(-1, 0, -1), Vec3(1, 0.1f, -1), Vec3(0, 0.05f, 1)};
    // This operand order makes the normal point up, about (-0.2, 4, 0) before normalizing. Swapped
    // operands would turn the face away from the ray's start.
    Vec3 n = Vec3::cross(tri[2] - tri[1], tri[1] - tri[0]);
    n.normalize();
    Vec3 hit;
    float depth, back;
    EXPECT_TRUE(segmentTriangle(tri[0], tri[1], tri[2], n, Vec3(0, 5, 0), Vec3(0, -5, 0), hit, depth, back, false));
    // Inside the triangle's x and z bounds but outside the triangle: at z = 0.9 it reaches only to
    // x = 0.05.
    EXPECT_FALSE(segmentTriangle(tri[0], tri[1], tri[2], n, Vec3(0.9f, 5, 0.9f), Vec3(0.9f, -5, 0.9f), hit, depth,
                                 back, false));
}

TEST(GeometricQueries, SegmentDistanceMatchesSampling)
{
    Rng rng(5);
    for (int i = 0; i < 300; ++i) {
        // Parallel segments can have many closest pairs, so the checks compare distances and never
        // expect particular s and t.
        const Vec3 a0 = rng.vec(-3, 3), a1 = rng.vec(-3, 3), b0 = rng.vec(-3, 3);
        // Every fourth pair is parallel.
        const Vec3 b1 = i % 4 == 0 ? b0 + (a1 - a0) * rng.uniform(-2, 2) : rng.vec(-3, 3);
        float s, t;
        const float d = segmentSegmentDistance(a0, a1, b0, b1, s, t);
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, 1.0f);
        ASSERT_GE(t, 0.0f);
        ASSERT_LE(t, 1.0f);
        EXPECT_NEAR(d, distance(a0 + (a1 - a0) * s, b0 + (b1 - b0) * t), 1e-4f);
        float best = 1e30f;
        for (int p = 0; p <= 100; ++p)
            for (int q = 0; q <= 100; ++q)
                best = std::fmin(best, distance(a0 + (a1 - a0) * (p / 100.0f), b0 + (b1 - b0) * (q / 100.0f)));
        // Each grid sample is a real pair of points, so the true minimum cannot exceed the best
        // one beyond rounding.
        EXPECT_LE(d, best + 1e-4f) << i;
        // The grid can miss the minimum. A random segment is at most about 10.4 long, so half a
        // step of 0.01 shifts each point by up to 0.052, or about 0.104 for both.
        EXPECT_GE(d, best - 0.15f) << i;
    }
}

TEST(GeometricQueries, SphereTriangleFaceEdgeCornerAndBehind)
{
    Vec3 point, normal;
    float depth;
    // 0 for the face, 1 for an edge, 2 for a corner.
    int kind;
    ASSERT_TRUE(sphereTriangle(kFloor, kUp, 0, Vec3(0, 0.3f, 0), 0.5f, point, normal, depth, kind));
    EXPECT_EQ(kind, 0);
    // Height above the plane minus the radius: 0.3 - 0.5.
    EXPECT_FLOAT_EQ(depth, -0.2f);
    // Behind the face: touches through the face only when inside.
    EXPECT_TRUE(sphereTriangle(kFloor, kUp, 0, Vec3(0, -0.1f, 0), 0.5f, point, normal, depth, kind));
    // The edge is only about 0.22 away, within the radius, yet a centre behind the plane and
    // outside the triangle gives no contact.
    EXPECT_FALSE(sphereTriangle(kFloor, kUp, 0, Vec3(0, -0.1f, -1.2f), 0.5f, point, normal, depth, kind));
    // Beside the edge c0c1 (z = -1), above the plane.
    ASSERT_TRUE(sphereTriangle(kFloor, kUp, 0, Vec3(0, 0.1f, -1.3f), 0.5f, point, normal, depth, kind));
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(point.z, -1.0f, 1e-5f);
    EXPECT_LT(normal.z, 0.0f);
    // With the edge's flag set the face normal is used.
    ASSERT_TRUE(sphereTriangle(kFloor, kUp, 2, Vec3(0, 0.1f, -1.3f), 0.5f, point, normal, depth, kind));
    EXPECT_EQ(normal, kUp);
    // Beyond the corner c1.
    ASSERT_TRUE(sphereTriangle(kFloor, kUp, 0, Vec3(1.2f, 0.1f, -1.2f), 0.5f, point, normal, depth, kind));
    // The corner is 0.3 away: the square root of 0.04 + 0.01 + 0.04.
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(point, Vec3(1, 0, -1));
}

TEST(GeometricQueries, CapsuleAndMovingSphere)
{
    float t[2];
    Vec3 pts[2];
    // A line across a vertical capsule of radius 1 around x = z = 0.
    ASSERT_EQ(segmentCapsule(Vec3(-3, 0.5f, 0), Vec3(6, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0f, t, pts), 2);
    EXPECT_NEAR(pts[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(pts[1].x, 1.0f, 1e-5f);
    // Through the top cap along the axis (near parallel: caps only).
    ASSERT_EQ(segmentCapsule(Vec3(0, 3, 0), Vec3(0, -6, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0f, t, pts), 2);
    // The order is not that along the line, which meets y = 2 first, so a caller wanting the
    // nearest crossing must compare both.
    EXPECT_NEAR(pts[0].y, -1.0f, 1e-5f); // the start cap is tried first
    EXPECT_NEAR(pts[1].y, 2.0f, 1e-5f);
    EXPECT_EQ(segmentCapsule(Vec3(-3, 0.5f, 3), Vec3(6, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), 1.0f, t, pts), 0);

    Vec3 hit, normal;
    ASSERT_TRUE(movingPointSphere(hit, normal, Vec3(-3, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, 0), 1.0f));
    EXPECT_NEAR(hit.x, -1.0f, 1e-5f);
    EXPECT_EQ(normal, Vec3(-1, 0, 0));
    // A start already inside the sphere is no hit.
    EXPECT_FALSE(movingPointSphere(hit, normal, Vec3(0.5f, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, 0), 1.0f));

    Vec3 point;
    float depth;
    ASSERT_TRUE(segmentCapsuleContact(Vec3(-1, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f, point,
                                      normal, depth));
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    // The segments are 0.5 apart, so the value matches 0.5 - 2 * 0.5, with the radius counted
    // twice.
    EXPECT_FLOAT_EQ(depth, -0.5f);
}

TEST(GeometricQueries, EdgeContactsOfSweptSphereAndCapsule)
{
    // A sphere sliding along x at height 0.3 beside the floor's edge z = -1.
    Vec3 point, normal;
    float dist, depth;
    ASSERT_TRUE(sweptSphereTriangleEdges(kFloor, Vec3(0, 0.3f, -2), Vec3(0, 0.3f, -1), 0.5f, point, normal, dist,
                                         depth));
    EXPECT_NEAR(point.z, -1.0f, 1e-5f);
    EXPECT_LT(dist, 0.0f);
    ASSERT_TRUE(capsuleTriangleEdges(kFloor, Vec3(0, 0.2f, -2), Vec3(0, 0.2f, -0.5f), 0.5f, point, normal, depth));
    // The capsule's axis passes 0.2 above the edge z = -1, giving 0.2 - 0.5.
    EXPECT_NEAR(depth, -0.3f, 1e-5f);
    EXPECT_GT(normal.y, 0.9f);
}
