// The real server program on a copy of the sample mod, joined over UDP on
// 127.0.0.1 by the test client program: what a remote administrator and a
// chatting player see of the administration script.

#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The administration script with a password and a chat handler that prints
// what it heard.
class ServerRemoteAdminTest : public ServerJoinTest {
protected:
    void prepareServerMod() override
    {
        std::ofstream(mod() / "Settings" / "standard_admin.con") << "password \"open sesame\"\n";
        const fs::path admin = mod() / "python" / "standard_admin.py";
        std::string script = readFile(admin);
        const std::string registration = "    host.registerHandler(\"PlayerDisconnect\", onPlayerDisconnect, 1)\n";
        const std::size_t at = script.find(registration);
        ASSERT_NE(at, std::string::npos);
        script.insert(at + registration.size(), "    host.registerHandler(\"ChatMessage\", onChat, 1)\n");
        script += "\n\ndef onChat(playerId, text, channel, flag):\n"
                  "    print(\"chat heard: %r\" % ((playerId, text, channel, flag),), flush=True)\n";
        std::ofstream(admin, std::ios::trunc) << script;
    }
};

// A logged-in remote administrator's lines run with the server console's
// access: a command for scripts only (pythonHost.sendCommand) and a restart
// of the scripts (pythonHost.reinitialize) answer "Unauthorised method!",
// ten times over, and the server stays up; a setting the console may read
// answers. Every line he sent reaches the log with his index and address,
// the login line and its password never. A chat line of the client reaches
// the script's ChatMessage handler with the sender's index, the text, the
// channel's name and the flag.
TEST_F(ServerRemoteAdminTest, RemoteLinesRunWithTheConsolesAccessAreLoggedAndChatReachesTheScripts)
{
    auto client = startClient("client.txt", {"--commands", "--input", "--name", "Admin"}, 60.0, true);
    std::string text = waitForText(out("client.txt"), "\nplayer [0-9]+ created \"Admin[^\n]* local\n", 30);
    std::smatch created;
    ASSERT_TRUE(std::regex_search(text, created, std::regex("\nplayer ([0-9]+) created \"Admin[^\n]* local\n")))
        << text;
    const std::string index = created[1];

    client->type("rcon login open sesame\n");
    text = waitForText(out("client.txt"), "rcon: Authentication successful");
    ASSERT_NE(text.find("rcon: Authentication successful, rcon ready."), std::string::npos) << text;
    client->type("rcon pythonHost.sendCommand x\n");
    text = waitForText(out("client.txt"), "block 7 [0-9]+ \"rcon: Unauthorised method!\"");
    EXPECT_NE(text.find("\"rcon: Unauthorised method!\""), std::string::npos) << text;
    // One line at a time, each after the answer to the one before.
    const auto refusals = [&] {
        const std::string now = readFile(out("client.txt"));
        int n = 0;
        for (std::size_t at = now.find("\"rcon: Unauthorised method!\""); at != std::string::npos;
             at = now.find("\"rcon: Unauthorised method!\"", at + 1))
            ++n;
        return n;
    };
    for (int i = 0; i < 10; ++i) {
        client->type("rcon pythonHost.reinitialize\n");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (refusals() < i + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(refusals(), i + 2) << readFile(out("client.txt"));
    }
    client->type("rcon sv.maxPlayers\n");
    text = waitForText(out("client.txt"), "block 7 [0-9]+ \"rcon: 16\"", 30);
    EXPECT_NE(text.find("\"rcon: 16\""), std::string::npos) << text;

    client->type("say 0 hello from the field\n");
    const std::string heard = "chat heard: (" + index + ", 'hello from the field', 'Global', 0)";
    const std::string console = waitForText(out("server.txt"), std::regex_replace(heard, std::regex(R"([()\[\].])"), R"(\$&)"));
    EXPECT_NE(console.find(heard), std::string::npos) << console;
    EXPECT_EQ(readFile(out("client.txt")).find("disconnected"), std::string::npos);
    quit();

    const std::string log = serverLog();
    const std::string from = "Remote command from player " + index + " (127.0.0.1): ";
    EXPECT_NE(log.find(from + "pythonHost.sendCommand x"), std::string::npos) << log;
    EXPECT_NE(log.find(from + "pythonHost.reinitialize"), std::string::npos) << log;
    EXPECT_NE(log.find(from + "sv.maxPlayers"), std::string::npos) << log;
    EXPECT_EQ(log.find("open sesame"), std::string::npos);
    EXPECT_EQ(readFile(out("server.txt")).find("Traceback"), std::string::npos);
    EXPECT_EQ(readFile(out("server.txt")).find("open sesame"), std::string::npos);
}

} // namespace
