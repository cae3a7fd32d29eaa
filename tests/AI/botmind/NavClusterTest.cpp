// The cluster graph built over a mesh: portal segments and their points,
// the per-class cost table filled at once or over frames, and the cluster
// bookkeeping of a merge (connectivity, regrouping, splitting).

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"

#include <gtest/gtest.h>

#include <set>

namespace ai {
namespace {

using test::cellMesh;
using test::graphOfTree;
using test::makeTree;
using test::StraightLineCosts;

math::Vec3 portalPoint(const NavPortal& p) { return math::Vec3(p.position[0], p.position[1], p.position[2]); }

TEST(ClusterPortals, SegmentsPerNeighbourStretchAndEnclosedClusters)
{
    // Cluster 0 along the bottom, 1 a U over it, 2 in the middle: 0 meets
    // 1 along two separate stretches and 2 along one.
    auto tree = makeTree(0, cellMesh({{0, 0, 0}, {1, 2, 1}, {1, 1, 1}}), 8, 1, 1);
    ASSERT_NE(tree, nullptr);
    auto graph = graphOfTree(*tree);
    StraightLineCosts costs(2);
    ASSERT_TRUE(graph->buildPortals(0, *tree, costs));
    const NavCluster& bottom = graph->getClusters()[0];
    ASSERT_EQ(bottom.portalsPerClass, 3);
    // Neighbour by neighbour: the two stretches to 1, then the one to 2.
    std::set<float> toOne;
    for (int column = 0; column < 2; ++column) {
        const NavPortal& p = graph->getPortal(0, 0, column);
        EXPECT_EQ(p.neighbour, 1);
        EXPECT_EQ(p.position[2], 1.0f);
        toOne.insert(p.position[0]);
    }
    EXPECT_EQ(toOne, (std::set<float>{0.5f, 2.5f}));
    EXPECT_EQ(graph->getPortal(0, 0, 2).neighbour, 2);
    EXPECT_EQ(portalPoint(graph->getPortal(0, 0, 2)).x, 1.5f);
    // Every class has the same segments in the same columns.
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(graph->getPortal(0, 1, column).neighbour, graph->getPortal(0, 0, column).neighbour);
    // Portals: every cluster's segments times 2 classes, laid out cluster
    // by cluster.
    const NavCluster& middle = graph->getClusters()[2];
    EXPECT_EQ(middle.portalsPerClass, 2); // to 0 and to 1
    EXPECT_EQ(graph->getPortalCount(), 2 * (3 + graph->getClusters()[1].portalsPerClass + 2));
    EXPECT_EQ(graph->getClusters()[1].firstPortal, 6);
    // Each portal lies on a polygon of its two clusters.
    for (const NavPortal& p : graph->getPortals()) {
        ASSERT_GE(p.polygon, 0);
        ASSERT_GE(p.neighbour, 0);
    }

    // A cluster wholly enclosed by another: one segment each way, (v, v).
    auto ring = makeTree(0, cellMesh({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}), 8, 1, 1);
    auto ringGraph = graphOfTree(*ring);
    StraightLineCosts one(1);
    ASSERT_TRUE(ringGraph->buildPortals(0, *ring, one));
    EXPECT_EQ(ringGraph->getClusters()[0].portalsPerClass, 1);
    EXPECT_EQ(ringGraph->getClusters()[1].portalsPerClass, 1);
    const NavPortal& inner = ringGraph->getPortal(1, 0, 0);
    EXPECT_EQ(inner.neighbour, 0);
    // The point is a corner of the middle cell.
    EXPECT_TRUE((inner.position[0] == 1.0f || inner.position[0] == 2.0f) &&
                (inner.position[2] == 1.0f || inner.position[2] == 2.0f));

    // No cluster meets another: no portals.
    auto lone = makeTree(0, cellMesh({{0, 0}}), 8, 1, 1);
    auto loneGraph = graphOfTree(*lone);
    ASSERT_TRUE(loneGraph->buildPortals(0, *lone, one));
    EXPECT_EQ(loneGraph->getPortalCount(), 0);
    EXPECT_EQ(loneGraph->getClusters()[0].portalsPerClass, 0);
}

TEST(ClusterPortals, APortalOverImpassableGroundMovesSidewaysOrFallsBackToTheNearestCentre)
{
    // Cluster 0 in row 0, cluster 1 in rows 1 and 2; the middle column is
    // impassable (material 0) in rows 0 and 1, so the midpoint (1.5, 1)
    // moves across the border until row 2's middle cell lies below.
    auto tree = makeTree(0, cellMesh({{0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, {{1, 0, 1}, {1, 0, 1}, {1, 1, 1}}), 8, 1, 1);
    ASSERT_NE(tree, nullptr);
    auto graph = graphOfTree(*tree);
    StraightLineCosts costs(1);
    ASSERT_TRUE(graph->buildPortals(0, *tree, costs));
    ASSERT_EQ(graph->getClusters()[0].portalsPerClass, 1);
    const NavPortal& portal = graph->getPortal(0, 0, 0);
    EXPECT_EQ(portal.neighbour, 1);
    EXPECT_FLOAT_EQ(portal.position[0], 1.5f);
    EXPECT_GE(portal.position[2], 2.0f);
    EXPECT_LE(portal.position[2], 2.1f);
    int found = -1;
    ASSERT_TRUE(tree->findPolygon(math::Vec3(1.5f, 0.0f, 2.5f), found, costs.table, 2.0f));
    EXPECT_EQ(portal.polygon, found);

    // Nothing passable along the line: the nearest passable centre of the
    // two clusters; with nothing passable at all, the nearest non-zero one.
    auto blocked = makeTree(0, cellMesh({{0, 0, 0}, {1, 1, 1}}, {{4, 0, 0}, {0, 0, 0}}), 8, 1, 1);
    auto blockedGraph = graphOfTree(*blocked);
    ASSERT_TRUE(blockedGraph->buildPortals(0, *blocked, costs));
    const NavPortal& fallback = blockedGraph->getPortal(0, 0, 0);
    EXPECT_EQ(fallback.polygon, 0);
    EXPECT_EQ(portalPoint(fallback).x, 0.5f);
    EXPECT_EQ(portalPoint(fallback).z, 0.5f);
    for (int m = 0; m < MaterialCostTable::kMaterialCount; ++m)
        costs.table.setCost(m, -1.0f);
    ASSERT_TRUE(blockedGraph->buildPortals(0, *blocked, costs));
    EXPECT_EQ(blockedGraph->getPortal(0, 0, 0).polygon, 0);
    // And with no polygon of a non-zero material, no place at all.
    auto none = makeTree(0, cellMesh({{0}, {1}}, {{0}, {0}}), 8, 1, 1);
    auto noneGraph = graphOfTree(*none);
    ASSERT_TRUE(noneGraph->buildPortals(0, *none, costs));
    EXPECT_EQ(noneGraph->getPortal(0, 0, 0).neighbour, -1);
    EXPECT_EQ(noneGraph->getPortal(0, 0, 0).polygon, -1);
    EXPECT_EQ(noneGraph->getPortal(0, 0, 0).position[0], 0.0f);
}

// A plus of five cells: the middle cluster 0 with four portals, one to
// each arm (clusters 1 to 4), which have one portal each.
struct Plus {
    std::unique_ptr<NavQuadTree> tree = makeTree(0, cellMesh({{-1, 3, -1}, {1, 0, 2}, {-1, 4, -1}}), 8, 1, 1);
    std::unique_ptr<ClusterGraph> graph = graphOfTree(*tree);
};

TEST(ClusterCosts, TheTableHoldsEveryPairOfEveryClassInOrder)
{
    Plus plus;
    StraightLineCosts costs(2);
    ASSERT_TRUE(plus.graph->buildPortals(0, *plus.tree, costs));
    ASSERT_TRUE(plus.graph->computeCostTable(0, 0, costs));
    const NavCluster& middle = plus.graph->getClusters()[0];
    ASSERT_EQ(middle.portalsPerClass, 4);
    // 6 pairs x 2 classes for the middle; the arms (one portal) have none.
    EXPECT_EQ(plus.graph->getCostCount(), 12);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(plus.graph->getClusters()[c].portalsPerClass, 1);
        EXPECT_EQ(plus.graph->getClusters()[c].costOffset, 12);
    }
    // Pair (2, 3) of class 1 is entry costOffset + 6 + 5.
    const float expected =
        StraightLineCosts::distance(plus.graph->getPortal(0, 1, 2), plus.graph->getPortal(0, 1, 3));
    EXPECT_GT(expected, 0.0f);
    EXPECT_EQ(plus.graph->getCosts()[middle.costOffset + 6 + 5], expected);
    EXPECT_EQ(plus.graph->getPortalCost(0, 3, 2, 1), expected);
    // Searched in order, each kept to the cluster and the two portals'
    // neighbours.
    ASSERT_EQ(costs.allowedSeen.size(), 12u);
    EXPECT_EQ(costs.allowedSeen[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(costs.allowedSeen[11], (std::vector<int>{0, 3, 4}));

    // The manager fills every island's table the same way.
    QuadTreeManager manager;
    Plus second;
    ASSERT_TRUE(second.graph->buildPortals(0, *second.tree, costs));
    manager.addIsland(std::move(second.tree), std::move(second.graph));
    ASSERT_TRUE(manager.recomputeClusterCosts(0, costs));
    EXPECT_EQ(manager.getClusterGraph(0)->getCosts(), plus.graph->getCosts());
}

TEST(ClusterCosts, SpreadOverFramesTheCostsComeOutTheSame)
{
    Plus plus;
    StraightLineCosts costs(2);
    ASSERT_TRUE(plus.graph->buildPortals(0, *plus.tree, costs));
    ASSERT_TRUE(plus.graph->computeCostTable(0, 0, costs));
    const std::vector<float> atOnce = plus.graph->getCosts();
    ASSERT_TRUE(plus.graph->layoutCosts(2));
    for (float c : plus.graph->getCosts())
        EXPECT_EQ(c, -1.0f);

    int slot = -1;
    std::uint16_t progress[3] = {9, 9, 9};
    // No slot free: nothing starts.
    costs.freeSlots = 0;
    EXPECT_FALSE(plus.graph->computeNextCost(slot, progress, 0, 0, 0, costs));
    EXPECT_EQ(slot, -1);
    costs.freeSlots = 1;
    int frames = 0;
    while (!plus.graph->computeNextCost(slot, progress, 0, 0, 0, costs)) {
        ASSERT_LT(++frames, 100);
    }
    EXPECT_EQ(costs.searches, 12);
    EXPECT_EQ(plus.graph->getCosts(), atOnce);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(costs.freeSlots, 1) << "the slot is given back";
    for (int owner : costs.owners)
        EXPECT_EQ(owner, PortalCostSearch::kClusterCostOwner);
    // Portals placed for two classes do not reach five: the portal array
    // is not read past its end, nothing is costed.
    EXPECT_FALSE(plus.graph->layoutCosts(3));
    StraightLineCosts five(5);
    slot = -1;
    EXPECT_TRUE(plus.graph->computeNextCost(slot, progress, 0, 0, 0, five));
    EXPECT_EQ(five.searches, 0);
    // An arm with one portal has no pairs: done at once.
    int armSlot = -1;
    EXPECT_TRUE(plus.graph->computeNextCost(armSlot, progress, 1, 0, 0, costs));
    EXPECT_EQ(costs.searches, 12);
}

TEST(ClusterCosts, PortalsAndCostsPastTheirCapRefuseTheBuild)
{
    // 300 clusters in a row of cells: 598 segments; with 120 classes the
    // portals would pass 65,535.
    std::vector<std::vector<int>> row(1);
    for (int c = 0; c < 300; ++c)
        row[0].push_back(c);
    auto tree = makeTree(0, cellMesh(row), 8, 1, 1);
    ASSERT_NE(tree, nullptr);
    auto graph = graphOfTree(*tree);
    StraightLineCosts many(120);
    EXPECT_FALSE(graph->buildPortals(0, *tree, many));
    EXPECT_EQ(graph->getPortalCount(), 0);
    StraightLineCosts few(2);
    ASSERT_TRUE(graph->buildPortals(0, *tree, few));
    // Two portals per inner cluster: one pair per class; 298 pairs in 300
    // classes would pass the cost cap.
    EXPECT_FALSE(graph->layoutCosts(300));
    EXPECT_TRUE(graph->layoutCosts(2));
    EXPECT_EQ(graph->getCostCount(), 298 * 2);
}

TEST(ClusterRegroup, AClusterStaysConnectedOnlyWithoutAPolygonThatDoesNotCutIt)
{
    // A row of three cells in cluster 0 and one in cluster 1.
    auto tree = makeTree(0, cellMesh({{0, 0, 0, 1}}), 8, 1, 1);
    auto graph = graphOfTree(*tree);
    graph->saveClusterSizes();
    TreeClusterPolygons polygons(*tree);
    EXPECT_FALSE(graph->isConnectedWithout(polygons, 1)) << "the middle cuts the row";
    EXPECT_TRUE(graph->isConnectedWithout(polygons, 0));
    EXPECT_TRUE(graph->isConnectedWithout(polygons, 2));
    // The remembered size counts: once a polygon has left, an end no longer
    // leaves size - 1 behind.
    graph->decreaseClusterSize(0);
    EXPECT_FALSE(graph->isConnectedWithout(polygons, 0));
    EXPECT_EQ(graph->getClusterSize(0), 2);
}

TEST(ClusterRegroup, ObstaclesGetClustersEmptyOnesGoAndSplitOnesBecomeTwo)
{
    // Row of six cells. After a merge: cluster 0 lists 0, 1, 4, 5 (two
    // parts), cluster 1 lists 2 and 3, cluster 2 nothing; an obstacle
    // covers polygon 3 and is passable while inactive.
    auto tree = makeTree(0, cellMesh({{0, 0, 1, 1, 0, 0}}), 8, 1, 1);
    ClusterGraph graph;
    graph.addRemovedPolygon(17);
    TreeClusterPolygons polygons(*tree);
    ASSERT_TRUE(graph.rebuildClusters({{0, 1, 4, 5}, {2, 3}, {}}, {ObstacleCluster{{3}, 1}}, polygons));
    // Clusters: 0 = {0, 1}, 1 = {2}, obstacle 2 = {3}, split 3 = {4, 5}.
    ASSERT_EQ(graph.getClusterCount(), 4);
    const std::vector<int> expectedCluster = {0, 0, 1, 2, 3, 3};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(tree->getPolygons()[p].cluster, expectedCluster[p]) << p;
    EXPECT_EQ(graph.getPolygonIndex(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    const std::vector<std::int32_t> first = {0, 2, 3, 4}, count = {2, 1, 1, 2};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(graph.getClusters()[c].firstPolygon, first[c]);
        EXPECT_EQ(graph.getClusters()[c].polygonCount, count[c]);
        EXPECT_EQ(graph.getClusters()[c].open, 1) << c;
    }
    EXPECT_TRUE(graph.getRemovedPolygons().empty());

    // An obstacle blocked while inactive gives a closed cluster, and a
    // split-off part keeps its origin's flag.
    ClusterGraph closed;
    ASSERT_TRUE(closed.rebuildClusters({{0, 1, 2, 3, 4, 5}}, {ObstacleCluster{{2, 3}, 0}}, polygons));
    ASSERT_EQ(closed.getClusterCount(), 3);
    EXPECT_EQ(closed.getClusters()[1].open, 0);
    EXPECT_EQ(closed.getClusters()[1].polygonCount, 2);
    EXPECT_EQ(closed.getClusters()[2].open, 1);
    EXPECT_EQ(tree->getPolygons()[5].cluster, 2);

    // A list naming a polygon twice is refused and changes nothing.
    EXPECT_FALSE(closed.rebuildClusters({{0, 1}, {1}}, {}, polygons));
    EXPECT_EQ(closed.getClusterCount(), 3);
    EXPECT_EQ(tree->getPolygons()[5].cluster, 2);
}

} // namespace
} // namespace ai
