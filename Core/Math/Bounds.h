#pragma once

// Bounding volumes, the view frustum and intersection tests.
//
// A plane is a Vec4 (normal x, y, z; distance w); the value of a point p is
// normal . p + w, and a point with a positive value lies outside.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace math {

// Eight box corners numbered as AABB::getCorner numbers them.
struct BoxCorners {
    Vec3 corners[8];

    // Each corner p becomes p * m.
    void transform(const Mat4& m);
};

// Axis-aligned box with cached derived values (refreshed on demand).
class AABB {
public:
    AABB() = default;
    AABB(const Vec3& min, const Vec3& max);

    const Vec3& getMin() const { return m_min; }
    const Vec3& getMax() const { return m_max; }
    void set(const Vec3& min, const Vec3& max);

    // Corner i: bit 2 takes x from max, bit 1 y, bit 0 z; other indices (0, 0, 0).
    Vec3 getCorner(int i) const;
    void getCorners(BoxCorners& out) const;

    // The cached values are refreshed on first use after a change.
    bool isOutOfDate() const { return m_outOfDate; }
    void updateDerived() const;
    float getSizeX() const;
    const Vec3& getSize() const;
    const Vec3& getCentre() const;
    float getRadiusAboutOrigin() const;
    float getRadiusAboutCentre() const;
    int getLongestAxis() const;

    bool contains(const Vec3& p) const;
    void addPoint(const Vec3& p);
    void addBounds(const BoxCorners& corners);
    bool intersectsSphere(const Vec3& centre, float radius) const;

private:
    Vec3 m_min;
    Vec3 m_max;
    mutable bool m_outOfDate = true;
    mutable float m_radiusOrigin = 0.0f;
    mutable float m_radiusCentre = 0.0f;
    mutable Vec3 m_size;
    mutable Vec3 m_centre;
};

bool sphereIntersectsBox(const Vec3& centre, const Vec3& min, float radius, const Vec3& max);

// The point taken into the box's space, (point - origin) * rotation, lies
// within the box widened by the tolerance.
bool pointInOrientedBox(const AABB& box, const Vec3& point, float tolerance, const Vec3& origin,
                        const Mat4& rotation);

// Separating-axis test of two boxes placed by rotation-plus-translation
// matrices. Nearly parallel axes count as overlapping.
bool orientedBoxesOverlap(const AABB& boxA, const Mat4& matrixA, const AABB& boxB, const Mat4& matrixB);

// Slab test of the segment origin + t * direction, t in [0, 1]. tEnter and
// tExit are the parameters where the line enters and leaves the box; they are
// written only when the line meets the box.
bool rayIntersectsBox(const Vec3& origin, const Vec3& direction, const Vec3& min, const Vec3& max,
                      float& tEnter, float& tExit);
// The same against the box widened by radius on every side.
bool intersectSegmentWithBox(const Vec3& origin, const Vec3& direction, float radius, const Vec3& min,
                             const Vec3& max, float& tEnter, float& tExit);

bool triangleOverlapsBox(const Vec3& centre, const Vec3& halfExtents, const Vec3& v0, const Vec3& v1,
                         const Vec3& v2);
bool triangleOverlapsMinMaxBox(const Vec3& min, const Vec3& max, const Vec3& v0, const Vec3& v1,
                               const Vec3& v2);
// A box centred at the origin straddles the plane n . p + d = 0.
bool planeOverlapsBox(const Vec3& normal, float d, const Vec3& halfExtents);

// The point where the line meets the plane; false when they are parallel.
bool intersectLineWithPlane(const Vec4& plane, const Vec3& point, const Vec3& direction, Vec3& out);

// Where a ray starting outside a placed box enters it, with the outward
// normal of the face it enters through. A ray starting inside gives false.
bool rayEntersOrientedBox(const AABB& box, const Mat4& matrix, const Vec3& origin, const Vec3& direction,
                          Vec3& point, Vec3& normal);
bool rayEntersBox(const AABB& box, const Vec3& origin, const Vec3& direction, Vec3& point, Vec3& normal);

// The point common to three planes. Returns 0, or -20003 when the planes
// have no single common point (out is then (0, 0, 0)).
int intersectThreePlanes(const Vec4& a, const Vec4& b, const Vec4& c, Vec3& out);

// The plane carried through a rotation-plus-translation matrix.
Vec4 transformPlane(const Vec4& plane, const Mat4& m);

// View volume. Planes 0 left, 1 right, 2 top, 3 bottom, 4 near, 5 far, built
// looking along +z in the frustum's own space and carried into world space by
// the transform.
class Frustum {
public:
    enum Kind { Perspective = 0, Orthographic = 1 };
    enum Plane { Left = 0, Right = 1, Top = 2, Bottom = 3, Near = 4, Far = 5 };

    Frustum() = default;
    Frustum(const Frustum& other);
    Frustum& operator=(const Frustum& other);

    // The builders return 0, or -20003 when the parameters give no closed
    // volume (parallel or undefined planes); the frustum then contains
    // nothing and its corners collapse onto its centre point.
    int setPerspective(float fov, float aspect, float nearDistance, float farDistance, const Mat4& transform);
    int setOrthographic(float width, float height, float nearDistance, float farDistance, const Mat4& transform);
    int rebuild();
    int setTransform(const Mat4& transform);
    int setFov(float fov);
    int setFar(float farDistance);

    int getKind() const { return m_kind; }
    float getFov() const { return m_fov; }
    float getAspect() const { return m_aspect; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }
    const Mat4& getTransform() const { return m_transform; }
    const Vec4& getPlane(int i) const { return m_planes[i]; }
    int getPlaneCornerIndex(int i) const { return m_cornerIndex[i]; }
    const Vec3& getCorner(int i) const { return m_corners[i]; }
    const Vec3& getLocalCorner(int i) const { return m_localCorners[i]; }
    const AABB& getBounds() const { return m_bounds; }
    const Vec3& getCentre() const { return m_centre; }
    float getRadius() const { return m_radius; }

    float planeValue(int plane, const Vec3& p) const;
    int outcode(const Vec3& p) const;
    bool containsPoint(const Vec3& p) const;
    bool containsSphere(const Vec3& centre, float radius) const;
    bool classifySphere(const Vec3& centre, float radius, bool& fullyInside) const;
    bool intersectsCorners(const BoxCorners& corners) const;

private:
    int build(const Vec4 (&localPlanes)[6]);
    void makeEmpty();

    int m_kind = Perspective;
    float m_fov = 0.0f;
    float m_aspect = 1.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_near = 0.0f;
    float m_far = 0.0f;
    // Until built, a frustum contains nothing.
    static constexpr float kOutside = 3.4028235e38f;
    Vec4 m_planes[6] = {{0, 0, 0, kOutside}, {0, 0, 0, kOutside}, {0, 0, 0, kOutside},
                        {0, 0, 0, kOutside}, {0, 0, 0, kOutside}, {0, 0, 0, kOutside}};
    int m_cornerIndex[6] = {};
    Mat4 m_transform;
    Vec3 m_corners[8];
    Vec3 m_localCorners[8];
    AABB m_bounds;
    Vec3 m_centre;
    float m_radius = 0.0f;
};

} // namespace math
