// The AI's terrain over a real heightmap cluster: heights and normals
// outside the heightmaps, the neighbour probe, the extents, and the
// triangulation's counts, clip, structure, allocation limit and refusals.

#include "AI/AIInterface/AITerrain.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/TerrainTriangulation.h"
#include "Core/ClassManager.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/HeightmapEditable.h"
#include "SurfaceCheck.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using math::Vec2;
using math::Vec3;

// One heightmap of n x n samples and cell size `cell`, centred on the
// origin; records the allocation limit at every height query and every
// point the triangle lookup is asked for.
class RecordingCluster final : public physics::HeightmapCluster {
public:
    RecordingCluster(physics::IHeightmap* heightmap, float worldSize)
    {
        // The fields are filled by hand: a 1 x 1 cluster whose only entry is also the primary and
        // the current heightmap.
        m_clusterSize = 1;
        m_cells.assign(1, heightmap);
        m_primary = m_current = heightmap;
        m_heightmapSize = worldSize;
    }
    using HeightmapCluster::getHeight;
    using HeightmapCluster::getTriangle;
    float getHeight(float x, float z) override
    {
        // The limit is read before forwarding, so each entry is the value in force when the height
        // was asked for. The entry count is also the number of height queries made through the
        // override.
        limits.push_back(vosk::zum::memory::get_max_alloc_size());
        return HeightmapCluster::getHeight(x, z);
    }
    bool getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c, std::uint8_t& material) override
    {
        // Vec2 has no z, so the probe's z is kept in y; tests compare it there.
        probes.push_back(Vec2(x, z));
        return HeightmapCluster::getTriangle(x, z, normal, a, b, c, material);
    }
    // Changes only the size the cluster reports; the heightmap and its samples stay as make() left
    // them.
    void resize(float worldSize) { m_heightmapSize = worldSize; }
    std::vector<unsigned> limits;
    std::vector<Vec2> probes;
};

class AITerrainTest : public ::testing::Test {
protected:
    // scale 0 leaves the heightmap without a cell size.
    void make(int n, float cell)
    {
        // Builds the whole scene in dependency order: heightmap, cluster, registration, then the
        // terrain. The cluster must be registered before the terrain that is to find it.
        auto* hm = new physics::HeightmapEditable();
        hm->setSize(n, n);
        hm->setBitResolution(8);
        if (cell != 0.0f)
            hm->setScale(Vec3(cell, 0.5f, cell));
        // Samples are stored row by row, x running fastest. They differ between x and z, so
        // swapped axes would show, and none is 0, so a height inside can be told from the 0 given
        // outside. With n = 5 they run from 1 to 53; above n = 20 the largest would no longer fit
        // a byte.
        std::vector<std::uint8_t> samples;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                samples.push_back(static_cast<std::uint8_t>(10 * x + 3 * z + 1));
        hm->setSamples(samples.data());
        // n samples span n - 1 cells: 5 samples of cell size 10 make a world size of 40, from -20
        // to 20.
        cluster = new RecordingCluster(hm, static_cast<float>(n - 1) * cell);
        // The cast picks the interface's address before it becomes a void pointer. Assigning the
        // RecordingCluster pointer directly could store a different address, and reading it back
        // as IHeightmapCluster would then be wrong.
        clusterVariable = static_cast<physics::IHeightmapCluster*>(cluster);
        classes->registerSingleton({"HeightmapCluster", &clusterVariable, 0, 0, core::SRFExternal});
        terrain = std::make_unique<ai::AITerrain>();
    }
    void SetUp() override
    {
        // The class manager is a process-wide global, so the previous one is kept and put back in
        // TearDown.
        saved = core::g_classManager;
        classes = new core::ClassManager();
        core::g_classManager = classes;
    }
    void TearDown() override
    {
        // The terrain goes first, while the manager and cluster it was built on still exist. The
        // interface cache outlives a test, so it is cleared before they are released, or the next
        // test could meet pointers into this one. The cluster stays null when a test never calls
        // make().
        terrain.reset();
        ai::AIInterfaceCache::clear();
        core::g_classManager = saved;
        classes->release();
        if (cluster)
            cluster->release();
    }

    core::ClassManager* saved = nullptr;
    core::ClassManager* classes = nullptr;
    RecordingCluster* cluster = nullptr;
    // Its address is handed to registerSingleton, so it has to be a member that lives as long as
    // the registration, not a local of make().
    void* clusterVariable = nullptr;
    std::unique_ptr<ai::AITerrain> terrain;
    // The triangulation appends to these three outputs, so a test that runs it repeatedly must
    // clear them or allow for the earlier content.
    ai::AITerrainVertices vertices;
    ai::AITerrainEdges edges;
    ai::AITerrainTriangles triangles;
};

// Clip bound far beyond the 40-unit test grid, so a clip of plus and minus kAll cuts nothing away.
constexpr float kAll = 1.0e9f;

TEST_F(AITerrainTest, TriangulationCountsClipAndStructure)
{
    make(5, 10.0f); // grid points at -20, -10, 0, 10, 20
    struct Case {
        const char* name;
        ai::AITerrainClip clip;
        Vec2 lower, upper;
        std::size_t vertices, edges, triangles;
    };
    // A grid of a x b points has a(b-1) + b(a-1) straight edges, one diagonal per cell and two
    // triangles per cell. For 5 x 5 that is 20 + 20 + 16 = 56 edges and 32 triangles. The border
    // case asks for 4 x 4 points, of which the clip 0 to 10 keeps 2 x 2. One column of 5 points
    // has 4 edges and no cell, hence no triangle.
    const Case cases[] = {
        {"a 2 x 2 area", {-kAll, -kAll, kAll, kAll}, Vec2(0, 0), Vec2(10, 10), 4, 5, 2},
        {"corners between grid points snap outward", {-kAll, -kAll, kAll, kAll}, Vec2(1, 1), Vec2(9, 9), 4, 5, 2},
        {"a clip that excludes every point", {100, 100, 200, 200}, Vec2(-20, -20), Vec2(20, 20), 0, 0, 0},
        {"points on the clip border are kept", {0, 0, 10, 10}, Vec2(-10, -10), Vec2(20, 20), 4, 5, 2},
        {"a clip of one column keeps its z edges only", {0, -kAll, 0, kAll}, Vec2(-20, -20), Vec2(20, 20), 5, 4, 0},
        {"the whole 5 x 5 grid", {-kAll, -kAll, kAll, kAll}, Vec2(-20, -20), Vec2(20, 20), 25, 56, 32},
        {"an area with upper below lower", {-kAll, -kAll, kAll, kAll}, Vec2(10, 10), Vec2(-10, -10), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vertices.clear();
        edges.clear();
        triangles.clear();
        terrain->triangulate(c.clip, c.lower, c.upper, vertices, edges, triangles);
        EXPECT_EQ(vertices.size(), c.vertices);
        EXPECT_EQ(edges.size(), c.edges);
        EXPECT_EQ(triangles.size(), c.triangles);
        // Matching counts could still hide wrong indexes, so the structure is checked separately.
        EXPECT_EQ(ai::test::surfaceFault(vertices, edges, triangles), "");
        for (const Vec3& v : vertices) {
            EXPECT_GE(v.x, c.clip.minX);
            EXPECT_LE(v.x, c.clip.maxX);
            // The qualified call goes straight to the base class and leaves the recorded limits
            // alone.
            EXPECT_FLOAT_EQ(v.y, cluster->HeightmapCluster::getHeight(v.x, v.z));
        }
    }
}

TEST_F(AITerrainTest, TwoByTwoAreaEdgesRunAlongZThenXThenTheDiagonal)
{
    make(5, 10.0f);
    terrain->triangulate({-kAll, -kAll, kAll, kAll}, Vec2(0, 0), Vec2(10, 10), vertices, edges, triangles);
    ASSERT_EQ(vertices.size(), 4u);
    // Column by column: (0, 0), (0, 10), (10, 0), (10, 10).
    EXPECT_EQ(vertices[1].x, 0.0f);
    EXPECT_EQ(vertices[1].z, 10.0f);
    EXPECT_EQ(vertices[2].x, 10.0f);
    EXPECT_EQ(vertices[2].z, 0.0f);
    ASSERT_EQ(edges.size(), 5u);
    // Vertex numbers of each edge: two along z, two along x, then the diagonal from (0, 10) to
    // (10, 0).
    const int expected[5][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(edges[static_cast<std::size_t>(i)].first, expected[i][0]) << i;
        EXPECT_EQ(edges[static_cast<std::size_t>(i)].second, expected[i][1]) << i;
    }
    ASSERT_EQ(triangles.size(), 2u);
    // Triangles hold edge indexes, not vertex indexes. Edges 0, 4, 2 enclose vertices 0, 1, 2 and
    // edges 3, 1, 4 enclose vertices 1, 2, 3; the diagonal, edge 4, is shared by both.
    EXPECT_EQ(triangles.front().edges[0], 0);
    EXPECT_EQ(triangles.front().edges[1], 4);
    EXPECT_EQ(triangles.front().edges[2], 2);
    EXPECT_EQ(triangles.back().edges[0], 3);
    EXPECT_EQ(triangles.back().edges[1], 1);
    EXPECT_EQ(triangles.back().edges[2], 4);
}

TEST_F(AITerrainTest, SecondRunAppendsWithIndexesPastWhatTheOutputsHeld)
{
    make(5, 10.0f);
    terrain->triangulate({-kAll, -kAll, kAll, kAll}, Vec2(0, 0), Vec2(10, 10), vertices, edges, triangles);
    terrain->triangulate({-kAll, -kAll, kAll, kAll}, Vec2(-20, -20), Vec2(-10, -10), vertices, edges, triangles);
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(edges.size(), 10u);
    EXPECT_EQ(triangles.size(), 4u);
    // The first run left 4 vertices and 5 edges, so edge 5 is the second run's first and its
    // vertex 0 has become 4.
    EXPECT_EQ(edges[5].first, 4);
    EXPECT_EQ(ai::test::surfaceFault(vertices, edges, triangles), "");
}

TEST_F(AITerrainTest, AllocationLimitIsRaisedOnlyWhileTheRunLasts)
{
    make(5, 10.0f);
    const unsigned before = vosk::zum::memory::get_max_alloc_size();
    terrain->triangulateHeightmap({-kAll, -kAll, kAll, kAll}, vertices, edges, triangles);
    // One height query per point of the 5 x 5 grid. The assertion also keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(cluster->limits.size(), 25u);
    // A small area gets the floor of 1,000,000 bytes, below the default.
    for (unsigned limit : cluster->limits)
        EXPECT_EQ(limit, 1000000u);
    EXPECT_EQ(vosk::zum::memory::get_max_alloc_size(), before);
}

TEST_F(AITerrainTest, HeightmapWithoutCellSizeIsRefused)
{
    make(5, 0.0f);
    terrain->triangulateHeightmap({-kAll, -kAll, kAll, kAll}, vertices, edges, triangles);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(edges.empty());
    EXPECT_TRUE(triangles.empty());
    // No recorded limit means no height was asked for: the refusal comes before the grid is
    // sampled.
    EXPECT_TRUE(cluster->limits.empty());
}

TEST(TerrainTriangulation, SizesThatCannotBeMadeAreRefusedBeforeAnyAllocation)
{
    // Every ordered comparison with NaN is false, so a plain "size <= 0" test would let it
    // through; it needs a case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float cellX, cellZ;
        Vec2 lower, upper;
        const char* named;
    };
    // The sizes fail for different reasons: 40001 x 40001 is about 1.6 billion points, while 6000
    // x 6000 is 36 million points but roughly three times as many edges, so there the edges are
    // what is refused.
    const Case cases[] = {
        {"cell size 0", 0.0f, 1.0f, Vec2(0, 0), Vec2(4, 4), "cell size 0 x 1"},
        {"negative cell size", -2.0f, -2.0f, Vec2(0, 0), Vec2(4, 4), "cell size -2 x -2"},
        {"cell size not a number", nan, 1.0f, Vec2(0, 0), Vec2(4, 4), "cell size"},
        {"infinite corner", 1.0f, 1.0f, Vec2(0, 0), Vec2(inf, 4), "not finite"},
        {"a billion points", 1.0f, 1.0f, Vec2(0, 0), Vec2(40000, 40000), "40001 x 40001"},
        {"a grid past every int", 1.0e-30f, 1.0e-30f, Vec2(-1.0e6f, -1.0e6f), Vec2(1.0e6f, 1.0e6f), "not finite"},
        {"the edges of a square grid pass the budget", 1.0f, 1.0f, Vec2(0, 0), Vec2(5999, 5999), "edge slots"},
    };
    int heights = 0;
    // The callback captures nothing and reaches its counter through the context pointer. The
    // counter is never reset between cases, so a final 0 covers all of them.
    auto height = [](void* context, float, float) {
        ++*static_cast<int*>(context);
        return 0.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ai::TerrainTriangulationArea area;
        area.cellX = c.cellX;
        area.cellZ = c.cellZ;
        area.lower = c.lower;
        area.upper = c.upper;
        area.clip = {-kAll, -kAll, kAll, kAll};
        ai::TerrainGridSize size;
        std::string reason;
        EXPECT_FALSE(ai::measureTerrainGrid(area, size, &reason));
        EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
        // One vertex is already present, so a refusal that cleared or extended the caller's output
        // would be noticed.
        ai::AITerrainVertices v{Vec3(1, 2, 3)};
        ai::AITerrainEdges e;
        ai::AITerrainTriangles t;
        EXPECT_FALSE(ai::triangulateTerrain(area, height, &heights, v, e, t));
        EXPECT_EQ(v.size(), 1u);
        EXPECT_TRUE(e.empty() && t.empty());
    }
    EXPECT_EQ(heights, 0);
}

TEST_F(AITerrainTest, QueriesOutsideEveryHeightmapAnswerZeroAndUp)
{
    make(5, 10.0f);
    Vec3 normal(5, 5, 5);
    std::uint8_t material = 7;
    // The grid ends at -20 and 20: one point lies a single unit outside, and the last is too large
    // to convert to an integer cell index.
    for (const Vec2& p : {Vec2(1000, 0), Vec2(0, -21), Vec2(-1.0e30f, 1.0e30f)}) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(terrain->getHeight(p.x, p.y), 0.0f);
        terrain->getNormal(p.x, p.y, normal);
        EXPECT_EQ(normal.y, 1.0f);
        EXPECT_EQ(normal.x, 0.0f);
        // Reset to a value no answer here has, so the next call must write the normal itself.
        normal = Vec3(5, 5, 5);
        EXPECT_EQ(terrain->getHeightNormalMaterial(p.x, p.y, normal, material), 0.0f);
        EXPECT_EQ(normal.y, 1.0f);
        EXPECT_EQ(terrain->getSlope(p.x, p.y), 0.0f);
    }
    // Inside: the heightmap's own values.
    EXPECT_FLOAT_EQ(terrain->getHeight(10, 0), cluster->HeightmapCluster::getHeight(10.0f, 0.0f));
    // The sample there is 10 * 3 + 3 * 2 + 1 = 37, so the comparison above cannot pass with 0 on
    // both sides.
    EXPECT_GT(terrain->getHeight(10, 0), 0.0f);
}

TEST_F(AITerrainTest, ExtentsComeFromTheClusterAndTheHeightmap)
{
    make(5, 10.0f);
    EXPECT_EQ(terrain->getWidth(), 40);
    EXPECT_EQ(terrain->getDepth(), 40);
    EXPECT_EQ(terrain->getMinX(), -20);
    EXPECT_EQ(terrain->getMaxZ(), 20);
    EXPECT_EQ(terrain->getHeightmapMinX(), -20);
    EXPECT_EQ(terrain->getHeightmapMaxZ(), 20);
    EXPECT_EQ(terrain->getReservedValue(3, 4), 0);
    EXPECT_EQ(terrain->getReservedIndex(), -1);
}

// The AI may be prepared before the level's terrain script sizes the
// cluster: the extent follows the cluster.
TEST_F(AITerrainTest, ExtentsFollowAClusterSizedAfterTheTerrainWasMade)
{
    make(5, 10.0f);
    cluster->resize(0.0f);
    // A new terrain is made while the size is 0, so it cannot have taken the extent of 40 at
    // construction. The same object must answer correctly after the second resize.
    terrain = std::make_unique<ai::AITerrain>();
    EXPECT_EQ(terrain->getWidth(), 0);
    EXPECT_EQ(terrain->getMaxX(), 0);
    cluster->resize(40.0f);
    EXPECT_EQ(terrain->getMinX(), -20);
    EXPECT_EQ(terrain->getMaxZ(), 20);
    EXPECT_EQ(terrain->getDepth(), 40);
}

TEST_F(AITerrainTest, NeighbourProbeLiesJustBeyondTheChosenEdgesMiddle)
{
    make(5, 10.0f);
    const Vec3 a(0, 0, 0), b(10, 0, 0), c(0, 0, 10);
    Vec3 normal, p, q, r;
    std::uint8_t material = 0;
    // Edge a-b (apex c), b-c (apex a), a-c (apex b).
    const Vec2 expected[3] = {Vec2(6, -2), Vec2(6, 6), Vec2(-2, 6)};
    for (int selector = 0; selector < 3; ++selector) {
        cluster->probes.clear();
        EXPECT_TRUE(terrain->getNeighbourTriangle(a, b, c, selector, normal, p, q, r, material)) << selector;
        ASSERT_EQ(cluster->probes.size(), 1u);
        EXPECT_FLOAT_EQ(cluster->probes[0].x, expected[selector].x) << selector;
        EXPECT_FLOAT_EQ(cluster->probes[0].y, expected[selector].y) << selector;
    }
    cluster->probes.clear();
    EXPECT_FALSE(terrain->getNeighbourTriangle(a, b, c, 3, normal, p, q, r, material));
    EXPECT_FALSE(terrain->getNeighbourTriangle(a, b, c, -1, normal, p, q, r, material));
    // Selectors outside 0 to 2 are refused before the cluster is asked for a triangle.
    EXPECT_TRUE(cluster->probes.empty());
}

} // namespace
