// The runtime statistics files: well-formed XML (checked with xmllint),
// the bandwidth extremes, the object records and the interface rates.

#include "Core/SettingsRepository.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/NetworkStatsCollector.h"
#include "IO/Network/RuntimeStatistics.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace net;

// Plays both the game server and the player list. Player 9 is listed as remote but has no
// connection figures, so code that sums over players must cope with the refusal. The others send
// 100 * (index + 1): 100 for player 0 and 200 for player 1.
struct FakeGame final : INetGameServer, INetPlayers {
    NetworkFigures figures;
    std::string getGameModeName() override { return "gpm_cq"; }
    bool getConnectionFigures(int playerIndex, float out[4]) override
    {
        if (playerIndex == 9)
            return false;
        out[0] = 100.0f * (playerIndex + 1);
        out[1] = 10.0f;
        out[2] = 1.0f;
        out[3] = 2.0f;
        return true;
    }
    void fillNetworkFigures(NetworkFigures& out) override { out = figures; }
    int getPlayerCount() override { return 3; }
    void getRemotePlayerIndices(std::vector<int>& out) override { out = {0, 1, 9}; }
};

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next step reads it. An existing file is overwritten, which setOctets relies on.
    std::ofstream(path) << text << "\n";
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool wellFormed(const fs::path& path)
{
    // The quotes keep a path with spaces in one piece. With --noout only the exit status matters,
    // and 0 means the file parsed.
    const std::string command = std::string(QV_XMLLINT) + " --noout '" + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Gives each test a fresh temporary folder with a mod directory and an imitation of the Linux
// network interface tree, plus settings and a fake game hooked into the global services.
class RuntimeStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart; leftovers under the
        // same name are removed first.
        m_folder = fs::temp_directory_path() / ("qv_netstats_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "mod");
        m_settings = new core::SettingsRepository();
        core::g_settingsRepository = m_settings;
        m_settings->setString("GSModDirectory", (m_folder / "mod").string());
        netServices().gameServer = &m_game;
        netServices().players = &m_game;
        // A machine with a loopback and one Ethernet interface.
        const fs::path sys = m_folder / "sys";
        writeFile(sys / "lo/ifindex", "1");
        writeFile(sys / "lo/type", "772");
        writeFile(sys / "lo/operstate", "unknown");
        writeFile(sys / "lo/address", "00:00:00:00:00:00");
        writeFile(sys / "eth0/ifindex", "2");
        writeFile(sys / "eth0/type", "1");
        writeFile(sys / "eth0/operstate", "up");
        writeFile(sys / "eth0/speed", "1000");
        writeFile(sys / "eth0/address", "52:54:00:12:34:56");
        setOctets(1000, 5000);
    }

    void TearDown() override
    {
        // The singleton goes first, while the services and settings it may use are still there.
        // The services are then cleared before m_game, which they point to, is destroyed with the
        // fixture.
        RuntimeStatistics::destroy();
        netServices() = NetServices{};
        core::g_settingsRepository = nullptr;
        m_settings->release();
        fs::remove_all(m_folder);
    }

    // These are running totals, as the kernel keeps them; a rate comes from the difference between
    // two readings.
    void setOctets(int in, int out)
    {
        writeFile(m_folder / "sys/eth0/statistics/rx_bytes", std::to_string(in));
        writeFile(m_folder / "sys/eth0/statistics/tx_bytes", std::to_string(out));
    }

    fs::path m_folder;
    core::SettingsRepository* m_settings = nullptr;
    FakeGame m_game;
};

TEST_F(RuntimeStatisticsTest, FrameLogIsWellFormedWithInterfaceRates)
{
    platform::ManualClock clock(5'000'000'000);
    RuntimeStatistics* stats = RuntimeStatistics::create();
    ASSERT_EQ(RuntimeStatistics::getInstance(), stats);
    stats->setInterfaceRoot((m_folder / "sys").string());
    stats->open(true);
    // The loopback has index 1, so 2 shows that the Ethernet interface was chosen.
    EXPECT_EQ(stats->getInterfaceIndex(), 2);
    const std::string path = stats->getFrameLogPath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("/Logs/runtime_server_"), std::string::npos);
    EXPECT_EQ(fs::path(path).filename().string().find_first_not_of(
                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._"),
              std::string::npos);

    m_game.figures.sent = 0; // a frame with nothing sent leaves the minimum alone
    m_game.figures.received = 50;
    m_game.figures.streamManagers = {{1, 2}, {3, 4}, {5, 6}};
    m_game.figures.networkables = {{7, 8}};
    stats->logFrame();
    // One second passes while the totals go from 1000 to 3000 in and from 5000 to 5500 out, which
    // gives the 2000 and 500 per second expected below. Both changes must come before the next
    // logFrame.
    clock.advanceSeconds(1.0);
    setOctets(3000, 5500);
    m_game.figures.sent = 400;
    stats->logFrame();
    m_game.figures.sent = 200;
    stats->logFrame();
    stats->makeMark();
    stats->close();

    // Three logFrame calls; the mark does not count as a frame.
    EXPECT_EQ(stats->getFrameCount(), 3);
    EXPECT_EQ(stats->getMinSent(), 200.0f);
    EXPECT_EQ(stats->getMaxSent(), 400.0f);
    // The frame with nothing sent is left out of the minimum but counts in the average: (0 + 400 +
    // 200) / 3 = 200.
    EXPECT_FLOAT_EQ(stats->getAvgSent(), 200.0f);
    ASSERT_TRUE(wellFormed(path));
    const std::string text = readFile(path);
    // rfind from position 0 can match only at the start, so the declaration must open the file.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u);
    EXPECT_NE(text.find("href=\"runtimexmltocsv.xsl\""), std::string::npos);
    EXPECT_NE(text.find("nrb=\"2000.000000\" nsb=\"500.000000\""), std::string::npos);
    // Stream manager ids count from 0, so id 2 is the third pair, {5, 6}.
    EXPECT_NE(text.find("\t\t<sm id=\"2\" r=\"5.000000\" s=\"6.000000\"/>"), std::string::npos);
    EXPECT_NE(text.find("<e pc=\"99999\""), std::string::npos);
}

TEST_F(RuntimeStatisticsTest, ReportOnlyWithNetGraphAndEscaped)
{
    RuntimeStatistics* stats = RuntimeStatistics::create();
    const fs::path report = m_folder / "mod/networkstats.xml";
    // The name holds markup characters and a control character that XML 1.0 does not allow even
    // when escaped, so it has to be replaced.
    stats->addObject(7, 1, "tank & <\"heavy\">\x01", 800);
    stats->addObject(7, 2, "other", 9999); // the first report holds
    stats->addObject(8, 0, "silent", 100);
    stats->addCompressedSize(7, 400);
    stats->addCompressedSize(7, 200);
    stats->addCompressedSize(99, 5); // no record: nothing
    const auto& record = stats->getObjects().at("7");
    EXPECT_EQ(record.uncompressedSize, 800u);
    EXPECT_EQ(record.rootId, 1);
    // Compression is the percentage saved of the 800 uncompressed: 400 saves 50, 200 saves 75, and
    // the mean is 62.5.
    EXPECT_FLOAT_EQ(record.minCompression, 50.0f);
    EXPECT_FLOAT_EQ(record.maxCompression, 75.0f);
    EXPECT_FLOAT_EQ(record.avgCompression, 62.5f);
    EXPECT_FLOAT_EQ(record.minSize, 200.0f);

    // The setting has not been made yet, so the first call must write no file; the same call
    // writes it once the setting is true.
    stats->saveStats();
    EXPECT_FALSE(fs::exists(report));
    m_settings->setBool("GSShowNetGraph", true);
    stats->saveStats();
    ASSERT_TRUE(fs::exists(report));
    ASSERT_TRUE(wellFormed(report));
    const std::string text = readFile(report);
    // The total still counts object 8, although its entry is left out.
    EXPECT_NE(text.find("<objects totalNetworkableCount=\"2\">"), std::string::npos);
    EXPECT_NE(text.find("<templatename>tank &amp; &lt;&quot;heavy&quot;&gt;?</templatename>"), std::string::npos);
    EXPECT_EQ(text.find("silent"), std::string::npos); // nothing compressed: left out
    EXPECT_NE(text.find("\t\t\t\t<min>50.000000</min>"), std::string::npos);
}

TEST_F(RuntimeStatisticsTest, CollectorSumsRemoteConnectionsAndSplitsByStream)
{
    NetworkStatsCollector collector;
    collector.addStreamTraffic(0, 30, 1);
    collector.addStreamTraffic(2, 270, 19);
    // If this were counted, the total sent would be 1300 and the shares below would no longer
    // hold.
    collector.addStreamTraffic(5, 1000, 1000); // no such stream
    collector.update();
    EXPECT_EQ(collector.getSent(), 300.0f); // players 0 and 1; 9 has no connection
    EXPECT_EQ(collector.getReceived(), 20.0f);
    // Players 0 and 1 each report 2 as their last figure.
    EXPECT_EQ(collector.getStreamFigure(1), 4.0f);
    // Shares are percentages of the stream traffic: 30 of 300 sent is 10, 270 of 300 is 90, and 19
    // of 20 received is 95.
    EXPECT_FLOAT_EQ(collector.getSentShare(0), 10.0f);
    EXPECT_FLOAT_EQ(collector.getSentShare(2), 90.0f);
    EXPECT_FLOAT_EQ(collector.getReceivedShare(2), 95.0f);
    collector.update(); // the accumulators were cleared
    // With no traffic the share must be a plain 0; dividing zero by zero would give NaN, which
    // equals nothing.
    EXPECT_EQ(collector.getSentShare(2), 0.0f);
}

} // namespace
