// The statistics client against a stand-in statistics server on 127.0.0.1
// (a test-side socket on a thread of its own), and the protocol's bytes.

#include "External/GameSpy/gstats/StatsClient.h"
#include "External/GameSpy/gstats/StatsWire.h"
#include "StandInStatsServer.h"
#include "Platform/Clock.h"
#include "Platform/File.h"
#include "Platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace gamespy;
using gamespytest::StandInStatsServer;

using gamespytest::kTrafficKey;
constexpr const char* kCacheKey = "c4ch3k3y";
constexpr const char* kGameKey = "Gk7Q2x";
// A std::string rather than a plain pointer, so that kChallenge + kGameKey can be joined with +
// where the login response is checked.
const std::string kChallenge = gamespytest::kStandInChallenge;

// Returns the MD5 of the bytes as lower-case hex. It calls OpenSSL directly, so the expected login
// response is worked out apart from the client.
std::string statsTestMd5(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    // Room for two hex digits and the NUL that snprintf adds; a byte of 5 becomes "05", so the
    // text keeps two characters for each byte.
    char text[3];
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(text, sizeof text, "%02x", digest[i]);
        hex += text;
    }
    return hex;
}

// Gives each test its own listening server, its own settings and its own cache folder. The server
// is a member, so its port is already known when SetUp copies it into the settings.
class StatsClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes that run side by side from sharing
        // a cache file, which would let one replay the messages of another.
        m_folder = std::filesystem::temp_directory_path() /
                   ("stats_client_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        settings.host = "127.0.0.1";
        settings.port = server.port;
        settings.gameName = "testgame";
        settings.gameKey = kGameKey;
        settings.trafficKey = kTrafficKey;
        settings.cacheKey = kCacheKey;
        settings.cachePath = (m_folder / "stats.cache").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Logs the client in on a server thread; the login message.
    std::string connect(StatsClient& client, std::int32_t connectionId = 777,
                        std::vector<std::string>* afterLogin = nullptr, std::size_t afterCount = 0)
    {
        std::string login;
        // The server's accept and read block, and so does the client's connect, so the two sides
        // need separate threads. The lambda writes to locals by reference, which is sound only
        // because the thread is joined before this method returns.
        std::thread side([&] {
            login = server.login(connectionId);
            // Reads the replayed messages on the same thread right after the login. If fewer than
            // afterCount arrive, read gives up after 5 s and the caller sees a short list.
            if (afterLogin)
                *afterLogin = server.read(afterCount);
        });
        // This number is what the client reports as "port" in its login message; the address it
        // connects to comes from the settings.
        result = client.connect(29900);
        // After the join no other thread uses the server, so tests may call its read and send
        // directly.
        side.join();
        return login;
    }

    StandInStatsServer server;
    StatsClientSettings settings;
    // Holds the outcome of the last connect made through the helper; the starting value cannot
    // pass for SCConnected.
    StatsConnectResult result = SCInProgress;
    std::filesystem::path m_folder;
};

TEST_F(StatsClientTest, LoginProvesTheGameKeyAndGamesGoOutAtOnce)
{
    StatsClient client(settings);
    const std::string login = connect(client);
    ASSERT_EQ(result, SCConnected);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.getConnectionId(), 777);
    std::string value;
    ASSERT_TRUE(statsValue(login, "response", value)) << login;
    // The response is the MD5 of the challenge followed directly by the game key, so the server
    // can check the key without seeing it.
    EXPECT_EQ(value, statsTestMd5(kChallenge + kGameKey));
    EXPECT_TRUE(statsValue(login, "gamename", value));
    EXPECT_EQ(value, "testgame");
    EXPECT_TRUE(statsValue(login, "port", value));
    EXPECT_EQ(value, "29900");
    // The key itself must not appear anywhere in the login message.
    EXPECT_EQ(login.find(kGameKey), std::string::npos);

    StatsGame* game = client.newGame(false);
    client.sendSnapshot(game, "\\score\\5", true);
    // Two messages are due: the one that newGame sends by itself and the snapshot.
    const std::vector<std::string> got = server.read(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(statsFirstKey(got[0]), "newgame");
    EXPECT_TRUE(statsValue(got[0], "connid", value));
    EXPECT_EQ(value, "777");
    // A null game means the current one. While connected, its id text comes from the connection
    // id, here 777; a game made offline uses its counter instead.
    EXPECT_EQ(client.getGameIdText(nullptr), statsGameIdText(777));
    // The snapshot's backslashes travel as byte 1.
    EXPECT_EQ(got[1].substr(got[1].find("\\gamedata\\") + 10), "\x01score\x01" "5");
    // The last argument of sendSnapshot, true for a final snapshot, travels as "done" with the
    // value 1.
    EXPECT_TRUE(statsValue(got[1], "done", value));
    EXPECT_EQ(value, "1");
    // Messages that went straight to the server must not be in the cache as well, or the next
    // login would send them twice.
    EXPECT_FALSE(std::filesystem::exists(settings.cachePath));
}

TEST_F(StatsClientTest, WhatWasMadeOfflineReachesTheServerFirstAfterTheNextLogin)
{
    StatsClient client(settings);
    StatsGame* game = client.newGame(false);
    // Without a connection the snapshot goes to the cache file, and that counts as success: the
    // result is 0.
    EXPECT_EQ(client.sendSnapshot(game, "interim", false), 0);
    EXPECT_EQ(client.sendSnapshot(nullptr, "last", true), 0);
    // A game made offline has connection id 0, and the replay below still carries "connid" 0
    // although that login was given 42.
    EXPECT_EQ(game->connectionId, 0);
    EXPECT_EQ(client.getGameIdText(game), statsGameIdText(game->counter));
    platform::FileStatus status;
    ASSERT_TRUE(platform::getFileStatus(settings.cachePath, status));
    // Only the owner may read or write the cache. Masking with perms::all leaves just the
    // permission bits to compare.
    EXPECT_EQ(std::filesystem::status(settings.cachePath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::vector<std::string> replayed;
    // Three messages were cached: the new game, "interim" and "last". They must arrive in the
    // order in which they were made, since a snapshot refers to a game announced before it.
    connect(client, 42, &replayed, 3);
    ASSERT_EQ(result, SCConnected);
    ASSERT_EQ(replayed.size(), 3u);
    EXPECT_EQ(statsFirstKey(replayed[0]), "newgame");
    std::string value;
    EXPECT_TRUE(statsValue(replayed[1], "gamedata", value));
    EXPECT_EQ(value, "interim");
    EXPECT_TRUE(statsValue(replayed[2], "gamedata", value));
    EXPECT_EQ(value, "last");
    EXPECT_TRUE(statsValue(replayed[2], "connid", value));
    EXPECT_EQ(value, "0");
    // A replayed cache is deleted, so a further login does not repeat it.
    EXPECT_FALSE(std::filesystem::exists(settings.cachePath));

    // New messages come after the replay.
    client.sendSnapshot(game, "now", false);
    const std::vector<std::string> later = server.read(1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_TRUE(statsValue(later[0], "gamedata", value));
    EXPECT_EQ(value, "now");
}

TEST_F(StatsClientTest, RepliesSplitOrJoinedAcrossSegmentsReachTheirRequests)
{
    StatsClient client(settings);
    connect(client);
    ASSERT_EQ(result, SCConnected);
    // Sized in advance so that each callback can store into its own slot whatever the order of the
    // replies; order records the sequence in which they ran.
    std::vector<StatsReply> replies(3);
    std::vector<int> order;
    const int pidRequest = client.getProfileId("nick", "hash", [&](const StatsReply& r) {
        replies[0] = r;
        order.push_back(0);
    });
    const int dataRequest = client.getPersistentData(5001, 1, 0, "\\rank", [&](const StatsReply& r) {
        replies[1] = r;
        order.push_back(1);
    });
    const int setRequest = client.setPersistentData(5001, 1, 0, true, "\\rank\\3", [&](const StatsReply& r) {
        replies[2] = r;
        order.push_back(2);
    });
    EXPECT_EQ(client.getPendingCount(), 3u);
    // Waits until all three requests have reached the server before any reply is sent.
    ASSERT_EQ(server.read(3).size(), 3u);

    // Two replies in one segment, a third cut in two, a stranger ignored.
    const std::string two = statsFrame("\\getpidr\\5001\\lid\\" + std::to_string(pidRequest), kTrafficKey) +
                            statsFrame("\\getpdr\\1\\lid\\" + std::to_string(dataRequest) +
                                               "\\pid\\5001\\mod\\1234\\length\\7\\data\\\\rank\\3tail",
                                       kTrafficKey);
    // The reply carries the number that the request call returned, as "lid"; that is how the
    // client finds the callback to run.
    const std::string third =
            statsFrame("\\setpdr\\1\\pid\\5001\\lid\\" + std::to_string(setRequest) + "\\mod\\99", kTrafficKey);
    // No request has the number 999, so its reply must run no callback. The last ten bytes sent
    // are only the start of the third frame.
    server.send(statsFrame("\\getpidr\\1\\lid\\999", kTrafficKey) + two + third.substr(0, 10));
    // Delivery over loopback takes a moment, so think is polled up to 100 times with pauses of 2
    // ms; a lost reply ends the loop instead of hanging the test.
    for (int i = 0; i < 100 && order.size() < 2; ++i) {
        EXPECT_TRUE(client.think());
        platform::sleepMilliseconds(2);
    }
    // The third callback must not have run yet, because its frame is still incomplete.
    ASSERT_EQ(order, (std::vector<int>{0, 1}));
    server.send(third.substr(10));
    for (int i = 0; i < 100 && order.size() < 3; ++i) {
        EXPECT_TRUE(client.think());
        platform::sleepMilliseconds(2);
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_TRUE(replies[0].success);
    EXPECT_EQ(replies[0].profileId, 5001);
    EXPECT_EQ(replies[1].modified, 1234);
    // The length field says 7, which covers the backslash, "rank", the second backslash and "3".
    // The letters "tail" after it do not belong to the data.
    EXPECT_EQ(replies[1].data, "\\rank\\3");
    EXPECT_EQ(replies[1].length, 7);
    EXPECT_TRUE(replies[2].success);
    EXPECT_EQ(replies[2].modified, 99);
    EXPECT_EQ(client.getPendingCount(), 0u);

    // A request left waiting fails when the connection closes.
    bool failed = false;
    // The callback writes to a local by reference. closeConnection runs it before returning, with
    // success false and an error text, so no request is silently forgotten.
    client.getProfileId("other", "hash", [&](const StatsReply& r) { failed = !r.success && !r.error.empty(); });
    client.closeConnection();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(client.think());
}

TEST_F(StatsClientTest, APeerThatNeverEndsAMessageIsDropped)
{
    StatsClient client(settings);
    connect(client);
    ASSERT_EQ(result, SCConnected);
    // More bytes than the client agrees to hold, without any end marker, so no message can ever be
    // taken out to make room.
    server.send(std::string(StatsClient::kMaxPending + 100, 'x'));
    bool open = true;
    for (int i = 0; i < 200 && open; ++i) {
        open = client.think();
        platform::sleepMilliseconds(2);
    }
    EXPECT_FALSE(open);
    EXPECT_FALSE(client.isConnected());
}

TEST_F(StatsClientTest, ConnectFailuresEndWithTheirCodes)
{
    {
        // Nobody listens there.
        StatsClientSettings closed = settings;
        closed.port = 1;
        StatsClient client(closed);
        EXPECT_EQ(client.connect(1), SCConnectError);
        EXPECT_FALSE(client.isConnected());
    }
    {
        StatsClient client(settings);
        // The check is set before connect and answers no, which ends the attempt with
        // SCUnavailable although the server is listening.
        client.setAvailability([] { return false; });
        EXPECT_EQ(client.connect(1), SCUnavailable);
    }
    {
        // A challenge without its value.
        StatsClient client(settings);
        // sendMessage frames these bytes, so the client gets a complete message to reject, unlike
        // the unfinished one in the next test.
        std::thread side([&] {
            if (server.accept())
                server.sendMessage("\\nochallengehere\\" + std::string(40, 'z'));
        });
        EXPECT_EQ(client.connect(1), SCBadReply);
        side.join();
        EXPECT_FALSE(client.isConnected());
    }
}

TEST_F(StatsClientTest, AShortChallengeWaitsUntilTheTimeOut)
{
    StatsClient client(settings);
    // The manual clock is passed to nobody; it takes effect while it is alive and adds up the
    // sleeps, so the test can measure the 20 s limit without spending it.
    platform::ManualClock clock(1'000'000'000);
    std::thread side([&] {
        if (server.accept())
            server.send("\\challenge\\short");
    });
    EXPECT_EQ(client.connect(1), SCTimedOut);
    side.join();
    EXPECT_GE(clock.sleptMilliseconds(), 20000);
    // Leaves 100 ms beyond the limit for the last polling step.
    EXPECT_LE(clock.sleptMilliseconds(), 20100);
    EXPECT_EQ(client.getState(), 1);
}

TEST(StatsWire, CacheEntriesReadBackAndABadOneIsSkippedByItsLength)
{
    const std::string a = statsCacheEntry("\\newgame\\\\sesskey\\1", kCacheKey);
    std::string b = statsCacheEntry("\\updgame\\\\sesskey\\1\\gamedata\\x", kCacheKey);
    const std::string c = statsCacheEntry("\\updgame\\\\sesskey\\1\\gamedata\\y", kCacheKey);
    // Changes a bit but not the length of the entry, so the reader can still step over it to the
    // next one.
    b[10] = static_cast<char>(b[10] ^ 0x20); // the message no longer matches its checksum
    std::size_t skipped = 0;
    const std::vector<std::string> read = statsReadCache(a + b + c, kCacheKey, &skipped);
    // Entries a and c survive; b is left out and counted in skipped.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], "\\newgame\\\\sesskey\\1");
    EXPECT_EQ(read[1], "\\updgame\\\\sesskey\\1\\gamedata\\y");
    EXPECT_EQ(skipped, 1u);
    // A cut entry ends the reading; what came before stays.
    EXPECT_EQ(statsReadCache(a + c.substr(0, c.size() - 1), kCacheKey).size(), 1u);
    EXPECT_TRUE(statsReadCache(std::string("\x01\x02\x03", 3), kCacheKey).empty());
    // The stored bytes are not the plain text.
    EXPECT_EQ(a.find("newgame"), std::string::npos);
}

TEST(StatsWire, MessagesSplitAtEveryMarkerAndKeepTheRest)
{
    // Two whole frames and the beginning of a third marker, as if a segment had ended there.
    std::string buffer = statsFrame("\\a\\1", kTrafficKey) + statsFrame("\\b\\2\\c\\x", kTrafficKey) + "\\fin";
    const std::vector<std::string> messages = statsTakeMessages(buffer, kTrafficKey);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "\\b\\2\\c\\x");
    // Whole messages are removed from the caller's buffer, while the unfinished piece stays for
    // the next bytes to complete.
    EXPECT_EQ(buffer, "\\fin");
    std::int32_t value = 0;
    EXPECT_TRUE(statsIntValue(messages[1], "b", value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(statsIntValue(messages[1], "c", value));
    // A number too large for 32 bits is refused, not clipped, while the lowest 32-bit value below
    // is still accepted.
    EXPECT_FALSE(statsIntValue("\\n\\99999999999", "n", value));
    EXPECT_TRUE(statsIntValue("\\n\\-2147483648", "n", value));
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_EQ(statsGameIdText(1).size(), 8u);
    EXPECT_NE(statsGameIdText(1), statsGameIdText(2));
}

TEST(StatsBuckets, AccessorsNameByNumberCreateOnFirstUseAndAnswerTheOperandWithoutAGame)
{
    StatsClientSettings settings; // no cache, never connected
    StatsClient client(settings);
    // With no current game there is no bucket to change, so the operand 4 comes straight back.
    EXPECT_EQ(client.gameIntOp(nullptr, "kills", BucketOp::Add, 4), 4);

    // The new game becomes the current one, which the null game in the calls below stands for.
    StatsGame* game = client.newGame(true);
    client.addTeam(nullptr, 1, "red");
    // Numbers are given in the order of adding, not by index: Bob at index 5 gets 0 and Ann at
    // index 2 gets 1, as the names in the snapshot show.
    client.addPlayer(nullptr, 5, "Bob");
    client.addPlayer(nullptr, 2, "Ann");
    EXPECT_EQ(game->teamNumbers.size(), 2u);
    EXPECT_EQ(game->playerNumbers.size(), 32u);
    // The first Add creates the bucket with 3 and the next makes it 5. The player's "kills" below
    // is a separate bucket of the same name.
    EXPECT_EQ(client.teamIntOp(nullptr, "kills", BucketOp::Add, 3, 1), 3);
    EXPECT_EQ(client.teamIntOp(nullptr, "kills", BucketOp::Add, 2, 1), 5);
    EXPECT_EQ(client.playerIntOp(nullptr, "kills", BucketOp::Add, 1, 2), 1);
    EXPECT_DOUBLE_EQ(client.playerFloatOp(nullptr, "time", BucketOp::Set, 1.5, 5), 1.5);
    EXPECT_EQ(client.gameStringOp(nullptr, "map", BucketOp::Set, "flats"), "flats");
    EXPECT_EQ(client.gameStringOp(nullptr, "map", BucketOp::Concat, "_x"), "flats_x");
    // No number for that index: nothing made, the operand back.
    EXPECT_EQ(client.playerIntOp(nullptr, "kills", BucketOp::Add, 7, 9), 7);
    // A division without a result leaves the bucket.
    EXPECT_EQ(client.gameIntOp(nullptr, "ratio", BucketOp::Set, 8), 8);
    // Dividing by zero answers the operand, 0, and the stored 8 stays as it was.
    EXPECT_EQ(client.gameIntOp(nullptr, "ratio", BucketOp::Div, 0), 0);
    EXPECT_EQ(*game->buckets->find("ratio"), BucketValue(std::int32_t{8}));

    const std::string snapshot = game->buckets->snapshot();
    EXPECT_NE(snapshot.find("\\kills_t0\\5"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\\kills_1\\1"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\\player_0\\Bob"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\\team_t0\\red"), std::string::npos) << snapshot;
    EXPECT_NE(snapshot.find("\\ctime_1\\0"), std::string::npos) << snapshot;
    // Removing Ann adds a "dtime" bucket under her number, 1, not under her index, 2.
    client.removePlayer(nullptr, 2);
    EXPECT_TRUE(game->buckets->find("dtime_1").has_value());

    client.freeGame(game);
    EXPECT_EQ(client.getCurrentGame(), nullptr);
    // Once the game is freed there is no current game, so the snapshot is refused with 5 and
    // nothing is cached.
    EXPECT_EQ(client.sendSnapshot(nullptr, "x", false), 5);
}

} // namespace
