// The mine manager over two small maps: pending mines placed once settled,
// the forward probe and random tries, counted marks shared by overlapping
// mines, unknown ids and the update interval.

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/Main/MineManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace ai {
namespace {

using test::cellMesh;
using test::graphOfTree;
using test::makeTree;
using test::TestServices;

class MineWorld final : public MineManagerServices {
public:
    bool isMineReady(int mineId) override { return !notReady.count(mineId); }
    double now() override { return clock; }
    std::uint32_t nextRandom() override { return randoms.empty() ? 0u : randoms[next++ % randoms.size()]; }
    int mapOfSet(int set) override { return set; }

    std::set<int> notReady;
    double clock = 0.0;
    std::vector<std::uint32_t> randoms;
    std::size_t next = 0;
};

struct MineFixture {
    MineFixture() : manager(&services), mines(&world, &manager)
    {
        // 20 x 20 unit cells on both maps, the left 5 columns left out.
        std::vector<std::vector<int>> cells(20, std::vector<int>(20, 0));
        for (auto& row : cells)
            for (int c = 0; c < 5; ++c)
                row[c] = -1;
        for (const char* name : {"Infantry", "Tracked"}) {
            manager.createMap(name);
            manager.getActiveMap()->getQuadTreeManager().addIsland(makeTree(0, cellMesh(cells), 8, 1, 1), nullptr);
            mines.initMap(manager.getActiveMap()->getIndex(), 1);
        }
    }
    static math::Mat4 at(float x, float z, const math::Vec3& forward = math::Vec3(0, 0, 1))
    {
        math::Mat4 m;
        const math::Vec3 right(forward.z, 0, -forward.x);
        m.setRow(0, right);
        m.setRow(1, math::Vec3(0, 1, 0));
        m.setRow(2, forward);
        m.setRow(3, math::Vec3(x, 0, z));
        return m;
    }
    int materialAt(int map, float x, float z)
    {
        int material = -1;
        manager.getMaterialAt(math::Vec3(x, 0, z), map, test::kInfantry, material);
        return material;
    }
    void settle()
    {
        world.clock += 1.0;
        mines.update();
    }

    TestServices services;
    PathFindingManager manager;
    MineWorld world;
    MineManager mines;
};

TEST(MineManager, OverlappingCircularMinesShareCountedMarks)
{
    MineFixture f;
    f.mines.addMine(1, 10, MineFixture::at(10.5f, 10.5f), 3.0f);
    f.mines.addMine(1, 11, MineFixture::at(13.5f, 10.5f), 3.0f);
    f.mines.addMine(1, 11, MineFixture::at(3.5f, 3.5f), 3.0f); // reported twice: the first report holds
    EXPECT_EQ(f.mines.getPendingCount(), 2);
    EXPECT_EQ(f.materialAt(1, 12.5f, 10.5f), 1); // not before it settles
    f.settle();
    // Marked on map 1 first and on map 0 again.
    for (int map : {0, 1}) {
        EXPECT_EQ(f.materialAt(map, 10.5f, 10.5f), 7);
        EXPECT_EQ(f.materialAt(map, 12.5f, 10.5f), 7); // covered by both
        EXPECT_EQ(f.materialAt(map, 10.5f, 17.5f), 1);
    }
    const std::size_t both = f.mines.getMarkedPolygons(1, 0).size();
    f.mines.removeMine(10);
    for (int map : {0, 1}) {
        EXPECT_EQ(f.materialAt(map, 12.5f, 10.5f), 7) << map; // still under mine 11
        EXPECT_EQ(f.materialAt(map, 9.5f, 10.5f), 1) << map;  // only mine 10's: its own material back
    }
    EXPECT_LT(f.mines.getMarkedPolygons(1, 0).size(), both);
    f.mines.removeMine(11);
    f.mines.removeMine(99); // unknown: nothing
    EXPECT_TRUE(f.mines.getMarkedPolygons(0, 0).empty());
    EXPECT_TRUE(f.mines.getMarkedPolygons(1, 0).empty());
    EXPECT_EQ(f.materialAt(0, 12.5f, 10.5f), 1);
    EXPECT_TRUE(f.mines.getMarkedPolygons(5, 0).empty());
}

TEST(MineManager, FallbackPointsLocationsAndTheUpdateInterval)
{
    MineFixture f;
    int area = 0, polygon = 0;
    // Unknown id.
    EXPECT_EQ(f.mines.getMineLocation(5, area, polygon), math::Vec3());
    EXPECT_EQ(area, -1);
    EXPECT_EQ(polygon, -1);

    // A directional mine 2.5 m short of the mesh, facing it: placed at i = 3.
    f.mines.addMine(0, 1, MineFixture::at(2.5f, 10.5f, math::Vec3(1, 0, 0)), 7.5f);
    // A directional mine facing away: kept pending.
    f.mines.addMine(0, 2, MineFixture::at(2.5f, 12.5f, math::Vec3(-1, 0, 0)), 7.5f);
    f.world.notReady.insert(3);
    f.mines.addMine(0, 3, MineFixture::at(12.5f, 12.5f), 7.5f);
    f.settle();
    ASSERT_TRUE(f.mines.isPlaced(1));
    EXPECT_EQ(f.mines.getMineLocation(1, area, polygon), math::Vec3(5.5f, 0, 10.5f));
    EXPECT_EQ(area, 0);
    EXPECT_FALSE(f.mines.isPlaced(2));
    EXPECT_FALSE(f.mines.isPlaced(3));
    EXPECT_EQ(f.mines.getPendingCount(), 2);
    // The wedge ahead of mine 1 is marked on map 0 only.
    EXPECT_EQ(f.materialAt(0, 8.5f, 10.5f), 7);
    EXPECT_EQ(f.materialAt(1, 8.5f, 10.5f), 1);

    // Within 0.5 s nothing is placed; after it the settled mine is.
    f.world.notReady.clear();
    f.world.clock += 0.4;
    f.mines.update();
    EXPECT_FALSE(f.mines.isPlaced(3));
    f.world.clock += 0.2;
    f.mines.update();
    EXPECT_TRUE(f.mines.isPlaced(3));
    // reset: the next update runs at once.
    f.mines.removeMine(3);
    f.mines.addMine(0, 4, MineFixture::at(14.5f, 14.5f), 7.5f);
    f.mines.reset();
    f.mines.update();
    EXPECT_TRUE(f.mines.isPlaced(4));
}

TEST(MineManager, RandomTriesLieBetweenTwoMetresAndTheRadius)
{
    struct Case {
        float radius;
        std::uint32_t u2;
        float distance;
    } cases[] = {{2.0f, 0x80000000u, 2.0f}, {2.0f, 0xFFFFFFFFu, 2.0f}, {9.0f, 0u, 2.0f}, {9.0f, 0x80000000u, 5.5f}};
    for (const Case& c : cases) {
        MineFixture f;
        // Angle 90 degrees (u1 = 2^30): the tries go along +x from a mine
        // just off the mesh's left edge.
        f.world.randoms = {0x40000000u, c.u2};
        f.mines.addMine(1, 1, MineFixture::at(4.0f, 10.5f), c.radius);
        f.settle();
        int area = -1, polygon = -1;
        const math::Vec3 found = f.mines.getMineLocation(1, area, polygon);
        ASSERT_TRUE(f.mines.isPlaced(1)) << c.radius;
        EXPECT_NEAR(found.x - 4.0f, c.distance, 1e-3f) << c.radius << " " << c.u2;
        EXPECT_NEAR(found.z, 10.5f, 1e-3f);
    }
}

TEST(MineManager, PendingMinesAreBoundedPerSet)
{
    MineFixture f;
    f.world.notReady = {};
    for (int id = 0; id < 70; ++id)
        f.mines.addMine(1, id, MineFixture::at(-50.0f, -50.0f), 9.0f); // never on the mesh
    for (int id = 100; id < 110; ++id)
        f.mines.addMine(0, id, MineFixture::at(10.5f, 10.5f), 7.5f);
    EXPECT_EQ(f.mines.getPendingCount(), 64 + 10);
    f.settle();
    EXPECT_EQ(f.mines.getPendingCount(), 64); // the off-mesh ones wait
    const float nan = std::nanf("");
    f.mines.addMine(0, 200, MineFixture::at(nan, 1.0f), 7.5f);
    f.mines.addMine(0, 201, MineFixture::at(10.5f, 10.5f), nan);
    EXPECT_EQ(f.mines.getPendingCount(), 64);
}

} // namespace
} // namespace ai
