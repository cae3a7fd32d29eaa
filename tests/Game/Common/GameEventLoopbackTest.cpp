// The game events between a server end behind the network server and a
// client end over the packet layer on loopback, with datagrams lost,
// repeated and held back: every kind arrives and is carried out exactly as
// the event it was sent as, in both directions, and the server hears of the
// objects the client now knows.

#include "GameEventTestSupport.h"
#include "LoopbackSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/InputStreamManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/SquadEvents.h"
#include "IO/Network/NetServer.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace game;
using gameevents::calls;
using Maker = std::function<NetworkEvent*()>;

// Sets up a real network server on loopback, with a manual clock and a socket factory that can
// disturb traffic. A test calls connect once, then exchange for each direction. Several globals
// point at members of this fixture, so they are valid only between SetUp and TearDown.
class GameEventLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nettest::registerTestEvents();
        nettest::eventLog().clear();
        m_clock = std::make_unique<platform::ManualClock>(1'000'000'000);
        m_settings = new core::SettingsRepository();
        core::g_settingsRepository = m_settings;
        // In place before the server opens, so that its socket comes from the factory and the test
        // can disturb it through factory.serverSocket.
        net::g_socketFactory = &factory;
        server = new net::NetServer();
        server->setNetworkVersion(0x16001900);
    }
    void TearDown() override
    {
        // The server goes first, while the socket factory and settings are still reachable through
        // their globals. The globals are cleared before the settings are released.
        server->close();
        server->release();
        net::g_socketFactory = nullptr;
        core::g_settingsRepository = nullptr;
        m_settings->release();
        m_clock.reset();
    }

    // Connects the client end; the server's connection id.
    int connect(nettest::ClientEnd& client)
    {
        // Port 0 asks for any free port, which keeps parallel runs from colliding; the client then
        // connects to the port actually given.
        if (server->open("127.0.0.1", 0, false) != net::PROk || !client.connect(server->getPort()))
            return -1;
        std::uint8_t message[net::kDatagramBufferBytes];
        std::uint32_t length = 0;
        // At most 2000 tries with a pause of 1 ms, so about two seconds or a little more. Anything
        // other than a new connection is skipped, and running out of tries gives -1.
        for (int tries = 0; tries < 2000; ++tries) {
            int from = 0;
            if (server->receive(from, message, sizeof message, length) == net::PRNewConnection)
                return from;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

    // Steps both ends until done() or 30 seconds passed.
    bool exchange(nettest::ClientEnd& client, Connection& clientEnd, Connection& serverEnd, int id, const std::function<bool()>& done)
    {
        // Real time limits the wait, whereas m_now is simulated time that moves by 10 each round
        // however long the round takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            m_now += 10;
            // Input records keep the client sending, and so acknowledging.
            PackedPlayerInput in;
            in.sequence = m_nextInput++;
            clientEnd.getInputStream()->addInput(in);
            if (!client.step(m_now))
                return false;
            // Gives the datagrams just sent time to cross loopback before the other end looks for
            // them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!nettest::stepServerEnd(*server, serverEnd, id))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so that a condition met in the last round still counts and a plain
        // timeout returns false.
        return done();
    }

    std::unique_ptr<platform::ManualClock> m_clock;
    core::SettingsRepository* m_settings = nullptr;
    nettest::ScheduledFactory factory;
    net::NetServer* server = nullptr;
    // Time and input sequence are members because a test calls exchange twice on one connection,
    // and both must go on rising.
    std::uint32_t m_now = 0;
    int m_nextInput = 0;
};

// Runs the makers' events directly, as the receiving end would: the calls
// and engine events they cause.
std::vector<std::string> gameEventDirect(gameevents::Environment& env, const std::vector<Maker>& makers, int sender)
{
    calls().clear();
    env.catcher.seen.clear();
    for (const Maker& make : makers) {
        NetworkEvent* e = make();
        // Passing through a stream gives the event the same encoding as real transport, so any
        // precision lost in writing appears in the expected text too.
        net::BitStream s(256);
        e->write(s);
        e->release();
        NetworkEvent* back = gameevents::readBack(s);
        // An event that cannot be read back adds nothing to the result.
        if (!back)
            continue;
        sender < 0 ? back->execute() : back->executeFrom(sender);
        back->release();
    }
    // Calls come first and engine events after them. The order between the two groups is lost, so
    // the transported side has to be joined the same way before comparing.
    std::vector<std::string> all = calls();
    all.insert(all.end(), env.catcher.seen.begin(), env.catcher.seen.end());
    return all;
}

TEST_F(GameEventLoopbackTest, EveryKindArrivesAsItWasSentInBothDirections)
{
    gameevents::Environment env;
    Connection serverEnd;
    // Makes the server end execute received events on behalf of its connection, matching the
    // direct run with sender id.
    serverEnd.setExecuteFromConnection(true);
    nettest::TestPlayer remote;
    serverEnd.setPlayer(&remote);
    Connection clientEnd;
    nettest::TestPlayer local;
    clientEnd.setPlayer(&local);
    env.client.connection = &clientEnd;
    env.directory.client = &clientEnd;
    nettest::ClientEnd client(clientEnd);
    const int id = connect(client);
    ASSERT_GE(id, 0);
    serverEnd.setConnectionId(id);
    // The directory answers the server's id with the server end.
    env.directory.connections[id].reset(&serverEnd);
    // The directory's smart pointer was handed serverEnd, which lives on the stack. This guard
    // takes it back before the directory can delete it, on an early return from a failed ASSERT as
    // well. It must be declared after env and serverEnd, so that it is destroyed before them.
    struct Release {
        gameevents::StandInDirectory& d;
        int id;
        ~Release() { (void)d.connections[id].release(); }
    } releaseServerEnd{env.directory, id};
    // The player gets the connection's id, so requests arriving at the server find him as their
    // sender.
    gameevents::StandInPlayer& player = env.players.add(id, 1, 2);
    player.squadLeader = true;
    player.name = "Loopback player with a name of forty c";
    player.networkId = 4321;
    // Player 40 is the squad member the requests name and the radar report marks. The address is
    // only an identity without an object behind it.
    env.players.add(40, 1, 2).vehicle = reinterpret_cast<world::IObject*>(0x40);
    env.players.local = &player;
    // Applied once the connection stands, so the handshake does not run under this schedule. Each
    // direction has its own.
    factory.serverSocket->schedule(80.0f, 0.1, 0.1, 5);
    client.socket().schedule(80.0f, 0.1, 0.1, 6);

    const int masks[4] = {-1, 3, 0, 254};
    // All six bytes go to the client. The post to the server uses the first four, the length it
    // accepts for id 7.
    const std::uint8_t payload[6] = {9, 8, 7, 6, 5, 4};
    // Makers, because each event is built twice: once for the direct run and once for transport.
    const std::vector<Maker> toClient = {
        [&] { return new CreatePlayerEvent(player, true); },
        [&] { return new CreatePlayerEvent(player, false); },
        [] { return new DestroyPlayerEvent(17); },
        [] { return new ChangePlayerNameEvent(17, std::string(40, 'q')); },
        [] { return new CreateObjectEvent(123, 500, 2, math::Vec3(), math::Vec3()); },
        [] { return new CreateObjectEvent(124, 501, 1, math::Vec3(1.25f, -3, 8), math::Vec3(0, 0.5f, 0)); },
        [] { return new CreateObjectEvent(125, 600, 3, 2); },
        [] { return new DestroyObjectEvent(600, false); },
        [&] { return new CreateKitEvent(31, 700, -1, masks, math::Vec3(5, 6, 7)); },
        [] { return new EnterVehicleEvent(3, 501, true); },
        [] { return new ExitVehicleEvent(3, true); },
        [&] { return new HandlePickupEvent(id, 700, 501); },
        [] { return new HandleDropEvent(3, 700, 501, math::Vec3(1, 1, 1)); },
        [] { return new SetSquadLeaderEvent(2, 5, 9); },
        [] { return new CommanderEvent(3, 1, 9); },
        [] {
            RadioMessage m;
            m.messageId = 33;
            m.sender = 7;
            m.team = 2;
            m.value = 200;
            m.channel = 19;
            m.kind = 3;
            return new RadioMessageEvent(m);
        },
        [] { return new SquadRadarEvent(SquadRadarRecord{1, 3, 30, {40, 41}}); },
        [] { return new UAVWarningEvent(true); },
        [&] { return new PostRemoteEvent(9, 99, false, payload, 6, 0.0f); },
    };
    const std::vector<Maker> toServer = {
        [] { return new ConnectionTypeEvent(5); },
        [] { return new ChangePlayerNameEvent(40, "Renamed"); },
        [] { return new UpdateKitEvent(-1); },
        [&] { return new SelectKitEvent(3, masks, true); },
        [] { return new JoinSquadEvent(2, 6, 40); },
        [&] { return new LeaveSquadEvent(1, 2, 40, true); },
        [] { return new SetSquadLeaderEvent(1, 2, 0); },
        [] { return new CommanderEvent(4, 0, 0); },
        [] {
            RadioMessage m;
            m.messageId = 1;
            m.channel = 3;
            m.kind = 3;
            return new RadioMessageEvent(m);
        },
        [] { return new SquadRadarEvent(SquadRadarRecord{0, 3, 12, {40}}); },
        [&] { return new PostRemoteEvent(6, 7, false, payload, 4, 0.0f); },
    };

    const std::vector<std::string> expectedAtClient = gameEventDirect(env, toClient, -1);
    // The direct run left the warning on. Without this reset the transported UAV event would
    // change nothing and its startSound call would be missing.
    UAVWarningEvent::resetWarning();
    const std::vector<std::string> expectedAtServer = gameEventDirect(env, toServer, id);
    // The radar request left forwarded events here that hold references; they are released before
    // the list is emptied.
    for (auto& s : env.server.sent)
        s.second->release();
    env.server.sent.clear();
    // Guards against two empty lists passing as equal.
    ASSERT_FALSE(expectedAtClient.empty());
    ASSERT_FALSE(expectedAtServer.empty());
    EXPECT_TRUE(env.log.empty());

    // Server to client; a marker event closes the series.
    calls().clear();
    env.catcher.seen.clear();
    for (const Maker& make : toClient) {
        NetworkEvent* e = make();
        serverEnd.getEventStream()->queueEvent(e);
        // The stream keeps its own reference to a queued event, so the maker's can be given up at
        // once.
        e->release();
    }
    auto* marker = new nettest::ValueEvent(1);
    serverEnd.getEventStream()->queueEvent(marker);
    marker->release();
    // Waits for the marker's execution at the client and also for its delivery notice at the
    // server, because the forced updates checked below come from such notices.
    ASSERT_TRUE(exchange(client, clientEnd, serverEnd, id, [] {
        return !nettest::eventLog().executed.empty() && !nettest::eventLog().delivered.empty();
    })) << clientEnd.getFailure() << serverEnd.getFailure();
    std::vector<std::string> atClient;
    std::vector<std::string> forced;
    // Both ends write into the same call record, so the server's forceObjectUpdate calls are
    // separated from the client's by their prefix.
    for (const std::string& c : calls())
        (c.rfind("forceObjectUpdate", 0) == 0 ? forced : atClient).push_back(c);
    atClient.insert(atClient.end(), env.catcher.seen.begin(), env.catcher.seen.end());
    EXPECT_EQ(atClient, expectedAtClient);
    // One update is expected per creation event, not per object: the batch of two from 500 yields
    // only 500, the batch of three from 600 only 600.
    const std::string sid = std::to_string(id);
    // Both player creations make the player's state go whole again.
    EXPECT_EQ(forced, (std::vector<std::string>{"forceObjectUpdate " + sid + " 4321", "forceObjectUpdate " + sid + " 4321",
                                                "forceObjectUpdate " + sid + " 500", "forceObjectUpdate " + sid + " 501",
                                                "forceObjectUpdate " + sid + " 600", "forceObjectUpdate " + sid + " 700"}));

    // Client to server.
    calls().clear();
    env.catcher.seen.clear();
    // Otherwise the first marker would still be logged and the next exchange would end before
    // anything had arrived.
    nettest::eventLog().clear();
    for (const Maker& make : toServer) {
        NetworkEvent* e = make();
        clientEnd.getEventStream()->queueEvent(e);
        e->release();
    }
    marker = new nettest::ValueEvent(2);
    clientEnd.getEventStream()->queueEvent(marker);
    marker->release();
    // Execution alone is awaited, since no delivery notices are compared in this direction.
    ASSERT_TRUE(exchange(client, clientEnd, serverEnd, id, [] { return !nettest::eventLog().executed.empty(); }))
        << clientEnd.getFailure() << serverEnd.getFailure();
    std::vector<std::string> atServer = calls();
    atServer.insert(atServer.end(), env.catcher.seen.begin(), env.catcher.seen.end());
    EXPECT_EQ(atServer, expectedAtServer);
    EXPECT_TRUE(env.log.empty());
}

} // namespace
