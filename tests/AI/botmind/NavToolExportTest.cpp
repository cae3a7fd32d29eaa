// The export for the offline navigation-mesh generator: file names, the
// config.dat and CombatArea.dat texts, stale files of a larger export, and
// that the generator's own readers accept what the export writes.

#include "NavExportWorld.h"
#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/NavMeshExport.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "Tools/NavGen/NavGenerator.h"
#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"
#include "Tools/NavGen/GtsMesh.h"
#include "Tools/NavGen/NavGenConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file manager over a temporary folder for the duration of a test.
class NavExportFiles : public ::testing::Test {
protected:
    // Runs before each test. The folder name joins the process id and the test's name, for example
    // "navexport-", a pid, "-" and the name, so tests running side by side in different processes
    // never write into each other's exports.
    void SetUp() override
    {
        m_folder = fs::path("navexport-" + std::to_string(::getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        // The manager needs a reference of its own here, because the next line gives up the one
        // that creation returned.
        m_files->setFileSystem(disk);
        disk->release();
        // The export reaches files through this global, so the previous manager is kept here and
        // put back in TearDown.
        m_saved = io::g_fileManager;
        io::g_fileManager = m_files;
    }
    void TearDown() override
    {
        // Restored before the release, so the global never points at a manager this fixture has
        // let go.
        io::g_fileManager = m_saved;
        m_files->release();
        // A test that never created the folder is fine here: remove_all on a missing path removes
        // nothing and is no error.
        fs::remove_all(m_folder);
    }
    std::string meshFolder() const { return ai::gtsMeshFolder(m_folder.string()); }
    // Reads a whole file of the export. Binary mode keeps the line ends as written, so exact
    // comparisons hold. A missing file gives an empty string, not a failure, which is why the
    // tests compare contents.
    std::string text(const std::string& name) const
    {
        std::ifstream in(meshFolder() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return fs::exists(meshFolder() + name); }

    fs::path m_folder;
    io::IFileManager* m_files = nullptr;
    io::IFileManager* m_saved = nullptr;
};

} // namespace

namespace ai::test {
// A closed box mesh (outward faces) as the game's mesh builder makes one.
AIMeshRecord buildTestBox(const math::Vec3& lo, const math::Vec3& hi)
{
    AIMeshRecord mesh;
    // The corner number is three bits: bit 0 picks x, bit 1 picks y and bit 2 picks z. Corner 5
    // (binary 101) is therefore (hi.x, lo.y, hi.z). The face table below depends on this
    // numbering.
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back(math::Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
    // Two triangles for each side, in the order low y, high y, low x, high x, low z, high z. The
    // winding decides the outward direction: 0, 1, 5 walks along +x and then +z, whose cross
    // product is -y, out through the bottom. Swapping two corners would turn that face inward.
    const int faces[12][3] = {{0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2},
                              {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& f : faces) {
        // Triangles name edges, not vertices. Each face appends three edges of its own, so
        // neighbours share none and the box ends with 36. The second face starts at base 3 and
        // names edges 3, 4 and 5.
        const int base = static_cast<int>(mesh.edges.size());
        mesh.edges.push_back(AITerrainEdge{f[0], f[1]});
        mesh.edges.push_back(AITerrainEdge{f[1], f[2]});
        mesh.edges.push_back(AITerrainEdge{f[2], f[0]});
        mesh.triangles.push_back(AITerrainTriangle{{base, base + 1, base + 2}});
    }
    return mesh;
}
} // namespace ai::test

namespace {

// The smallest valid mesh: one level triangle at the given height, wound to face up, with its
// edges forming a closed ring. Every valid index is 0, 1 or 2, so one changed number is enough to
// break it.
ai::AIMeshRecord triangleMesh(float height)
{
    ai::AIMeshRecord mesh;
    mesh.vertices = {{0.0f, height, 0.0f}, {0.0f, height, 1.0f}, {1.0f, height, 0.0f}};
    mesh.edges = {{0, 1}, {1, 2}, {2, 0}};
    mesh.triangles.push_back(ai::AITerrainTriangle{{0, 1, 2}});
    return mesh;
}

// The two meshes differ only in height, 1 and 2, so a test can tell from a written file which of
// them it came from.
ai::AIGeometryRecord object(const std::string& name)
{
    ai::AIGeometryRecord record;
    record.templateName = name;
    record.meshes = {triangleMesh(1.0f), triangleMesh(2.0f)};
    return record;
}

// Infantry and vehicle values differ in every field, so a swap between the two would show in the
// text of config.dat.
ai::NavExportSettings settings()
{
    ai::NavExportSettings s;
    s.infantry = {0.785398163f, 0.5f, 1.8f, 0.35f};
    s.vehicle = {0.523598776f, 1.5f, 2.5f, 0.5f};
    s.maxWaterDepth = 0.5f;
    return s;
}

TEST_F(NavExportFiles, TheExportWritesNumberedMeshesAndATextTheGeneratorReads)
{
    ai::NavExportLevel level;
    // Twelve objects take the numbering past one digit. Only the last has a space and a tab in its
    // name, to show that both are written as underscores.
    for (int i = 0; i < 12; ++i)
        level.staticObjects.push_back(object(i == 11 ? "my house\t1" : "rock"));
    ai::AIDestroyableGeometry wall;
    wall.templateName = "wall";
    wall.initiallyWalkable = 1;
    wall.box = triangleMesh(0.5f);
    level.destructibles = {wall, wall};
    // The copies differ only in this flag: 1 is written as IW and 0 as INW.
    level.destructibles[1].initiallyWalkable = 0;
    level.waterMeshes = {triangleMesh(-1.0f)};
    level.ladders = {object("ladder")};
    // More digits than the text keeps: the expected line has six significant ones, 12.3457.
    level.waterLevel = 12.345678f;
    level.infantryKeyPoints = {{1.0f, 2.0f, 3.0f}};
    ASSERT_TRUE(ai::exportMeshes(meshFolder(), level, settings()));

    for (const char* name : {"Object00011.gts", "ObjectBB00011.gts", "ObjectDestr00001.gts",
                             "ObjectWaterMesh00000.gts", "Ladder00000.gts", "LaddertBB00000.gts"})
        EXPECT_TRUE(exists(name)) << name;
    const std::string config = text("config.dat");
    // Everything before the mesh list is compared as one string, which fixes the order of the
    // lines as well as their values.
    EXPECT_EQ(config.substr(0, config.find("NumberOfMeshes")),
              "MaxSlopeInfantry: 0.785398\nMaxSlopeVehicle: 0.523599\nRadiusInfantry: 0.5\nRadiusVehicle: 1.5\n"
              "HeadClearanceInfantry: 1.8\nHeadClearanceVehicle: 2.5\nAllowedThresholdHeightInfantry: 0.35\n"
              "AllowedThresholdHeightVehicle: 0.5\nMaxWaterDepth: 0.5\nWaterLevel: 12.3457\n"
              "Infantry_NumberOfKeyPoints: 1\n1 2 3\nVehicle_NumberOfKeyPoints: 0\n");
    // The newlines on both sides make the search match a whole line, not part of a longer one.
    EXPECT_NE(config.find("\nObject00011 my_house_1\n"), std::string::npos);
    EXPECT_NE(config.find("\nNumberOfDestructableMeshes: 2\nObjectDestr00000 IW\nObjectDestr00001 INW\n"),
              std::string::npos);
    // Without a combat area the file still holds a count of 0, and the reader below accepts that.
    EXPECT_EQ(text("CombatArea.dat"), "0\n");

    // The generator reads what the export wrote.
    navgen::NavGenConfig parsed;
    std::string error;
    ASSERT_TRUE(navgen::parseNavGenConfig(config, parsed, error)) << error;
    EXPECT_EQ(parsed.meshes.size(), 12u);
    EXPECT_EQ(parsed.meshes[11], "Object00011");
    EXPECT_EQ(parsed.destructibleMeshes.size(), 2u);
    EXPECT_EQ(parsed.ladders, std::vector<std::string>{"Ladder00000"});
    EXPECT_NEAR(parsed.infantry.maxSlope, 0.785398, 1e-6);
    // The ObjectBB file comes from the second mesh of the record, the one at height 2, so vertex 1
    // must read back as (0, 2, 1).
    const std::string bytes = text("ObjectBB00011.gts");
    navgen::GtsMesh mesh;
    ASSERT_TRUE(navgen::readGtsMesh(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), mesh, error))
        << error;
    ASSERT_EQ(mesh.triangles.size(), 1u);
    // The reader turns the triangle's three edges back into corners; the order 0, 1, 2 shows that
    // the winding survived.
    EXPECT_EQ(mesh.triangles[0], (std::array<std::int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(mesh.vertices[1], (std::array<double, 3>{0.0, 2.0, 1.0}));
    std::vector<std::array<double, 2>> area;
    EXPECT_TRUE(navgen::parseCombatArea(text("CombatArea.dat"), area, error));
}

TEST_F(NavExportFiles, AnExportRemovesTheStaleMeshesOfALargerOne)
{
    ai::NavExportLevel level;
    for (int i = 0; i < 5; ++i)
        level.ladders.push_back(object("ladder"));
    level.staticObjects = {object("a"), object("b")};
    level.waterMeshes = {triangleMesh(0.0f), triangleMesh(0.0f)};
    level.combatArea = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.5f}};
    ASSERT_TRUE(ai::exportMeshes(meshFolder(), level, settings()));
    // The second export goes to the same folder with three ladders, one static object and one
    // water mesh. Numbers from the new count upward are stale: ladders 3 and 4 and object 1, each
    // with its bounding file.
    level.ladders.resize(3);
    level.staticObjects.resize(1);
    level.waterMeshes.resize(1);
    ASSERT_TRUE(ai::exportMeshes(meshFolder(), level, settings()));
    for (const char* gone : {"Ladder00003.gts", "Ladder00004.gts", "LaddertBB00003.gts", "LaddertBB00004.gts",
                             "Object00001.gts", "ObjectBB00001.gts"})
        EXPECT_FALSE(exists(gone)) << gone;
    // ObjectWaterMesh00001 stays although the second export has a single water mesh: the removal
    // seen here covers ladders and static objects, not water.
    for (const char* kept : {"Ladder00002.gts", "LaddertBB00002.gts", "Object00000.gts", "ObjectWaterMesh00001.gts"})
        EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_EQ(text("CombatArea.dat"), "3\n0 0\n10 0\n10 10.5\n");
}

TEST_F(NavExportFiles, AMeshNamingElementsItDoesNotHaveIsNotWritten)
{
    ai::AIMeshRecord bad = triangleMesh(0.0f);
    // The mesh has vertices 0 to 2, so this edge names a vertex that does not exist.
    bad.edges[1].second = 7;
    EXPECT_FALSE(ai::writeGTSMesh(bad, meshFolder() + "Bad.gts"));
    ai::AIMeshRecord badFace = triangleMesh(0.0f);
    // The edges are 0 to 2, so 3 is the first index out of range. This covers the other kind of
    // reference, from triangle to edge.
    badFace.triangles.front().edges[2] = 3;
    EXPECT_FALSE(ai::writeGTSMesh(badFace, meshFolder() + "Bad.gts"));
    EXPECT_FALSE(exists("Bad.gts"));
    // Five digits are a minimum width, not a limit: a longer number is written in full.
    EXPECT_EQ(ai::gtsMeshName("Object", 123456), "Object123456");
}

// The whole road: the level through the game's interfaces, exported; the
// generator run on the export; the library's build of its output. The box
// object (a static object's mesh) keeps the mesh away from its ground.
TEST_F(NavExportFiles, AnExportedLevelIsGeneratedAndBuilt)
{
    ai::test::ExportEnvironment environment;
    ai::test::ExportTerrain terrain;
    ai::AIGeometryRecord box;
    box.templateName = "crate";
    // The box covers 8 to 12 in x and z, so its middle is the point (10, 10) probed at the end.
    // Both meshes of the record are the same box.
    box.meshes = {ai::test::buildTestBox(math::Vec3(8, 0, 8), math::Vec3(12, 3, 12)),
                  ai::test::buildTestBox(math::Vec3(8, 0, 8), math::Vec3(12, 3, 12))};
    environment.objects = {box};
    environment.outline = {{0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, 20.0f}};
    ASSERT_TRUE(ai::exportGTSMeshes(m_folder.string(), {math::Vec3(2.0f, 0.0f, 2.0f)}, environment, terrain,
                                    settings()));
    // No combat area rectangle: the whole terrain.
    EXPECT_EQ(terrain.clipAsked.maxX, 20.0f);
    EXPECT_TRUE(exists("Ground.gts") && exists("Object00000.gts") && exists("ObjectBB00000.gts"));
    EXPECT_EQ(text("CombatArea.dat"), "3\n0 0\n20 0\n20 20\n");
    EXPECT_NE(text("config.dat").find("WaterLevel: -50\nInfantry_NumberOfKeyPoints: 1\n2 0 2\n"), std::string::npos);

    // The generator works on the files just exported, so it must run after the export and before
    // buildFromGTS. All three take the level folder, and the map name "Infantry" must be the same
    // in both later steps.
    navgen::NavGenOptions options;
    options.levelFolder = m_folder.string();
    options.maps = {{"Infantry", navgen::MapKind::Infantry}};
    std::string error;
    ASSERT_TRUE(navgen::runNavGen(options, error)) << error;
    ai::QuadTreeManager manager;
    ai::test::StraightLineCosts costs;
    ASSERT_TRUE(manager.buildFromGTS(m_folder.string(), "Infantry", 8, 4, 0, nullptr, costs));
    ASSERT_EQ(manager.getTreeCount(), 1);
    const ai::NavQuadTree& tree = *manager.getTree(0);
    ai::MaterialCostTable table;
    int polygon = -1;
    // The first point is well clear of the box and must lie on a polygon. The next one is the
    // middle of the box, 2 units from its nearest sides, where none may be found.
    EXPECT_TRUE(tree.findPolygon(math::Vec3(3.0f, 0.5f, 15.0f), polygon, table, 2.0f));
    EXPECT_FALSE(tree.findPolygon(math::Vec3(10.0f, 0.5f, 10.0f), polygon, table, 2.0f));

    // A failing collection writes nothing.
    environment.collects = false;
    // The files of the first export must go first, or the old Ground.gts would make the last check
    // fail whatever this call did.
    std::filesystem::remove_all(m_folder);
    EXPECT_FALSE(ai::exportGTSMeshesWithinBoundary(m_folder.string(), {}, environment, terrain, settings(),
                                                   math::Vec2(0, 0), math::Vec2(5, 5)));
    EXPECT_FALSE(exists("Ground.gts"));
}

} // namespace
