// The game's events reach the AI on the real server program: the co-op
// layout runs the test AI library in full, a test client joins team 1,
// spawns, gets into its team's carrier and out again, and is kicked. The
// library's trace holds each call of its event courier and each event of
// the AI channel the game posted.

#include "ServerJoinFixture.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

class ServerAIEventsTest : public ServerJoinTest {
protected:
    ServerAIEventsTest()
        : m_trace(fs::temp_directory_path() / ("qv_ai_events_" + std::to_string(getpid()) + ".trace"))
    {
        fs::remove(m_trace);
        setenv("QVTEST_BOTMIND_TRACE", m_trace.c_str(), 1);
        setenv("QVTEST_BOTMIND_EVENTS", "1", 1);
        m_extraServerArguments = {"+botmind", "qvtest_botmind.dll"};
    }
    ~ServerAIEventsTest() override
    {
        unsetenv("QVTEST_BOTMIND_TRACE");
        unsetenv("QVTEST_BOTMIND_EVENTS");
        std::error_code ignored;
        fs::remove(m_trace, ignored);
    }
    // The co-op layout first, team 1 spawning by its carrier.
    void prepareServerMod() override
    {
        const fs::path maps = mod() / "Settings" / "maplist.con";
        std::string text = readFile(maps);
        const std::string coop = "maplist.append \"sample_flats\" \"gpm_coop\" 16\n";
        const std::size_t at = text.find(coop);
        ASSERT_NE(at, std::string::npos) << text;
        text.erase(at, coop.size());
        std::ofstream(maps, std::ios::trunc) << coop << text;
        const fs::path layout =
            mod() / "Levels" / "sample_flats" / "GameModes" / "gpm_coop" / "16" / "GamePlayObjects.con";
        std::string objects = readFile(layout);
        const std::string spawn = "Object.create sample_spawn_team1\nObject.absolutePosition -40/0/5\n";
        const std::size_t spawnAt = objects.find(spawn);
        ASSERT_NE(spawnAt, std::string::npos);
        objects.replace(spawnAt, spawn.size(), "Object.create sample_spawn_team1\nObject.absolutePosition -40/0/-17\n");
        std::ofstream(layout, std::ios::trunc) << objects;
    }
    int localIndex(const std::string& file)
    {
        const std::regex local("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n");
        const std::string text = waitForText(out(file), "\nplayer [0-9]+ created \"[^\"]*\" team [0-9]+ local\n", 40);
        std::smatch found;
        return std::regex_search(text, found, local) ? std::stoi(found[1]) : -1;
    }
    std::vector<std::string> trace() const
    {
        std::ifstream in(m_trace);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::ptrdiff_t find(const std::vector<std::string>& lines, const std::string& line)
    {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : it - lines.begin();
    }
    static bool hasPrefix(const std::vector<std::string>& lines, const std::string& prefix)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    fs::path m_trace;
};

TEST_F(ServerAIEventsTest, ThePlayersJoinSideSpawnVehicleAndKickReachTheAI)
{
    auto ann = startClient(
        "ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--enter", "--move-forward", "3", "--commands"}, 60.0,
        true);
    const int index = localIndex("ann.txt");
    ASSERT_GE(index, 0) << readFile(out("ann.txt"));
    const std::string me = std::to_string(index);
    waitForText(out("ann.txt"), "(\nplayer " + me + " entered [0-9]+\n[^]*){2}", 40);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ann->type("press use\n");
    const std::string left = "\nplayer " + me + " left the vehicle\n";
    EXPECT_NE(waitForText(out("ann.txt"), left, 10).find(left), std::string::npos) << readFile(out("ann.txt"));
    server->type("admin.kickPlayer " + me + "\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    quit();

    const std::vector<std::string> lines = trace();
    std::string all = "\n";
    for (const std::string& line : lines)
        all += line + "\n";
    RecordProperty("trace_lines", static_cast<int>(lines.size()));
    // The load: the library's names first, the strategic objects once the
    // resources are loaded.
    const std::ptrdiff_t names = std::find_if(lines.begin(), lines.end(),
                                              [](const std::string& l) { return l.rfind("names ", 0) == 0; }) -
                                 lines.begin();
    const std::ptrdiff_t ready = find(lines, "courier onStrategicObjectsReady");
    EXPECT_GE(ready, 0) << all;
    EXPECT_LT(names, ready) << all;
    EXPECT_GE(find(lines, "courier onPlayerJoined 0"), 0) << all;
    EXPECT_GE(find(lines, "courier onPlayerChangedSide 1 " + me), 0) << all;
    EXPECT_GE(find(lines, "courier onPlayerSpawned " + me), 0) << all;
    EXPECT_GE(find(lines, "courier onFillUpBots"), 0) << all;
    // The kit set-up of the spawned soldier.
    EXPECT_GE(find(lines, "event 5"), 0) << all;
    // Into the carrier and out again: events 1 to 3, the courier's rows of
    // 1 and 3.
    for (const char* event : {"event 1", "event 2", "event 3"})
        EXPECT_GE(find(lines, event), 0) << event << all << readFile(out("ann.txt")).substr(0, 3000);
    EXPECT_TRUE(hasPrefix(lines, "courier onPlayerKilled " + me + " ")) << all;
    EXPECT_TRUE(hasPrefix(lines, "courier onPlayerEnteredBotVehicle ")) << all;
    EXPECT_GE(find(lines, "courier onPlayerLeft " + me), 0) << all;
}

} // namespace
