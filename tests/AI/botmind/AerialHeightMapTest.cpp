// The aerial height map: cell lookup at and beyond the grid's edges, the
// build from a scripted level (sloped terrain and two boxes), and its file,
// whose faulty forms leave the grid in place.

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace ai {
namespace {

// A terrain of the given size and origin sloping up along x, with boxes
// that the downward rays hit (their tops).
class ScriptedLevel : public AerialHeightSource {
public:
    struct Box {
        float minX, minZ, maxX, maxZ, top;
    };
    int sizeX = 64, sizeZ = 48, originX = -32, originZ = 16;
    std::vector<Box> boxes;
    int rays = 0;

    int getTerrainSizeX() override { return sizeX; }
    int getTerrainSizeZ() override { return sizeZ; }
    int getTerrainOriginX() override { return originX; }
    int getTerrainOriginZ() override { return originZ; }
    float getTerrainHeight(float x, float) override { return 10.0f + (x - static_cast<float>(originX)) * 0.25f; }
    bool castHeightRay(const math::Vec3& from, const math::Vec3& to, float& hitY) override
    {
        ++rays;
        EXPECT_EQ(from.y, 9999.0f);
        EXPECT_EQ(to.y, -9999.0f);
        EXPECT_EQ(to.x, from.x + 1.0f);
        bool hit = false;
        for (const Box& box : boxes) {
            if (from.x >= box.minX && from.x <= box.maxX && from.z >= box.minZ && from.z <= box.maxZ &&
                (!hit || box.top > hitY)) {
                hitY = box.top;
                hit = true;
            }
        }
        return hit;
    }
};

AerialHeightMap mapOf(int width, int height, float cellSize, float originX, float originZ, std::uint16_t fill)
{
    std::vector<std::uint8_t> bytes(20 + 2 * static_cast<std::size_t>(width) * height);
    std::memcpy(&bytes[0], &cellSize, 4);
    std::memcpy(&bytes[4], &width, 4);
    std::memcpy(&bytes[8], &height, 4);
    std::memcpy(&bytes[12], &originX, 4);
    std::memcpy(&bytes[16], &originZ, 4);
    for (std::size_t i = 20; i < bytes.size(); i += 2) {
        bytes[i] = static_cast<std::uint8_t>(fill);
        bytes[i + 1] = static_cast<std::uint8_t>(fill >> 8);
    }
    AerialHeightMap map;
    std::string error;
    EXPECT_TRUE(map.read(bytes.data(), bytes.size(), error)) << error;
    return map;
}

TEST(AerialHeightMap, LookupTruncatesTowardZeroAndClampsToTheBorder)
{
    AerialHeightMap none;
    EXPECT_EQ(none.getHeight(1.0f, 1.0f), 9999.0f);

    // 4 x 3 cells of 16 m from (100, 200); cell (c, r) holds 10 c + r.
    AerialHeightMap map = mapOf(4, 3, 16.0f, 100.0f, 200.0f, 0);
    std::vector<std::uint8_t> bytes;
    map.write(bytes);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            bytes[20 + 2 * (c + 4 * r)] = static_cast<std::uint8_t>(10 * c + r);
    std::string error;
    ASSERT_TRUE(map.read(bytes.data(), bytes.size(), error)) << error;
    struct Case {
        float x, z, height;
    } cases[] = {
        {100.0f, 200.0f, 0},     {116.0f, 200.0f, 10},    {115.9f, 231.9f, 1},
        {90.0f, 190.0f, 0},      // west and south by less than a cell: column and row 0
        {60.0f, 240.0f, 2},      // far west: the border column
        {1000.0f, 1000.0f, 32},  // beyond the last cell: the corner
        {163.9f, 247.9f, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.getHeight(c.x, c.z), c.height) << c.x << " " << c.z;
    EXPECT_EQ(map.getHeightAboveGround(math::Vec3(140.0f, 60.0f, 200.0f)), 40.0f);

    AerialHeightMap forty = mapOf(1, 1, 16.0f, 0.0f, 0.0f, 40);
    EXPECT_EQ(forty.getHeightAboveGround(math::Vec3(5.0f, 100.0f, 5.0f)), 60.0f);
}

// The batched lookup gives, point for point, the cell getHeight gives: at
// cell edges and just short of them, beyond the grid, for -0, infinities,
// NaN and values past the int range, and over many points of an uneven
// grid; without a grid 9999 for each.
TEST(AerialHeightMap, BatchedLookupAgreesWithTheSingleLookup)
{
    AerialHeightMap none;
    const float two[2] = {1.0f, 2.0f};
    float out[2] = {0.0f, 0.0f};
    none.getHeights(two, two, 2, out);
    EXPECT_EQ(out[0], 9999.0f);
    EXPECT_EQ(out[1], 9999.0f);

    // 37 x 23 cells of 3.7 m from (-50.3, 12.5), every cell its own height.
    AerialHeightMap map = mapOf(37, 23, 3.7f, -50.3f, 12.5f, 0);
    std::vector<std::uint8_t> bytes;
    map.write(bytes);
    for (std::size_t i = 0; i < 37u * 23u; ++i) {
        bytes[20 + 2 * i] = static_cast<std::uint8_t>(i);
        bytes[21 + 2 * i] = static_cast<std::uint8_t>(i >> 8);
    }
    std::string error;
    ASSERT_TRUE(map.read(bytes.data(), bytes.size(), error)) << error;

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> axis = {-0.0f, 0.0f, -inf, inf, nan, 3e9f, -3e9f, 1e30f, -1e30f};
    for (int cell = -2; cell <= 40; ++cell)
        for (const float origin : {-50.3f, 12.5f}) {
            const float edge = origin + 3.7f * static_cast<float>(cell);
            axis.push_back(edge);
            axis.push_back(std::nextafter(edge, -inf));
            axis.push_back(std::nextafter(edge, inf));
        }
    std::vector<float> xs, zs;
    for (float x : axis)
        for (float z : axis) {
            xs.push_back(x);
            zs.push_back(z);
        }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-200.0f, 250.0f);
    for (int i = 0; i < 20000; ++i) {
        xs.push_back(spread(random));
        zs.push_back(spread(random));
    }
    std::vector<float> heights(xs.size(), -1.0f);
    map.getHeights(xs.data(), zs.data(), static_cast<int>(xs.size()), heights.data());
    for (std::size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(heights[i], map.getHeight(xs[i], zs[i])) << xs[i] << " " << zs[i];
}

TEST(AerialHeightMap, CellValuesSaturate)
{
    EXPECT_EQ(AerialHeightMap::toCellValue(-9999.0f), 0);
    EXPECT_EQ(AerialHeightMap::toCellValue(-0.5f), 0);
    EXPECT_EQ(AerialHeightMap::toCellValue(41.9f), 41);
    EXPECT_EQ(AerialHeightMap::toCellValue(70000.0f), 65535);
    EXPECT_EQ(AerialHeightMap::toCellValue(std::nanf("")), 0);
}

TEST(AerialHeightMap, BuildSamplesTerrainAndBoxes)
{
    ScriptedLevel level;
    // A box over part of cell (1, 0) and a lower one under the terrain.
    level.boxes.push_back({-10.0f, 17.0f, -8.5f, 18.0f, 55.0f});
    level.boxes.push_back({0.0f, 16.0f, 32.0f, 64.0f, 5.0f});
    AerialHeightMap map;
    EXPECT_FALSE(map.build(level, 0));
    EXPECT_FALSE(map.hasGrid());
    ASSERT_TRUE(map.build(level, 4));
    ASSERT_EQ(map.getWidth(), 4);
    ASSERT_EQ(map.getHeight(), 3);
    EXPECT_EQ(level.rays, 4 * 3 * 16);
    EXPECT_EQ(map.getOriginX(), -32.0f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The highest sample is the last column's centre: 3.5 steps of 4 m.
            float expected = std::trunc(10.0f + (static_cast<float>(c) * 16.0f + 14.0f) * 0.25f);
            // Cell (1, 0) has samples at x -14, -10, -6, -2 and z 18, 22 ..:
            // the one at (-10, 18) hits the 55 m box.
            if (c == 1 && r == 0)
                expected = 55.0f;
            EXPECT_EQ(map.getHeight(-32.0f + 16.0f * c + 1.0f, 16.0f + 16.0f * r + 1.0f), expected) << c << " " << r;
        }
    }
    // 2050 m along x in 16 m cells: 128 columns.
    level.sizeX = 2050;
    ASSERT_TRUE(map.build(level, 1));
    EXPECT_EQ(map.getWidth(), 128);
    // A grid above 4096 cells a side is refused, the map kept.
    level.sizeX = 16 * 4097;
    EXPECT_FALSE(map.build(level, 1));
    EXPECT_EQ(map.getWidth(), 128);
}

// The grid tests/AI/botmind/height_map_model.py computes for the level with
// n samples per cell side: width, height and the cells row by row.
std::vector<int> modelGrid(const ScriptedLevel& level, int n)
{
    std::ostringstream json;
    json << "{\"sizeX\": " << level.sizeX << ", \"sizeZ\": " << level.sizeZ << ", \"originX\": " << level.originX
         << ", \"originZ\": " << level.originZ << ", \"cellSize\": 16.0, \"samples\": " << n
         << ", \"terrain\": [10.0, 0.25], \"boxes\": [";
    json.precision(9);
    for (std::size_t i = 0; i < level.boxes.size(); ++i) {
        const ScriptedLevel::Box& b = level.boxes[i];
        json << (i ? ", " : "") << "[" << b.minX << ", " << b.minZ << ", " << b.maxX << ", " << b.maxZ << ", " << b.top
             << "]";
    }
    json << "]}";
    const std::string input = "height-model-" + std::to_string(::getpid()) + ".json";
    std::ofstream(input) << json.str();
    const std::string command =
        std::string("python3 ") + QV_SOURCE_ROOT + "/tests/AI/botmind/height_map_model.py < " + input;
    std::vector<int> grid;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        int value = 0;
        while (std::fscanf(pipe, "%d", &value) == 1)
            grid.push_back(value);
        ::pclose(pipe);
    }
    std::remove(input.c_str());
    return grid;
}

TEST(AerialHeightMap, BuildAgreesWithAModelOfTheSampling)
{
    ScriptedLevel twoBoxes;
    twoBoxes.boxes = {{-10.0f, 17.0f, -8.5f, 18.0f, 55.0f}, {0.0f, 16.0f, 32.0f, 64.0f, 5.0f}};
    // Off-grid origin and size, boxes over several cells, one between
    // samples, one below the terrain, one tall and thin on a sample line.
    ScriptedLevel many;
    many.sizeX = 100;
    many.sizeZ = 70;
    many.originX = -100;
    many.originZ = -37;
    many.boxes = {{-90.0f, -30.0f, -60.0f, 0.0f, 40.5f}, {-59.5f, -20.0f, -58.5f, -19.0f, 300.0f},
                  {-40.0f, -37.0f, 0.0f, 33.0f, 3.0f}, {-44.0f, -25.0f, -44.0f, 20.0f, 70000.0f},
                  {-20.0f, 10.0f, -10.0f, 20.0f, 27.9f}};
    struct Case {
        const char* name;
        const ScriptedLevel* level;
        int samples;
    } cases[] = {{"two boxes, 4 samples", &twoBoxes, 4}, {"many, 3 samples", &many, 3},
                 {"many, 1 sample", &many, 1}, {"many, 5 samples", &many, 5}};
    for (const Case& c : cases) {
        ScriptedLevel level = *c.level;
        AerialHeightMap map;
        ASSERT_TRUE(map.build(level, c.samples)) << c.name;
        const std::vector<int> model = modelGrid(level, c.samples);
        ASSERT_EQ(model.size(), 2u + map.getHeights().size()) << c.name;
        EXPECT_EQ(model[0], map.getWidth()) << c.name;
        EXPECT_EQ(model[1], map.getHeight()) << c.name;
        for (std::size_t i = 0; i < map.getHeights().size(); ++i)
            EXPECT_EQ(map.getHeights()[i], model[2 + i]) << c.name << " cell " << i;
    }
}

TEST(AerialHeightMap, FaultyFilesLeaveTheGridInPlace)
{
    AerialHeightMap big = mapOf(512, 512, 8.0f, -2048.0f, -2048.0f, 77);
    std::vector<std::uint8_t> bigBytes;
    big.write(bigBytes);
    AerialHeightMap map = mapOf(64, 64, 16.0f, 0.0f, 0.0f, 3);
    std::string error;
    // A larger grid replaces a smaller one whole.
    ASSERT_TRUE(map.read(bigBytes.data(), bigBytes.size(), error)) << error;
    EXPECT_EQ(map.getWidth(), 512);
    EXPECT_EQ(map.getHeights().size(), 512u * 512u);
    EXPECT_EQ(map.getHeight(2000.0f, 2000.0f), 77.0f);

    auto withField = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> b(bigBytes.begin(), bigBytes.begin() + 20 + 2 * 16);
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    const std::uint32_t nan = 0x7fc00000u;
    std::vector<std::vector<std::uint8_t>> faulty = {
        std::vector<std::uint8_t>(bigBytes.begin(), bigBytes.end() - 1), // cut short
        std::vector<std::uint8_t>(bigBytes.begin(), bigBytes.begin() + 19), // header cut
        withField(4, 4097), withField(4, 0xffffffffu), withField(0, nan), withField(0, 0), withField(12, nan),
    };
    std::vector<std::uint8_t> longer = bigBytes;
    longer.push_back(0);
    faulty.push_back(longer);
    for (std::size_t i = 0; i < faulty.size(); ++i) {
        EXPECT_FALSE(map.read(faulty[i].data(), faulty[i].size(), error)) << i;
        EXPECT_EQ(map.getWidth(), 512) << i;
        EXPECT_EQ(map.getCellSize(), 8.0f) << i;
        EXPECT_EQ(map.getHeight(2000.0f, 2000.0f), 77.0f) << i;
    }
}

} // namespace
} // namespace ai
