// AI objects on the real server program with the test AI library: a test
// client plays a soldier in team 1; at the library's shutdown its trace
// tells how many knowledge records the level's AI objects announced per
// side and that every record they created was released before the library
// went. And the level's terrain and geometry as the library receives them
// once the level is prepared. Once a second the library makes an AI player
// for every player and traces what it answers: the client's index, team,
// life, kit and the Armament slots its soldier's weapons take.

#include "../../AI/Support/SurfaceCheck.h"
#include "ServerJoinFixture.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ServerAIObjectsTest : public ServerJoinTest {
protected:
    ServerAIObjectsTest()
        : m_trace(fs::temp_directory_path() / ("qv_ai_objects_" + std::to_string(getpid()) + ".trace"))
    {
        fs::remove(m_trace);
        setenv("QVTEST_BOTMIND_TRACE", m_trace.c_str(), 1);
        m_extraServerArguments = {"+botmind", "qvtest_botmind.dll"};
    }
    ~ServerAIObjectsTest() override
    {
        unsetenv("QVTEST_BOTMIND_TRACE");
        std::error_code ignored;
        fs::remove(m_trace, ignored);
    }

    fs::path m_trace;
};

TEST_F(ServerAIObjectsTest, TheLevelsAIObjectsReleaseEveryRecordBeforeTheLibraryGoes)
{
    auto client = startClient("soldier.txt", {"--type", "5", "--level", "--team", "1", "--spawn"}, 20.0);
    const std::string played = waitForText(out("soldier.txt"), "\nplayer [0-9]+ entered [0-9]+\n", 40);
    ASSERT_NE(played.find(" entered "), std::string::npos) << played;
    quit();

    std::ifstream in(m_trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string aiObjects, records;
    for (const std::string& line : lines) {
        if (line.rfind("aiobjects ", 0) == 0)
            aiObjects = line;
        if (line.rfind("records ", 0) == 0)
            records = line;
    }
    ASSERT_FALSE(aiObjects.empty()) << ::testing::PrintToString(lines);
    RecordProperty("aiobjects", aiObjects);
    RecordProperty("records", records);
    std::istringstream announced(aiObjects.substr(10));
    int side0 = -1, side1 = -1, side2 = -1;
    announced >> side0 >> side1 >> side2;
    // The sample level's vehicles that name AI templates are known to both
    // sides as they are made.
    EXPECT_GE(side1, 1) << aiObjects;
    EXPECT_GE(side2, 1) << aiObjects;
    std::istringstream counts(records.substr(8));
    int created = -1, released = -2;
    counts >> created >> released;
    EXPECT_GT(created, 0) << records;
    EXPECT_EQ(created, released) << records;
}

class ServerAITerrainTest : public ServerAIObjectsTest {
protected:
    ServerAITerrainTest() : m_surface(fs::temp_directory_path() / ("qv_ai_terrain_" + std::to_string(getpid()) + ".gts"))
    {
        fs::remove(m_surface);
        setenv("QVTEST_BOTMIND_GTS", m_surface.c_str(), 1);
    }
    ~ServerAITerrainTest() override
    {
        unsetenv("QVTEST_BOTMIND_GTS");
        std::error_code ignored;
        fs::remove(m_surface, ignored);
    }

    fs::path m_surface;
};

// The sample level's heightmap (9 x 9 samples, cells of 32) arrives as 81
// vertices, 208 edges and 128 triangles, written as a triangulated surface
// whose every edge and face is sound.
TEST_F(ServerAITerrainTest, TheLevelsTerrainReachesTheLibraryAsATriangulatedSurface)
{
    waitForText(out("server.txt"), "Loaded 100%", 40);
    const std::string traced = waitForText(m_trace, "\ngeometry [0-9]+ [0-9]+ [0-9]+ [0-9]+\n", 30);
    quit();
    std::string terrain, geometry;
    std::istringstream lines(traced);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("terrain ", 0) == 0)
            terrain = line;
        if (line.rfind("geometry ", 0) == 0)
            geometry = line;
    }
    ASSERT_EQ(terrain, "terrain 81 208 128") << traced;
    ASSERT_FALSE(geometry.empty()) << traced;
    RecordProperty("geometry", geometry);
    // The level's static objects with collision geometry and its ladder.
    std::istringstream counts(geometry.substr(9));
    int statics = -1, destroyables = -1, ladders = -1, walkable = -1;
    counts >> statics >> destroyables >> ladders >> walkable;
    EXPECT_GE(statics, 1) << geometry;
    EXPECT_GE(ladders, 1) << geometry;

    std::ifstream in(m_surface);
    std::size_t nv = 0, ne = 0, nf = 0;
    ASSERT_TRUE(in >> nv >> ne >> nf);
    EXPECT_EQ(nv, 81u);
    EXPECT_EQ(ne, 208u);
    EXPECT_EQ(nf, 128u);
    ai::AITerrainVertices vertices(nv);
    ai::AITerrainEdges edges(ne);
    ai::AITerrainTriangles faces;
    for (math::Vec3& v : vertices) {
        ASSERT_TRUE(in >> v.x >> v.y >> v.z);
        EXPECT_GE(v.x, -128.0f);
        EXPECT_LE(v.x, 128.0f);
        EXPECT_GE(v.y, 0.0f);
        EXPECT_LE(v.y, 25.5f);
    }
    // The file numbers from 1.
    for (ai::AITerrainEdge& e : edges) {
        ASSERT_TRUE(in >> e.first >> e.second);
        --e.first;
        --e.second;
    }
    for (std::size_t i = 0; i < nf; ++i) {
        ai::AITerrainTriangle t;
        ASSERT_TRUE(in >> t.edges[0] >> t.edges[1] >> t.edges[2]);
        for (int& e : t.edges)
            --e;
        faces.push_back(t);
    }
    std::string rest;
    EXPECT_FALSE(in >> rest) << rest;
    EXPECT_EQ(ai::test::surfaceFault(vertices, edges, faces), "");
}

TEST_F(ServerAIObjectsTest, AnAIPlayerMadeByIndexAnswersTheClientsTeamKitAndRifleSlot)
{
    auto client = startClient("soldier.txt", {"--type", "5", "--level", "--team", "1", "--spawn"}, 30.0);
    const std::string played = waitForText(out("soldier.txt"), "\nplayer [0-9]+ entered [0-9]+\n", 40);
    std::smatch entered;
    ASSERT_TRUE(std::regex_search(played, entered, std::regex("\nplayer ([0-9]+) entered [0-9]+\n"))) << played;
    const std::string index = entered[1];
    // The line of the living player: once a second, so within a few.
    const std::string traced = waitForText(m_trace, "\naiplayer " + index + " 1 1 [^\n]*\n", 20);
    quit();
    std::smatch line;
    ASSERT_TRUE(std::regex_search(traced, line, std::regex("\naiplayer " + index + " 1 1 ([^ \n]+)((?: [0-9])*)\n")))
        << traced;
    const std::string whole = line[0].str();
    RecordProperty("aiplayer", whole.substr(1, whole.size() - 2));
    // The level gives team 1 its assault kit as kit 0.
    EXPECT_EQ(line[1].str(), "nw_assault_kit") << line[0];
    // The rifle (item 2, selected by PIWeaponSelect2 and fired by PIFire)
    // takes slot 1.
    std::istringstream slots(line[2].str());
    std::vector<int> occupied;
    for (int slot = 0; slots >> slot;)
        occupied.push_back(slot);
    EXPECT_NE(std::find(occupied.begin(), occupied.end(), 1), occupied.end()) << line[0];
}

} // namespace
