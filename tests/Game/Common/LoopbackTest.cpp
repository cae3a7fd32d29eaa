// A server end and a client end of the game protocol over the network
// transport on loopback: the server's connection runs behind the network
// server, the client's over the packet layer's connection class. Both
// sockets lose datagrams through their seeded loss simulation and repeat and
// hold back others, so packets go missing, arrive twice and out of order.
// Events still execute once and in order, delivery notices come in order, a
// data block arrives whole and input records are applied once.

#include "NetworkTestSupport.h"

#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/InputStreamManager.h"
#include "Game/Common/NetworkGameServer.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

namespace {

using namespace game;
using nettest::eventLog;
using nettest::ValueEvent;

// A socket that, once scheduling is on, repeats some datagrams and holds
// others back until a few later sends have gone out; the loss simulation of
// the socket itself drops datagrams on the way.
class ScheduledSocket final : public net::UdpSocket {
public:
    explicit ScheduledSocket(unsigned seed) : m_random(seed) {}

    void schedule(float lossSimulation, double duplicate, double reorder, std::int32_t seed)
    {
        setLossSimulation(lossSimulation);
        seedLossSimulation(seed);
        m_duplicate = duplicate;
        m_reorder = reorder;
        m_on = true;
    }

    bool send(const void* bytes, std::uint32_t length) override
    {
        if (!m_on)
            return net::UdpSocket::send(bytes, length);
        ++m_sends;
        // Held datagrams whose time has come leave first, to the peer they
        // were meant for.
        const net::SocketAddress peer = getPeerAddress();
        while (!m_held.empty() && m_held.front().releaseAt <= m_sends) {
            setPeerAddress(m_held.front().peer);
            net::UdpSocket::send(m_held.front().bytes.data(), static_cast<std::uint32_t>(m_held.front().bytes.size()));
            m_held.pop_front();
        }
        setPeerAddress(peer);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(m_random) < m_reorder) {
            const auto* p = static_cast<const std::uint8_t*>(bytes);
            m_held.push_back({std::vector<std::uint8_t>(p, p + length), peer, m_sends + 1 + m_random() % 3});
            return true;
        }
        const bool ok = net::UdpSocket::send(bytes, length);
        if (chance(m_random) < m_duplicate)
            net::UdpSocket::send(bytes, length);
        return ok;
    }

private:
    struct Held {
        std::vector<std::uint8_t> bytes;
        net::SocketAddress peer;
        unsigned long releaseAt;
    };
    std::mt19937 m_random;
    bool m_on = false;
    double m_duplicate = 0.0;
    double m_reorder = 0.0;
    unsigned long m_sends = 0;
    std::deque<Held> m_held;
};

// Hands the network server a scheduled socket.
class ScheduledFactory final : public net::SocketFactory {
public:
    net::UdpSocket* createBoundSocket(const std::string& addressText, bool blocking) override
    {
        auto* socket = new ScheduledSocket(77);
        net::SocketAddress address;
        net::parseAddress(addressText, address);
        if (!socket->open() || !socket->bind(address) || !socket->setBlocking(blocking)) {
            delete socket;
            return nullptr;
        }
        serverSocket = socket;
        return socket;
    }
    ScheduledSocket* serverSocket = nullptr;
};

struct Directory final : INetworkGameServer {
    Connection* server = nullptr;
    Connection* client = nullptr;
    int serverId = -2;
    Connection* getConnection(int playerId) override { return playerId == -1 ? client : (playerId == serverId ? server : nullptr); }
    void onNetworkEntryAdded(RegistrationEntry*) override {}
    void onNetworkEntryScoped(RegistrationEntry*) override {}
    void onNetworkEntryRemoved(RegistrationEntry*) override {}
};

struct BlockCatcher final : core::IEventHandler {
    std::vector<std::vector<std::uint8_t>> blocks;
    void handleEvent(int, int eventId, core::Event*, void* data) override
    {
        if (eventId == DataBlockReadyEvent::kEventId) {
            auto* e = static_cast<DataBlockReadyEvent*>(data);
            blocks.emplace_back(e->bytes.get(), e->bytes.get() + e->length);
        }
    }
};

// The client end: the packet layer's connection over its own socket.
class ClientEnd {
public:
    explicit ClientEnd(Connection& connection) : m_connection(connection), m_socket(99) {}

    bool connect(int port)
    {
        net::SocketAddress local;
        net::parseAddress("127.0.0.1:0", local);
        net::parseAddress("127.0.0.1:" + std::to_string(port), m_server);
        if (!m_socket.open() || !m_socket.bind(local) || !m_socket.setBlocking(false))
            return false;
        m_socket.setPeerAddress(m_server);
        net::BitStream s(net::kDatagramBufferBytes);
        net::writePacketHeader(s, 0, net::PTConnectionRequest);
        const std::uint32_t transport = net::kTransportVersion, version = 0x16001900, key = 0;
        s.writeBits(&transport, 32);
        s.writeBits(&version, 32);
        s.writeBool(false);
        s.writeBits(&key, 32);
        char field[32] = {};
        s.writeBits(field, 256);
        std::strncpy(field, "mods/qv7300", sizeof field - 1);
        s.writeBits(field, 256);
        m_socket.send(s.getData(), (s.getLength() + 7) / 8);
        for (int tries = 0; tries < 2000; ++tries) {
            std::uint8_t buffer[net::kDatagramBufferBytes];
            const std::uint32_t n = m_socket.receive(buffer, sizeof buffer);
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            net::BitStream in(buffer, n);
            in.setLength(n * 8);
            in.setMode(net::BitStream::kModeRead);
            int type = 0, id = 0;
            net::readPacketHeader(in, type, id);
            if (type != net::PTAccept)
                continue;
            const int assigned = static_cast<int>(in.readUInt(8));
            net::BitStream ack(16);
            net::writePacketHeader(ack, assigned, net::PTConnectionAck);
            m_socket.send(ack.getData(), (ack.getLength() + 7) / 8);
            m_link.reset(0);
            m_link.state = net::NetConnection::Connected;
            m_link.connectionId = assigned;
            m_link.peerAddress = m_server;
            return true;
        }
        return false;
    }

    ScheduledSocket& socket() { return m_socket; }

    // Reads what arrived, hears delivery results, then sends a packet.
    bool step(std::uint32_t now)
    {
        std::uint8_t buffer[net::kDatagramBufferBytes];
        while (const std::uint32_t n = m_socket.receive(buffer, sizeof buffer)) {
            net::BitStream in(buffer, n);
            in.setLength(n * 8);
            in.setMode(net::BitStream::kModeRead);
            int type = 0, id = 0;
            if (!net::readPacketHeader(in, type, id))
                continue;
            if (type == net::PTData) {
                m_link.acceptData(in, buffer, n, now);
            } else if (type == net::PTKeepAlive || type == net::PTKeepAliveReply) {
                std::uint32_t sequence = 0, ack = 0, mask = 0;
                if (!net::readSequenceHeader(in, sequence, ack, mask))
                    continue;
                const bool hasSent = in.readBool();
                if (!in.hasError() && m_link.processAck(ack, mask))
                    m_link.applyAnnouncedSequence(hasSent, sequence);
            }
        }
        std::uint8_t message[net::kDatagramBufferBytes];
        std::uint32_t length = 0;
        for (;;) {
            const net::PRResult r = m_link.nextMessage(message, sizeof message, length);
            if (r == net::PRNoPacket)
                break;
            if (r != net::PROk)
                continue;
            net::BitStream in(message, length);
            in.setLength(length * 8);
            in.setMode(net::BitStream::kModeRead);
            if (!m_connection.readPacket(&in))
                return false;
        }
        bool delivered = false;
        while (m_link.popDelivery(delivered))
            if (!m_connection.packetNotify(delivered))
                return false;
        // While the packet layer's window is full nothing is built; a
        // keep-alive carries the acknowledgements and asks for the
        // server's.
        m_connection.setSendBlocked(m_link.getSendCount() > 0);
        if (m_connection.getSendBlocked()) {
            net::BitStream keepAlive(32);
            m_link.writeKeepAlive(keepAlive, now);
            m_socket.send(keepAlive.getData(), (keepAlive.getLength() + 7) / 8);
        }
        if (!m_connection.writePacket())
            return false;
        net::BitStream& out = m_connection.getPacketStream();
        if (!m_connection.getSendBlocked() && out.getLength() > 0 &&
            m_link.queueMessage(out.getData(), (out.getLength() + 7) / 8) != net::PROk)
            return false;
        m_link.sendPackets(&m_socket, now);
        return true;
    }

private:
    Connection& m_connection;
    ScheduledSocket m_socket;
    net::SocketAddress m_server;
    net::NetConnection m_link;
};

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::registerTestEvents();
        eventLog().clear();
        m_clock = std::make_unique<platform::ManualClock>(1'000'000'000);
        m_settings = new core::SettingsRepository();
        core::g_settingsRepository = m_settings;
        m_savedEvents = core::g_eventManager;
        m_events = new core::EventManager();
        core::g_eventManager = m_events;
        m_events->registerEventHandler(core::kEventCategoryNetwork, &catcher, 0);
        net::g_socketFactory = &factory;
        server = new net::NetServer();
        server->setNetworkVersion(0x16001900);
        setNetworkGameServer(&directory);
    }
    void TearDown() override
    {
        setNetworkGameServer(nullptr);
        server->close();
        server->release();
        net::g_socketFactory = nullptr;
        m_events->unregisterEventHandler(core::kEventCategoryNetwork, &catcher);
        core::g_eventManager = m_savedEvents;
        m_events->release();
        core::g_settingsRepository = nullptr;
        m_settings->release();
        m_clock.reset();
    }

    std::unique_ptr<platform::ManualClock> m_clock;
    core::SettingsRepository* m_settings = nullptr;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_savedEvents = nullptr;
    ScheduledFactory factory;
    net::NetServer* server = nullptr;
    Directory directory;
    BlockCatcher catcher;
};

TEST_F(LoopbackTest, EventsBlocksAndInputSurviveLossRepeatsAndReordering)
{
    ASSERT_EQ(server->open("127.0.0.1", 0, false), net::PROk);
    Connection serverEnd;
    serverEnd.setExecuteFromConnection(true);
    nettest::TestPlayer remote;
    serverEnd.setPlayer(&remote);
    Connection clientEnd;
    nettest::TestPlayer local;
    clientEnd.setPlayer(&local);
    directory.server = &serverEnd;
    directory.client = &clientEnd;
    ClientEnd client(clientEnd);
    ASSERT_TRUE(client.connect(server->getPort()));

    int id = -1;
    std::uint8_t message[net::kDatagramBufferBytes];
    std::uint32_t length = 0;
    for (int tries = 0; tries < 2000 && id < 0; ++tries) {
        int from = 0;
        if (server->receive(from, message, sizeof message, length) == net::PRNewConnection)
            id = from;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(id, 0);
    serverEnd.setConnectionId(id);
    directory.serverId = id;

    // From here on both ends lose a fifth of their datagrams, repeat some
    // and hold some back.
    ASSERT_NE(factory.serverSocket, nullptr);
    factory.serverSocket->schedule(80.0f, 0.1, 0.1, 5);
    client.socket().schedule(80.0f, 0.1, 0.1, 6);

    for (int i = 0; i < 300; ++i) {
        auto* e = new ValueEvent(static_cast<std::uint32_t>(i));
        serverEnd.getEventStream()->queueEvent(e);
        e->release();
    }
    std::vector<std::uint8_t> block(200);
    std::iota(block.begin(), block.end(), std::uint8_t(0));
    ASSERT_TRUE(clientEnd.getDataBlockStream()->queueBlock(1, block.data(), 200));

    int nextInput = 0;
    std::uint32_t now = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto done = [&] {
        return eventLog().executed.size() >= 300 && eventLog().delivered.size() >= 300 && !catcher.blocks.empty() &&
               remote.history.size() > 0 && remote.history.getRecords().back().sequence >= 150;
    };
    int steps = 0;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        ++steps;
        now += 10;
        PackedPlayerInput in;
        in.sequence = nextInput++;
        in.axes[0] = static_cast<std::int16_t>(in.sequence);
        clientEnd.getInputStream()->addInput(in);
        ASSERT_TRUE(client.step(now)) << clientEnd.getFailure();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The server's receive, delivery and send steps.
        for (;;) {
            int from = 0;
            const net::PRResult r = server->receive(from, message, sizeof message, length);
            if (r == net::PRNoPacket)
                break;
            ASSERT_EQ(from, id);
            ASSERT_EQ(r, net::PROk);
            net::BitStream stream(message, length);
            stream.setLength(length * 8);
            stream.setMode(net::BitStream::kModeRead);
            ASSERT_TRUE(serverEnd.readPacket(&stream)) << serverEnd.getFailure();
        }
        std::uint32_t roundTrip = 0;
        if (server->getLastRoundTrip(id, roundTrip))
            serverEnd.setLastRoundTrip(static_cast<int>(roundTrip));
        bool delivered = false;
        while (server->popDelivery(id, delivered))
            ASSERT_TRUE(serverEnd.packetNotify(delivered));
        ASSERT_TRUE(serverEnd.writePacket());
        if (serverEnd.getPacketStream().getLength() > 0) {
            ASSERT_EQ(server->sendStream(id, serverEnd.getPacketStream(), false), net::PROk);
        }
        server->flushConnection(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    EXPECT_TRUE(done()) << steps << " steps";
    std::vector<std::uint32_t> expected(300);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(eventLog().executed, expected);
    EXPECT_EQ(eventLog().delivered, expected);
    ASSERT_EQ(catcher.blocks.size(), 1u);
    EXPECT_EQ(catcher.blocks[0], block);
    const auto& records = remote.history.getRecords();
    ASSERT_FALSE(records.empty());
    for (std::size_t i = 1; i < records.size(); ++i)
        ASSERT_GT(records[i].sequence, records[i - 1].sequence);
    for (const auto& r : records)
        EXPECT_EQ(r.axes[0], static_cast<std::int16_t>(r.sequence));
}

} // namespace
