// The real server program on a copy of the sample mod against players who
// try what a hostile player would, each with the test client program over
// UDP on 127.0.0.1: remote administration from a connection without a
// player, password guessing (administration and server password), a kick
// vote that loses after its subject left, and names with control
// characters.

#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

namespace {

constexpr const char* kAdminPassword = "pw word";

// The sample administration script with a password.
class ServerAdministrationTest : public ServerJoinTest {
protected:
    void prepareServerMod() override
    {
        std::ofstream(mod() / "Settings" / "standard_admin.con") << "password \"" << kAdminPassword << "\"\n";
    }
    // The connection id of the client's "connected N" line, -1 without.
    int connectionIdIn(const std::string& output)
    {
        std::smatch m;
        const std::string text = waitForText(out(output), "(^|\n)connected [0-9]+\n", 10);
        return std::regex_search(text, m, std::regex("(^|\n)connected ([0-9]+)\n")) ? std::stoi(m[2]) : -1;
    }
    // The block 7 answers the client got so far.
    static int answers(const std::string& text, const std::string& answer)
    {
        int n = 0;
        const std::string line = "\"" + answer + "\"";
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    }
};

// A login from a connection that never sent its player information is not
// taken; a joined player's login ends when he leaves, and the next client
// given his connection id is not logged in.
TEST_F(ServerAdministrationTest, ALoginEndsWithItsConnection)
{
    server->type("sv.serverName \"Before\"\n");
    auto bare = startClient("bare.txt", {"--manual", "--commands"}, 4.0, true);
    const int bareId = connectionIdIn("bare.txt");
    ASSERT_GE(bareId, 0) << readFile(out("bare.txt"));
    bare->type(std::string("rcon login ") + kAdminPassword + "\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bare->type("rcon sv.serverName \"Bare\"\n");
    bare->waitExit(std::chrono::seconds(10));
    EXPECT_EQ(answers(readFile(out("bare.txt")), "Authentication successful, rcon ready."), 0)
        << readFile(out("bare.txt"));

    // Clients connect until one is given the same id; its line is refused.
    std::string again;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const std::string name = "again" + std::to_string(attempt) + ".txt";
        auto client = startClient(name, {"--commands", "--name", "Next"}, 6.0, true);
        if (connectionIdIn(name) != bareId) {
            client->waitExit(std::chrono::seconds(10));
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        ASSERT_NE(waitForText(out(name), "\nplayer [0-9]+ created", 10).find("created"), std::string::npos);
        client->type("rcon sv.serverName \"Owned\"\n");
        again = waitForText(out(name), "\nblock 7 ", 10);
        client->waitExit(std::chrono::seconds(10));
        break;
    }
    ASSERT_FALSE(again.empty()) << "no client was given connection id " << bareId;
    EXPECT_EQ(answers(again, "rcon: You are not logged in."), 1) << again;

    // A joined player logs in and changes the name; he leaves, and the
    // player given his id next is not logged in.
    auto watcher = startClient("watcher.txt", {"--name", "Watcher", "--input"}, 90.0);
    auto admin = startClient("admin.txt", {"--commands", "--name", "Admin"}, 60.0, true);
    const int adminId = connectionIdIn("admin.txt");
    ASSERT_NE(waitForText(out("admin.txt"), "\nplayer [0-9]+ created", 10).find("created"), std::string::npos);
    admin->type(std::string("rcon login ") + kAdminPassword + "\n");
    ASSERT_NE(waitForText(out("admin.txt"), "rcon ready").find("rcon ready"), std::string::npos)
        << readFile(out("admin.txt"));
    admin->type("rcon sv.serverName \"By Admin\"\n");
    waitForLines(out("admin.txt"), "block 7 ", 2, 10);
    admin.reset();
    // The server notices the silence (its time-out) and lets him go.
    const std::string removed = "\nplayer " + std::to_string(adminId) + " removed";
    const std::string watched = waitForText(out("watcher.txt"), removed, 30);
    ASSERT_NE(watched.find(removed), std::string::npos) << watched.substr(watched.size() > 2000 ? watched.size() - 2000 : 0);
    // Clients given other ids stay, so that no other id comes free.
    std::vector<std::unique_ptr<JoinTestProcess>> others;
    bool refused = false;
    for (int attempt = 0; attempt < 8 && !refused; ++attempt) {
        const std::string name = "after" + std::to_string(attempt) + ".txt";
        auto client = startClient(name, {"--commands", "--name", "After"}, 30.0, true);
        if (connectionIdIn(name) != adminId) {
            others.push_back(std::move(client));
            continue;
        }
        ASSERT_NE(waitForText(out(name), "\nplayer [0-9]+ created", 10).find("created"), std::string::npos);
        client->type("rcon sv.serverName \"Owned\"\n");
        const std::string text = waitForText(out(name), "\nblock 7 ", 10);
        EXPECT_EQ(answers(text, "rcon: You are not logged in."), 1) << text;
        refused = true;
    }
    EXPECT_TRUE(refused) << "no client was given connection id " << adminId;
    others.clear();

    // The name is the administrator's.
    auto last = startClient("last.txt", {"--name", "Last"}, 3.0);
    const std::string info = waitForText(out("last.txt"), "\nblock 0 [0-9]+ \"", 10);
    EXPECT_NE(info.find("\"By Admin\""), std::string::npos) << info;
    quit();
}

// Wrong administration passwords: three are answered, then the address
// waits (a second after the third, twice as long after each further one)
// and attempts meanwhile are not tried; the right one passes once the wait
// is over. Every failure is printed with the address, the password never.
TEST_F(ServerAdministrationTest, WrongLoginsAreLoggedAndThenWait)
{
    auto client = startClient("guess.txt", {"--commands", "--name", "Guesser", "--bind", "127.0.0.3", "--type", "5"},
                              40.0, true);
    ASSERT_NE(waitForText(out("guess.txt"), "\nplayer [0-9]+ created", 10).find("created"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        client->type("rcon login guess" + std::to_string(i) + "\n");
    std::string text = waitForLines(out("guess.txt"), "block 7 ", 3, 10);
    EXPECT_EQ(answers(text, "rcon: Authentication failed."), 3) << text;
    // Eight more at once: only those after a wait has run out are tried.
    for (int i = 3; i < 11; ++i)
        client->type("rcon login guess" + std::to_string(i) + "\n");
    text = waitForLines(out("guess.txt"), "block 7 ", 11, 15);
    ASSERT_EQ(joinTestCountLines(text, "block 7 "), 11) << text;
    const int failed = answers(text, "rcon: Authentication failed.");
    EXPECT_LE(failed, 5) << text;
    // The longest wait announced, then the right password.
    int longest = 0;
    const std::regex wait("Too many failed logins, try again in ([0-9]+) s\\.");
    for (std::sregex_iterator it(text.begin(), text.end(), wait), end; it != end; ++it)
        longest = std::max(longest, std::stoi((*it)[1]));
    EXPECT_EQ(joinTestCountLines(text, "block 7 "), failed + [&] {
        int n = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), wait), end; it != end; ++it)
            ++n;
        return n;
    }()) << text;
    EXPECT_GE(longest, 1) << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * longest + 300));
    client->type(std::string("rcon login ") + kAdminPassword + "\n");
    text = waitForText(out("guess.txt"), "rcon ready", 10);
    EXPECT_EQ(answers(text, "rcon: Authentication successful, rcon ready."), 1) << text;

    const std::string log = readFile(out("server.txt"));
    for (int n = 1; n <= failed; ++n)
        EXPECT_TRUE(std::regex_search(
            log, std::regex("standard_admin: a login of player [0-9]+ from 127\\.0\\.0\\.3 failed \\(" +
                            std::to_string(n) + " in a row\\)")))
            << log;
    EXPECT_EQ(log.find("guess"), std::string::npos) << log;
    EXPECT_EQ(log.find(kAdminPassword), std::string::npos) << log;
    quit();
}

// A server password: three wrong ones are refused, then even the right one
// waits a second; each failure is logged with the address.
class ServerPasswordTest : public ServerJoinTest {
protected:
    void SetUp() override
    {
        m_settingsEdits = {{"sv.password \"\"", "sv.password \"door key\""}};
        ServerJoinTest::SetUp();
    }
};

TEST_F(ServerPasswordTest, WrongPasswordsAreLoggedAndThenWait)
{
    auto attempt = [&](const std::string& password, const std::string& output) {
        auto client = startClient(output, {"--password", password, "--bind", "127.0.0.4"}, 2.0);
        client->waitExit(std::chrono::seconds(10));
        return readFile(out(output));
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempt("guess" + std::to_string(i), "wrong" + std::to_string(i) + ".txt"), "refused 17\n") << i;
    EXPECT_EQ(attempt("door key", "early.txt"), "refused 17\n");
    // Another address is not held up.
    auto other = startClient("other.txt", {"--password", "door key", "--bind", "127.0.0.5"}, 2.0);
    other->waitExit(std::chrono::seconds(10));
    EXPECT_EQ(readFile(out("other.txt")).rfind("connected ", 0), 0u) << readFile(out("other.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(attempt("door key", "late.txt").rfind("connected ", 0), 0u) << readFile(out("late.txt"));

    const std::string log = readFile(out("server.txt")) + serverLog();
    EXPECT_EQ(joinTestCountLines(log, "A connection request from 127.0.0.4 gave a wrong password"), 3) << log;
    EXPECT_NE(log.find("A connection request from 127.0.0.4 gave a wrong password (3 in a row)"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("guess"), std::string::npos) << log;
    EXPECT_EQ(log.find("door key"), std::string::npos) << log;
    quit();
}

// Four players: Ann starts a kick vote on Dan, Dan leaves while it runs,
// Bob and Cyd vote no. The vote fails and Dan's address is welcome.
TEST_F(ServerJoinTest, AKickVoteThatFailsAfterItsSubjectLeftBarsNobody)
{
    const std::vector<std::string> names{"Ann", "Bob", "Cyd", "Dan"};
    std::vector<std::unique_ptr<JoinTestProcess>> clients;
    for (std::size_t i = 0; i < names.size(); ++i)
        clients.push_back(startClient(names[i] + ".txt",
                                      {"--bind", "127.0.0." + std::to_string(i + 2), "--name", names[i], "--commands",
                                       "--input"},
                                      120.0, true));
    for (const std::string& name : names)
        ASSERT_NE(waitForText(out(name + ".txt"), "\npost 6/3\n", 30).find("\npost 6/3\n"), std::string::npos) << name;
    std::smatch created;
    const std::string danText = readFile(out("Dan.txt"));
    ASSERT_TRUE(std::regex_search(danText, created, std::regex("\nplayer ([0-9]+) created \"Dan[^\n]* local\n")))
        << danText;
    const std::string dan = created[1];

    clients[0]->type("vote 2 0 " + dan + " 0\n");
    const std::string started = "VoteEvent type 2 kind 0 subject " + dan + " ";
    ASSERT_NE(waitForText(out("Bob.txt"), started).find(started), std::string::npos) << readFile(out("Bob.txt"));
    // Dan's program ends; the server drops him at its time-out.
    clients[3].reset();
    const std::string removed = "\nplayer " + dan + " removed";
    ASSERT_NE(waitForText(out("Ann.txt"), removed, 30).find(removed), std::string::npos) << readFile(out("Ann.txt"));
    clients[1]->type("vote 2 4 " + dan + " 1\n");
    clients[2]->type("vote 2 4 " + dan + " 1\n");
    const std::string failed = "VoteEvent type 2 kind 1 subject " + dan + " ";
    EXPECT_NE(waitForText(out("Cyd.txt"), failed).find(failed), std::string::npos) << readFile(out("Cyd.txt"));

    auto again = startClient("again.txt", {"--bind", "127.0.0.5", "--name", "Dan"}, 2.0);
    again->waitExit(std::chrono::seconds(10));
    EXPECT_EQ(readFile(out("again.txt")).rfind("connected ", 0), 0u) << readFile(out("again.txt"));
    quit();
}

// A name with ESC, BEL and a line end, as the client gives it and as a
// rename: the server's output and admin.listPlayers show none of them.
TEST_F(ServerJoinTest, ANameWithControlCharactersReachesTheLogAndThePlayerListAsText)
{
    auto client = startClient("named.txt", {"--commands", "--name", "Ev\x1b[2Jil\x07\nForged line"}, 30.0, true);
    std::string text = waitForText(out("named.txt"), "\nplayer [0-9]+ created", 10);
    EXPECT_NE(text.find("created \"Ev_[2Jil__Forged line\""), std::string::npos) << text;
    client->type("name Re\\x1B]0;x\\x07\\x0Anamed\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    server->type("admin.listPlayers\n");
    const std::string log = waitForText(out("server.txt"), " - Re_]0;x__named is remote", 10);
    EXPECT_NE(log.find(" - Re_]0;x__named is remote"), std::string::npos) << log;
    const std::string all = log + serverLog();
    for (const char* control : {"\x1b", "\x07", "\nForged line", "\nnamed"})
        EXPECT_EQ(all.find(control), std::string::npos) << ::testing::PrintToString(std::string(control));
    quit();
}

} // namespace
