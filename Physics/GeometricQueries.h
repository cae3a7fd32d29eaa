#pragma once
// Primitive geometric tests the collision code builds on: distances between
// points and segments, segments and spheres against triangles, capsules
// against lines and triangle edges. Everything is in one frame, results come
// back through out-parameters and nothing allocates.

#include "Core/Math/Vector.h"

namespace physics {

using math::Vec3;

inline constexpr float kGeomEpsilon = 1.1920929e-7f;

// u and v complete n to an orthonormal basis (n is normalised first unless
// normalized is set).
void makeOrthonormalBasis(Vec3 n, bool normalized, Vec3& u, Vec3& v);

float pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b);
// dir: unit vector from p toward the closest point.
float pointSegmentDistanceDir(const Vec3& p, const Vec3& a, const Vec3& b, Vec3& dir);
// s, t in 0..1: the closest points a0 + s (a1 - a0) and b0 + t (b1 - b0).
float segmentSegmentDistance(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, float& s, float& t);

// The segment start..end against the triangle c0 c1 c2 with unit normal n.
// The start must lie on the front side of the plane and the end on or behind
// it. depth: the end's signed distance to the plane; back: (t - 1) |end - start|.
bool segmentTriangle(const Vec3& c0, const Vec3& c1, const Vec3& c2, const Vec3& n, const Vec3& start,
                     const Vec3& end, Vec3& hit, float& depth, float& back, bool acceptBackFace);

// The triangle moved by radius along n against the swept centre; the contact
// point is moved back by radius against n.
bool sweptPointTriangle(const Vec3 (&tri)[3], const Vec3& n, const Vec3& start, const Vec3& end, float radius,
                        Vec3& point, float& depth, float& back);

// Bit 0: inside edge c2c0, bit 1: c0c1, bit 2: c1c2; 7 means inside.
int pointInTriangleMask(const Vec3 (&tri)[3], const Vec3& n, const Vec3& p);

// kind: 0 face, 1 edge, 2 corner. edgeMask bits as pointInTriangleMask's.
bool sphereTriangle(const Vec3 (&tri)[3], const Vec3& n, int edgeMask, const Vec3& centre, float radius,
                    Vec3& point, Vec3& normal, float& depth, int& kind);

// The line start + t dir against the capsule around axisStart ..
// axisStart + axisDir; returns the number of hits (at most 2) with 0 < t < 1.
int segmentCapsule(const Vec3& start, const Vec3& dir, const Vec3& axisStart, const Vec3& axisDir, float radius,
                   float (&t)[2], Vec3 (&points)[2]);

bool sweptSphereTriangleEdges(const Vec3 (&tri)[3], const Vec3& start, const Vec3& end, float radius, Vec3& point,
                              Vec3& normal, float& dist, float& depth);
bool capsuleTriangleEdges(const Vec3 (&tri)[3], const Vec3& start, const Vec3& end, float radius, Vec3& point,
                          Vec3& normal, float& depth);
bool movingPointSphere(Vec3& hit, Vec3& normal, const Vec3& start, const Vec3& end, const Vec3& centre,
                       float radius);
bool segmentCapsuleContact(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, float radius,
                           Vec3& point, Vec3& normal, float& depth);

} // namespace physics
