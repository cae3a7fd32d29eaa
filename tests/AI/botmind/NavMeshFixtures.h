#pragma once
// Navigation meshes built in code for the tests: polygons given by their
// corners become a tree with shared vertices and mutual neighbours; grids
// of triangles over a height function; a cluster graph with one cluster.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PortalCostSearch.h"
#include "AI/Main/MaterialCostTable.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace ai::test {

struct MeshPolygon {
    std::vector<math::Vec3> corners;
    int material = 1;
    int cluster = 0;
};

// The tree over the polygons: equal corners share a vertex, edges with the
// same two vertices are neighbours. The quad tree is built over all.
inline std::unique_ptr<NavQuadTree> makeTree(int island, const std::vector<MeshPolygon>& mesh, int maxDepth = 8,
                                             int minPolygonsInLeaf = 4, int depthFloor = 1)
{
    std::vector<math::Vec3> vertices;
    std::map<std::tuple<float, float, float>, int> vertexOf;
    std::vector<NavPolygon> polygons;
    std::vector<std::int32_t> vertexIndex;
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    for (const MeshPolygon& source : mesh) {
        NavPolygon polygon;
        polygon.vertexCount = static_cast<std::uint8_t>(source.corners.size());
        polygon.material = static_cast<std::uint8_t>(source.material);
        polygon.cluster = static_cast<std::uint16_t>(source.cluster);
        for (const math::Vec3& c : source.corners) {
            const auto key = std::make_tuple(c.x, c.y, c.z);
            auto found = vertexOf.find(key);
            if (found == vertexOf.end()) {
                found = vertexOf.emplace(key, static_cast<int>(vertices.size())).first;
                vertices.push_back(c);
            }
            vertexIndex.push_back(found->second);
            minX = std::min(minX, c.x);
            minZ = std::min(minZ, c.z);
            maxX = std::max(maxX, c.x);
            maxZ = std::max(maxZ, c.z);
        }
        polygons.push_back(polygon);
    }
    std::vector<std::int32_t> neighbour(vertexIndex.size(), -1);
    std::map<std::pair<int, int>, std::pair<int, int>> edgeOwner; // vertex pair -> polygon, entry
    int first = 0;
    for (std::size_t p = 0; p < mesh.size(); ++p) {
        const int n = static_cast<int>(mesh[p].corners.size());
        for (int i = 0; i < n; ++i) {
            const int a = vertexIndex[first + i];
            const int b = vertexIndex[first + (i + 1) % n];
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = edgeOwner.find(key);
            if (found == edgeOwner.end()) {
                edgeOwner.emplace(key, std::make_pair(static_cast<int>(p), first + i));
            } else {
                neighbour[first + i] = found->second.first;
                neighbour[found->second.second] = static_cast<int>(p);
            }
        }
        first += n;
    }
    auto tree = std::make_unique<NavQuadTree>(island);
    tree->setMesh(minX, minZ, maxX, maxZ, std::move(vertices), std::move(polygons), std::move(vertexIndex),
                  std::move(neighbour));
    tree->setBuildParameters(maxDepth, minPolygonsInLeaf, depthFloor);
    std::vector<int> all(mesh.size());
    std::iota(all.begin(), all.end(), 0);
    if (!tree->buildQuadTree(all))
        return nullptr;
    return tree;
}

// cells x cells squares of side `side` from (x0, z0), two upward triangles
// each, heights from the function.
inline std::vector<MeshPolygon> gridMesh(int cells, float side, float x0, float z0,
                                         const std::function<float(float, float)>& height)
{
    std::vector<MeshPolygon> mesh;
    auto at = [&](int i, int j) {
        const float x = x0 + side * static_cast<float>(i);
        const float z = z0 + side * static_cast<float>(j);
        return math::Vec3(x, height(x, z), z);
    };
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            mesh.push_back(MeshPolygon{{at(i, j), at(i, j + 1), at(i + 1, j)}});
            mesh.push_back(MeshPolygon{{at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}});
        }
    }
    return mesh;
}

// One cluster holding every polygon, with the given portals and costs.
inline std::unique_ptr<ClusterGraph> oneClusterGraph(int polygonCount, std::vector<NavPortal> portals = {},
                                                     std::vector<float> costs = {}, int portalsPerClass = 0)
{
    auto graph = std::make_unique<ClusterGraph>();
    NavCluster cluster;
    cluster.firstPolygon = 0;
    cluster.polygonCount = polygonCount;
    cluster.portalsPerClass = static_cast<std::uint16_t>(portalsPerClass);
    std::vector<std::int32_t> index(polygonCount);
    std::iota(index.begin(), index.end(), 0);
    graph->setGraph({cluster}, std::move(index), std::move(portals), std::move(costs));
    return graph;
}

// Squares of side 1 over cells[row][column] (x along columns, z along
// rows), each cell naming its cluster; -1 leaves the cell out. Materials
// from the same layout when given (else 1).
inline std::vector<MeshPolygon> cellMesh(const std::vector<std::vector<int>>& clusters,
                                         const std::vector<std::vector<int>>& materials = {})
{
    std::vector<MeshPolygon> mesh;
    for (std::size_t r = 0; r < clusters.size(); ++r)
        for (std::size_t c = 0; c < clusters[r].size(); ++c) {
            if (clusters[r][c] < 0)
                continue;
            const float x = static_cast<float>(c), z = static_cast<float>(r);
            MeshPolygon polygon{{{x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z + 1}, {x + 1, 0, z}}};
            polygon.cluster = clusters[r][c];
            polygon.material = materials.empty() ? 1 : materials[r][c];
            mesh.push_back(polygon);
        }
    return mesh;
}

// A graph whose clusters list the tree's polygons by their cluster numbers.
inline std::unique_ptr<ClusterGraph> graphOfTree(const NavQuadTree& tree)
{
    int count = 0;
    for (const NavPolygon& p : tree.getPolygons())
        count = std::max(count, p.cluster + 1);
    std::vector<NavCluster> clusters(static_cast<std::size_t>(count));
    std::vector<std::int32_t> index;
    for (int c = 0; c < count; ++c) {
        clusters[c].firstPolygon = static_cast<std::int32_t>(index.size());
        for (int p = 0; p < tree.getPolygonCount(); ++p)
            if (tree.getPolygons()[p].cluster == c)
                index.push_back(p);
        clusters[c].polygonCount = static_cast<std::int32_t>(index.size()) - clusters[c].firstPolygon;
    }
    auto graph = std::make_unique<ClusterGraph>();
    graph->setGraph(std::move(clusters), std::move(index), {}, {});
    return graph;
}

// Stands in for the path-finding manager: `classes` cost classes with the
// default material table, costs the straight distance between the portal
// points (-1 when a portal has no polygon); the incremental form takes
// `framesPerSearch` calls per pair; `freeSlots` slots to lend.
class StraightLineCosts : public PortalCostSearch {
public:
    explicit StraightLineCosts(int classes = 1) : m_classes(classes) {}

    int getCostClassCount(int) override { return m_classes; }
    const MaterialCostTable* getCostClassTable(int, int) override { return &table; }
    static float distance(const NavPortal& a, const NavPortal& b)
    {
        if (a.polygon < 0 || b.polygon < 0)
            return -1.0f;
        const math::Vec3 d(a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]);
        return d.length();
    }
    bool computePortalCostNow(int, int, const NavPortal& from, const NavPortal& to, int,
                              const std::vector<int>& allowed, float& cost) override
    {
        allowedSeen.push_back(allowed);
        cost = distance(from, to);
        return true;
    }
    bool acquirePolygonSearch(int& slot, int owner) override
    {
        owners.push_back(owner);
        if (freeSlots == 0) {
            slot = -1;
            return false;
        }
        --freeSlots;
        slot = 7;
        return true;
    }
    void releasePolygonSearch(int& slot, int) override
    {
        if (slot != -1)
            ++freeSlots;
        slot = -1;
    }
    bool computePortalCost(int slot, int, int, const NavPortal& from, const NavPortal& to, int,
                           const std::vector<int>&, float& cost) override
    {
        if (slot == -1)
            return false;
        if (++m_frames < framesPerSearch)
            return false;
        m_frames = 0;
        cost = distance(from, to);
        ++searches;
        return true;
    }

    MaterialCostTable table;
    int freeSlots = 1;
    int framesPerSearch = 2;
    int searches = 0;
    std::vector<int> owners;
    std::vector<std::vector<int>> allowedSeen;

private:
    int m_classes;
    int m_frames = 0;
};

} // namespace ai::test
