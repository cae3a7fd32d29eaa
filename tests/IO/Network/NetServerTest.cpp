// The network server over loopback: admission, handshake repeats, address
// checks, keep-alives and time-outs on a hand-driven clock, disconnects,
// oversized datagrams, acknowledgement checks and parked anti-cheat
// datagrams.

#include "NetTestClient.h"

#include "Core/SettingsRepository.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace net;
using nettest::Client;
using nettest::Reply;
using nettest::Request;

struct BanOne final : INetBanList {
    std::array<std::uint8_t, 4> banned{};
    bool isBanned(const std::uint8_t address[4]) override
    {
        return std::equal(banned.begin(), banned.end(), address);
    }
};

struct AntiCheatOn final : INetAntiCheat {
    bool usesAntiCheat() override { return true; }
};

class NetServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_clock = std::make_unique<platform::ManualClock>(1'000'000'000);
        m_settings = new core::SettingsRepository();
        core::g_settingsRepository = m_settings;
        g_socketFactory = new SocketFactory();
        m_server = new NetServer();
        m_server->setNetworkVersion(0x16001900);
    }

    void TearDown() override
    {
        m_server->close();
        m_server->release();
        delete g_socketFactory;
        g_socketFactory = nullptr;
        netServices() = NetServices{};
        core::g_settingsRepository = nullptr;
        m_settings->release();
        m_clock.reset();
    }

    void open()
    {
        ASSERT_EQ(m_server->open("127.0.0.1", 0, false), PROk);
        m_port = m_server->getPort();
        ASSERT_NE(m_port, 0);
    }

    std::unique_ptr<Client> client()
    {
        auto c = std::make_unique<Client>();
        c->setServer(m_port);
        return c;
    }

    // Waits (real time) for the next result of the server, skipping
    // PRNoPacket.
    PRResult nextResult(int& id, std::vector<std::uint8_t>* message = nullptr)
    {
        for (int i = 0; i < 400; ++i) {
            std::uint8_t buffer[kMaxDatagramBytes];
            std::uint32_t length = 0;
            const PRResult result = m_server->receive(id, buffer, sizeof buffer, length);
            if (result != PRNoPacket) {
                if (message)
                    message->assign(buffer, buffer + length);
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return PRNoPacket;
    }

    // What one drain (receive calls up to PRNoPacket) hands out.
    std::vector<int> drainOnce()
    {
        std::vector<int> results;
        int got = -1;
        for (;;) {
            std::uint8_t buffer[kMaxDatagramBytes];
            std::uint32_t length = 0;
            const PRResult r = m_server->receive(got, buffer, sizeof buffer, length);
            if (r == PRNoPacket)
                return results;
            results.push_back(r);
        }
    }

    // Whatever is waiting now: the receive pass runs first, on this thread.
    PRResult resultNow(int& id)
    {
        m_server->update(id);
        std::uint8_t buffer[kMaxDatagramBytes];
        std::uint32_t length = 0;
        return m_server->receive(id, buffer, sizeof buffer, length);
    }

    // A connected client and its id (PRNewConnection taken).
    int connect(Client& c, const Request& request = Request())
    {
        const int id = c.connect(request);
        int got = -1;
        EXPECT_EQ(nextResult(got), PRNewConnection);
        EXPECT_EQ(got, id);
        return id;
    }

    void advance(int ms)
    {
        m_clock->advanceSeconds(ms / 1000.0);
        int id = 0;
        m_server->update(id);
    }

    std::unique_ptr<platform::ManualClock> m_clock;
    core::SettingsRepository* m_settings = nullptr;
    NetServer* m_server = nullptr;
    int m_port = 0;
};

TEST_F(NetServerTest, AdmissionRefusalsCarryTheirReasons)
{
    BanOne bans;
    bans.banned = {10, 9, 8, 7};
    netServices().banList = &bans;
    m_server->setPassword("secret");
    open();
    auto c = client();
    struct Case {
        const char* what;
        Request request;
        std::uint32_t reason;
    };
    Request base;
    base.password = "secret";
    std::vector<Case> cases;
    Request r = base;
    r.password = "wrong";
    cases.push_back({"password", r, PRInvalidPassword});
    r = base;
    r.mod = "mods/other";
    cases.push_back({"mod", r, PRWrongMod});
    r = base;
    r.transportVersion = 4097;
    r.networkVersion = 0; // the transport version is looked at first
    cases.push_back({"old transport", r, PRVersionTooOld});
    r = base;
    r.transportVersion = 4099;
    r.networkVersion = 0xFFFFFFFF;
    cases.push_back({"new transport", r, PRVersionTooNew});
    r = base;
    r.networkVersion = 0x16001800;
    cases.push_back({"old network", r, PRVersionTooOld});
    r = base;
    r.networkVersion = 0x16002000;
    cases.push_back({"new network", r, PRVersionTooNew});
    for (const Case& k : cases) {
        c->sendRequest(k.request);
        Reply reply;
        ASSERT_TRUE(c->nextOfType(PTRefusal, reply)) << k.what;
        EXPECT_EQ(reply.value, k.reason) << k.what;
        EXPECT_EQ(reply.id, 0) << k.what;
    }
    // The other mod's refusal carries the server's mod directory.
    Request other = base;
    other.mod = "mods/other";
    c->sendRequest(other);
    Reply reply;
    ASSERT_TRUE(c->nextOfType(PTRefusal, reply));
    ASSERT_EQ(reply.bytes.size(), 38u); // 12 + 32 + 1 + 256 bits
    BitStream in(nullptr, 0);
    in.setReadBuffer(reply.bytes.data(), 38);
    in.setMode(BitStream::kModeRead);
    in.skipBits(44);
    EXPECT_TRUE(in.readBool());
    char mod[33] = {};
    ASSERT_TRUE(in.readBits(mod, 256));
    EXPECT_STREQ(mod, "mods/qv7300");
    EXPECT_EQ(m_server->getConnectionCount(), 0);
    // A mod that differs only in letter case is accepted.
    Request upper = base;
    upper.mod = "MODS/QV7300";
    EXPECT_GE(c->connect(upper), 0);
    // Banned address.
    bans.banned = {127, 0, 0, 1};
    auto banned = client();
    banned->sendRequest(base);
    ASSERT_TRUE(banned->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRBanned));
}

TEST_F(NetServerTest, AntiCheatKitRequiresTheClientFlag)
{
    AntiCheatOn antiCheat;
    netServices().antiCheat = &antiCheat;
    open();
    auto c = client();
    c->sendRequest(Request());
    Reply reply;
    ASSERT_TRUE(c->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRAntiCheatRequired));
    Request flagged;
    flagged.antiCheat = true;
    c->sendRequest(flagged);
    ASSERT_TRUE(c->nextOfType(PTAccept, reply));
    // The accept tells the client the kit runs: bit 52 of the datagram.
    ASSERT_EQ(reply.bytes.size(), 7u);
    EXPECT_EQ((reply.bytes[6] >> 4) & 1, 1);
}

TEST_F(NetServerTest, ReservedSlotsFillThenTheServerIsFull)
{
    m_server->setMaxConnections(2); // 12
    m_server->setMaxConnectionsPerAddress(0);
    m_server->setReservedSlots("vip", 2);
    open();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 10; ++i) {
        clients.push_back(client());
        ASSERT_GE(connect(*clients.back()), 0);
    }
    auto plain = client();
    plain->sendRequest(Request());
    Reply reply;
    ASSERT_TRUE(plain->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRInvalidReservedPassword));
    Request vip;
    vip.password = "vip";
    for (int i = 0; i < 2; ++i) {
        clients.push_back(client());
        ASSERT_GE(connect(*clients.back(), vip), 0);
    }
    plain->sendRequest(Request());
    ASSERT_TRUE(plain->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRServerIsFull));
    // A reserved-slot client leaving frees its slot again.
    int id = -1;
    ASSERT_EQ(m_server->disconnect(11, PRDisconnect, ""), PROk);
    advance(1);
    auto later = client();
    EXPECT_GE(later->connect(vip), 0);
    (void)id;
}

TEST_F(NetServerTest, EmptyReservedPasswordNeverStandsInForTheServerPassword)
{
    m_server->setPassword("secret");
    m_server->setReservedSlots("", 2);
    open();
    auto c = client();
    c->sendRequest(Request()); // no password
    Reply reply;
    ASSERT_TRUE(c->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRInvalidReservedPassword));
    Request right;
    right.password = "secret";
    EXPECT_GE(c->connect(right), 0);
}

TEST_F(NetServerTest, FullWidthPasswordWithoutTerminatorIsReadWhole)
{
    const std::string password(32, 'p');
    ASSERT_TRUE(m_server->setPassword(password));
    EXPECT_FALSE(m_server->setPassword(password + "x"));
    open();
    auto c = client();
    Request request;
    request.password = password; // fills the field: no terminating zero
    EXPECT_GE(c->connect(request), 0);
}

TEST_F(NetServerTest, RepeatedRequestWhileConnectingGetsTheSameId)
{
    open();
    auto c = client();
    c->sendRequest(Request());
    Reply first;
    ASSERT_TRUE(c->nextOfType(PTAccept, first));
    m_clock->advanceSeconds(0.5); // well past the Part's 20 ms
    c->sendRequest(Request());
    Reply again;
    ASSERT_TRUE(c->nextOfType(PTAccept, again));
    EXPECT_EQ(again.value, first.value);
    EXPECT_EQ(m_server->getConnectionCount(), 1);
}

// A request carrying a connected peer's address and port (anyone can send
// one) neither resets nor drops it, at once after its packet or later.
TEST_F(NetServerTest, ForgedRequestNeverDisturbsAConnectedPeer)
{
    open();
    auto victim = client();
    const int id = connect(*victim);
    ASSERT_GE(id, 0);
    std::uint32_t sequence = 0;
    for (double wait : {0.0, 0.5}) {
        victim->sendData(id, ++sequence, 0, 0, {7});
        int got = -1;
        ASSERT_EQ(nextResult(got), PROk);
        m_clock->advanceSeconds(wait);
        victim->sendRequest(Request()); // the forged request
        victim->sendData(id, ++sequence, 0, 0, {8});
        std::vector<std::uint8_t> message;
        ASSERT_EQ(nextResult(got, &message), PROk) << wait;
        EXPECT_EQ(got, id);
        EXPECT_EQ(message, std::vector<std::uint8_t>{8});
    }
    advance(1);
    EXPECT_EQ(m_server->getConnectionCount(), 1);
    int got = -1;
    EXPECT_EQ(resultNow(got), PRNoPacket);
    Reply reply;
    while (victim->next(reply, 50))
        EXPECT_TRUE(reply.type != PTAccept && reply.type != PTDisconnect) << reply.type;
    // The next client gets an id of its own.
    auto next = client();
    EXPECT_NE(connect(*next), id);
}

// 64 requests from one host's ports take at most the per-address share and
// keep-alives do not hold them past the handshake deadline; a player on
// another address is admitted meanwhile.
TEST_F(NetServerTest, HalfOpenRequestsFromOneHostAreBounded)
{
    m_server->setMaxConnections(64);
    open();
    std::vector<std::unique_ptr<Client>> attackers;
    int accepted = 0;
    int refused = 0;
    std::vector<int> ids;
    for (int i = 0; i < 64; ++i) {
        attackers.push_back(client());
        attackers.back()->sendRequest(Request());
        Reply reply;
        ASSERT_TRUE(attackers.back()->next(reply));
        if (reply.type == PTAccept) {
            ++accepted;
            ids.push_back(static_cast<int>(reply.value));
        } else {
            ASSERT_EQ(reply.type, PTRefusal);
            EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRServerIsFull));
            ++refused;
        }
    }
    EXPECT_EQ(accepted, NetServer::kDefaultMaxPerAddress);
    EXPECT_EQ(refused, 64 - NetServer::kDefaultMaxPerAddress);
    Client player(2);
    player.setServer(m_port);
    EXPECT_GE(connect(player), 0);
    // Keep-alives from the half-open peers do not extend their handshake.
    for (int step = 0; step < 6; ++step) {
        m_clock->advanceSeconds(1.0);
        for (std::size_t i = 0; i < ids.size(); ++i)
            attackers[i]->sendKeepAlive(ids[i], 0, 0, 0, false, 1);
        player.sendKeepAlive(0, 0, 0, 0, false, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        advance(0);
    }
    Reply reply;
    ASSERT_TRUE(attackers[0]->nextOfType(PTDisconnect, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRTimeOut));
    advance(0);
    EXPECT_EQ(m_server->getConnectionCount(), 1);
}

// Requests from many addresses (a forged source needs no answer) fill at
// most the half-open share of the slots.
TEST_F(NetServerTest, HalfOpenRequestsFromManyAddressesLeaveSlotsFree)
{
    m_server->setMaxConnections(54); // 64 slots
    open();
    std::vector<std::unique_ptr<Client>> attackers;
    int accepted = 0;
    for (int i = 0; i < 64; ++i) {
        attackers.push_back(std::make_unique<Client>(static_cast<std::uint8_t>(10 + i)));
        attackers.back()->setServer(m_port);
        attackers.back()->sendRequest(Request());
        Reply reply;
        ASSERT_TRUE(attackers.back()->next(reply));
        accepted += reply.type == PTAccept;
        if (reply.type == PTRefusal) {
            EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRServerIsFull));
        }
    }
    EXPECT_EQ(accepted, 64 * NetServer::kDefaultHalfOpenPercent / 100);
    // Once the oldest handshakes have had time enough to complete, a new
    // request makes the oldest give way.
    Client player(2);
    player.setServer(m_port);
    player.sendRequest(Request());
    Reply reply;
    ASSERT_TRUE(player.nextOfType(PTRefusal, reply));
    m_clock->advanceSeconds(1.5);
    EXPECT_GE(connect(player), 0);
    ASSERT_TRUE(attackers[0]->nextOfType(PTDisconnect, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRTimeOut));
}

TEST_F(NetServerTest, SixtyFifthClientIsRefusedAsFull)
{
    m_server->setMaxConnections(64); // 74, beyond the 64 connection objects
    m_server->setMaxConnectionsPerAddress(0);
    open();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(client());
        ASSERT_GE(connect(*clients.back()), 0) << i;
    }
    auto last = client();
    last->sendRequest(Request());
    Reply reply;
    ASSERT_TRUE(last->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRServerIsFull));
}

// A connected client that sends far more than any game rate: each drain
// of the receive step hands out a bounded number of its messages, and one
// that stays over the budget is dropped; the owner reads the reason and
// PRDisconnect before the id can go to anyone else.
TEST_F(NetServerTest, FloodingClientIsHeldToItsBudgetThenDropped)
{
    open();
    auto flooder = client();
    const int id = connect(*flooder);
    std::uint32_t sequence = 0;
    auto sendBurst = [&](int count) {
        const std::uint32_t before = m_server->getReceivedCount();
        for (int i = 0; i < count; ++i) {
            ++sequence;
            flooder->sendData(id, sequence & 63, 0, 0,
                              {1, static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8)});
        }
        for (int wait = 0; wait < 400 && m_server->getReceivedCount() < before + count; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto drain = [&](std::vector<int>& results) { results = drainOnce(); };
    std::vector<int> results;
    drain(results); // ends the drain that took PRNewConnection
    sendBurst(40);
    for (std::size_t expected : {16u, 16u, 8u}) {
        drain(results);
        EXPECT_EQ(results.size(), expected);
    }
    drain(results);
    EXPECT_TRUE(results.empty());
    // Over the budget frame after frame, with no time passing between: far
    // more than a step's records in every step's time, until it is dropped.
    Reply reply;
    bool dropped = false;
    const std::uint32_t most = 2 * NetServer::kFloodLimit / (NetServer::kRecordsPerTick + 4);
    for (std::uint32_t frame = 0; frame < most && !dropped; ++frame) {
        sendBurst(NetServer::kRecordsPerTick + 4);
        drain(results);
        dropped = flooder->nextOfType(PTDisconnect, reply, 5);
    }
    ASSERT_TRUE(dropped);
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRRecvBufferOverflow));
    // The id stays taken until the owner has read the end.
    advance(1);
    EXPECT_EQ(m_server->getConnectionCount(), 1);
    drain(results);
    EXPECT_EQ(results, (std::vector<int>{PRRecvBufferOverflow, PRDisconnect}));
    advance(1);
    EXPECT_EQ(m_server->getConnectionCount(), 0);
}

// A peer that sends one record a step is never taken for a flooder while
// its owner drains late: not after a stall of 3 s, and not while every
// drain comes 0.66 s after the last (20 records waiting each time). Each
// drain hands out everything that arrived since the last.
TEST_F(NetServerTest, APeerAtTheStepRateIsNotDroppedWhileTheServerFallsBehind)
{
    open();
    auto peer = client();
    const int id = connect(*peer);
    std::uint32_t sequence = 0;
    // Records sent one step (33 ms on the server's clock) apart.
    auto sendSteps = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::uint32_t before = m_server->getReceivedCount();
            ++sequence;
            peer->sendData(id, sequence & 63, 0, 0,
                           {1, static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8)});
            for (int wait = 0; wait < 400 && m_server->getReceivedCount() < before + 1; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_clock->advanceSeconds(NetServer::kStepMs / 1000.0);
        }
    };
    drainOnce();
    sendSteps(90);
    EXPECT_EQ(drainOnce(), std::vector<int>(90, PROk)) << "all 3 s of records in the drain after the stall";
    for (int frame = 0; frame < 80; ++frame) {
        sendSteps(20);
        ASSERT_EQ(drainOnce(), std::vector<int>(20, PROk)) << "frame " << frame;
    }
    EXPECT_EQ(m_server->getConnectionCount(), 1);
    Reply reply;
    EXPECT_FALSE(peer->nextOfType(PTDisconnect, reply, 100));
}

// A data packet sent again once the 6-bit sequence has moved on by more
// than half (held back on the way, or replayed by anyone who can put the
// peer's address on it) is not taken for a new one.
TEST_F(NetServerTest, ReplayedDataPacketIsNotTakenAgain)
{
    open();
    auto c = client();
    const int id = connect(*c);
    int got = -1;
    std::vector<std::uint8_t> message;
    for (std::uint32_t s = 1; s <= 40; ++s) {
        c->sendData(id, s, 0, 0, {static_cast<std::uint8_t>(s)});
        ASSERT_EQ(nextResult(got, &message), PROk);
        EXPECT_EQ(message, std::vector<std::uint8_t>{static_cast<std::uint8_t>(s)});
    }
    c->sendData(id, 5, 0, 0, {5}); // 29 ahead of 40 modulo 64
    c->sendData(id, 41, 0, 0, {41});
    ASSERT_EQ(nextResult(got, &message), PROk);
    EXPECT_EQ(message, std::vector<std::uint8_t>{41});
    EXPECT_EQ(resultNow(got), PRNoPacket);
}

TEST_F(NetServerTest, DataFromAnotherAddressIsDropped)
{
    open();
    auto a = client();
    auto b = client();
    const int id = connect(*a);
    connect(*b);
    b->sendData(id, 1, 0, 0, {1, 2, 3}); // b uses a's id
    a->sendData(id, 1, 0, 0, {4, 5});
    int got = -1;
    std::vector<std::uint8_t> message;
    ASSERT_EQ(nextResult(got, &message), PROk);
    EXPECT_EQ(got, id);
    EXPECT_EQ(message, (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(resultNow(got), PRNoPacket);
}

TEST_F(NetServerTest, SilenceGivesKeepAlivesThenTimeOut)
{
    open();
    auto c = client();
    const int id = connect(*c);
    advance(3001);
    Reply reply;
    ASSERT_TRUE(c->nextOfType(PTKeepAlive, reply));
    EXPECT_EQ(reply.id, 0);
    int got = -1;
    advance(6000);
    EXPECT_EQ(resultNow(got), PRNoPacket);
    advance(1000);
    ASSERT_EQ(nextResult(got), PRTimeOut);
    EXPECT_EQ(got, id);
    // Reported once, however long the silence lasts.
    advance(5000);
    EXPECT_EQ(resultNow(got), PRNoPacket);
}

TEST_F(NetServerTest, DebugNetworkSwitchesTimeOutsOff)
{
    m_settings->setBool("GSDebugNetwork", true);
    open();
    auto c = client();
    connect(*c);
    advance(60000);
    int got = -1;
    EXPECT_EQ(resultNow(got), PRNoPacket);
}

TEST_F(NetServerTest, DisconnectSendsThreeDatagramsAndFreesTheIdAtTheNextPass)
{
    open();
    auto a = client();
    const int id = connect(*a);
    ASSERT_EQ(m_server->disconnect(id, 13, "bye"), PROk);
    EXPECT_EQ(m_server->disconnect(id, 13, "bye"), PRFailed);
    for (int i = 0; i < 3; ++i) {
        Reply reply;
        ASSERT_TRUE(a->nextOfType(PTDisconnect, reply));
        EXPECT_EQ(reply.value, 13u);
        ASSERT_EQ(reply.bytes.size(), 11u); // 12 + 32 + 16 + 3 x 8 bits
        BitStream in(nullptr, 0);
        in.setReadBuffer(reply.bytes.data(), 11);
        in.setMode(BitStream::kModeRead);
        in.skipBits(44);
        ASSERT_EQ(in.readUInt(16), 3u);
        char text[4] = {};
        ASSERT_TRUE(in.readBits(text, 24));
        EXPECT_STREQ(text, "bye");
    }
    // The connection keeps its place until the next time-out pass, which
    // frees the id for the next peer.
    EXPECT_EQ(m_server->getConnectionCount(), 1);
    advance(1);
    EXPECT_EQ(m_server->getConnectionCount(), 0);
    auto c = client();
    EXPECT_EQ(c->connect(), id);
}

TEST_F(NetServerTest, PeerDisconnectPostsReasonThenDisconnect)
{
    open();
    auto c = client();
    const int id = connect(*c);
    for (int i = 0; i < 3; ++i)
        c->sendDisconnect(id, 77);
    int got = -1;
    ASSERT_EQ(static_cast<int>(nextResult(got)), 77);
    EXPECT_EQ(nextResult(got), PRDisconnect);
    EXPECT_EQ(got, id);
    EXPECT_EQ(resultNow(got), PRNoPacket);
}

// A peer's reason that is itself a code the owner acts on is not posted: a
// reason of 1 would announce a connection, one of 8 end the owner's drain.
TEST_F(NetServerTest, PeerDisconnectReasonNeverPosesAsAnotherResult)
{
    open();
    for (std::uint32_t reason : {PROk, PRNewConnection, PRNoPacket, PRTimeOut, PRDisconnect}) {
        auto c = client();
        const int id = connect(*c);
        c->sendDisconnect(id, reason);
        int got = -1;
        EXPECT_EQ(nextResult(got), PRDisconnect) << reason;
        EXPECT_EQ(got, id);
        EXPECT_EQ(resultNow(got), PRNoPacket) << reason;
        m_server->disconnect(id, PRDisconnect, "");
        advance(1);
    }
}

TEST_F(NetServerTest, AcknowledgementOfUnsentPacketsDisconnectsWithoutDeliveries)
{
    open();
    auto c = client();
    const int id = connect(*c);
    c->sendKeepAlive(id, 63, 5, 0x1F, false, 1);
    int got = -1;
    ASSERT_EQ(nextResult(got), PRDisconnect);
    bool delivered = false;
    EXPECT_FALSE(m_server->popDelivery(id, delivered));
}

TEST_F(NetServerTest, MessagesTravelBothWaysWithDeliveryResults)
{
    open();
    auto c = client();
    const int id = connect(*c);
    const std::vector<std::uint8_t> hello = {'h', 'i'};
    ASSERT_EQ(m_server->sendMessage(id, hello.data(), 2, false), PROk);
    ASSERT_EQ(m_server->flushConnection(id), PROk);
    Reply reply;
    ASSERT_TRUE(c->nextOfType(PTData, reply));
    EXPECT_EQ(reply.id, id);
    ASSERT_EQ(reply.bytes.size(), 11u);
    EXPECT_EQ(reply.bytes[9], 'h');
    // The client acknowledges sequence 1 inside its first data packet.
    c->sendData(id, 1, 1, 1, {9});
    int got = -1;
    std::vector<std::uint8_t> message;
    ASSERT_EQ(nextResult(got, &message), PROk);
    EXPECT_EQ(message, std::vector<std::uint8_t>{9});
    bool delivered = false;
    ASSERT_TRUE(m_server->popDelivery(id, delivered));
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(m_server->popDelivery(id, delivered));
}

// Bursts from several peers, interleaved and far larger than one read of the
// network thread, reach the receive step whole, each peer's in the order
// sent; an empty datagram among them and a record of the largest size
// change nothing for the others.
TEST_F(NetServerTest, BurstsFromSeveralPeersArriveWholeAndInOrder)
{
    open();
    constexpr int kPeers = 3;
    constexpr int kRecords = 40;
    std::vector<std::unique_ptr<Client>> peers;
    std::map<int, int> peerOfId;
    for (int p = 0; p < kPeers; ++p) {
        peers.push_back(std::make_unique<Client>(static_cast<std::uint8_t>(1 + p)));
        peers.back()->setServer(m_port);
        peerOfId[connect(*peers.back())] = p;
    }
    std::vector<int> ids(kPeers);
    for (const auto& [id, p] : peerOfId)
        ids[p] = id;
    auto record = [](int p, int n) {
        // Lengths vary; peer 1's 20th record fills the largest datagram.
        std::vector<std::uint8_t> bytes(p == 1 && n == 20 ? kMaxMessageBytes : 2 + (n * 7 + p) % 90,
                                        static_cast<std::uint8_t>(n ^ (p << 6)));
        bytes[0] = static_cast<std::uint8_t>(p);
        bytes[1] = static_cast<std::uint8_t>(n);
        return bytes;
    };
    const std::uint32_t before = m_server->getReceivedCount();
    for (int n = 1; n <= kRecords; ++n) {
        for (int p = 0; p < kPeers; ++p)
            peers[p]->sendData(ids[p], static_cast<std::uint32_t>(n) & 63, 0, 0, record(p, n));
        if (n == 10)
            peers[2]->sendRaw({});
    }
    std::vector<std::vector<std::vector<std::uint8_t>>> got(kPeers);
    int received = 0;
    while (received < kPeers * kRecords) {
        int id = -1;
        std::vector<std::uint8_t> message;
        const PRResult result = nextResult(id, &message);
        ASSERT_EQ(result, PROk) << "after " << received << " records";
        ASSERT_EQ(peerOfId.count(id), 1u);
        got[peerOfId[id]].push_back(message);
        ++received;
    }
    for (int p = 0; p < kPeers; ++p) {
        ASSERT_EQ(got[p].size(), static_cast<std::size_t>(kRecords)) << "peer " << p;
        for (int n = 1; n <= kRecords; ++n)
            EXPECT_EQ(got[p][n - 1], record(p, n)) << "peer " << p << " record " << n;
    }
    EXPECT_EQ(m_server->getReceivedCount() - before, static_cast<std::uint32_t>(kPeers * kRecords));
    int id = -1;
    EXPECT_EQ(resultNow(id), PRNoPacket);
}

TEST_F(NetServerTest, OversizedAndMalformedDatagramsAreDropped)
{
    open();
    auto c = client();
    const int id = connect(*c);
    std::vector<std::uint8_t> big(1473, 0xF0); // type 0 header, one byte too long
    big[0] = 0xFF;                              // type 15 ...
    big[1] = static_cast<std::uint8_t>(id << 4);
    c->sendRaw(big);
    c->sendRaw({0x0F});       // cut inside the header
    c->sendRaw({0x0F, 0x00}); // a data packet with nothing after the header
    c->sendData(id, 1, 0, 0, {42});
    int got = -1;
    std::vector<std::uint8_t> message;
    ASSERT_EQ(nextResult(got, &message), PROk);
    EXPECT_EQ(message, std::vector<std::uint8_t>{42});
    EXPECT_EQ(resultNow(got), PRNoPacket);
}

TEST_F(NetServerTest, AntiCheatDatagramsAreParkedAndCapped)
{
    open();
    auto c = client();
    std::vector<std::uint8_t> kit = {0xFF, 0xFF, 0xFF, 0xFF, 'P', 'B', '_', 'x'};
    const std::size_t sent = PacketFilterSet::kMaxParkedDatagrams + 10;
    for (std::size_t i = 0; i < sent; ++i)
        m_server->processDatagram(kit.data(), static_cast<std::uint32_t>(kit.size()), c->getAddress());
    std::vector<OutOfBandDatagram> parked;
    m_server->getFilters().takeOutOfBand(0, parked);
    ASSERT_EQ(parked.size(), PacketFilterSet::kMaxParkedDatagrams);
    EXPECT_EQ(parked[0].bytes, kit);
    EXPECT_EQ(parked[0].sender, "127.0.0.1:" + std::to_string(c->getAddress().port));
    EXPECT_EQ(m_server->getFilters().getDroppedCount(), 10u);
    EXPECT_EQ(m_server->getReceivedCount(), 0u);
}

TEST_F(NetServerTest, ConfigurationLimits)
{
    m_server->setMaxConnections(247);
    EXPECT_EQ(m_server->getMaxConnections(), 64);
    m_server->setMaxConnections(246);
    EXPECT_EQ(m_server->getMaxConnections(), 256);
    EXPECT_FALSE(m_server->holdSlots("abcde", 2));
    EXPECT_TRUE(m_server->holdSlots("abcd", 2));
    EXPECT_FALSE(m_server->setReservedSlots(std::string(33, 'r'), 1));
    EXPECT_EQ(m_server->getLossSimulation(), 0.0f); // no socket yet
    open();
    m_server->setLossSimulation(0.25f);
    EXPECT_FLOAT_EQ(m_server->getLossSimulation(), 0.25f);
}

TEST_F(NetServerTest, NetworkThreadCarriesItsName)
{
    open();
    int named = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named += name == "NetServerThread";
    }
    EXPECT_EQ(named, 1);
}

TEST_F(NetServerTest, SecondServerOnATakenPortFails)
{
    open();
    NetServer* second = new NetServer();
    EXPECT_EQ(second->open("127.0.0.1", m_port, false), PRSocketFailed);
    second->release();
}

TEST_F(NetServerTest, HeldSlotsGoToTheKeyHolders)
{
    m_server->setMaxConnections(0); // 10
    m_server->setMaxConnectionsPerAddress(0);
    m_server->holdSlots("ab", 1);
    open();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 9; ++i) {
        clients.push_back(client());
        ASSERT_GE(connect(*clients.back()), 0);
    }
    auto stranger = client();
    stranger->sendRequest(Request());
    Reply reply;
    ASSERT_TRUE(stranger->nextOfType(PTRefusal, reply));
    EXPECT_EQ(reply.value, static_cast<std::uint32_t>(PRServerIsFull));
    Request holder;
    holder.key = 'a' | 'b' << 8;
    EXPECT_GE(stranger->connect(holder), 0);
}

} // namespace
