/*
 * Checks height, normal, material and range queries, file loading, refused settings, sample edits
 * and ray tests of heightmaps. Expected values come from two places: tables read from the fixture
 * folder, compared with a level loaded from disk, and small grids built from a sample vector,
 * whose results can be worked out by hand. In those vectors the samples run row by row with grid
 * (0, 0) in the middle, so on a side of 3 the centre is element 4. A heightmap made in a test is
 * released at its end.
 */
#include "TerrainTestSupport.h"

#include "IO/File/IFileSystem.h"
#include "Physics/Heightmap.h"
#include "Physics/HeightmapEditable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace physics;
using physics::test::makeHeightmap;
using physics::test::terrainFixtures;

namespace {

// The fixture level, 257 samples a side at scale 2, so it spans -256 to 256 in x and z. Size and
// resolution are set before the height load because they decide how many bytes it expects. The
// materials come last, since a height load puts a default material map in place.
struct Loaded {
    iotest::ManagerFixture files;
    Heightmap* hm = new Heightmap();
    Loaded()
    {
        files->addSearchPath(iotest::workFolder() + "/" + terrainFixtures());
        hm->setSize(257, 257);
        hm->setScale(Vec3(2.0f, 0.015625f, 2.0f));
        hm->setBitResolution(16);
        hm->loadHeightData("Levels/Fixture/HeightmapPrimary.raw");
        hm->setMaterialScale(1);
        hm->loadMaterialData("Levels/Fixture/HeightmapPrimary.mat");
    }
    // The destructor body runs before the members are destroyed, so the heightmap goes while the
    // file manager still exists.
    ~Loaded() { hm->release(); }
};

// Reads rows of three numbers until the end or the first text that is no number. A file that
// cannot be opened gives an empty table, so callers check the row count before looping.
std::vector<std::vector<float>> readTable(const std::string& name)
{
    std::ifstream in(iotest::workFolder() + "/" + terrainFixtures() + name);
    std::vector<std::vector<float>> rows;
    float a, b, c;
    while (in >> a >> b >> c)
        rows.push_back({a, b, c});
    return rows;
}

} // namespace

TEST(Heightmap, HeightsFollowTheInterpolationModelAtGridPointsDiagonalsAndTheFarEdge)
{
    Loaded level;
    const auto rows = readTable("expected_heights.txt");
    ASSERT_GT(rows.size(), 900u);
    // The tolerance is about an eighth of one sample step (0.015625), so a height off by a single
    // step fails.
    for (const auto& r : rows)
        EXPECT_NEAR(level.hm->getHeight(r[0], r[1]), r[2], 2e-3f) << "at " << r[0] << ", " << r[1];
}

TEST(Heightmap, MaterialsAreReadFromTheMaterialFileByTruncatedGridPosition)
{
    Loaded level;
    const auto rows = readTable("expected_materials.txt");
    ASSERT_EQ(rows.size(), 300u);
    for (const auto& r : rows)
        EXPECT_EQ(level.hm->getMaterial(r[0], r[1]), static_cast<int>(r[2])) << "at " << r[0] << ", " << r[1];
}

TEST(Heightmap, TriangleNormalAndHeightAgreeEverywhere)
{
    Loaded level;
    std::mt19937 rng(3);
    // Stays one unit inside the level's edge at 256.
    std::uniform_real_distribution<float> pos(-255.0f, 255.0f);
    for (int k = 0; k < 2000; ++k) {
        const float x = pos(rng), z = pos(rng);
        Vec3 n, a, b, c, normal, smooth;
        std::uint8_t material, material2;
        // n is perpendicular to the triangle and a is one of its corners, so solving n . (p - a) =
        // 0 for y gives the plane's height at (x, z).
        level.hm->getTriangle(x, z, n, a, b, c, material);
        // The point's height lies on the triangle's plane.
        const float planeY = a.y - (n.x * (x - a.x) + n.z * (z - a.z)) / n.y;
        const float h = level.hm->getHeight(x, z);
        ASSERT_NEAR(h, planeY, 2e-3f);
        level.hm->getNormal(x, z, normal);
        // For unit vectors a dot product of 1 means the same direction.
        ASSERT_NEAR(Vec3::dot(normal, n), 1.0f, 1e-4f);
        EXPECT_NEAR(level.hm->getHeightAndNormal(x, z, smooth, material2), h, 1e-4f);
        EXPECT_EQ(material, material2);
        EXPECT_NEAR(Vec3::dot(smooth, n), 1.0f, 1e-4f);
    }
}

TEST(Heightmap, DiagonalBelongsToTheSecondTriangleAndBothFormulasMeetThere)
{
    // Cell (0, 0) with corners 0, 100 (x + 1), 200 (z + 1), 900 (both).
    std::vector<std::uint32_t> v(9, 0);
    // The fourth corner is far from the 300 that would make the cell flat, so its two triangles
    // have clearly different normals and a wrong choice of triangle shows up.
    v[4] = 0, v[5] = 100, v[7] = 200, v[8] = 900;
    HeightmapEditable* hm = makeHeightmap(3, 16, Vec3(1, 1, 1), v);
    // On the diagonal the first triangle's plane gives 100 fx + 200 fz.
    EXPECT_NEAR(hm->getHeight(0.25f, 0.75f), 100 * 0.25f + 200 * 0.75f, 1e-3f);
    Vec3 n, second, a, b, c;
    std::uint8_t m;
    hm->getNormal(0.25f, 0.75f, n);
    // 0.6 + 0.6 is above 1, which is well inside the second triangle, while 0.25 + 0.75 is exactly
    // 1, the diagonal. Equal normals show that the diagonal counts as second.
    hm->getTriangle(0.6f, 0.6f, second, a, b, c, m);
    EXPECT_NEAR(Vec3::dot(n, second), 1.0f, 1e-5f);
    bool first;
    Vec3 corners[4];
    hm->getCellCorners(0.25f, 0.75f, corners, first);
    EXPECT_FALSE(first);
    EXPECT_FLOAT_EQ(corners[3].y, 900.0f);
    hm->release();
}

TEST(Heightmap, HeightRangeExcludesTheUpperBounds)
{
    std::vector<std::uint32_t> v(25);
    for (int i = 0; i < 25; ++i)
        v[i] = 10 * (i + 1);
    HeightmapEditable* hm = makeHeightmap(5, 16, Vec3(1, 0.5f, 1), v);
    float lo, hi;
    // Inside one cell: only its lower-left sample (grid (0, 0), element 12).
    hm->getHeightRangeLocal(0.2f, 0.2f, 0.7f, 0.7f, lo, hi);
    EXPECT_FLOAT_EQ(lo, 130 * 0.5f);
    EXPECT_FLOAT_EQ(hi, 130 * 0.5f);
    // The whole grid, clamped: rows and columns -2 .. 1.
    hm->getHeightRange(-100, -100, 100, 100, lo, hi);
    // Samples grow with their index, so the lowest is element 0. The highest is row 1, column 1,
    // which is element 3 * 5 + 3 = 18 with sample 190; the 250 of the last row and column is left
    // out.
    EXPECT_FLOAT_EQ(lo, 10 * 0.5f);
    EXPECT_FLOAT_EQ(hi, 190 * 0.5f);
    hm->release();
}

TEST(Heightmap, ZeroScaleLandsEveryQueryOnTheCentre)
{
    std::vector<std::uint32_t> v(9, 5);
    v[4] = 42;
    HeightmapEditable* hm = makeHeightmap(3, 8, Vec3(0, 1, 0), v);
    EXPECT_FLOAT_EQ(hm->getHeight(123.0f, -77.0f), 42.0f);
    // The scale is applied when a height is read, so the stored 42 now reads as 84 without new
    // samples.
    hm->setScale(Vec3(0, 2, 0));
    EXPECT_FLOAT_EQ(hm->getHeight(123.0f, -77.0f), 84.0f);
    hm->release();
}

TEST(Heightmap, RefusesSizesResolutionsAndMaterialScalesThatCannotWork)
{
    iotest::LogCapture log;
    auto* hm = new Heightmap();
    // A valid size first: each refused call below must leave this one in place.
    hm->setSize(9, 9);
    struct Case {
        int x, z;
    } sizes[] = {{8, 8}, {9, 17}, {10, 10}, {1, 1}, {0, 0}, {-3, -3}, {16385, 16385}, {65537, 65537}};
    for (const Case& c : sizes) {
        hm->setSize(c.x, c.z);
        int x, z;
        hm->getSize(x, z);
        EXPECT_EQ(x, 9) << c.x << " x " << c.z;
        EXPECT_EQ(z, 9);
    }
    for (int bits : {0, 4, 12, 24, 32}) {
        hm->setBitResolution(bits);
        EXPECT_EQ(hm->getBitResolution(), 16) << bits;
    }
    for (int m : {0, -1, 100000}) {
        hm->setMaterialScale(m);
        EXPECT_EQ(hm->getMaterialScale(), 1) << m;
    }
    // One message for each refused call: 8 sizes, 5 resolutions and 3 material scales.
    EXPECT_EQ(log.count("refused"), 16);
    hm->release();
}

TEST(Heightmap, DataFilesThatAreShortOrMissingLeaveFullZeroedBuffersAndOneMessage)
{
    iotest::ManagerFixture files;
    const std::string dir = iotest::workFolder() + "/short-data/";
    iotest::run("mkdir -p '" + dir + "'");
    // 9 x 9 16-bit wants 162 bytes: 10 bytes given, the first sample 65535.
    iotest::writeFile(dir + "short.raw", std::string("\xff\xff\x02\x00\x03\x00\x04\x00\x05\x00", 10));
    // Materials take one byte each, so 9 x 9 wants 81. The explicit length keeps the string
    // constructor from stopping at a zero byte, which matters for the height data above.
    iotest::writeFile(dir + "short.mat", std::string("\x07\x07", 2));
    iotest::LogCapture log;
    auto* hm = new Heightmap();
    hm->setSize(9, 9);
    hm->setScale(Vec3(1, 1, 1));
    hm->loadHeightData(dir + "short.raw");
    EXPECT_EQ(hm->getSample(-4, -4), 65280u); // loaded values stop at 65280
    // Samples are stored low byte first: 02 00 is 2.
    EXPECT_EQ(hm->getSample(-3, -4), 2u);
    EXPECT_EQ(hm->getSample(4, 4), 0u);
    EXPECT_EQ(hm->getMaterialAtGrid(3, 3), 99); // the default map of a height load
    hm->loadMaterialData(dir + "short.mat");
    EXPECT_EQ(hm->getMaterialAtGrid(-4, -4), 7);
    EXPECT_EQ(hm->getMaterialAtGrid(3, 3), 0);
    hm->loadHeightData(dir + "missing.raw");
    // A failed load also clears what an earlier load left: this sample held 65280.
    EXPECT_EQ(hm->getSample(-4, -4), 0u);
    ASSERT_EQ(log.count("missing or short"), 3);
    EXPECT_EQ(log.count("expected 162 bytes, read 10"), 1);
    EXPECT_EQ(log.count("expected 81 bytes, read 2"), 1);
    EXPECT_EQ(log.count("expected 162 bytes, read 0"), 1);
    // Queries and the ray test over the zeroed grid work.
    Vec3 hit, normal;
    float depth;
    std::uint8_t material;
    EXPECT_TRUE(hm->rayTest(Vec3(0.3f, 5, 0.2f), Vec3(0.4f, -5, 0.1f), hit, depth, normal, material, true));
    EXPECT_NEAR(hit.y, 0.0f, 1e-5f);
    hm->release();
}

TEST(Heightmap, MaterialLookupsAtEdgesScalesAndOutsideTheGrid)
{
    HeightmapEditable* hm = makeHeightmap(5, 8, Vec3(2, 1, 2), std::vector<std::uint32_t>(25, 0));
    hm->setMaterialScale(2);
    hm->createMaterials(0);
    // Grid (-1, 0) owns the 2 x 2 block at material row 4, column 2.
    hm->setMaterialAtGrid(-1, 0, 33);
    EXPECT_EQ(hm->getMaterialAtGrid(-1, 0), 33);
    EXPECT_EQ(hm->getMaterialAtGrid(0, 0), 0);
    // World x = -0.5 * scale x truncates to column 0, not -1.
    hm->setMaterialAtGrid(0, 0, 44);
    // -1.0 / 2 is -0.5, which truncates to 0 and finds 44; -2.0 / 2 is exactly -1 and finds 33.
    EXPECT_EQ(hm->getMaterial(-1.0f, 0.5f), 44);
    EXPECT_EQ(hm->getMaterial(-2.0f, 0.5f), 33);
    // Side 5 covers grid -2 to 2, so 3 is the first position past an edge. Outside positions read
    // as material 0.
    for (auto [x, z] : {std::pair{-3, 0}, {3, 0}, {0, -3}, {0, 3}, {-100000, 0}})
        EXPECT_EQ(hm->getMaterialAtGrid(x, z), 0) << x << ", " << z;
    hm->release();
}

TEST(Heightmap, WaterPhysicsOnTerrainIsReportedOncePerMaterialIndex)
{
    test::MaterialsScope scope;
    scope.materials.water = {3, 4};
    HeightmapEditable* hm = makeHeightmap(5, 8, Vec3(1, 1, 1), std::vector<std::uint32_t>(25, 0));
    hm->createMaterials(3);
    hm->setMaterialAtGrid(1, 1, 4);
    hm->setMaterialAtGrid(0, 1, 5);
    // Capturing starts after the writes, so only messages from the lookups below are counted.
    iotest::LogCapture log;
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(hm->getMaterialAtGrid(-1, -1), 3);
        EXPECT_EQ(hm->getMaterialAtGrid(1, 1), 4);
        EXPECT_EQ(hm->getMaterialAtGrid(0, 1), 5);
    }
    // 150 lookups give two messages, one each for indices 3 and 4; index 5 is not in the water
    // list.
    EXPECT_EQ(log.count("This material has water physics"), 2);
    EXPECT_EQ(log.count("Material index = 3 from heightmap at grid x = -1, z = -1."), 1);
    hm->release();
}

TEST(Heightmap, UnmappedMaterialsAreFoundAndReplaced)
{
    test::MaterialsScope scope;
    scope.materials.known = {0, 1};
    HeightmapEditable* hm = makeHeightmap(3, 8, Vec3(1, 1, 1), std::vector<std::uint32_t>(9, 0));
    hm->createMaterials(1);
    EXPECT_TRUE(hm->areAllMaterialsMapped());
    hm->setMaterialAtGrid(0, 0, 9);
    EXPECT_FALSE(hm->areAllMaterialsMapped());
    // Only the unknown 9 becomes 0. The known 1 in the other cells must survive.
    hm->replaceUnmappedMaterials(0);
    EXPECT_TRUE(hm->areAllMaterialsMapped());
    EXPECT_EQ(hm->getMaterialAtGrid(0, 0), 0);
    EXPECT_EQ(hm->getMaterialAtGrid(1, 1), 1);
    hm->release();
}

TEST(HeightmapEditable, SampleWritesFollowPositionAndFlags)
{
    HeightmapEditable* hm = makeHeightmap(5, 16, Vec3(2, 0.5f, 2), std::vector<std::uint32_t>(25, 100));
    // x and z are world positions, value is in raw sample units, and gx, gz name the grid point
    // read back. With scale 2, x = 3.99 is grid 1.995 and writes point 2. Raise keeps the larger
    // of old and new, lower the smaller, and values above 65535 are clamped.
    struct Case {
        float x, z, value;
        int flags;
        int gx, gz;
        std::uint32_t expected;
    } cases[] = {
        {0.01f, 0.0f, 300, 3, 0, 0, 300},   // 0.005 grid units away: written
        {1.0f, 0.0f, 300, 3, 0, 0, 100},    // 0.5 away from every point: nothing
        {3.99f, 2.0f, 300, 3, 2, 1, 300},   // near (i + 1, j)
        {0.0f, 0.0f, 50, kSampleRaise, 0, 0, 100},
        {0.0f, 0.0f, 150, kSampleRaise, 0, 0, 150},
        {0.0f, 0.0f, 150, kSampleLower, 0, 0, 100},
        {0.0f, 0.0f, 50, kSampleLower, 0, 0, 50},
        {0.0f, 0.0f, 100, 0, 0, 0, 100},
        {0.0f, 0.0f, 70000, 3, 0, 0, 65535},
    };
    for (const Case& c : cases) {
        // A fresh map for each case, so no write carries over into the next.
        HeightmapEditable* h = makeHeightmap(5, 16, Vec3(2, 0.5f, 2), std::vector<std::uint32_t>(25, 100));
        h->setModified(false);
        h->setSampleNear(c.x, c.z, c.value, c.flags);
        EXPECT_EQ(h->getSample(c.gx, c.gz), c.expected) << c.x << ", " << c.z << " flags " << c.flags;
        // A write without flags counts as a modification even when it stores the same 100. A write
        // that is too far from a point, or that raise or lower turns down, leaves the mark unset.
        EXPECT_EQ(h->isModified(), c.expected != 100 || (c.flags == 0 && c.value == 100)) << c.x << ", " << c.z;
        h->release();
    }
    // createFlat with scale y 0.5 on 16-bit data: samples of 2 x height.
    ASSERT_TRUE(hm->createFlat(40));
    EXPECT_EQ(hm->getSample(-2, 2), 80u);
    EXPECT_EQ(hm->getSample(3, 0), 0u); // outside the grid
    hm->release();
}

TEST(HeightmapEditable, RaisedSamplesStayVisibleToTheRayTest)
{
    // The ground lies at 10 * 0.01 = 0.1, far below the rays at height 300, so only a spike can be
    // hit. If the ray test skipped blocks by heights from before the edit, it would miss.
    HeightmapEditable* hm = makeHeightmap(65, 16, Vec3(1, 0.01f, 1), std::vector<std::uint32_t>(65 * 65, 10));
    hm->setSample(5, 7, 60000); // a spike 600 high
    Vec3 hit, normal;
    float depth;
    std::uint8_t material;
    ASSERT_TRUE(hm->rayTest(Vec3(-30, 300, 7.2f), Vec3(30, 300, 7.2f), hit, depth, normal, material, false));
    // The first triangle of cell (4, 7) rises from 0.1 to 600 over one unit.
    EXPECT_NEAR(hit.x, 4.0f + 299.9f / 599.9f, 1e-3f);
    // A spike on the border of blocks at every level (the centre) is seen
    // from the blocks on its lower side as well.
    hm->setSample(0, 0, 60000);
    // The ray ends at x = -0.2, before the spike's own column, so it can only meet the slope in
    // cell (-1, 0), near x = -0.5.
    ASSERT_TRUE(hm->rayTest(Vec3(-30, 300, 0.5f), Vec3(-0.2f, 300, 0.5f), hit, depth, normal, material, false));
    EXPECT_GT(hit.x, -1.0f);
    EXPECT_LT(hit.x, 0.0f);
    hm->release();
}
