#pragma once
// Navigation meshes built in code for the tests: polygons given by their
// corners become a tree with shared vertices and mutual neighbours; grids
// of triangles over a height function; a cluster graph with one cluster.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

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

} // namespace ai::test
