// The anti-cheat adapter: the answers and actions the library gets, through
// the test library loaded by a real stub and a server stand-in.

#include "Game/Main/PunkBusterAdapter.h"
#include "Game/Main/PunkBusterServerHost.h"
#include "Game/Main/PunkBusterStub.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using game::PunkBusterAdapter;

// Drives the adapter from both sides and checks what comes out at the other. Entries exported by
// the test library make it call the adapter, whose answers come from AdapterTestHost; that table
// also records the kicks, datagrams, console lines and output asked of it. In the other direction,
// packets offered to the adapter show up in the library's log. The stub must be loaded and the
// adapter installed before a test calls an entry. The last test uses PunkBusterServerHost and a
// console of its own instead.
struct SentDatagram {
    std::string address;
    int port = 0;
    std::vector<std::uint8_t> bytes;
};

struct KickRecord {
    int index = -1;
    int reason = 0;
    std::string text;
};

// The server as a table of players and a record of what was done.
class AdapterTestHost final : public game::PunkBusterHost {
public:
    bool server = true;
    int maxPlayers = 16;
    std::map<int, PlayerView> players; // the ones whose connection is ready
    std::map<int, std::string> addresses;
    std::map<std::string, std::string> settings;
    bool antiCheat = true;
    bool punkBuster = true;
    bool libraryLoaded = false;
    std::vector<KickRecord> kicks;
    std::vector<SentDatagram> sent;
    std::vector<std::string> lines;
    std::string output;

    bool hasGameServer() override { return server; }
    int getEffectiveMaxPlayers() override { return maxPlayers; }
    // A missing index returns false and leaves the output untouched; this stands both for an empty
    // slot and for a player whose connection is not ready.
    bool getQueryablePlayer(int index, PlayerView& out) override
    {
        auto it = players.find(index);
        if (it == players.end())
            return false;
        out = it->second;
        return true;
    }
    std::string getPlayerAddress(int index) override
    {
        auto it = addresses.find(index);
        return it == addresses.end() ? std::string() : it->second;
    }
    std::string getMapName() override { return "sample_flats"; }
    std::string getServerAddressText() override { return "10.0.0.1:16567"; }
    std::string getServerName() override { return "Test server"; }
    // With this name empty and no GSPlayerName setting, the "name" query is expected to fall back
    // to "player".
    std::string getLocalPlayerName() override { return std::string(); }
    bool usesAntiCheat() override { return antiCheat; }
    void setPunkBuster(bool on) override { punkBuster = on; }
    bool isLibraryLoaded() override { return libraryLoaded; }
    void kickPlayer(int index, int reason, const std::string& text) override { kicks.push_back({index, reason, text}); }
    void sendDatagram(const std::string& address, int port, const std::uint8_t* bytes, std::uint32_t length) override
    {
        sent.push_back({address, port, std::vector<std::uint8_t>(bytes, bytes + length)});
    }
    void runConsoleLine(const std::string& line) override { lines.push_back(line); }
    void writeConsoleOutput(const std::string& text) override { output += text; }
    std::string getSetting(const char* name, const std::string& defaultValue) override
    {
        auto it = settings.find(name);
        return it == settings.end() ? defaultValue : it->second;
    }
    std::string getWorkingFolder() override { return "/srv/game"; }
    std::string resolveHost(const std::string& text) override
    {
        return text == "master.example:27900" ? "192.0.2.7:27900" : std::string();
    }
};

// The cast cannot check the signature, so F must match the exported function exactly.
template <typename F>
F testLibraryEntry(void* library, const char* name)
{
    return reinterpret_cast<F>(platform::librarySymbol(library, name));
}

class PunkBusterAdapterTest : public ::testing::Test {
protected:
    // The handle opened last must reach the same loaded copy the stub uses, or the entries would
    // not call the installed adapter. The log keeps growing across the tests of a process, so its
    // length is taken at the end: m_logStart is still 0 there, which makes log() return the whole
    // text.
    void SetUp() override
    {
        ASSERT_TRUE(m_stub.init(QV_FAKE_PB_FOLDER));
        m_host.libraryLoaded = true;
        m_adapter.install();
        m_library = platform::openLibrary(std::string(QV_FAKE_PB_FOLDER) + "libpbsv.so");
        ASSERT_NE(m_library, nullptr);
        m_logStart = log().size();
    }
    // Runs even when an assertion in SetUp failed and the test body was skipped, so the handle can
    // still be null here.
    void TearDown() override
    {
        if (m_library)
            platform::closeLibrary(m_library);
    }

    // What the test library was handed since the test began.
    std::string log()
    {
        auto entry = testLibraryEntry<const char* (*)()>(m_library, "pbsv_test_log");
        return std::string(entry()).substr(m_logStart);
    }
    // The buffer carries the argument in and the answer out, so a query that writes nothing
    // returns its own argument, as id 150 does with "keep". The zero fill and the copy of one byte
    // less than the size keep it terminated. The entry's result is null on success and the failure
    // text otherwise.
    std::string query(int id, const std::string& argument, PbsvPlayerRecord* record = nullptr,
                      const char** error = nullptr)
    {
        char buffer[PBSV_QUERY_BUFFER_SIZE] = {};
        std::strncpy(buffer, argument.c_str(), sizeof buffer - 1);
        PbsvPlayerRecord scratch{};
        auto entry = testLibraryEntry<const char* (*)(int, char*, PbsvPlayerRecord*)>(m_library, "pbsv_test_query");
        const char* result = entry(id, buffer, record ? record : &scratch);
        if (error)
            *error = result;
        return std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    void command(const char* name, const char* argument)
    {
        auto entry = testLibraryEntry<int (*)(const char*, const char*)>(m_library, "pbsv_test_command");
        // The entry gives 0 for refused and unknown commands too, so a test has to look at the
        // host or the stub to see whether anything happened.
        EXPECT_EQ(entry(name, argument), 0);
    }
    void offer(const std::vector<std::uint8_t>& bytes, const std::string& sender)
    {
        m_adapter.filterPacket(bytes.data(), static_cast<std::uint32_t>(bytes.size()), sender);
    }

    // The adapter is built from the host and the stub, so both must be declared before it; they
    // are then also destroyed after it.
    AdapterTestHost m_host;
    game::PunkBusterStub m_stub;
    PunkBusterAdapter m_adapter{m_host, m_stub};
    void* m_library = nullptr;
    std::size_t m_logStart = 0;
};

TEST_F(PunkBusterAdapterTest, PlayerQueriesFillTheRecordOrFail)
{
    m_host.players[3] = {"Alice", "192.0.2.10:3000", 2};
    // Slot 63 is past the player limit of 16 and still has to answer, so the range checked is the
    // fixed 0..63. The empty address also shows that a reused record loses Alice's address.
    m_host.players[63] = {"Edge", "", 1};
    EXPECT_EQ(query(PBSV_QUERY_MAX_PLAYERS, ""), "16");

    PbsvPlayerRecord record{};
    const char* error = "unset";
    query(PBSV_QUERY_PLAYER, "3", &record, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_STREQ(record.name, "Alice");
    EXPECT_STREQ(record.address, "192.0.2.10:3000");
    EXPECT_STREQ(record.info, "team=2");
    query(PBSV_QUERY_PLAYER, "63", &record, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_STREQ(record.address, "");

    // Outside 0..63, no such player (or one not ready), not a number.
    for (const char* index : {"64", "-1", "4", "", "x3", "99999999999"}) {
        // Cleared each round, so that the failure text of the previous index cannot pass for this
        // one's.
        error = nullptr;
        query(PBSV_QUERY_PLAYER, index, &record, &error);
        ASSERT_NE(error, nullptr) << index;
        EXPECT_STREQ(error, PunkBusterAdapter::kQueryFailed) << index;
    }
    m_host.server = false;
    error = nullptr;
    query(PBSV_QUERY_PLAYER, "3", &record, &error);
    EXPECT_STREQ(error, PunkBusterAdapter::kQueryFailed);
}

TEST_F(PunkBusterAdapterTest, ValueQueriesAnswerByNameWithoutCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"fs_homepath", "/srv/game"},
        {"FS_HOMEPATH", "/srv/game"},
        {"fs_basepath", "/srv/game"},
        {"version", "1.06.25.0"},
        {"cl_punkbuster", "0"},
        {"SV_PunkBuster", "1"},
        {"mapname", "sample_flats"},
        {"server", "10.0.0.1:16567"},
        {"sv_hostname", "Test server"},
        {"name", "player"},
        {"gamename", ""},
        {"pb_isresolved master.example:27900", "192.0.2.7:27900"},
        {"pb_isresolved nowhere.invalid:1", ""},
        {"pb_isresolved", ""},
        {"fs_homepathx", ""},
        {"something", ""},
    };
    for (const auto& [name, answer] : cases)
        EXPECT_EQ(query(PBSV_QUERY_VALUE, name), answer) << name;

    m_host.settings["GSPunkBusterPath"] = "/opt/pb2/";
    m_host.settings["GSPlayerName"] = "Operator";
    EXPECT_EQ(query(PBSV_QUERY_VALUE, "Fs_HomePath"), "/opt/pb2/");
    EXPECT_EQ(query(PBSV_QUERY_VALUE, "name"), "Operator");

    // Long answers are cut to 254 characters.
    m_host.settings["GSPunkBusterPath"] = std::string(400, 'p');
    EXPECT_EQ(query(PBSV_QUERY_VALUE, "fs_homepath").size(), 254u);

    // Without a game server only the first three answer.
    m_host.server = false;
    EXPECT_EQ(query(PBSV_QUERY_VALUE, "version"), "1.06.25.0");
    EXPECT_EQ(query(PBSV_QUERY_VALUE, "fs_basepath"), "/srv/game");
    for (const char* name : {"mapname", "sv_punkbuster", "server", "name", "cl_punkbuster"})
        EXPECT_EQ(query(PBSV_QUERY_VALUE, name), "") << name;

    // Another query id writes nothing.
    EXPECT_EQ(query(150, "keep"), "keep");
}

TEST(PunkBusterDropClient, TheIndexMustBeANumberAndTheReasonFollowsTheSpaces)
{
    struct Case {
        const char* argument;
        bool accepted;
        int index;
        const char* reason;
    };
    // The index ends at a space or at the end of the text, which is why "3abc" is refused. All
    // spaces after it are skipped, but those inside the reason stay: "3   two words" gives 3 and
    // "two words". A missing reason is accepted as empty, a missing index is not.
    const Case cases[] = {
        {"3   two words", true, 3, "two words"},
        {"0 cheating", true, 0, "cheating"},
        {"  12", true, 12, ""},
        {"7 ", true, 7, ""},
        {"abc reason", false, 0, ""},
        {"3abc reason", false, 0, ""},
        {"-1 reason", false, 0, ""},
        {"12345 reason", false, 0, ""},
        {"", false, 0, ""},
        {"   ", false, 0, ""},
    };
    for (const Case& c : cases) {
        int index = -1;
        std::string reason = "unset";
        ASSERT_EQ(PunkBusterAdapter::parseDropClient(c.argument, index, reason), c.accepted) << c.argument;
        if (c.accepted) {
            EXPECT_EQ(index, c.index) << c.argument;
            EXPECT_EQ(reason, c.reason) << c.argument;
        }
    }
    int index = 0;
    std::string reason;
    EXPECT_FALSE(PunkBusterAdapter::parseDropClient(nullptr, index, reason));
}

TEST_F(PunkBusterAdapterTest, CommandsDropRunAndSwitch)
{
    command("DropClient", "3   two words");
    command("dropclient", "x not a player");
    ASSERT_EQ(m_host.kicks.size(), 1u);
    EXPECT_EQ(m_host.kicks[0].index, 3);
    EXPECT_EQ(m_host.kicks[0].reason, 34);
    EXPECT_EQ(m_host.kicks[0].text, "two words");

    // A "pb_" line (any case) runs, then the library processes at once.
    command("Cmd_Exec", "PB_SV_Restart");
    // Text holding a line break is run as two lines, each ended with its own newline. Neither
    // starts with "pb_", so the single "frame" in the log belongs to PB_SV_Restart before it.
    command("cmd_exec", "sv.serverName x\nsv.password secret");
    ASSERT_EQ(m_host.lines.size(), 3u);
    EXPECT_EQ(m_host.lines[0], "PB_SV_Restart\n");
    EXPECT_EQ(m_host.lines[1], "sv.serverName x\n");
    EXPECT_EQ(m_host.lines[2], "sv.password secret\n");
    EXPECT_EQ(log(), "frame\n");

    // Anti-cheat goes on only with its library loaded.
    command("set_sv_punkbuster", "0");
    EXPECT_FALSE(m_host.punkBuster);
    command("SET_SV_PUNKBUSTER", "1");
    EXPECT_TRUE(m_host.punkBuster);
    // The switch is on at this point, so the next command shows that asking for "1" without the
    // library turns it off rather than leaving it alone.
    m_host.libraryLoaded = false;
    command("set_sv_punkbuster", "1");
    EXPECT_FALSE(m_host.punkBuster);

    char capture[64];
    command("ConCapBufLen", "64");
    // Unlike the length, which travels as decimal text, this argument is the buffer's address
    // itself; the check below compares pointers, not contents.
    command("ConCapBuf", capture);
    EXPECT_EQ(m_stub.getCaptureLength(), 64);
    EXPECT_EQ(m_stub.getCaptureBuffer(), capture);

    command("NoSuchCommand", "1");
    command(nullptr, nullptr);
    command("Cmd_Exec", nullptr);
    EXPECT_EQ(m_host.lines.size(), 3u);
}

TEST_F(PunkBusterAdapterTest, ConsoleTextIsPrefixedCutAndEnded)
{
    auto print = testLibraryEntry<void (*)(const char*)>(m_library, "pbsv_test_print");
    print("Server started");
    EXPECT_EQ(m_host.output, "PunkBuster Server: Server started\n");
    m_host.output.clear();
    print(std::string(3000, 'x').c_str());
    // The output was cleared first, so its whole size counts: the limit covers the prefix and the
    // text together, and the newline comes on top of it.
    EXPECT_EQ(m_host.output.size(), PunkBusterAdapter::kMaxConsoleText + 1);
    EXPECT_EQ(m_host.output.back(), '\n');
}

TEST_F(PunkBusterAdapterTest, DatagramsToPlayersCarryTheMarkerAndStayWithinOnePacket)
{
    m_host.addresses[2] = "192.0.2.10:3000";
    auto toPlayer = testLibraryEntry<void (*)(int, const char*, int)>(m_library, "pbsv_test_send_to_player");
    auto toAddress = testLibraryEntry<void (*)(const char*, int, const char*, int)>(m_library, "pbsv_test_send_datagram");

    toPlayer(2, "PB_abc", 6);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].address, "192.0.2.10");
    EXPECT_EQ(m_host.sent[0].port, 3000);
    const std::vector<std::uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 'P', 'B', '_', 'a', 'b', 'c'};
    EXPECT_EQ(m_host.sent[0].bytes, expected);

    // No address, too long, a negative length: nothing goes out.
    toPlayer(5, "PB_abc", 6);
    // The four marker bytes count towards the limit: 1468 bytes of payload make a datagram of 1472
    // and go out, while 1469 would make 1473 and are dropped. Datagrams to a plain address are
    // likewise refused at 1473.
    const std::string big(1469, 'b');
    toPlayer(2, big.c_str(), 1469);
    toPlayer(2, "PB_", -1);
    EXPECT_EQ(m_host.sent.size(), 1u);
    toPlayer(2, big.c_str(), 1468);
    ASSERT_EQ(m_host.sent.size(), 2u);
    EXPECT_EQ(m_host.sent[1].bytes.size(), 1472u);

    toAddress("198.51.100.4", 27900, "hello", 5);
    ASSERT_EQ(m_host.sent.size(), 3u);
    EXPECT_EQ(m_host.sent[2].address, "198.51.100.4");
    EXPECT_EQ(m_host.sent[2].port, 27900);
    toAddress("198.51.100.4", 27900, std::string(1473, 'c').c_str(), 1473);
    toAddress(nullptr, 27900, "hello", 5);
    EXPECT_EQ(m_host.sent.size(), 3u);
}

TEST_F(PunkBusterAdapterTest, OnlyLongMarkedDatagramsReachTheLibraryWithTheSendersIndex)
{
    m_host.addresses[4] = "192.0.2.10:3000";
    // With a limit of 16 players, slot 20 is not searched. A sender who is not found is reported
    // as index 16, one past the last slot, and so is an empty sender; the sender in slot 4 is
    // reported as 4.
    m_host.addresses[20] = "192.0.2.99:4000"; // beyond the player limit
    const std::uint8_t m = 0xFF;
    offer({m, m, m, m, 'P', 'B', '_'}, "192.0.2.10:3000");        // 7 bytes
    offer({m, m, m, m, 'P', 'B', '_', '1'}, "192.0.2.10:3000");   // eighth byte '1'
    offer({m, m, m, m, 'P', 'B', '_', 'C'}, "192.0.2.10:3000");   // 'C'
    offer({m, m, m, m, 'P', 'B', '_', 'J'}, "192.0.2.10:3000");   // 'J'
    offer({m, m, m, 0, 'P', 'B', '_', 'x'}, "192.0.2.10:3000");   // no marker
    EXPECT_EQ(log(), "");

    offer({m, m, m, m, 'P', 'B', '_', 'x'}, "192.0.2.10:3000");
    offer({m, m, m, m, 'P', 'B', '_', 'y'}, "192.0.2.99:4000");
    offer({m, m, m, m, 'P', 'B', '_', 'z'}, "");
    EXPECT_EQ(log(), "packet:13:4:PB_x\npacket:13:16:PB_y\npacket:13:16:PB_z\n");
}

void punkBusterTestQuit(void* context)
{
    ++*static_cast<int*>(context);
}

TEST(PunkBusterServerHost, LibraryLinesRunAsTypedAtTheConsoleAndNeverStopTheServer)
{
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    // The host is handed no console, so the global one is replaced for it and put back at the end.
    // Use only EXPECT checks in between: a failed ASSERT would return early and leave the global
    // pointing at a destroyed console.
    io::IConsole* previous = io::g_mainConsole;
    io::g_mainConsole = &console;
    int quits = 0;
    console.setQuitCallback(&punkBusterTestQuit, &quits);
    console.setAccessMask(7);
    game::PunkBusterStub stub;
    game::PunkBusterServerHost host([]() -> game::GameServer* { return nullptr; }, stub);

    host.runConsoleLine("quit\n");
    host.runConsoleLine("exit\n");
    EXPECT_EQ(quits, 0);
    // The console's own access and the operator's quit are as before.
    EXPECT_EQ(console.getAccessMask(), 7);
    std::string output;
    // The same command run directly does reach the callback, which proves that the zero above came
    // from the host and not from a callback that was never connected.
    console.execute("quit\n", output, false, false, false, false, false);
    EXPECT_EQ(quits, 1);

    // Without a server there is nobody to ask about.
    EXPECT_FALSE(host.hasGameServer());
    game::PunkBusterHost::PlayerView view;
    EXPECT_FALSE(host.getQueryablePlayer(0, view));
    EXPECT_EQ(host.getPlayerAddress(0), "");
    io::g_mainConsole = previous;
}

} // namespace
