// The back-end information of a ranked server: the reply's reader, which
// lines may run, and the refresh before a level load against a loopback
// stand-in back-end, with the server settings' console commands.

#include "ServerTestSupport.h"
#include "WebBackendStandIn.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/RemoteSettings.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace game::test {
namespace {

std::vector<std::pair<int, int>> g_remoteEvents;
bool g_remoteRanked = true;

class RemoteSettingsTest : public ::testing::Test {
protected:
    RemoteSettingsTest()
    {
        env.repository->setString(kTokenKeySetting, "00112233445566778899aabbccddeeff");
        env.repository->setString(kTokenChainBlockSetting, "0f0e0d0c0b0a09080706050403020100");
        previousEvents = core::g_eventManager;
        core::g_eventManager = events;
        g_gameSpyAuth = auth;
        g_remoteEvents.clear();
        g_remoteRanked = true;
        RemoteSettingsHooks hooks;
        hooks.isRanked = [] { return g_remoteRanked; };
        hooks.dispatchEvent = [](int id, int value) { g_remoteEvents.emplace_back(id, value); };
        setRemoteSettingsHooks(hooks);
        env.settings->serverName = "Local Name";
    }
    ~RemoteSettingsTest() override
    {
        setRemoteSettingsHooks({});
        g_gameSpyAuth = nullptr;
        auth->release();
        core::g_eventManager = previousEvents;
        events->release();
    }

    // A reply of the back-end with the given configuration lines.
    static std::string reply(const std::string& config, long asof = 1'800'000'000)
    {
        return "O\nH\tasof\ttid\tserverip\tcb\nD\t" + std::to_string(asof) + "\t77\t10.0.0.1\tx\nH\tconfig\nD\t" +
               config + "\n$\n";
    }

    ServerEnvironment env;
    core::EventManager* events = new core::EventManager();
    core::EventManager* previousEvents = nullptr;
    GameSpyAuth* auth = new GameSpyAuth();
};

TEST_F(RemoteSettingsTest, ReadsTheReply)
{
    RemoteSettings r(false);
    ASSERT_TRUE(r.parseReply(reply("sv.serverName \"A\"\tsv.maxPlayers 16\tnot run*** end ***\tlater")));
    EXPECT_EQ(r.getStatus(), 0);
    EXPECT_EQ(r.getConfigLines(), (std::vector<std::string>{"sv.serverName \"A\"", "sv.maxPlayers 16"}));
    EXPECT_EQ(env.repository->getInt(kTournamentSetting, 0), 77);
    const std::int64_t now = platform::wallClockSeconds();
    EXPECT_NEAR(auth->getTimeOffset(), 1'800'000'000 - now, 2);

    struct Case {
        const char* name;
        std::string text;
        int status;
        std::size_t lines;
        bool keepsTime;
    } cases[] = {
        {"back-end time 0", reply("sv.serverName x", 0), -1, 0, true},
        {"error reply", "E\t3\n", 3, 0, true},
        {"neither O nor E", "X\t1\n", 0, 0, true},
        {"header out of order", "O\nH\ttid\tasof\tserverip\tcb\nD\t1\t2\t3\t4\nH\tconfig\nD\tsv.a 1\n$\n", -1, 0, true},
        {"no configuration section", "O\nH\tasof\ttid\tserverip\tcb\nD\t5\t2\t3\t4\nH\tother\nD\n$\n", -1, 0, false},
        {"end marker missing", "O\nH\tasof\ttid\tserverip\tcb\nD\t5\t2\t3\t4\nH\tconfig\nD\tsv.a 1\tsv.b 2\n", 0, 2,
         false},
    };
    for (const Case& c : cases) {
        RemoteSettings other(false);
        auth->setServerTime(static_cast<std::int32_t>(now) + 1000);
        const std::int32_t offset = auth->getTimeOffset();
        EXPECT_FALSE(other.parseReply(c.text)) << c.name;
        EXPECT_EQ(other.getStatus(), c.status) << c.name;
        EXPECT_EQ(other.getConfigLines().size(), c.lines) << c.name;
        if (c.keepsTime) {
            EXPECT_EQ(auth->getTimeOffset(), offset) << c.name;
        }
        // Only a complete reply's lines run.
        if (c.status != 0) {
            EXPECT_FALSE(other.applyConfig()) << c.name;
        }
    }
}

TEST(RemoteSettingsLines, OnlyServerSettingChangesPass)
{
    const struct {
        std::vector<std::string> lines;
        std::size_t refused;
    } cases[] = {
        {{"sv.serverName \"Remote Name\"", "  sv.maxPlayers 16\r", "SV.welcomeMessage hi"}, 0},
        {{}, 0},
        {{"sv.serverName x", "Game.crash"}, 2},
        {{"sv.save"}, 1},
        {{"sv.save now"}, 1},
        {{"sv.load 1"}, 1},
        {{"sv.configFile other.con"}, 1},
        {{"sv.serverName"}, 1},
        {{"sv.serverName x > settings.con"}, 1},
        {{"sv.serverName x;quit"}, 1},
        {{"sv.serverName x\x01"}, 1},
        {{"sv. x"}, 1},
        {{"rem sv.serverName x"}, 1},
        {{"sv.serverName x", "run evil.con"}, 2},
    };
    for (const auto& c : cases) {
        std::size_t refused = 99;
        EXPECT_EQ(remoteSettingsLinesAllowed(c.lines, refused), c.refused == 0) << ::testing::PrintToString(c.lines);
        EXPECT_EQ(refused, c.refused) << ::testing::PrintToString(c.lines);
    }
    EXPECT_EQ(remoteSettingsLogText("sv.password \"secret\""), "sv.password ****");
    EXPECT_EQ(remoteSettingsLogText(" sv.voipSharedPassword abc"), "sv.voipSharedPassword ****");
    EXPECT_EQ(remoteSettingsLogText("sv.serverName \"A B\""), "sv.serverName \"A B\"");
}

TEST_F(RemoteSettingsTest, RefreshBeforeALevelLoad)
{
    WebBackendStandIn backend({{"/getbackendinfo.aspx", {200, reply("sv.serverName \"Remote Name\"")}}});
    ASSERT_TRUE(backend.running());
    env.repository->setString(kWebBackendUrlSetting, backend.baseUrl());
    RemoteSettings remote(true);
    int payload = 0;

    g_remoteRanked = false;
    events->sendEvent(5, 2, &payload);
    EXPECT_TRUE(backend.requests().empty()) << "an unranked server asks nothing";

    g_remoteRanked = true;
    events->sendEvent(5, 1, &payload);
    EXPECT_TRUE(backend.requests().empty()) << "only the pre-load event refreshes";
    events->sendEvent(5, 2, &payload);
    const auto lines = backend.requests();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "GET /getbackendinfo.aspx?auth=";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u);
    std::string token = lines[0].substr(prefix.size());
    // The token's "[" and "]" go percent-encoded.
    EXPECT_EQ(token.find_first_of("[]"), std::string::npos) << token;
    for (const auto& [escaped, plain] : {std::pair<std::string, std::string>{"%5B", "["}, {"%5D", "]"}})
        for (std::size_t at; (at = token.find(escaped)) != std::string::npos;)
            token.replace(at, escaped.size(), plain);
    EXPECT_EQ(token.size(), 24u);
    EXPECT_EQ(token.substr(22), "__");
    EXPECT_EQ(env.settings->serverName, "Remote Name");
    EXPECT_EQ(g_remoteEvents, (std::vector<std::pair<int, int>>{{56, 1}}));
}

TEST_F(RemoteSettingsTest, ABlockWithAnyOtherLineRunsNothing)
{
    for (const char* bad : {"Game.crash", "sv.save", "sv.configFile x.con"}) {
        WebBackendStandIn backend(
            {{"/getbackendinfo.aspx", {200, reply(std::string("sv.serverName \"Remote Name\"\t") + bad)}}});
        ASSERT_TRUE(backend.running());
        env.repository->setString(kWebBackendUrlSetting, backend.baseUrl());
        g_remoteEvents.clear();
        RemoteSettings remote(true);
        int payload = 0;
        events->sendEvent(5, 2, &payload);
        EXPECT_EQ(backend.requests().size(), 1u);
        EXPECT_EQ(env.settings->serverName, "Local Name") << bad;
        EXPECT_EQ(remote.getStatus(), -1) << bad;
        EXPECT_TRUE(g_remoteEvents.empty()) << bad;
    }
}

TEST_F(RemoteSettingsTest, UnreachableOrMissingBackEnd)
{
    for (const std::string& base : {"http://127.0.0.1:" + std::to_string(unusedLoopbackPort()), std::string()}) {
        env.repository->setString(kWebBackendUrlSetting, base);
        g_remoteEvents.clear();
        RemoteSettings remote(true);
        int payload = 0;
        events->sendEvent(5, 2, &payload);
        EXPECT_EQ(remote.getStatus(), -1) << base;
        EXPECT_EQ(g_remoteEvents, (std::vector<std::pair<int, int>>{{56, 0}})) << base;
        EXPECT_EQ(env.settings->serverName, "Local Name");
    }
}

std::vector<std::string> g_remoteLog;

void collectRemoteLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                      const std::string&, void*)
{
    g_remoteLog.push_back(text);
}

// A back end that takes the connection and never answers: the load waits
// out the request's bound, and the log says so once per load, naming the
// back end's host and port and nothing of the page or its token.
TEST_F(RemoteSettingsTest, ABackEndThatNeverAnswersIsNamedOnceInTheLog)
{
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    env.repository->setString(kWebBackendUrlSetting, "http://operator@" + host + "/ranked/");
    g_remoteLog.clear();
    core::setDebugCallback(core::DLLog, &collectRemoteLog, nullptr);
    RemoteSettings remote(true);
    int payload = 0;
    const std::uint32_t start = platform::milliseconds32();
    events->sendEvent(5, 2, &payload);
    const std::uint32_t waited = platform::milliseconds32() - start;
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    close(silent);
    EXPECT_GE(waited, 9000u);
    EXPECT_LE(waited, 15000u);
    EXPECT_EQ(remote.getStatus(), -1);
    EXPECT_EQ(g_remoteEvents, (std::vector<std::pair<int, int>>{{56, 0}}));
    EXPECT_EQ(g_remoteLog, std::vector<std::string>{"Remote settings: the web back-end " + host +
                                                    " did not answer within 10 s; the level loads without them"});
}

TEST(RemoteSettingsLines, TheTokenGoesPercentEncoded)
{
    const struct {
        const char* token;
        const char* url;
    } cases[] = {
        {"AbC09xyz[]Qq____", "http://b/getbackendinfo.aspx?auth=AbC09xyz%5B%5DQq____"},
        {"[[]]", "http://b/getbackendinfo.aspx?auth=%5B%5B%5D%5D"},
        {"", "http://b/getbackendinfo.aspx?auth="},
        {"a&b=c d", "http://b/getbackendinfo.aspx?auth=a%26b%3Dc%20d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteSettingsRequestUrl("http://b/", c.token), c.url) << c.token;
}

TEST(RemoteSettingsLines, TheBackEndIsNamedByItsHostAlone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8080/ranked/", "127.0.0.1:8080"},
        {"https://user:secret@backend.example:443/x?auth=abc", "backend.example:443"},
        {"backend.example/", "backend.example"},
        {"", "(none)"},
        {"http://bad\nhost/", "bad?host"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(remoteSettingsBackendName(url), name) << url;
}

} // namespace
} // namespace game::test
