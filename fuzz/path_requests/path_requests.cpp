// Path requests as bots and scripts make them, from bytes: the first bytes
// choose one of the meshes built in code (a walled grid, random grids with
// holes and material costs, clusters meeting along two stretches) and the
// map's settings; the rest is a sequence of operations on the path-finding
// manager: acquiring and releasing slots under owners, polygon and cluster
// requests between any polygons (including -1 and out of range) for any
// vehicle kind, limits, goal and cluster sets, obstacles and updates with
// any budget. Every answer must be 1 to 4, a found polygon path must run
// from the start polygon through neighbours, and no search may hold more
// nodes than the mesh has polygons (plus the goal and one successor).

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

void fail(int line)
{
    std::fprintf(stderr, "path_requests: check at line %d failed\n", line);
    std::abort();
}

#define check(condition) ((condition) ? (void)0 : fail(__LINE__))

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    int next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::vector<ai::test::MeshPolygon> meshOf(int choice, int seed)
{
    std::mt19937 random(static_cast<unsigned>(seed));
    switch (choice % 4) {
    case 0: {
        std::vector<std::vector<int>> clusters(3, std::vector<int>(7, 0));
        std::vector<std::vector<int>> materials(3, std::vector<int>(7, 1));
        materials[0][3] = materials[1][3] = 0;
        for (auto& row : clusters)
            for (int c = 4; c < 7; ++c)
                row[c] = 1;
        return ai::test::cellMesh(clusters, materials);
    }
    case 1:
        return ai::test::randomGrid(random, 8, 8, 0.2);
    case 2:
        return ai::test::randomGrid(random, 12, 5, 0.35);
    default:
        return ai::test::cellMesh({{0, 0, 0}, {1, 2, 1}, {1, 1, 1}});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    ai::test::TestServices services;
    services.aiSettings.setMaxNBots(in.next() % 16 - 1);
    services.aiSettings.setVehicleMaterialCost("Infantry", 2, static_cast<float>(in.next() % 5));
    services.clock.tick = (in.next() % 4) * 0.001;
    ai::PathFindingManager manager(&services);
    check(manager.createMap(in.next() % 2 ? "Infantry" : "Tracked"));
    ai::PathFindingMap& map = *manager.getActiveMap();
    map.setMaxSlope(static_cast<float>(in.next()));
    map.setRadius(static_cast<float>(in.next()) * 0.1f);
    map.addVehicleForClusterCost("Infantry");
    if (in.next() % 2)
        map.addVehicleForClusterCost("Tank");
    manager.buildCostClasses();
    auto tree = ai::test::makeTree(0, meshOf(in.next(), in.next()), 8, 1, 1);
    check(tree != nullptr);
    auto graph = ai::test::graphOfTree(*tree);
    ai::NavQuadTree* t = tree.get();
    ai::ClusterGraph* g = graph.get();
    map.getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
    manager.createSearchSlots();
    // Portal costs as straight lines: the blocking searches that fill them
    // in the game are the unit tests' business, and would make every input
    // slow.
    ai::test::StraightLineCosts straight(manager.getCostClassCount(0));
    check(g->buildPortals(0, *t, straight));
    check(g->computeCostTable(0, 0, straight));
    const int polygons = t->getPolygonCount();
    const int slots = manager.polygonScheduler().slotCount();

    auto polygonOf = [&](int b) { return b == 255 ? -1 : b % (polygons + 3); };
    auto pointOf = [&](int polygon) {
        return polygon >= 0 && polygon < polygons ? t->getPolygonCentre(polygon) : math::Vec3(0.5f, 0, 0.5f);
    };
    std::vector<int> polygonSlots, clusterSlots;
    std::vector<int> startOf(static_cast<std::size_t>(slots), -1);
    int steps = 0;
    while (!in.empty() && ++steps < 400) {
        const int op = in.next() % 10;
        const int a = in.next(), b = in.next(), c = in.next();
        const int owner = a % 4;
        switch (op) {
        case 0: {
            int slot = -1;
            if (manager.acquirePolygonSearch(slot, owner))
                polygonSlots.push_back(slot);
            else
                check(slot == -1);
            break;
        }
        case 1: {
            int slot = polygonSlots.empty() ? b % (slots + 1) - 1 : polygonSlots[b % polygonSlots.size()];
            manager.releasePolygonSearch(slot, owner);
            break;
        }
        case 2:
        case 3: {
            const int slot = polygonSlots.empty() || a % 5 == 0 ? a % (slots + 2) - 1
                                                                : polygonSlots[a % polygonSlots.size()];
            const int from = polygonOf(b), to = polygonOf(c);
            ai::PolygonPath path;
            // A search answers for the request that started it.
            if (slot >= 0 && slot < slots && manager.getSearchState(slot) == ai::Idle)
                startOf[static_cast<std::size_t>(slot)] = from;
            const int answer = manager.requestPolygonPath(slot, 0, op == 3 ? (a % 3) - 1 : 0, from, pointOf(from),
                                                          to, pointOf(to), in.next() % 5, path);
            check(answer >= 1 && answer <= 4);
            if (answer == 2 && !path.entries.empty()) {
                check(path.entries.front().polygon == startOf[static_cast<std::size_t>(slot)]);
                for (std::size_t i = 1; i < path.entries.size(); ++i) {
                    int edge = -1;
                    check(t->findEdgeTo(path.entries[i - 1].polygon, path.entries[i].polygon, edge));
                }
            }
            break;
        }
        case 4: {
            int slot = -1;
            if (a % 2 == 0 && manager.acquireClusterSearch(slot, owner)) {
                clusterSlots.push_back(slot);
            } else if (!clusterSlots.empty()) {
                slot = clusterSlots[b % clusterSlots.size()];
                manager.releaseClusterSearch(slot, owner);
            }
            break;
        }
        case 5: {
            const int slot = clusterSlots.empty() ? a % (slots + 1) - 1 : clusterSlots[a % clusterSlots.size()];
            const int from = polygonOf(b), to = polygonOf(c);
            ai::NavPath route;
            const int answer = manager.requestClusterPath(slot, 0, 0, from, pointOf(from), to, pointOf(to),
                                                          in.next() % 5, route);
            check(answer >= 1 && answer <= 4);
            for (int i = 0; i < route.size(); ++i) {
                math::Vec3 p;
                int value = 0;
                route.getPoint(i, p, value, &manager);
            }
            break;
        }
        case 6:
            manager.update(static_cast<double>(a - 64) * 0.0005);
            break;
        case 7: {
            const int slot = polygonSlots.empty() ? -1 : polygonSlots[a % polygonSlots.size()];
            manager.setMaxExpansions(slot, b - 8);
            manager.setMaxDepth(slot, c % 12 - 2);
            manager.setGoalSet(slot, {polygonOf(b), polygonOf(c)});
            if (a % 3 == 0)
                manager.setAllowedClusters(slot, {b % 6 - 1, c % 6});
            manager.setVehicleCostFlag(slot, c % 2 == 1);
            break;
        }
        case 8: {
            float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(a % 12), 0,
                                static_cast<float>(b % 12), 1};
            int id = -1;
            switch (c % 5) {
            case 0:
                manager.addObstacle(id, c % 2, math::Vec3(-1, -1, -1), math::Vec3(1, 1, 1), matrix);
                break;
            case 1:
                manager.applyObstacle(b % 6 - 1);
                break;
            case 2:
                manager.resetObstacle(b % 6 - 1);
                break;
            case 3:
                manager.restoreObstacle(b % 6 - 1);
                break;
            default:
                manager.resetObstacles();
            }
            break;
        }
        default:
            if (a % 2)
                manager.disableSearches();
            else
                manager.enableSearches();
        }
        // Pools stay bounded by the mesh.
        for (int i = 0; i < slots; ++i) {
            const auto& search = manager.polygonScheduler().search<ai::PolygonPathSearch>(i);
            check(search.map().nodesAllocated() <= ((polygons + 2) / 512 + 2) * 512);
            check(search.map().entriesAllocated() <= ((polygons + 2) / 512 + 2) * 512);
            check(search.openTreeSize() <= search.treeCapacity);
        }
    }
    return 0;
}
