// What a player does, on the real server program with test client programs
// over UDP on 127.0.0.1: a chat line reaches the other client; a suicide
// kills the player once, costs his team one ticket under the sample
// conquest mode and spawns him once again after the spawn time; the
// client program holds and releases the inputs it is told to; a player
// joins and leaves a squad; and a client that quits leaves at once.

#include "ServerJoinFixture.h"

#include <regex>
#include <string>
#include <thread>

namespace {

class ServerPlayerActionsTest : public ServerJoinTest {
protected:
    // The index of the client's own player, from its "created ... local"
    // line (-1 when it never came).
    int localIndex(const std::string& file)
    {
        const std::string text =
            waitForText(out(file), "\nplayer [0-9]+ created \"[^\"]*\" team [0-9]+ local\n", 40);
        std::smatch local;
        if (!std::regex_search(text, local, std::regex("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n")))
            return -1;
        return std::stoi(local[1]);
    }
    static int count(const std::string& text, const std::string& pattern)
    {
        const std::regex expression(pattern);
        return static_cast<int>(
            std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
    }
};

// Ann (team 1) and Bob (team 2) spawn. Ann says hello on the global
// channel: Bob's client shows the line. Ann holds forward, turns and
// jumps, then takes her life: every client hears of one death, team 1's
// tickets fall by one and no more, and Ann spawns again once, after the
// server's five seconds of spawn time.
TEST_F(ServerPlayerActionsTest, AChatLineASuicideAndHeldInputsOfOnePlayerSeenByBoth)
{
    auto ann = startClient("ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, 60.0, true);
    auto bob = startClient("bob.txt", {"--bind", "127.0.0.3", "--name", "Bob", "--team", "2", "--spawn"}, 60.0);
    const int annIndex = localIndex("ann.txt");
    ASSERT_GE(annIndex, 0) << readFile(out("ann.txt"));
    ASSERT_GE(localIndex("bob.txt"), 0) << readFile(out("bob.txt"));
    const std::string annSpawned = "\npost 6/9 " + std::to_string(annIndex) + "\n";
    ASSERT_NE(waitForText(out("ann.txt"), annSpawned, 30).find(annSpawned), std::string::npos)
        << readFile(out("ann.txt"));
    ASSERT_NE(waitForText(out("bob.txt"), "\npost 6/9 ", 30).find("\npost 6/9 "), std::string::npos);

    ann->type("say 0 hello from Ann\n");
    const std::string heard = "\"hello from Ann\"";
    EXPECT_NE(waitForText(out("bob.txt"), heard, 10).find(heard), std::string::npos) << readFile(out("bob.txt"));

    ann->type("view\nhold forward 1\nhold yaw 0.5 50\npress jump\n");
    EXPECT_NE(waitForText(out("ann.txt"), "\nreleased forward at ", 10).find("released forward"), std::string::npos)
        << readFile(out("ann.txt"));
    EXPECT_NE(readFile(out("ann.txt")).find("\nholding jump at "), std::string::npos);

    // The tickets before the death, as Bob's client shows them.
    const std::regex tickets("\nscore tickets ([0-9]+) ([0-9]+) ");
    std::string text = readFile(out("bob.txt"));
    std::smatch last;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tickets); it != std::sregex_iterator(); ++it)
        last = *it;
    ASSERT_FALSE(last.empty()) << text;
    const int before = std::stoi(last[1]);
    const std::string dead = "\npost 6/10 " + std::to_string(annIndex) + " ";
    ann->type("suicide\n");
    ASSERT_NE(waitForText(out("bob.txt"), dead, 10).find(dead), std::string::npos) << readFile(out("bob.txt"));
    const auto died = std::chrono::steady_clock::now();
    const std::string fewer = "\nscore tickets " + std::to_string(before - 1) + " ";
    // (The round state reaches each client with its ghost updates, which a
    // loaded machine may hold back for a while: either client will do.)
    const bool seen = waitForText(out("bob.txt"), fewer, 30).find(fewer) != std::string::npos ||
                      readFile(out("ann.txt")).find(fewer) != std::string::npos;
    EXPECT_TRUE(seen) << readFile(out("bob.txt"));

    // One respawn, after the spawn time; then nothing more for a while.
    text = waitForText(out("ann.txt"), "(\npost 6/9 " + std::to_string(annIndex) + "\n[^]*){2}", 20);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - died).count();
    ASSERT_EQ(count(text, annSpawned.substr(1)), 2) << text;
    EXPECT_GE(waited, 4.0);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    text = readFile(out("bob.txt"));
    EXPECT_EQ(count(text, dead.substr(1)), 1) << "one death";
    EXPECT_EQ(count(readFile(out("ann.txt")), annSpawned.substr(1)), 2) << "one respawn";
    EXPECT_EQ(text.find("\nscore tickets " + std::to_string(before - 2) + " "), std::string::npos)
        << "one ticket";
    quit();
}

// Ann founds squad 1 of team 1; Bob, of team 1 too, joins it and leaves it
// again through his client's squad requests, and Ann's client hears of
// both (the squad notices 2/22 and 2/21 with Bob's index).
TEST_F(ServerPlayerActionsTest, APlayerJoinsAndLeavesASquadThroughHisClient)
{
    auto ann = startClient("ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, 60.0, true);
    ASSERT_GE(localIndex("ann.txt"), 0);
    auto cyd = startClient("cyd.txt", {"--bind", "127.0.0.4", "--name", "Cyd", "--team", "2", "--spawn"}, 60.0);
    auto bob = startClient("bob.txt", {"--bind", "127.0.0.3", "--name", "Bob", "--team", "1", "--spawn", "--commands"},
                           60.0, true);
    const int bobIndex = localIndex("bob.txt");
    ASSERT_GE(bobIndex, 0) << readFile(out("bob.txt"));
    ann->type("squad 1 Alpha\n");
    ASSERT_NE(waitForText(out("bob.txt"), "ChangeSquadNameEvent", 10).find("ChangeSquadNameEvent"), std::string::npos)
        << readFile(out("bob.txt"));
    bob->type("join 1\n");
    const std::string joined = "\npost 2/22 " + std::to_string(bobIndex) + "\n";
    EXPECT_NE(waitForText(out("ann.txt"), joined, 10).find(joined), std::string::npos) << readFile(out("ann.txt"));
    bob->type("leave 1\n");
    const std::string left = "\npost 2/21 " + std::to_string(bobIndex) + "\n";
    EXPECT_NE(waitForText(out("ann.txt"), left, 10).find(left), std::string::npos) << readFile(out("ann.txt"));
    quit();
}

// A client whose time is up says it leaves: the other client hears of its
// player's removal within a second or two, not after a time-out.
TEST_F(ServerPlayerActionsTest, AClientThatQuitsLeavesAtOnce)
{
    auto stays = startClient("stays.txt", {"--name", "Ann"}, 40.0);
    ASSERT_GE(localIndex("stays.txt"), 0);
    auto goes = startClient("goes.txt", {"--bind", "127.0.0.3", "--name", "Bob"}, 6.0);
    const int bob = localIndex("goes.txt");
    ASSERT_GE(bob, 0) << readFile(out("goes.txt"));
    EXPECT_EQ(goes->waitExit(std::chrono::seconds(15)), 0);
    EXPECT_NE(readFile(out("goes.txt")).find("\nsent disconnect\n"), std::string::npos);
    const auto gone = std::chrono::steady_clock::now();
    const std::string removed = "\nplayer " + std::to_string(bob) + " removed";
    EXPECT_NE(waitForText(out("stays.txt"), removed, 10).find(removed), std::string::npos)
        << readFile(out("stays.txt"));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count(), 3.0);
    quit();
}

} // namespace
