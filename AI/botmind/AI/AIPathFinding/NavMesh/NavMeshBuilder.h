#pragma once
// Merges an island's generator triangles into larger convex polygons: two
// neighbours of one merge material whose normals lie within 5 degrees merge
// when both corners where their shared boundary ends stay convex and the
// merge cuts no cluster in two; straight corners left on a border are
// dropped. Triangles under an obstacle (merge material 8) never merge and
// form a cluster of their own. The result fills the island's mesh tree.

#include "AI/AIPathFinding/NavMesh/NavToolRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ai {

class ClusterGraph;
class NavQuadTree;

struct BuilderPolygon {
    std::vector<std::array<double, 3>> corners;
    std::vector<BuilderPolygon*> neighbours; // across the edge starting at each corner
    std::uint8_t mergeMaterial = 0;          // the material, or 8 under an obstacle
    std::uint8_t material = 0;
    double normal[3] = {0.0, 0.0, 0.0};
    bool hasNormal = false;
    std::int32_t index = 0;
    std::uint16_t cluster = 0;
    bool merged = false;  // in this pass
    bool created = false; // in this pass

    int vertexCount() const { return static_cast<int>(corners.size()); }
    // The normal, worked out from the corners when the polygon has none.
    const double* getNormal();
};

class NavMeshBuilder {
public:
    // The material of polygons under an obstacle while merging.
    static constexpr std::uint8_t kObstacleMaterial = 8;
    // A merged polygon never has more corners.
    static constexpr int kMaxCorners = 255;

    explicit NavMeshBuilder(ClusterGraph& graph) : m_graph(graph) {}

    // One polygon per triangle, in order, with the neighbours joined.
    void loadTriangles(const NavToolRecord& record);
    // Merges until a pass merges nothing, then renumbers and regroups the
    // clusters. False when the clusters would pass their cap.
    bool mergeAll(const NavToolRecord& record);
    bool mergePass();
    void removeCollinearVertices(BuilderPolygon& polygon);
    bool finish(const NavToolRecord& record);

    const std::vector<std::unique_ptr<BuilderPolygon>>& getPolygons() const { return m_polygons; }

private:
    bool tryMerge(BuilderPolygon& g, int k);

    ClusterGraph& m_graph;
    std::vector<std::unique_ptr<BuilderPolygon>> m_polygons;
    // The live polygon holding each original triangle number.
    std::vector<BuilderPolygon*> m_byIndex;
    std::vector<std::unique_ptr<BuilderPolygon>> m_created;
    // Merged polygons, kept (marked) until the builder ends.
    std::vector<std::unique_ptr<BuilderPolygon>> m_dead;
};

// Fills the tree from a generator record: loads, merges, regroups the
// clusters, welds and builds the quad tree. False (the tree left empty)
// when the clusters or the quad tree pass their caps.
bool buildFromToolTriangles(NavQuadTree& tree, const NavToolRecord& record, ClusterGraph& graph);

} // namespace ai
