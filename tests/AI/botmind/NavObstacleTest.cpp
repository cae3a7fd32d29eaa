// Obstacles that switch the polygons and cluster they cover, region floods
// (a sphere, a triangle) and where a straight move leaves a polygon.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace ai {
namespace {

using test::cellMesh;
using test::gridMesh;
using test::graphOfTree;
using test::makeTree;

struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Matrix translated(float x, float y, float z)
{
    Matrix t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

// A row of four unit cells, clusters 0 0 1 1.
struct Row {
    std::unique_ptr<NavQuadTree> tree = makeTree(0, cellMesh({{0, 0, 1, 1}}), 8, 1, 1);
    std::unique_ptr<ClusterGraph> graph = graphOfTree(*tree);
    std::vector<int> materials() const
    {
        std::vector<int> out;
        for (int p = 0; p < tree->getPolygonCount(); ++p)
            out.push_back(tree->getMaterial(p));
        return out;
    }
};

TEST(NavObstacles, TheBoxCoversPolygonsWithACornerInsideInTheObjectsFrame)
{
    // The box x in [2.3, 4.1], z in [-0.1, 1.1] of the world; then one
    // turned a quarter about y (local z along world -x) reaching x in
    // [3.9, 5.7], which an unturned or wrongly inverted frame would place
    // over cells 1 to 3.
    Matrix turned = translated(3.5f, 0.0f, 0.5f);
    const float rows[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            turned.m[4 * r + c] = rows[3 * r + c];
    struct Case {
        const char* name;
        Matrix matrix;
        math::Vec3 min, max;
        std::vector<std::int32_t> covered;
    } cases[] = {
        {"moved", translated(3.5f, 0.0f, 0.5f), {-1.2f, -1.0f, -0.6f}, {0.6f, 1.0f, 0.6f}, {2, 3}},
        {"turned", turned, {-0.6f, -1.0f, -2.2f}, {0.6f, 1.0f, -0.4f}, {3}},
        {"bounds inclusive", translated(1.0f, 0.0f, 0.0f), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0, 1}},
        {"too high", translated(3.5f, 5.0f, 0.5f), {-1.2f, -1.0f, -0.6f}, {0.6f, 1.0f, 0.6f}, {}},
        {"zero translation", Matrix(), {-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f}, {}},
    };
    for (const Case& c : cases) {
        Row row;
        row.tree->addObstacle(0, 1, c.min, c.max, c.matrix.m, row.graph.get());
        ASSERT_EQ(row.tree->getObstacleCount(), 1) << c.name;
        EXPECT_EQ(row.tree->getObstacle(0).polygons, c.covered) << c.name;
        // An obstacle covering nothing changes nothing when applied.
        row.tree->applyObstacle(0, row.graph.get());
        if (c.covered.empty()) {
            EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 1, 1})) << c.name;
            EXPECT_TRUE(row.graph->isClusterOpen(0) && row.graph->isClusterOpen(1)) << c.name;
        }
    }
}

TEST(NavObstacles, BlockedWhileInactiveClosesAtOnceAndApplyingOpens)
{
    Row row;
    const Matrix at = translated(3.5f, 0.0f, 0.5f);
    row.tree->addObstacle(0, 0, {-1.2f, -1.0f, -0.6f}, {0.6f, 1.0f, 0.6f}, at.m, row.graph.get());
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_FALSE(row.graph->isClusterOpen(1));
    EXPECT_TRUE(row.graph->isClusterOpen(0));
    for (int i = 0; i < 2; ++i) { // applying twice is applying once
        row.tree->applyObstacle(0, row.graph.get());
        EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 1, 1}));
        EXPECT_TRUE(row.graph->isClusterOpen(1));
        EXPECT_EQ(row.tree->getObstacle(0).applied, 1);
    }
    row.tree->resetObstacle(0, row.graph.get());
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_FALSE(row.graph->isClusterOpen(1));
    EXPECT_EQ(row.tree->getObstacle(0).applied, 0);
    // Restoring gives the material back; the flag follows passable-when-
    // inactive.
    row.tree->restoreObstacle(0, row.graph.get());
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(row.graph->isClusterOpen(1));
    // Ids outside the list are ignored.
    row.tree->applyObstacle(5, row.graph.get());
    row.tree->resetObstacle(-1, row.graph.get());
    row.tree->restoreObstacle(1, row.graph.get());
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 1, 1}));
}

TEST(NavObstacles, PassableWhileInactiveBlocksWhenAppliedWithTheFirstNonZeroMaterial)
{
    Row row;
    row.tree->setMaterial(2, 0);
    row.tree->setMaterial(3, 4);
    const Matrix at = translated(3.5f, 0.0f, 0.5f);
    // Without a graph no cluster changes.
    row.tree->addObstacle(0, 1, {-1.2f, -1.0f, -0.6f}, {0.6f, 1.0f, 0.6f}, at.m, nullptr);
    EXPECT_EQ(row.tree->getObstacle(0).material, 4);
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 0, 4}));
    row.tree->applyObstacle(0, nullptr);
    EXPECT_TRUE(row.graph->isClusterOpen(1));
    row.tree->applyObstacle(0, row.graph.get()); // already applied: nothing
    EXPECT_TRUE(row.graph->isClusterOpen(1));
    row.tree->resetAllObstacles(row.graph.get());
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 4, 4}));
    row.tree->applyObstacle(0, row.graph.get());
    EXPECT_EQ(row.materials(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_FALSE(row.graph->isClusterOpen(1));
}

TEST(NavObstacles, TheManagerRegistersEachObstacleOnEveryIslandUnderOneId)
{
    QuadTreeManager withGraphs;
    auto first = makeTree(0, cellMesh({{0, 0, 1, 1}}), 8, 1, 1);
    auto firstGraph = graphOfTree(*first);
    auto second = makeTree(1, cellMesh({{0, 0}}), 8, 1, 1);
    auto secondGraph = graphOfTree(*second);
    withGraphs.addIsland(std::move(first), std::move(firstGraph));
    withGraphs.addIsland(std::move(second), std::move(secondGraph));
    const Matrix far = translated(3.5f, 0.0f, 0.5f);
    const Matrix near = translated(0.5f, 0.0f, 0.5f);
    withGraphs.addObstacle(0, 0, {-1.2f, -1.0f, -0.6f}, {0.6f, 1.0f, 0.6f}, far.m);
    withGraphs.addObstacle(1, 1, {-0.6f, -1.0f, -0.6f}, {0.6f, 1.0f, 0.6f}, near.m);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(withGraphs.getTree(i)->getObstacleCount(), 2);
    // Obstacle 0 covers only the first island's cells 2 and 3.
    EXPECT_EQ(withGraphs.getTree(0)->getMaterial(3), 0);
    EXPECT_TRUE(withGraphs.getTree(1)->getObstacle(0).polygons.empty());
    withGraphs.applyObstacle(1);
    EXPECT_EQ(withGraphs.getTree(0)->getMaterial(0), 0);
    EXPECT_EQ(withGraphs.getTree(1)->getMaterial(0), 0);
    EXPECT_FALSE(withGraphs.getClusterGraph(1)->isClusterOpen(0));
    withGraphs.resetAllObstacles();
    EXPECT_EQ(withGraphs.getTree(1)->getMaterial(0), 1);
    EXPECT_EQ(withGraphs.getTree(0)->getMaterial(3), 0);
    withGraphs.restoreObstacle(0);
    EXPECT_EQ(withGraphs.getTree(0)->getMaterial(3), 1);
}

// Distance in x-z from a point to a polygon's outline.
float distanceToOutline(const NavQuadTree& tree, int p, const math::Vec3& c)
{
    float best = 1e30f;
    const int n = tree.getPolygons()[p].vertexCount;
    for (int i = 0; i < n; ++i) {
        const math::Vec3 a = tree.getPolygonVertex(p, i), b = tree.getPolygonVertex(p, (i + 1) % n);
        const float ex = b.x - a.x, ez = b.z - a.z;
        float t = ((c.x - a.x) * ex + (c.z - a.z) * ez) / (ex * ex + ez * ez);
        t = std::clamp(t, 0.0f, 1.0f);
        const float dx = a.x + t * ex - c.x, dz = a.z + t * ez - c.z;
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

TEST(NavRegions, TheSphereFloodTakesTheConnectedPolygonsItTouches)
{
    // A flat 12 x 12 grid and, beyond a gap, a second grid the flood cannot
    // reach.
    std::vector<test::MeshPolygon> mesh = gridMesh(12, 1.0f, 0.0f, 0.0f, [](float, float) { return 0.0f; });
    const std::size_t firstGrid = mesh.size();
    for (const test::MeshPolygon& m : gridMesh(2, 1.0f, 13.0f, 5.0f, [](float, float) { return 0.0f; }))
        mesh.push_back(m);
    auto tree = makeTree(0, mesh);
    ASSERT_NE(tree, nullptr);
    const math::Vec3 centre(5.3f, 0.0f, 6.1f);
    MaterialCostTable costs;
    for (float radius : {0.4f, 2.2f, 30.0f}) {
        int start = -1;
        ASSERT_TRUE(tree->findPolygon(centre, start, costs, 1.0f));
        std::vector<int> list;
        tree->collectPolygonsInSphere(list, start, centre, radius);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), start);
        std::set<int> found(list.begin(), list.end());
        EXPECT_EQ(found.size(), list.size()) << "each polygon once";
        std::set<int> expected{start};
        for (int p = 0; p < static_cast<int>(firstGrid); ++p)
            if (distanceToOutline(*tree, p, centre) < radius - 1e-4f)
                expected.insert(p);
        // Polygons right at the radius may go either way.
        for (int p : found)
            if (!expected.count(p)) {
                EXPECT_LE(distanceToOutline(*tree, p, centre), radius + 1e-4f) << p;
                expected.insert(p);
            }
        EXPECT_EQ(found, expected) << radius;
    }
}

TEST(NavRegions, TheTriangleFloodStopsAtPolygonsMoreThanTwoAboveOrBelow)
{
    // Ground rising 1 per metre along x: the triangle covers all, but a
    // polygon whose first corner lies more than 2 above p0 is not taken.
    auto tree = makeTree(0, gridMesh(6, 1.0f, 0.0f, 0.0f, [](float x, float) { return x; }));
    ASSERT_NE(tree, nullptr);
    const math::Vec3 p0(-10, 0, -10), p1(-10, 0, 30), p2(30, 0, -10);
    std::vector<int> list;
    tree->collectPolygonsInTriangle(list, 0, p0, p1, p2);
    std::set<int> found(list.begin(), list.end());
    std::set<int> expected;
    for (int p = 0; p < tree->getPolygonCount(); ++p)
        if (tree->getPolygonVertex(p, 0).y <= 2.0f)
            expected.insert(p);
    EXPECT_EQ(expected.size(), 36u);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), list.size());

    // A triangle wholly inside the start polygon takes nothing more.
    auto flat = makeTree(0, cellMesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), 8, 1, 1);
    int middle = -1;
    MaterialCostTable costs;
    ASSERT_TRUE(flat->findPolygon(math::Vec3(1.5f, 0, 1.5f), middle, costs, 1.0f));
    list.clear();
    flat->collectPolygonsInTriangle(list, middle, {1.2f, 0, 1.2f}, {1.2f, 0, 1.8f}, {1.8f, 0, 1.2f});
    EXPECT_EQ(list, (std::vector<int>{middle}));
    // Crossing the middle cell's right edge takes the cell beyond it too.
    list.clear();
    flat->collectPolygonsInTriangle(list, middle, {1.2f, 0, 1.2f}, {1.2f, 0, 1.8f}, {2.5f, 0, 1.5f});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(flat->getPolygonCentre(list[1]).x, 2.5f, 1e-6f);
}

TEST(NavEdgeExit, WhereAMoveLeavesTheSquare)
{
    // One unit cell: edges 0 (x = 0), 1 (z = 1), 2 (x = 1), 3 (z = 0).
    auto tree = makeTree(0, cellMesh({{0}}), 8, 1, 1);
    ASSERT_NE(tree, nullptr);
    struct Case {
        const char* name;
        math::Vec3 start, direction;
        int edge;
        math::Vec3 point;
        float distance;
    } cases[] = {
        {"east", {0.5f, 0, 0.5f}, {1, 0, 0}, 2, {1, 0, 0.5f}, 0.5f},
        {"west", {0.5f, 0, 0.5f}, {-1, 0, 0}, 0, {0, 0, 0.5f}, 0.5f},
        {"off centre", {0.5f, 0, 0.5f}, {1, 0, 0.5f}, 2, {1, 0, 0.75f}, 0.25f},
        // Through the corner (1, 1): edge 1 ends there and the move heads
        // out across it, so edge 1 before edge 2.
        {"corner", {0.5f, 0, 0.5f}, {1, 0, 1}, 1, {1, 0, 1}, 0.0f},
        // Along edge 0: never out through it; out at its end across edge 1.
        {"parallel", {0, 0, 0.5f}, {0, 0, 1}, 1, {0, 0, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        math::Vec3 point;
        std::uint8_t edge = 99;
        float distance = -1.0f;
        ASSERT_TRUE(tree->findEdgeExit(point, 0, edge, -1, c.start, c.direction, &distance)) << c.name;
        EXPECT_EQ(edge, c.edge) << c.name;
        EXPECT_NEAR(point.x, c.point.x, 1e-6f) << c.name;
        EXPECT_NEAR(point.z, c.point.z, 1e-6f) << c.name;
        EXPECT_NEAR(distance, c.distance, 1e-6f) << c.name;
    }
    // Grazing a corner from outside: the corner, edge = corner count.
    math::Vec3 point;
    std::uint8_t edge = 99;
    float distance = -7.0f;
    ASSERT_TRUE(tree->findEdgeExit(point, 0, edge, -1, {1.0f, 0, 1.0005f}, {1, 0, 0}, &distance));
    EXPECT_EQ(edge, 4);
    EXPECT_NEAR(point.z, 1.0005f, 1e-6f);
    EXPECT_EQ(distance, -7.0f) << "not written";

    // The edge to the excluded polygon is not crossed.
    auto pair = makeTree(0, cellMesh({{0, 0}}), 8, 1, 1);
    const int across = pair->getNeighbour(0, 2);
    ASSERT_EQ(across, 1);
    EXPECT_FALSE(pair->findEdgeExit(point, 0, edge, across, {0.5f, 0, 0.5f}, {1, 0, 0}));
    EXPECT_TRUE(pair->findEdgeExit(point, 0, edge, -1, {0.5f, 0, 0.5f}, {1, 0, 0}));
}

} // namespace
} // namespace ai
