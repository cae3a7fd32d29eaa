// What a player does, on the real server program with test client programs
// over UDP on 127.0.0.1: a chat line reaches the other client; a suicide
// kills the player once and spawns him once again after the spawn time; the
// client program holds and releases the inputs it is told to; a player
// joins and leaves a squad; a commander's order reaches the squad it is
// given to; a player leaves a vehicle and gets back in; and a client that
// quits leaves at once.

#include "ServerJoinFixture.h"

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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
    // A client started and waited for until its player spawned (one at a
    // time, so each is placed in the team it asks for); its index, -1 when
    // it did not spawn.
    int startSpawned(std::unique_ptr<JoinTestProcess>& client, const std::string& file,
                     std::vector<std::string> arguments, bool withInput)
    {
        client = startClient(file, std::move(arguments), 60.0, withInput);
        const int index = localIndex(file);
        const std::string spawned = "\npost 6/9 " + std::to_string(index) + "\n";
        if (index < 0 || waitForText(out(file), spawned, 30).find(spawned) == std::string::npos)
            return -1;
        return index;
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
// jumps, then takes her life: every client hears of one death, and Ann
// spawns again once, after the server's five seconds of spawn time.
TEST_F(ServerPlayerActionsTest, AChatLineASuicideAndHeldInputsOfOnePlayerSeenByBoth)
{
    std::unique_ptr<JoinTestProcess> ann, bob;
    const int annIndex = startSpawned(ann, "ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, true);
    ASSERT_GE(annIndex, 0) << readFile(out("ann.txt"));
    ASSERT_GE(startSpawned(bob, "bob.txt", {"--bind", "127.0.0.3", "--name", "Bob", "--team", "2", "--spawn", "--input"}, false),
              0)
        << readFile(out("bob.txt"));
    const std::string annSpawned = "\npost 6/9 " + std::to_string(annIndex) + "\n";

    ann->type("say 0 hello from Ann\n");
    const std::string heard = "\"hello from Ann\"";
    EXPECT_NE(waitForText(out("bob.txt"), heard, 10).find(heard), std::string::npos) << readFile(out("bob.txt"));

    ann->type("view\nhold forward 1\nhold yaw 0.5 50\npress jump\n");
    EXPECT_NE(waitForText(out("ann.txt"), "\nreleased forward at ", 10).find("released forward"), std::string::npos)
        << readFile(out("ann.txt"));
    EXPECT_NE(readFile(out("ann.txt")).find("\nholding jump at "), std::string::npos);

    const std::string dead = "\npost 6/10 " + std::to_string(annIndex) + " ";
    ann->type("suicide\n");
    ASSERT_NE(waitForText(out("bob.txt"), dead, 10).find(dead), std::string::npos) << readFile(out("bob.txt"));
    const auto died = std::chrono::steady_clock::now();
    // One respawn, after the spawn time; then nothing more for a while.
    std::string text = waitForText(out("ann.txt"), "(\npost 6/9 " + std::to_string(annIndex) + "\n[^]*){2}", 20);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - died).count();
    ASSERT_EQ(count(text, annSpawned.substr(1)), 2) << text;
    EXPECT_GE(waited, 4.0);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    text = readFile(out("bob.txt"));
    EXPECT_EQ(count(text, dead.substr(1)), 1) << "one death";
    EXPECT_EQ(count(readFile(out("ann.txt")), annSpawned.substr(1)), 2) << "one respawn";
    quit();
}

// Ann founds squad 1 of team 1; Bob, of team 1 too, joins it and leaves it
// again through his client's squad requests, and Ann's client hears of
// both (the squad notices 2/22 and 2/21 with Bob's index).
TEST_F(ServerPlayerActionsTest, APlayerJoinsAndLeavesASquadThroughHisClient)
{
    std::unique_ptr<JoinTestProcess> ann, cyd, bob;
    ASSERT_GE(startSpawned(ann, "ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, true), 0)
        << readFile(out("ann.txt"));
    // Ann walks off her team's one spawn point, which her soldier blocks.
    ann->type("view\nhold forward 2\n");
    ASSERT_NE(waitForText(out("ann.txt"), "\nreleased forward at ", 10).find("released forward"), std::string::npos);
    ASSERT_GE(startSpawned(cyd, "cyd.txt", {"--bind", "127.0.0.4", "--name", "Cyd", "--team", "2", "--spawn", "--input"}, false),
              0)
        << readFile(out("cyd.txt"));
    const int bobIndex = startSpawned(
        bob, "bob.txt", {"--bind", "127.0.0.3", "--name", "Bob", "--team", "1", "--spawn", "--commands"}, true);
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

// Ann of team 1 applies for her team's command; Bob, of team 1 too, founds
// squad 1. Once the selection delay has passed the server offers Ann the
// command; she accepts and is made commander (Bob's client hears of it),
// and her order to squad 1 reaches Bob's client.
TEST_F(ServerPlayerActionsTest, ACommandersOrderReachesTheSquadsLeader)
{
    std::unique_ptr<JoinTestProcess> ann, cyd, bob;
    ASSERT_GE(startSpawned(ann, "ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, true), 0)
        << readFile(out("ann.txt"));
    ann->type("view\nhold forward 2\n");
    ASSERT_NE(waitForText(out("ann.txt"), "\nreleased forward at ", 10).find("released forward"), std::string::npos);
    ASSERT_GE(startSpawned(cyd, "cyd.txt", {"--bind", "127.0.0.4", "--name", "Cyd", "--team", "2", "--spawn", "--input"}, false),
              0)
        << readFile(out("cyd.txt"));
    ASSERT_GE(startSpawned(bob, "bob.txt", {"--bind", "127.0.0.3", "--name", "Bob", "--team", "1", "--spawn", "--commands"},
                           true),
              0)
        << readFile(out("bob.txt"));
    bob->type("squad 1 Alpha\n");
    ASSERT_NE(waitForText(out("ann.txt"), "ChangeSquadNameEvent", 10).find("ChangeSquadNameEvent"), std::string::npos)
        << readFile(out("ann.txt"));
    ann->type("commander\n");
    // The server offers her the command after its selection delay; she
    // takes it.
    const std::string offered = "\npost 2/35 ";
    ASSERT_NE(waitForText(out("ann.txt"), offered, 30).find(offered), std::string::npos) << readFile(out("ann.txt"));
    ann->type("accept\n");
    const std::string commander = " CommanderEvent";
    ASSERT_NE(waitForText(out("bob.txt"), commander, 30).find(commander), std::string::npos) << readFile(out("bob.txt"));
    ann->type("order 1 1 10 0 20\n");
    const std::string order = " IssueSquadOrderEvent";
    EXPECT_NE(waitForText(out("bob.txt"), order, 10).find(order), std::string::npos) << readFile(out("bob.txt"));
    quit();
}

// Ann walks up to her team's carrier and gets in (--enter), then presses
// use: she leaves it, and her next use beside it takes her back in.
TEST_F(ServerPlayerActionsTest, APlayerLeavesTheCarrierAndGetsBackIn)
{
    ASSERT_TRUE(moveTeam1Spawn("-40/0/-17"));
    auto ann = startClient("ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--enter", "--move-forward", "3",
                                       "--commands"},
                           60.0, true);
    const int index = localIndex("ann.txt");
    ASSERT_GE(index, 0);
    const std::regex entered("\nplayer " + std::to_string(index) + " entered ([0-9]+)\n");
    auto objects = [&] {
        const std::string text = readFile(out("ann.txt"));
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entered); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1]);
        return found;
    };
    waitForText(out("ann.txt"), "(\nplayer " + std::to_string(index) + " entered [0-9]+\n[^]*){2}", 40);
    std::vector<std::string> seen = objects();
    ASSERT_GE(seen.size(), 2u) << readFile(out("ann.txt"));
    const std::string soldier = seen[0];
    const std::string carrier = seen[1];
    ASSERT_NE(soldier, carrier);

    // (Seated a moment first: a use right after getting in is the same
    // press.)
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ann->type("press use\n");
    const std::string left = "\nplayer " + std::to_string(index) + " left the vehicle\n";
    EXPECT_NE(waitForText(out("ann.txt"), left, 10).find(left), std::string::npos) << readFile(out("ann.txt"));
    // Standing beside it, she gets in again.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ann->type("press use\n");
    waitForText(out("ann.txt"), "(\nplayer " + std::to_string(index) + " entered [0-9]+\n[^]*){3}", 20);
    seen = objects();
    ASSERT_GE(seen.size(), 3u) << readFile(out("ann.txt"));
    EXPECT_EQ(seen[2], carrier);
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
