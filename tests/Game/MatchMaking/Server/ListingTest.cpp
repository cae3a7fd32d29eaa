// The server listing: the snapshot the keys report, the listing back end's
// callbacks and key lists, and the matchmaking server that starts and
// thinks it, answering a browser on a real socket.

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "External/GameSpy/qr2/Qr2Keys.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/MatchMaking/Server/GameSpyBackend.h"
#include "Game/MatchMaking/Server/ListingSettings.h"
#include "Game/MatchMaking/Server/MatchMakingServer.h"
#include "Game/MatchMaking/Server/ServerInfo.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/StatsModule.h"
#include "Platform/Socket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace game::matchmaking::test {
namespace {

class CountingListingGame final : public IListingGame {
public:
    int getConnectionCount() override { return connections; }
    std::string getMapName() override
    {
        // Each refresh asks for the map name once, so this counts the refreshes.
        ++refreshes;
        return mapName;
    }
    std::string getGameModeName() override { return "gpm_cq"; }
    int getMapSize() override { return 32; }
    bool getPureContent() override { return true; }
    int getGamePort() override { return gamePort; }

    int connections = 0;
    // 0 means that no port is bound yet; the listing then falls back to the port in the settings.
    int gamePort = 0;
    std::string mapName = "SAMPLE_FLATS";
    int refreshes = 0;
};

// The status is a plain member so that a test can change it between two queries: 1 is listed as
// playing, 3 as waiting.
class StatusLogic final : public gametest::NeutralGameLogic {
public:
    int getGameStatus() override { return status; }
    void getVoipServerInfo(VoipServerInfo& out) override { out.enabled = true; }
    int status = 1;
};

std::vector<std::string> g_listingLog;

// Only the message text is kept, so these expectations do not depend on module names or source
// lines.
void listingCollectLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                       const std::string&, void*)
{
    g_listingLog.push_back(text);
}

class ListingTest : public ::testing::Test {
protected:
    ListingTest()
    {
        // The sample mod's descriptions: the level display names.
        const fs::path source = fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300";
        const fs::path target = fs::path(env.root()) / "mods" / "qv7300";
        fs::copy_file(source / "mod.desc", target / "mod.desc", fs::copy_options::overwrite_existing);
        // Only the Info directories are copied, as the descriptions are all that the display names
        // need.
        for (const char* level : {"sample_flats", "sample_ridge"}) {
            fs::create_directories(target / "Levels" / level / "Info");
            fs::copy(source / "Levels" / level / "Info", target / "Levels" / level / "Info",
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        module = new StatsModule();
        core::g_classManager->registerServer(module);
        // The module is registered before the load, since refresh takes the mod information from
        // the registered one.
        g_modInfo->load();
        // The globals get plain pointers to members of this object, so the destructor must clear
        // them before the members go away.
        world::g_playerManager = &players;
        g_gameLogic = &logic;
        g_listingLog.clear();
        core::setDebugCallback(core::DLLog, &listingCollectLog, nullptr);
    }
    ~ListingTest() override
    {
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        g_gameLogic = nullptr;
        world::g_playerManager = nullptr;
        core::g_classManager->unregisterServer(module);
        // The players go last, when the global manager no longer leads to them.
        for (Player* p : owned)
            p->release();
    }

    // The number of players made so far becomes the new player's index. The pointer goes into two
    // lists: players is what the listing walks, owned is what the destructor releases.
    Player* addPlayer(const std::string& name, int ping, int score, int kills, int deaths)
    {
        auto* p = new Player(static_cast<int>(owned.size()));
        p->setName(name);
        p->setPing(ping);
        p->getScore()->score = score;
        p->getScore()->kills = kills;
        p->getScore()->deaths = deaths;
        owned.push_back(p);
        players.players.push_back(p);
        return p;
    }

    game::test::ServerEnvironment env;
    StatsModule* module = nullptr;
    worldtest::NeutralPlayerManager players;
    StatusLogic logic;
    std::vector<Player*> owned;
    CountingListingGame game;
};

TEST_F(ListingTest, SnapshotFromTheSettingsGameAndPlayers)
{
    ServerSettings& s = *env.settings;
    s.serverName = "";
    s.password = "secret";
    s.tkPunishEnabled = true;
    // Expected as "0" below: the key carries a flag, and 99 does not set it.
    s.soldierFriendlyFire = 99;
    s.spawnTime = 7.5f;
    s.serverPort = 17600;
    env.repository->setString("ServerInfoProvider", "Acme");
    // Another flag: the setting 2 is listed as "1".
    env.repository->setInt("GameSpyRankedTournament", 2);
    env.repository->setString("GSModDirectory", "mods/QV7300");
    addPlayer("ann", 40, 12, 3, 1);
    addPlayer("bob", 61, -2, 0, 4)->setTeam(2);
    // Five connections against two players show that the listed player count comes from the game
    // and not from the rows.
    game.connections = 5;

    ServerInfo info;
    info.refresh(&game);
    // The host name differs between machines, so the expected server name is put together at run
    // time.
    const std::string computer = platform::hostName();
    // Every value is text, and numbers with a fraction have six decimals, so 7.5 becomes
    // "7.500000". The average ping is cut to a whole number: (40 + 61) / 2 = 50.5 gives "50".
    const std::pair<int, std::string> expected[] = {
        {ServerInfo::kHostname, "Quarrybound 7300 " + (computer.empty() ? std::string("unknown") : computer)},
        {ServerInfo::kVersion, "1.06.25.0"},
        {ServerInfo::kMapName, "Sample Flats"},
        {ServerInfo::kGameType, "gpm_cq"},
        {ServerInfo::kGameVariant, "qv7300"},
        {ServerInfo::kNumPlayers, "5"},
        {ServerInfo::kMaxPlayers, "16"},
        {ServerInfo::kPassword, "1"},
        {ServerInfo::kVoip, "1"},
        {ServerInfo::kFriendlyFire, "0"},
        {ServerInfo::kTkMode, "Punish"},
        {ServerInfo::kSpawnTime, "7.500000"},
        {ServerInfo::kTeamRatio, "100.000000"},
        {ServerInfo::kPure, "1"},
        {ServerInfo::kMapSize, "32"},
        {ServerInfo::kHostPort, "17600"},
        {ServerInfo::kProvider, "Acme"},
        {ServerInfo::kType, "0"},
        {ServerInfo::kAveragePing, "50"},
        {ServerInfo::kRankedTournament, "1"},
        {ServerInfo::kRanked, "0"},
    };
    for (const auto& [index, value] : expected)
        EXPECT_EQ(*info.getValue(index), value) << "index " << index;
    // An index outside the table gives null rather than an empty text, so callers must check
    // before they dereference.
    EXPECT_EQ(info.getValue(46), nullptr);
    EXPECT_EQ(info.getValue(-1), nullptr);
    ASSERT_EQ(info.getPlayerCount(), 2);
    // The columns run name, ping, team, score, kills, deaths and one more, which is 0 here.
    const char* bob[] = {"bob", "61", "2", "-2", "0", "4", "0"};
    for (int c = 0; c < ServerInfo::kColumns; ++c)
        EXPECT_EQ(*info.getPlayerValue(1, c), bob[c]) << "column " << c;
    EXPECT_EQ(info.getPlayerValue(0, 7), nullptr);
    EXPECT_EQ(info.getPlayerValue(64, 0), nullptr);

    // A map the mod does not describe has no display name.
    game.mapName = "elsewhere";
    info.refresh(&game);
    EXPECT_EQ(*info.getValue(ServerInfo::kMapName), "");
}

// The listing sends browsers to the port the game socket bound, which a
// command line's +port makes differ from the settings' one.
TEST_F(ListingTest, HostPortIsThePortTheGameBound)
{
    const struct {
        int settingsPort;
        int boundPort;
        const char* listed;
    } cases[] = {
        {17567, 23010, "23010"}, // +port 23010
        {17600, 17600, "17600"},
        {17600, 0, "17600"}, // nothing bound yet: the setting
    };
    for (const auto& c : cases) {
        env.settings->serverPort = c.settingsPort;
        game.gamePort = c.boundPort;
        // A new snapshot for each case, so that no port is left over from the one before.
        ServerInfo info;
        info.refresh(&game);
        EXPECT_EQ(*info.getValue(ServerInfo::kHostPort), c.listed) << c.settingsPort << " bound " << c.boundPort;
    }
}

TEST_F(ListingTest, SeventyPlayersGiveSixtyFourRowsAndTheConnectionCount)
{
    // The pings equal the player numbers, which makes the average show how many rows were taken.
    for (int i = 0; i < 70; ++i)
        addPlayer("p" + std::to_string(i), i, 0, 0, 0);
    game.connections = 70;
    ServerInfo info;
    info.refresh(&game);
    EXPECT_EQ(info.getPlayerCount(), 64);
    EXPECT_EQ(*info.getValue(ServerInfo::kNumPlayers), "70");
    EXPECT_EQ(*info.getPlayerValue(63, ServerInfo::kColName), "p63");
    // The sum of 0 to 63 is 2016, and 2016 / 64 = 31.5 is cut to 31. All 70 players would have
    // given 34.
    EXPECT_EQ(*info.getValue(ServerInfo::kAveragePing), "31"); // 0..63 over 64 rows
}

TEST_F(ListingTest, WithoutTheModInformationTheSnapshotStaysAsItWas)
{
    ServerInfo info;
    env.settings->serverName = "first";
    info.refresh(&game);
    core::g_classManager->unregisterServer(module);
    module = new StatsModule();
    env.settings->serverName = "second";
    // With no module registered the refresh changes nothing at all: even the server name, which
    // comes from the settings, stays "first".
    info.refresh(&game);
    EXPECT_EQ(*info.getValue(ServerInfo::kHostname), "first");
    // Gives the destructor a registered module to take out again.
    core::g_classManager->registerServer(module);
}

TEST(ListingGameVariant, LowerCaseAfterTheFirstSlash)
{
    // Only the first slash counts, so "some/deep" keeps its second one. A text without a slash
    // comes back unchanged, capitals included.
    const std::pair<const char*, const char*> cases[] = {
        {"mods/QV7300", "qv7300"}, {"Mods/Some/Deep", "some/deep"}, {"NoSlash", "NoSlash"}, {"mods/", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ServerInfo::gameVariantOf(in), out) << in;
}

TEST_F(ListingTest, CallbacksAnswerFromTheSnapshotAndTheGame)
{
    MatchMakingServer owner(&game, false);
    GameSpyBackend backend(owner, false);
    ASSERT_TRUE(backend.isInitialized());
    // The back end is ready without a reporter, so the callbacks can be called directly and no
    // socket is involved.
    EXPECT_EQ(backend.getReporter(), nullptr);
    env.settings->serverName = "Listed";
    addPlayer("ann", 40, 12, 3, 1);
    ServerInfo info;
    info.refresh(&game);
    backend.setServerInfo(&info);
    ScoreManager* scores = new ScoreManager();
    scores->setTickets(1, 150);
    scores->setTickets(2, 99);
    // The team score key reads the tickets from this global at the time of the query. Rows start
    // at 0 and teams at 1, so row 0 gives team 1's 150.
    g_scoreManager = scores;

    // Calls the callback the way the reporter would, with the back end as user data. The buffer's
    // length includes the closing zero, which is why the expected texts end in \0 and need the s
    // suffix to keep it.
    const auto server = [&](int key) {
        qr2::Buffer b;
        GameSpyBackend::onServerKey(key, b, &backend);
        return std::string(reinterpret_cast<const char*>(b.data), b.length);
    };
    const auto row = [&](int key, int r) {
        qr2::Buffer b;
        GameSpyBackend::onPlayerTeamKey(key, r, b, &backend);
        return std::string(reinterpret_cast<const char*>(b.data), b.length);
    };
    using namespace std::string_literals;
    EXPECT_EQ(server(qr2::kKeyHostname), "Listed\0"s);
    EXPECT_EQ(server(qr2::kKeyGamename), "kestra\0"s);
    EXPECT_EQ(server(qr2::kKeyNumteams), "\0"s);
    // An unknown key still gets an empty text: a reply without it would shift the values that
    // follow.
    EXPECT_EQ(server(200), "\0"s);
    EXPECT_EQ(server(qr2::kKeyGamemode), "openplaying\0"s);
    logic.status = 3;
    // The snapshot was not refreshed after the status change, so this key is answered from the
    // running game logic.
    EXPECT_EQ(server(qr2::kKeyGamemode), "openwaiting\0"s);
    EXPECT_EQ(row(qr2::kKeyPlayer, 0), "ann\0"s);
    // Skill reports the kills: ann has 3.
    EXPECT_EQ(row(qr2::kKeySkill, 0), "3\0"s);
    // A row without a player gives an empty text, whether it lies past the one player or past the
    // 64 rows.
    EXPECT_EQ(row(qr2::kKeyPlayer, 1), "\0"s);
    EXPECT_EQ(row(qr2::kKeyPlayer, 64), "\0"s);
    EXPECT_EQ(row(qr2::kKeyScoreT, 0), "150\0"s);
    EXPECT_EQ(row(qr2::kKeyScoreT, 1), "99\0"s);
    // A team row past the second gives "0", not an empty text.
    EXPECT_EQ(row(qr2::kKeyScoreT, 2), "0\0"s);
    EXPECT_EQ(row(qr2::kKeyTeamT, 0), "\0"s); // no game logic of its own: no team names
    // The global is cleared before the release so that it never points at a freed manager.
    g_scoreManager = nullptr;
    scores->release();

    EXPECT_EQ(GameSpyBackend::onCount(qr2::kPlayerKeys, &backend), 1);
    EXPECT_EQ(GameSpyBackend::onCount(qr2::kTeamKeys, &backend), 2);
    // Server keys have no rows to count, and -1 says so.
    EXPECT_EQ(GameSpyBackend::onCount(qr2::kServerKeys, &backend), -1);

    const auto list = [&](qr2::KeyType type) {
        qr2::KeyBuffer keys;
        GameSpyBackend::onKeyList(type, keys, &backend);
        return std::vector<int>(keys.keys, keys.keys + keys.count);
    };
    // The order is part of the check and is not numeric: 19 comes before 16, and 73 stands between
    // 64 and 65.
    EXPECT_EQ(list(qr2::kServerKeys),
              (std::vector<int>{1,  2,  3,  5,  6,  7,  8,  10, 11, 19, 16, 17, 4,  52, 53, 54, 55, 56, 57, 58, 59, 60,
                                61, 62, 63, 64, 73, 65, 66, 67, 68, 69, 70, 71, 72, 74, 75, 76, 77, 78, 79, 80, 81}));
    EXPECT_EQ(list(qr2::kPlayerKeys), (std::vector<int>{21, 22, 24, 25, 26, 27, 23}));
    EXPECT_EQ(list(qr2::kTeamKeys), (std::vector<int>{28, 29}));

    GameSpyBackend::registerCustomKeys();
    EXPECT_STREQ(qr2::keyName(52), "qv7300_ranked");
    EXPECT_STREQ(qr2::keyName(73), "qv7300_communitylogo_url");
    EXPECT_STREQ(qr2::keyName(81), "qv7300_allow_spectators");

    // Error 4 replaces the given text with the firewall hint. Other codes keep theirs, with a
    // control character turned into a question mark and a null text into "(unknown)".
    GameSpyBackend::onAddError(4, "ignored", &backend);
    GameSpyBackend::onAddError(-2, "bad\x01key", &backend);
    GameSpyBackend::onAddError(7, nullptr, &backend);
    EXPECT_EQ(g_listingLog, (std::vector<std::string>{"GameSpy query failed: Please check your firewall configuration.",
                                                       "gamespy QR2 failed: add_error_cb: -2: bad?key",
                                                       "gamespy QR2 failed: add_error_cb: 7: (unknown)"}));
}

TEST_F(ListingTest, MatchMakingServerStartsTheReporterAndRefreshesEveryThirtyCalls)
{
    env.settings->gameSpyPort = 0; // a free port of the system's choice
    env.settings->serverName = "Over the wire";
    MatchMakingServer server(&game, false);
    ASSERT_TRUE(server.startReporting(true));
    ASSERT_TRUE(server.isRunning());
    auto* backend = dynamic_cast<GameSpyBackend*>(server.getBackend(0));
    ASSERT_NE(backend, nullptr);
    ASSERT_NE(backend->getReporter(), nullptr);
    EXPECT_EQ(backend->getName(), "gs_qr2");

    // 61 is the smallest number of calls that reaches a third refresh.
    for (int i = 0; i < 61; ++i)
        server.update();
    EXPECT_EQ(game.refreshes, 3); // calls 1, 31 and 61

    const int browser = platform::openUdpSocket();
    ASSERT_TRUE(platform::bindSocket(browser, platform::SocketAddress{{127, 0, 0, 1}, 0}));
    // The setting asked for port 0, so the port really bound has to be read from the reporter.
    const platform::SocketAddress port{{127, 0, 0, 1}, static_cast<std::uint16_t>(backend->getReporter()->queryPort)};
    // The bytes 1 2 3 4 return in the reply and tie it to this query; the 2 after them counts the
    // server keys that follow.
    const std::uint8_t query[] = {0xFE, 0xFD, 0, 1, 2, 3, 4, 2, qr2::kKeyHostname, qr2::kKeyMapname, 0, 0};
    platform::sendDatagram(browser, port, query, sizeof query);
    // The back end does its work inside update(), so the loop has to keep calling it while it
    // waits. With 200 rounds of at most 10 ms it gives up after about two seconds.
    for (int i = 0; i < 200 && !platform::isSocketReadable(browser); ++i) {
        server.update();
        platform::waitReadable(&browser, 1, 10);
    }
    ASSERT_TRUE(platform::isSocketReadable(browser));
    std::uint8_t reply[1500];
    std::size_t length = 0;
    ASSERT_EQ(platform::receiveDatagram(browser, reply, sizeof reply, length, nullptr),
              platform::ReceiveStatus::Datagram);
    using namespace std::string_literals;
    // The reply repeats the query's bytes 0 1 2 3 4 and then gives the values in the order asked,
    // without key names, each closed by a zero. It begins with a zero byte, so a plain C string
    // comparison would see nothing.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply), length),
              "\x00\x01\x02\x03\x04Over the wire\0Sample Flats\0"s);
    platform::closeSocket(browser);
}

TEST_F(ListingTest, APublicServerNeedsAMasterAndSinglePlayerIsNotReported)
{
    env.settings->gameSpyPort = 0;
    MatchMakingServer listed(&game, true);
    EXPECT_FALSE(listed.startReporting(true)); // no master host set
    EXPECT_FALSE(listed.isRunning());

    env.repository->setString(kMasterServerSetting, "127.0.0.1:27999");
    env.repository->setString(kGameKeySetting, "Ab3dE6");
    EXPECT_EQ(listingGameKey(), "Ab3dE6");
    MatchMakingServer withMaster(&game, true);
    EXPECT_TRUE(withMaster.startReporting(true));
    // The key in use had six characters; one of seven is refused as a whole, not shortened.
    env.repository->setString(kGameKeySetting, "toolong");
    EXPECT_EQ(listingGameKey(), "");

    MatchMakingServer single(&game, false);
    // A single player game starts without error but gets no reporter, so success here does not
    // mean that the server is listed.
    ASSERT_TRUE(single.startReporting(false));
    auto* backend = dynamic_cast<GameSpyBackend*>(single.getBackend(0));
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->getReporter(), nullptr);
    single.update(); // thinks without a reporter
}

} // namespace
} // namespace game::matchmaking::test
