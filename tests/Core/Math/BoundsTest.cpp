/*
 * Tests boxes, oriented boxes, rays, triangles, planes and view frustums. Larger sets of cases
 * come from tables whose rows hold the inputs followed by the expected answers, and small worked
 * cases cover contacts, ties and degenerate input. Where two functions answer the same question in
 * different forms, both are run on the same data. Helpers turn table columns into vectors and
 * matrices, so the column numbers in each test must match the layout of its table.
 */
#include "Core/Math/Bounds.h"

#include "Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace math;
using mathtest::f;
using mathtest::loadTable;

namespace {

Vec3 vec(const mathtest::Row& row, std::size_t first)
{
    return Vec3(f(row[first]), f(row[first + 1]), f(row[first + 2]));
}

// Copies 16 consecutive columns in the storage order of the matrix, where the translation takes
// elements 12 to 14.
Mat4 matrix(const mathtest::Row& row, std::size_t first)
{
    Mat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = f(row[first + i]);
    return m;
}

// Builds a placement that turns a local point first and then moves it. Yaw turns about z.
Mat4 placed(float yaw, float pitch, float roll, const Vec3& at)
{
    Mat4 m;
    m.setRotationDegrees(yaw, pitch, roll);
    m.setTranslation(at);
    return m;
}

// ---------------------------------------------------------------- AABB

TEST(Aabb, CornersAndContainment)
{
    const AABB box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    EXPECT_TRUE(box.getCorner(0) == Vec3(-1, -2, -3));
    // The corner number is three bits: 4 picks the maximum x, 2 the maximum y and 1 the maximum z.
    // So 5 is (max, min, max) and 6 is (max, max, min). A number outside 0 to 7 gives the origin.
    EXPECT_TRUE(box.getCorner(5) == Vec3(1, -2, 3));
    EXPECT_TRUE(box.getCorner(6) == Vec3(1, 2, -3));
    EXPECT_TRUE(box.getCorner(8) == Vec3(0, 0, 0));
    EXPECT_TRUE(box.getCorner(-1) == Vec3(0, 0, 0));
    BoxCorners corners;
    box.getCorners(corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(corners.corners[i] == box.getCorner(i));

    EXPECT_TRUE(box.contains(Vec3(1, 2, 3))); // bounds included
    EXPECT_TRUE(box.contains(Vec3(-1, 0, 0)));
    EXPECT_FALSE(box.contains(Vec3(1.0001f, 0, 0)));
    EXPECT_FALSE(box.contains(Vec3(0, 0, -3.0001f)));
}

TEST(Aabb, DerivedValuesFollowChanges)
{
    AABB box(Vec3(1, 1, 1), Vec3(3, 5, 2));
    // Centre, size and radii are cached. A new or changed box is marked out of date until they are
    // recomputed, either here or by a getter that needs them.
    EXPECT_TRUE(box.isOutOfDate());
    box.updateDerived();
    EXPECT_FALSE(box.isOutOfDate());
    EXPECT_TRUE(box.getCentre() == Vec3(2, 3, 1.5f));
    EXPECT_TRUE(box.getSize() == Vec3(2, 4, 1));
    // The farthest corner from the origin is (3, 5, 2), and from the centre the half size (1, 2,
    // 0.5) counts.
    EXPECT_FLOAT_EQ(box.getRadiusAboutOrigin(), std::sqrt(9.0f + 25.0f + 4.0f));
    EXPECT_FLOAT_EQ(box.getRadiusAboutCentre(), std::sqrt(1.0f + 4.0f + 0.25f));

    box.addPoint(Vec3(-3, 0, 0));
    EXPECT_TRUE(box.isOutOfDate());
    EXPECT_FLOAT_EQ(box.getSizeX(), 6.0f); // refreshed on use
    EXPECT_TRUE(box.getMin() == Vec3(-3, 0, 0));
    EXPECT_TRUE(box.getMax() == Vec3(3, 5, 2));
}

TEST(Aabb, LongestAxis)
{
    struct Case {
        Vec3 size;
        int axis;
    } cases[] = {{{1, 1, 1}, 0}, {{1, 2, 2}, 1}, {{1, 1, 2}, 2}, {{1, 2, 1}, 1}, {{3, 1, 2}, 0}, {{1, 2, 3}, 2}, {{2, 1, 2}, 0}};
    // On a tie the earlier axis wins: (2, 1, 2) gives x and (1, 2, 2) gives y.
    for (const Case& c : cases) {
        AABB box(Vec3(), c.size);
        EXPECT_EQ(box.getLongestAxis(), c.axis) << c.size.x << " " << c.size.y << " " << c.size.z;
    }
}

TEST(Aabb, BoundsOfTransformedCorners)
{
    const AABB unit(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    BoxCorners corners;
    unit.getCorners(corners);
    corners.transform(placed(45, 0, 0, Vec3(10, 0, 0)));
    // The bounds start as a single point inside the placed cube, so they grow only to its corners.
    // Starting from the origin would stretch them down to x = 0.
    AABB bounds(Vec3(10, 0, 0), Vec3(10, 0, 0));
    bounds.addBounds(corners);
    const float r = std::sqrt(2.0f);
    EXPECT_NEAR(bounds.getMin().x, 10 - r, 1e-5f);
    EXPECT_NEAR(bounds.getMax().y, r, 1e-5f);
    EXPECT_NEAR(bounds.getMax().z, 1, 1e-6f);
}

TEST(Aabb, SphereTests)
{
    const AABB box(Vec3(0, 0, 0), Vec3(2, 2, 2));
    struct Case {
        Vec3 centre;
        float radius;
        bool meets;
    } cases[] = {
        {{1, 1, 1}, 0.1f, true},   // inside
        {{3, 1, 1}, 1.0f, true},   // touching a face
        {{3, 1, 1}, 0.99f, false},
        {{3, 3, 3}, 1.733f, true}, // reaching a corner
        {{3, 3, 3}, 1.73f, false},
    };
    // From (3, 3, 3) the nearest point of the box is the corner (2, 2, 2), at a distance of
    // sqrt(3), about 1.732. Radius 1.733 reaches it and 1.73 doesn't. Mere contact counts as
    // meeting.
    for (const Case& c : cases) {
        EXPECT_EQ(box.intersectsSphere(c.centre, c.radius), c.meets) << c.centre.x << " r " << c.radius;
        EXPECT_EQ(sphereIntersectsBox(c.centre, box.getMin(), c.radius, box.getMax()), c.meets);
    }
}

TEST(OrientedBox, PointInside)
{
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    Mat4 rotation;
    rotation.setRotationZ(45);
    const Vec3 origin(5, 0, 0);
    // (point - origin) * rotation: (1.2, 0, 0) turns to (0.85, -0.85, 0), inside.
    EXPECT_TRUE(pointInOrientedBox(box, Vec3(6.2f, 0, 0), 0.0f, origin, rotation));
    // An offset of 1.5 turns to about 1.06 on x and y, just outside the half size of 1. The margin
    // of 0.1 in the next line widens that limit to 1.1 and lets the point in, but a z of 1.2 still
    // fails.
    EXPECT_FALSE(pointInOrientedBox(box, Vec3(6.5f, 0, 0), 0.0f, origin, rotation));
    EXPECT_TRUE(pointInOrientedBox(box, Vec3(6.5f, 0, 0), 0.1f, origin, rotation));
    EXPECT_FALSE(pointInOrientedBox(box, Vec3(5, 0, 1.2f), 0.1f, origin, rotation));
}

// ---------------------------------------------------------------- separating axes

TEST(OrientedBox, OverlapMatchesReference)
{
    // Columns: bounds of A from 0, its matrix from 6, bounds of B from 22, its matrix from 28, and
    // the expected answer in 44.
    for (const auto& row : loadTable("oriented_boxes.txt", 45)) {
        const AABB a(vec(row, 0), vec(row, 3));
        const AABB b(vec(row, 22), vec(row, 25));
        EXPECT_EQ(orientedBoxesOverlap(a, matrix(row, 6), b, matrix(row, 28)), row[44] != 0.0)
            << "A at " << row[18] << " " << row[19] << " " << row[20];
    }
}

TEST(OrientedBox, WorkedCases)
{
    const AABB unit(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f));
    const Mat4 here;
    EXPECT_TRUE(orientedBoxesOverlap(unit, here, unit, here)); // parallel axes: face tests decide

    struct Case {
        Mat4 b;
        bool overlap;
        const char* what;
    } cases[] = {
        {placed(0, 0, 0, Vec3(2.01f, 0, 0)), false, "apart along x"},
        {placed(0, 0, 0, Vec3(0.99f, 0, 0)), true, "overlapping along x"},
        {placed(0.001f, 0.001f, 0, Vec3(1.01f, 0, 0)), false, "nearly parallel, apart"},
        {placed(0.001f, 0.001f, 0, Vec3(0.99f, 0, 0)), true, "nearly parallel, overlapping"},
        {placed(45, 0, 0, Vec3(1.2f, 1.2f, 0)), false, "turned, apart on a face axis of B"},
    };
    // Two unit cubes with parallel axes part when the centres are more than 1 apart. In the nearly
    // parallel cases the cross products of the edges almost vanish and must not decide the result.
    // In the turned case the cubes overlap on the axes of A, since 1.2 is less than 0.5 + 0.707;
    // along B's diagonal axis the distance is 1.70 against a reach of 1.21.
    for (const Case& c : cases)
        EXPECT_EQ(orientedBoxesOverlap(unit, here, unit, c.b), c.overlap) << c.what;
}

TEST(OrientedBox, SeparatedOnlyByAnEdgeAxis)
{
    // A turned 45 degrees about z puts a vertical edge at x = sqrt(2); B turned
    // 45 degrees about y puts a horizontal edge toward it. Between 2 sqrt(2)
    // and about 2.9 apart only the cross product of those edges separates them.
    const AABB cube(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    const Mat4 a = placed(45, 0, 0, Vec3(0, 0, 0));
    EXPECT_FALSE(orientedBoxesOverlap(cube, a, cube, placed(0, 0, 45, Vec3(2.9f, 0, 0))));
    // Each cube reaches sqrt(2) along x, together about 2.83, so 2.8 overlaps where 2.9 did not.
    EXPECT_TRUE(orientedBoxesOverlap(cube, a, cube, placed(0, 0, 45, Vec3(2.8f, 0, 0))));
}

// ---------------------------------------------------------------- slabs

TEST(RayBox, MatchesReference)
{
    // Columns: origin from 0, direction from 3, box minimum from 6 and maximum from 9. Column 12
    // tells whether the segment hits, 13 whether the endless line does, and 14 and 15 hold the
    // entry and exit parameters.
    for (const auto& row : loadTable("ray_box.txt", 16)) {
        const Vec3 o = vec(row, 0), d = vec(row, 3), lo = vec(row, 6), hi = vec(row, 9);
        // A starting value far from the expected results makes an output that was never written
        // fail the checks below.
        float enter = 12345.0f, leave = 12345.0f;
        const bool hit = rayIntersectsBox(o, d, lo, hi, enter, leave);
        EXPECT_EQ(hit, row[12] != 0.0) << row[0] << " " << row[1] << " " << row[2];
        if (row[13] != 0.0) { // the line meets the box: the parameters are written
            // The tolerance grows with the parameter, since float error does too.
            EXPECT_NEAR(enter, row[14], 1e-4 * (1 + std::fabs(row[14])));
            EXPECT_NEAR(leave, row[15], 1e-4 * (1 + std::fabs(row[15])));
        }

        // Entering a box from outside along the same line as a ray.
        Vec3 point, normal;
        const bool enters = rayEntersBox(AABB(lo, hi), o, d, point, normal);
        // A start inside the box is not an entry, so the parameter must be above 0. There is no
        // upper limit of 1 as for the segment, because the direction is taken as an endless ray.
        const bool expected = row[13] != 0.0 && row[14] > 0.0;
        EXPECT_EQ(enters, expected) << "enters " << row[0] << " " << row[1] << " " << row[2];
        if (enters && expected) {
            const Vec3 at = o + d * f(row[14]);
            EXPECT_NEAR(distance(point, at), 0.0f, 1e-3f);
            EXPECT_NEAR(normal.length(), 1.0f, 1e-5f);
            // The normal belongs to the face passed through, so it points against the direction of
            // travel.
            EXPECT_LT(Vec3::dot(normal, d), 0.0f);
        }
    }
}

TEST(RayBox, ZeroDirectionComponents)
{
    const Vec3 lo(0, 0, 0), hi(1, 1, 1);
    struct Case {
        Vec3 origin, direction;
        bool hit;
        float enter, exit;
        const char* what;
    } cases[] = {
        {{0.5f, 0.5f, -1}, {0, 0, 2}, true, 0.5f, 1.0f, "parallel to x and y slabs, inside both"},
        {{0.5f, 1.5f, -1}, {0, 0, 2}, false, 0, 0, "outside the y slab"},
        {{0, 0.5f, -1}, {0, 0, 2}, true, 0.5f, 1.0f, "running along the x = min face"},
        {{1, 0.5f, -1}, {-0.0f, 0, 2}, true, 0.5f, 1.0f, "along the x = max face, negative zero"},
        {{1, 1, -1}, {0, 0, 2}, true, 0.5f, 1.0f, "along an edge"},
        {{0.5f, 0.5f, -1}, {0, 0, 0.9f}, false, 1.1111112f, 2.2222223f, "segment ends short: tEnter > 1"},
        {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, true, -0.5f, 0.5f, "starts inside: tEnter <= 0"},
        {{2, 0.5f, 0.5f}, {1, 0, 0}, false, -2, -1, "box behind"},
    };
    for (const Case& c : cases) {
        float enter = 99.0f, leave = 99.0f;
        EXPECT_EQ(rayIntersectsBox(c.origin, c.direction, lo, hi, enter, leave), c.hit) << c.what;
        // An origin lying on a slab face with a zero direction component leads to 0 / 0 in a plain
        // slab test; the result must not become NaN.
        EXPECT_FALSE(std::isnan(enter) || std::isnan(leave)) << c.what;
        // Parameters listed as 0 in a miss are not checked. The other misses still have defined
        // values: a direction of 0.9 reaches the near face at 1 / 0.9 = 1.111, past the end of the
        // segment.
        if (c.hit || c.enter != 0.0f) {
            EXPECT_FLOAT_EQ(enter, c.enter) << c.what;
            EXPECT_FLOAT_EQ(leave, c.exit) << c.what;
        }
    }
}

TEST(RayBox, WidenedSegment)
{
    float enter, leave;
    EXPECT_FALSE(rayIntersectsBox(Vec3(1.2f, 0.5f, -1), Vec3(0, 0, 3), Vec3(0, 0, 0), Vec3(1, 1, 1), enter, leave));
    EXPECT_TRUE(intersectSegmentWithBox(Vec3(1.2f, 0.5f, -1), Vec3(0, 0, 3), 0.25f, Vec3(0, 0, 0), Vec3(1, 1, 1),
                                        enter, leave));
    // Widened by 0.25, the box spans -0.25 to 1.25, so x = 1.2 is now inside. The near z face
    // moves from 0 to -0.25 and is reached after 0.75 of the 3 units.
    EXPECT_FLOAT_EQ(enter, 0.75f / 3.0f);
}

// ---------------------------------------------------------------- triangles and planes

TEST(TriangleBox, MatchesReference)
{
    // Columns: box centre from 0, half size from 3, the three vertices from 6 and the expected
    // answer in 15. The same box is also passed as minimum and maximum, and both forms must agree.
    for (const auto& row : loadTable("triangle_box.txt", 16)) {
        const Vec3 centre = vec(row, 0), half = vec(row, 3);
        const Vec3 v0 = vec(row, 6), v1 = vec(row, 9), v2 = vec(row, 12);
        EXPECT_EQ(triangleOverlapsBox(centre, half, v0, v1, v2), row[15] != 0.0)
            << centre.x << " " << centre.y << " " << centre.z;
        EXPECT_EQ(triangleOverlapsMinMaxBox(centre - half, centre + half, v0, v1, v2), row[15] != 0.0);
    }
}

TEST(TriangleBox, PlaneAndDegenerateTriangles)
{
    const Vec3 half(1, 1, 1);
    EXPECT_TRUE(planeOverlapsBox(Vec3(0, 0, 1), -0.5f, half));
    // The box reaches |x| + |y| + |z| = 3 along this unnormalized normal, so an offset of -3 just
    // touches the corner and -3.01 misses it.
    EXPECT_TRUE(planeOverlapsBox(Vec3(1, 1, 1), -3.0f, half)); // through the corner
    EXPECT_FALSE(planeOverlapsBox(Vec3(1, 1, 1), -3.01f, half));
    EXPECT_FALSE(planeOverlapsBox(Vec3(0, -1, 0), -1.5f, half));

    // A big triangle whose plane cuts the box though no vertex is near it.
    EXPECT_TRUE(triangleOverlapsBox(Vec3(), half, Vec3(-50, -50, 0.5f), Vec3(50, -50, 0.5f), Vec3(0, 50, 0.5f)));
    // The same plane above the box.
    EXPECT_FALSE(triangleOverlapsBox(Vec3(), half, Vec3(-50, -50, 1.5f), Vec3(50, -50, 1.5f), Vec3(0, 50, 1.5f)));
    // Collapsed triangles: a point inside, a segment outside.
    EXPECT_TRUE(triangleOverlapsBox(Vec3(), half, Vec3(0.5f, 0.5f, 0.5f), Vec3(0.5f, 0.5f, 0.5f), Vec3(0.5f, 0.5f, 0.5f)));
    // The segment's x and y ranges both overlap the box, and a triangle without area has no plane
    // normal to test. Only an axis across the segment separates it: the corner (1, 1) gives 1 / 2
    // + 1 / 2.5 = 0.9, short of the line at 1.
    EXPECT_FALSE(triangleOverlapsBox(Vec3(), half, Vec3(2, 0, 0), Vec3(0, 2.5f, 0), Vec3(2, 0, 0)));
}

TEST(Planes, LineAndThreePlanes)
{
    Vec3 hit(7, 7, 7);
    EXPECT_TRUE(intersectLineWithPlane(Vec4(0, 0, 1, -2), Vec3(1, 1, 0), Vec3(0, 0, 4), hit));
    // The plane is z = 2, so the line meets it halfway along the direction (0, 0, 4).
    EXPECT_TRUE(hit == Vec3(1, 1, 2));
    // The direction rises by only 1e-8, which counts as parallel to the plane.
    EXPECT_FALSE(intersectLineWithPlane(Vec4(0, 0, 1, -2), Vec3(1, 1, 0), Vec3(1, 0, 1e-8f), hit));

    Vec3 p;
    EXPECT_EQ(intersectThreePlanes(Vec4(1, 0, 0, -1), Vec4(0, 1, 0, -2), Vec4(0, 0, 1, -3), p), kOk);
    EXPECT_TRUE(p == Vec3(1, 2, 3));
    // The planes say x + y = 2, y + z = 0 and x + z = -5, which meet at (-1.5, 3.5, -3.5).
    EXPECT_EQ(intersectThreePlanes(Vec4(1, 1, 0, -2), Vec4(0, 1, 1, 0), Vec4(1, 0, 1, 5), p), kOk);
    EXPECT_NEAR(p.x + p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y + p.z, 0.0f, 1e-5f);
    EXPECT_NEAR(p.x + p.z, -5.0f, 1e-5f);
    // Parallel planes have no common point.
    EXPECT_EQ(intersectThreePlanes(Vec4(1, 0, 0, -1), Vec4(-2, 0, 0, 3), Vec4(0, 0, 1, 0), p), kErrDegenerateBasis);
    // On failure the output is set to the origin, so the point of the previous call doesn't remain
    // in it.
    EXPECT_TRUE(p == Vec3(0, 0, 0));
}

TEST(Planes, TransformPlaneKeepsPointValues)
{
    const Vec4 plane(0.6f, 0, 0.8f, -2); // unit normal
    const Mat4 m = placed(30, -20, 50, Vec3(3, -4, 5));
    // A rotation with a translation keeps distances. The moved plane must therefore give the moved
    // point the same signed value as the old plane gave the old point.
    const Vec4 moved = transformPlane(plane, m);
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 2, 3), Vec3(-5, 4, 0.5f)}) {
        Vec3 q;
        m.transformPoint(p, q);
        const float before = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
        const float after = moved.x * q.x + moved.y * q.y + moved.z * q.z + moved.w;
        EXPECT_NEAR(after, before, 1e-4f);
    }
}

// ---------------------------------------------------------------- entering boxes

TEST(RayEntersBox, WorkedCases)
{
    const AABB box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    Vec3 point, normal;
    EXPECT_TRUE(rayEntersBox(box, Vec3(0.5f, 0.5f, 3), Vec3(0, 0, -1), point, normal));
    EXPECT_TRUE(point == Vec3(0.5f, 0.5f, 1));
    EXPECT_TRUE(normal == Vec3(0, 0, 1));

    EXPECT_FALSE(rayEntersBox(box, Vec3(0.5f, 0.5f, 0.5f), Vec3(0, 0, 1), point, normal)) << "starts inside";
    EXPECT_FALSE(rayEntersBox(box, Vec3(0.5f, 0.5f, 3), Vec3(0, 0, 1), point, normal)) << "moves away";
    EXPECT_FALSE(rayEntersBox(box, Vec3(2, 0.5f, 3), Vec3(0, 0, -1), point, normal)) << "passes beside";

    // Starting between the x faces, nearer the one it leaves through: the
    // ray leaves the x slab (t = 0.1) before it reaches the z slab (t = 1).
    EXPECT_FALSE(rayEntersBox(box, Vec3(0.9f, 0.5f, -1), Vec3(1, 0, 1), point, normal));
    // The same start turned toward the box enters through the z = 0 face.
    EXPECT_TRUE(rayEntersBox(box, Vec3(0.9f, 0.5f, -1), Vec3(-0.2f, 0, 1), point, normal));
    // The z = 0 face is reached at t = 1, where x has gone from 0.9 to 0.7.
    EXPECT_TRUE(point == Vec3(0.7f, 0.5f, 0));
    EXPECT_TRUE(normal == Vec3(0, 0, -1));
}

TEST(RayEntersBox, PlacedBox)
{
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    const Mat4 m = placed(90, 0, 0, Vec3(10, 0, 0)); // local x becomes world -y
    Vec3 point, normal;
    EXPECT_TRUE(rayEntersOrientedBox(box, m, Vec3(10, -5, 0.5f), Vec3(0, 1, 0), point, normal));
    // The ray is tested against the box in its own space, but point and normal come back in world
    // space.
    EXPECT_TRUE(point == Vec3(10, -1, 0.5f));
    EXPECT_TRUE(normal == Vec3(0, -1, 0));
    // This ray starts within the placed box, which spans 9 to 11 in x and -1 to 1 in y, so it
    // doesn't enter it.
    EXPECT_FALSE(rayEntersOrientedBox(box, m, Vec3(10.5f, 0, 0), Vec3(0, 1, 0), point, normal));
}

// ---------------------------------------------------------------- frustums

struct FrustumRow {
    mathtest::Row row;
    Frustum frustum;
};

std::vector<FrustumRow> loadFrustums()
{
    std::vector<FrustumRow> out;
    for (const auto& row : loadTable("frustum.txt", 51)) {
        FrustumRow r{row, {}};
        const Mat4 m = matrix(row, 7);
        // Column 0 selects the kind, with 0 for perspective. Columns 1 and 2 hold field of view
        // and aspect, 3 and 4 the orthographic size, 5 and 6 the near and far distances, and 7 to
        // 22 the matrix. The expected centre, radius and eight corners follow from column 23.
        const int code = row[0] == 0.0
                             ? r.frustum.setPerspective(f(row[1]), f(row[2]), f(row[5]), f(row[6]), m)
                             : r.frustum.setOrthographic(f(row[3]), f(row[4]), f(row[5]), f(row[6]), m);
        EXPECT_EQ(code, kOk);
        out.push_back(r);
    }
    return out;
}

TEST(FrustumBuild, CornersCentreAndRadius)
{
    for (const FrustumRow& fr : loadFrustums()) {
        const Frustum& fm = fr.frustum;
        // Corner error grows with the size of the frustum, so the tolerance scales with its
        // radius.
        const float scale = 1e-5f * (1.0f + fm.getRadius());
        EXPECT_NEAR(distance(fm.getCentre(), vec(fr.row, 23)), 0.0f, 1e-4f);
        EXPECT_NEAR(fm.getRadius(), fr.row[26], 10 * scale);
        AABB bounds(fm.getCorner(0), fm.getCorner(0));
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(distance(fm.getCorner(i), vec(fr.row, 27 + 3 * i)), 0.0f, 10 * scale) << "corner " << i;
            bounds.addPoint(vec(fr.row, 27 + 3 * i));
        }
        EXPECT_NEAR(distance(fm.getBounds().getMin(), bounds.getMin()), 0.0f, 20 * scale);
        EXPECT_NEAR(distance(fm.getBounds().getMax(), bounds.getMax()), 0.0f, 20 * scale);
        EXPECT_TRUE(fm.containsPoint(fm.getCentre()));
        for (int i = 0; i < 6; ++i) {
            const Vec4& p = fm.getPlane(i);
            // The index comes from the signs of the plane normal: negative z adds 4, negative y 2
            // and negative x 1. A normal with negative y and z gives 6. The weights of x and z are
            // the reverse of those in AABB::getCorner.
            EXPECT_EQ(fm.getPlaneCornerIndex(i), (p.z < 0 ? 4 : 0) + (p.y < 0 ? 2 : 0) + (p.x < 0 ? 1 : 0));
        }
    }
}

TEST(FrustumBuild, PointsAndSpheresMatchReference)
{
    const std::vector<FrustumRow> frustums = loadFrustums();
    // Columns: the row number of a frustum in the other table, the point from 1, the sphere radius
    // in 4, then whether the point is inside, the sphere meets the frustum and the sphere lies
    // fully inside.
    for (const auto& row : loadTable("frustum_points.txt", 8)) {
        const Frustum& fm = frustums.at(static_cast<std::size_t>(row[0])).frustum;
        const Vec3 p = vec(row, 1);
        const float r = f(row[4]);
        EXPECT_EQ(fm.containsPoint(p), row[5] != 0.0) << "frustum " << row[0];
        EXPECT_EQ(fm.outcode(p) == 0, row[5] != 0.0);
        EXPECT_EQ(fm.containsSphere(p, r), row[6] != 0.0) << "frustum " << row[0];
        bool fully = false;
        EXPECT_EQ(fm.classifySphere(p, r, fully), row[6] != 0.0);
        // The "fully inside" result is compared only for spheres that meet the frustum at all.
        if (row[6] != 0.0) {
            EXPECT_EQ(fully, row[7] != 0.0) << "frustum " << row[0];
        }
    }
}

TEST(FrustumBuild, Classification)
{
    Frustum fm;
    ASSERT_EQ(fm.setPerspective(1.2f, 1.5f, 1.0f, 100.0f, Mat4::identity()), kOk);
    EXPECT_TRUE(fm.containsPoint(Vec3(0, 0, 50)));
    EXPECT_TRUE(fm.containsPoint(Vec3(0, 0, 100)));
    EXPECT_FALSE(fm.containsPoint(Vec3(0, 0, 100.01f)));
    // Each plane a point lies beyond sets one bit: left 1, right 2, top 4, bottom 8, near 16 and
    // far 32. A point exactly on a plane is inside and sets none.
    EXPECT_EQ(fm.outcode(Vec3(0, 0, 100.01f)), 32);
    EXPECT_EQ(fm.outcode(Vec3(0, 0, 0.5f)), 16);
    EXPECT_EQ(fm.outcode(Vec3(-1000, 0, 150)), 1 | 32);
    EXPECT_EQ(fm.outcode(Vec3(0, 1000, 50)), 4);
    EXPECT_EQ(fm.outcode(Vec3(0, -1000, 50)), 8);
    EXPECT_EQ(fm.outcode(Vec3(1000, 0, 50)), 2);

    bool fully = true;
    // The sphere ends exactly at z = 100, and contact with a plane is enough to lose "fully
    // inside".
    EXPECT_TRUE(fm.classifySphere(Vec3(0, 0, 98), 2.0f, fully)); // touching the far plane from inside
    EXPECT_FALSE(fully);
    EXPECT_TRUE(fm.classifySphere(Vec3(0, 0, 50), 2.0f, fully));
    EXPECT_TRUE(fully);
    EXPECT_FALSE(fm.classifySphere(Vec3(0, 0, 103), 2.0f, fully));
    EXPECT_TRUE(fm.containsSphere(Vec3(0, 0, 101.5f), 2.0f));
    // Plane values are positive outside: z = 103 is 3 beyond the far distance of 100.
    EXPECT_FLOAT_EQ(fm.planeValue(Frustum::Far, Vec3(0, 0, 103)), 3.0f);

    // Spread across the near plane but all left of the left plane.
    BoxCorners left;
    const AABB box(Vec3(-500, -1, -5), Vec3(-400, 1, 5));
    box.getCorners(left);
    // A box is rejected when all eight of its corners lie outside one and the same plane, here the
    // left one.
    EXPECT_FALSE(fm.intersectsCorners(left));
    // Spread across the near plane in front of the eye.
    BoxCorners across;
    AABB(Vec3(-1, -1, -5), Vec3(1, 1, 5)).getCorners(across);
    EXPECT_TRUE(fm.intersectsCorners(across));
    // Corners outside different planes, the box itself straddling the view.
    BoxCorners big;
    AABB(Vec3(-1000, -1000, 10), Vec3(1000, 1000, 20)).getCorners(big);
    // None of these corners is inside, but no single plane has all of them on its outer side, so
    // the box is kept.
    EXPECT_TRUE(fm.intersectsCorners(big));
}

TEST(FrustumBuild, RebuildsFromStoredParameters)
{
    Frustum fm;
    fm.setPerspective(1.0f, 1.0f, 1.0f, 50.0f, Mat4::identity());
    EXPECT_FALSE(fm.containsPoint(Vec3(0, 0, 60)));
    EXPECT_EQ(fm.setFar(70.0f), kOk);
    EXPECT_TRUE(fm.containsPoint(Vec3(0, 0, 60)));
    // Changing one parameter rebuilds the frustum from the stored others. The far distance of 70
    // survives the move, so the view now covers z from 101 to 170.
    EXPECT_EQ(fm.setTransform(placed(0, 0, 0, Vec3(0, 0, 100))), kOk);
    EXPECT_FALSE(fm.containsPoint(Vec3(0, 0, 60)));
    EXPECT_TRUE(fm.containsPoint(Vec3(0, 0, 160)));
    EXPECT_FALSE(fm.containsPoint(Vec3(20, 0, 130)));
    EXPECT_EQ(fm.setFov(2.5f), kOk);
    // The point lies 30 in front of the eye. Half the old angle gives a half width of 30 *
    // tan(0.5), about 16, which is less than 20; the new angle gives about 90.
    EXPECT_TRUE(fm.containsPoint(Vec3(20, 0, 130)));

    Frustum copy;
    copy = fm;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(copy.getPlane(i).x, fm.getPlane(i).x);
        EXPECT_EQ(copy.getPlane(i).w, fm.getPlane(i).w);
    }
    EXPECT_TRUE(copy.getCentre() == fm.getCentre());
    const Frustum constructed(fm);
    EXPECT_EQ(constructed.getFar(), 70.0f);
    EXPECT_TRUE(constructed.getCorner(7) == fm.getCorner(7));
}

TEST(FrustumBuild, OwnSpaceCornersOfEitherKind)
{
    Frustum fm;
    fm.setPerspective(1.0f, 1.0f, 1.0f, 10.0f, placed(0, 0, 0, Vec3(5, 5, 5)));
    const float t = std::tan(0.5f);
    // Corner 0 is the near one at the upper left and corner 7 the far one at the lower right.
    // Local corners ignore the placement, and the perspective ones grow in proportion to the
    // distance.
    EXPECT_TRUE(fm.getLocalCorner(0) == Vec3(-t, t, 1));
    EXPECT_TRUE(fm.getLocalCorner(7) == Vec3(10 * t, -10 * t, 10));
    EXPECT_NEAR(distance(fm.getCorner(0), Vec3(5 - t, 5 + t, 6)), 0.0f, 1e-5f);

    fm.setOrthographic(4.0f, 2.0f, 1.0f, 10.0f, placed(0, 0, 0, Vec3(5, 5, 5)));
    // Rebuilding the same object as orthographic replaces the perspective shape: half of 4 by 2 at
    // both the near and the far distance.
    EXPECT_TRUE(fm.getLocalCorner(0) == Vec3(-2, 1, 1));
    EXPECT_TRUE(fm.getLocalCorner(7) == Vec3(2, -1, 10));
}

TEST(FrustumBuild, DegenerateParametersContainNothing)
{
    Frustum fm;
    EXPECT_FALSE(fm.containsPoint(Vec3())) << "a frustum never built";
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float fov, aspect, nearDistance, farDistance;
    } cases[] = {{1.0f, 0.0f, 1, 10}, {1.0f, 1.0f, 1, inf}, {std::nanf(""), 1.0f, 1, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(fm.setPerspective(c.fov, c.aspect, c.nearDistance, c.farDistance, Mat4::identity()),
                  kErrDegenerateBasis);
        EXPECT_FALSE(fm.containsPoint(Vec3(0, 0, 5)));
        // Even a sphere this large must be refused, so the failed state can't rest on an ordinary
        // distance comparison with planes near the origin.
        EXPECT_FALSE(fm.containsSphere(Vec3(0, 0, 5), 1e30f));
        bool fully = true;
        EXPECT_FALSE(fm.classifySphere(Vec3(0, 0, 5), 1e30f, fully));
        BoxCorners corners;
        AABB(Vec3(-1, -1, 2), Vec3(1, 1, 3)).getCorners(corners);
        EXPECT_FALSE(fm.intersectsCorners(corners));
        // After a failed build the radius and corners must still be finite numbers, so that NaN or
        // infinity doesn't spread into later calculations.
        EXPECT_TRUE(std::isfinite(fm.getRadius()));
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::isfinite(fm.getCorner(i).x + fm.getCorner(i).y + fm.getCorner(i).z));
    }
    EXPECT_EQ(fm.setPerspective(1.0f, 1.0f, 1, 10, Mat4::identity()), kOk); // and recovers
    EXPECT_TRUE(fm.containsPoint(Vec3(0, 0, 5)));
}

} // namespace
