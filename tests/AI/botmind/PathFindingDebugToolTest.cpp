// The path-finding debug tool: the click tool's two-second ticks and
// steps, its map by vehicle kind, and the searches between given points.

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/PathToolView.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

using test::cellCentre;
using test::cellMesh;
using test::graphOfTree;
using test::kInfantry;
using test::makeTree;
using test::TestServices;

// A camera straight above the point it is told, looking down.
class Camera final : public PathToolView {
public:
    bool getCameraTransform(math::Mat4& m) override
    {
        m.setRow(0, math::Vec3(1, 0, 0));
        m.setRow(1, math::Vec3(0, 0, 1));
        m.setRow(2, math::Vec3(0, -1, 0));
        m.setRow(3, at + math::Vec3(0, 100, 0));
        return true;
    }
    bool rayTest(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit) override
    {
        ++rays;
        if (!hits || to.y > 0.0f)
            return false;
        hit = math::Vec3(from.x, 0.0f, from.z);
        return true;
    }
    math::Vec3 at;
    bool hits = true;
    int rays = 0;
};

struct ToolFixture {
    ToolFixture() : manager(&services)
    {
        manager.createSearchSlots();
        // Map 0 a 12 x 3 strip, clusters of 3 x 3 cells; map 1 the same.
        std::vector<std::vector<int>> cells(3, std::vector<int>(12));
        for (auto& row : cells)
            for (int c = 0; c < 12; ++c)
                row[c] = c / 3;
        for (const char* name : {"Infantry", "Tracked"}) {
            manager.createMap(name);
            PathFindingMap& map = *manager.getActiveMap();
            map.addVehicleForClusterCost("Infantry");
            auto tree = makeTree(0, cellMesh(cells), 8, 1, 1);
            auto graph = graphOfTree(*tree);
            NavQuadTree* t = tree.get();
            ClusterGraph* g = graph.get();
            map.getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
            EXPECT_TRUE(g->buildPortals(map.getIndex(), *t, manager));
            EXPECT_TRUE(g->computeCostTable(map.getIndex(), 0, manager));
        }
        manager.buildCostClasses();
        manager.setToolView(&camera);
        manager.setPathfindingDebugToolVehicleId(kInfantry);
        manager.setToolPathfinding(true);
    }
    void tick(double at, const math::Vec3& point, bool reset = false)
    {
        services.clock.now = at;
        camera.at = point;
        manager.updateTool(reset);
    }
    TestServices services;
    PathFindingManager manager;
    Camera camera;
};

TEST(PathFindingDebugTool, ClickToolPicksStartThenGoalOnTicksTwoSecondsApart)
{
    ToolFixture f;
    f.tick(10.0, cellCentre(0, 1));
    EXPECT_EQ(f.manager.getToolClickStep(), 1);
    EXPECT_EQ(f.manager.getToolPoint(0), cellCentre(0, 1));
    // Under two seconds later: nothing, even with reset.
    f.tick(11.9, cellCentre(11, 1), true);
    f.tick(11.95, cellCentre(11, 1));
    EXPECT_EQ(f.manager.getToolClickStep(), 1);
    // The goal: the search runs at once and its path is on show.
    f.tick(12.5, cellCentre(11, 1));
    EXPECT_EQ(f.manager.getToolClickStep(), 2);
    EXPECT_EQ(f.manager.getToolPoint(1), cellCentre(11, 1));
    ASSERT_GE(f.manager.getToolPolygonPath().entries.size(), 12u);
    EXPECT_EQ(f.manager.getToolPolygonPath().entries.back().polygon, 23);
    EXPECT_TRUE(f.manager.isIdle()); // the slot went back
    // The next tick empties the result and picks a new start.
    f.tick(15.0, cellCentre(4, 0));
    EXPECT_EQ(f.manager.getToolClickStep(), 1);
    EXPECT_TRUE(f.manager.getToolPolygonPath().entries.empty());
    // Off the mesh or no hit: the step stays.
    f.tick(17.5, cellCentre(40, 0));
    f.camera.hits = false;
    f.tick(20.0, cellCentre(5, 0));
    EXPECT_EQ(f.manager.getToolClickStep(), 1);
    // A reset tick returns to step 0; a disabled tool does nothing.
    f.tick(22.5, cellCentre(5, 0), true);
    EXPECT_EQ(f.manager.getToolClickStep(), 0);
    f.manager.setToolPathfinding(false);
    const int rays = f.camera.rays;
    f.camera.hits = true;
    f.tick(30.0, cellCentre(5, 0));
    EXPECT_EQ(f.camera.rays, rays);
}

TEST(PathFindingDebugTool, ClusterSearchesAndTheToolsMap)
{
    ToolFixture f;
    EXPECT_EQ(f.manager.getToolMap(), 0);
    for (int kind : {0, 1, 2}) {
        f.manager.setPathfindingDebugToolVehicleId(kind);
        EXPECT_EQ(f.manager.getToolMap(), 1) << kind;
    }
    f.manager.setPathfindingDebugToolVehicleId(kInfantry);
    f.manager.setClusterSearch(true);
    f.tick(10.0, cellCentre(0, 1));
    f.tick(12.5, cellCentre(11, 1));
    EXPECT_EQ(f.manager.getToolClickStep(), 2);
    EXPECT_EQ(f.manager.getToolClusterPath().size(), 4); // the four clusters
    EXPECT_TRUE(f.manager.getToolPolygonPath().entries.empty());
    f.manager.tryClusterPath(cellCentre(0, 0), cellCentre(5, 0));
    EXPECT_EQ(f.manager.getToolClusterPath().size(), 2);
}

TEST(PathFindingDebugTool, SearchesBetweenGivenPoints)
{
    ToolFixture f;
    f.manager.setToolPathfinding(false);
    f.manager.tryPath(cellCentre(0, 0), cellCentre(3, 2));
    EXPECT_EQ(f.manager.getToolClickStep(), 2);
    ASSERT_FALSE(f.manager.getToolPolygonPath().entries.empty());
    EXPECT_EQ(f.manager.getToolPolygonPath().entries.back().polygon, 2 * 12 + 3);
    // Off the mesh: the slot goes back, step 2, nothing on show.
    f.manager.tryPath(math::Vec3(-5, 0, 0), cellCentre(3, 2));
    EXPECT_EQ(f.manager.getToolClickStep(), 2);
    EXPECT_TRUE(f.manager.getToolPolygonPath().entries.empty());
    EXPECT_TRUE(f.manager.isIdle());
    int slot = -1;
    EXPECT_TRUE(f.manager.acquirePolygonSearch(slot, 1));
    f.manager.releasePolygonSearch(slot, 1);
    // Every slot lent: nothing happens.
    std::vector<int> slots;
    for (int s = -1; f.manager.acquirePolygonSearch(s, 5); s = -1)
        slots.push_back(s);
    f.manager.tryPath(cellCentre(0, 0), cellCentre(3, 2));
    EXPECT_TRUE(f.manager.getToolPolygonPath().entries.empty());
    for (int& s : slots)
        f.manager.releasePolygonSearch(s, 5);
}

} // namespace
} // namespace ai
