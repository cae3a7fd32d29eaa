// The real server program on a copy of the sample mod against players who
// try what a hostile player would, each with the test client program over
// UDP on 127.0.0.1: remote administration from a connection without a
// player, password guessing (administration and server password), a kick
// vote that loses after its subject left, and names with control
// characters.

#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

namespace {

constexpr const char* kAdminPassword = "pw word";

// The number of lines of the text that start with the prefix.
int countLinesStarting(const std::string& text, const std::string& prefix)
{
    int n = text.rfind(prefix, 0) == 0 ? 1 : 0;
    for (std::size_t at = text.find("\n" + prefix); at != std::string::npos; at = text.find("\n" + prefix, at + 1))
        ++n;
    return n;
}

// Waits until the file has n lines starting with the prefix; its text.
std::string waitForLinesStarting(const fs::path& file, const std::string& prefix, int n, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text = readFile(file);
    while (countLinesStarting(text, prefix) < n && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = readFile(file);
    }
    return text;
}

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
    waitForLinesStarting(out("admin.txt"), "block 7 ", 2, 10);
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

} // namespace
