// The test client program joins over the network from its own process and
// prints one line per event and block it receives. This process registers
// no test event kinds, so both ends take the type ids in the width the
// game's own event table gives. The server end here has no players, so the
// join stops after "level loaded".

#include "TestServerSupport.h"

#include "ServerTestSupport.h"

#include "Core/EventManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace game;
using namespace testserver;

TEST(TestClientProgramTest, JoinsAndPrintsALinePerEventAndBlock)
{
    test::ServerEnvironment env;
    core::EventManager* saved = core::g_eventManager;
    core::g_eventManager = new core::EventManager();
    {
        testclient::ClientGroup* noGroup = nullptr;
        TestServer server(noGroup);
        server.join.makesEvents = false;
        setNetworkGameServer(&server);
        ASSERT_TRUE(server.open());

        const std::string out = env.root() + "/client.txt";
        const std::string command = std::string(QV_BIN_DIR) + "/qv_test_client 127.0.0.1:" +
                                    std::to_string(server.port()) + " --name Prog --mod mods/qv7300 --seconds 3 > " +
                                    out + " 2>&1 &";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            server.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string text = env.read("../../client.txt");
        for (const char* expected : {"connected ", "event 4 DataBlockEvent", "block 0 ", "sent block 1 ", "block 5 ",
                                     "gpm_cq sample_flats key 3", "sent 6/2"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
        ASSERT_EQ(server.m_connections.size(), 1u);
        EXPECT_EQ(server.m_connections.begin()->second->state, 1);
        setNetworkGameServer(nullptr);
    }
    core::g_eventManager->release();
    core::g_eventManager = saved;
}

// The aiming option's degrees come from the command line: a value that is
// not a number, or lies outside (0, 180], or aiming without the level's
// copies, ends the program with exit code 3 and a line saying why, before it
// sends anything.
TEST(TestClientProgramTest, RefusesBadAimingDegrees)
{
    test::ServerEnvironment env;
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--level --aim-enemy 0", "--aim-enemy takes degrees above 0 and at most 180, not \"0\""},
        {"--level --aim-enemy -3", "not \"-3\""},
        {"--level --aim-enemy 180.5", "not \"180.5\""},
        {"--level --aim-enemy 2x", "not \"2x\""},
        {"--level --aim-enemy nan", "not \"nan\""},
        {"--level --aim-enemy ''", "not \"\""},
        {"--aim-enemy 2", "--aim-enemy needs --level"},
    };
    for (const auto& c : cases) {
        const std::string out = env.root() + "/aim.txt";
        const std::string command = std::string(QV_BIN_DIR) + "/qv_test_client 127.0.0.1:9 --mod mods/qv7300 " +
                                    c.arguments + " > " + out + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), 3) << c.arguments;
        const std::string text = env.read("../../aim.txt");
        EXPECT_NE(text.find(c.says), std::string::npos) << c.arguments << ":\n" << text;
        EXPECT_EQ(text.find("connected"), std::string::npos) << c.arguments << ":\n" << text;
    }
}

} // namespace
