// AI objects on the real server program with the test AI library: a test
// client plays a soldier in team 1; at the library's shutdown its trace
// tells how many knowledge records the level's AI objects announced per
// side and that every record they created was released before the library
// went. Once a second the library makes an AI player for every player and
// traces what it answers: the client's index, team, life, kit and the
// Armament slots its soldier's weapons take.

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
