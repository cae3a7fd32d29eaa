#pragma once
// Builds a face tree for a collision level of detail that came without one:
// a kd-tree chosen by the surface-area heuristic with exact triangle-against-
// box classification, flattened into the compact node format.

#include "Physics/FaceTree.h"

#include <vector>

namespace physics {

// The depth beyond which a node that fits a leaf becomes one.
int faceTreeDepthLimit(std::size_t faceCount, int lodSlot);

// Fills tree from the faces and vertices (which the tree keeps referring
// to). lodSlot: the level of detail's slot position (0 builds shallower).
void buildFaceTree(const std::vector<Vec3>& vertices, const std::vector<CollisionFace>& faces,
                   const std::vector<std::uint8_t>& faceFlags, int lodSlot, FaceTree& tree);

} // namespace physics
