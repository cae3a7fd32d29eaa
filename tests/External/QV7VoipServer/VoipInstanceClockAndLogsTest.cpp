// The relay instance's timers on a hand-driven clock, its diagnostic texts,
// and the routing and traffic logs it writes into its working folder. Built
// on the library's code linked in, since the shared library keeps its clock
// and its diagnostic log to itself.

#include "External/QV7VoipServer/QV7VoipServer.h"
#include "External/QV7VoipServer/VoipLog.h"
#include "External/QV7VoipServer/VoipTrafficLog.h"
#include "Platform/Clock.h"

#include "VoipTestPeers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace voiptest;
using QV7VoipServer::CQV7VoipServer;
using QV7VoipServer::CQV7VoipServerInstance;
using QV7VoipServer::VoipLog;

namespace {

// Drives one relay instance from the outside: a plain socket plays the game server, the test moves
// the time, and results are read from replies, popped messages, recorded diagnostics and log
// files. A test first asks for a challenge, turns it into the session text with the password, and
// from then on every packet carries that session. Datagrams are handled only inside Update, so
// each check follows an Update call. The log tests reuse the same fixture in a temporary working
// folder.
const std::string kPassword = "clockpass";
const std::string kBlank(20, ' ');

class VoipInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before Initialize so that start-up lines are recorded too. Entries read
        // "severity:line", for example "2:Squad out of range".
        VoipLog::instance().setRecorder([this](int severity, const std::string& line) {
            diagnostics.push_back(std::to_string(severity) + ":" + line);
        });
        ASSERT_EQ(server.Initialize(false), VOIP::V_OK);
        port = freePort();
        int number = 0;
        ASSERT_EQ(server.CreateInstance("127.0.0.1", port, kPassword, number), VOIP::V_OK);
        instance = server.getInstance(0);
        gs = std::make_unique<Peer>(port);
    }
    void TearDown() override
    {
        // Shutdown comes first so that whatever it logs still reaches the recorder. The recorder
        // must then go, because the log object outlives this fixture and the lambda holds its
        // address.
        server.Shutdown();
        VoipLog::instance().setRecorder({});
    }
    std::string challenge()
    {
        // Old replies are drained first, since the result counts only if exactly one datagram
        // comes back. That reply is ten challenge characters and a type byte; anything else gives
        // an empty string.
        gs->receiveAll();
        gs->send(serverPacket({}, kBlank, 102));
        server.Update();
        const auto got = gs->receiveAll();
        return got.size() == 1 && got[0].size() == 11 ? std::string(got[0].begin(), got[0].begin() + 10) : "";
    }
    void send(const Bytes& payload, int type)
    {
        // Uses the session as it stands, so the caller must have set it from the current
        // challenge.
        gs->send(serverPacket(payload, session, type));
        server.Update();
    }
    bool said(const std::string& line) const
    {
        // The whole entry has to match, including the severity prefix and any trailing space.
        return std::find(diagnostics.begin(), diagnostics.end(), line) != diagnostics.end();
    }

    std::vector<std::string> diagnostics;
    // Declared before the server, so it is built earlier and destroyed later than the code that
    // reads the time.
    platform::ManualClock clock{1'000'000'000'000};
    CQV7VoipServer server;
    std::uint16_t port = 0;
    CQV7VoipServerInstance* instance = nullptr;
    std::unique_ptr<Peer> gs;
    std::string session;
};

TEST_F(VoipInstanceTest, ASilentGameServerIsDroppedAndChallengedAfresh)
{
    const std::string first = challenge();
    session = response(first, kPassword);
    send({}, 102);
    ASSERT_EQ(instance->getServerPort(), gs->port());
    // Takes the connect message off the queue, so the next one popped is the disconnect.
    EXPECT_EQ(instance->popMessage(), "QV7300server 127.0.0.1:" + std::to_string(gs->port()) + " connected");

    // The limit lies between the two steps: 27.5 seconds of silence keeps the game server, 27.5 +
    // 1.0 = 28.5 drops it. An Update without a packet does not restart the count.
    clock.advanceSeconds(27.5);
    server.Update();
    EXPECT_EQ(instance->getServerPort(), gs->port());
    EXPECT_NEAR(instance->getSecondsSinceServerPacket(), 27.5, 0.01);
    clock.advanceSeconds(1.0);
    server.Update();
    EXPECT_EQ(instance->getServerIP(), 0u);
    EXPECT_EQ(instance->popMessage(), "QV7300server 127.0.0.1:" + std::to_string(gs->port()) + " disconnected");

    // The old response now meets a new challenge.
    gs->send(serverPacket(playerData(1, false, false, 1, 9, 1), session, 100));
    server.Update();
    const auto got = gs->receiveAll();
    ASSERT_EQ(got.size(), 1u);
    const std::string second(got[0].begin(), got[0].begin() + 10);
    // A session is tied to its challenge, so the earlier one is worthless after a disconnect and
    // its player data was not applied.
    EXPECT_NE(second, first);
    EXPECT_EQ(instance->getNumPlayers(), 0u);
    EXPECT_TRUE(said("1:QV7300 Server Connection Timed Out"));
    session = response(second, kPassword);
    // No separate handshake packet is needed: the first packet with a right response both connects
    // and takes effect.
    send(playerData(1, false, false, 1, 9, 1), 100);
    EXPECT_EQ(instance->getNumPlayers(), 1u);
}

TEST_F(VoipInstanceTest, RoutingPacketsReportWhatTheyDid)
{
    session = response(challenge(), kPassword);
    send(playerData(1, false, false, 2, 40, 3), 100);
    diagnostics.clear();
    // A member with squad 10: the routing entry changes, the record stays.
    send(playerData(2, false, false, 10, 40, 3), 100);
    EXPECT_TRUE(said("2:Squad out of range"));
    ASSERT_EQ(instance->getNumPlayers(), 1u);
    // Channel 11 is still the team 1, squad B member channel from the first packet: members of
    // team 1 start at 10 for squad A.
    EXPECT_EQ(instance->getClientTable().find(40)->incomingChannel, 11);
    // So the full table with the old entry repairs entry 3 back.
    Bytes table(260, 0);
    // Entries are 4 bytes, so client id 3 starts at byte 12. Its first byte, 2, means team 1,
    // squad 2 with no flags; bytes 2 and 3 hold the session id, low byte first.
    table[3 * 4] = 2;
    table[3 * 4 + 2] = 40;
    diagnostics.clear();
    send(table, 103);
    EXPECT_TRUE(said("0:BEGIN Handling Packet Full Routing Data Set - Mismatch Detected "));
    EXPECT_TRUE(said("0:  Routing Data Mismatch - Removing Client Id: 3  Session Id: 40"));
    EXPECT_TRUE(said("0:  Routing Data Mismatch - Adding Client Id: 3   Session Id: 40"));
    EXPECT_TRUE(said("0:END Handling Packet Full Routing Data Set "));
    // The same table again: nothing at all.
    diagnostics.clear();
    send(table, 103);
    EXPECT_TRUE(diagnostics.empty());
    // Client id 70 keeps no routing entry but is routed like any other.
    send(playerData(1, false, false, 2, 41, 70), 100);
    EXPECT_EQ(instance->getClientTable().find(41)->incomingChannel, 11);
    diagnostics.clear();
    send(table, 103);
    // Session 41 is absent from the table sent, yet no mismatch is reported, because 260 / 4 = 65
    // entries end at client id 64.
    EXPECT_TRUE(diagnostics.empty());
    // No team: no channel sets, so no record.
    send(playerData(0, false, false, 2, 42, 4), 100);
    EXPECT_TRUE(said("3:  Update Client Data Failed! - Client Id: 4  Session Id: 42 "));
    EXPECT_EQ(instance->getClientTable().find(42), nullptr);
}

class VoipLogsTest : public VoipInstanceTest {
protected:
    void SetUp() override
    {
        // The logs go to a path relative to the working folder, so the folder is switched before
        // the base fixture creates the instance.
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("voiplogs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  std::to_string(freePort()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        VoipInstanceTest::SetUp();
    }
    void TearDown() override
    {
        // The server shuts down before its files are deleted, and the working folder is left
        // before removal, since Windows refuses to delete a current directory.
        VoipInstanceTest::TearDown();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    // Lists log files whose names start with the prefix; an empty prefix matches all, and a
    // missing folder gives an empty list. Directory order is unspecified, so index the result only
    // when one file is expected.
    std::vector<std::filesystem::path> logs(const std::string& prefix) const
    {
        std::vector<std::filesystem::path> found;
        const auto dir = folder / "mods/qv7300/Logs/Voip";
        if (std::filesystem::exists(dir))
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.path().filename().string().rfind(prefix, 0) == 0)
                    found.push_back(entry.path());
        return found;
    }
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    Bytes names(const std::vector<std::pair<int, std::string>>& given)
    {
        // 65 slots of 25 bytes, so slot 2 starts at byte 50. Nothing is bounds-checked: keep slots
        // within 0 to 64 and names under 25 characters, or the terminating zero is lost.
        Bytes bytes(1625, 0);
        for (const auto& [slot, name] : given)
            std::copy(name.begin(), name.end(), bytes.begin() + slot * 25);
        return bytes;
    }

    std::filesystem::path previous, folder;
};

TEST_F(VoipLogsTest, RoutingLogOpensWithTheNamesAndDumpsTheTables)
{
    session = response(challenge(), kPassword);
    send(playerData(1, false, false, 2, 50, 1), 100);
    EXPECT_TRUE(logs("").empty());
    EXPECT_EQ(instance->getPlayerName(1), nullptr);

    send(names({{1, "Ann/../x"}, {64, ""}}), 200);
    ASSERT_EQ(logs("VoipServerRouting_Instance_").size(), 1u);
    EXPECT_STREQ(instance->getPlayerName(1), "Ann/../x");
    send(playerData(1, false, true, 2, 51, 2), 100);
    std::string text = read(logs("VoipServerRouting_Instance_")[0]);
    EXPECT_NE(text.find("PACKET: QV7_VOIP_PACKET_SET_PLAYER_DATA"), std::string::npos);
    // Player 1 was set before the log existed, so the dump shows the whole routing state and not
    // just the latest packet.
    EXPECT_NE(text.find("Player: 1, Ann/../x  Team: 1  Is Commander: 0  Is Squad Leader: 0  Squad Id: 2\n"),
              std::string::npos);
    EXPECT_NE(text.find("Player: 2,   Team: 1  Is Commander: 0  Is Squad Leader: 1  Squad Id: 2\n"),
              std::string::npos);
    EXPECT_NE(text.find("CHANNEL_TEAM_1_SQUAD_B_MEMBER 2\n  Ann/../x\n"), std::string::npos);

    send({}, 102);
    text = read(logs("VoipServerRouting_Instance_")[0]);
    // Dumps are appended, so the last "PACKET: " starts the reset's own dump, where all three
    // headings must be empty.
    const std::string last = text.substr(text.rfind("PACKET: "));
    EXPECT_EQ(last, "PACKET: QV7_VOIP_PACKET_RESET_PLAYER_ROUTING\n\n\n[ROUTING BLOCK]\n\n\n\n[CLIENT TABLES]\n\n\n\n"
                    "[OUTGOING CHANNEL TABLES]\n\n");
}

TEST_F(VoipLogsTest, TrafficLogFollowsOneAddressUpTo30000Lines)
{
    session = response(challenge(), kPassword);
    send(playerData(1, false, false, 2, 60, 1), 100);
    send(playerData(1, false, false, 2, 61, 2), 100);
    Peer a(port), b(port);
    // Before any debug data the traffic log packets do nothing.
    a.send(clientPacket({}, {}, 60, 6));
    b.send(clientPacket({}, {}, 61, 6));
    a.send(Bytes{60, 0, 4});
    server.Update();
    EXPECT_TRUE(logs("VoiceTraffic_").empty());

    send(names({{1, "Bad Name*"}, {2, "Bob"}}), 200);
    a.send(Bytes{60, 0, 4});
    server.Update();
    // The space and the asterisk each become an underscore, and another separates the name from
    // the 1.
    const auto traffic = logs("VoiceTraffic_Player_Bad_Name__1_");
    ASSERT_EQ(traffic.size(), 1u);
    // The logged size is that of the relayed frame: 4 payload bytes plus the 2-byte client id make
    // 6. The third payload byte, 7, appears as the frame number. The empty frame below leaves only
    // the 2 id bytes.
    a.send(clientPacket({9, 9, 7, 0}, {}, 60, 1));
    b.send(clientPacket({}, {}, 61, 1));
    server.Update();
    std::string text = read(traffic[0]);
    EXPECT_NE(text.find(" Voice Frame From: Bad Name* To: Bob Packet Size: 6 Frame: 7\n"), std::string::npos);
    EXPECT_NE(text.find(" Voice Frame From: Bob To: Bad Name* Packet Size: 2 *** Packet Size less than 5 bytes ***\n"),
              std::string::npos);

    // Every peer sits on 127.0.0.1, so every frame is the log's: it closes
    // at 30000 lines.
    for (int sent = 2; sent < 30005; sent += 100) {
        // Batches of 100 stay under the 128 datagrams one Update takes. The 301 batches send 30100
        // frames, which with the two above passes the limit.
        for (int i = 0; i < 100; ++i)
            a.send(clientPacket({1, 2, 3}, {}, 60, 1));
        server.Update();
        b.receiveAll();
    }
    text = read(traffic[0]);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 30000);
    // A new begin packet opens a second file.
    a.send(Bytes{60, 0, 4});
    server.Update();
    EXPECT_EQ(logs("VoiceTraffic_Player_Bad_Name__1_").size(), 2u);
}

TEST(VoipLogNames, OnlyPlainCharactersReachAFileName)
{
    // Characters are replaced one for one, so "../../" becomes six underscores and the length
    // stays the same. Letters, digits, hyphen and underscore pass through.
    EXPECT_EQ(QV7VoipServer::safeLogName("../../etc/x y-Z_9"), "______etc_x_y-Z_9");
    EXPECT_EQ(QV7VoipServer::safeLogName(""), "");
}

TEST(VoipLogNames, ErrorTexts)
{
    EXPECT_STREQ(QV7VoipServer::getWinsockErrorText(10048), "WSAEADDRINUSE. Only one usage permitted.");
    EXPECT_STREQ(QV7VoipServer::getWinsockErrorText(10093), "WSA not initialized");
    // A number without a text gives a printable placeholder, not a null pointer.
    EXPECT_STREQ(QV7VoipServer::getWinsockErrorText(98), "(unknown)");
}

} // namespace
