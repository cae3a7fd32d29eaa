// The game server and the network statistics: its registration with the
// network transport, and the runtime statistics' frame log, written only
// while GSShowNetGraph asks for it, bounded, and never in the way of the
// frame when the disk refuses it.
#include "QuietNetServer.h"

#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/ServerNetStatistics.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/RuntimeStatistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Runs a real GameServer on a network server that never delivers anything, and watches its
// registration with the transport and its per-frame statistics log. The fixture swaps the event
// manager, settings repository and server settings for its own and points the mod folder at a
// temporary directory, where the log goes. Settings that steer the log must be in the repository
// before startServer, because the log is already open or refused when that returns. TearDown
// releases the server first, then puts the globals back.
class ServerNetStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders;
        // the removal below clears what an earlier run with the same id left behind.
        m_folder = fs::temp_directory_path() / ("qv_server_netstats_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_previousEvents = core::g_eventManager;
        core::g_eventManager = new core::EventManager();
        m_previousRepository = core::g_settingsRepository;
        repository = new core::SettingsRepository();
        core::g_settingsRepository = repository;
        repository->setString("GSModDirectory", m_folder.string());
        m_previousSettings = g_serverSettings;
        g_serverSettings = &settings;
    }
    void TearDown() override
    {
        // The server goes while the fixture's globals are still published, so its shutdown does
        // not meet the previous ones.
        if (server)
            server->release();
        g_serverSettings = m_previousSettings;
        core::g_settingsRepository = m_previousRepository;
        repository->release();
        core::g_eventManager->release();
        core::g_eventManager = m_previousEvents;
        fs::remove_all(m_folder);
    }
    void startServer()
    {
        server = new GameServer();
        // The factory has to be in place before start, which is when the network server is
        // expected to exist.
        server->setNetServerFactory([] { return new QuietNetServer(); });
        server->init();
        server->start("", 0);
        // A failed ASSERT leaves only this helper, so the calling test would carry on.
        ASSERT_NE(server->getNetServer(), nullptr);
    }
    static std::string readText(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    core::SettingsRepository* repository = nullptr;
    ServerSettings settings;
    GameServer* server = nullptr;
    fs::path m_folder;

private:
    core::EventManager* m_previousEvents = nullptr;
    core::SettingsRepository* m_previousRepository = nullptr;
    ServerSettings* m_previousSettings = nullptr;
};

TEST_F(ServerNetStatisticsTest, TheServerAnswersTheTransportWhileItLives)
{
    server = new GameServer();
    // Construction alone registers the statistics; neither init nor start is needed.
    ASSERT_EQ(net::netServices().gameServer, &server->getNetStatistics());
    server->getNetStatistics().setGameMode("gpm_sp");
    EXPECT_EQ(net::netServices().gameServer->getGameModeName(), "gpm_sp");
    float figures[4] = {};
    EXPECT_FALSE(net::netServices().gameServer->getConnectionFigures(1, figures));
    server->release();
    // Cleared so that TearDown does not release the server a second time.
    server = nullptr;
    EXPECT_EQ(net::netServices().gameServer, nullptr);
}

TEST_F(ServerNetStatisticsTest, WithoutTheNetGraphSettingNoFrameLogIsWritten)
{
    startServer();
    net::RuntimeStatistics* statistics = net::RuntimeStatistics::getInstance();
    ASSERT_NE(statistics, nullptr);
    EXPECT_FALSE(statistics->isFrameLogOpen());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(server->update(1, 1.0f / 30.0f));
    // Frames are counted only as they are logged, so five updates without a log leave the count at
    // 0.
    EXPECT_EQ(statistics->getFrameCount(), 0);
    EXPECT_FALSE(fs::exists(m_folder / "Logs"));
    server->shutdown();
    // Shutdown takes the statistics instance away, so the pointer fetched above must not be used
    // after it.
    EXPECT_EQ(net::RuntimeStatistics::getInstance(), nullptr);
}

TEST_F(ServerNetStatisticsTest, WithTheSettingEachFrameIsLoggedUntilTheLimitEndsTheLog)
{
    // Set before the server starts, since the log is expected open straight afterwards.
    repository->setBool("GSShowNetGraph", true);
    startServer();
    net::RuntimeStatistics* statistics = net::RuntimeStatistics::getInstance();
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(statistics->isFrameLogOpen());
    const std::string path = statistics->getFrameLogPath();
    EXPECT_EQ(fs::path(path).parent_path(), m_folder / "Logs");
    for (int i = 0; i < 3; ++i)
        server->update(1, 1.0f / 30.0f);
    EXPECT_EQ(statistics->getFrameCount(), 3);
    const std::uintmax_t afterThree = fs::file_size(path);

    // Room for about one more frame: the log then ends, well formed, and
    // the frames go on without it.
    statistics->setFrameLogLimit(afterThree + (afterThree / 3) + (afterThree / 6));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(server->update(1, 1.0f / 30.0f));
    EXPECT_FALSE(statistics->isFrameLogOpen());
    const std::string text = readText(path);
    EXPECT_LE(text.size(), afterThree + (afterThree / 3) + (afterThree / 6));
    const std::string closing = "</runtimestats>\n";
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
    // The first match is also the last text in the file, so the closing tag was written exactly
    // once.
    EXPECT_EQ(text.find(closing), text.size() - closing.size());
}

TEST_F(ServerNetStatisticsTest, ALogThatCannotBeWrittenNeverStopsTheFrame)
{
    repository->setBool("GSShowNetGraph", true);
    // "Logs" is a file: the log's folder cannot be made.
    std::ofstream(m_folder / "Logs") << "not a folder\n";
    startServer();
    net::RuntimeStatistics* statistics = net::RuntimeStatistics::getInstance();
    ASSERT_NE(statistics, nullptr);
    EXPECT_FALSE(statistics->isFrameLogOpen());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(server->update(1, 1.0f / 30.0f));
    EXPECT_EQ(readText((m_folder / "Logs").string()), "not a folder\n");
}

} // namespace
} // namespace game::test
