// Bots on the real server program: the test AI library makes two bots
// through the game effector once the co-op round is played. A client joined
// over 127.0.0.1 hears of both players and sees their soldiers spawn by
// their teams' bases; the server lists them as bots; the next level takes
// them away before the library shuts down and makes two new ones.

#include "ServerJoinFixture.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

class ServerBotsTest : public ServerJoinTest {
protected:
    ServerBotsTest()
        : m_trace(fs::temp_directory_path() / ("qv_ai_bots_" + std::to_string(getpid()) + ".trace")),
          m_suppressions(fs::temp_directory_path() / ("qv_ai_bots_" + std::to_string(getpid()) + ".supp"))
    {
        fs::remove(m_trace);
        setenv("QVTEST_BOTMIND_TRACE", m_trace.c_str(), 1);
        setenv("QVTEST_BOTMIND_BOTS", "2", 1);
        m_extraServerArguments = {"+botmind", "qvtest_botmind.dll"};
        // The embedded interpreter keeps its own blocks to the end; the leak
        // checker of the Sanitize build leaves them out, and only them.
        std::ofstream(m_suppressions) << "leak:libpython3.11.so\n";
        setenv("LSAN_OPTIONS", ("suppressions=" + m_suppressions.string()).c_str(), 1);
    }
    ~ServerBotsTest() override
    {
        unsetenv("QVTEST_BOTMIND_TRACE");
        unsetenv("QVTEST_BOTMIND_BOTS");
        unsetenv("LSAN_OPTIONS");
        std::error_code ignored;
        fs::remove(m_trace, ignored);
        fs::remove(m_suppressions, ignored);
    }
    // The co-op layout first.
    void prepareServerMod() override
    {
        const fs::path maps = mod() / "Settings" / "maplist.con";
        std::string text = readFile(maps);
        const std::string coop = "maplist.append \"sample_flats\" \"gpm_coop\" 16\n";
        const std::size_t at = text.find(coop);
        ASSERT_NE(at, std::string::npos) << text;
        text.erase(at, coop.size());
        std::ofstream(maps, std::ios::trunc) << coop << text;
    }
    std::string traceText() const { return "\n" + readFile(m_trace); }
    // Waits until the trace holds at least n lines starting with the prefix.
    std::string waitForTrace(const std::string& prefix, int n, int seconds) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string text;
        while (std::chrono::steady_clock::now() < end) {
            text = readFile(m_trace);
            if (joinTestCountLines(text, prefix) >= n)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "\n" + text;
    }
    struct Bot {
        int index;
        int team;
        std::string name;
    };
    static std::vector<Bot> bots(const std::string& trace)
    {
        std::vector<Bot> out;
        const std::regex line("\nbot ([0-9]+) ([0-9]+) ([^\n]+)");
        for (auto it = std::sregex_iterator(trace.begin(), trace.end(), line); it != std::sregex_iterator(); ++it)
            out.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3]});
        return out;
    }

    fs::path m_trace;
    fs::path m_suppressions;
};

TEST_F(ServerBotsTest, TwoBotsJoinSpawnByTheirBasesAndGoWithTheLevel)
{
    std::string trace = waitForTrace("bot ", 2, 60);
    std::vector<Bot> made = bots(trace);
    ASSERT_EQ(made.size(), 2u) << trace << readFile(out("server.txt"));
    // From 254 down, on both sides (team balancing), the settings' name.
    EXPECT_EQ(made[0].index, 254);
    EXPECT_EQ(made[1].index, 253);
    EXPECT_NE(made[0].team, made[1].team);
    for (const Bot& bot : made) {
        EXPECT_TRUE(bot.team == 1 || bot.team == 2) << bot.team;
        EXPECT_EQ(bot.name.rfind("TestBot", 0), 0u) << bot.name;
    }

    auto client = startClient("ann.txt", {"--name", "Ann"}, 90.0);
    for (const Bot& bot : made) {
        const std::string created =
            "\nplayer " + std::to_string(bot.index) + " created \"" + bot.name + "\" team [12] remote\n";
        const std::string text = waitForText(out("ann.txt"), created, 30);
        EXPECT_TRUE(std::regex_search(text, std::regex(created))) << created << "\n" << text;
    }
    // Their soldiers: each bot enters a soldier made by its own side's
    // spawn points (team 1 at x = -40 .. -48, team 2 at 40 .. 48), and the
    // soldier's ghost reaches the client.
    for (const Bot& bot : made) {
        SCOPED_TRACE(bot.index);
        const std::string entered = "\nplayer " + std::to_string(bot.index) + " entered ([0-9]+)\n";
        std::string text = waitForText(out("ann.txt"), entered, 40);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, std::regex(entered))) << text;
        const std::string soldier = found[1];
        const std::regex createdAt("\nobject " + soldier + " created template [0-9]+ team [0-9]+ at (-?[0-9.]+) ");
        ASSERT_TRUE(std::regex_search(text, found, createdAt)) << text;
        const float x = std::stof(found[1]);
        if (bot.team == 1)
            EXPECT_TRUE(x < -30.0f && x > -60.0f) << x;
        else
            EXPECT_TRUE(x > 30.0f && x < 60.0f) << x;
        const std::string ghost = "\nghost " + soldier + " (full|update) ";
        EXPECT_TRUE(std::regex_search(waitForText(out("ann.txt"), ghost, 10), std::regex(ghost))) << ghost;
    }

    server->type("admin.listPlayers\n");
    for (const Bot& bot : made) {
        const std::string listed = "Id:" + std::to_string(bot.index) + " - " + bot.name + " is remote [^\n]* is an AI bot.";
        const std::string log = waitForText(out("server.txt"), listed, 10);
        EXPECT_TRUE(std::regex_search(log, std::regex(listed))) << listed << "\n" << log;
    }

    // The next level: the bots are destroyed before the library shuts down,
    // and the new level's library makes two more.
    server->type("admin.runNextLevel\n");
    trace = waitForTrace("bot ", 4, 90);
    EXPECT_NE(trace.find("\nleft 0\n"), std::string::npos) << trace;
    EXPECT_EQ(bots(trace).size(), 4u) << trace;
    const std::string gone = "\nplayer 254 removed\n";
    EXPECT_NE(waitForText(out("ann.txt"), gone, 10).find(gone), std::string::npos);
    client.reset();
    quit();
}

} // namespace

namespace {

// Whole levels with bots: three co-op rounds with two bots each and a
// joined client, a level whose library fails to load (the third load), the
// client gone before a change to sample_ridge, and quit while that level
// runs. Every level's library releases the knowledge records it made, the
// bots are gone before it shuts down, no AI player outlives its player, and
// the program ends cleanly (in the Sanitize build: without a leak or a use
// after free).
class ServerBotLevelsTest : public ServerBotsTest {
protected:
    ServerBotLevelsTest() { setenv("QVTEST_BOTMIND_FAIL", "init@3", 1); }
    ~ServerBotLevelsTest() override { unsetenv("QVTEST_BOTMIND_FAIL"); }
    int count(const std::string& prefix) const { return joinTestCountLines(readFile(m_trace), prefix); }
    void runLevel(const std::string& level)
    {
        const int loads = count("initDll ");
        server->type("admin.runLevel " + level + "\n");
        waitForTrace("initDll ", loads + 1, 120);
    }
};

TEST_F(ServerBotLevelsTest, LevelsComeAndGoWithoutLeavingAnythingBehind)
{
    // Round 1: the bots, then the client.
    waitForTrace("bot ", 2, 90);
    auto client = startClient("ann.txt", {"--name", "Ann", "--team", "1"}, 600.0);
    ASSERT_NE(waitForText(out("ann.txt"), "\nplayer 253 created", 60).find("\nplayer 253 created"), std::string::npos);
    // Round 2.
    runLevel("sample_flats gpm_coop 16");
    waitForTrace("bot ", 4, 120);
    EXPECT_EQ(count("bot "), 4);
    // The third load fails: a level without AI and without bots.
    runLevel("sample_flats gpm_coop 16");
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_EQ(count("bot "), 4);
    // Round 3 with bots again.
    runLevel("sample_flats gpm_coop 16");
    waitForTrace("bot ", 6, 120);
    EXPECT_EQ(count("bot "), 6);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The client leaves; then another level, and quit while it runs.
    client.reset();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    runLevel("sample_ridge gpm_cq 32");
    waitForTrace("bot ", 8, 120);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    server->type("quit\n");
    const int exitCode = server->waitExit(std::chrono::seconds(120));

    const std::string trace = traceText();
    const std::string output = readFile(out("server.txt"));
    EXPECT_EQ(exitCode, 0) << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(output.find("Sanitizer"), 8000);
    std::string summary;
    for (const char* prefix : {"initDll", "init ", "bot ", "left", "aitable", "records", "shutdown", "deinitDll"})
        summary += std::string(prefix) + "=" + std::to_string(count(prefix)) + " ";
    // Five loads, four of which initialise; four levels with two bots each.
    EXPECT_EQ(count("initDll "), 5) << summary;
    EXPECT_EQ(count("init "), 4) << summary;
    EXPECT_EQ(count("bot "), 8) << summary;
    EXPECT_EQ(count("shutdown"), 4) << summary;
    EXPECT_EQ(count("deinitDll"), 5) << summary;
    // Every shutdown finds no bot of its own left and every record released.
    EXPECT_EQ(count("left 0\n"), 4) << trace;
    EXPECT_EQ(count("left "), 4) << trace;
    const std::regex records("\nrecords ([0-9]+) ([0-9]+)\n");
    int recordLines = 0;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), records); it != std::sregex_iterator(); ++it) {
        ++recordLines;
        EXPECT_EQ((*it)[1], (*it)[2]) << it->str();
    }
    EXPECT_EQ(recordLines, 4) << summary;
    // At each init every AI player of the game's table has its player.
    const std::regex table("\naitable ([0-9]+) ([0-9]+)\n");
    int tables = 0;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), table); it != std::sregex_iterator(); ++it) {
        ++tables;
        EXPECT_EQ((*it)[2], "0") << it->str();
    }
    EXPECT_EQ(tables, 4) << summary;
}

} // namespace
