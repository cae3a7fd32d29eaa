/*
 * Turns triangles given by vertex numbers into triangles given by edge numbers, with each edge
 * shared between its faces. Boxes go through the same routine as collision meshes, so both come
 * out in one format.
 */
#include "AI/AIInterface/AIMeshBuilder.h"

#include <map>
#include <utility>

namespace ai {

AIMeshRecord buildMesh(const std::vector<math::Vec3>& vertices, const std::vector<std::array<int, 3>>& faces,
                       const math::Mat4& transform)
{
    AIMeshRecord mesh;
    // Each vertex keeps its position in the list, used or not, so the face indices stay valid.
    mesh.vertices.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        transform.transformPoint(vertices[i], mesh.vertices[i]);
    std::map<std::pair<int, int>, int> edgeOf;
    const int count = static_cast<int>(vertices.size());
    auto edge = [&](int a, int b) {
        // The smaller index goes first, so 3-0 and 0-3 find one edge; the stored edge keeps the
        // direction of its first use.
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        auto it = edgeOf.find(key);
        if (it != edgeOf.end())
            return it->second;
        const int index = static_cast<int>(mesh.edges.size());
        mesh.edges.push_back(AITerrainEdge{a, b});
        edgeOf.emplace(key, index);
        return index;
    };
    for (const std::array<int, 3>& face : faces) {
        const int a = face[0], b = face[1], c = face[2];
        // Faces that repeat a vertex are skipped as well, since they would give an edge from a
        // vertex to itself.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count || a == b || b == c || a == c)
            continue;
        // For a box, face {0,1,3} makes edges 0, 1 and 2; face {0,3,2} reuses edge 2 and adds 3
        // and 4.
        mesh.triangles.push_back(AITerrainTriangle{{edge(a, b), edge(b, c), edge(c, a)}});
    }
    return mesh;
}

AIMeshRecord buildBoxMesh(const math::Vec3& min, const math::Vec3& max, const math::Mat4& transform)
{
    std::vector<math::Vec3> corners(8);
    // Corner 5 has bits 0 and 2 set, giving max.x, min.y, max.z.
    for (int i = 0; i < 8; ++i)
        corners[static_cast<std::size_t>(i)] =
            math::Vec3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    // Two triangles per face, split along the diagonal from its first corner.
    static const std::vector<std::array<int, 3>> faces = {
        {0, 1, 3}, {0, 3, 2}, // z = min
        {4, 6, 7}, {4, 7, 5}, // z = max
        {0, 4, 5}, {0, 5, 1}, // y = min
        {2, 3, 7}, {2, 7, 6}, // y = max
        {0, 2, 6}, {0, 6, 4}, // x = min
        {1, 5, 7}, {1, 7, 3}, // x = max
    };
    return buildMesh(corners, faces, transform);
}

} // namespace ai
