// The address bans: durations, the file they live in, the sweep on a
// hand-driven wall clock, the connection test the network thread asks, and
// banning players through a stand-in game server.

#include "NetTestClient.h"
#include "ServerTestSupport.h"

#include "Core/DebugMessage.h"
#include "Core/Thread.h"
#include "Game/GameServer/AdminCommands.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/GameServer/BanList.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/PRResult.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace game::test {
namespace {

// Wall-clock second at which each BanListTest starts. Expected texts are built from it: a ban of
// 3600 seconds is filed as :1800003600. The sum kNow + 600 still fits a 32-bit int, which the cast
// in the expected script events relies on.
constexpr std::int64_t kNow = 1'800'000'000;

std::string g_banLog;

// Installed through setDebugCallback for DLLog. It keeps the message text and ends it with a line
// break; the user pointer is null, so the text goes to a global.
void collectBanLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                   const std::string&, void*)
{
    g_banLog += text + "\n";
}

// Resolves dotted addresses and two made-up names; asks no name service.
bool testResolve(const std::string& text, std::array<std::uint8_t, 4>& out)
{
    // Cuts a port off: "gate.test:80" becomes "gate.test". Without a colon rfind gives npos, and
    // substr then keeps the whole text.
    const std::string host = text.substr(0, text.rfind(':'));
    if (host == "gate.test") {
        out = {10, 9, 8, 7};
        return true;
    }
    if (host == "loop.test") {
        out = {127, 0, 0, 1};
        return true;
    }
    unsigned a, b, c, d;
    char rest;
    if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255)
        return false;
    out = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
           static_cast<std::uint8_t>(d)};
    return true;
}

// The kick or ban notice, its type id telling ban (1000 +) and player.
class NoticeEvent final : public NetworkEvent {
public:
    // Player 3 gives id 3 for a kick and 1003 for a ban, so one list of sent type ids shows what
    // was sent, for whom and in which order. Player numbers must stay below 1000 for this.
    NoticeEvent(int player, bool ban) : m_id((ban ? 1000 : 0) + player) {}
    int getTypeId() override { return m_id; }
    bool read(net::BitStream&) override { return true; }
    bool write(net::BitStream&) override { return true; }

private:
    int m_id;
};

NetworkEvent* makeNotice(int player, bool ban, int)
{
    return new NoticeEvent(player, ban);
}

bool bannedAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    const std::uint8_t address[4] = {a, b, c, d};
    // Goes through the pointer the network layer holds instead of BanList::getInstance, so asking
    // does not create a list. While no list is registered the answer is false.
    net::INetBanList* bans = net::netServices().banList;
    return bans && bans->isBanned(address);
}

void addAdminOnly(io::ConsoleMethodList& list)
{
    addAdminCommands(list);
}

class BanListTest : public ::testing::Test {
protected:
    // The clock and the resolver are in place before a test first asks for the list, because
    // making it runs the ban file, which resolves addresses and depends on the time.
    BanListTest() : env(&addAdminOnly)
    {
        clock.setWallClockSeconds(kNow);
        BanList::setResolver(&testResolve);
        g_makeKickBanEvent = &makeNotice;
        env.startServer();
        g_banLog.clear();
    }
    // Runs while the members still exist, so the list ends before the environment and the clock
    // do. The global hooks are put back as well, leaving no pointer to this file's functions for
    // the next test.
    ~BanListTest() override
    {
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        BanList::destroyInstance();
        g_makeKickBanEvent = nullptr;
        BanList::setResolver(nullptr);
    }

    // Makes the list on first use. It needs a running game server, since getInstance gives null
    // without one.
    BanList& bans()
    {
        BanList* list = BanList::getInstance();
        EXPECT_NE(list, nullptr);
        return *list;
    }
    std::string file() const { return env.read("Settings/banlist.con"); }
    // Ends the program's list and makes it anew from the file.
    BanList& restart()
    {
        BanList::destroyInstance();
        return bans();
    }

    // Declared before env, so it is built first and destroyed last; the environment lives entirely
    // inside the clock's lifetime.
    platform::ManualClock clock;
    ServerEnvironment env;
};

TEST(BanDurationTest, TextsReadAsTheOperatorMeansThem)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // A plain number counts from now, a number after a colon is an absolute second: "3600" gives
    // 1800003600, ":12345" gives 12345. The largest 64-bit value is therefore accepted with a
    // colon and refused without one, as adding kNow to it would overflow.
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
        std::int32_t kind;
    } cases[] = {
        {"", true, 0, BKPermanent},
        {"perm", true, 0, BKPermanent},
        {"PeRm", true, 0, BKPermanent},
        {"ROUND", true, 0, BKRound},
        {"3600", true, kNow + 3600, BKTimed},
        {" +7", true, kNow + 7, BKTimed},
        {"12abc", true, kNow + 12, BKTimed},
        {"abc", true, kNow, BKTimed}, // no digits: until now
        {":12345", true, 12345, BKTimed},
        {":9223372036854775807", true, kMax, BKTimed},
        {"-5", false, 0, 0},
        {":-5", false, 0, 0},
        {"9223372036854775807", false, 0, 0}, // now + that overflows
        {":99999999999999999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        BanDuration d;
        std::string why;
        EXPECT_EQ(parseBanDuration(c.text, kNow, d, &why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d.value, c.value) << c.text;
            EXPECT_EQ(d.kind, c.kind) << c.text;
        } else {
            EXPECT_NE(why.find(c.text), std::string::npos) << why;
        }
    }
}

TEST_F(BanListTest, TheFileHoldsTimedAndPermanentBansAndTheListingShowsAllThree)
{
    EXPECT_EQ(env.typed("admin.addAddressToBanList 127.0.0.2 3600"), "");
    // The duration is filed as an absolute end time, so a later read of the file does not start
    // the 3600 seconds anew.
    EXPECT_EQ(file(), "admin.addAddressToBanList 127.0.0.2 :" + std::to_string(kNow + 3600) + "\n");
    EXPECT_EQ(env.typed("admin.addAddressToBanList 10.0.0.1"), "");
    EXPECT_EQ(env.typed("admin.addAddressToBanList 10.0.0.3 rOuNd"), "");
    EXPECT_EQ(file(), "admin.addAddressToBanList 10.0.0.1 Perm\n"
                      "admin.addAddressToBanList 127.0.0.2 :" +
                          std::to_string(kNow + 3600) + "\n");

    clock.advanceSeconds(100);
    EXPECT_EQ(env.typed("admin.listBannedAddresses"),
              "IP: 10.0.0.1 Perm\nIP: 10.0.0.3 Round\nIP: 127.0.0.2 Time Left: 3500\n");

    // The same text again replaces its entry; removal needs the exact text.
    EXPECT_EQ(env.typed("admin.addAddressToBanList 10.0.0.1:17567 60"), "");
    env.typed("admin.removeAddressFromBanList 10.0.0.1:1756");
    env.typed("admin.removeAddressFromBanList 10.0.0.1");
    EXPECT_EQ(bans().entries().size(), 3u);
    EXPECT_EQ(bans().entries().count("10.0.0.1:17567"), 1u);

    env.typed("admin.clearBanList");
    EXPECT_EQ(env.typed("admin.listBannedAddresses"), "");
    EXPECT_EQ(file(), "");
}

TEST_F(BanListTest, ARestartKeepsPermanentAndTimedBansAndARoundEndEndsRoundBans)
{
    env.typed("admin.addAddressToBanList 10.0.0.1 perm");
    env.typed("admin.addAddressToBanList 10.0.0.2 3600");
    env.typed("admin.addAddressToBanList 10.0.0.3 round");
    const std::string saved = file();

    // The round ban is missing afterwards because it was not in the file. The timed one still has
    // 3600 seconds, since the hand-driven clock has not moved.
    BanList& again = restart();
    EXPECT_EQ(again.listBannedAddresses(), "IP: 10.0.0.1 Perm\nIP: 10.0.0.2 Time Left: 3600\n");
    // Running the file rewrote nothing.
    EXPECT_EQ(file(), saved);
    EXPECT_TRUE(bannedAddress(10, 0, 0, 2));

    env.typed("admin.addAddressToBanList 10.0.0.3 round");
    EXPECT_TRUE(bannedAddress(10, 0, 0, 3));
    // Reload rebuilds the entries from the file, which drops the round ban just added and leaves
    // the two filed ones.
    again.reload();
    EXPECT_FALSE(bannedAddress(10, 0, 0, 3));
    EXPECT_TRUE(bannedAddress(10, 0, 0, 1));
    EXPECT_EQ(again.entries().size(), 2u);
}

TEST_F(BanListTest, ATimedBanIsSweptWithinOneVisitOfTenEntries)
{
    BanList& list = bans();
    // An empty duration means permanent. Nine of these and the timed ban below make ten entries,
    // exactly what one sweep looks at.
    for (int i = 1; i <= 9; ++i)
        ASSERT_TRUE(list.insertAddressBan("10.0.1." + std::to_string(i), ""));
    ASSERT_TRUE(list.insertAddressBan("10.0.2.1", "60"));
    list.save();
    const std::string saved = file();
    list.sweep();
    EXPECT_EQ(list.entries().size(), 10u);

    clock.advanceSeconds(61);
    // Due but not yet swept: it still refuses.
    EXPECT_TRUE(bannedAddress(10, 0, 2, 1));
    list.sweep();
    EXPECT_EQ(list.entries().size(), 9u);
    EXPECT_FALSE(bannedAddress(10, 0, 2, 1));
    EXPECT_TRUE(bannedAddress(10, 0, 1, 9));
    // The sweep does not save.
    EXPECT_EQ(file(), saved);

    // The cursor wraps: with more entries than one visit, every due ban goes
    // within two visits of twenty.
    for (int i = 1; i <= 15; ++i)
        ASSERT_TRUE(list.insertAddressBan("10.0.3." + std::to_string(i), "5"));
    // Nine permanent and fifteen timed bans make 24 entries. Three sweeps of ten look at up to 30,
    // enough to reach the due bans wherever the cursor stood, and the nine permanent ones remain.
    clock.advanceSeconds(6);
    list.sweep();
    list.sweep();
    list.sweep();
    EXPECT_EQ(list.entries().size(), 9u);
}

TEST_F(BanListTest, TheConnectionTestRefusesBannedSendersOnAnyPort)
{
    EXPECT_FALSE(bannedAddress(127, 0, 0, 2));
    env.typed("admin.addAddressToBanList 127.0.0.2 3600");
    EXPECT_EQ(net::netServices().banList, BanList::existingInstance());
    EXPECT_TRUE(bannedAddress(127, 0, 0, 2));
    EXPECT_FALSE(bannedAddress(127, 0, 0, 1));

    // A port in the text bans the whole address; a name bans what it
    // resolved to when it was added.
    env.typed("admin.addAddressToBanList 10.0.0.1:17567");
    env.typed("admin.addAddressToBanList gate.test:80 round");
    EXPECT_TRUE(bannedAddress(10, 0, 0, 1));
    EXPECT_TRUE(bannedAddress(10, 9, 8, 7));
    env.typed("admin.removeAddressFromBanList gate.test:80");
    EXPECT_FALSE(bannedAddress(10, 9, 8, 7));
}

TEST_F(BanListTest, ANetworkServerRefusesABannedSenderWith22AndAdmitsOthers)
{
    env.typed("admin.addAddressToBanList 127.0.0.2 3600");
    // The server is opened after the socket factory is set, and the factory is deleted after the
    // server is closed and released; keep that order.
    net::g_socketFactory = new net::SocketFactory();
    net::NetServer* server = new net::NetServer();
    server->setNetworkVersion(0x16001900);
    ASSERT_EQ(server->open("127.0.0.1", 0, false), net::PROk);
    nettest::Client banned(2);
    nettest::Client welcome(1);
    banned.setServer(server->getPort());
    welcome.setServer(server->getPort());
    banned.sendRequest(nettest::Request());
    nettest::Reply reply;
    ASSERT_TRUE(banned.next(reply));
    EXPECT_EQ(reply.type, net::PTRefusal);
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(net::PRBanned));
    EXPECT_GE(welcome.connect(), 0);
    server->close();
    server->release();
    delete net::g_socketFactory;
    net::g_socketFactory = nullptr;
}

TEST_F(BanListTest, RefusedTextsLeaveTheListAndTheFileAsTheyWere)
{
    env.typed("admin.addAddressToBanList 10.0.0.1");
    const std::string saved = file();
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"admin.addAddressToBanList \"\"", "empty"},
        {"admin.addAddressToBanList \"10.0.0.2 Perm\"", "blank"},
        {"admin.addAddressToBanList \"10.0.0.2\tx\"", "refused"},
        {"admin.addAddressToBanList nowhere.test", "names no network address"},
        {"admin.addAddressToBanList 10.0.0.2 -5", "negative"},
        {"admin.addAddressToBanList 10.0.0.2 99999999999999999999", "too large"},
    };
    for (const Case& c : cases) {
        const std::string answer = env.typed(c.line);
        EXPECT_NE(answer.find(c.says), std::string::npos) << c.line << " -> " << answer;
    }
    // A text the file would not read back as one address.
    EXPECT_FALSE(env.typed("admin.addAddressToBanList \"a\"\"b\"").empty());
    EXPECT_EQ(bans().entries().size(), 1u);
    EXPECT_EQ(file(), saved);
}

TEST_F(BanListTest, AFileNameThatDoesNotResolveIsKeptButBansNobody)
{
    env.write("Settings/banlist.con", "admin.addAddressToBanList nowhere.test Perm\n"
                                      "admin.addAddressToBanList 10.0.0.5 Perm\n");
    // Has to come before bans(), whose first call runs the file and logs the name that does not
    // resolve.
    core::setDebugCallback(core::DLLog, &collectBanLog, nullptr);
    BanList& list = bans();
    EXPECT_NE(g_banLog.find("nowhere.test"), std::string::npos) << g_banLog;
    EXPECT_TRUE(bannedAddress(10, 0, 0, 5));
    // Adding a ban rewrites the file, which shows that the unresolved entry is written back and
    // not lost.
    env.typed("admin.addAddressToBanList 10.0.0.6");
    EXPECT_EQ(file(), "admin.addAddressToBanList 10.0.0.5 Perm\n"
                      "admin.addAddressToBanList 10.0.0.6 Perm\n"
                      "admin.addAddressToBanList nowhere.test Perm\n");
    EXPECT_EQ(list.entries().size(), 3u);
}

TEST_F(BanListTest, AFailedSaveIsReportedWithPathAndReasonAndKeepsTheBans)
{
    // A directory takes the file's name, so opening it for writing fails whatever the user's
    // rights are.
    fs::create_directories(fs::path(env.folder()) / "Settings" / "banlist.con");
    core::setDebugCallback(core::DLLog, &collectBanLog, nullptr);
    env.typed("admin.addAddressToBanList 10.0.0.1");
    EXPECT_NE(g_banLog.find("The ban list could not be saved to"), std::string::npos) << g_banLog;
    EXPECT_NE(g_banLog.find("Settings/banlist.con: "), std::string::npos) << g_banLog;
    EXPECT_TRUE(bannedAddress(10, 0, 0, 1));
}

TEST_F(BanListTest, WithAnOverlayTheFileIsTheOverlays)
{
    fs::create_directories(fs::path(env.root()) / "overlay" / "Settings");
    env.repository->setString("GSOverlayPath", env.root() + "/overlay/");
    env.typed("admin.addAddressToBanList 10.0.0.1");
    EXPECT_TRUE(fs::exists(fs::path(env.root()) / "overlay" / "Settings" / "banlist.con"));
    EXPECT_FALSE(env.exists("Settings/banlist.con"));
    env.repository->setString("GSOverlayPath", "");
}

// The scripts' face: the events a ban and a kick raise.
class BanScripts final : public IPythonHost {
public:
    void dispatchEvent(int event, const ScriptArguments& values) override
    {
        // One row per event: the event id, then its values, a player as its index. A ban of player
        // 3 for 600 seconds becomes {17, 3, 1800000600, BKTimed}.
        std::vector<int> row{event};
        for (const ScriptValue& v : values)
            row.push_back(v.kind() == ScriptValue::Kind::Player ? v.getPlayerIndex() : v.asInt());
        events.push_back(row);
    }
    std::vector<std::vector<int>> events;
};

TEST_F(BanListTest, BanningAPlayerBansItsAddressAnnouncesAndKicks)
{
    BanScripts scripts;
    g_pythonHost = &scripts;
    // Clears the global on each way out, a failed ASSERT included. It is declared after scripts,
    // so it runs before scripts is destroyed.
    const struct Unset {
        ~Unset() { g_pythonHost = nullptr; }
    } unset;
    NamedPlayerRoster players;
    players.add("Alpha", 3);
    players.add("Bravo", 7);
    players.add("Nomad", 9);
    players.add("Away", 11);
    env.server.addresses[3] = "127.0.0.3";
    env.server.addresses[7] = "127.0.0.7";
    env.server.addresses[9] = ""; // connected, address unknown

    struct Case {
        const char* line;
        const char* answer;
    } refusals[] = {
        {"admin.banPlayer \"\"", "Player not found."},
        {"admin.banPlayer Zulu", "Player not found."},
        {"admin.banPlayer 42", "Player not found."},
        {"admin.banPlayer Alpha -5", "Ban duration \"-5\" refused: it may not be negative."},
        {"admin.banPlayer Nomad", "Player Nomad has no known address: nobody was banned."},
        {"admin.banPlayer Away", "Player Away is not connected: nobody was banned."},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(env.typed(c.line), c.answer) << c.line;
    EXPECT_TRUE(env.server.kicks.empty());
    EXPECT_TRUE(bans().entries().empty());
    EXPECT_TRUE(env.server.sentTypes.empty());

    EXPECT_EQ(env.typed("admin.banPlayer aLPHA 600"), "");
    EXPECT_EQ(env.typed("admin.banPlayer 7 round"), "");
    EXPECT_EQ(bans().listBannedAddresses(), "IP: 127.0.0.3 Time Left: 600\nIP: 127.0.0.7 Round\n");
    EXPECT_EQ(file(), "admin.addAddressToBanList 127.0.0.3 :" + std::to_string(kNow + 600) + "\n");
    ASSERT_EQ(env.server.kicks.size(), 2u);
    EXPECT_EQ(env.server.kicks[0].playerIndex, 3);
    EXPECT_EQ(env.server.kicks[0].reason, 21);
    EXPECT_EQ(env.server.kicks[0].text, "");
    EXPECT_EQ(env.server.kicks[1].playerIndex, 7);
    // Each ban is announced, then the kick that follows it.
    EXPECT_EQ(env.server.sentTypes, (std::vector<int>{1003, 3, 1007, 7}));

    // A kick of a player that does not exist announces nothing.
    bans().notifyKick(99);
    EXPECT_EQ(env.server.sentTypes.size(), 4u);

    // The scripts heard of each ban (PlayerBanned: the player, the value,
    // the kind) and of the kick that followed it (PlayerKicked: the player).
    bans().notifyKick(3);
    // The direct notifyKick(3) comes without a ban and adds just the last row, {18, 3}.
    const std::vector<std::vector<int>> heard{
        {17, 3, static_cast<int>(kNow + 600), BKTimed}, {18, 3}, {17, 7, 0, BKRound}, {18, 7}, {18, 3}};
    EXPECT_EQ(scripts.events, heard);
}

TEST_F(BanListTest, WithoutAGameServerThereIsNoList)
{
    env.stopServer();
    EXPECT_EQ(BanList::getInstance(), nullptr);
    EXPECT_EQ(env.typed("admin.listBannedAddresses"), "error: Unknown object or method!");
    EXPECT_EQ(net::netServices().banList, nullptr);
}

// The network thread reads while the main thread reloads: it must always
// find the bans of the file, never a list emptied half-way.
class BanReader final : public core::Thread {
public:
    void run() override
    {
        while (!stop.load()) {
            ++reads;
            // Both bans are in the file throughout, so a miss of either means a reload was visible
            // in part. One pass adds at most 1.
            if (!bannedAddress(10, 0, 0, 1) || !bannedAddress(10, 0, 0, 2))
                ++missed;
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> missed{0};
};

TEST_F(BanListTest, TheConnectionTestNeverSeesAReloadHalfDone)
{
    env.write("Settings/banlist.con", "admin.addAddressToBanList 10.0.0.1 Perm\n"
                                      "admin.addAddressToBanList 10.0.0.2 Perm\n");
    // Makes the list before the reader starts; with none registered, bannedAddress answers false
    // and the reader would count misses.
    BanList& list = bans();
    BanReader reader;
    reader.start("BanReader", 3);
    for (int i = 0; i < 200; ++i) {
        list.reload();
        list.insertAddressBan("10.0.0.9", "round");
        list.removeAddressBan("10.0.0.9");
    }
    // Waits until the reader has made 1000 passes; otherwise the loop above could end before the
    // thread has run at all and nothing would be tested.
    while (reader.reads.load() < 1000) {
    }
    reader.stop = true;
    reader.join();
    EXPECT_EQ(reader.missed.load(), 0);
}

} // namespace
} // namespace game::test
