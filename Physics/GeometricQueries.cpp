/*
 * Contact tests between points, segments, spheres, capsules and triangles, without shared state.
 * The tests that return bool write their outputs only when they return true. Face contacts come
 * from crossing the triangle's plane and checking sides in a 2D projection; edge contacts treat an
 * edge as the axis of a capsule and find where a path enters or leaves it. segmentSegmentDistance
 * supports the capsule tests, and segmentCapsule in turn supports both triangle edge tests.
 */
#include "Physics/GeometricQueries.h"

#include <cmath>

namespace physics {

namespace {

// Compared with the determinant in segmentSegmentDistance, which falls with the lengths of the
// segments as well as with the angle between them.
constexpr float kParallelDet = 0.001f;
// Above this cosine the sideways part of the direction is too small to divide by, so
// segmentCapsule tries just the end spheres.
constexpr float kNearParallelCos = 0.9999999f;

// The two coordinates kept when the triangle is projected: Y is dropped for
// flat faces, X for faces facing mostly along X or Y, else Z.
void projectionAxes(const Vec3& n, int& a, int& b)
{
    // For a unit normal the dropped component is at least 0.3 in size in all three cases, so the
    // projected triangle cannot collapse to a line unless the triangle itself does.
    if (std::fabs(n.y) >= 0.7f) {
        a = 0;
        b = 2;
    } else if (std::fabs(n.z) <= 0.3f) {
        a = 1;
        b = 2;
    } else {
        a = 0;
        b = 1;
    }
}

// Positive or negative by the side of the line from .. to on which p lies. The sign also depends
// on the winding and the dropped axis, so callers compare signs or correct them.
float cross2(const Vec3& from, const Vec3& to, const Vec3& p, int a, int b)
{
    return (math::axisComponent(to, a) - math::axisComponent(from, a)) * (math::axisComponent(p, b) - math::axisComponent(from, b)) -
           (math::axisComponent(to, b) - math::axisComponent(from, b)) * (math::axisComponent(p, a) - math::axisComponent(from, a));
}

// The fallback covers a contact right on an edge or corner, where there is no direction to
// normalize.
Vec3 unitOr(const Vec3& v, const Vec3& fallback)
{
    const float len = v.length();
    return len > 0.0f ? v * (1.0f / len) : fallback;
}

Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 e = b - a;
    const float ee = Vec3::dot(e, e);
    if (ee <= 0.0f)
        return a;
    return a + e * math::clamp01(Vec3::dot(p - a, e) / ee);
}

// The cross product runs from the second edge to the first: corners (0,0,0), (1,0,0), (0,0,1) give
// a normal along +Y. Swapping the operands would turn it over.
Vec3 triangleNormal(const Vec3 (&tri)[3])
{
    Vec3 n = Vec3::cross(tri[2] - tri[1], tri[1] - tri[0]);
    n.normalize();
    return n;
}

// Roots of a t^2 + b t + c = 0 in ascending order; the count of real roots.
int solveQuadratic(float a, float b, float c, float& r0, float& r1)
{
    if (std::fabs(a) < kGeomEpsilon)
        return 0;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    r0 = (-b - root) / (2.0f * a);
    r1 = (-b + root) / (2.0f * a);
    if (r0 > r1) {
        const float s = r0;
        r0 = r1;
        r1 = s;
    }
    return 2;
}

} // namespace

// u lies in the plane of z and the larger of x and y. For a unit n its length before scaling is
// then at least the square root of one half, so the division is sound even for an axis-aligned n.
// Pass normalized as true only for a unit vector.
void makeOrthonormalBasis(Vec3 n, bool normalized, Vec3& u, Vec3& v)
{
    if (!normalized)
        n.normalize();
    if (std::fabs(n.y) <= std::fabs(n.x)) {
        const float len = std::sqrt(n.x * n.x + n.z * n.z);
        u = Vec3(-n.z, 0.0f, n.x) / len;
    } else {
        const float len = std::sqrt(n.y * n.y + n.z * n.z);
        u = Vec3(0.0f, n.z, -n.y) / len;
    }
    v = Vec3::cross(n, u);
}

float pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b)
{
    Vec3 dir;
    return pointSegmentDistanceDir(p, a, b, dir);
}

// s is a length along the segment, not a fraction, until it is divided by len. dir points from p
// towards the segment.
float pointSegmentDistanceDir(const Vec3& p, const Vec3& a, const Vec3& b, Vec3& dir)
{
    const Vec3 e = b - a;
    const float len = e.length();
    const float s = len > 0.0f ? Vec3::dot(p - a, e) / len : 0.0f;
    Vec3 closest;
    if (s < 0.0f || len <= 0.0f)
        closest = a;
    else if (s > len)
        closest = b;
    else
        closest = a + e * (s / len);
    const Vec3 to = closest - p;
    const float dist = to.length();
    dir = dist > 0.0f ? to * (1.0f / dist) : Vec3();
    return dist;
}

float segmentSegmentDistance(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, float& s, float& t)
{
    const Vec3 d1 = a1 - a0;
    const Vec3 d2 = b1 - b0;
    const Vec3 r = a0 - b0;
    const float A = Vec3::dot(d1, d1);
    const float B = -Vec3::dot(d1, d2);
    const float C = Vec3::dot(d2, d2);
    const float D = Vec3::dot(d1, r);
    const float E = -Vec3::dot(d2, r);
    const float det = A * C - B * B;
    if (std::fabs(det) >= kParallelDet) {
        // The unconstrained minimum, then clamped: s first, t from it, s again.
        s = math::clamp01((B * E - C * D) / det);
        // Clamping s moves the best t. For a from (0,0,0) to (1,0,0) and b from (2,-1,0) to
        // (4,1,0) the lines cross at s = 3, t = 0.5; with s held at 1, t becomes 0. The C and A
        // checks keep zero-length segments from dividing by zero.
        t = C > 0.0f ? math::clamp01(-(E + s * B) / C) : 0.0f;
        s = A > 0.0f ? math::clamp01(-(D + t * B) / A) : 0.0f;
    } else {
        // Parallel (or degenerate): the best of the four end-point projections.
        float bestSq = 3.4028235e38f;
        auto consider = [&](float ss, float tt) {
            const Vec3 diff = (a0 + d1 * ss) - (b0 + d2 * tt);
            const float sq = Vec3::dot(diff, diff);
            if (sq < bestSq) {
                bestSq = sq;
                s = ss;
                t = tt;
            }
        };
        // Each call fixes one end of one segment and projects it on the other. On a tie the
        // earlier call wins, as consider compares strictly.
        consider(0.0f, C > 0.0f ? math::clamp01(Vec3::dot(a0 - b0, d2) / C) : 0.0f);
        consider(1.0f, C > 0.0f ? math::clamp01(Vec3::dot(a1 - b0, d2) / C) : 0.0f);
        consider(A > 0.0f ? math::clamp01(Vec3::dot(b0 - a0, d1) / A) : 0.0f, 0.0f);
        consider(A > 0.0f ? math::clamp01(Vec3::dot(b1 - a0, d1) / A) : 0.0f, 1.0f);
    }
    const Vec3 diff = (a0 + d1 * s) - (b0 + d2 * t);
    return std::sqrt(std::fabs(Vec3::dot(diff, diff)));
}

// n must be the triangle's unit normal for depth to be a distance. The segment has to start on or
// above the plane and end on or below it. Starting 3 above and ending 1 below, straight down,
// gives t = 3/4, depth -1 and back -1.
bool segmentTriangle(const Vec3& c0, const Vec3& c1, const Vec3& c2, const Vec3& n, const Vec3& start,
                     const Vec3& end, Vec3& hit, float& depth, float& back, bool acceptBackFace)
{
    const Vec3 d = end - start;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
        return false;
    // The negated comparisons here and below also reject NaN.
    const float de = Vec3::dot(end - c0, n);
    if (!(de <= 0.0f))
        return false;
    const float ds = Vec3::dot(start - c0, n);
    if (!(ds >= 0.0f))
        return false;
    const float dn = Vec3::dot(d, n);
    if (!acceptBackFace && dn >= 0.0f)
        return false;
    if (dn == 0.0f)
        return false; // lies in the plane
    const float t = -ds / dn;
    const Vec3 p = start + d * t;
    int a, b;
    projectionAxes(n, a, b);
    const float e1 = cross2(c0, c1, p, a, b);
    const float e2 = cross2(c1, c2, p, a, b);
    const float e3 = cross2(c2, c0, p, a, b);
    // Opposite signs reject the point, as the winding in the projection is not known. A value
    // within the tolerance rejects nothing, so a hit on an edge is kept.
    const float eps = kGeomEpsilon;
    if ((e1 < -eps && e2 > eps) || (e1 > eps && e2 < -eps))
        return false;
    if ((e1 < -eps && e3 > eps) || (e1 > eps && e3 < -eps))
        return false;
    hit = p;
    depth = de;
    back = (t - 1.0f) * d.length();
    return true;
}

// Moves the face out by the radius and tests the sphere's centre as a point, then moves the hit
// back on to the face. With radius 0.5 and the end centre 0.2 above the face, depth is -0.3. It
// covers the face area, not the rounding at edges and corners.
bool sweptPointTriangle(const Vec3 (&tri)[3], const Vec3& n, const Vec3& start, const Vec3& end, float radius,
                        Vec3& point, float& depth, float& back)
{
    const Vec3 shift = n * radius;
    Vec3 hit;
    if (!segmentTriangle(tri[0] + shift, tri[1] + shift, tri[2] + shift, n, start, end, hit, depth, back, false))
        return false;
    point = hit - shift;
    return true;
}

// Bit 1 stands for edge c2c0, bit 2 for c0c1 and bit 4 for c1c2, set when p is on the inner side;
// 7 means inside.
int pointInTriangleMask(const Vec3 (&tri)[3], const Vec3& n, const Vec3& p)
{
    int a, b;
    projectionAxes(n, a, b);
    int mask = 0;
    if (cross2(tri[2], tri[0], p, a, b) >= 0.0f)
        mask |= 1;
    if (cross2(tri[0], tri[1], p, a, b) >= 0.0f)
        mask |= 2;
    if (cross2(tri[1], tri[2], p, a, b) >= 0.0f)
        mask |= 4;
    const Vec3 centroid = (tri[0] + tri[1] + tri[2]) * (1.0f / 3.0f);
    // The centroid is on the inner side of all the edges, so one edge is enough to tell that the
    // winding is reversed and the bits must be flipped.
    if (cross2(tri[0], tri[1], centroid, a, b) < 0.0f)
        mask ^= 7;
    return mask;
}

// kind is 0 for the face, 1 for an edge, 2 for a corner. A set bit in edgeMask makes that edge
// report the face normal, and its bits follow the order of pointInTriangleMask.
bool sphereTriangle(const Vec3 (&tri)[3], const Vec3& n, int edgeMask, const Vec3& centre, float radius,
                    Vec3& point, Vec3& normal, float& depth, int& kind)
{
    const float h = Vec3::dot(centre - tri[0], n);
    if (!(std::fabs(h) <= radius))
        return false;
    const Vec3 projected = centre - n * h;
    const int mask = pointInTriangleMask(tri, n, projected);
    // Over the face area a centre below the plane still counts: h = -0.2 with radius 0.5 gives
    // depth -0.7.
    if (mask == 7) {
        point = projected;
        normal = n;
        depth = h - radius;
        kind = 0;
        return true;
    }
    // From below, edges and corners give no contact.
    if (h < 0.0f)
        return false;
    // Edges in bit order: c2c0, c0c1, c1c2.
    static const int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    const Vec3* beyond = nullptr;
    for (int e = 0; e < 3; ++e) {
        if (mask & (1 << e))
            continue;
        const Vec3& from = tri[kEdges[e][0]];
        const Vec3& to = tri[kEdges[e][1]];
        const Vec3 edge = to - from;
        const float len = edge.length();
        const float s = len > 0.0f ? Vec3::dot(centre - from, edge) / len : 0.0f;
        if (s < 0.0f || len <= 0.0f) {
            // A corner is just remembered here, so a later edge that the centre projects on to
            // takes precedence.
            beyond = &from;
            continue;
        }
        if (s > len) {
            beyond = &to;
            continue;
        }
        const Vec3 closest = from + edge * (s / len);
        const Vec3 away = centre - closest;
        const float dist = away.length();
        if (dist <= radius) {
            point = closest;
            normal = (edgeMask & (1 << e)) ? n : unitOr(away, n);
            depth = dist - radius;
            kind = 1;
            return true;
        }
    }
    if (!beyond)
        return false;
    const Vec3 away = centre - *beyond;
    const float dist = away.length();
    if (dist > radius)
        return false;
    point = *beyond;
    normal = unitOr(away, n);
    depth = dist - radius;
    kind = 2;
    return true;
}

// Finds where the segment crosses the capsule's surface, strictly between its ends, and returns
// how many crossings were stored. Side crossings are stored before those of the end spheres, so
// t[0] may be larger than t[1] and callers must not rely on the order.
int segmentCapsule(const Vec3& start, const Vec3& dir, const Vec3& axisStart, const Vec3& axisDir, float radius,
                   float (&t)[2], Vec3 (&points)[2])
{
    float s0, t0;
    if (segmentSegmentDistance(start, start + dir, axisStart, axisStart + axisDir, s0, t0) > radius)
        return 0;
    int count = 0;
    auto add = [&](float tt) {
        if (count < 2 && tt > 0.0f && tt < 1.0f) {
            t[count] = tt;
            points[count] = start + dir * tt;
            ++count;
        }
    };
    const float axisSq = Vec3::dot(axisDir, axisDir);
    const float dirSq = Vec3::dot(dir, dir);
    const Vec3 w = start - axisStart;
    auto axisParam = [&](float tt) { return axisSq > 0.0f ? Vec3::dot(w + dir * tt, axisDir) / axisSq : 0.0f; };
    // The side: only for a line not (nearly) parallel to the axis.
    if (axisSq > 0.0f && dirSq > 0.0f) {
        const float cosine = std::fabs(Vec3::dot(dir, axisDir)) / std::sqrt(axisSq * dirSq);
        if (cosine < kNearParallelCos) {
            // Taking out the part along the axis turns the side into a circle in the plane across
            // it; axisParam then discards roots beyond either end.
            const Vec3 dp = dir - axisDir * (Vec3::dot(dir, axisDir) / axisSq);
            const Vec3 wp = w - axisDir * (Vec3::dot(w, axisDir) / axisSq);
            float r0, r1;
            if (solveQuadratic(Vec3::dot(dp, dp), 2.0f * Vec3::dot(dp, wp), Vec3::dot(wp, wp) - radius * radius, r0,
                               r1)) {
                for (float root : {r0, r1}) {
                    const float u = axisParam(root);
                    if (u >= 0.0f && u <= 1.0f)
                        add(root);
                }
            }
        }
    }
    // The two end spheres, each on its own side of the axis.
    for (int cap = 0; cap < 2 && count < 2; ++cap) {
        const Vec3 centre = cap == 0 ? axisStart : axisStart + axisDir;
        const Vec3 wc = start - centre;
        float r0, r1;
        if (!solveQuadratic(dirSq, 2.0f * Vec3::dot(wc, dir), Vec3::dot(wc, wc) - radius * radius, r0, r1))
            continue;
        for (float root : {r0, r1}) {
            const float u = axisParam(root);
            // A sphere's root counts only past its own end of the axis, so the half buried in the
            // side adds no false crossing. An axis of no length leaves a plain sphere.
            if (axisSq <= 0.0f || (cap == 0 ? u < 0.0f : u > 1.0f))
                add(root);
        }
    }
    return count;
}

// Tests the path of the sphere's centre against a capsule around each edge and keeps the earliest
// crossing. dist is the remaining motion measured along the normal; depth is its full length,
// negated. A motion of length 2 with a hit at 0.25 gives depth -1.5.
bool sweptSphereTriangleEdges(const Vec3 (&tri)[3], const Vec3& start, const Vec3& end, float radius, Vec3& point,
                              Vec3& normal, float& dist, float& depth)
{
    const Vec3 motion = end - start;
    float best = 3.4028235e38f;
    int bestEdge = -1;
    for (int e = 0; e < 3; ++e) {
        float t[2];
        Vec3 pts[2];
        const int hits = segmentCapsule(start, motion, tri[e], tri[(e + 1) % 3] - tri[e], radius, t, pts);
        if (hits == 0)
            continue;
        float first = t[0];
        if (hits == 2 && t[1] < first)
            first = t[1];
        if (first < best) {
            best = first;
            bestEdge = e;
        }
    }
    if (bestEdge < 0)
        return false;
    const Vec3 hit = start + motion * best;
    point = closestOnSegment(hit, tri[bestEdge], tri[(bestEdge + 1) % 3]);
    normal = unitOr(hit - point, triangleNormal(tri));
    dist = Vec3::dot(end - hit, normal);
    depth = -(end - hit).length();
    return true;
}

// Here the roles are turned round: the capsule's own axis is cut against a capsule of the same
// radius around each edge. The normal returned does not point downwards.
bool capsuleTriangleEdges(const Vec3 (&tri)[3], const Vec3& start, const Vec3& end, float radius, Vec3& point,
                          Vec3& normal, float& depth)
{
    const Vec3 axis = end - start;
    float best = 3.4028235e38f;
    int bestEdge = -1;
    Vec3 bestPoint;
    for (int e = 0; e < 3; ++e) {
        float t[2];
        Vec3 pts[2];
        const int hits = segmentCapsule(start, axis, tri[e], tri[(e + 1) % 3] - tri[e], radius, t, pts);
        if (hits == 0)
            continue;
        // With two crossings, the middle of the stretch inside stands for the contact; with one,
        // the crossing itself.
        const float tt = hits == 2 ? 0.5f * (t[0] + t[1]) : t[0];
        if (tt < best) {
            best = tt;
            bestEdge = e;
            bestPoint = start + axis * tt;
        }
    }
    if (bestEdge < 0)
        return false;
    point = closestOnSegment(bestPoint, tri[bestEdge], tri[(bestEdge + 1) % 3]);
    const Vec3 away = bestPoint - point;
    normal = unitOr(away, triangleNormal(tri));
    depth = away.length() - radius;
    if (normal.y < 0.0f) {
        normal = -normal;
        depth += radius;
    }
    return true;
}

bool movingPointSphere(Vec3& hit, Vec3& normal, const Vec3& start, const Vec3& end, const Vec3& centre,
                       float radius)
{
    const Vec3 w = start - centre;
    const float c = Vec3::dot(w, w) - radius * radius;
    // A start inside or on the sphere gives no hit.
    if (c <= 0.0f)
        return false;
    const Vec3 d = end - start;
    const float a = Vec3::dot(d, d);
    const float b = 2.0f * Vec3::dot(w, d);
    const float disc = b * b - 4.0f * a * c;
    if (!(disc > 0.0f) || a <= 0.0f)
        return false;
    const float root = std::sqrt(disc);
    // With c above zero, root is smaller than the size of b, so a point moving away gets a
    // negative t and fails the range check. Starting 5 from the centre of a unit sphere and moving
    // 8 straight at it gives t = (80 - 16) / 128 = 0.5.
    const float t = Vec3::dot(w, d) < 0.0f ? (-b - root) / (2.0f * a) : (root - b) / (2.0f * a);
    if (!(t >= 0.0f && t < 1.0f))
        return false;
    hit = start + d * t;
    // The normal is the reversed direction of travel, not the sphere's surface normal.
    normal = -d;
    normal.normalize();
    return true;
}

// Both capsules have the same radius. The normal points from b to a and the point lies on b's
// surface: axes 0.8 apart with radius 0.5 give depth -0.2.
bool segmentCapsuleContact(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, float radius,
                           Vec3& point, Vec3& normal, float& depth)
{
    float s, t;
    const float dist = segmentSegmentDistance(a0, a1, b0, b1, s, t);
    // Axes that meet leave no direction for a normal, and dividing by dist would fail, so they
    // report no contact.
    if (dist < kGeomEpsilon || dist > 2.0f * radius)
        return false;
    const Vec3 pa = a0 + (a1 - a0) * s;
    const Vec3 pb = b0 + (b1 - b0) * t;
    normal = (pa - pb) * (1.0f / dist);
    point = pb + normal * radius;
    depth = dist - 2.0f * radius;
    return true;
}

} // namespace physics
