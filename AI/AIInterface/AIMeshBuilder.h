#pragma once
// Builds the meshes of the AI's level geometry: a triangle mesh in world
// space as vertices, edges (each once) and triangles of edge positions, and
// the box mesh of an axis-aligned box (8 vertices, the 12 box edges and one
// diagonal per face, 12 triangles).

#include "AI/Interface/IAIObjectEnvironment.h"

#include <array>
#include <vector>

namespace ai {

// faces: vertex positions, three per triangle; faces naming a vertex
// outside the list are skipped. Every vertex is transformed by the matrix.
AIMeshRecord buildMesh(const std::vector<math::Vec3>& vertices, const std::vector<std::array<int, 3>>& faces,
                       const math::Mat4& transform);

// The corners: bit 0 of the corner's number takes x from max, bit 1 y,
// bit 2 z.
AIMeshRecord buildBoxMesh(const math::Vec3& min, const math::Vec3& max, const math::Mat4& transform);

} // namespace ai
