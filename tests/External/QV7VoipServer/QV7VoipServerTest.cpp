// The voice server library as its hosts link it: the server object's
// instance numbering and failures, and one instance on a real UDP port of
// 127.0.0.1 with game server and voice clients played by plain sockets.

#include "External/QV7VoipServer/QV7VoipServer.h"

#include "VoipTestPeers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace voiptest;
using QV7VoipServer::CQV7VoipServer;
using QV7VoipServer::CQV7VoipServerInstance;

namespace {

const std::string kPassword = "hunter2voice";
const std::string kBlank(20, ' ');

TEST(VoipServerObject, NumbersInstancesAndRefusesWrongStates)
{
    CQV7VoipServer server;
    int number = 5;
    EXPECT_EQ(server.Update(), VOIP::V_FAILED);
    EXPECT_EQ(server.CreateInstance("127.0.0.1", freePort(), kPassword, number), VOIP::V_FAILED);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(server.ReleaseInstance(7), VOIP::V_BAD_ARGUMENT);
    ASSERT_EQ(server.Initialize(false), VOIP::V_OK);
    EXPECT_EQ(server.Initialize(true), VOIP::V_FAILED);
    EXPECT_TRUE(server.IsRunning());

    ASSERT_EQ(server.CreateInstance("127.0.0.1", freePort(), kPassword, number), VOIP::V_OK);
    EXPECT_EQ(number, 1);
    ASSERT_EQ(server.CreateInstance("", freePort(), kPassword, number), VOIP::V_OK);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(server.ReleaseInstance(1), VOIP::V_OK);
    ASSERT_EQ(server.getNumInstances(), 1u);
    EXPECT_EQ(server.getInstance(0)->m_instanceNumber, 2);
    EXPECT_EQ(server.getInstance(1), nullptr);
    ASSERT_EQ(server.CreateInstance("127.0.0.1", freePort(), kPassword, number), VOIP::V_OK);
    EXPECT_EQ(number, 3);

    struct Refused {
        const char* address;
        unsigned port;
        VOIP::VRESULT result;
    };
    const std::uint16_t taken = static_cast<std::uint16_t>(server.getInstance(0)->getPort());
    for (const Refused& refused : {Refused{"127.0.0.1", 0, VOIP::V_BAD_ARGUMENT},
                                   Refused{"127.0.0.1", 70000, VOIP::V_BAD_ARGUMENT},
                                   Refused{"not-an-address", freePort(), VOIP::V_SOCKET_FAILED},
                                   Refused{"127.0.0.1", taken, VOIP::V_SOCKET_FAILED}}) {
        number = 9;
        EXPECT_EQ(server.CreateInstance(refused.address, refused.port, kPassword, number), refused.result)
            << refused.address << ":" << refused.port;
        EXPECT_EQ(number, -1);
    }
    EXPECT_EQ(server.getNumInstances(), 2u);
    EXPECT_EQ(server.Update(), VOIP::V_OK);

    EXPECT_EQ(server.Shutdown(), VOIP::V_OK);
    EXPECT_EQ(server.getNumInstances(), 0u);
    EXPECT_EQ(server.Shutdown(), VOIP::V_FAILED);
    ASSERT_EQ(server.Initialize(true), VOIP::V_OK);
    ASSERT_EQ(server.CreateInstance("127.0.0.1", freePort(), kPassword, number), VOIP::V_OK);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(server.Shutdown(), VOIP::V_OK);
}

class VoipRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(server.Initialize(false), VOIP::V_OK);
        port = freePort();
        int number = 0;
        ASSERT_EQ(server.CreateInstance("127.0.0.1", port, kPassword, number), VOIP::V_OK);
        instance = server.getInstance(0);
        gs = std::make_unique<Peer>(port);
    }
    void TearDown() override { server.Shutdown(); }

    void update() { server.Update(); }
    // The challenge the instance sends back to a blank session.
    std::string challenge(Peer& peer)
    {
        peer.receiveAll();
        peer.send(serverPacket({}, kBlank, 102));
        update();
        const auto got = peer.receiveAll();
        if (got.size() != 1 || got[0].size() != 11 || got[0][10] != 104)
            return "";
        return std::string(got[0].begin(), got[0].begin() + 10);
    }
    void authenticate()
    {
        session = response(challenge(*gs), kPassword);
        gs->send(serverPacket({}, session, 102));
        update();
        ASSERT_EQ(instance->getServerPort(), gs->port());
    }
    void setPlayer(int team, bool commander, bool leader, int squad, int voice, int clientId)
    {
        gs->send(serverPacket(playerData(team, commander, leader, squad, voice, clientId), session, 100));
        update();
    }
    // A voice client that announced itself with a keep-alive.
    std::unique_ptr<Peer> client(int voice)
    {
        auto peer = std::make_unique<Peer>(port);
        peer->send(clientPacket({}, {}, voice, 6));
        update();
        return peer;
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> all;
        for (std::string m = instance->popMessage(); !m.empty(); m = instance->popMessage())
            all.push_back(m);
        return all;
    }
    const QV7VoipServer::ClientRecord* record(int voice)
    {
        return instance->getClientTable().find(static_cast<std::uint16_t>(voice));
    }

    CQV7VoipServer server;
    std::uint16_t port = 0;
    CQV7VoipServerInstance* instance = nullptr;
    std::unique_ptr<Peer> gs;
    std::string session;
};

TEST_F(VoipRelayTest, ChallengesAndComplaintsOfTheAuthentication)
{
    // A blank session gets a challenge of ten letters and no complaint.
    const std::string first = challenge(*gs);
    ASSERT_EQ(first.size(), 10u);
    for (char c : first)
        EXPECT_TRUE(c >= 'a' && c <= 'z') << first;
    EXPECT_TRUE(messages().empty());
    // A wrong response: a challenge each time, complaints from the second.
    for (int attempt = 0; attempt < 3; ++attempt) {
        gs->send(serverPacket({}, "0123456789abcdef0123", 102));
        update();
        const auto got = gs->receiveAll();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].back(), 104);
    }
    const auto complaints = messages();
    ASSERT_EQ(complaints.size(), 2u);
    EXPECT_EQ(complaints[0], "QV7300server 127.0.0.1:" + std::to_string(gs->port()) +
                                 " attempting to connect with invalid authentication");
    // The right response with another version is refused.
    const std::string answer = response(first, kPassword);
    gs->send(serverPacket(playerData(1, false, false, 2, 77, 3), answer, 100, "000001000006000026000000"));
    update();
    EXPECT_EQ(instance->getNumPlayers(), 0u);
    EXPECT_EQ(messages(), std::vector<std::string>{"QV7300server 127.0.0.1:" + std::to_string(gs->port()) +
                                                   " attempted to connect with an invalid version"});
    // The password is never in what the instance hands out.
    gs->send(serverPacket(playerData(1, false, false, 2, 77, 3), answer, 100));
    update();
    EXPECT_EQ(instance->getNumPlayers(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"QV7300server 127.0.0.1:" + std::to_string(gs->port()) + " connected"});
    EXPECT_TRUE(gs->receiveAll().empty());
    // A second game server is refused even with the right response.
    Peer other(port);
    other.send(serverPacket(playerData(1, false, false, 2, 78, 4), answer, 100));
    update();
    EXPECT_EQ(instance->getNumPlayers(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"QV7300server 127.0.0.1:" + std::to_string(other.port()) +
                                                   " attempting to connect to instance 1 in use"});
    EXPECT_TRUE(other.receiveAll().empty());
}

TEST_F(VoipRelayTest, SquadMemberReachesHisSquadAndLeaderOnly)
{
    authenticate();
    setPlayer(2, false, false, 3, 100, 1);  // sender: team 2 squad C member
    setPlayer(2, false, false, 3, 101, 2);  // same squad
    setPlayer(2, false, true, 3, 102, 3);   // its leader
    setPlayer(1, false, false, 3, 103, 4);  // team 1 squad C member
    setPlayer(2, false, false, 4, 104, 5);  // team 2 squad D member
    const auto* sender = record(100);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->incomingChannel, 31);
    EXPECT_EQ(sender->channelSets, (std::vector<std::vector<std::uint8_t>>{{31, 22}}));
    auto a = client(100), b = client(101), leader = client(102), enemy = client(103), other = client(104);

    a->send(clientPacket({9, 8, 7}, {}, 100, 1));
    update();
    EXPECT_EQ(b->receiveAll(), std::vector<Bytes>{Bytes({9, 8, 7, 1, 0})});
    EXPECT_EQ(leader->receiveAll(), std::vector<Bytes>{Bytes({9, 8, 7, 1, 0})});
    EXPECT_TRUE(a->receiveAll().empty());
    EXPECT_TRUE(enemy->receiveAll().empty());
    EXPECT_TRUE(other->receiveAll().empty());

    // Session id and type alone: a 2-byte frame of the client id.
    a->send(Bytes{100, 0, 1});
    update();
    EXPECT_EQ(b->receiveAll(), std::vector<Bytes>{Bytes({1, 0})});
    EXPECT_EQ(leader->receiveAll(), std::vector<Bytes>{Bytes({1, 0})});

    // A member has one set: set 1 is refused and nothing goes out.
    a->send(clientPacket({5}, {1}, 100, 2));
    update();
    EXPECT_TRUE(b->receiveAll().empty());
    EXPECT_TRUE(leader->receiveAll().empty());

    // A routing update forgets the address until the next datagram.
    setPlayer(2, false, false, 3, 101, 2);
    EXPECT_EQ(record(101)->ip, 0u);
    a->send(clientPacket({6}, {}, 100, 1));
    update();
    EXPECT_TRUE(b->receiveAll().empty());
    EXPECT_EQ(leader->receiveAll().size(), 1u);
}

TEST_F(VoipRelayTest, CommanderSetsAndMultipleSelections)
{
    authenticate();
    setPlayer(1, true, false, 0, 200, 0);   // commander
    setPlayer(1, false, true, 1, 201, 1);   // leader A
    setPlayer(1, false, true, 4, 204, 4);   // leader D
    setPlayer(1, false, false, 1, 211, 11); // member A
    auto commander = client(200), leaderA = client(201), leaderD = client(204), member = client(211);
    EXPECT_EQ(record(200)->channelSets.size(), 10u);

    commander->send(clientPacket({1}, {4}, 200, 2));
    update();
    EXPECT_EQ(leaderD->receiveAll().size(), 1u);
    EXPECT_TRUE(leaderA->receiveAll().empty());
    commander->send(clientPacket({1}, {10}, 200, 2));
    update();
    EXPECT_TRUE(leaderD->receiveAll().empty());
    EXPECT_TRUE(leaderA->receiveAll().empty());
    // Set 0: every leader, once.
    commander->send(clientPacket({2}, {}, 200, 1));
    update();
    EXPECT_EQ(leaderA->receiveAll().size(), 1u);
    EXPECT_EQ(leaderD->receiveAll().size(), 1u);

    // Multiple selections (indices read from the end: the byte before the
    // count is the first set).
    struct Case {
        Bytes indices;
        std::size_t toMember, toCommander;
    };
    for (const Case& c : {Case{{}, 0, 0}, Case{{7, 0}, 0, 0}, Case{{1, 0}, 1, 1}, Case{{0, 0, 1}, 1, 1}}) {
        Bytes tail = c.indices;
        tail.push_back(static_cast<std::uint8_t>(c.indices.size()));
        leaderA->send(clientPacket({3, 3}, tail, 201, 3));
        update();
        EXPECT_EQ(member->receiveAll().size(), c.toMember) << c.indices.size();
        EXPECT_EQ(commander->receiveAll().size(), c.toCommander) << c.indices.size();
    }
    // A count beyond the bytes there: refused, the selection unchanged.
    leaderA->send(clientPacket({}, {0, 9}, 201, 3));
    update();
    // (the last accepted list was 1, 0, with the repeated 0 once)
    EXPECT_EQ(record(201)->multiSelection, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_TRUE(member->receiveAll().empty());
}

TEST_F(VoipRelayTest, ClientsBehindOneAddressNeverHearEachOther)
{
    authenticate();
    setPlayer(1, false, false, 2, 300, 1);
    setPlayer(1, false, false, 2, 301, 2);
    auto shared = client(300);
    shared->send(clientPacket({}, {}, 301, 6));
    auto apart = client(302); // not routed: refused
    update();
    EXPECT_EQ(record(301)->port, shared->port());
    shared->send(clientPacket({4, 4}, {}, 300, 1));
    update();
    EXPECT_TRUE(shared->receiveAll().empty());

    // A bound session holds while it sends: another address cannot take it.
    Peer thief(port);
    thief.send(clientPacket({}, {}, 300, 6));
    update();
    EXPECT_EQ(record(300)->port, shared->port());
}

TEST_F(VoipRelayTest, ShortAndMalformedDatagramsChangeNothing)
{
    authenticate();
    setPlayer(1, false, false, 2, 400, 1);
    setPlayer(1, false, false, 2, 401, 2);
    auto a = client(400), b = client(401);
    // A set-player payload of 7 bytes and a remove of 1 byte.
    Bytes shortData = playerData(1, false, true, 2, 400, 1);
    shortData.pop_back();
    gs->send(serverPacket(shortData, session, 100));
    gs->send(serverPacket({0x90}, session, 101));
    // A server datagram too short for its version text.
    gs->send(Bytes(session.begin(), session.end()));
    gs->receiveAll();
    update();
    EXPECT_EQ(record(400)->incomingChannel, 11);
    EXPECT_EQ(record(400)->port, a->port());
    EXPECT_EQ(instance->getNumPlayers(), 2u);
    // A one-byte keep-alive is refused, and the update goes on to the frame
    // behind it.
    a->send(Bytes{6});
    a->send(clientPacket({1, 2}, {}, 400, 1));
    update();
    EXPECT_EQ(b->receiveAll().size(), 1u);
}

TEST_F(VoipRelayTest, OneUpdateTakesAtMost128Datagrams)
{
    authenticate();
    setPlayer(1, false, false, 2, 500, 1);
    setPlayer(1, false, false, 2, 501, 2);
    auto a = client(500), b = client(501);
    for (int i = 0; i < 130; ++i)
        a->send(clientPacket({static_cast<std::uint8_t>(i)}, {}, 500, 1));
    update();
    EXPECT_EQ(b->receiveAll().size(), 128u);
    update();
    EXPECT_EQ(b->receiveAll().size(), 2u);

    // Oversized datagrams are dropped and do not end the update.
    for (int i = 0; i < 100; ++i)
        a->send(Bytes(3000, 1));
    for (int i = 0; i < 3; ++i)
        a->send(clientPacket({static_cast<std::uint8_t>(i)}, {}, 500, 1));
    update();
    EXPECT_EQ(b->receiveAll().size(), 3u);
}

TEST_F(VoipRelayTest, FullRoutingTableAddsRemovesAndRepairs)
{
    authenticate();
    Bytes table(260, 0);
    auto entry = [&](int slot, int routingByte, int voice) {
        table[slot * 4] = static_cast<std::uint8_t>(routingByte);
        table[slot * 4 + 2] = static_cast<std::uint8_t>(voice & 0xff);
        table[slot * 4 + 3] = static_cast<std::uint8_t>(voice >> 8);
    };
    entry(5, 0x80 | 0x20 | 2, 600); // team 2 leader B
    entry(64, 0x40, 601);           // the server's own client, commander of team 1
    gs->send(serverPacket(table, session, 103));
    update();
    ASSERT_NE(record(600), nullptr);
    EXPECT_EQ(record(600)->incomingChannel, 21);
    EXPECT_EQ(record(600)->clientId, 5);
    ASSERT_NE(record(601), nullptr);
    EXPECT_EQ(record(601)->clientId, 255);
    // Entry 5 changes its session only: the old one goes, the new one comes.
    entry(5, 0x80 | 0x20 | 2, 602);
    gs->send(serverPacket(table, session, 103));
    update();
    EXPECT_EQ(record(600), nullptr);
    ASSERT_NE(record(602), nullptr);
    EXPECT_EQ(instance->getNumPlayers(), 2u);
    // A table of the wrong size is ignored.
    gs->send(serverPacket(Bytes(259, 0), session, 103));
    update();
    EXPECT_EQ(instance->getNumPlayers(), 2u);
    // A remove empties the entry; a reset empties everything.
    Bytes remove;
    put16(remove, 602);
    gs->send(serverPacket(remove, session, 101));
    update();
    EXPECT_EQ(instance->getNumPlayers(), 1u);
    gs->send(serverPacket({}, session, 102));
    update();
    EXPECT_EQ(instance->getNumPlayers(), 0u);
}

TEST_F(VoipRelayTest, SessionGuessersAreIgnoredForAWhile)
{
    authenticate();
    setPlayer(1, false, false, 2, 700, 1);
    Peer guesser(port);
    for (int i = 0; i < 40; ++i)
        guesser.send(clientPacket({}, {}, 1000 + i, 6));
    update();
    // The same address's live session is dropped unread: still unbound.
    guesser.send(clientPacket({}, {}, 700, 6));
    update();
    EXPECT_EQ(record(700)->ip, 0u);
    // The game server's datagrams still count.
    setPlayer(1, false, true, 2, 700, 1);
    EXPECT_EQ(record(700)->incomingChannel, 2);
}

TEST_F(VoipRelayTest, HandlerResultsOfShortAndUnknownDatagrams)
{
    authenticate();
    setPlayer(1, false, false, 2, 800, 1);
    const std::uint32_t ip = 0x0100007f; // 127.0.0.1 as it lies in memory
    struct Case {
        Bytes datagram; // without its type byte
        int type;
        int result;
    };
    const Case cases[] = {
        {{}, 6, -4},                 // no session id
        {{0x20, 0x03}, 6, 1},        // keep-alive of session 800
        {{0x21, 0x03}, 6, -7},       // unknown session
        {{0x20, 0x03}, 2, -1},       // no set index
        {{0x20, 0x03}, 3, -1},       // no count
        {{7, 0x20, 0x03}, 3, -1},    // count beyond the bytes
        {{0x20, 0x03}, 7, -7},       // unknown type
        {{1, 2, 3}, 100, -7},        // a game server's type from a client's port
    };
    for (const Case& c : cases) {
        Bytes buffer = c.datagram;
        buffer.resize(buffer.size() + 8);
        EXPECT_EQ(instance->handlePacket(static_cast<std::uint8_t>(c.type), ip, 40001, buffer.data(),
                                         static_cast<std::uint32_t>(c.datagram.size())),
                  c.result)
            << "type " << c.type << ", " << c.datagram.size() << " bytes";
    }
}

TEST(VoipMessageQueue, KeepsTheFirst128)
{
    CQV7VoipServer server;
    server.Initialize(false);
    int number = 0;
    ASSERT_EQ(server.CreateInstance("127.0.0.1", freePort(), kPassword, number), VOIP::V_OK);
    CQV7VoipServerInstance* instance = server.getInstance(0);
    EXPECT_EQ(instance->popMessage(), "");
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(instance->pushMessage("m" + std::to_string(i)), i < 128);
    EXPECT_EQ(instance->popMessage(), "m0");
    EXPECT_TRUE(instance->pushMessage("late"));
    EXPECT_EQ(instance->getPacketName(4), std::string("INVALID PACKET ID"));
    EXPECT_EQ(instance->getPacketName(103), std::string("QV7_VOIP_PACKET_FULL_ROUTING_DATA_SET"));
    EXPECT_EQ(instance->getChannelName(4), std::string("CHANNEL_TEAM_1_SQUAD_D_LEADER 4"));
    EXPECT_EQ(instance->getChannelName(37), std::string("CHANNEL_TEAM_2_SQUAD_I_MEMBER 9"));
    EXPECT_EQ(instance->getChannelName(19), std::string("CHANNEL_TEAM_2_COMMANDER"));
    EXPECT_EQ(instance->getChannelName(38), std::string("INVALID CHANNEL"));
    EXPECT_EQ(instance->getSendToPort(), 55123u);
    server.Shutdown();
}

} // namespace
