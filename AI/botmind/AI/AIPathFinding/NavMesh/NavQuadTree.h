#pragma once
// The navigation mesh of one island: convex polygons in the x-z plane with
// heights along y, the vertices they share, the polygon across every edge,
// and a quad tree over the polygons that finds the polygon under a point.
// Each polygon carries a material byte, which a vehicle kind's cost table
// turns into passable or impassable, and the number of its cluster in the
// island's cluster graph.

#include "AI/AIPathFinding/NavMesh/NavMeshRecords.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class ClusterGraph;
class MaterialCostTable;

// A level object that makes the polygons it covers passable or impassable
// at run time; its id is its place in the tree's obstacle list.
struct NavObstacle {
    std::vector<std::int32_t> polygons;    // covered polygons, in polygon order
    std::uint8_t material = 0;             // the covered polygons' material while passable
    std::uint8_t passableWhenInactive = 0; // 1: passable while inactive, blocked while applied
    std::uint8_t applied = 0;
};

// The unit normal of a polygon from its corners, worked in double precision:
// over every corner and pair of other corners, the pair of edge directions
// closest to perpendicular. Zero for fewer than three corners or a
// degenerate polygon.
math::Vec3 computePolygonNormal(const std::vector<math::Vec3>& corners);

// The inverse of an affine matrix (rows are basis vectors, the fourth the
// translation; points are row vectors times the matrix), worked in double:
// the 3 x 3 part row by row, then the translation. False for a singular or
// non-finite matrix.
bool invertAffine(const float m[16], double out[12]);

class NavQuadTree {
public:
    // A leaf records at most this many polygons.
    static constexpr int kMaxLeafPolygons = 255;
    // Below this depth a leaf with too many polygons is split further; a
    // mesh that still needs more is refused.
    static constexpr int kMaxBuildDepth = 32;
    // The build refuses a mesh whose nodes would list more polygon
    // references (one per polygon in each node's list) than this many per
    // polygon and tree level, plus the allowance. A mesh whose polygons tile
    // the ground makes a few per polygon and level; only polygons that
    // overlap heavily come near the limit, so the tree's size and the
    // build's time stay linear in the polygon count and the depth.
    static constexpr std::int64_t kReferencesPerPolygonAndLevel = 64;
    static constexpr std::int64_t kReferenceAllowance = 65536;

    explicit NavQuadTree(int island);
    ~NavQuadTree();
    NavQuadTree(const NavQuadTree&) = delete;
    NavQuadTree& operator=(const NavQuadTree&) = delete;

    // Frees every array.
    void clear();

    int getIsland() const { return m_island; }
    float getMinX() const { return m_minX; }
    float getMinZ() const { return m_minZ; }
    float getMaxX() const { return m_maxX; }
    float getMaxZ() const { return m_maxZ; }
    float getExtent() const { return m_extent; }

    // Fills the mesh: bounds (the extent being the larger side), vertices,
    // polygons with their corners' vertex numbers (vertexIndex) and the
    // polygon across each edge (-1 on the border). Each polygon's firstIndex
    // is set here, and its normal from its corners unless the caller sets
    // every normal itself (computeNormals false). The quad tree is left
    // empty.
    void setMesh(float minX, float minZ, float maxX, float maxZ, std::vector<math::Vec3> vertices,
                 std::vector<NavPolygon> polygons, std::vector<std::int32_t> vertexIndex,
                 std::vector<std::int32_t> neighbour, bool computeNormals = true);

    // Build parameters: leaves stop at maxDepthInTree (when at least the
    // depth floor) or at minPolygonsInLeaf polygons.
    void setBuildParameters(int maxDepthInTree, int minPolygonsInLeaf, int depthFloor);

    int getNodeCount() const { return static_cast<int>(m_nodes.size()); }
    int getPolygonCount() const { return static_cast<int>(m_polygons.size()); }
    int getLeafIndexCount() const { return static_cast<int>(m_leafIndex.size()); }
    int getVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int getVertexIndexCount() const { return static_cast<int>(m_vertexIndex.size()); }
    int getNeighbourCount() const { return static_cast<int>(m_neighbour.size()); }
    const std::vector<NavQuadTreeNode>& getNodes() const { return m_nodes; }
    const std::vector<NavPolygon>& getPolygons() const { return m_polygons; }
    const std::vector<std::int32_t>& getLeafIndex() const { return m_leafIndex; }
    const std::vector<math::Vec3>& getVertices() const { return m_vertices; }
    const std::vector<std::int32_t>& getVertexIndex() const { return m_vertexIndex; }
    const std::vector<std::int32_t>& getNeighbours() const { return m_neighbour; }

    // Null when p is not a polygon.
    const NavPolygon* getPolygon(int p) const;
    // -1 when i is not an edge of p.
    int getNeighbour(int p, int i) const;
    math::Vec3 getPolygonVertex(int p, int i) const;
    math::Vec3 getPolygonVertexWrapped(int p, int i) const;
    math::Vec3 getPolygonCentre(int p) const;
    math::Vec3 getPolygonNormal(int p) const;
    // The first edge of p whose neighbour is q.
    bool findEdgeTo(int p, int q, int& edge) const;
    int getMaterial(int p) const { return m_polygons[p].material; }
    void setMaterial(int p, int material) { m_polygons[p].material = static_cast<std::uint8_t>(material); }
    void setPolygonCluster(int p, int cluster) { m_polygons[p].cluster = static_cast<std::uint16_t>(cluster); }
    void setPolygonNormal(int p, const float normal[3])
    {
        for (int k = 0; k < 3; ++k)
            m_polygons[p].normal[k] = normal[k];
    }

    // Builds the nodes and leaf index over the listed polygons. False (the
    // tree left without nodes) when a leaf would need more than 255
    // polygons however deep the split, or the nodes would pass the
    // reference limit above.
    bool buildQuadTree(const std::vector<int>& polygons);
    // Merges vertices closer than 2^-23 in squared distance.
    void weldVertices();

    // The passable, upward polygon under the point: the one nearest along
    // the vertical within maxAbove above it and 2 below it.
    bool findPolygon(const math::Vec3& point, int& polygon, const MaterialCostTable& costs, float maxAbove,
                     float* heightDiff = nullptr) const;
    bool isPointOnPolygon(const math::Vec3& point, int polygon, float maxAbove, float* heightDiff = nullptr,
                          const MaterialCostTable* costs = nullptr) const;
    bool projectOntoPolygon(int polygon, const math::Vec3& point, float& squaredDistance, float maxAbove,
                            float* heightDiff = nullptr) const;
    bool isInsidePolygon2D(int polygon, const math::Vec3& point) const;

    // Obstacles. addObstacle covers the polygons with a corner inside the
    // box (in the frame of the world matrix, 16 floats row by row with the
    // translation in elements 12 to 14); an obstacle with a zero
    // translation covers nothing. One that is blocked while inactive is
    // reset at once. Ids outside the list are ignored; the cluster flag is
    // changed only with a graph and a covered polygon.
    void addObstacle(int id, int passableWhenInactive, const math::Vec3& boxMin, const math::Vec3& boxMax,
                     const float matrix[16], ClusterGraph* graph);
    void applyObstacle(int id, ClusterGraph* graph);
    void resetObstacle(int id, ClusterGraph* graph);
    void restoreObstacle(int id, ClusterGraph* graph);
    void resetAllObstacles(ClusterGraph* graph);
    int getObstacleCount() const { return static_cast<int>(m_obstacles.size()); }
    const NavObstacle& getObstacle(int id) const { return m_obstacles[id]; }

    // Regions: floods from the start polygon (taken without a test) over
    // neighbours that pass the shape's test.
    void collectPolygonsInSphere(std::vector<int>& list, int start, const math::Vec3& centre, float radius) const;
    void collectPolygonsInTriangle(std::vector<int>& list, int start, const math::Vec3& p0, const math::Vec3& p1,
                                   const math::Vec3& p2) const;
    void collectPolygonVertices(std::vector<math::Vec3>& list, int polygon) const;
    // Where the move start + t * direction (x-z) leaves the polygon: the
    // point on the edge, the edge (the corner count for a move that only
    // grazes a corner) and, when asked, how far the point lies from the
    // edge's nearer end. Edges to the excluded polygon are not crossed.
    bool findEdgeExit(math::Vec3& point, int polygon, std::uint8_t& edge, int excluded, const math::Vec3& start,
                      const math::Vec3& direction, float* distance = nullptr) const;

private:
    friend class NavMeshFile;
    friend class NavMeshReader;

    struct BuildState;
    // Builds the node over the square; answers its index, 0 when empty, -1
    // when the mesh is refused.
    int buildNode(BuildState& state, float x, float z, float side, int depth, const std::vector<int>& polygons);
    bool overlapsSquare(int polygon, float x, float z, float side) const;

    int m_island;
    float m_minX = 0.0f;
    float m_minZ = 0.0f;
    float m_maxX = 0.0f;
    float m_maxZ = 0.0f;
    float m_extent = 0.0f;
    std::vector<NavQuadTreeNode> m_nodes;
    std::vector<NavPolygon> m_polygons;
    std::vector<std::int32_t> m_leafIndex;
    std::vector<math::Vec3> m_vertices;
    std::vector<std::int32_t> m_vertexIndex;
    std::vector<std::int32_t> m_neighbour;
    std::vector<NavObstacle> m_obstacles;
    int m_minPolygonsInLeaf = 4;
    int m_maxDepthInTree = 8;
    int m_depthFloor = 0;
};

} // namespace ai
