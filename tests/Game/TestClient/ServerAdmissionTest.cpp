// The player limit of the settings file on the real server program: with
// sv.maxPlayers 64 in it, twenty test client programs (each from its own
// loopback address) join over UDP and all of them stay, and the console
// reports the limit the admission applies.

#include "ServerJoinFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class ServerPlayerLimitTest : public ServerJoinTest {
protected:
    void SetUp() override
    {
        m_settingsEdits = {{"sv.maxPlayers 16", "sv.maxPlayers 64"}};
        ServerJoinTest::SetUp();
    }
};

TEST_F(ServerPlayerLimitTest, TheSettingsFilesLimitAdmitsTwentyClients)
{
    constexpr int kClients = 20;
    std::vector<std::unique_ptr<JoinTestProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        const std::string name = "P" + std::to_string(i);
        clients.push_back(startClient(name + ".txt", {"--bind", "127.0.0." + std::to_string(i + 2), "--name", name},
                                      40.0));
        // Admitted: its player is made (a refused one is dropped first).
        ASSERT_NE(waitForText(out(name + ".txt"), "\nplayer [0-9]+ created \"" + name + "\"", 20).find(
                      "created \"" + name + "\""),
                  std::string::npos)
            << readFile(out(name + ".txt"));
    }
    // Every one stays: none is told the server is full.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int i = 0; i < kClients; ++i) {
        const std::string text = readFile(out("P" + std::to_string(i) + ".txt"));
        EXPECT_EQ(text.find("disconnected"), std::string::npos) << "P" << i << "\n" << text;
    }
    server->type("sv.maxPlayers\n");
    EXPECT_NE(waitForText(out("server.txt"), "\n64\n", 10).find("\n64\n"), std::string::npos)
        << readFile(out("server.txt"));
    quit();
}

} // namespace
