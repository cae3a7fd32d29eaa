// The island mesh and its quad tree, the cluster graph's cost addressing,
// and the navigation files: saved and loaded by the quad tree manager, and
// refused whole when cut short or corrupted.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/MaterialCostTable.h"
#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/wait.h>

namespace ai {
namespace {

using test::gridMesh;
using test::makeTree;
using test::MeshPolygon;

// Tests run on small meshes from the fixtures, built by makeTree and looked up through
// findPolygon, with bruteForce as the reference answer for the tree search. The cluster graph
// tests check index arithmetic on hand-laid portals. The file tests share the NavFiles fixture,
// which puts a file manager over a temporary folder into io::g_fileManager, so it must be set up
// before a save or load. They fill a QuadTreeManager with fillTwoIslands, save it, then load the
// bytes back whole, cut or altered. expectSameIslands decides whether two managers agree, and a
// refused load must leave its manager with no trees.
float flat(float, float) { return 0.0f; }

// The polygon a scan of every polygon finds: the nearest passable upward
// one within the limits.
int bruteForce(const NavQuadTree& tree, const math::Vec3& point, const MaterialCostTable& costs, float maxAbove,
               float& best)
{
    // Starts above the distances these meshes give. The comparison below is strict, so among
    // equally near polygons the lowest index wins.
    best = 1e8f;
    int found = -1;
    for (int p = 0; p < tree.getPolygonCount(); ++p) {
        // Written as a negated greater-than so that a vertical polygon (y of 0) and a NaN normal
        // are both skipped, not just the ones facing down.
        if (!(tree.getPolygonNormal(p).y > 0.0f) || !costs.isPassable(tree.getMaterial(p)))
            continue;
        float d = 0.0f;
        if (tree.projectOntoPolygon(p, point, d, maxAbove) && d < best) {
            best = d;
            found = p;
        }
    }
    return found;
}

// Winding decides the normal. The first grid triangle runs (0, 0), (0, 1), (1, 0) in x and z, so
// its edges are +z and then +x, and their cross product is +y.
TEST(NavQuadTree, NormalsPointUpForTheGridWindingAndDownwardPolygonsAreNeverFound)
{
    MaterialCostTable costs;
    auto tree = makeTree(0, gridMesh(2, 1.0f, 0.0f, 0.0f, flat));
    ASSERT_NE(tree, nullptr);
    for (int p = 0; p < tree->getPolygonCount(); ++p)
        EXPECT_NEAR(tree->getPolygonNormal(p).y, 1.0f, 1e-6f);
    int polygon = -1;
    // The point has x + z = 0.5, below 1, so it lies well inside the first triangle of the first
    // cell and not on the diagonal shared with the second.
    EXPECT_TRUE(tree->findPolygon(math::Vec3(0.25f, 0.0f, 0.25f), polygon, costs, 2.0f));

    // The same triangles wound the other way face down.
    std::vector<MeshPolygon> down = gridMesh(2, 1.0f, 0.0f, 0.0f, flat);
    // Reversing the corners changes only the order: positions, shared edges and bounds stay the
    // same, so a failed lookup can come only from the direction of the normal.
    for (MeshPolygon& m : down)
        std::reverse(m.corners.begin(), m.corners.end());
    auto downTree = makeTree(0, down);
    ASSERT_NE(downTree, nullptr);
    EXPECT_LT(downTree->getPolygonNormal(0).y, 0.0f);
    EXPECT_FALSE(downTree->findPolygon(math::Vec3(0.25f, 0.0f, 0.25f), polygon, costs, 2.0f));
    // A vertical polygon neither.
    auto wall = makeTree(0, {MeshPolygon{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}});
    // The corners all have z = 0, so the normal is (0, 0, -1) with y exactly 0, and the bounds
    // have no depth along z. The build must still succeed; the lookup is what refuses the polygon,
    // even for a point on its bottom edge.
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->findPolygon(math::Vec3(0.5f, 0.0f, 0.0f), polygon, costs, 2.0f));
}

TEST(NavQuadTree, HeightLimitsAboveAndBelow)
{
    MaterialCostTable costs;
    auto tree = makeTree(0, gridMesh(1, 4.0f, 0.0f, 0.0f, [](float, float) { return 10.0f; }));
    ASSERT_NE(tree, nullptr);
    struct Case {
        float y;
        float maxAbove;
        bool found;
    } cases[] = {
        {8.5f, 100.0f, true},  // 1.5 below
        {7.5f, 100.0f, false}, // 2.5 below, whatever maxAbove says
        {12.9f, 3.0f, true},   // 2.9 above, limit 3
        {13.1f, 3.0f, false},
        {10.0f, 0.0f, true},   // on the plane
    };
    for (const Case& c : cases) {
        int polygon = -1;
        float diff = 0.0f;
        EXPECT_EQ(tree->findPolygon(math::Vec3(1.0f, c.y, 1.0f), polygon, costs, c.maxAbove, &diff), c.found)
            << "y " << c.y;
        if (c.found) {
            // The difference is signed, polygon height minus point height: a point at 8.5 under
            // the plane at 10 gives 1.5, and one at 12.9 gives -2.9. It is checked only after a
            // hit.
            EXPECT_NEAR(diff, 10.0f - c.y, 1e-5f);
        }
    }
}

TEST(NavQuadTree, MaterialsWithoutACostOrANegativeCostAreNotFound)
{
    MaterialCostTable costs;
    // makeTree stores the material in eight bits, so the numbers tried here must stay within 0 to
    // 255 or they would wrap to another material.
    for (int material : {0, 9, 200}) {
        std::vector<MeshPolygon> mesh = gridMesh(1, 2.0f, 0.0f, 0.0f, flat);
        for (MeshPolygon& m : mesh)
            m.material = material;
        auto tree = makeTree(0, mesh);
        int polygon = -1;
        EXPECT_FALSE(tree->findPolygon(math::Vec3(0.5f, 0.0f, 0.5f), polygon, costs, 2.0f)) << material;
        // Polygon 0 covers (0, 0), (0, 2), (2, 0), so the point is on it. The material matters
        // only once a cost table is passed, as the next line shows: same point, same polygon,
        // opposite answer.
        EXPECT_TRUE(tree->isPointOnPolygon(math::Vec3(0.5f, 0.0f, 0.5f), 0, 2.0f)) << "no table: geometry only";
        EXPECT_FALSE(tree->isPointOnPolygon(math::Vec3(0.5f, 0.0f, 0.5f), 0, 2.0f, nullptr, &costs));
    }
}

TEST(NavQuadTree, QuadTreeShapeMidLinesEmptyQuartersAndDepth)
{
    MaterialCostTable costs;
    // Two squares (four triangles) in the lower-west and upper-east corners
    // of an 8 x 8 bounds square: two quarters hold nothing.
    std::vector<MeshPolygon> mesh = gridMesh(1, 3.0f, 0.0f, 0.0f, flat);
    for (const MeshPolygon& m : gridMesh(1, 3.0f, 5.0f, 5.0f, flat))
        mesh.push_back(m);
    // With minPolygonsInLeaf at 1 the four triangles are too many for one leaf, so the root has to
    // split. The bounds run from 0 to 8, which puts both mid lines at 4, and neither square (0 to
    // 3, 5 to 8) touches them.
    auto tree = makeTree(0, mesh, 8, 1, 1);
    ASSERT_NE(tree, nullptr);
    const NavQuadTreeNode& root = tree->getNodes()[0];
    EXPECT_EQ(root.isLeaf, 0);
    // A child index of 0 means no child. The value is free for this because node 0 is the root,
    // which is no node's child. Children are ordered (x, z), (x, z + h), (x + h, z), (x + h, z +
    // h).
    EXPECT_NE(root.child[0], 0);
    EXPECT_EQ(root.child[1], 0); // (x, z + h) is empty
    EXPECT_EQ(root.child[2], 0); // (x + h, z) is empty
    EXPECT_NE(root.child[3], 0);
    for (const NavQuadTreeNode& node : tree->getNodes()) {
        if (node.isLeaf) {
            EXPECT_GT(node.leafPolygonCount, 0) << "an empty quarter takes no node";
        }
    }
    int polygon = -1;
    // Over an empty quarter: nothing.
    EXPECT_FALSE(tree->findPolygon(math::Vec3(6.0f, 0.0f, 1.0f), polygon, costs, 2.0f));
    // Outside the bounds: nothing.
    EXPECT_FALSE(tree->findPolygon(math::Vec3(8.01f, 0.0f, 1.0f), polygon, costs, 2.0f));

    // Depth limits: maxDepth 1 stops under the root; 0 (below the floor 1)
    // sets none.
    auto shallow = makeTree(0, gridMesh(8, 1.0f, 0.0f, 0.0f, flat), 1, 1, 1);
    auto deep = makeTree(0, gridMesh(8, 1.0f, 0.0f, 0.0f, flat), 0, 1, 1);
    ASSERT_NE(shallow, nullptr);
    ASSERT_NE(deep, nullptr);
    // The root plus its four quarters; the grid covers the whole square, so no quarter is empty.
    EXPECT_EQ(shallow->getNodeCount(), 5);
    EXPECT_GT(deep->getNodeCount(), 5);
    // With floor 0 a limit of 0 makes the root a leaf.
    auto rootLeaf = makeTree(0, gridMesh(4, 1.0f, 0.0f, 0.0f, flat), 0, 1, 0);
    ASSERT_NE(rootLeaf, nullptr);
    // The 32 triangles stay in one node although minPolygonsInLeaf is 1: here the depth limit is
    // stronger than the wish to split.
    EXPECT_EQ(rootLeaf->getNodeCount(), 1);
}

// The tree search and the full scan must agree on whether something is found and on how near it
// is. The three leaf sizes give trees of different shape over the same 1152 triangles, and the
// answer must not depend on the shape.
TEST(NavQuadTree, FindPolygonAgreesWithAScanOfEveryPolygon)
{
    MaterialCostTable costs;
    auto hills = [](float x, float z) { return std::sin(x * 0.3f) * 3.0f + std::cos(z * 0.2f) * 2.0f; };
    for (int minInLeaf : {1, 4, 40}) {
        auto tree = makeTree(0, gridMesh(24, 1.5f, -10.0f, 5.0f, hills), 8, minInLeaf, 1);
        ASSERT_NE(tree, nullptr);
        // A fixed seed keeps the points the same from run to run, so a failure can be repeated.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> along(0.0f, 36.0f);
        // Offsets reach 3 either way, beyond the 2.5 allowed above and beyond the tree's own limit
        // below, so the points include misses as well as hits.
        std::uniform_real_distribution<float> up(-3.0f, 3.0f);
        // Points on the root's and the first children's mid lines first.
        std::vector<std::pair<float, float>> points = {{8.0f, 23.0f}, {-1.0f, 23.0f}, {8.0f, 14.0f}, {17.0f, 32.0f}};
        for (int i = 0; i < 2000; ++i)
            points.emplace_back(-10.0f + along(random), 5.0f + along(random));
        // The grid spans x from -10 to 26 and z from 5 to 41, so the root splits at (8, 23) and
        // its children at -1 and 17, 14 and 32. A point on such a line belongs to polygons on both
        // sides, whichever quarter the search enters.
        for (const auto& [x, z] : points) {
            const math::Vec3 point(x, hills(x, z) + up(random), z);
            float best = 0.0f;
            const int expected = bruteForce(*tree, point, costs, 2.5f, best);
            int polygon = -1;
            const bool found = tree->findPolygon(point, polygon, costs, 2.5f);
            ASSERT_EQ(found, expected >= 0) << x << " " << z;
            if (found) {
                float d = 0.0f;
                // Distances are compared, not polygon numbers. On a shared edge or corner several
                // polygons are equally near, and the tree may return a different one from the
                // scan, which keeps the lowest index.
                ASSERT_TRUE(tree->projectOntoPolygon(polygon, point, d, 2.5f));
                EXPECT_NEAR(d, best, 1e-4f);
            }
        }
    }
}

// A leaf has a hard limit of its own. minPolygonsInLeaf can ask for larger leaves, but past the
// limit the build splits anyway, and when splitting does not help it fails, which makeTree reports
// as a null pointer.
TEST(NavQuadTree, CrowdedLeavesAreSplitPastTheirLimitOrTheMeshIsRefused)
{
    MaterialCostTable costs;
    // 800 triangles with minPolygonsInLeaf 1000: no leaf may hold them all.
    auto tree = makeTree(0, gridMesh(20, 1.0f, 0.0f, 0.0f, flat), 8, 1000, 1);
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->getNodeCount(), 1);
    for (const NavQuadTreeNode& node : tree->getNodes())
        EXPECT_FALSE(node.isLeaf && node.leafPolygonCount == 0);
    int polygon = -1;
    EXPECT_TRUE(tree->findPolygon(math::Vec3(13.3f, 0.0f, 7.7f), polygon, costs, 2.0f));
    // 300 triangles sharing one point: every split keeps them together.
    std::vector<MeshPolygon> fan;
    for (int i = 0; i < 300; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 300.0f;
        const float b = static_cast<float>(i + 1) * 6.2831853f / 300.0f;
        // The corner at angle b comes before the one at a, so the normal points up: its y is sin(b
        // - a), which is positive. The triangles share the corner at the origin, so whichever
        // quarter holds the origin lists them all again.
        fan.push_back(MeshPolygon{{{0, 0, 0}, {std::cos(b), 0, std::sin(b)}, {std::cos(a), 0, std::sin(a)}}});
    }
    // Depth 0 is below the floor of 1, so no depth limit ends the splitting here; the build has to
    // notice by itself that it cannot get a leaf small enough.
    EXPECT_EQ(makeTree(0, fan, 0, 1000, 1), nullptr);
}

TEST(NavQuadTree, PolygonsOverlappingEverywhereStopAtTheReferenceLimit)
{
    // 200 triangles stacked over the same ground, each as wide as the
    // bounds: every quarter of every node lists all of them, so eight
    // levels would list each in 4^8 leaves.
    std::vector<MeshPolygon> stack;
    for (int i = 0; i < 200; ++i) {
        const float y = static_cast<float>(i);
        stack.push_back(MeshPolygon{{{0, y, 0}, {0, y, 64}, {64, y, 0}}});
    }
    // Eight levels would mean 200 * 65536, about 13 million leaf entries. The build must give up
    // on the total, since no single leaf of 200 is refused: the two-level tree below has 16 leaves
    // and at most 3200 entries.
    EXPECT_EQ(makeTree(0, stack, 8, 4, 1), nullptr);
    // Two levels stay within the limit: the same stack builds, every leaf
    // listing the polygons over its square.
    auto shallow = makeTree(0, stack, 2, 4, 1);
    ASSERT_NE(shallow, nullptr);
    MaterialCostTable costs;
    int polygon = -1;
    EXPECT_TRUE(shallow->findPolygon(math::Vec3(5.0f, 150.3f, 5.0f), polygon, costs, 2.0f));
    // Triangle i lies at height i, so the index tells which level was hit. From 150.3, polygon 150
    // is 0.3 away, 151 is 0.7 and 149 is 1.3; the nearest must win among several within the
    // limits.
    EXPECT_EQ(polygon, 150);

    // A tiled mesh stays far within it whatever the depth: no depth limit
    // and one polygon a leaf, on a grid and on hills.
    auto hills = [](float x, float z) { return std::sin(x * 0.3f) * 3.0f + std::cos(z * 0.2f) * 2.0f; };
    for (int depth : {0, 8, 12}) {
        SCOPED_TRACE(depth);
        EXPECT_NE(makeTree(0, gridMesh(40, 1.0f, 0.0f, 0.0f, flat), depth, 1, 1), nullptr);
        EXPECT_NE(makeTree(0, gridMesh(40, 1.5f, -10.0f, 5.0f, hills), depth, 1, 1), nullptr);
    }
}

// Welding merges corners at the same place and rewrites the vertex indices, so each polygon must
// still read back its own corners afterwards. The quad tree is not built here, as welding needs
// only the mesh arrays.
TEST(NavQuadTree, WeldingMergesCloseVerticesOnly)
{
    // Every corner with a vertex of its own, as after a merge.
    std::vector<math::Vec3> vertices;
    std::vector<NavPolygon> polygons;
    std::vector<std::int32_t> index;
    const std::vector<MeshPolygon> mesh = gridMesh(6, 1.0f, 0.0f, 0.0f, flat);
    for (const MeshPolygon& m : mesh) {
        NavPolygon p;
        p.vertexCount = 3;
        p.material = 1;
        polygons.push_back(p);
        for (const math::Vec3& c : m.corners) {
            index.push_back(static_cast<int>(vertices.size()));
            vertices.push_back(c);
        }
    }
    // The corner (0, 1) of the first triangle moved 0.01 away from the
    // second's: too far to merge.
    vertices[1].x = 0.01f;
    NavQuadTree tree(0);
    // The neighbour array must be as long as the vertex index array, one entry per polygon edge;
    // -1 says that no neighbour is known.
    tree.setMesh(0.0f, 0.0f, 6.0f, 6.0f, vertices, polygons, index, std::vector<std::int32_t>(index.size(), -1));
    tree.weldVertices();
    // A 7 x 7 lattice plus the moved corner.
    EXPECT_EQ(tree.getVertexCount(), 50);
    for (int p = 0; p < tree.getPolygonCount(); ++p)
        for (int i = 0; i < 3; ++i) {
            const math::Vec3 v = tree.getPolygonVertex(p, i);
            // The mesh still holds the position from before the move, so corner 1 of polygon 0 is
            // the one place where the expected x differs. Exact comparison holds because merged
            // vertices have equal coordinates.
            EXPECT_EQ(v.x, p == 0 && i == 1 ? 0.01f : mesh[p].corners[i].x);
            EXPECT_EQ(v.z, mesh[p].corners[i].z);
        }
}

// The index is costOffset + class * e + the pair's rank, with e = n * (n - 1) / 2. For n = 4 the
// pair (1, 2) follows the three pairs of column 0, giving 100 + 3; the pair (2, 3) in class 1
// gives 100 + 6 + 5 = 111. Swapping the columns must not change the entry.
TEST(ClusterGraph, CostEntriesFollowTheClassAndPairOrder)
{
    NavCluster cluster;
    cluster.portalsPerClass = 4;
    cluster.costOffset = 100;
    // e = 6 pairs per class: (0,1)..(0,3), (1,2), (1,3), (2,3).
    EXPECT_EQ(ClusterGraph::costEntry(cluster, 0, 0, 1), 100);
    EXPECT_EQ(ClusterGraph::costEntry(cluster, 0, 1, 0), 100);
    EXPECT_EQ(ClusterGraph::costEntry(cluster, 0, 1, 2), 103);
    EXPECT_EQ(ClusterGraph::costEntry(cluster, 1, 2, 3), 100 + 6 + 5);
    EXPECT_EQ(ClusterGraph::costEntry(cluster, 1, 3, 2), 100 + 6 + 5);
}

TEST(ClusterGraph, PortalLookupsPerClass)
{
    // Cluster 0 with two portal columns (to clusters 1 and 2) in two
    // classes, cluster 1 with one column back to 0; class 1's points lie
    // 0.2 further along z.
    auto portal = [](float z, int neighbour, int polygon) {
        NavPortal p;
        p.position[0] = 4.0f;
        p.position[2] = z;
        p.neighbour = static_cast<std::int16_t>(neighbour);
        p.polygon = polygon;
        return p;
    };
    NavCluster zero, one, two;
    zero.firstPortal = 0;
    // A cluster's portals are stored class by class, at firstPortal + class * portalsPerClass +
    // column. Cluster 0 therefore takes entries 0 to 3 with two classes, which is why cluster 1
    // has to start at 4.
    zero.portalsPerClass = 2;
    one.firstPortal = 4;
    one.portalsPerClass = 1;
    ClusterGraph graph;
    ASSERT_TRUE(graph.setGraph({zero, one, two}, {}, {portal(1.0f, 1, 7), portal(5.0f, 2, 9), portal(1.2f, 1, 7),
                               portal(5.2f, 2, 9), portal(1.05f, 0, 7), portal(1.2f, 0, 7)}, {0.0f, 0.0f}));
    // The result is the column inside the cluster, not an index into the whole portal array, so
    // the same column number holds in every class. A neighbour that is not there, or a negative
    // cluster, gives -1.
    EXPECT_EQ(graph.findPortalTo(0, 0, 2), 1);
    EXPECT_EQ(graph.findPortalTo(0, 1, 1), 0);
    EXPECT_EQ(graph.findPortalTo(0, 0, 5), -1);
    EXPECT_EQ(graph.findPortalTo(-1, 0, 1), -1);
    // The same lookup with 0xFFFF as its answer for none. Cluster 2 has no portals of its own
    // although cluster 0 leads to it, so a link is stored separately for each side.
    EXPECT_EQ(graph.findPortalToOrNone(2, 0, 0), 0xFFFF);
    EXPECT_TRUE(graph.hasPortalTo(1, 0));
    EXPECT_FALSE(graph.hasPortalTo(1, 2));
    // Class 1, column 1 of cluster 0 is entry 0 + 1 * 2 + 1 = 3, the portal at z = 5.2.
    EXPECT_EQ(graph.getPortal(0, 1, 1).position[2], 5.2f);
    std::vector<const NavPortal*> collected;
    graph.collectPortals(0, 1, collected);
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0]->position[2], 1.2f);
    // The counterpart: same polygon, within 0.1 m.
    EXPECT_EQ(graph.findPortalAt(graph.getPortal(1, 0, 0), 0), 0);
    EXPECT_EQ(graph.findPortalAt(graph.getPortal(1, 1, 0), 1), 0);
    EXPECT_EQ(graph.findPortalAt(portal(1.5f, 0, 7), 0), 0xFFFF);  // too far
    EXPECT_EQ(graph.findPortalAt(portal(1.0f, 0, 8), 0), 0xFFFF);  // another polygon
    EXPECT_EQ(graph.findPortalAt(portal(1.0f, -1, 7), 0), 0xFFFF); // no neighbour
    // Costs by column pair and class.
    graph.setPortalCost(0, 1, 0, 1, 4.5f);
    EXPECT_EQ(graph.getPortalCost(0, 0, 1, 1), 4.5f);
    // Two columns make a single pair, so each class has one cost. Class 1 is at 0 + 1 * 1 + 0 = 1,
    // which is why setGraph was given two costs.
    EXPECT_EQ(graph.getCosts()[1], 4.5f);
}

// A file manager over a temporary folder for the duration of a test.
class NavFiles : public ::testing::Test {
protected:
    // The folder name holds the process id and the test name, so tests running at the same time in
    // separate processes do not write over one another. The subfolder is made here because the
    // saves below go into it.
    void SetUp() override
    {
        // Game paths are relative to the server's folder (here the current
        // one).
        m_folder = std::filesystem::path("navmesh-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder / "AIPathFinding");
        m_files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        m_files->setFileSystem(disk);
        // The fixture gives up its own hold on the file system once the manager has it; after this
        // line it is reached only through m_files.
        disk->release();
        // The previous global is kept for TearDown, so a test leaves the process as it found it.
        m_saved = io::g_fileManager;
        io::g_fileManager = m_files;
    }
    void TearDown() override
    {
        // The global is put back before the release, so io::g_fileManager does not point at a
        // manager that is already gone.
        io::g_fileManager = m_saved;
        m_files->release();
        std::filesystem::remove_all(m_folder);
    }
    std::string folder() const { return m_folder.string(); }
    // Reads the file with the plain standard library, past the file manager under test, so the
    // bytes are what is really on disk. A file that cannot be opened gives an empty vector.
    std::vector<std::uint8_t> bytes(const char* extension) const
    {
        std::ifstream in(m_folder / "AIPathFinding" / (std::string("Infantry") + extension), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // With QV_NAVMESH_SEEDS set, the saved pair becomes a seed of the
    // navigation file fuzz target in that folder.
    void writeSeed(const char* name) const
    {
        const char* seeds = std::getenv("QV_NAVMESH_SEEDS");
        if (seeds == nullptr)
            return;
        const std::vector<std::uint8_t> qtr = bytes(".qtr");
        const std::vector<std::uint8_t> clb = bytes(".clb");
        std::ofstream out(std::filesystem::path(seeds) / (std::string("seed_") + name), std::ios::binary);
        // The seed is the tree file's length in four bytes, then the tree file, then the cluster
        // file. Only the first length is needed: whatever follows the tree bytes is the cluster
        // file.
        const std::uint32_t length = static_cast<std::uint32_t>(qtr.size());
        out.write(reinterpret_cast<const char*>(&length), 4);
        out.write(reinterpret_cast<const char*>(qtr.data()), static_cast<std::streamsize>(qtr.size()));
        out.write(reinterpret_cast<const char*>(clb.data()), static_cast<std::streamsize>(clb.size()));
    }

    // Two islands: a hilly grid with two clusters and portals between them,
    // and a small flat one far away with no portals.
    static void fillTwoIslands(QuadTreeManager& manager)
    {
        std::vector<MeshPolygon> first = gridMesh(6, 2.0f, 0.0f, 0.0f, [](float x, float z) { return x * 0.1f + z * 0.05f; });
        // Corner 0 of both triangles in a cell has the cell's lower x, so cells 0 to 2 go to
        // cluster 0 and cells 3 to 5 to cluster 1, 36 triangles each, with no cell divided.
        for (std::size_t p = 0; p < first.size(); ++p)
            first[p].cluster = first[p].corners[0].x < 6.0f ? 0 : 1;
        auto tree = makeTree(0, first, 8, 4, 1);
        auto graph = std::make_unique<ClusterGraph>();
        std::vector<std::int32_t> index;
        NavCluster clusters[2];
        for (int c = 0; c < 2; ++c) {
            // The clusters share one index array and each owns a run of it. The start is taken
            // before its polygons are appended, so the count is the growth since then.
            clusters[c].firstPolygon = static_cast<std::int32_t>(index.size());
            for (int p = 0; p < tree->getPolygonCount(); ++p)
                if (tree->getPolygons()[p].cluster == c)
                    index.push_back(p);
            clusters[c].polygonCount = static_cast<std::int32_t>(index.size()) - clusters[c].firstPolygon;
            clusters[c].firstPortal = static_cast<std::uint16_t>(2 * c);
            clusters[c].portalsPerClass = 2;
            // Two portals in one class make one cost per cluster, so cluster c owns cost c: 3.5
            // for the first and -1 for the second.
            clusters[c].costOffset = static_cast<std::uint16_t>(c);
        }
        clusters[1].open = 0;
        NavPortal portals[4];
        for (int i = 0; i < 4; ++i) {
            portals[i].position[0] = 6.0f;
            portals[i].position[1] = 0.6f;
            portals[i].position[2] = 1.0f + 2.0f * i;
            // Portals 0 and 1 belong to cluster 0 and lead to 1; portals 2 and 3 belong to cluster
            // 1 and lead back. This has to match the firstPortal values of 0 and 2 set above.
            portals[i].neighbour = static_cast<std::int16_t>(i < 2 ? 1 : 0);
            portals[i].polygon = i;
        }
        ASSERT_TRUE(graph->setGraph({clusters[0], clusters[1]}, index, {portals[0], portals[1], portals[2], portals[3]},
                                    {3.5f, -1.0f}));
        manager.addIsland(std::move(tree), std::move(graph));

        auto second = makeTree(1, gridMesh(2, 1.0f, 100.0f, 100.0f, flat));
        // Read before the move: once the tree is handed over, second is null.
        const int count = second->getPolygonCount();
        manager.addIsland(std::move(second), test::oneClusterGraph(count));
    }

    std::filesystem::path m_folder;
    io::IFileManager* m_files = nullptr;
    io::IFileManager* m_saved = nullptr;
};

// Islands are compared by writing both out again, which covers whatever the file format stores.
// The getters after that check values as the loaded objects report them, so a difference is easier
// to place.
void expectSameIslands(const QuadTreeManager& a, const QuadTreeManager& b)
{
    // An ASSERT, because the loop below indexes both managers with the same number.
    ASSERT_EQ(a.getTreeCount(), b.getTreeCount());
    for (int i = 0; i < a.getTreeCount(); ++i) {
        std::vector<std::uint8_t> left, right;
        NavMeshFile::writeTree(left, *a.getTree(i));
        NavMeshFile::writeTree(right, *b.getTree(i));
        EXPECT_EQ(left, right) << "tree " << i;
        // Emptied so that the graph bytes are compared on their own, without the tree bytes from
        // before.
        left.clear();
        right.clear();
        NavMeshFile::writeClusterGraph(left, *a.getClusterGraph(i));
        NavMeshFile::writeClusterGraph(right, *b.getClusterGraph(i));
        EXPECT_EQ(left, right) << "graph " << i;
        const NavQuadTree& x = *a.getTree(i);
        const NavQuadTree& y = *b.getTree(i);
        EXPECT_EQ(x.getMinX(), y.getMinX());
        EXPECT_EQ(x.getMaxZ(), y.getMaxZ());
        EXPECT_EQ(x.getExtent(), y.getExtent());
        EXPECT_EQ(x.getNodeCount(), y.getNodeCount());
        EXPECT_EQ(x.getLeafIndex(), y.getLeafIndex());
        EXPECT_EQ(x.getNeighbours(), y.getNeighbours());
        EXPECT_EQ(a.getClusterGraph(i)->getCosts(), b.getClusterGraph(i)->getCosts());
        EXPECT_EQ(b.getTree(i)->getIsland(), i);
    }
}

TEST_F(NavFiles, TwoIslandsSurviveSaveAndLoad)
{
    QuadTreeManager saved;
    fillTwoIslands(saved);
    ASSERT_TRUE(saved.save(folder(), "Infantry"));
    writeSeed("two_islands");
    QuadTreeManager loaded;
    ASSERT_TRUE(loaded.load(folder(), "Infantry"));
    EXPECT_EQ(loaded.getCount(), 2);
    expectSameIslands(saved, loaded);
    EXPECT_EQ(loaded.getClusterGraph(1)->getPortalCount(), 0);
    // Bytes at an odd address read the same.
    {
        const std::vector<std::uint8_t> qtr = bytes(".qtr"), clb = bytes(".clb");
        // One byte of padding goes before each block. The tree file's length is a multiple of
        // four, so the tree bytes start 1 past a four-byte boundary and the cluster bytes 2 past
        // one; neither can be read as aligned words.
        std::vector<std::uint8_t> odd(1 + qtr.size() + clb.size() + 1);
        std::memcpy(odd.data() + 1, qtr.data(), qtr.size());
        std::memcpy(odd.data() + 1 + qtr.size() + 1, clb.data(), clb.size());
        QuadTreeManager unaligned;
        ASSERT_TRUE(unaligned.loadFromBytes(odd.data() + 1, qtr.size(), odd.data() + 1 + qtr.size() + 1, clb.size()));
        expectSameIslands(saved, unaligned);
    }

    // Lookups on the loaded mesh; the known polygon is kept while the point
    // lies on it and the search falls back when it does not.
    MaterialCostTable costs;
    int polygon = -1;
    EXPECT_EQ(loaded.findIsland(math::Vec3(100.5f, 0.0f, 100.2f), polygon, costs, 2.0f), 1);
    // Kept in a variable of its own because the next lookup overwrites polygon.
    const int far = polygon;
    // The surface at (3, 3) is 0.3 + 0.15 = 0.45 high, so the point is 0.05 below it, well within
    // the limits.
    EXPECT_EQ(loaded.findIsland(math::Vec3(3.0f, 0.4f, 3.0f), polygon, costs, 2.0f), 0);
    EXPECT_EQ(loaded.findIslandNear(math::Vec3(100.5f, 0.0f, 100.2f), polygon, far, 1, costs, 2.0f), 1);
    EXPECT_EQ(polygon, far);
    // The hint names a polygon on island 1 while the point is on island 0, so a correct answer
    // shows that the hint is tested and not simply returned.
    EXPECT_EQ(loaded.findIslandNear(math::Vec3(3.0f, 0.4f, 3.0f), polygon, far, 1, costs, 2.0f), 0);
    // The point lies between the islands, which end at 12 and begin at 100, so no island is found.
    EXPECT_EQ(loaded.findIsland(math::Vec3(50.0f, 0.0f, 50.0f), polygon, costs, 2.0f), -1);
}

// The output of scripts/navmesh_dump.py over the saved files, and its exit
// code.
int runDump(const std::string& qtr, std::string& output)
{
    const std::string command =
        std::string("python3 ") + QV_SOURCE_ROOT + "/scripts/navmesh_dump.py " + qtr + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    // A line longer than the buffer arrives in pieces and is joined again by appending. Reading to
    // the end before pclose lets the script finish writing.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NavFiles, TheDumpScriptAgreesOnEveryCount)
{
    QuadTreeManager saved;
    fillTwoIslands(saved);
    ASSERT_TRUE(saved.save(folder(), "Infantry"));
    const std::string qtr = folder() + "/AIPathFinding/Infantry.qtr";
    std::string output;
    // Only the tree file is named on the command line; the script finds the cluster file beside
    // it, as the clb lines in the expected text require.
    ASSERT_EQ(runDump(qtr, output), 0) << output;
    std::string expected = "islands 2\n";
    for (int i = 0; i < 2; ++i) {
        const NavQuadTree& t = *saved.getTree(i);
        const ClusterGraph& g = *saved.getClusterGraph(i);
        char line[512];
        // Nine significant digits are enough to tell any two floats apart, so the bounds are
        // compared exactly even as text. The script must format them the same way.
        std::snprintf(line, sizeof line, "island %d qtr 3 bounds %.9g %.9g %.9g %.9g %.9g nodes %d polygons %d leaves %d "
                      "vertices %d indices %d neighbours %d\nisland %d clb 5 clusters %d polygonIndices %d portals %d costs %d\n",
                      i, t.getMinX(), t.getMinZ(), t.getMaxX(), t.getMaxZ(), t.getExtent(), t.getNodeCount(),
                      t.getPolygonCount(), t.getLeafIndexCount(), t.getVertexCount(), t.getVertexIndexCount(),
                      t.getNeighbourCount(), i, g.getClusterCount(), g.getPolygonIndexCount(), g.getPortalCount(),
                      g.getCostCount());
        expected += line;
    }
    EXPECT_EQ(output, expected);

    // A cut file: exit 1.
    std::filesystem::resize_file(m_folder / "AIPathFinding" / "Infantry.clb",
                                 std::filesystem::file_size(m_folder / "AIPathFinding" / "Infantry.clb") - 1);
    output.clear();
    EXPECT_EQ(runDump(qtr, output), 1) << output;
}

TEST_F(NavFiles, AnEmptyManagerWritesACountOfZeroAndAnEmptyClusterFile)
{
    QuadTreeManager empty;
    ASSERT_TRUE(empty.save(folder(), "Infantry"));
    writeSeed("empty");
    // The tree file opens with the island count in four bytes, and the cluster file has no such
    // header, so with no islands it is empty.
    EXPECT_EQ(bytes(".qtr"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(bytes(".clb").empty());
    QuadTreeManager loaded;
    EXPECT_TRUE(loaded.load(folder(), "Infantry"));
    EXPECT_EQ(loaded.getTreeCount(), 0);

    // An island without polygons: the smallest records there are.
    QuadTreeManager bare;
    bare.addIsland(std::make_unique<NavQuadTree>(0), std::make_unique<ClusterGraph>());
    ASSERT_TRUE(bare.save(folder(), "Infantry"));
    // After the island count come 4 bytes of version, 20 of bounds and extent, and six array
    // counts of 4 bytes each, together 48. The cluster record is its version and four counts, 20
    // bytes.
    EXPECT_EQ(bytes(".qtr").size(), 4u + 48u);
    EXPECT_EQ(bytes(".clb").size(), 20u);
    // The same manager is loaded a second time, so the one island must replace the earlier
    // contents.
    ASSERT_TRUE(loaded.load(folder(), "Infantry"));
    EXPECT_EQ(loaded.getTreeCount(), 1);
    EXPECT_EQ(loaded.getTree(0)->getPolygonCount(), 0);
}

// Both files are first written under names ending in .new, so a failure on the second must also
// undo the first. A tree file paired with an older cluster file would describe different meshes.
TEST_F(NavFiles, ASaveReplacesBothFilesOrNeither)
{
    QuadTreeManager first;
    fillTwoIslands(first);
    ASSERT_TRUE(first.save(folder(), "Infantry"));
    const std::vector<std::uint8_t> qtr = bytes(".qtr"), clb = bytes(".clb");
    const std::filesystem::path dir = m_folder / "AIPathFinding";

    // The cluster file cannot be written: neither file changes and nothing
    // is left beside them.
    std::filesystem::create_directories(dir / "Infantry.clb.new" / "in the way");
    // An empty manager is saved over a full one, so a file replaced by mistake would show at once
    // in its bytes.
    QuadTreeManager empty;
    EXPECT_FALSE(empty.save(folder(), "Infantry"));
    EXPECT_EQ(bytes(".qtr"), qtr);
    EXPECT_EQ(bytes(".clb"), clb);
    EXPECT_FALSE(std::filesystem::exists(dir / "Infantry.qtr.new"));
    QuadTreeManager loaded;
    ASSERT_TRUE(loaded.load(folder(), "Infantry"));
    expectSameIslands(first, loaded);

    // Once it can, both are replaced and no temporary or old file remains.
    std::filesystem::remove_all(dir / "Infantry.clb.new");
    ASSERT_TRUE(empty.save(folder(), "Infantry"));
    EXPECT_EQ(bytes(".qtr"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(bytes(".clb").empty());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the whole list is
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Infantry.clb", "Infantry.qtr"}));
}

TEST_F(NavFiles, TheAerialHeightMapSurvivesSaveAndLoad)
{
    AerialHeightMap empty;
    EXPECT_FALSE(empty.load(folder())); // missing: nothing changes
    EXPECT_FALSE(empty.hasGrid());

    // The height differs along x and z, so swapped axes or a wrong origin would change the stored
    // values. The ray reports no hit, which leaves the terrain as the only source of height.
    struct Level : AerialHeightSource {
        int getTerrainSizeX() override { return 80; }
        int getTerrainSizeZ() override { return 40; }
        int getTerrainOriginX() override { return -40; }
        int getTerrainOriginZ() override { return 0; }
        float getTerrainHeight(float x, float z) override { return 50.0f + x + z; }
        bool castHeightRay(const math::Vec3&, const math::Vec3&, float&) override { return false; }
    } level;
    AerialHeightMap built;
    ASSERT_TRUE(built.build(level, 2));
    ASSERT_TRUE(built.save(folder()));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "AIPathFinding" / "AerialHeighMap.ahm"));
    AerialHeightMap loaded;
    ASSERT_TRUE(loaded.load(folder()));
    // With cells of 16 the 80 along x give 5 cells, and the 40 along z give 2, the half cell left
    // over being dropped.
    EXPECT_EQ(loaded.getWidth(), 5);
    EXPECT_EQ(loaded.getHeight(), 2);
    EXPECT_EQ(loaded.getOriginX(), -40.0f);
    EXPECT_EQ(loaded.getHeights(), built.getHeights());

    // The dump script reads the same header and cells.
    std::string output;
    ASSERT_EQ(runDump(folder() + "/AIPathFinding/AerialHeighMap.ahm", output), 0) << output;
    // The expected text uses std::to_string, which writes six decimals, so the script has to print
    // the lowest and highest height in that form.
    const auto [low, high] = std::minmax_element(built.getHeights().begin(), built.getHeights().end());
    EXPECT_EQ(output, "heightmap cellSize 16 width 5 height 2 origin -40 0 cells 10 min " + std::to_string(*low) +
                          " max " + std::to_string(*high) + "\n");
}

TEST_F(NavFiles, AMissingFileLeavesTheManagerEmpty)
{
    QuadTreeManager manager;
    // Filled first, so the zero counts below show that a failed load clears old islands, not
    // merely that it adds none.
    fillTwoIslands(manager);
    EXPECT_FALSE(manager.load(folder(), "Vehicle"));
    EXPECT_EQ(manager.getTreeCount(), 0);
    EXPECT_EQ(manager.getCount(), 0);
}

TEST_F(NavFiles, EveryTruncationIsRefusedWithTheManagerEmpty)
{
    QuadTreeManager saved;
    fillTwoIslands(saved);
    ASSERT_TRUE(saved.save(folder(), "Infantry"));
    const std::vector<std::uint8_t> qtr = bytes(".qtr");
    const std::vector<std::uint8_t> clb = bytes(".clb");
    QuadTreeManager loaded;
    // Every shorter length of either file, record boundaries included.
    for (std::size_t n = 0; n < qtr.size(); ++n) {
        // The refused load has just emptied the manager, so it is filled again: each cut must
        // clear two islands, and the count of 0 is not left over from the round before.
        fillTwoIslands(loaded);
        ASSERT_FALSE(loaded.loadFromBytes(qtr.data(), n, clb.data(), clb.size())) << "qtr cut at " << n;
        ASSERT_EQ(loaded.getTreeCount(), 0);
    }
    for (std::size_t n = 0; n < clb.size(); ++n) {
        ASSERT_FALSE(loaded.loadFromBytes(qtr.data(), qtr.size(), clb.data(), n)) << "clb cut at " << n;
        ASSERT_EQ(loaded.getTreeCount(), 0);
    }
    // One byte too many is refused too: the pair no longer agrees.
    std::vector<std::uint8_t> longer = clb;
    longer.push_back(0);
    EXPECT_FALSE(loaded.loadFromBytes(qtr.data(), qtr.size(), longer.data(), longer.size()));
    // The whole bytes load into the same manager after all the refusals, so a failed load leaves
    // nothing behind that spoils a later one.
    EXPECT_TRUE(loaded.loadFromBytes(qtr.data(), qtr.size(), clb.data(), clb.size()));
    EXPECT_EQ(loaded.getTreeCount(), 2);
}

TEST_F(NavFiles, CorruptedFieldsAreRefused)
{
    QuadTreeManager saved;
    fillTwoIslands(saved);
    ASSERT_TRUE(saved.save(folder(), "Infantry"));
    const std::vector<std::uint8_t> qtr = bytes(".qtr");
    const std::vector<std::uint8_t> clb = bytes(".clb");
    const NavQuadTree& tree = *saved.getTree(0);
    // Offsets follow the file layout of island 0: the island count, 28 bytes up to and including
    // the node count, then each array after a four-byte count of its own. A change to a record
    // size (24 for a node, 20 for a polygon, 12 for a vertex) must be made here too, or the cases
    // below hit other fields.
    const std::size_t nodes = 4 + 28;
    const std::size_t polygons = nodes + 24 * tree.getNodeCount() + 4;
    const std::size_t leaves = polygons + 20 * tree.getPolygonCount() + 4;
    const std::size_t vertices = leaves + 4 * tree.getLeafIndexCount() + 4;
    const std::size_t indices = vertices + 12 * tree.getVertexCount() + 4;
    const std::size_t neighbours = indices + 4 * tree.getVertexIndexCount() + 4;
    // Copies the raw 32 bits into place, so one helper can write integers and float patterns
    // alike.
    auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    const std::uint32_t nan = 0x7fc00000u;
    // Values sit at or just past a limit where they can: 0xfffffffe is -2, one below the allowed
    // -1, and the polygon count is the first index out of range. 0x7f800000 and 0xff800000 are
    // plus and minus infinity. 0x7ffffff0 lies so near the top of a signed 32-bit integer that
    // adding another field to it could overflow.
    struct Case {
        const char* what;
        bool inTree;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"tree version 2", true, 4, 2},
        {"minX not finite", true, 8, nan},
        {"node count huge", true, 4 + 24, 0x7fffffff},
        {"node count negative", true, 4 + 24, 0xffffffffu},
        {"root child outside the nodes", true, nodes, 0xffffffffu},
        {"leaf range past the leaf indices", true, nodes + 24 * (tree.getNodeCount() - 1) + 20, 0x7ffffff0u},
        {"polygon firstIndex out of order", true, polygons + 4, 7},
        {"polygon normal not finite", true, polygons + 8, nan},
        {"leaf index past the polygons", true, leaves, 5000},
        {"vertex not finite", true, vertices + 4, 0x7f800000u},
        {"vertex index past the vertices", true, indices, 5000},
        {"neighbour below -1", true, neighbours, 0xfffffffeu},
        // The array checks run in blocks: faults in the last entries too.
        {"last neighbour past the polygons", true, neighbours + 4 * (tree.getNeighbourCount() - 1),
         static_cast<std::uint32_t>(tree.getPolygonCount())},
        {"last vertex index negative", true, indices + 4 * (tree.getVertexIndexCount() - 1), 0xffffffffu},
        {"last vertex not finite", true, vertices + 12 * tree.getVertexCount() - 4, 0xff800000u},
        {"cluster graph version 4", false, 0, 4},
        {"cluster polygon range past the indices", false, 8 + 4, 5000},
        {"polygon index past the polygons", false, 8 + 32 + 4, 9999},
        {"cluster count too small for the polygons", false, 4, 1},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case, so a refusal is due to that single field and not to damage
        // from an earlier one.
        std::vector<std::uint8_t> a = qtr, b = clb;
        if (c.inTree) {
            put(a, c.at, c.value);
        } else {
            put(b, c.at, c.value);
        }
        QuadTreeManager loaded;
        fillTwoIslands(loaded);
        EXPECT_FALSE(loaded.loadFromBytes(a.data(), a.size(), b.data(), b.size())) << c.what;
        EXPECT_EQ(loaded.getTreeCount(), 0) << c.what;
    }
}

} // namespace
} // namespace ai
