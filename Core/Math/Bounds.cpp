/*
 * Answers overlap, containment and ray questions for boxes, spheres, triangles, planes and a view
 * volume, all under one sign rule: a positive plane value means outside. The box keeps only its
 * two corners as truth and derives centre, size and radii lazily, so changes to the corners must
 * mark that cache stale. The view volume works the other way: changing a parameter rebuilds its
 * planes, corners, bounding box and sphere at once through the three-plane and plane-transform
 * helpers. The volume queries then read just the finished planes. Touching counts as overlap in
 * most of the box tests, and the volume's sphere and corner tests may accept something slightly
 * outside, near an edge.
 */
#include "Core/Math/Bounds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace math {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float component(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Works per axis, so the result can mix coordinates of both points. When the comparison fails, as
// for equal values or a NaN, b's coordinate is taken.
Vec3 componentMin(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

Vec3 componentMax(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Adds up the squared overshoot on each axis; an axis on which p lies between min and max adds
// nothing, so a point inside gives 0. For a box from -1 to 1 and p = (5, 0, -2) the result is 16 +
// 1 = 17. Callers compare it with a squared radius, which avoids a square root.
float squaredDistanceToBox(const Vec3& p, const Vec3& min, const Vec3& max)
{
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float v = component(p, i);
        const float lo = component(min, i);
        const float hi = component(max, i);
        if (v < lo)
            d += (v - lo) * (v - lo);
        else if (v > hi)
            d += (v - hi) * (v - hi);
    }
    return d;
}

float planeValueOf(const Vec4& plane, const Vec3& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool isFinite(const Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

// One slab of the slab test: the parameter interval in which the line lies
// between lo and hi on one axis. A zero direction component gives an
// infinite reciprocal; a line running along the slab's boundary counts as
// inside the slab.
void slab(float origin, float direction, float lo, float hi, float& tEnter, float& tExit)
{
    // A zero direction relies on IEEE division giving infinity. Strictly between lo and hi the
    // interval is then minus to plus infinity; outside, both ends get the same infinity, which the
    // caller's comparisons reject. With origin 0, direction 2 and a slab from 4 to 6, the interval
    // is 2 to 3.
    const float inv = 1.0f / direction;
    if (inv >= 0.0f) {
        tEnter = inv * (lo - origin);
        tExit = inv * (hi - origin);
    } else {
        tEnter = inv * (hi - origin);
        tExit = inv * (lo - origin);
    }
    // Zero times infinity is NaN, which arises when the origin lies exactly on lo or hi. Left
    // alone, it would make every later comparison in the caller false, so it is replaced by the
    // open end of the interval.
    if (direction == 0.0f) {
        if (std::isnan(tEnter))
            tEnter = -kInfinity;
        if (std::isnan(tExit))
            tExit = kInfinity;
    }
}

} // namespace

// ---------------------------------------------------------------- BoxCorners

void BoxCorners::transform(const Mat4& m)
{
    for (Vec3& c : corners)
        m.transformPoint(c, c);
}

// ---------------------------------------------------------------- AABB

AABB::AABB(const Vec3& min, const Vec3& max) : m_min(min), m_max(max) {}

// Neither ordering nor size is checked here; the flag makes the next getter recompute from the new
// corners.
void AABB::set(const Vec3& min, const Vec3& max)
{
    m_min = min;
    m_max = max;
    m_outOfDate = true;
}

Vec3 AABB::getCorner(int i) const
{
    if (i < 0 || i > 7)
        return Vec3();
    // Index 5 is binary 101, which gives max.x, min.y, max.z.
    return Vec3((i & 4) ? m_max.x : m_min.x, (i & 2) ? m_max.y : m_min.y, (i & 1) ? m_max.z : m_min.z);
}

void AABB::getCorners(BoxCorners& out) const
{
    for (int i = 0; i < 8; ++i)
        out.corners[i] = getCorner(i);
}

// Runs from const getters and writes mutable fields, so a box read by several threads must be
// refreshed before it is shared. Squared distances are compared and only the two winners get a
// square root. A box from (0, 0, 0) to (2, 4, 4) has centre (1, 2, 2), radius 6 about the origin
// and 3 about the centre.
void AABB::updateDerived() const
{
    m_centre = (m_min + m_max) * 0.5f;
    m_size = m_max - m_min;
    float farOrigin = 0.0f;
    float farCentre = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 c = getCorner(i);
        const float o = c.lengthSquared();
        const float d = distanceSquared(c, m_centre);
        if (o > farOrigin)
            farOrigin = o;
        if (d > farCentre)
            farCentre = d;
    }
    m_radiusOrigin = std::sqrt(farOrigin);
    m_radiusCentre = std::sqrt(farCentre);
    // Cleared last, once all five cached values agree with the corners.
    m_outOfDate = false;
}

float AABB::getSizeX() const { return getSize().x; }

const Vec3& AABB::getSize() const
{
    if (m_outOfDate)
        updateDerived();
    return m_size;
}

const Vec3& AABB::getCentre() const
{
    if (m_outOfDate)
        updateDerived();
    return m_centre;
}

float AABB::getRadiusAboutOrigin() const
{
    if (m_outOfDate)
        updateDerived();
    return m_radiusOrigin;
}

float AABB::getRadiusAboutCentre() const
{
    if (m_outOfDate)
        updateDerived();
    return m_radiusCentre;
}

// Ties go to the lower axis: sizes (2, 5, 5) give 1 and a cube gives 0.
int AABB::getLongestAxis() const
{
    const Vec3& s = getSize();
    if (s.y > s.x)
        return s.y < s.z ? 2 : 1;
    return s.z > s.x ? 2 : 0;
}

bool AABB::contains(const Vec3& p) const
{
    return p.x >= m_min.x && p.x <= m_max.x && p.y >= m_min.y && p.y <= m_max.y && p.z >= m_min.z &&
           p.z <= m_max.z;
}

// Can only grow the box, so its present corners stay part of the result. To enclose a fresh set of
// points, call set with the first of them and then add the rest, as Frustum::build does.
void AABB::addPoint(const Vec3& p)
{
    m_min = componentMin(m_min, p);
    m_max = componentMax(m_max, p);
    m_outOfDate = true;
}

// The eight corners may be in any arrangement, for instance after BoxCorners::transform has
// rotated them, so their extremes are searched for instead of being read from fixed indices.
void AABB::addBounds(const BoxCorners& corners)
{
    Vec3 lo = corners.corners[0];
    Vec3 hi = corners.corners[0];
    for (int i = 1; i < 8; ++i) {
        lo = componentMin(lo, corners.corners[i]);
        hi = componentMax(hi, corners.corners[i]);
    }
    addPoint(lo);
    addPoint(hi);
}

bool AABB::intersectsSphere(const Vec3& centre, float radius) const
{
    return squaredDistanceToBox(centre, m_min, m_max) <= radius * radius;
}

// ---------------------------------------------------------------- free tests

bool sphereIntersectsBox(const Vec3& centre, const Vec3& min, float radius, const Vec3& max)
{
    return squaredDistanceToBox(centre, min, max) <= radius * radius;
}

bool pointInOrientedBox(const AABB& box, const Vec3& point, float tolerance, const Vec3& origin,
                        const Mat4& rotation)
{
    Vec3 local;
    // The matrix must lead from world space into the box's space, the opposite direction to the
    // placing matrices that orientedBoxesOverlap takes.
    rotation.rotateVector(point - origin, local);
    const Vec3& lo = box.getMin();
    const Vec3& hi = box.getMax();
    for (int i = 0; i < 3; ++i) {
        const float v = component(local, i);
        if (v < component(lo, i) - tolerance || v > component(hi, i) + tolerance)
            return false;
    }
    return true;
}

// Looks for an axis on which the two projected boxes are apart: three face axes of A, three of B,
// then nine edge cross products. One such axis proves separation. Rows of both matrices serve as
// unit axes, so scaling in a matrix would break the radii, which come from the unscaled box sizes.
bool orientedBoxesOverlap(const AABB& boxA, const Mat4& matrixA, const AABB& boxB, const Mat4& matrixB)
{
    const Vec3 halfA = boxA.getSize() * 0.5f;
    const Vec3 halfB = boxB.getSize() * 0.5f;
    Vec3 centreA, centreB;
    matrixA.transformPoint(boxA.getCentre(), centreA);
    matrixB.transformPoint(boxB.getCentre(), centreB);
    const float ea[3] = {halfA.x, halfA.y, halfA.z};
    const float eb[3] = {halfB.x, halfB.y, halfB.z};

    // B's axes and the centre offset in A's axes.
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cosine of the angle between A's axis i and B's axis j. Every later projection is
            // built from this table, so no further world-space work is needed.
            r[i][j] = Vec3::dot(matrixA.getRow(i), matrixB.getRow(j));
            absR[i][j] = std::fabs(r[i][j]);
        }
    const Vec3 offset = centreB - centreA;
    const float t[3] = {Vec3::dot(offset, matrixA.getRow(0)), Vec3::dot(offset, matrixA.getRow(1)),
                        Vec3::dot(offset, matrixA.getRow(2))};

    // A's own axes: A reaches ea[i], B reaches rb. Two aligned boxes of half size 1 with centres 3
    // apart in x are separated at once, as 3 > 1 + 1.
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        // The centre offset, held in A's axes, projected onto B's axis j through column j of r.
        const float d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(d) > ra + eb[j])
            return false;
    }

    // With two axes nearly parallel their cross products say nothing.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (absR[i][j] > 0.999999f)
                return true;

    // The axis is A's axis i crossed with B's axis j, written out in A's frame, so the component
    // along i is zero and just i1 and i2 appear. It is not normalised: its length scales d, ra and
    // rb alike and so does not affect the comparison.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(d) > ra + rb)
                return false;
        }
    }
    return true;
}

// Intersects the three slab intervals, keeping the latest entry and the earliest exit, and stops
// as soon as they no longer overlap. A line that meets the box outside t = 0 to 1 still writes
// tEnter and tExit although the result is false. A segment starting inside returns true with a
// negative tEnter.
bool rayIntersectsBox(const Vec3& origin, const Vec3& direction, const Vec3& min, const Vec3& max,
                      float& tEnter, float& tExit)
{
    float enter, exit;
    slab(origin.x, direction.x, min.x, max.x, enter, exit);
    for (int axis = 1; axis < 3; ++axis) {
        float e, x;
        slab(component(origin, axis), component(direction, axis), component(min, axis), component(max, axis), e, x);
        if (enter > x || e > exit)
            return false;
        if (e > enter)
            enter = e;
        if (x < exit)
            exit = x;
    }
    tEnter = enter;
    tExit = exit;
    return enter <= 1.0f && exit >= 0.0f;
}

bool intersectSegmentWithBox(const Vec3& origin, const Vec3& direction, float radius, const Vec3& min,
                             const Vec3& max, float& tEnter, float& tExit)
{
    // The widened box keeps square corners, so for a moving sphere this is a generous test. With
    // radius 1 and a box from -1 to 1, the point (1.9, 1.9, 1.9) counts as a hit though it is
    // about 1.56 from the corner.
    const Vec3 grow(radius, radius, radius);
    return rayIntersectsBox(origin, direction, min - grow, max + grow, tEnter, tExit);
}

// Picks the box corner lying furthest against the normal and the one furthest along it. If the
// first is already on the positive side, or the second still on the negative side, the whole box
// is on one side. With normal (0, 0, 1), d = -3 and half extents of 2, the second value is 2 - 3 =
// -1, so there is no overlap. A zero normal component may take either sign, since it contributes
// nothing.
bool planeOverlapsBox(const Vec3& normal, float d, const Vec3& halfExtents)
{
    Vec3 vmin, vmax;
    for (int i = 0; i < 3; ++i) {
        const float n = component(normal, i);
        const float e = component(halfExtents, i);
        float& lo = i == 0 ? vmin.x : (i == 1 ? vmin.y : vmin.z);
        float& hi = i == 0 ? vmax.x : (i == 1 ? vmax.y : vmax.z);
        if (n > 0.0f) {
            lo = -e;
            hi = e;
        } else {
            lo = e;
            hi = -e;
        }
    }
    if (Vec3::dot(normal, vmin) + d > 0.0f)
        return false;
    if (Vec3::dot(normal, vmax) + d < 0.0f)
        return false;
    return true;
}

// Separating-axis test over thirteen axes, done relative to the box centre so that the box
// projects to the symmetric interval from -rad to rad. The result is true only when none of them
// separates the two.
bool triangleOverlapsBox(const Vec3& centre, const Vec3& halfExtents, const Vec3& v0, const Vec3& v1,
                         const Vec3& v2)
{
    const Vec3 v[3] = {v0 - centre, v1 - centre, v2 - centre};
    const Vec3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    static const Vec3 kAxes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};

    // The nine axes box axis x triangle edge.
    for (const Vec3& edge : edges) {
        for (const Vec3& boxAxis : kAxes) {
            // An edge parallel to the box axis gives a zero vector; all projections and rad are
            // then 0, so the axis separates nothing and needs no special case.
            const Vec3 a = Vec3::cross(boxAxis, edge);
            const float p0 = Vec3::dot(a, v[0]);
            const float p1 = Vec3::dot(a, v[1]);
            const float p2 = Vec3::dot(a, v[2]);
            const float lo = floatMin(p0, floatMin(p1, p2));
            const float hi = floatMax(p0, floatMax(p1, p2));
            const float rad = halfExtents.x * std::fabs(a.x) + halfExtents.y * std::fabs(a.y) +
                              halfExtents.z * std::fabs(a.z);
            if (lo > rad || hi < -rad)
                return false;
        }
    }

    // The three box axes.
    for (int i = 0; i < 3; ++i) {
        const float p0 = component(v[0], i), p1 = component(v[1], i), p2 = component(v[2], i);
        const float lo = floatMin(p0, floatMin(p1, p2));
        const float hi = floatMax(p0, floatMax(p1, p2));
        const float e = component(halfExtents, i);
        if (lo > e || hi < -e)
            return false;
    }

    // The triangle's plane.
    const Vec3 normal = Vec3::cross(edges[0], edges[1]);
    const float d = -Vec3::dot(normal, v[0]);
    // A triangle collapsed to a line or point has a zero normal and d = 0, which passes here,
    // leaving the verdict to the twelve axes tested before.
    return planeOverlapsBox(normal, d, halfExtents);
}

bool triangleOverlapsMinMaxBox(const Vec3& min, const Vec3& max, const Vec3& v0, const Vec3& v1,
                               const Vec3& v2)
{
    return triangleOverlapsBox((min + max) * 0.5f, (max - min) * 0.5f, v0, v1, v2);
}

// The line is unbounded both ways, so the hit may lie behind the point. The parallel check
// compares with the unnormalised direction, so a very short direction also counts as parallel; out
// is then left unchanged. For plane (1, 0, 0, -2), point (0, 0, 0) and direction (1, 0, 0), t is
// -2 and out is (2, 0, 0).
bool intersectLineWithPlane(const Vec4& plane, const Vec3& point, const Vec3& direction, Vec3& out)
{
    const Vec3 n(plane.x, plane.y, plane.z);
    const float nd = Vec3::dot(n, direction);
    if (std::fabs(nd) < kEpsilon)
        return false;
    const float t = (Vec3::dot(n, point) + plane.w) / nd;
    out = point - t * direction;
    return true;
}

// Treats each pair of opposite faces as an entry and an exit plane, then keeps the furthest entry
// and the nearest exit. For a box from -1 to 1 under the identity and a ray from (-5, 0, 0) along
// +x, the y and z pairs are parallel and contain the origin, while the x pair gives entry 4 and
// exit 6: point (-1, 0, 0), normal (-1, 0, 0). Outputs are written only on success.
bool rayEntersOrientedBox(const AABB& box, const Mat4& matrix, const Vec3& origin, const Vec3& direction,
                          Vec3& point, Vec3& normal)
{
    Vec3 lo, hi;
    matrix.transformPoint(box.getMin(), lo);
    matrix.transformPoint(box.getMax(), hi);

    bool haveEntry = false;
    float entryDistance = 0.0f;
    Vec3 entryPoint, entryNormal;
    float exitDistance = kInfinity;

    for (int row = 2; row >= 0; --row) {
        const Vec3 axis = matrix.getRow(row);
        // Both planes have outward normals, so an origin between the faces has a negative value
        // for each. One transformed corner per plane is enough, because three max faces meet at hi
        // and three min faces at lo.
        const Vec4 maxFace(axis.x, axis.y, axis.z, -Vec3::dot(axis, hi));
        const Vec4 minFace(-axis.x, -axis.y, -axis.z, Vec3::dot(axis, lo));
        Vec3 maxHit, minHit;
        const bool crossesMax = intersectLineWithPlane(maxFace, origin, direction, maxHit);
        const bool crossesMin = intersectLineWithPlane(minFace, origin, direction, minHit);
        if (!crossesMax || !crossesMin) {
            // Running along this pair of faces: the origin must lie between them.
            if (!(planeValueOf(maxFace, origin) < 0.0f && planeValueOf(minFace, origin) < 0.0f))
                return false;
            continue;
        }

        const bool exitIsMax = Vec3::dot(direction, axis) >= 0.0f;
        const Vec4& entryFace = exitIsMax ? minFace : maxFace;
        const Vec3& entryHit = exitIsMax ? minHit : maxHit;
        const Vec3& exitHit = exitIsMax ? maxHit : minHit;
        const bool entryBehind = Vec3::dot(direction, entryHit - origin) < 0.0f;
        const bool exitBehind = Vec3::dot(direction, exitHit - origin) < 0.0f;
        // Both faces of a pair behind the origin mean the ray is moving away from the box.
        if (entryBehind && exitBehind)
            return false;
        // Distances along the ray: a hit behind the origin counts as negative,
        // so an origin between the faces never hides the exit face.
        const float toEntry = distance(origin, entryHit) * (entryBehind ? -1.0f : 1.0f);
        const float toExit = distance(origin, exitHit) * (exitBehind ? -1.0f : 1.0f);

        if (toExit < toEntry) {
            if (!(planeValueOf(entryFace, origin) < 0.0f))
                return false;
            continue;
        }
        // Entries behind the origin are not recorded, so a ray starting strictly inside ends with
        // haveEntry false.
        if (!entryBehind && (!haveEntry || toEntry > entryDistance)) {
            haveEntry = true;
            entryDistance = toEntry;
            entryPoint = entryHit;
            entryNormal = Vec3(entryFace.x, entryFace.y, entryFace.z);
        }
        if (!exitBehind && toExit < exitDistance)
            exitDistance = toExit;
    }

    // The strict comparison rejects a ray that merely grazes an edge, where entry and exit
    // coincide.
    if (haveEntry && entryDistance < exitDistance) {
        point = entryPoint;
        normal = entryNormal;
        return true;
    }
    return false;
}

bool rayEntersBox(const AABB& box, const Vec3& origin, const Vec3& direction, Vec3& point, Vec3& normal)
{
    return rayEntersOrientedBox(box, Mat4::identity(), origin, direction, point, normal);
}

// Solves the three plane equations by Cramer's rule, with det as the triple product of the
// normals. Planes (1, 0, 0, -2), (0, 1, 0, -3) and (0, 0, 1, -4) have det 1 and meet at (2, 3, 4).
// The finite check also catches a tiny non-zero det that makes the quotient overflow, and NaN
// inputs.
int intersectThreePlanes(const Vec4& a, const Vec4& b, const Vec4& c, Vec3& out)
{
    const Vec3 na(a.x, a.y, a.z), nb(b.x, b.y, b.z), nc(c.x, c.y, c.z);
    const Vec3 bc = Vec3::cross(nb, nc);
    const Vec3 ca = Vec3::cross(nc, na);
    const Vec3 ab = Vec3::cross(na, nb);
    const float det = Vec3::dot(na, bc);
    const Vec3 p = (bc * -a.w + ca * -b.w + ab * -c.w) / det;
    if (det == 0.0f || !isFinite(p)) {
        out = Vec3();
        return kErrDegenerateBasis;
    }
    out = p;
    return kOk;
}

Vec4 transformPlane(const Vec4& plane, const Mat4& m)
{
    const Vec3 n(plane.x, plane.y, plane.z);
    Vec3 rotated, onPlane;
    m.rotateVector(n, rotated);
    // n * -w lies on the plane only when n has unit length, which callers must ensure. Plane (0,
    // 0, 1, -10) moved by 5 along z carries (0, 0, 10) to (0, 0, 15) and gets w = -15.
    m.transformPoint(n * -plane.w, onPlane);
    return Vec4(rotated.x, rotated.y, rotated.z, -Vec3::dot(rotated, onPlane));
}

// ---------------------------------------------------------------- Frustum

namespace {

// Planes meeting at each corner.
constexpr int kCornerPlanes[8][3] = {{0, 2, 4}, {0, 3, 4}, {1, 2, 4}, {1, 3, 4},
                                     {0, 2, 5}, {0, 3, 5}, {1, 2, 5}, {1, 3, 5}};

// w is passed through without scaling, which is consistent because the callers give 0: perspective
// side planes pass through the apex.
Vec4 unitPlane(float x, float y, float z, float w)
{
    Vec3 n(x, y, z);
    n.normalize();
    return Vec4(n.x, n.y, n.z, w);
}

} // namespace

Frustum::Frustum(const Frustum& other) { *this = other; }

// Copies the parameters alone and derives the rest again through rebuild. A new parameter field
// has to be added here too, or a copy would be built from its own old value.
Frustum& Frustum::operator=(const Frustum& other)
{
    if (this == &other)
        return *this;
    m_kind = other.m_kind;
    m_fov = other.m_fov;
    m_aspect = other.m_aspect;
    m_width = other.m_width;
    m_height = other.m_height;
    m_near = other.m_near;
    m_far = other.m_far;
    m_transform = other.m_transform;
    rebuild();
    return *this;
}

int Frustum::setPerspective(float fov, float aspect, float nearDistance, float farDistance, const Mat4& transform)
{
    m_kind = Perspective;
    m_fov = fov;
    m_aspect = aspect;
    m_near = nearDistance;
    m_far = farDistance;
    m_transform = transform;
    return rebuild();
}

int Frustum::setOrthographic(float width, float height, float nearDistance, float farDistance,
                             const Mat4& transform)
{
    m_kind = Orthographic;
    m_width = width;
    m_height = height;
    m_near = nearDistance;
    m_far = farDistance;
    m_transform = transform;
    return rebuild();
}

int Frustum::setTransform(const Mat4& transform)
{
    m_transform = transform;
    return rebuild();
}

// Takes effect only in the perspective kind; an orthographic rebuild does not read the angle.
int Frustum::setFov(float fov)
{
    m_fov = fov;
    return rebuild();
}

int Frustum::setFar(float farDistance)
{
    m_far = farDistance;
    return rebuild();
}

// Expresses the planes in the frustum's own space, indexed by the Plane enum, which the corner
// table depends on. The perspective half-angles, in radians, are fov / 2 vertically and that
// divided by the aspect horizontally: fov 1 and aspect 2 give 0.5 and 0.25.
int Frustum::rebuild()
{
    Vec4 local[6];
    if (m_kind == Orthographic) {
        local[Left] = Vec4(-1, 0, 0, -m_width / 2.0f);
        local[Right] = Vec4(1, 0, 0, -m_width / 2.0f);
        local[Top] = Vec4(0, 1, 0, -m_height / 2.0f);
        local[Bottom] = Vec4(0, -1, 0, -m_height / 2.0f);
    } else {
        const float h = (m_fov / 2.0f) / m_aspect;
        const float v = m_fov / 2.0f;
        local[Left] = unitPlane(-std::cos(h), 0.0f, -std::sin(h), 0.0f);
        local[Right] = unitPlane(std::cos(h), 0.0f, -std::sin(h), 0.0f);
        local[Top] = unitPlane(0.0f, std::cos(v), -std::sin(v), 0.0f);
        local[Bottom] = unitPlane(0.0f, -std::cos(v), -std::sin(v), 0.0f);
    }
    // The near value is near - z and the far value z - far, so a depth between the two is negative
    // for both.
    local[Near] = Vec4(0, 0, -1, m_near);
    local[Far] = Vec4(0, 0, 1, -m_far);
    return build(local);
}

// Goes from local corners to world planes, centre, world corners, bounds and radius, each stage
// using earlier ones. A failure is only noted until all planes and the centre are set, because
// makeEmpty keeps the centre if it is finite.
int Frustum::build(const Vec4 (&local)[6])
{
    bool ok = true;
    for (int i = 0; i < 8; ++i)
        if (intersectThreePlanes(local[kCornerPlanes[i][0]], local[kCornerPlanes[i][1]],
                                 local[kCornerPlanes[i][2]], m_localCorners[i]) != kOk)
            ok = false;

    for (int i = 0; i < 6; ++i) {
        m_planes[i] = transformPlane(local[i], m_transform);
        if (!isFinite(m_planes[i]))
            ok = false;
        const Vec4& p = m_planes[i];
        // Records the signs of the world normal: 1 for negative x, 2 for negative y, 4 for
        // negative z. A normal of (0, 0, -1) gives 4.
        m_cornerIndex[i] = (p.z < 0.0f ? 4 : 0) + (p.y < 0.0f ? 2 : 0) + (p.x < 0.0f ? 1 : 0);
    }

    m_transform.transformPoint(Vec3(0.0f, 0.0f, (m_near + m_far) / 2.0f), m_centre);
    if (!isFinite(m_centre))
        ok = false;

    for (int i = 0; i < 8; ++i)
        if (ok && intersectThreePlanes(m_planes[kCornerPlanes[i][0]], m_planes[kCornerPlanes[i][1]],
                                       m_planes[kCornerPlanes[i][2]], m_corners[i]) != kOk)
            ok = false;

    if (!ok) {
        makeEmpty();
        return kErrDegenerateBasis;
    }

    // Seeded with a real corner, since addPoint never shrinks the box and would otherwise keep the
    // previous extent.
    m_bounds.set(m_corners[0], m_corners[0]);
    for (int i = 1; i < 8; ++i)
        m_bounds.addPoint(m_corners[i]);

    float farthest = 0.0f;
    for (const Vec3& c : m_corners) {
        const float d = distanceSquared(m_centre, c);
        if (d > farthest)
            farthest = d;
    }
    m_radius = std::sqrt(farthest);
    // Finite corners can still be so far apart that their squared distance overflows to infinity.
    if (!std::isfinite(m_radius)) {
        makeEmpty();
        return kErrDegenerateBasis;
    }
    return kOk;
}

// Resets the derived state but not the parameters or transform, so a later setter call with usable
// values can restore the volume.
void Frustum::makeEmpty()
{
    if (!isFinite(m_centre))
        m_centre = Vec3();
    // Every point lies outside, by more than any sphere's radius.
    for (int i = 0; i < 6; ++i) {
        m_planes[i] = Vec4(0.0f, 0.0f, 0.0f, std::numeric_limits<float>::max());
        m_cornerIndex[i] = 0;
    }
    for (int i = 0; i < 8; ++i) {
        m_corners[i] = m_centre;
        m_localCorners[i] = Vec3();
    }
    m_bounds.set(m_centre, m_centre);
    m_radius = 0.0f;
}

float Frustum::planeValue(int plane, const Vec3& p) const { return planeValueOf(m_planes[plane], p); }

// Bit i is set when p is outside plane i, so 0 means inside or on the boundary. A point beyond
// left and far gives 1 + 32 = 33.
int Frustum::outcode(const Vec3& p) const
{
    int code = 0;
    for (int i = 0; i < 6; ++i)
        if (planeValueOf(m_planes[i], p) > 0.0f)
            code |= 1 << i;
    return code;
}

bool Frustum::containsPoint(const Vec3& p) const
{
    for (const Vec4& plane : m_planes)
        if (planeValueOf(plane, p) > 0.0f)
            return false;
    return true;
}

// True also for a sphere only partly inside: it fails just when the sphere lies wholly beyond one
// plane. Near an edge or corner a sphere can miss the volume without being beyond a single plane,
// and is then accepted. The radius is compared with plane values directly, which needs unit
// normals.
bool Frustum::containsSphere(const Vec3& centre, float radius) const
{
    for (const Vec4& plane : m_planes)
        if (planeValueOf(plane, centre) > radius)
            return false;
    return true;
}

bool Frustum::classifySphere(const Vec3& centre, float radius, bool& fullyInside) const
{
    bool inside = true;
    for (const Vec4& plane : m_planes) {
        const float v = planeValueOf(plane, centre);
        if (v > radius)
            return false;
        // Fully inside needs v + radius below zero for each plane. With radius 2, v = -5 gives -3
        // and stays inside, v = -1 gives 1 and straddles; touching the plane from within also
        // counts as not fully inside. fullyInside is left unwritten when the sphere is rejected.
        if (!std::signbit(v + radius))
            inside = false;
    }
    fullyInside = inside;
    return true;
}

// Rejects the box only if all eight corners are outside one common plane, whose bit survives every
// AND. A large box around the volume therefore passes although no corner is inside, and so may a
// box that just misses an edge. An emptied frustum gives 0x3F for each corner and is rejected.
bool Frustum::intersectsCorners(const BoxCorners& corners) const
{
    int shared = 0x3F;
    for (const Vec3& c : corners.corners) {
        shared &= outcode(c);
        if (shared == 0)
            return true;
    }
    return shared == 0;
}

} // namespace math
