// The navigation queries of the path-finding manager: materials, outlines,
// shared edges and portals, and the straight walks with their limits,
// avoided materials, clearance and step-up detection.

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/Main/MobileInformation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ai {
namespace {

using test::cellCentre;
using test::cellMesh;
using test::graphOfTree;
using test::kInfantry;
using test::makeTree;
using test::MeshPolygon;
using test::TestServices;

struct QueryFixture {
    QueryFixture() : manager(&services) {}
    void addMap(const std::string& name, const std::vector<MeshPolygon>& mesh)
    {
        ASSERT_TRUE(manager.createMap(name));
        auto tree = makeTree(0, mesh, 8, 1, 1);
        auto graph = graphOfTree(*tree);
        manager.getActiveMap()->getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
    }
    // Walks from start to target on map 0 with everything else default.
    bool walk(const math::Vec3& start, const math::Vec3& target, int stepLimit = -1, int avoided = -1,
              float clearance = 0.0f, bool stepUp = false)
    {
        material = -1;
        return manager.walkLineFrom(0, start, target, reached, lastPolygon, kInfantry, stepLimit, clearance,
                                    avoided, material, stepUp);
    }

    TestServices services;
    PathFindingManager manager;
    math::Vec3 reached;
    int lastPolygon = -1;
    int material = -1;
};

// A strip of `cells` unit squares along x, all of material 1 but those
// listed with another.
std::vector<MeshPolygon> strip(int cells, std::vector<std::pair<int, int>> materials = {})
{
    std::vector<std::vector<int>> clusters(1, std::vector<int>(static_cast<std::size_t>(cells)));
    std::vector<std::vector<int>> kinds(1, std::vector<int>(static_cast<std::size_t>(cells), 1));
    for (int c = 0; c < cells; ++c)
        clusters[0][c] = c / 4;
    for (auto [cell, m] : materials)
        kinds[0][cell] = m;
    return cellMesh(clusters, kinds);
}

TEST(PathFindingQueries, PolygonLookupsMaterialsOutlinesAndEdges)
{
    QueryFixture f;
    f.addMap("Infantry", strip(8, {{2, 5}}));
    PathFindingManager& m = f.manager;
    int polygon = -1, island = -1, material = -1;

    // Island checks: negative map true; a wrong island or material 5 false.
    EXPECT_TRUE(m.isValidPositionOnIsland(-1, kInfantry, cellCentre(99, 0), 7, false));
    EXPECT_TRUE(m.isValidPositionOnIsland(0, kInfantry, cellCentre(1, 0), 0, false));
    EXPECT_FALSE(m.isValidPositionOnIsland(0, kInfantry, cellCentre(1, 0), 1, false));
    EXPECT_FALSE(m.isValidPositionOnIsland(0, kInfantry, cellCentre(2, 0), 0, false));
    EXPECT_TRUE(m.isValidPositionOnIsland(0, kInfantry, cellCentre(2, 0), 0, true));
    // The explicit tolerance replaces the kind's 2.5.
    const math::Vec3 above(1.5f, 4.0f, 0.5f);
    EXPECT_FALSE(m.isValidPositionOnIsland(0, kInfantry, above, 0, false));
    EXPECT_TRUE(m.isValidPositionOnIslandWithTolerance(0, kInfantry, above, 0, false, 5));
    EXPECT_FALSE(m.isValidPositionOnIslandWithTolerance(0, kInfantry, above, 0, false, 3));

    ASSERT_TRUE(m.findPolygon(cellCentre(3, 0), 0, polygon, island, kInfantry));
    EXPECT_EQ(polygon, 3);
    EXPECT_EQ(island, 0);
    EXPECT_FALSE(m.findPolygon(cellCentre(3, 0), 1, polygon, island, kInfantry)); // range-tested map
    EXPECT_FALSE(m.findPolygon(cellCentre(30, 0), 0, polygon, island, kInfantry));
    EXPECT_TRUE(m.findPolygonOnIsland(cellCentre(4, 0), 0, polygon, 0, kInfantry));
    EXPECT_EQ(polygon, 4);
    EXPECT_FALSE(m.findPolygonOnIsland(cellCentre(4, 0), 0, polygon, 3, kInfantry));

    EXPECT_TRUE(m.getMaterialAt(cellCentre(2, 0), 0, kInfantry, material));
    EXPECT_EQ(material, 5);
    EXPECT_FALSE(m.getPolygonMaterial(0, -1, 2, material));
    EXPECT_EQ(material, 0);
    EXPECT_FALSE(m.setPolygonMaterial(0, 0, -1, 7));
    EXPECT_TRUE(m.setPolygonMaterial(0, 0, 3, 7));
    EXPECT_TRUE(m.getPolygonMaterial(0, 0, 3, material));
    EXPECT_EQ(material, 7);

    std::vector<math::Vec3> outline;
    EXPECT_FALSE(m.getPolygonOutline(outline, 0, -1, 0));
    ASSERT_TRUE(m.findPolygonOutline(outline, 0, cellCentre(1, 0), polygon, island, kInfantry));
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0], math::Vec3(1, 0, 0));
    EXPECT_TRUE(m.findPolygonOutlineAt(outline, 0, cellCentre(0, 0), kInfantry));
    EXPECT_EQ(outline.size(), 8u); // appended
    math::Vec3 centre;
    EXPECT_EQ(m.getPolygonCentre(centre, 0, 1, 0), cellCentre(1, 0));

    // The shared edge of cells 1 and 2 is x = 2 in cell 1's vertex order;
    // cells 1 and 3 share none.
    math::Vec3 a, b;
    ASSERT_TRUE(m.getSharedEdge(a, b, 0, 1, 2, 0));
    EXPECT_EQ(a.x, 2.0f);
    EXPECT_EQ(b.x, 2.0f);
    EXPECT_NE(a.z, b.z);
    EXPECT_FALSE(m.getSharedEdge(a, b, 0, 1, 3, 0));

    math::Vec3 exit;
    int edge = -1;
    ASSERT_TRUE(m.crossPolygon(exit, 0, 1, 0, cellCentre(1, 0), math::Vec3(1, 0, 0), edge));
    EXPECT_FLOAT_EQ(exit.x, 2.0f);
    EXPECT_EQ(m.getNavQuadTree(0, 0)->getNeighbour(1, edge), 2);

    std::vector<int> near;
    m.collectPolygonsNear(near, 0, 0, 3, cellCentre(3, 0), 1.2f);
    EXPECT_EQ(near.size(), 3u);
    near.clear();
    m.collectPolygonsNear(near, 5, 0, 3, cellCentre(3, 0), 1.2f);
    EXPECT_TRUE(near.empty());

    EXPECT_EQ(m.getPolygonCluster(0, 0, 5), 1);
    EXPECT_EQ(m.getNavQuadTree(0, 1), nullptr);
    EXPECT_EQ(m.getClusterGraph(-1, 0), nullptr);
}

TEST(PathFindingQueries, StraightWalksEndsLimitsAndMaterials)
{
    QueryFixture f;
    f.addMap("Infantry", strip(1200, {{6, 5}, {9, 7}, {11, 0}}));
    // Inside the start polygon: true with the target as reached point.
    EXPECT_TRUE(f.walk(math::Vec3(0.2f, 0, 0.5f), math::Vec3(0.8f, 0, 0.3f)));
    EXPECT_EQ(f.reached, math::Vec3(0.8f, 0, 0.3f));
    EXPECT_EQ(f.lastPolygon, 0);
    // Across a few cells: the target, the last polygon its own.
    EXPECT_TRUE(f.walk(cellCentre(0, 0), cellCentre(4, 0)));
    EXPECT_EQ(f.reached, cellCentre(4, 0));
    EXPECT_EQ(f.lastPolygon, 4);
    // Off the mesh at the start: false.
    EXPECT_FALSE(f.walk(math::Vec3(-3, 0, 0.5f), cellCentre(2, 0)));

    struct Case {
        const char* what;
        math::Vec3 start, target;
        int avoided;
        bool reaches;
        int lastPolygon;
    } cases[] = {
        {"material 5 avoided", cellCentre(4, 0), cellCentre(8, 0), 5, false, 5},
        {"material 5 not avoided", cellCentre(4, 0), cellCentre(8, 0), -1, true, 8},
        {"mined polygon against avoided 5", cellCentre(7, 0), cellCentre(10, 0), 5, false, 8},
        {"mined polygon against avoided 6", cellCentre(7, 0), cellCentre(10, 0), 6, false, 8},
        {"mined polygon with nothing avoided", cellCentre(7, 0), cellCentre(10, 0), -1, true, 10},
        {"impassable material 0", cellCentre(10, 0), cellCentre(13, 0), -1, false, 10},
        {"off the mesh's end", cellCentre(1190, 0), cellCentre(1205, 0), -1, false, 1199},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.walk(c.start, c.target, -1, c.avoided), c.reaches) << c.what;
        EXPECT_EQ(f.lastPolygon, c.lastPolygon) << c.what;
    }
    // The material of the refused polygon is reported.
    EXPECT_FALSE(f.walk(cellCentre(10, 0), cellCentre(13, 0)));
    EXPECT_EQ(f.material, 0);

    // The step limit counts polygons: 1000 polygons without reaching the
    // target fail, and -1 means 1000.
    const math::Vec3 far = cellCentre(1012 + 12, 0);
    EXPECT_FALSE(f.walk(cellCentre(12, 0), far, -1));
    EXPECT_EQ(f.lastPolygon, 12 + 999);
    EXPECT_FALSE(f.walk(cellCentre(12, 0), far, 1000));
    EXPECT_TRUE(f.walk(cellCentre(12, 0), far, 1013));
    EXPECT_FALSE(f.walk(cellCentre(12, 0), cellCentre(20, 0), 5));
}

TEST(PathFindingQueries, ClearanceAndStepUpDetection)
{
    QueryFixture f;
    // A 3-wide corridor of unit cells, then a ramp cell rising 1 m over 1 m.
    std::vector<MeshPolygon> mesh = cellMesh({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    for (MeshPolygon& p : mesh)
        if (p.corners[0].x == 3.0f)
            for (math::Vec3& corner : p.corners)
                corner.y = corner.x - 3.0f;
    f.addMap("Infantry", mesh);
    ASSERT_TRUE(f.manager.getActiveMap()->setMaxSlope(30.0f));
    // Crossing an edge within 0.2 of its corner: refused with clearance
    // 0.5, allowed without.
    EXPECT_TRUE(f.walk(math::Vec3(0.5f, 0, 0.1f), math::Vec3(2.5f, 0, 0.1f)));
    EXPECT_FALSE(f.walk(math::Vec3(0.5f, 0, 0.1f), math::Vec3(2.5f, 0, 0.1f), -1, -1, 0.5f));
    EXPECT_TRUE(f.walk(math::Vec3(0.5f, 0, 1.5f), math::Vec3(2.5f, 0, 1.5f), -1, -1, 0.4f));
    // Up the 45-degree ramp: refused with detection (climb above 0.35 m),
    // down it allowed; without detection both go.
    EXPECT_TRUE(f.walk(cellCentre(1, 1), math::Vec3(3.9f, 0.9f, 1.5f)));
    EXPECT_FALSE(f.walk(cellCentre(1, 1), math::Vec3(5.0f, 2.0f, 1.5f), -1, -1, 0.0f, true));
    EXPECT_TRUE(f.walk(math::Vec3(3.5f, 0.5f, 1.5f), cellCentre(0, 1), -1, -1, 0.0f, true));

    // The steep-climb probe from a record on the flat towards the ramp.
    MobilePathRecord record;
    record.idA = 0;
    ASSERT_TRUE(f.manager.findPolygonOnIsland(cellCentre(1, 1), 0, record.idB, 0, kInfantry));
    record.position = cellCentre(1, 1);
    EXPECT_FALSE(f.manager.hasSteepClimb(record, 0, cellCentre(2, 1)));
    // 45 degrees is below the probe's 85: no climb counted.
    EXPECT_FALSE(f.manager.hasSteepClimb(record, 0, math::Vec3(5.0f, 2.0f, 1.5f)));
    record.idB = -1;
    EXPECT_FALSE(f.manager.hasSteepClimb(record, 0, math::Vec3(5.0f, 2.0f, 1.5f)));

    // The walk from an object takes its record's island and polygon.
    ASSERT_TRUE(f.manager.findPolygonOnIsland(cellCentre(1, 1), 0, record.idB, 0, kInfantry));
    int last = -1, material = -1;
    EXPECT_TRUE(f.manager.walkFromObject(record, false, 0, cellCentre(0, 0), f.reached, last, kInfantry, -1, 0.0f,
                                         -1, material, false));
    EXPECT_EQ(f.reached, cellCentre(0, 0));
    // On the trace map, which is none here: false.
    EXPECT_FALSE(f.manager.walkFromObject(record, true, 0, cellCentre(0, 0), f.reached, last, kInfantry, -1, 0.0f,
                                          -1, material, false));
}

TEST(PathFindingQueries, NonFiniteInputsAnswerNothing)
{
    QueryFixture f;
    f.addMap("Infantry", strip(4));
    const float nan = std::nanf("");
    EXPECT_FALSE(f.walk(math::Vec3(nan, 0, 0.5f), cellCentre(2, 0)));
    EXPECT_FALSE(f.walk(cellCentre(0, 0), math::Vec3(INFINITY, 0, 0.5f)));
    int polygon = -1, island = -1;
    EXPECT_FALSE(f.manager.findPolygon(math::Vec3(nan, nan, nan), 0, polygon, island, kInfantry));
}

} // namespace
} // namespace ai
