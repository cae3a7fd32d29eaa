#include "MeshFixtures.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "Core/ByteStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace physics;
using physics::test::loadFixture;
using physics::test::loadMesh;
using physics::test::meshFixtures;

namespace {

class CollisionMeshFile : public ::testing::Test {
protected:
    void SetUp() override { meshFixtures(); }
    static std::vector<int> types(const CollisionMeshTemplate& t, int sub = 0)
    {
        const SubGeometry& s = t.getSubGeometry(sub);
        return std::vector<int>(s.types, s.types + kCollisionLodTypes);
    }
    static std::vector<bool> slots(const CollisionMeshTemplate& t, int sub = 0)
    {
        std::vector<bool> out;
        for (const auto& lod : t.getSubGeometry(sub).lods)
            out.push_back(lod != nullptr);
        return out;
    }
    iotest::ManagerFixture files;
};

TEST_F(CollisionMeshFile, SlotsAndTypeTablesOfEveryVersion)
{
    struct Case {
        const char* name;
        std::vector<bool> slots;
        std::vector<int> types;
    } cases[] = {
        {"v6", {true, true}, {0, 1, 1, 1, -1, -1}},
        {"v7", {true}, {0, -1, -1, -1, -1, -1}},
        {"v8_four", {true, true, true, false}, {0, 1, 2, 2, -1, -1}},
        {"v9_types02", {true, false, true}, {0, -1, 2, 2, -1, -1}},
        {"v9_types13", {false, true}, {-1, 1, 1, 1, -1, -1}},
    };
    for (const Case& c : cases) {
        bool taken = false;
        CollisionGeometries g = loadFixture(c.name, &taken);
        ASSERT_TRUE(taken) << c.name;
        ASSERT_TRUE(g[0]->isLoaded()) << c.name;
        EXPECT_EQ(slots(*g[0]), c.slots) << c.name;
        EXPECT_EQ(types(*g[0]), c.types) << c.name;
    }
    CollisionGeometries four = loadFixture("v8_four");
    EXPECT_TRUE(four[0]->sharesLod(0, 2, 0, 3));
    EXPECT_FALSE(four[0]->sharesLod(0, 1, 0, 2));
    EXPECT_EQ(four[0]->getLod(0, 1)->faceTree, nullptr) << "tree flag '0'";
    EXPECT_NE(four[0]->getLod(0, 0)->faceTree, nullptr);
}

TEST_F(CollisionMeshFile, VertexMaterialsAreReadFromVersion7AndDerivedBefore)
{
    CollisionGeometries v7 = loadFixture("v7");
    EXPECT_EQ(v7[0]->getLod(0, 0)->vertexMaterials, (std::vector<std::uint16_t>{11, 12, 13, 14}));
    // Faces (0,1,2) material 3 then (0,2,3) material 9: a later face wins.
    CollisionGeometries v6 = loadFixture("v6");
    EXPECT_EQ(v6[0]->getLod(0, 0)->vertexMaterials, (std::vector<std::uint16_t>{9, 3, 9, 9}));
    EXPECT_EQ(v6[0]->getVertexMaterial(0, 1, 1), 3);
}

TEST_F(CollisionMeshFile, OldFilesLoadWithOneReport)
{
    iotest::LogCapture log;
    CollisionGeometries v7 = loadFixture("v7");
    EXPECT_TRUE(v7[0]->isLoaded());
    EXPECT_EQ(log.count("has an old collision mesh"), 1);
    EXPECT_EQ(v7[0]->getLod(0, 0)->faceTree, nullptr);
}

TEST_F(CollisionMeshFile, DamagedFilesAreRefusedNamingFileAndField)
{
    struct Case {
        const char* name;
        const char* field;
    } cases[] = {
        {"v10_truncated", ""},
        {"bad_faceindex", "face vertex index"},
        {"bad_nodechild", "face tree node child"},
        {"bad_leaf", "face tree leaf"},
        {"bad_count", "face count"},
        {"v9_badorder", "collision LOD type order"},
        {"v9_badtype", "collision LOD type"},
        {"v10_adjcount", "adjacency count"},
    };
    for (const Case& c : cases) {
        iotest::LogCapture log;
        bool taken = true;
        CollisionGeometries g = loadFixture(c.name, &taken);
        EXPECT_FALSE(taken) << c.name;
        ASSERT_EQ(g.size(), 1u) << c.name;
        EXPECT_FALSE(g[0]->isLoaded()) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_NE(log.lines()[0].find(std::string(c.name) + ".collisionMesh"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.field), std::string::npos) << log.lines()[0];
    }
}

TEST_F(CollisionMeshFile, BadAdjacencyBecomesNoNeighbourWithOneReport)
{
    iotest::LogCapture log;
    CollisionGeometries g = loadFixture("v10_badadj");
    ASSERT_TRUE(g[0]->isLoaded());
    EXPECT_EQ(log.count("bad face adjacency"), 1);
    std::uint16_t n[3];
    ASSERT_TRUE(g[0]->getFaceNeighbours(0, 0, 0, n));
    EXPECT_EQ(n[1], kNoNeighbour); // index 2 of two faces
    ASSERT_TRUE(g[0]->getFaceNeighbours(0, 0, 1, n));
    EXPECT_EQ(n[1], kNoNeighbour); // 70000
    // The shared edge (0, 2) of the two faces.
    EXPECT_EQ(n[0], 0);
}

TEST_F(CollisionMeshFile, Version10LodWithoutTreeHasNoAdjacency)
{
    CollisionGeometries g = loadFixture("v10_random");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0]->getSubGeometryCount(), 2);
    const CollisionLod* noTree = g[0]->getLod(0, 1);
    ASSERT_NE(noTree, nullptr);
    EXPECT_EQ(noTree->faceTree, nullptr);
    std::uint16_t n[3];
    EXPECT_FALSE(g[0]->getFaceNeighbours(0, 1, 0, n));
    EXPECT_TRUE(g[0]->getFaceNeighbours(0, 0, 0, n));
    EXPECT_EQ(g[0]->getFaceCount(0, 0), 600);
}

TEST_F(CollisionMeshFile, GeometriesWithoutLodsAtTheEnd)
{
    EXPECT_EQ(loadFixture("trailing").size(), 1u);
    EXPECT_EQ(loadFixture("allempty").size(), 3u);
    // No geometry has a LOD in its first sub-geometry: it is dropped from all.
    CollisionGeometries g = loadFixture("firstempty");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0]->getSubGeometryCount(), 1);
    EXPECT_TRUE(g[0]->hasCollisionLod(0, 0));
    EXPECT_TRUE(g[1]->hasCollisionLod(0, 0));
}

TEST_F(CollisionMeshFile, MissingFileStaysUnloadedWithoutReport)
{
    iotest::LogCapture log;
    bool taken = true;
    CollisionGeometries g = loadFixture("nothing_here", &taken);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(g[0]->isLoaded());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CollisionMeshFile, SameMeshFromFolderAndZip)
{
    CollisionGeometries loose = loadFixture("v10_random");
    files->setMountingAllowed(true);
    ASSERT_NE(files->mountArchive(meshFixtures() + "meshes.zip", "zipped", true), nullptr);
    files->setMountingAllowed(false);
    bool taken = false;
    CollisionGeometries zipped = loadMesh("zipped/Meshes/", "v10_random", &taken);
    ASSERT_TRUE(taken);
    ASSERT_EQ(zipped.size(), loose.size());
    for (std::size_t i = 0; i < loose.size(); ++i) {
        core::ByteWriter a, b;
        ASSERT_TRUE(loose[i]->save(a));
        ASSERT_TRUE(zipped[i]->save(b));
        EXPECT_EQ(a.data(), b.data()) << "geometry " << i;
    }
}

TEST_F(CollisionMeshFile, AnEntryDeclaringAHugeSizeIsReadToItsRealEnd)
{
    // 62 bytes in the archive that declare 1 GiB: nothing of that size is
    // allocated, and the short data is refused as damaged.
    const std::string zip = std::filesystem::path(iotest::fixtures("declared")).filename().string() + "/declared.zip";
    files->setMountingAllowed(true);
    ASSERT_NE(files->mountArchive(zip, "declared", true), nullptr);
    files->setMountingAllowed(false);
    iotest::LogCapture log;
    iotest::PeakMemory peak;
    bool taken = true;
    CollisionGeometries g = loadMesh("declared/", "lie", &taken);
    EXPECT_LT(peak.growth(), std::size_t{64} << 20);
    EXPECT_FALSE(taken);
    EXPECT_EQ(log.count("Collision mesh file declared/lie.collisionMesh is damaged"), 1) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(files->unmountArchive(zip));
}

TEST_F(CollisionMeshFile, Version8WriterReadsBack)
{
    CollisionGeometries g = loadFixture("v9_types02");
    core::ByteWriter out;
    out.i32(0);
    out.i32(8);
    out.i32(1);
    ASSERT_TRUE(g[0]->save(out));
    CollisionGeometries copy;
    copy.push_back(std::make_unique<CollisionMeshTemplate>("x/", "copy"));
    ASSERT_TRUE(readCollisionMeshFile("copy", reinterpret_cast<const std::uint8_t*>(out.data().data()),
                                      out.data().size(), copy));
    // Slots keep their positions; the empty slot reads back as a LOD without faces.
    EXPECT_EQ(copy[0]->getFaceCount(0, 0), 2);
    EXPECT_EQ(copy[0]->getFaceCount(0, 2), 2);
    EXPECT_EQ(copy[0]->getFaceCount(0, 1), 0);
    EXPECT_NE(copy[0]->getLod(0, 2)->faceTree, nullptr);
    core::ByteWriter again;
    ASSERT_TRUE(copy[0]->save(again));
    CollisionMeshTemplate unloaded("x/", "none");
    core::ByteWriter nothing;
    EXPECT_FALSE(unloaded.save(nothing));
}

TEST(CollisionMeshTemplateTest, SoldierMeshAndAccessors)
{
    CollisionMeshTemplate soldier("", "Soldier_CollisionMesh");
    core::ByteReader none(nullptr, 0);
    bool hasLods = false;
    std::string error;
    ASSERT_TRUE(soldier.load(none, false, hasLods, error));
    EXPECT_TRUE(hasLods);
    EXPECT_TRUE(soldier.isLoaded());
    for (int type = 0; type < 4; ++type)
        EXPECT_TRUE(soldier.hasCollisionLod(0, type));
    EXPECT_FALSE(soldier.hasCollisionLod(0, 4));
    // A missing level has no extent (the projectile level keeps its minimum radius).
    EXPECT_EQ(soldier.getRadius(0, 4), 0.3f);
    EXPECT_EQ(soldier.getRadius(3, 1), 0.0f);
    EXPECT_EQ(soldier.getBoundingBox(0, 4).getMax(), Vec3());
    EXPECT_EQ(soldier.getVertexCount(0, 4), 0);
    EXPECT_EQ(soldier.getFaceCount(0, 4), 0);
    EXPECT_EQ(soldier.getSteepEdgeCount(0, 4), 0);
    EXPECT_EQ(soldier.getVertexMaterial(0, 4, 0), 0);
    EXPECT_EQ(soldier.getVertexCount(0, 0), 17);
    EXPECT_EQ(soldier.getFaceCount(0, 0), 30);
    EXPECT_EQ(soldier.getFaces(0, 0)[29].v[0], 15);
    EXPECT_EQ(soldier.getFaces(0, 0)[0].material, 24);
    EXPECT_EQ(soldier.getLod(0, 0)->faceTree, nullptr);
    Vec3 min, max;
    ASSERT_TRUE(soldier.getBounds(min, max));
    EXPECT_EQ(min, Vec3(-0.4f, -1, -0.4f));
    EXPECT_EQ(max, Vec3(0.4f, 0.8f, 0.4f));
    EXPECT_NEAR(soldier.getFirstRadius(), std::sqrt(0.16f + 1 + 0.16f), 1e-5f);

    CollisionMeshTemplate empty("", "empty");
    EXPECT_EQ(empty.getFirstRadius(), 0.0f);
    EXPECT_FALSE(empty.getBounds(min, max));
}

TEST(CollisionMeshTemplateTest, SteepEdgesAndRadiusOfType4)
{
    // Type 1 LOD: a 45-degree ramp, a 20-degree ramp and a degenerate face.
    core::ByteWriter w;
    auto face = [&](int a, int b, int c) {
        w.u16(static_cast<std::uint16_t>(a));
        w.u16(static_cast<std::uint16_t>(b));
        w.u16(static_cast<std::uint16_t>(c));
        w.u16(0);
    };
    const float t20 = std::tan(20.0f * 3.14159265f / 180.0f);
    const Vec3 verts[] = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 0),       // 45 degrees
                          Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, t20, 0),     // 20 degrees
                          Vec3(0, 0, 0), Vec3(0, 0, 0.00001f), Vec3(0, 1, 0)}; // degenerate
    w.i32(1);           // sub-geometries
    w.i32(2);           // LODs
    for (int lod = 0; lod < 2; ++lod) {
        w.i32(lod == 0 ? 1 : 4); // types 1 and 4
        w.i32(lod == 0 ? 3 : 0);
        if (lod == 0) {
            face(0, 1, 2);
            face(3, 4, 5);
            face(6, 7, 8);
        }
        w.i32(lod == 0 ? 9 : 0);
        if (lod == 0)
            for (const Vec3& v : verts)
                w.vec3(v);
        if (lod == 0)
            for (int i = 0; i < 9; ++i)
                w.u16(0);
        for (int i = 0; i < 6; ++i)
            w.f32(lod == 0 ? (i < 3 ? 0.0f : 1.0f) : 0.0f);
        w.u8('0');
    }
    CollisionGeometries g;
    g.push_back(std::make_unique<CollisionMeshTemplate>("x/", "ramps"));
    const std::string bytes = std::string("\0\0\0\0\x0a\0\0\0\x01\0\0\0", 12) + w.data();
    ASSERT_TRUE(readCollisionMeshFile("ramps", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), g));
    EXPECT_EQ(g[0]->getSteepEdgeCount(0, 1), 6);
    const std::uint16_t* e = g[0]->getSteepEdges(0, 1);
    EXPECT_EQ(std::vector<std::uint16_t>(e, e + 6), (std::vector<std::uint16_t>{0, 1, 1, 2, 2, 0}));
    EXPECT_FLOAT_EQ(g[0]->getRadius(0, 4), 0.3f);
    EXPECT_FLOAT_EQ(g[0]->getRadius(0, 1), std::sqrt(3.0f));
}

} // namespace
