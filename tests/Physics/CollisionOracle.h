#pragma once
// Brute-force answers to the mesh queries: every face is tested, no tree is
// used. The tree-backed queries must agree with them.

#include "Core/Math/Matrix.h"
#include "Physics/FaceTree.h"

#include <vector>

namespace physics::test {

struct OracleMesh {
    const std::vector<Vec3>* vertices;
    const std::vector<CollisionFace>* faces;
};

Vec3 faceNormal(const OracleMesh& mesh, std::size_t face);

// Nearest hit as the face tree's raycast defines it; face -1 for none.
bool oracleRay(const OracleMesh& mesh, const Vec3& origin, const Vec3& segment, bool twoSided, bool backFace,
               float& distance, int& face);

// Depths of the contacts of a sphere query in local space (sorted). matrix
// rotates normals to world space for the moving query's edge pass.
std::vector<float> oracleSphere(const OracleMesh& mesh, const math::Mat4& matrix, const Vec3& w, const Vec3& motion,
                                float r);
std::vector<float> oracleCapsule(const OracleMesh& mesh, const Vec3& a, const Vec3& b, float r);

// Seeded random numbers for query generation.
class Rng {
public:
    explicit Rng(unsigned seed) : m_state(seed * 2654435761u + 1u) {}
    float uniform(float lo, float hi);
    Vec3 vec(float lo, float hi) { return Vec3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); }

private:
    unsigned long long m_state;
};

} // namespace physics::test
