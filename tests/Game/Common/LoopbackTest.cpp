// A server end and a client end of the game protocol over the network
// transport on loopback: the server's connection runs behind the network
// server, the client's over the packet layer's connection class. Both
// sockets lose datagrams through their seeded loss simulation and repeat and
// hold back others, so packets go missing, arrive twice and out of order.
// Events still execute once and in order, delivery notices come in order, a
// data block arrives whole and input records are applied once. A client
// with nothing to send keeps its connection by answering keep-alives.

#include "LoopbackSupport.h"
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
using nettest::ClientEnd;
using nettest::ScheduledFactory;
using nettest::ValueEvent;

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

    const int id = nettest::acceptNewConnection(*server);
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
        ASSERT_TRUE(nettest::stepServerEnd(*server, serverEnd, id)) << serverEnd.getFailure();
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

// A client with nothing to send answers the server's keep-alives under its
// own connection id: a second client that stays silent is still connected
// three server time-outs later, while the first, which is never stepped, is
// timed out.
TEST_F(LoopbackTest, AnIdleSecondClientAnswersKeepAlivesAndIsNotTimedOut)
{
    ASSERT_EQ(server->open("127.0.0.1", 0, false), net::PROk);
    Connection firstEnd;
    ClientEnd first(firstEnd, 7);
    ASSERT_TRUE(first.connect(server->getPort()));
    const int firstId = nettest::acceptNewConnection(*server);
    ASSERT_GE(firstId, 0);
    Connection idleEnd;
    ClientEnd idle(idleEnd, 8);
    ASSERT_TRUE(idle.connect(server->getPort()));
    const int idleId = nettest::acceptNewConnection(*server);
    ASSERT_GE(idleId, 0);
    ASSERT_NE(idleId, firstId);
    ASSERT_NE(idle.connectionId(), 0) << "the silent client must not be the connection whose id keep-alives held";

    bool firstTimedOut = false;
    bool idleEnded = false;
    const std::uint32_t limit = 3 * net::NetServer::kDefaultTimeout;
    for (std::uint32_t elapsed = 0; elapsed < limit && !idleEnded; elapsed += 100) {
        m_clock->advanceSeconds(0.1);
        const std::uint32_t now = platform::milliseconds32();
        if (!idle.step(now))
            idleEnded = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int updated = 0;
        server->update(updated);
        std::uint8_t message[net::kDatagramBufferBytes];
        std::uint32_t length = 0;
        for (;;) {
            int from = -1;
            const net::PRResult r = server->receive(from, message, sizeof message, length);
            if (r == net::PRNoPacket)
                break;
            if (r == net::PRTimeOut || r == net::PRDisconnect) {
                (from == idleId ? idleEnded : firstTimedOut) = true;
            }
        }
    }
    EXPECT_FALSE(idleEnded) << "the silent client was timed out (reason " << idle.endReason() << ")";
    EXPECT_TRUE(firstTimedOut) << "the unstepped client should have been timed out";
}

} // namespace
