// The path-finding manager: maps and their settings, search slots and the
// scheduler's budget, path requests at both levels, portal costs and
// obstacles; cluster paths on random grids use only the portals of the
// cost table.

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/Main/AIPathfindingCourier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ai {
namespace {

using test::cellCentre;
using test::cellMesh;
using test::graphOfTree;
using test::kInfantry;
using test::kTank;
using test::makeTree;
using test::TestServices;

struct ManagerFixture {
    ManagerFixture() : manager(&services) {}
    // A map named `name` holding one island over the mesh, its portals and
    // costs computed by the manager for the map's cost classes.
    PathFindingMap& addMap(const std::string& name, const std::vector<test::MeshPolygon>& mesh,
                           std::vector<std::string> costVehicles = {"Infantry"})
    {
        EXPECT_TRUE(manager.createMap(name));
        PathFindingMap& map = *manager.getActiveMap();
        for (const std::string& vehicle : costVehicles)
            map.addVehicleForClusterCost(vehicle);
        auto tree = makeTree(0, mesh, 8, 1, 1);
        auto graph = graphOfTree(*tree);
        NavQuadTree* t = tree.get();
        ClusterGraph* g = graph.get();
        map.getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
        EXPECT_TRUE(g->buildPortals(map.getIndex(), *t, manager));
        EXPECT_TRUE(g->computeCostTable(map.getIndex(), 0, manager));
        manager.buildCostClasses();
        return map;
    }
    // Runs the polygon request until it answers something other than 1.
    int pollPolygon(int slot, int map, int from, const math::Vec3& a, int to, const math::Vec3& b,
                    PolygonPath& path, int kind = kInfantry)
    {
        for (int frame = 0; frame < 1000; ++frame) {
            path.clear();
            const int answer = manager.requestPolygonPath(slot, map, 0, from, a, to, b, kind, path);
            if (answer != 1)
                return answer;
            manager.update(0.01);
        }
        return 1;
    }
    int pollCluster(int slot, int map, int from, const math::Vec3& a, int to, const math::Vec3& b, NavPath& path)
    {
        for (int frame = 0; frame < 1000; ++frame) {
            path.initialise();
            const int answer = manager.requestClusterPath(slot, map, 0, from, a, to, b, kInfantry, path);
            if (answer != 1)
                return answer;
            manager.update(0.01);
        }
        return 1;
    }

    TestServices services;
    PathFindingManager manager;
};

TEST(PathFindingMaps, NamesIndicesListsAndRefusals)
{
    ManagerFixture f;
    PathFindingManager& m = f.manager;
    EXPECT_EQ(m.getMapList(), "");
    EXPECT_EQ(m.getActiveMapName(), "* NO ACTIVE MAPPROPERTIES *");
    EXPECT_EQ(m.getTraceMapName(), "* NO ACTIVE TRACE MAP*");
    EXPECT_EQ(m.getTraceMap(), -666);
    ASSERT_TRUE(m.createMap("Infantry"));
    EXPECT_EQ(m.getMapList(), "Infantry");
    EXPECT_EQ(m.getActiveMapName(), "Infantry");
    // The same name again: refused, and no map is active.
    EXPECT_FALSE(m.createMap("Infantry"));
    EXPECT_EQ(m.getActiveMap(), nullptr);
    EXPECT_EQ(m.getMapCount(), 1);
    ASSERT_TRUE(m.createMap("Tracked"));
    EXPECT_EQ(m.getMapList(), "Infantry\nTracked");
    EXPECT_EQ(m.getMapIndex("Tracked"), 1);
    EXPECT_EQ(m.getMapIndex("Boats"), -1);
    EXPECT_EQ(m.getMapName(1), "Tracked");
    EXPECT_EQ(m.getMapName(-1), "No Map");
    m.setActiveMap("Infantry");
    EXPECT_EQ(m.getActiveMap()->getIndex(), 0);
    m.setActiveMap("nothing");
    EXPECT_EQ(m.getActiveMap(), nullptr);
    m.setTraceMap("Tracked");
    EXPECT_EQ(m.getTraceMap(), 1);
    EXPECT_EQ(m.getTraceMapName(), "Tracked");
    m.setTraceMap("nothing");
    EXPECT_EQ(m.getTraceMap(), -666);
    // Names that cannot become file names are refused without a map made.
    for (const std::string& bad : {std::string(), std::string(64, 'a'), std::string("a/b"), std::string("a\\b"),
                                   std::string(".."), std::string("x..y"), std::string("tab\tname"),
                                   std::string("del\x7f")})
        EXPECT_FALSE(m.createMap(bad)) << bad;
    EXPECT_TRUE(m.createMap(std::string(63, 'a')));
    for (int i = m.getMapCount(); i < 16; ++i)
        EXPECT_TRUE(m.createMap("map" + std::to_string(i)));
    EXPECT_FALSE(m.createMap("seventeenth"));
    EXPECT_EQ(m.getMapCount(), 16);

    // The debug tool's switches.
    m.setPathfindingDebugToolVehicle("Infantry");
    EXPECT_EQ(m.getPathfindingDebugToolVehicle(), "Infantry");
    m.setPathfindingDebugToolVehicleId(kTank);
    EXPECT_EQ(m.getPathfindingDebugToolVehicle(), "Tank");
    m.setToolPathfinding(true);
    EXPECT_TRUE(m.getToolPathfinding());
    m.setToolPathfinding(false);
    EXPECT_FALSE(m.getToolPathfinding());
    EXPECT_EQ(m.getToolClickStep(), 0);
}

TEST(PathFindingMaps, SettingsMineSetsAndCostClasses)
{
    PathFindingMap map("Tracked", 0);
    EXPECT_FLOAT_EQ(map.getMaxSlope(), 3.14159265f / 2.0f); // cosine 0 by default
    EXPECT_TRUE(map.setMaxSlope(45.0f));
    EXPECT_NEAR(map.getMaxSlope(), 0.785398f, 1e-5f);
    EXPECT_FALSE(map.setMaxSlope(NAN));
    EXPECT_NEAR(map.getMaxSlope(), 0.785398f, 1e-5f);
    EXPECT_EQ(map.getHeadClearance(), 2.0f);
    EXPECT_EQ(map.getAllowedThresholdHeight(), 0.35f);
    EXPECT_EQ(map.getAllowedHeightDiff(), 2.5f);
    EXPECT_EQ(map.getMinPolygonsInLeaf(), 4);
    EXPECT_EQ(map.getMaxDepthInTree(), 8);
    EXPECT_FALSE(map.setRadius(INFINITY));
    // Mine list sets: "Infantry" is set 0 at any index, the first other
    // map set 1, the rest none.
    EXPECT_EQ(PathFindingMap("Infantry", 3).getMineListSet(false), 0);
    EXPECT_EQ(map.getMineListSet(true), 1);
    EXPECT_EQ(map.getMineListSet(false), -1);

    // Cost classes by the order of the cluster-cost names; a kind without
    // one gets class 0.
    TestServices services;
    EXPECT_TRUE(map.addVehicleForClusterCost("Infantry"));
    EXPECT_TRUE(map.addVehicleForClusterCost("Tank"));
    EXPECT_FALSE(map.addVehicleForClusterCost(""));
    map.buildCostClasses(services.aiSettings);
    EXPECT_EQ(map.getCostClasses(), (std::vector<std::int32_t>{1, 0, 0, 0}));
    EXPECT_EQ(map.getCostClass(kInfantry), 0);
    EXPECT_EQ(map.getCostClass(kTank), 1);
    EXPECT_EQ(map.getCostClass(99), 0);
    EXPECT_EQ(map.getClusterCostVehicleKind(1, services.aiSettings), kTank);
    EXPECT_EQ(map.getClusterCostVehicleKind(2, services.aiSettings), -1);
}

TEST(PathSearchSlots, PairsFollowTheMaximumOfBots)
{
    struct Case {
        int maxBots, pairs;
    };
    for (const Case c : {Case{-1, 2}, Case{0, 2}, Case{8, 2}, Case{9, 3}, Case{12, 3}, Case{13, 4}, Case{254, 64}}) {
        ManagerFixture f;
        ASSERT_TRUE(f.services.aiSettings.setMaxNBots(c.maxBots));
        EXPECT_EQ(f.manager.createSearchSlots(), c.maxBots);
        EXPECT_EQ(f.manager.polygonScheduler().slotCount(), c.pairs) << c.maxBots;
        EXPECT_EQ(f.manager.clusterScheduler().slotCount(), c.pairs) << c.maxBots;
        EXPECT_EQ(f.manager.polygonScheduler().search<PolygonPathSearch>(0).maxExpansions, 30000);
        EXPECT_EQ(f.manager.clusterScheduler().search<ClusterPathSearch>(0).maxExpansions, 5000);
        EXPECT_EQ(f.manager.polygonScheduler().search<PolygonPathSearch>(0).treeCapacity, 21);
        EXPECT_EQ(f.manager.clusterScheduler().search<ClusterPathSearch>(0).bucketCount, 313);
    }
    // Without slots (the AI does not make them for 0 bots) every acquire
    // fails.
    ManagerFixture none;
    int slot = 5;
    EXPECT_FALSE(none.manager.acquirePolygonSearch(slot, 1));
    EXPECT_EQ(slot, -1);
    EXPECT_FALSE(none.manager.acquireClusterSearch(slot, 1));
    EXPECT_TRUE(none.manager.isIdle());
}

TEST(PathSearchSlots, LendingAndGivingBack)
{
    ManagerFixture f;
    f.manager.createSearchSlots(); // two pairs
    PathFindingManager& m = f.manager;
    int a = -1, b = -1, c = -1;
    EXPECT_TRUE(m.acquirePolygonSearch(a, 10));
    EXPECT_TRUE(m.acquirePolygonSearch(b, 11));
    EXPECT_NE(a, b);
    // More requesters than slots: -1 until one is given back.
    EXPECT_FALSE(m.acquirePolygonSearch(c, 12));
    EXPECT_EQ(c, -1);
    // Another owner cannot give it back.
    int stolen = a;
    m.releasePolygonSearch(stolen, 12);
    EXPECT_EQ(stolen, a);
    EXPECT_FALSE(m.acquirePolygonSearch(c, 12));
    // Given back once; the second release sees -1 and does nothing.
    int copy = a;
    m.releasePolygonSearch(a, 10);
    EXPECT_EQ(a, -1);
    m.releasePolygonSearch(a, 10);
    m.releasePolygonSearch(copy, 10); // the slot is free now: ignored
    EXPECT_EQ(m.polygonScheduler().freeCount(), 1);
    EXPECT_TRUE(m.acquirePolygonSearch(c, 12));
    EXPECT_EQ(c, copy);
    EXPECT_EQ(m.polygonScheduler().activeCount(), 2);
    // Searches disabled: nothing is lent.
    m.releasePolygonSearch(c, 12);
    m.disableSearches();
    EXPECT_FALSE(m.acquirePolygonSearch(c, 12));
    EXPECT_FALSE(m.acquireClusterSearch(c, 12));
    EXPECT_TRUE(m.reset());
    EXPECT_FALSE(m.areSearchesDisabled());
    EXPECT_TRUE(m.acquireClusterSearch(c, 12));
}

TEST(PathRequests, AnswersOnAWalledGrid)
{
    // 7 x 3 squares; column 3 is a wall (material 0) but for the top row.
    std::vector<std::vector<int>> clusters(3, std::vector<int>(7, 0));
    std::vector<std::vector<int>> materials(3, std::vector<int>(7, 1));
    materials[0][3] = materials[1][3] = 0;
    ManagerFixture f;
    f.addMap("Infantry", cellMesh(clusters, materials));
    f.manager.createSearchSlots();
    int slot = -1;
    ASSERT_TRUE(f.manager.acquirePolygonSearch(slot, 1));
    PolygonPath path;
    // -1 for the island or a polygon: 4.
    EXPECT_EQ(f.manager.requestPolygonPath(slot, 0, -1, 0, cellCentre(0, 0), 6, cellCentre(6, 0), kInfantry, path), 4);
    EXPECT_EQ(f.manager.requestPolygonPath(slot, 0, 0, -1, cellCentre(0, 0), 6, cellCentre(6, 0), kInfantry, path), 4);
    EXPECT_EQ(f.manager.requestPolygonPath(slot, 0, 0, 0, cellCentre(0, 0), 9999, cellCentre(6, 0), kInfantry, path), 4);
    EXPECT_EQ(f.manager.requestPolygonPath(slot + 100, 0, 0, 0, cellCentre(0, 0), 6, cellCentre(6, 0), kInfantry, path), 4);
    // Start and goal in one polygon: 2 at once, no entries.
    EXPECT_EQ(f.manager.requestPolygonPath(slot, 0, 0, 0, cellCentre(0, 0), 0, math::Vec3(0.2f, 0, 0.3f), kInfantry,
                                           path),
              2);
    EXPECT_TRUE(path.entries.empty());
    f.manager.releasePolygonSearch(slot, 1);
    // Across the wall: found through the gap, polled frame by frame.
    ASSERT_TRUE(f.manager.acquirePolygonSearch(slot, 1));
    EXPECT_EQ(f.pollPolygon(slot, 0, 0, cellCentre(0, 0), 6, cellCentre(6, 0), path), 2);
    EXPECT_EQ(path.island, 0);
    bool gap = false;
    for (const PolygonPathEntry& e : path.entries)
        gap = gap || e.polygon == 17; // row 2, column 3
    EXPECT_TRUE(gap);
    const float cost = path.cost;
    // The cost of the path from its first entry, as the slot measures it.
    EXPECT_GT(f.manager.getPathCost(slot, 0, 0, path), 0.0f);
    EXPECT_LT(f.manager.getPathCost(slot, 0, 0, path), cost);
    f.manager.releasePolygonSearch(slot, 1);
    // Walled off entirely: 3.
    f.manager.getMap(0)->getQuadTreeManager().getTree(0)->setMaterial(17, 0);
    ASSERT_TRUE(f.manager.acquirePolygonSearch(slot, 1));
    EXPECT_EQ(f.pollPolygon(slot, 0, 0, cellCentre(0, 0), 6, cellCentre(6, 0), path), 3);
    // Released while failed: the next request starts afresh.
    f.manager.releasePolygonSearch(slot, 1);
    f.manager.getMap(0)->getQuadTreeManager().getTree(0)->setMaterial(17, 1);
    ASSERT_TRUE(f.manager.acquirePolygonSearch(slot, 1));
    EXPECT_EQ(f.pollPolygon(slot, 0, 0, cellCentre(0, 0), 6, cellCentre(6, 0), path), 2);
    EXPECT_NEAR(path.cost, cost, 1e-5f);
}

TEST(PathSearchScheduler, BudgetRotationAndReleaseWhileRunning)
{
    // A long strip so that searches take many expansions.
    std::vector<std::vector<int>> strip(1, std::vector<int>(200, 0));
    ManagerFixture f;
    f.addMap("Infantry", cellMesh(strip));
    f.manager.createSearchSlots();
    PathFindingManager& m = f.manager;
    test::SteppedClock& clock = f.services.clock;
    clock.tick = 1.0; // every clock read is one second later
    // Idle: update reads the clock once and runs nothing.
    m.update(100.0);
    EXPECT_EQ(clock.reads, 1);
    int a = -1, b = -1;
    ASSERT_TRUE(m.acquirePolygonSearch(a, 1));
    ASSERT_TRUE(m.acquirePolygonSearch(b, 2));
    PolygonPath path;
    EXPECT_EQ(m.requestPolygonPath(a, 0, 0, 0, cellCentre(0, 0), 199, cellCentre(199, 0), kInfantry, path), 1);
    EXPECT_EQ(m.requestPolygonPath(b, 0, 0, 0, cellCentre(0, 0), 199, cellCentre(199, 0), kInfantry, path), 1);
    PolygonPathSearch& first = m.polygonScheduler().search<PolygonPathSearch>(a);
    PolygonPathSearch& second = m.polygonScheduler().search<PolygonPathSearch>(b);
    // Budget 0 or below: nothing runs.
    for (double budget : {0.0, -5.0}) {
        m.polygonScheduler().run(budget, clock);
        EXPECT_EQ(first.expansions + second.expansions, 0) << budget;
    }
    // A budget of 5 clock reads: the front slot takes all it can (the
    // clock is read before each expansion), the other waits for the next
    // frame, which goes to it first.
    m.polygonScheduler().run(5.0, clock);
    EXPECT_EQ(first.expansions, 3);
    EXPECT_EQ(second.expansions, 0);
    m.polygonScheduler().run(5.0, clock);
    EXPECT_EQ(second.expansions, 3);
    EXPECT_EQ(first.expansions, 3);
    // Released while running: stops at once and is Idle; a new request
    // starts afresh.
    m.releasePolygonSearch(a, 1);
    EXPECT_EQ(first.state, Idle);
    EXPECT_EQ(m.polygonScheduler().activeCount(), 1);
    // One active slot gets the whole budget.
    m.polygonScheduler().run(11.0, clock);
    EXPECT_EQ(second.expansions, 3 + 9);
    // A frozen clock: the search runs to its end within one call.
    clock.tick = 0.0;
    m.polygonScheduler().run(1.0, clock);
    EXPECT_EQ(second.state, Found);
    // The budget split: clusters get their share first.
    clock.tick = 1.0;
    int cluster = -1;
    ASSERT_TRUE(m.acquireClusterSearch(cluster, 3));
    NavPath route;
    EXPECT_EQ(m.requestClusterPath(cluster, 0, 0, 0, cellCentre(0, 0), 199, cellCentre(199, 0), kInfantry, route), 2);
}

TEST(PathRequests, ClusterPathsCrossTheCheaperOfTwoPortalsToOneNeighbour)
{
    // Cluster 0 along the bottom, cluster 1 a U over it with cluster 2
    // inside: 0 meets 1 along two stretches (x 0..1 and x 2..3).
    ManagerFixture f;
    f.manager.createSearchSlots();
    f.addMap("Infantry", cellMesh({{0, 0, 0}, {1, 2, 1}, {1, 1, 1}}));
    int slot = -1;
    ASSERT_TRUE(f.manager.acquireClusterSearch(slot, 1));
    NavPath route;
    // From the bottom left to the top right: into 1 through its left
    // stretch, the one nearer the start.
    ASSERT_EQ(f.pollCluster(slot, 0, 0, cellCentre(0, 0), 8, cellCentre(2, 2), route), 2);
    ASSERT_EQ(route.size(), 2);
    EXPECT_EQ(route.points[0].polygon, 0);
    EXPECT_EQ(route.points[0].point, NavPath::kUnset);
    EXPECT_EQ(route.points[1].polygon, 1);
    EXPECT_EQ(route.vehicleClass, 0);
    EXPECT_EQ(route.island, 0);
    math::Vec3 at;
    int polygon = -1;
    ASSERT_TRUE(route.getPoint(1, at, polygon, &f.manager));
    EXPECT_EQ(at.x, 0.5f);
    EXPECT_EQ(at.z, 1.0f);
    EXPECT_TRUE(polygon == 0 || polygon == 3) << polygon; // a polygon of the border under the portal point
    EXPECT_FALSE(route.getPoint(0, at, polygon, &f.manager));
    EXPECT_EQ(route.pointAtOffset(1, &f.manager).x, 0.5f);
    f.manager.releaseClusterSearch(slot, 1);
    // From the bottom right: through the right stretch.
    ASSERT_TRUE(f.manager.acquireClusterSearch(slot, 1));
    ASSERT_EQ(f.pollCluster(slot, 0, 2, cellCentre(2, 0), 6, cellCentre(0, 2), route), 2);
    ASSERT_TRUE(route.getPoint(1, at, polygon, &f.manager));
    EXPECT_EQ(at.x, 2.5f);
    f.manager.releaseClusterSearch(slot, 1);
    // A closed neighbour is never entered.
    f.manager.getMap(0)->getQuadTreeManager().getClusterGraph(0)->setClusterOpen(1, 0);
    ASSERT_TRUE(f.manager.acquireClusterSearch(slot, 1));
    EXPECT_EQ(f.pollCluster(slot, 0, 0, cellCentre(0, 0), 8, cellCentre(2, 2), route), 3);
}

TEST(PathRequests, ClusterReparentingHasNoMargin)
{
    ManagerFixture f;
    f.manager.createSearchSlots();
    f.addMap("Infantry", cellMesh({{0, 0, 0}, {1, 2, 1}, {1, 1, 1}}));
    const ClusterGraph* graph = f.manager.getMap(0)->getQuadTreeManager().getClusterGraph(0);
    ClusterSearchMap map;
    map.setGraph(graph);
    const math::Vec3 start = cellCentre(1, 1), goal = cellCentre(2, 2);
    map.setPositions(start, goal);
    ClusterSearchNode* q = map.makeNode(2); // the start, in the middle cluster
    ClusterSearchNode* other = map.makeNode(0);
    ClusterSearchNode* existing = map.makeNode(1);
    existing->parent = other;
    // The crossing from the start into 1: straight to the portal between
    // 2 and 1, then to the goal.
    const int column = graph->findPortalTo(2, 0, 1);
    const NavPortal& portal = graph->getPortal(2, 0, column);
    const math::Vec3 p(portal.position[0], portal.position[1], portal.position[2]);
    const float through = (p - start).length() + (goal - p).length();
    existing->f = through + 0.1f;
    EXPECT_TRUE(map.improve(existing, q, -1));
    EXPECT_EQ(existing->parent, q);
    EXPECT_NEAR(existing->f, through, 1e-4f);
    EXPECT_FALSE(map.improve(existing, q, -1)); // not strictly lower any more
}

TEST(PortalCosts, WithoutASearchSlotTheCostTableIsRefusedNotLeftUnset)
{
    // The middle row's clusters have two portals each, so their pairs need
    // searches; before the slots exist none can run.
    ManagerFixture f;
    ASSERT_TRUE(f.manager.createMap("Infantry"));
    PathFindingMap& map = *f.manager.getActiveMap();
    map.addVehicleForClusterCost("Infantry");
    auto tree = makeTree(0, cellMesh({{0, 0, 0}, {1, 2, 1}, {1, 1, 1}}), 8, 1, 1);
    auto owned = graphOfTree(*tree);
    NavQuadTree* t = tree.get();
    ClusterGraph* graph = owned.get();
    map.getQuadTreeManager().addIsland(std::move(tree), std::move(owned));
    ASSERT_TRUE(graph->buildPortals(map.getIndex(), *t, f.manager));
    EXPECT_FALSE(graph->computeCostTable(map.getIndex(), 0, f.manager));
    // With slots every pair is costed, and each has a path here.
    f.manager.createSearchSlots();
    ASSERT_TRUE(graph->computeCostTable(map.getIndex(), 0, f.manager));
    ASSERT_GT(graph->getCostCount(), 0);
    for (float cost : graph->getCosts())
        EXPECT_GT(cost, 0.0f);
    EXPECT_EQ(f.manager.polygonScheduler().activeCount(), 0);
}

TEST(PortalCosts, BothFormsAndTheStraightDistanceInOnePolygon)
{
    // Two clusters side by side on one row, the second of material 2.
    ManagerFixture f;
    f.services.aiSettings.setVehicleMaterialCost("Infantry", 2, 3.0f);
    f.addMap("Infantry", cellMesh({{0, 0, 1, 1}}, {{1, 1, 2, 2}}));
    f.manager.createSearchSlots();
    NavPortal a, b, c;
    a.polygon = 0;
    a.position[0] = 0.2f;
    a.position[2] = 0.5f;
    b = a;
    b.position[0] = 0.9f; // the same polygon: straight distance times the start's cost
    c.polygon = 3;
    c.position[0] = 3.5f;
    c.position[2] = 0.5f;
    const std::vector<int> both{0, 1};
    f.services.progressReports = 0;
    auto costNow = [&](const NavPortal& from, const NavPortal& to, const std::vector<int>& allowed) {
        float cost = 0.0f;
        EXPECT_TRUE(f.manager.computePortalCostNow(0, 0, from, to, 0, allowed, cost));
        return cost;
    };
    EXPECT_NEAR(costNow(a, b, both), 0.7f, 1e-5f);
    // Across: 0.8 on material 1 then 1 + 1 on material 2 (cost 3) ... the
    // step into a polygon is priced at the material it leaves.
    const float across = costNow(a, c, both);
    EXPECT_NEAR(across, 0.8f + 1.0f + 1.0f * 3.0f + 0.5f * 3.0f, 1e-4f);
    // Only cluster 0 allowed: no path.
    EXPECT_EQ(costNow(a, c, {0}), -1.0f);
    // A portal without a polygon, or on impassable ground: -1.
    NavPortal none = c;
    none.polygon = -1;
    EXPECT_EQ(costNow(a, none, both), -1.0f);
    // The blocking form gives its slot back and tells the load reporter
    // at least once a pair.
    EXPECT_EQ(f.manager.polygonScheduler().activeCount(), 0);
    EXPECT_GE(f.services.progressReports, 4);
    // The incremental form: not done while the search runs, then the same
    // cost.
    int slot = -1;
    ASSERT_TRUE(f.manager.acquirePolygonSearch(slot, PortalCostSearch::kClusterCostOwner));
    float cost = 0.0f;
    EXPECT_FALSE(f.manager.computePortalCost(slot, 0, 0, a, c, 0, both, cost));
    int frames = 0;
    f.services.clock.tick = 1.0;
    while (!f.manager.computePortalCost(slot, 0, 0, a, c, 0, both, cost) && frames < 100) {
        f.manager.update(10.0); // about five expansions a frame
        ++frames;
    }
    EXPECT_GT(frames, 0);
    EXPECT_EQ(f.manager.getSearchState(slot), Found) << frames;
    EXPECT_NEAR(cost, across, 1e-5f);
}

TEST(PathFindingObstacles, IdsCountUpAndEveryMapFollows)
{
    ManagerFixture f;
    f.addMap("Infantry", cellMesh({{0, 0, 0}}));
    f.addMap("Tracked", cellMesh({{0, 0, 0}}));
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, 0, 0.5f, 1};
    int first = -1, second = -1;
    f.manager.addObstacle(first, 1, math::Vec3(-0.4f, -1, -0.4f), math::Vec3(0.4f, 1, 0.4f), matrix);
    f.manager.addObstacle(second, 1, math::Vec3(-0.4f, -1, -0.4f), math::Vec3(0.4f, 1, 0.4f), matrix);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    for (int map = 0; map < 2; ++map)
        EXPECT_EQ(f.manager.getMap(map)->getQuadTreeManager().getTree(0)->getObstacleCount(), 2);
    f.manager.applyObstacle(first);
    for (int map = 0; map < 2; ++map)
        EXPECT_EQ(f.manager.getMap(map)->getQuadTreeManager().getTree(0)->getObstacle(0).applied, 1);
    f.manager.resetObstacles();
    for (int map = 0; map < 2; ++map)
        EXPECT_EQ(f.manager.getMap(map)->getQuadTreeManager().getTree(0)->getObstacle(0).applied, 0);
    f.manager.applyObstacle(99); // outside the list: ignored
}

TEST(PathFindingQueries, PositionsPolygonsAndTheFirstPointOnTheMesh)
{
    ManagerFixture f;
    f.addMap("Infantry", cellMesh({{0, 0, 0}}, {{1, 5, 1}}));
    float height = 0.0f;
    EXPECT_TRUE(f.manager.isValidPosition(-1, kInfantry, math::Vec3(1e6f, 0, 0), false, height));
    EXPECT_FALSE(f.manager.isValidPosition(3, kInfantry, cellCentre(0, 0), false, height));
    EXPECT_TRUE(f.manager.isValidPosition(0, kInfantry, math::Vec3(0.5f, 1.0f, 0.5f), false, height));
    EXPECT_FALSE(f.manager.isValidPosition(0, kInfantry, cellCentre(1, 0), false, height)); // material 5
    EXPECT_TRUE(f.manager.isValidPosition(0, kInfantry, cellCentre(1, 0), true, height));
    // Tolerance: 2.5 above for infantry, 5 for other kinds.
    EXPECT_FALSE(f.manager.isValidPosition(0, kInfantry, math::Vec3(0.5f, 3.0f, 0.5f), false, height));
    EXPECT_TRUE(f.manager.isValidPosition(0, kTank, math::Vec3(0.5f, 3.0f, 0.5f), false, height));
    int polygon = -1, island = -1;
    EXPECT_TRUE(f.manager.findPolygonWithHint(cellCentre(2, 0), 0, polygon, island, 0, 0, kInfantry, height));
    EXPECT_EQ(polygon, 2);
    EXPECT_TRUE(f.manager.findPolygonWithHint(cellCentre(0, 0), 0, polygon, island, 0, 0, kInfantry, height));
    EXPECT_EQ(polygon, 0);
    EXPECT_FALSE(f.manager.findPolygonWithHint(cellCentre(0, 0), 1, polygon, island, 0, 0, kInfantry, height));
    math::Vec3 point;
    // From off the mesh towards it: the first sample on it.
    EXPECT_TRUE(f.manager.findFirstPointOnMesh(polygon, island, point, 0, math::Vec3(-2.5f, 0, 0.5f),
                                               math::Vec3(2.5f, 0, 0.5f), 6, kInfantry));
    EXPECT_EQ(point.x, 0.5f);
    EXPECT_EQ(polygon, 0);
    // One sample tests the start alone; none gives false with -1s.
    EXPECT_FALSE(f.manager.findFirstPointOnMesh(polygon, island, point, 0, math::Vec3(-2.5f, 0, 0.5f),
                                                math::Vec3(0.5f, 0, 0.5f), 1, kInfantry));
    EXPECT_EQ(polygon, -1);
    EXPECT_FALSE(f.manager.findFirstPointOnMesh(polygon, island, point, 0, cellCentre(0, 0), cellCentre(0, 0), 0,
                                                kInfantry));
    EXPECT_EQ(island, -1);
}

TEST(PathFindingQueries, TheGamesCourierPassesThroughToTheManager)
{
    AIPathfindingCourier courier;
    EXPECT_EQ(courier.getMapCount(), 0); // no manager yet
    EXPECT_EQ(courier.getMapIndex("Infantry"), -1);
    {
        ManagerFixture f;
        f.addMap("Infantry", cellMesh({{0, 0, 0}}, {{1, 5, 1}}));
        f.addMap("Tracked", cellMesh({{0, 0}}));
        EXPECT_EQ(courier.getMapCount(), 2);
        EXPECT_TRUE(courier.isValidMapIndex(1));
        EXPECT_FALSE(courier.isValidMapIndex(2));
        EXPECT_EQ(courier.getMapIndex("Tracked"), 1);
        // Materials are ignored; off the mesh is not a position.
        EXPECT_TRUE(courier.findPositionOnMap(0, kInfantry, cellCentre(1, 0)));
        EXPECT_FALSE(courier.findPositionOnMap(0, kInfantry, cellCentre(7, 0)));
        // Without a trace map every point counts.
        EXPECT_TRUE(courier.findPositionOnCurrentMap(cellCentre(7, 0)));
        f.manager.setTraceMap("Tracked");
        EXPECT_FALSE(courier.findPositionOnCurrentMap(cellCentre(7, 0)));
    }
    EXPECT_EQ(courier.getMapCount(), 0); // the manager withdrew itself
}

TEST(PathRequests, RandomGridClusterPathsUseOnlyPortalsOfTheCostTable)
{
    std::mt19937 random(77);
    int found = 0;
    for (int round = 0; round < 40; ++round) {
        ManagerFixture f;
        f.manager.createSearchSlots();
        f.addMap("Infantry", test::randomGrid(random, 12, 12, 0.15));
        const NavQuadTree& tree = *f.manager.getMap(0)->getQuadTreeManager().getTree(0);
        const ClusterGraph& graph = *f.manager.getMap(0)->getQuadTreeManager().getClusterGraph(0);
        std::uniform_int_distribution<int> pick(0, tree.getPolygonCount() - 1);
        for (int pair = 0; pair < 5; ++pair) {
            const int from = pick(random), to = pick(random);
            int slot = -1;
            ASSERT_TRUE(f.manager.acquireClusterSearch(slot, 1));
            NavPath route;
            const int answer = f.pollCluster(slot, 0, from, tree.getPolygonCentre(from), to, tree.getPolygonCentre(to),
                                             route);
            f.manager.releaseClusterSearch(slot, 1);
            ASSERT_TRUE(answer == 2 || answer == 3) << answer;
            if (answer != 2)
                continue;
            if (route.size() == 0) {
                // One cluster: found at once, nothing to walk.
                EXPECT_EQ(tree.getPolygons()[from].cluster, tree.getPolygons()[to].cluster);
                continue;
            }
            ++found;
            EXPECT_EQ(route.points.front().polygon, tree.getPolygons()[from].cluster);
            EXPECT_EQ(route.points.back().polygon, tree.getPolygons()[to].cluster);
            for (int i = 1; i < route.size(); ++i) {
                const int before = route.points[i - 1].polygon, cluster = route.points[i].polygon;
                const int entry = route.points[i].point;
                const int previousEntry = route.points[i - 1].point == NavPath::kUnset
                                              ? -1
                                              : route.points[i - 1].point;
                ASSERT_LT(entry, graph.getClusters()[cluster].portalsPerClass);
                // Some portal of the cluster before leads here, lands on
                // the entry portal and is reachable at a known cost.
                bool matched = false;
                for (int j = 0; j < graph.getClusters()[before].portalsPerClass; ++j) {
                    const NavPortal& portal = graph.getPortal(before, 0, j);
                    if (portal.neighbour != cluster || graph.findPortalAt(portal, 0) != entry)
                        continue;
                    if (previousEntry >= 0 && (previousEntry == j || graph.getCost(before, 0, previousEntry, j) < 0))
                        continue;
                    matched = true;
                }
                EXPECT_TRUE(matched) << "round " << round << " step " << i;
                EXPECT_TRUE(graph.isClusterOpen(cluster));
            }
        }
    }
    EXPECT_GT(found, 30);
}

} // namespace
} // namespace ai
