// The navigation files of a path-finding map as a quad tree manager loads
// them: the input is a little-endian u32 length, that many bytes of the
// `.qtr` file and the rest as the `.clb` file. A refused pair must leave the
// manager empty; a loaded one must answer point lookups anywhere in its
// bounds with polygons of the island found and finite height differences,
// and must save to files that load again to the same mesh. The whole input
// is also read as an aerial height map (`.ahm`) over a grid already in
// place: refused with that grid unchanged, or read with a grid of the
// header's size whose every lookup is a cell value. A loaded mesh also
// answers region floods, the edge exit and obstacles with its own polygons.

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/MaterialCostTable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void heightMap(const std::uint8_t* data, std::size_t size)
{
    // A 2 x 2 grid of 7 m cells to start with.
    const std::uint8_t start[] = {0, 0, 0xe0, 0x40, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 7, 0, 7, 0, 7, 0};
    ai::AerialHeightMap map;
    std::string error;
    check(map.read(start, sizeof start, error));
    if (!map.read(data, size, error)) {
        check(!error.empty());
        check(map.getWidth() == 2 && map.getHeight() == 2 && map.getCellSize() == 7.0f);
        check(map.getHeight(3.0f, 3.0f) == 7.0f);
        return;
    }
    check(map.getWidth() >= 0 && map.getWidth() <= ai::AerialHeightMap::kMaxSide);
    check(map.getHeights().size() == static_cast<std::size_t>(map.getWidth()) * map.getHeight());
    check(size == 20 + 2 * map.getHeights().size());
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < size; ++i)
        bits = bits * 31 + data[i];
    for (int i = 0; i < 16; ++i) {
        const float x = map.getOriginX() + static_cast<float>(static_cast<int>(bits % 20001) - 10000) * 0.37f;
        bits = bits * 1103515245u + 12345u;
        const float z = map.getOriginZ() + static_cast<float>(static_cast<int>(bits % 20001) - 10000) * 0.37f;
        bits = bits * 1103515245u + 12345u;
        const float h = map.getHeight(x, z);
        check(map.hasGrid() ? (h >= 0.0f && h <= 65535.0f) : h == ai::AerialHeightMap::kNoGridHeight);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    heightMap(data, size);
    if (size < 4)
        return 0;
    std::uint32_t qtrSize = 0;
    for (int i = 0; i < 4; ++i)
        qtrSize |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    const std::size_t rest = size - 4;
    if (qtrSize > rest)
        qtrSize = static_cast<std::uint32_t>(rest);
    const std::uint8_t* qtr = data + 4;
    const std::uint8_t* clb = qtr + qtrSize;
    const std::size_t clbSize = rest - qtrSize;

    ai::QuadTreeManager manager;
    if (!manager.loadFromBytes(qtr, qtrSize, clb, clbSize, "fuzz")) {
        check(manager.getTreeCount() == 0);
        check(manager.getCount() == 0);
        return 0;
    }
    check(manager.getCount() == manager.getTreeCount());

    // Loaded: it saves to files of the same size (padding written as
    // zeros), which load again and save to the same bytes.
    std::vector<std::uint8_t> savedQtr;
    std::vector<std::uint8_t> savedClb;
    ai::NavMeshFile::writePair(manager.getIslands(), savedQtr, savedClb);
    check(savedQtr.size() == qtrSize && savedClb.size() == clbSize);
    ai::QuadTreeManager again;
    check(again.loadFromBytes(savedQtr.data(), savedQtr.size(), savedClb.data(), savedClb.size(), "fuzz again"));
    std::vector<std::uint8_t> againQtr;
    std::vector<std::uint8_t> againClb;
    ai::NavMeshFile::writePair(again.getIslands(), againQtr, againClb);
    check(againQtr == savedQtr && againClb == savedClb);

    // Lookups over a lattice of each island's bounds, at the heights of its
    // vertices.
    ai::MaterialCostTable costs;
    for (int island = 0; island < manager.getTreeCount(); ++island) {
        const ai::NavQuadTree& tree = *manager.getTree(island);
        const std::vector<math::Vec3>& vertices = tree.getVertices();
        for (int i = 0; i <= 6; ++i) {
            for (int j = 0; j <= 6; ++j) {
                const float x = tree.getMinX() + (tree.getMaxX() - tree.getMinX()) * static_cast<float>(i) / 6.0f;
                const float z = tree.getMinZ() + (tree.getMaxZ() - tree.getMinZ()) * static_cast<float>(j) / 6.0f;
                const float y = vertices.empty() ? 0.0f : vertices[(i * 7 + j) % vertices.size()].y;
                const math::Vec3 point(x, y, z);
                int polygon = -1;
                float diff = 0.0f;
                if (tree.findPolygon(point, polygon, costs, 3.0f, &diff)) {
                    check(tree.getPolygon(polygon) != nullptr);
                    check(std::isfinite(diff) || !std::isfinite(y));
                }
                int found = -1;
                const int near = manager.findIslandNear(point, found, polygon, island, costs, 3.0f, &diff);
                check(near >= -1 && near < manager.getTreeCount());
                if (near >= 0)
                    check(manager.getTree(near)->getPolygon(found) != nullptr);
            }
        }
    }
    // Region floods, the edge exit and an obstacle over everything, from
    // each island's first polygon: every polygon named is one of the
    // island's, each once, and the obstacle's reset gives back what applying
    // took.
    const float everywhere[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    manager.addObstacle(0, 1, math::Vec3(-1e30f, -1e30f, -1e30f), math::Vec3(1e30f, 1e30f, 1e30f), everywhere);
    for (int island = 0; island < manager.getTreeCount(); ++island) {
        ai::NavQuadTree& tree = *manager.getTree(island);
        if (tree.getPolygonCount() == 0)
            continue;
        const math::Vec3 centre = tree.getPolygonCentre(0);
        auto valid = [&](const std::vector<int>& list) {
            std::vector<char> seen(static_cast<std::size_t>(tree.getPolygonCount()), 0);
            for (int p : list) {
                check(tree.getPolygon(p) != nullptr && !seen[p]);
                seen[p] = 1;
            }
        };
        std::vector<int> region;
        manager.collectPolygonsInSphere(region, island, 0, centre, 4.0f);
        valid(region);
        region.clear();
        manager.collectPolygonsInTriangle(region, island, 0, centre, centre + math::Vec3(0.0f, 0.0f, 6.0f),
                                          centre + math::Vec3(6.0f, 0.0f, 0.0f));
        valid(region);
        math::Vec3 exit;
        std::uint8_t edge = 0;
        if (tree.findEdgeExit(exit, 0, edge, -1, centre, math::Vec3(1.0f, 0.0f, 0.3f)))
            check(edge <= tree.getPolygon(0)->vertexCount);
        check(tree.getObstacleCount() == 1);
        manager.applyObstacle(0);
        for (int p : tree.getObstacle(0).polygons)
            check(tree.getMaterial(p) == 0);
        manager.restoreObstacle(0);
        for (int p : tree.getObstacle(0).polygons)
            check(tree.getMaterial(p) == tree.getObstacle(0).material);
    }
    return 0;
}
