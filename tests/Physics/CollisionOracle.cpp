/*
 * Each query walks the whole face list, recomputes a face's normal from its corners, drops faces
 * by the sign of a dot product with the direction of travel, and hands the rest to the triangle
 * tests of GeometricQueries. The ray keeps one nearest hit; the sphere and capsule collect a depth
 * per contact and sort them. Face and vertex indices are used unchecked, so a mesh must be
 * consistent.
 */
#include "CollisionOracle.h"

#include "Physics/GeometricQueries.h"

#include <algorithm>

namespace physics::test {

namespace {

void corners(const OracleMesh& mesh, std::size_t face, Vec3 (&c)[3])
{
    const CollisionFace& f = (*mesh.faces)[face];
    for (int i = 0; i < 3; ++i)
        c[i] = (*mesh.vertices)[f.v[i]];
}

} // namespace

float Rng::uniform(float lo, float hi)
{
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits of the state fit a float exactly, so unit is in [0, 1): 0x800000 gives 0.5.
    const float unit = static_cast<float>((m_state >> 40) & 0xffffff) / 16777216.0f;
    return lo + (hi - lo) * unit;
}

Vec3 faceNormal(const OracleMesh& mesh, std::size_t face)
{
    Vec3 c[3];
    corners(mesh, face, c);
    // This order points opposite to (B - A) x (C - A): corners (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,-1).
    Vec3 n = Vec3::cross(c[2] - c[1], c[1] - c[0]);
    n.normalize();
    return n;
}

bool oracleRay(const OracleMesh& mesh, const Vec3& origin, const Vec3& segment, bool twoSided, bool backFace,
               float& distance, int& face)
{
    face = -1;
    distance = 3.4028235e38f;
    // Negated so that a NaN length is turned away along with a segment of almost no length.
    if (!(segment.lengthSquared() > 1.4210855e-14f))
        return false;
    for (std::size_t i = 0; i < mesh.faces->size(); ++i) {
        const Vec3 n = faceNormal(mesh, i);
        // A one-sided ray along (0,-1,0) meets a face with normal (0,1,0) at dot -1: kept when
        // backFace is false, skipped when it is true.
        if (!twoSided && ((Vec3::dot(segment, n) >= 0.0f) != backFace))
            continue;
        Vec3 c[3];
        corners(mesh, i, c);
        Vec3 hit;
        float depth, back;
        // The strict comparison leaves a tie with the lower face index.
        if (segmentTriangle(c[0], c[1], c[2], backFace ? -n : n, origin, origin + segment, hit, depth, back,
                            twoSided) &&
            back < distance) {
            distance = back;
            face = static_cast<int>(i);
        }
    }
    return face >= 0;
}

std::vector<float> oracleSphere(const OracleMesh& mesh, const math::Mat4& matrix, const Vec3& w, const Vec3& motion,
                                float r)
{
    std::vector<float> depths;
    // Motion shorter than 0.01 counts as rest; there is then no direction to cull by, so each face
    // is tested at the end position.
    const bool atRest = motion.lengthSquared() < 0.0001f;
    const Vec3 e = w + motion;
    for (std::size_t i = 0; i < mesh.faces->size(); ++i) {
        const Vec3 n = faceNormal(mesh, i);
        Vec3 c[3];
        corners(mesh, i, c);
        if (atRest) {
            Vec3 point, normal;
            float depth;
            int kind;
            if (sphereTriangle(c, n, 0, e, r, point, normal, depth, kind) && depth <= 0.0f)
                depths.push_back(depth);
            continue;
        }
        if (Vec3::dot(motion, n) >= 0.0f)
            continue;
        Vec3 point;
        float depth, back;
        if (sweptPointTriangle(c, n, w, e, r, point, depth, back) && depth <= 0.0f)
            depths.push_back(depth);
    }
    // Edges count only when no face interior was hit, so the two kinds of depth never mix in one
    // result.
    if (!atRest && depths.empty()) {
        for (std::size_t i = 0; i < mesh.faces->size(); ++i) {
            const Vec3 n = faceNormal(mesh, i);
            if (Vec3::dot(motion, n) >= 0.0f)
                continue;
            Vec3 c[3];
            corners(mesh, i, c);
            Vec3 point, normal;
            float dist, depth;
            if (!sweptSphereTriangleEdges(c, w, e, r, point, normal, dist, depth) || !(dist < 0.0f))
                continue;
            Vec3 world;
            matrix.rotateVector(normal, world);
            // Edge contacts whose world normal points almost straight down are dropped, which is
            // why the normal is rotated first.
            if (world.y < 0.0f && world.x * world.x + world.z * world.z < kGeomEpsilon)
                continue;
            depths.push_back(dist);
        }
    }
    // Sorting makes the result independent of the order in which faces are visited.
    std::sort(depths.begin(), depths.end());
    return depths;
}

std::vector<float> oracleCapsule(const OracleMesh& mesh, const Vec3& a, const Vec3& b, float r)
{
    std::vector<float> depths;
    const Vec3 d = b - a;
    // A capsule of almost no length has no direction, so the facing test below is skipped for it.
    const bool point = !(d.lengthSquared() > 1.4210855e-14f);
    for (std::size_t i = 0; i < mesh.faces->size(); ++i) {
        if (!point && Vec3::dot(d, faceNormal(mesh, i)) >= 0.0f)
            continue;
        Vec3 c[3];
        corners(mesh, i, c);
        Vec3 p, normal;
        float depth;
        if (capsuleTriangleEdges(c, a, b, r, p, normal, depth))
            depths.push_back(depth);
    }
    std::sort(depths.begin(), depths.end());
    return depths;
}

} // namespace physics::test
