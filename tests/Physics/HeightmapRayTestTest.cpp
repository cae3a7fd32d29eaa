#include "MeshFixtures.h"
#include "TerrainTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Physics/CollisionMesh.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectFlags.h"
#include "WorldTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics;
using physics::test::makeHeightmap;
using physics::test::OracleHit;
using physics::test::roughSamples;

namespace {

struct Segment {
    Vec3 start, end;
};

// Segments over the grid from above the terrain (top) to anywhere below
// it, long and short, steep and shallow. (Beyond the grid's edges the test
// extends the edge cells' planes, which the oracle does not.)
std::vector<Segment> segments(unsigned seed, float extent, float top, int count)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> xz(-extent * 0.9f, extent * 0.9f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Segment> out;
    for (int i = 0; i < count; ++i) {
        Vec3 s(xz(rng), top + 1.0f + 20.0f * unit(rng), xz(rng));
        Vec3 e;
        switch (i % 3) {
        case 0: e = Vec3(xz(rng), -5.0f + top * unit(rng), xz(rng)); break;                 // long
        case 1: e = s + Vec3(8 * unit(rng) - 4, -top * 1.2f * unit(rng), 8 * unit(rng) - 4); break; // steep
        default: e = Vec3(xz(rng), top * 0.6f * unit(rng), xz(rng)); break;                 // shallow
        }
        out.push_back({s, e});
    }
    return out;
}

// Ray tests of the heightmap against the brute-force oracle; returns the
// number of hits.
int agree(Heightmap& hm, const std::vector<Segment>& list, bool withWater, int* waterHits = nullptr)
{
    int hits = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Segment& s = list[i];
        OracleHit want;
        const bool expected = test::oracleRay(hm, s.start, s.end, withWater, want);
        Vec3 hit, normal;
        float depth = 0.0f;
        std::uint8_t material = 255;
        const bool got = hm.rayTestLocal(s.start, s.end, hit, depth, normal, material, withWater);
        EXPECT_EQ(got, expected) << "segment " << i;
        if (!got || !expected)
            continue;
        ++hits;
        EXPECT_NEAR(hit.x, want.position.x, 2e-2f) << "segment " << i;
        EXPECT_NEAR(hit.y, want.position.y, 2e-2f) << "segment " << i;
        EXPECT_NEAR(hit.z, want.position.z, 2e-2f) << "segment " << i;
        if (want.water) {
            EXPECT_EQ(material, 1) << "segment " << i;
            EXPECT_EQ(normal.y, 1.0f);
            if (waterHits)
                ++*waterHits;
        }
        // The end's signed distance from the plane hit.
        EXPECT_NEAR(depth, Vec3::dot(s.end - hit, normal), 2e-2f) << "segment " << i;
    }
    return hits;
}

TEST(HeightmapRayTest, AgreesWithTheTriangleOracleAt8And16Bits)
{
    const std::vector<std::uint32_t> v16 = roughSamples(65, 11, 60000);
    std::vector<std::uint32_t> v8(v16.size());
    std::vector<std::uint32_t> v16same(v16.size());
    for (std::size_t i = 0; i < v16.size(); ++i) {
        v8[i] = v16[i] >> 8;
        v16same[i] = v8[i]; // the 8-bit heights at 16 bits
    }
    HeightmapEditable* a = makeHeightmap(65, 16, Vec3(2, 0.002f, 2), v16);
    HeightmapEditable* b = makeHeightmap(65, 8, Vec3(2, 0.5f, 2), v8);
    HeightmapEditable* c = makeHeightmap(65, 16, Vec3(2, 0.5f, 2), v16same);
    const auto list = segments(5, 64.0f, 120.0f, 600);
    EXPECT_GT(agree(*a, list, false), 300);
    EXPECT_GT(agree(*b, list, false), 300);
    // Same heights at either width: the same hits.
    for (const Segment& s : list) {
        Vec3 h1, h2, n1, n2;
        float d1, d2;
        std::uint8_t m1, m2;
        const bool r1 = b->rayTestLocal(s.start, s.end, h1, d1, n1, m1, false);
        ASSERT_EQ(r1, c->rayTestLocal(s.start, s.end, h2, d2, n2, m2, false));
        if (r1) {
            EXPECT_NEAR(distance(h1, h2), 0.0f, 1e-3f);
        }
    }
    a->release();
    b->release();
    c->release();
}

TEST(HeightmapRayTest, EdgeCases)
{
    std::vector<std::uint32_t> v(17 * 17, 1000);
    HeightmapEditable* hm = makeHeightmap(17, 16, Vec3(1, 0.01f, 1), v); // flat at 10
    Vec3 hit, normal;
    float depth;
    std::uint8_t material;
    // Zero length.
    EXPECT_FALSE(hm->rayTestLocal(Vec3(1, 20, 1), Vec3(1, 20, 1), hit, depth, normal, material, false));
    // Vertical inside one cell.
    ASSERT_TRUE(hm->rayTestLocal(Vec3(1.3f, 20, 1.6f), Vec3(1.3f, 5, 1.6f), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.y, 10.0f, 1e-4f);
    EXPECT_NEAR(depth, -5.0f, 1e-4f);
    // Starting and ending below: the start lifted onto the surface.
    ASSERT_TRUE(hm->rayTestLocal(Vec3(0.2f, 3, 0.3f), Vec3(0.6f, 2, 0.4f), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.x, 0.2f, 1e-5f);
    EXPECT_NEAR(hit.y, 10.0f, 1e-4f);
    // Starting below and ending above: no hit.
    EXPECT_FALSE(hm->rayTestLocal(Vec3(0.2f, 3, 0.3f), Vec3(0.3f, 30, 0.3f), hit, depth, normal, material, false));
    // A hit beyond the grid's edge lands on the edge column.
    ASSERT_TRUE(hm->rayTestLocal(Vec3(20, 30, 0.5f), Vec3(12, 0, 0.5f), hit, depth, normal, material, false));
    EXPECT_FLOAT_EQ(hit.x, 8.0f);
    hm->release();
}

// A heightmap of side 65 (scale 2) with the water objects of the fixture
// meshes placed on it.
class WaterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        files->addSearchPath(iotest::workFolder() + "/" + test::terrainFixtures());
        world::g_objectManager = &*objects;
        pond = place("pond", Vec3(-40, 45, 8));
        hm = makeHeightmap(65, 16, Vec3(2, 0.001f, 2), roughSamples(65, 23, 60000));
        hm->setSeaWaterLevel(-5.0f);
    }
    void TearDown() override
    {
        hm->release();
        for (auto& p : placed) {
            p.first->release();
            p.second->release();
        }
        world::g_objectManager = nullptr;
        objects->shutdown();
    }

    world::IObject* place(const std::string& meshName, const Vec3& at)
    {
        geometries.push_back(test::loadMesh(test::terrainFixtures() + "Meshes/", meshName));
        EXPECT_TRUE(geometries.back()[0]->isLoaded());
        auto* t = new worldtest::TestTemplate(meshName);
        materials.materials.waterTemplates.insert(t);
        auto* object = new worldtest::CountingObject(t);
        object->updateFlags(world::OFHasCollision | world::OFIsRoot, 0);
        math::Mat4 m;
        m.setTranslation(at);
        object->setAbsoluteTransformation(m);
        auto* mesh = new CollisionMesh(geometries.back()[0].get(), nullptr);
        object->setExtension(world::kExtCollision, mesh);
        mesh->release();
        objects->objects.push_back(object);
        placed.push_back({object, t});
        return object;
    }

    iotest::ManagerFixture files;
    test::MaterialsScope materials;
    struct Objects {
        test::ListedObjects* m = new test::ListedObjects();
        ~Objects() { m->release(); }
        test::ListedObjects* operator->() { return m; }
        test::ListedObjects& operator*() { return *m; }
    } objects;
    std::vector<CollisionGeometries> geometries;
    std::vector<std::pair<world::IObject*, worldtest::TestTemplate*>> placed;
    world::IObject* pond = nullptr;
    HeightmapEditable* hm = nullptr;
};

TEST_F(WaterFixture, WaterObjectsBecomeTheWaterSurface)
{
    materials.materials.water = {50, 51};
    std::vector<world::IObject*> found;
    EXPECT_EQ(hm->getWaterHeight(0, 0), -5.0f);
    hm->simulateWater(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], pond);
    // The pond spans x -60 .. -20, z -12 .. 28.
    EXPECT_FLOAT_EQ(hm->getWaterHeight(-41, 9), 45.0f);
    EXPECT_FLOAT_EQ(hm->getWaterHeight(30, 9), -5.0f);
    const std::vector<float>& w = hm->getWaterHeights();
    ASSERT_EQ(w.size(), 32u * 32u);
    // Cells of the pond at the grid's left edge (column 0) spread into
    // column 0 and 1 only: nothing leaks to the right edge of the row above.
    for (int row = 0; row < 32; ++row)
        EXPECT_EQ(w[static_cast<std::size_t>(row) * 32 + 31], -5.0f) << row;
}

// A sea level set once the water is known (a console line after the level
// loaded) fills every cell no water object covers, as it would have at the
// search; the pond keeps its surface, and a level that is no number is
// refused.
TEST_F(WaterFixture, ALaterSeaLevelFillsTheCellsNoWaterObjectCovers)
{
    materials.materials.water = {50, 51};
    std::vector<world::IObject*> found;
    hm->simulateWater(found);
    ASSERT_FLOAT_EQ(hm->getWaterHeight(30, 9), -5.0f);
    const struct {
        float level;
        float open;
        float pond;
    } cases[] = {{12.0f, 12.0f, 45.0f}, {-30.0f, -30.0f, 45.0f}, {60.0f, 60.0f, 45.0f},
                 {std::nanf(""), 60.0f, 45.0f}, {INFINITY, 60.0f, 45.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        hm->setSeaWaterLevel(c.level);
        EXPECT_FLOAT_EQ(hm->getSeaWaterLevel(), c.open);
        EXPECT_FLOAT_EQ(hm->getWaterHeight(30, 9), c.open);
        EXPECT_FLOAT_EQ(hm->getWaterHeight(-41, 9), c.pond);
    }
    // The ray test finds the new sea surface.
    hm->setSeaWaterLevel(12.0f);
    Vec3 hit, normal;
    float depth;
    std::uint8_t material;
    ASSERT_TRUE(hm->rayTest(Vec3(30, 200, 9), Vec3(30.05f, -100, 9.1f), hit, depth, normal, material, true));
    EXPECT_NEAR(hit.y, std::max(12.0f, hm->getHeight(hit.x, hit.z)), 1e-2f);
}

TEST_F(WaterFixture, RayTestsAgreeWithTheOracleWithAndWithoutWater)
{
    materials.materials.water = {50, 51};
    std::vector<world::IObject*> found;
    hm->simulateWater(found);
    const auto list = segments(9, 64.0f, 120.0f, 600);
    int waterHits = 0;
    EXPECT_GT(agree(*hm, list, true, &waterHits), 150);
    EXPECT_GT(waterHits, 10);
    EXPECT_GT(agree(*hm, list, false), 150);
    // Through water and terrain in one cell: the water first.
    Vec3 hit, normal;
    float depth;
    std::uint8_t material;
    // A spot of the pond whose ground lies below its surface.
    float x = -58.0f;
    while (x < -22.0f && hm->getHeight(x, 9) > 40.0f)
        x += 0.5f;
    const float ground = hm->getHeight(x, 9);
    ASSERT_LT(ground, 40.0f);
    ASSERT_TRUE(hm->rayTest(Vec3(x, 60, 9), Vec3(x + 0.05f, ground - 1, 9.1f), hit, depth, normal, material, true));
    EXPECT_NEAR(hit.y, 45.0f, 1e-3f);
    EXPECT_EQ(material, 1);
    EXPECT_NEAR(depth, ground - 1 - 45.0f, 1e-3f);
    ASSERT_TRUE(hm->rayTest(Vec3(x, 60, 9), Vec3(x + 0.05f, ground - 1, 9.1f), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.y, hm->getHeight(hit.x, hit.z), 1e-3f);
}

TEST_F(WaterFixture, AProbeGoesOnBelowABridgeAndEachObjectIsListedOnce)
{
    materials.materials.water = {50, 51};
    world::IObject* bridge = place("bridge", Vec3(30, 20, -30));
    std::vector<world::IObject*> found;
    hm->simulateWater(found);
    hm->simulateWater(found); // a second run lists nothing twice
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::count(found.begin(), found.end(), bridge), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), pond), 1);
    // Under the deck (10 above the pond) the probe finds the pond's surface.
    EXPECT_FLOAT_EQ(hm->getWaterHeight(31, -29), 20.0f);
    // Without a water material nothing is water.
    materials.materials.water.clear();
    std::vector<world::IObject*> none;
    hm->simulateWater(none);
    EXPECT_TRUE(none.empty());
    EXPECT_FLOAT_EQ(hm->getWaterHeight(31, -29), -5.0f);
}

} // namespace

// A heightmap given a size and no height data (a level's flat ground
// names no file) reads height 0 everywhere; rays meet that same ground:
// a short step of a falling object going down through it hits, one
// staying above or starting below does not.
TEST(HeightmapRayTest, AHeightmapWithoutSamplesIsMetAtHeightZero)
{
    auto* hm = new HeightmapEditable();
    hm->setSize(9, 9);
    hm->setBitResolution(8);
    hm->setScale(Vec3(32, 0.1f, 32));
    Vec3 hit, normal;
    float depth = 0.0f;
    std::uint8_t material = 255;
    EXPECT_EQ(hm->getHeightLocal(Vec3(40, 5, 17)), 0.0f);
    ASSERT_TRUE(hm->rayTestLocal(Vec3(40, 0.28f, 16.7f), Vec3(40, -0.01f, 17.4f), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.y, 0.0f, 1e-6f);
    EXPECT_GT(hit.z, 16.7f);
    EXPECT_LT(hit.z, 17.4f);
    EXPECT_NEAR(depth, -0.01f, 1e-6f);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_FALSE(hm->rayTestLocal(Vec3(40, 2, 16), Vec3(41, 0.5f, 17), hit, depth, normal, material, false));
    EXPECT_FALSE(hm->rayTestLocal(Vec3(40, -1, 16), Vec3(41, -2, 17), hit, depth, normal, material, false));
    hm->release();
}
