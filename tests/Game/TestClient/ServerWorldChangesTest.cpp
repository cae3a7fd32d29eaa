// What players change in the world, on the real server program with test
// client programs over UDP on 127.0.0.1: a commander's supply drop comes
// down from the height the level script set above the point he named and
// is taken away once it has lain for the level's time; a destroyable
// object that one client's player hurts with a grenade loses hit points on
// another client's copy.

#include "ServerJoinFixture.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One "copy ID at X Y Z yaw W received X Y Z" line of the test client:
// where its copy stands and the newest position the server sent.
struct WorldCopyLine {
    float at[3] = {};
    bool hasReceived = false;
    float received[3] = {};
};

std::vector<WorldCopyLine> worldCopyLines(const std::string& text, const std::string& id)
{
    const std::regex pattern("\ncopy " + id + " at (\\S+) (\\S+) (\\S+) yaw \\S+(?: received (\\S+) (\\S+) (\\S+))?(?=\n)");
    std::vector<WorldCopyLine> lines;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        WorldCopyLine line;
        for (int i = 0; i < 3; ++i)
            line.at[i] = std::stof((*it)[1 + i]);
        line.hasReceived = (*it)[4].matched;
        if (line.hasReceived)
            for (int i = 0; i < 3; ++i)
                line.received[i] = std::stof((*it)[4 + i]);
        lines.push_back(line);
    }
    return lines;
}

// The three little-endian floats of a 12-byte payload printed in hex.
bool payloadPosition(const std::string& hex, float (&position)[3])
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 2 <= hex.size(); at += 3)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    if (bytes.size() != 12)
        return false;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<std::uint32_t>(bytes[4 * i + b]) << (8 * b);
        position[i] = std::bit_cast<float>(bits);
    }
    return true;
}

class ServerWorldChangesTest : public ServerJoinTest {
protected:
    // The client's own player index from its "created ... local" line.
    std::string localIndex(const std::string& file)
    {
        const std::regex local("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n");
        const std::string text = waitForText(out(file), "\nplayer [0-9]+ created \"[^\"]*\" team [0-9]+ local\n", 40);
        std::smatch m;
        return std::regex_search(text, m, local) ? std::string(m[1]) : std::string();
    }
};

// The level script sets a supply drop height of 60 and a time to live of 6
// seconds. Ann takes her team's command and asks for a drop at 25/35 (open
// flat ground): her client hears where it comes down, its copy of the
// crate starts 60 above the ground there and falls, and the crate is taken
// away about six seconds after it landed. No line of the level script was
// refused.
class ServerSupplyDropTest : public ServerWorldChangesTest {
protected:
    void prepareServerMod() override
    {
        std::ofstream(mod() / "Levels" / "sample_flats" / "Init.con", std::ios::app)
            << "\nGameLogic.supplyDropHeight 60\nGameLogic.supplyDropNumSecsToLive 6\n";
    }
};

TEST_F(ServerSupplyDropTest, ACommandersDropFallsFromTheSetHeightAndLeavesAfterItsTime)
{
    auto ann = startClient("ann.txt", {"--name", "Ann", "--type", "5", "--level", "--team", "1", "--spawn", "--commands"},
                           90.0, true);
    const std::string index = localIndex("ann.txt");
    ASSERT_FALSE(index.empty()) << readFile(out("ann.txt"));
    const std::string spawned = "\npost 6/9 " + index + "\n";
    ASSERT_NE(waitForText(out("ann.txt"), spawned, 30).find(spawned), std::string::npos) << readFile(out("ann.txt"));
    ann->type("commander\n");
    const std::string offered = "\npost 2/35 ";
    ASSERT_NE(waitForText(out("ann.txt"), offered, 30).find(offered), std::string::npos) << readFile(out("ann.txt"));
    ann->type("accept\n");
    ASSERT_NE(waitForText(out("ann.txt"), " CommanderEvent", 20).find(" CommanderEvent"), std::string::npos)
        << readFile(out("ann.txt"));
    // The command takes effect on the server before the client hears of it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ann->type("supply 25 35\n");

    // Her team hears where the crate comes down (HUD notice 83).
    std::string text = waitForText(out("ann.txt"), "channel 2 id 83 payload( [0-9a-f]{2}){12}\n", 20);
    std::smatch notice;
    ASSERT_TRUE(std::regex_search(text, notice, std::regex("channel 2 id 83 payload ((?:[0-9a-f]{2} ?){12})\n")))
        << text;
    float noticed[3] = {};
    ASSERT_TRUE(payloadPosition(notice[1], noticed)) << notice[1];
    EXPECT_FLOAT_EQ(noticed[0], 25.0f);
    EXPECT_FLOAT_EQ(noticed[2], 35.0f);
    // The height above the flat ground there (which lies below 2).
    EXPECT_GE(noticed[1], 60.0f);
    EXPECT_LT(noticed[1], 62.0f);

    // The crate is created there and copied on her client.
    const std::string created = "\nobject ([0-9]+) created template [0-9]+ team 0 at 25\\.0000 (\\S+) 35\\.0000\n"
                                "object copy \\1\n";
    text = waitForText(out("ann.txt"), created, 10);
    std::smatch crate;
    ASSERT_TRUE(std::regex_search(text, crate, std::regex(created))) << text;
    const std::string id = crate[1];
    EXPECT_NEAR(std::stof(crate[2]), noticed[1], 0.001f);

    // It falls: the heights its ghost brings go down from the drop height
    // to the ground.
    const std::string removed = "\nobject " + id + " removed";
    std::vector<WorldCopyLine> fall;
    std::chrono::steady_clock::time_point landed{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < end) {
        text = readFile(out("ann.txt"));
        fall.clear();
        for (const WorldCopyLine& line : worldCopyLines(text, id))
            if (line.hasReceived)
                fall.push_back(line);
        if (landed == std::chrono::steady_clock::time_point{} && !fall.empty() && fall.back().received[1] < 3.0f)
            landed = std::chrono::steady_clock::now();
        if (text.find(removed) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto gone = std::chrono::steady_clock::now();
    ASSERT_GE(fall.size(), 5u) << text;
    EXPECT_GT(fall.front().received[1], noticed[1] - 10.0f) << "first seen near the drop height\n" << text;
    for (std::size_t i = 1; i < fall.size() && fall[i - 1].received[1] >= 3.0f; ++i)
        EXPECT_LE(fall[i].received[1], fall[i - 1].received[1]) << "never rises on its way down\n" << text;
    EXPECT_LT(fall.back().received[1], 3.0f) << "on the ground\n" << text;
    for (const WorldCopyLine& line : fall) {
        EXPECT_NEAR(line.received[0], 25.0f, 0.5f) << text;
        EXPECT_NEAR(line.received[2], 35.0f, 0.5f) << text;
    }

    // Taken away after its six seconds on the ground.
    ASSERT_NE(text.find(removed), std::string::npos) << text;
    ASSERT_NE(landed, std::chrono::steady_clock::time_point{}) << text;
    const double lay = std::chrono::duration<double>(gone - landed).count();
    EXPECT_GT(lay, 4.5) << text;
    EXPECT_LT(lay, 12.0) << text;

    const std::string logs = readFile(out("server.txt")) + serverLog();
    EXPECT_EQ(logs.find("nknown object or method"), std::string::npos) << logs;
    quit();
}

// The sample shed (a destroyable object of 200 hit points) stands 21 m in
// front of team 2's spawn point, a few metres past where a grenade thrown
// straight ahead comes to rest. Bob of team 2 throws one its way;
// Ann's client, which only watches, sees the hit points of its copy fall
// when the grenade goes off beside it (her client runs no damage: the
// value comes with the shed's network state).
class ServerDestroyableTest : public ServerWorldChangesTest {
protected:
    void prepareServerMod() override
    {
        for (const fs::path& folder : {mod(), clientMod()}) {
            const fs::path statics = folder / "Levels" / "sample_flats" / "StaticObjects.con";
            std::string text = readFile(statics);
            const std::string shed = "Object.create sample_shed\nObject.absolutePosition -20/0.5/-24\n";
            const std::size_t at = text.find(shed);
            if (at == std::string::npos) {
                ADD_FAILURE() << "no shed in " << statics;
                return;
            }
            text.replace(at, shed.size(), "Object.create sample_shed\nObject.absolutePosition 40/0.5/26\n");
            std::ofstream(statics, std::ios::trunc) << text;
        }
    }
};

TEST_F(ServerDestroyableTest, AShedOnePlayersGrenadeHurtsLosesHitPointsOnAnotherClient)
{
    auto ann = startClient("ann.txt", {"--name", "Ann", "--input", "--type", "5", "--level"}, 90.0);
    const std::string created = "\nobject ([0-9]+) created template [0-9]+ team [0-9]+ at 40\\.0000 0\\.5000 26\\.0000\n"
                                "object copy \\1\n";
    std::string text = waitForText(out("ann.txt"), created, 40);
    ASSERT_TRUE(std::regex_search(text, std::regex(created))) << text;

    auto bob = startClient("bob.txt",
                           {"--bind", "127.0.0.3", "--name", "Bob", "--type", "5", "--team", "2", "--spawn", "--weapon",
                            "4", "--fire", "0.5"},
                           60.0);
    const std::string fired = waitForText(out("bob.txt"), "\nstopped firing at [0-9]+\n", 60);
    ASSERT_NE(fired.find("\nfiring at "), std::string::npos) << fired;
    // The grenade has gone off (three and a half seconds after the throw).
    std::this_thread::sleep_for(std::chrono::seconds(6));
    text = readFile(out("ann.txt"));
    // The shed the round made last (a round's start makes the level's
    // spawned objects afresh).
    std::string id;
    std::size_t since = 0;
    const std::regex shed(created);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), shed); it != std::sregex_iterator(); ++it) {
        id = (*it)[1];
        since = static_cast<std::size_t>(it->position(0));
    }
    ASSERT_FALSE(id.empty()) << text;
    const std::regex hitPoints("\nhitpoints " + id + " (-?[0-9]+)\n");
    std::vector<int> seen;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(since), text.end(), hitPoints);
         it != std::sregex_iterator(); ++it)
        seen.push_back(std::stoi((*it)[1]));
    ASSERT_GE(seen.size(), 2u) << text << "\n--- thrower\n" << fired;
    EXPECT_EQ(seen.front(), 200);
    EXPECT_LT(seen.back(), 200) << text;
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i], seen[i - 1]) << "only the blast changes it\n" << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

} // namespace
