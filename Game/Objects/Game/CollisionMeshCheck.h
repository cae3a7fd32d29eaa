#pragma once
// A diagnostic of the game templates module: the collision meshes of the
// objects in the world must use every edge in at most two faces. It
// reports to the log; no command runs it.

#include "Core/Math/Vector.h"

#include <vector>

namespace physics {
struct CollisionFace;
}

namespace game {

// One use of an edge past its second face: the use count reached and the
// two vertex positions (mesh space).
struct CollisionEdgeOveruse {
    int count;
    math::Vec3 a, b;
};

// The overused edges of one level of a mesh, in the order the faces meet
// them. Faces naming a vertex outside the list are left out.
std::vector<CollisionEdgeOveruse> findOverusedCollisionEdges(const math::Vec3* vertices, int vertexCount,
                                                             const physics::CollisionFace* faces, int faceCount);

// Checks the given collision level of every object of the object manager
// that has a collision mesh and reports each overused edge, an object
// without that level, and the total; answers the number of errors.
int checkCollisionMeshes(int collisionLod);

} // namespace game
