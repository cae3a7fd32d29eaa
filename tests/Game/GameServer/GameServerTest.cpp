// The game server object over a scripted network server and stand-in
// players: refusals and kicks, the bandwidth choke, player names, event
// delivery in pregame, the channel rules, the tick's step budget and the
// input queues.
#include "ServerTestSupport.h"
#include "ScriptedNetServer.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/Math/Vector.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/GhostingServices.h"
#include "Scene/Object/ISoldier.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/PlayerInfo.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/Common/ISquadManager.h"
#include "Core/DebugMessage.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Persistence/IStatsManager.h"
#include "Core/IModule.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameLogic/StuckProjectileRegistry.h"
#include "Scene/Object/Object.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Clock.h"

#include "../../Scene/Object/WorldTestObjects.h"
#include "StandInServerPlayers.h"
#include "../Common/GhostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <thread>

namespace game {
namespace {

using servertest::ScriptedNetServer;

using gametest::StandInPlayer;
using gametest::StandInRoster;
using gametest::StatusLogic;

// An event whose type id is whatever the test passes in, so that send rules that look at the type
// can be tried without building a real event. It has no payload: read consumes nothing and write
// puts out the type id alone.
class TypedEvent final : public NetworkEvent {
public:
    explicit TypedEvent(int type) : m_type(type) {}
    int getTypeId() override { return m_type; }
    bool read(net::BitStream&) override { return true; }
    bool write(net::BitStream& stream) override { return writeTypeId(stream); }

private:
    int m_type;
};

class GameServerTest : public ::testing::Test {
protected:
    // Puts the global event manager, settings, game logic and player roster in place before the
    // server is constructed, because the server works against those globals. The two factories go
    // in before init and start, which call them. A derived fixture that needs other settings
    // changes them in its constructor, which runs before this.
    void SetUp() override
    {
        m_previousEvents = core::g_eventManager;
        core::g_eventManager = new core::EventManager();
        m_previousSettings = g_serverSettings;
        g_serverSettings = &settings;
        g_gameLogic = &logic;
        setPlayerRoster(&roster);
        server = new GameServer();
        // Empty in the plain fixture, so the server then keeps whatever it uses by default.
        // GameServerBackendsTest fills the member in its constructor.
        if (backendsFactory)
            server->setOnlineBackendsFactory(backendsFactory);
        // The lambda keeps a copy of the pointer in the fixture, through which tests script
        // results and read disconnects. The fixture does not delete the net server itself. A later
        // call of the factory would show up as a changed net pointer.
        server->setNetServerFactory([this] {
            net = new ScriptedNetServer();
            return net;
        });
        server->init();
        // With no maps configured start answers false although the factory has already run, so the
        // check accepts a non-null net in place of a true answer.
        ASSERT_TRUE(server->start("", 0) || net);
        if (!net) {
            // An empty map list stops the start after the port was opened.
            FAIL();
        }
    }
    // Undoes SetUp in reverse: the server is released while the roster, logic, settings and event
    // manager it uses are still in place. A test that releases the server itself must null the
    // pointer, or it would be released twice here.
    void TearDown() override
    {
        if (server)
            server->release();
        setPlayerRoster(nullptr);
        g_gameLogic = nullptr;
        g_serverSettings = m_previousSettings;
        // The global still points at the manager made in SetUp, so this releases the test's own
        // one; the saved pointer may go back only afterwards.
        core::g_eventManager->release();
        core::g_eventManager = m_previousEvents;
    }

    // A connection at the index, admitted with the name and profile id.
    void join(int index, const std::string& name, int profileId = 0)
    {
        // The scripted result is consumed by the receive step, which creates the connection that
        // admitPlayer then needs. That receive step also carries out kicks queued earlier, so a
        // join in the middle of a test has an effect on other connections too.
        net->results.push_back({net::PRNewConnection, index});
        server->receiveStep();
        PlayerInfo info;
        info.name = name;
        info.profileId = profileId;
        server->admitPlayer(index, info);
    }
    // Writes the state directly and skips the handshake; the connection must exist. As the tests
    // show, a new connection starts at 0, admission makes it 1, the client's load report 2,
    // makeReady 3 and the completed database 4.
    void setState(int index, int state) { server->getServerConnection(index)->state = state; }
    // Joining already queues events for the players announced, so tests take this count before and
    // after a call and compare the difference instead of expecting an absolute number.
    int queuedEvents(int index) { return server->getServerConnection(index)->getEventStream()->getSendQueueSize(); }

    // Declared in the fixture, so it outlives the server, which TearDown releases before the
    // members are destroyed. Tests change it while the server runs, and g_serverSettings points
    // straight at it.
    ServerSettings settings;
    StatusLogic logic;
    StandInRoster roster;
    GameServer* server = nullptr;
    // Set by the factory lambda in SetUp and borrowed from then on.
    ScriptedNetServer* net = nullptr;
    OnlineBackendsFactory backendsFactory;

private:
    core::EventManager* m_previousEvents = nullptr;
    ServerSettings* m_previousSettings = nullptr;
};

// SetUp has already opened the port, so a second start must refuse without calling the factory
// again. The unchanged net pointer proves that: a second call would have replaced it.
TEST_F(GameServerTest, AnswersItsTwoInterfacesAndStartsOnce)
{
    EXPECT_NE(server->queryInterface(kIdGameServer), nullptr);
    EXPECT_NE(server->queryInterface(kIdGameServerServices), nullptr);
    EXPECT_EQ(server->queryInterface(120002), nullptr);
    EXPECT_TRUE(server->isInitialized());
    ScriptedNetServer* first = net;
    EXPECT_FALSE(server->start("", 0));
    EXPECT_EQ(net, first);
}

TEST_F(GameServerTest, TheStuckProjectileRegistryLivesFromConstructionToShutdown)
{
    IStuckProjectileRegistry* registry = g_stuckProjectileRegistry;
    ASSERT_NE(registry, nullptr);
    // The interface has no size to ask for, so the test reaches through to the concrete registry
    // behind the global pointer.
    auto* registered = static_cast<StuckProjectileRegistry*>(registry);
    auto* loose = new world::Object(nullptr);
    auto* held = new world::Object(nullptr);
    registry->addProjectile(loose);
    registry->addProjectile(held);
    // A duplicate on purpose: two objects added with three calls must leave a size of 2, and the
    // single remove further down must then take the object out completely.
    registry->addProjectile(held);
    EXPECT_EQ(registered->size(), 2u) << "each projectile once";
    std::vector<StuckProjectileRecord> records;
    registry->collectStuckProjectiles(records);
    EXPECT_TRUE(records.empty()) << "none has a parent or a network id";
    registry->removeProjectile(held);
    EXPECT_EQ(registered->size(), 1u);
    // Destroying takes the object out of the registry while the test still holds its reference, so
    // the size can be checked before release. If the entry stayed, the registry would keep a
    // pointer to an object about to go.
    loose->destroy(false);
    EXPECT_EQ(registered->size(), 0u) << "a destroyed projectile counts no more";
    loose->release();
    held->destroy(false);
    held->release();
    // Shutdown is called here and the fixture still releases the server afterwards, so release has
    // to cope with a server that is already shut down.
    server->shutdown();
    EXPECT_EQ(g_stuckProjectileRegistry, nullptr) << "freed at shutdown";
}

// Online back ends that count their frames and tell when they go.
struct BackendsRecord {
    // How often the factory ran; one init must give exactly one.
    int made = 0;
    bool isPublic = false;
    bool startReporting = false;
    int updates = 0;
    bool freed = false;
    // What isRunning answers. With false the server reports that the back ends cannot be reached
    // and turns ranked play off.
    bool running = true;
};

class StandInBackends final : public IOnlineBackends {
public:
    explicit StandInBackends(BackendsRecord& record) : m_record(record) {}
    ~StandInBackends() override { m_record.freed = true; }
    bool isRunning() const override { return m_record.running; }
    void update() override { ++m_record.updates; }

private:
    BackendsRecord& m_record;
};

// Kept at namespace scope because the debug callback is a plain function registered with a null
// user pointer and so has no fixture to write to. The fixture's constructor empties it for each
// test.
std::vector<std::string> g_backendsLog;

// Keeps the message text and drops the other arguments.
void backendsCollectLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                        const std::string&, void*)
{
    g_backendsLog.push_back(text);
}

// Turns internet play on and supplies a back ends factory. All of it happens in the constructor,
// because the server asks for its back ends during init, which SetUp calls; a later change would
// come too late.
class GameServerBackendsTest : public GameServerTest {
protected:
    GameServerBackendsTest()
    {
        settings.internet = true;
        backendsFactory = [this](GameServer&, bool isPublic, bool startReporting) {
            ++record.made;
            record.isPublic = isPublic;
            record.startReporting = startReporting;
            return std::make_unique<StandInBackends>(record);
        };
        g_backendsLog.clear();
        // Registered before SetUp runs, so that lines written during init and start are caught as
        // well.
        core::setDebugCallback(core::DLLog, &backendsCollectLog, nullptr);
    }
    // The destructor runs after TearDown, so log lines from the server's release are still
    // collected. Without this reset the callback would stay registered for the tests that follow.
    ~GameServerBackendsTest() override { core::setDebugCallback(core::DLLog, nullptr, nullptr); }

    // The factory's lambda writes to it and the back ends refer to it. Both end with the server in
    // TearDown, before this member is destroyed.
    BackendsRecord record;
};

// The back ends are updated once per frame and not once per step: update(1) and update(3) add one
// each, and update(0, -1) adds none, which gives 2 in total.
TEST_F(GameServerBackendsTest, MadeAtInitThoughtEveryFrameAndFreedAtShutdown)
{
    EXPECT_EQ(record.made, 1);
    EXPECT_TRUE(record.isPublic);
    EXPECT_TRUE(record.startReporting); // no map: conquest, not single-player
    for (const std::string& line : g_backendsLog)
        EXPECT_EQ(line.find("FATAL ERROR"), std::string::npos);
    server->update(1, 1.0f / 30.0f);
    server->update(3, 1.0f / 30.0f);
    server->update(0, -1.0f); // pumping the network only
    EXPECT_EQ(record.updates, 2);
    EXPECT_FALSE(record.freed);
    server->shutdown();
    EXPECT_TRUE(record.freed);
}

class GameServerUnreachableBackendsTest : public GameServerBackendsTest {
protected:
    // Base constructors run first, so this overrides the record's default while still coming
    // before SetUp, where init asks whether the back ends run.
    GameServerUnreachableBackendsTest() { record.running = false; }
};

TEST_F(GameServerUnreachableBackendsTest, SaysSoAndRunsUnranked)
{
    ASSERT_FALSE(g_backendsLog.empty());
    // rfind with a start position of 0 can match at the very beginning only, so this checks that
    // the first log line starts with the text, whatever follows it.
    EXPECT_EQ(g_backendsLog[0].rfind("FATAL ERROR: Your server cannot communicate with the required internet "
                                     "backends.\nPlease read",
                                     0),
              0u);
    EXPECT_FALSE(settings.ranked);
}

// The filter takes the datagrams off the socket in every case; whether they are handed to the hook
// depends on the settings and on the library hook, both of which are looked at when init runs.
// That is why init is called again after each change.
TEST_F(GameServerTest, AntiCheatDatagramsReachTheHookOnlyWhileAntiCheatRuns)
{
    std::vector<std::string> handed;
    // The lambda skips the four leading 0xFF bytes. Of the eight bytes sent, the last four are
    // kept and the sender's address is appended, which gives the text compared below.
    server->hooks().antiCheatPacket = [&](const std::uint8_t* bytes, std::uint32_t length, const std::string& sender) {
        handed.push_back(std::string(bytes + 4, bytes + length) + "@" + sender);
    };
    ASSERT_TRUE(net->getFilters().install(0, std::make_unique<net::AntiCheatPacketFilter>()));
    const std::uint8_t datagram[] = {0xFF, 0xFF, 0xFF, 0xFF, 'P', 'B', '_', 'x'};
    net::SocketAddress from;
    net::parseAddress("192.0.2.5:3000", from);
    // Plays one datagram: it is offered straight to the filters as if it had come off the socket,
    // and the receive step then empties what the filter holds. The offer must be accepted even
    // while anti-cheat is off.
    const auto arrive = [&] {
        EXPECT_TRUE(net->getFilters().offer(datagram, sizeof datagram, from));
        server->receiveStep();
    };

    // Anti-cheat off: taken and dropped, so none waits for later.
    arrive();
    EXPECT_TRUE(handed.empty());

    settings.internet = true;
    settings.punkBuster = true;
    server->hooks().antiCheatLoaded = [] { return true; };
    // The first datagram must not turn up now. One further arrival has to give exactly one entry,
    // which shows that the earlier one was dropped and not kept waiting.
    server->init();
    arrive();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "PB_x@192.0.2.5:3000");

    // Without its library anti-cheat is switched off at init.
    server->hooks().antiCheatLoaded = [] { return false; };
    server->init();
    EXPECT_FALSE(settings.punkBuster);
    // The count stays at 1: with the setting cleared by init the datagram is taken and dropped
    // once more.
    arrive();
    EXPECT_EQ(handed.size(), 1u);
}

// A statistics service that records its start and answers as told.
struct StatsServiceRecord {
    // Answer of both init and isConnected. False stands for a statistics server that cannot be
    // reached.
    bool reachable = true;
    int inits = 0;
    int loginPort = 0;
    int shutdowns = 0;
    bool destroyed = false;
};
// Global because the class manager creates the service through createInstance, which leaves no way
// to pass it a record. It also lets the test see the destructor run.
StatsServiceRecord g_statsService;

// Writes starts, shutdowns and its own destruction to g_statsService and answers the remaining
// calls with neutral values. It is created by the class manager under kClassIdStatsManager, not by
// the test.
class StandInStatsService final : public core::RefCounted<IStatsManager> {
public:
    ~StandInStatsService() override { g_statsService.destroyed = true; }
    void* queryInterface(int id) override { return id == kIdStatsManager ? static_cast<IStatsManager*>(this) : nullptr; }
    // The result decides whether the server stays ranked; the port is noted so that the test can
    // compare it with the setting it came from.
    bool init(int loginPort) override
    {
        ++g_statsService.inits;
        g_statsService.loginPort = loginPort;
        return g_statsService.reachable;
    }
    void shutdown() override { ++g_statsService.shutdowns; }
    bool newGame() override { return true; }
    bool endGame() override { return true; }
    bool isConnected() override { return g_statsService.reachable; }
    std::string getGameIdText() override { return std::string(); }
    gamespy::StatsGame* getGame() override { return nullptr; }
    bool think() override { return true; }
    bool sendSnapshot(const std::string&) override { return true; }
    bool sendFinalSnapshot(const std::string&) override { return true; }
};

class StandInStatsModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int) override { return nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back(
                core::ClassInfo{kClassIdStatsManager, kClassStatsManager, &core::createInstance<StandInStatsService>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

// A ranked server whose class manager knows the statistics service.
class GameServerStatsTest : public GameServerTest {
protected:
    // The flag reaches the service's record before SetUp, where the server starts its statistics.
    // A derived fixture passes false to try the failing start.
    explicit GameServerStatsTest(bool reachable = true)
    {
        // The record is global and keeps the values of the previous test, so it is reset before
        // the wanted answer is set.
        g_statsService = StatsServiceRecord();
        g_statsService.reachable = reachable;
        m_savedClasses = core::g_classManager;
        // The server finds the service through this global. The module is registered with the new
        // manager before the server exists, since SetUp runs after this constructor.
        core::g_classManager = m_classes;
        m_classes->registerServer(m_module);
        settings.internet = true;
        settings.ranked = true;
        settings.gameSpyPort = 29911;
    }
    // Runs after TearDown, when the server has already given up its service. The module is
    // unregistered before its reference is dropped, and the global goes back before the temporary
    // manager is released, so it never points at a freed one.
    ~GameServerStatsTest() override
    {
        m_classes->unregisterServer(m_module);
        m_module->release();
        core::g_classManager = m_savedClasses;
        m_classes->release();
    }
private:
    // Created by the member initialisers, which run before the constructor's body uses them.
    core::ClassManager* m_classes = new core::ClassManager();
    StandInStatsModule* m_module = new StandInStatsModule();
    core::ClassManager* m_savedClasses = nullptr;
};

class GameServerUnreachableStatsTest : public GameServerStatsTest {
protected:
    GameServerUnreachableStatsTest() : GameServerStatsTest(false) {}
};

// The port handed to the service is settings.gameSpyPort, 29911 here. After shutdown the free
// function getStatsManager answers null and the service's destructor has run, so neither the
// server nor the class manager may hold on to a reference.
TEST_F(GameServerStatsTest, ARankedServerStartsItsStatisticsWithTheQueryPortAndReleasesThemAtShutdown)
{
    ASSERT_NE(server->getStatsManager(), nullptr);
    EXPECT_EQ(getStatsManager(), server->getStatsManager());
    EXPECT_EQ(g_statsService.inits, 1);
    EXPECT_EQ(g_statsService.loginPort, 29911);
    EXPECT_TRUE(settings.ranked);
    server->shutdown();
    EXPECT_EQ(g_statsService.shutdowns, 1);
    EXPECT_TRUE(g_statsService.destroyed);
    EXPECT_EQ(getStatsManager(), nullptr);
}

// A failed init costs the ranking but not the service: the object is kept, so callers still get a
// non-null statistics manager on an unranked server.
TEST_F(GameServerUnreachableStatsTest, WithoutTheStatisticsServerTheServerRunsUnranked)
{
    EXPECT_EQ(g_statsService.inits, 1);
    EXPECT_FALSE(settings.ranked);
    ASSERT_NE(server->getStatsManager(), nullptr);
}

TEST(GameServerStart, RefusedPasswordOrPortFails)
{
    ServerSettings settings;
    ServerSettings* previous = g_serverSettings;
    g_serverSettings = &settings;
    // Two separate failures: first a password of 40 characters with a net server that would open,
    // then an empty password with a net server whose open reports a failed socket. In both runs
    // the factory must have been called, so the refusal comes after the net server is made.
    for (bool longPassword : {true, false}) {
        GameServer server;
        ScriptedNetServer* made = nullptr;
        server.setNetServerFactory([&] {
            made = new ScriptedNetServer();
            if (!longPassword)
                made->openResult = net::PRSocketFailed;
            return made;
        });
        settings.password = longPassword ? std::string(40, 'p') : "";
        EXPECT_FALSE(server.start("", 0)) << longPassword;
        ASSERT_NE(made, nullptr);
    }
    g_serverSettings = previous;
}

// Both names are cut from 30 to 23 characters and then collide. The suffix is appended after the
// cut, so the second name is 25 characters long: 23 letters and "_2", the newcomer's index.
TEST_F(GameServerTest, NamesAreCutTo23AndATakenNameGetsTheIndex)
{
    join(1, std::string(30, 'a'));
    join(2, std::string(30, 'a'));
    ASSERT_NE(roster.at(1), nullptr);
    ASSERT_NE(roster.at(2), nullptr);
    EXPECT_EQ(roster.at(1)->name, std::string(23, 'a'));
    EXPECT_EQ(roster.at(2)->name, std::string(23, 'a') + "_2");
    EXPECT_TRUE(roster.at(1)->remote);
    EXPECT_EQ(server->getConnectionState(1), 1);
}

// What a connection has queued: "create <index> <remote flag>", "destroy
// <index>" for the player events, the type id for others.
std::vector<std::string> gameServerQueued(ServerConnection* connection)
{
    std::vector<std::string> out;
    // Walks the send queue in order without taking anything out, so the result shows the order of
    // sending and the queue can be examined again.
    for (NetworkEvent* e : connection->getEventStream()->getSendQueue()) {
        if (auto* created = dynamic_cast<CreatePlayerEvent*>(e))
            out.push_back("create " + std::to_string(created->index) + " " + std::to_string(created->remote));
        else if (auto* destroyed = dynamic_cast<DestroyPlayerEvent*>(e))
            out.push_back("destroy " + std::to_string(destroyed->index));
        else
            out.push_back(std::to_string(e->getTypeId()));
    }
    return out;
}

// Each join queues a create event for the newcomer on both sides, but with a different remote
// flag. The local handler checks at the same time that the server announces players in the game
// event category: id 4 when one is made and id 2 when one goes.
TEST_F(GameServerTest, PlayersAreAnnouncedToTheJoinerAsItsOwnAndToOthersAsRemote)
{
    test::NamedPlayerRoster world;
    struct GameEvents final : core::IEventHandler {
        // The data pointer is taken as a world player, which holds for the two event ids this test
        // expects.
        void handleEvent(int, int id, core::Event*, void* data) override
        {
            seen.push_back(std::to_string(id) + " " + static_cast<world::IPlayer*>(data)->getName());
        }
        std::vector<std::string> seen;
    } gameEvents;
    core::g_eventManager->registerEventHandler(core::kEventCategoryGame, &gameEvents, 0);
    world.add("one", 1);
    world.add("two", 2);
    join(1, "one");
    join(2, "two");
    // The joiner's own copy only to the joiner; the remote one to the
    // connected others (connection 1 is in state 1, connection 2 was still
    // in state 0 when its player was made).
    EXPECT_EQ(gameServerQueued(server->getServerConnection(1)), (std::vector<std::string>{"create 1 0", "create 2 1"}));
    EXPECT_EQ(gameServerQueued(server->getServerConnection(2)), (std::vector<std::string>{"create 2 0"}));

    // The kick is merely queued here; the receive step carries it out, and with it the destroy
    // event to connection 1 and the game event.
    server->kickPlayer(2, KRDisconnect, "");
    server->receiveStep();
    EXPECT_EQ(gameServerQueued(server->getServerConnection(1)).back(), "destroy 2");
    EXPECT_EQ(gameEvents.seen, (std::vector<std::string>{"4 one", "4 two", "2 two"}));
    // The handler is a local and the event manager lives on until TearDown, so it must be taken
    // out before the test returns.
    core::g_eventManager->unregisterEventHandler(core::kEventCategoryGame, &gameEvents);
}

// A client that has loaded the level is told the round as it stands and,
// last, that the game's state is complete; without a server game logic the
// round is left out but the closing post still goes.
TEST_F(GameServerTest, AReadyClientGetsTheRoundAndTheClosingPost)
{
    // Index 1 is made ready with a game logic and index 2 without one. Separate connections are
    // used so that the second pass starts from state 1 again.
    for (bool withLogic : {true, false}) {
        SCOPED_TRACE(withLogic);
        const int index = withLogic ? 1 : 2;
        join(index, withLogic ? "one" : "two");
        ServerConnection* connection = server->getServerConnection(index);
        const std::size_t before = connection->getEventStream()->getSendQueue().size();
        setState(index, 2);
        // Taken away just around makeReady and put back at once, since the joins and the later
        // steps of the test expect a logic to be there.
        g_gameLogic = withLogic ? &logic : nullptr;
        server->makeReady(index);
        g_gameLogic = &logic;
        EXPECT_EQ(connection->state, 3);
        EXPECT_TRUE(connection->dirty);
        std::vector<NetworkEvent*> sent;
        for (NetworkEvent* e : connection->getEventStream()->getSendQueue())
            sent.push_back(e);
        // Joining has queued events already, so the new ones start at position before: round and
        // closing post with a logic, the closing post alone without.
        ASSERT_EQ(sent.size(), before + (withLogic ? 2u : 1u));
        if (withLogic) {
            auto* round = dynamic_cast<BeginRoundEvent*>(sent[before]);
            ASSERT_NE(round, nullptr);
            EXPECT_EQ(round->getRoundPhase(), logic.getRoundPhase());
            EXPECT_EQ(round->getPhaseEndTick(), logic.getPhaseEndTick());
            EXPECT_EQ(round->getPlayersNeeded(), -1);
        }
        auto* complete = dynamic_cast<PostRemoteEvent*>(sent.back());
        ASSERT_NE(complete, nullptr);
        EXPECT_EQ(complete->getChannel(), 6);
        EXPECT_EQ(complete->getEngineEventId(), 4);
    }
}

// Goes through the reasons for refusing an admission and checks that each is first pending and
// then executed. Connection 3 connects and is not admitted, which must not count as a refusal: it
// is still there at the end.
TEST_F(GameServerTest, RefusalsQueueTheirReasonAndTakeEffectAtTheEndOfTheReceiveStep)
{
    join(1, "first", 77);
    // Same profile: the newcomer is refused, the player already there stays.
    join(2, "second", 77);
    EXPECT_EQ(server->getPendingKickReason(2), KRSameProfile);
    EXPECT_EQ(roster.at(2), nullptr);
    // A script aborted the attempt.
    net->results.push_back({net::PRNewConnection, 3});
    server->receiveStep();
    // Marks index 4 before its admission runs, as a script would during the connection attempt.
    // The admission then refuses it with the reserved slot reason.
    server->setAbortedConnection(4);
    join(4, "aborted");
    EXPECT_EQ(server->getPendingKickReason(4), KRReservedSlot);
    // A player already at the index.
    PlayerInfo again;
    again.name = "again";
    // Here it is the index already in use that is kicked: the player admitted first goes as well,
    // which the checks at the end confirm.
    server->admitPlayer(1, again);
    EXPECT_EQ(server->getPendingKickReason(1), KRDisconnect);
    // Ranked servers want a profile id.
    settings.ranked = true;
    // The profile id is 0 when join is not given one. It is refused when both ranked and internet
    // are set; the first joins ran without ranked.
    settings.internet = true;
    join(5, "anonymous");
    EXPECT_EQ(server->getPendingKickReason(5), KRDisconnect);
    settings.ranked = false;

    server->receiveStep();
    // Each kick was carried out by the receive step after it was queued (the
    // joins receive too).
    const std::vector<std::pair<int, int>> expected = {{2, 32}, {1, 13}, {4, 35}, {5, 13}};
    // Connection 2 goes in the receive step for index 3. Connections 4 and 1 are then both pending
    // when index 5 joins, and they leave in index order, 1 before 4, although 4 was queued first.
    // Connection 5 goes in the last step.
    EXPECT_EQ(net->disconnects, expected);
    EXPECT_EQ(server->getServerConnection(1), nullptr);
    EXPECT_EQ(roster.at(1), nullptr);
    EXPECT_NE(server->getServerConnection(3), nullptr);
}

TEST_F(GameServerTest, ScriptRankChallengesAndConsoleFeedback)
{
    join(1, "first", 3001);
    join(2, "second", 3002);
    // The fourth value of each case is the kick reason, -1 for none. The limit of 1 merely
    // switches the rule on: rank 12 is far above it and still passes, while 13 is refused with
    // reason 37.
    server->receiveStep();
    // Only a ranked server whose highest rank is set drops rank 13 and up.
    const struct {
        bool ranked;
        int maxRank;
        int rank;
        int expected;
    } cases[] = {{false, 1, 20, -1}, {true, 0, 20, -1}, {true, 1, 12, -1}, {true, 1, 13, 37}};
    settings.internet = true;
    for (const auto& c : cases) {
        settings.ranked = c.ranked;
        settings.setMaxRank(c.maxRank);
        server->handleRankChallenge(1, c.rank);
        EXPECT_EQ(server->getPendingKickReason(1), c.expected) << c.ranked << " " << c.maxRank << " " << c.rank;
    }
    settings.ranked = false;

    // Feedback for a player is a data block of kind 7 on its connection;
    // the same goes to every connection as the end-of-round block.
    DataBlockStream* blocks = server->getServerConnection(2)->getDataBlockStream();
    const int before = blocks->getQueuedCount();
    // The index selects the connection that gets the text. The feedback travels through the event
    // manager, so this also checks that the server listens to that network event.
    RemoteConsoleFeedback feedback{2, "rcon: ok"};
    core::g_eventManager->sendEvent(core::kEventCategoryNetwork, kNetworkEventRemoteConsoleFeedback, &feedback);
    EXPECT_EQ(blocks->getQueuedCount(), before + 1);
    feedback.playerIndex = 9;
    core::g_eventManager->sendEvent(core::kEventCategoryNetwork, kNetworkEventRemoteConsoleFeedback, &feedback);
    EXPECT_EQ(blocks->getQueuedCount(), before + 1) << "nobody at 9";
    const std::uint8_t bytes[3] = {1, 2, 3};
    // Goes to every connection, so connection 2 gets its second block; the feedback to index 9 in
    // between added none.
    server->sendDataBlockToAll(kDataBlockEndOfRound, bytes, 3);
    EXPECT_EQ(blocks->getQueuedCount(), before + 2);
}

TEST_F(GameServerTest, AnAIPlayerIsMadeOnlyWhileTheAIServesTheLevel)
{
    // No AI library initialised for the level (none loaded, or its load or
    // init failed): no AI player.
    EXPECT_FALSE(server->isAIAvailable());
    EXPECT_EQ(server->createPlayer("bot", true), -1);
    EXPECT_EQ(roster.getPlayer(254), nullptr);
    server->setAIAvailable(true);
    // AI players take indices from 254 downwards, so the second one gets 253. After the AI is
    // switched off again, creation answers -1 and makes nobody.
    EXPECT_EQ(server->createPlayer("bot", true), 254);
    EXPECT_EQ(server->createPlayer("bot2", true), 253);
    ASSERT_NE(roster.getPlayer(254), nullptr);
    EXPECT_TRUE(roster.getPlayer(254)->isAI());
    server->setAIAvailable(false);
    EXPECT_EQ(server->createPlayer("bot3", true), -1);
}

TEST_F(GameServerTest, FullServerRefusesWith2)
{
    // The 64 bots are put straight into the roster, at 100 to 163, so they fill the server without
    // having connections. The joiner at index 1 is then one too many.
    for (int i = 0; i < 64; ++i)
        roster.createPlayer("bot" + std::to_string(i), 100 + i);
    join(1, "late");
    EXPECT_EQ(server->getPendingKickReason(1), KRServerFull);
}

// Both kicks of player 1 come before the receive step, so one disconnect is made, with the later
// reason 34. The timeout of player 2 is read in that same step and still carried out in it with
// reason 10, so results are processed before pending kicks.
TEST_F(GameServerTest, ASecondKickReplacesTheFirstAndNetworkResultsQueueKicks)
{
    join(1, "one");
    join(2, "two");
    server->kickPlayer(1, 21, "admin");
    server->kickPlayer(1, 34, "cheat");
    net->results.push_back({net::PRTimeOut, 2});
    server->receiveStep();
    const std::vector<std::pair<int, int>> expected = {{1, 34}, {2, 10}};
    EXPECT_EQ(net->disconnects, expected);
    EXPECT_EQ(server->countConnections() + server->countConnectionsNotPlaying(), 0);
}

TEST_F(GameServerTest, AdminKickFindsTheNameFirstThenAnIndexOfAtMostThreeDigits)
{
    join(1, "one");
    join(2, "7");
    join(3, "three");
    join(4, "four");
    struct Case {
        const char* text;
        const char* answer;
        int kicked; // -1: nobody
    };
    // No receive step runs between the cases, so the kicks stay pending and their reasons can be
    // read. "99" has the form of an index but nobody is there; "003" is read as 3.
    const Case cases[] = {
        {"", "Player not found.", -1},
        {"99", "Player not found.", -1},
        {"x1", "Player not found.", -1},
        {"0004", "Player not found.", -1}, // four digits name no index
        {"ONE", "Player not found.", -1},  // the roster's names match exactly
        {"one", "", 1},
        {"7", "", 2}, // the name wins over index 7
        {"003", "", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server->kickPlayerByNameOrIndex(c.text), c.answer) << '"' << c.text << '"';
        if (c.kicked >= 0) {
            EXPECT_EQ(server->getPendingKickReason(c.kicked), KRAdminKick) << '"' << c.text << '"';
        }
    }
    // Player 4 must be untouched: "0004" would have kicked it if leading zeros were simply
    // skipped.
    EXPECT_EQ(server->getPendingKickReason(4), -1);
}

TEST_F(GameServerTest, BandwidthChokeSharesTheBudgetButKeeps260Bytes)
{
    // Taken as bytes per second, the budget split over two connections at 20 packets each would
    // leave 10000 / 2 / 20 = 250 bytes a packet. That is below the smallest size allowed, so both
    // get 260.
    settings.bandwidthChoke = 10000;
    join(1, "one");
    join(2, "two");
    EXPECT_TRUE(server->setConnectionType(1, CTLanT1));
    EXPECT_TRUE(server->setConnectionType(2, CTLanT1));
    EXPECT_EQ(server->getServerConnection(1)->getPacketsPerSecond(), 20);
    EXPECT_EQ(server->getServerConnection(1)->getPacketSize(), 260);
    EXPECT_EQ(server->getServerConnection(2)->getPacketSize(), 260);
    // CTNumTypes lies one past the last type, and nobody is connected at index 9: both are refused
    // by a false answer.
    EXPECT_FALSE(server->setConnectionType(1, CTNumTypes));
    EXPECT_FALSE(server->setConnectionType(9, CTLanT1));
    // Without a choke each keeps the size of its type.
    settings.bandwidthChoke = 0;
    // Setting the type again makes the server work out the size anew; a change of the choke is
    // followed here by such a call before the size is read.
    server->setConnectionType(1, CTLanT1);
    EXPECT_EQ(server->getServerConnection(1)->getPacketSize(), 640);
}

TEST_F(GameServerTest, PregameDropsObjectAndVehicleEventsOnly)
{
    join(1, "one");
    // State 4 is enough for the send to reach this client, so a missing event can come from the
    // type rule alone.
    setState(1, 4);
    for (int status : {1, 3}) {
        logic.status = status;
        for (int type : {7, 8, 9, 10}) {
            TypedEvent* event = new TypedEvent(type);
            const int before = queuedEvents(1);
            server->sendEventToReadyClients(event);
            // With status 3, which is pregame here, types 7, 9 and 10 are held back and type 8
            // passes. With status 1 all four pass.
            const bool dropped = status == 3 && type != 8;
            EXPECT_EQ(queuedEvents(1) - before, dropped ? 0 : 1) << status << " " << type;
            // The queue takes a reference of its own: 2 means the test and the queue, 1 means the
            // test alone. The sender keeps its reference either way and must release it.
            EXPECT_EQ(event->getRefCount(), dropped ? 1 : 2);
            event->release();
        }
    }
}

TEST_F(GameServerTest, EachSendReachesTheStatesItNames)
{
    join(1, "one");
    join(2, "two");
    net->results.push_back({net::PRNewConnection, 3});
    server->receiveStep();
    // The three connections now stand in states 1, 3 and 0: one admitted, one ready, one connected
    // without a player. Each of them is the lowest case for one of the sends in the table.
    setState(2, 3);
    struct Case {
        // A pointer to the member function, so one loop body can run all three broadcast sends.
        void (GameServer::*all)(NetworkEvent*);
        std::vector<int> expected; // queued events of 1, 2, 3
    };
    const Case cases[] = {
        {&GameServer::sendEventToReadyClients, {0, 1, 0}},
        {&GameServer::sendEventToAll, {1, 1, 0}},
        {&GameServer::sendEventToAllConnections, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> before = {queuedEvents(1), queuedEvents(2), queuedEvents(3)};
        TypedEvent* event = new TypedEvent(8);
        (server->*c.all)(event);
        event->release();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(queuedEvents(i + 1) - before[i], c.expected[i]) << i;
    }
    TypedEvent* event = new TypedEvent(8);
    server->sendEventToReadyPlayer(1, event);
    server->sendEventToConnectedPlayer(event, 3);
    server->sendEventToPlayerAnyState(event, 3);
    server->sendEventToPlayerAnyState(event, 9);
    // Of the four sends one is queued. Player 1 is not ready, connection 3 is still in state 0 and
    // so not counted as connected, and nobody is at 9; the send to 3 in any state adds the single
    // reference beyond the test's own.
    EXPECT_EQ(event->getRefCount(), 2);
    event->release();
}

TEST_F(GameServerTest, LocalTeamAndDeadRulesDecideWhoHearsAText)
{
    join(1, "sender");
    join(2, "enemyNear");
    join(3, "mateFar");
    join(4, "enemyFar");
    roster.at(2)->team = 2;
    // The sender stays at the default position, so the distances are 14 for this enemy, 99 for the
    // mate and 16 for the far enemy. The local range ends between 14 and 16.
    roster.at(2)->position = {14.0f, 0.0f, 0.0f};
    roster.at(3)->position = {0.0f, 0.0f, 99.0f};
    roster.at(4)->team = 2;
    roster.at(4)->position = {16.0f, 0.0f, 0.0f};
    // Mates hear a local team text at any distance, the other team only when near. That gives 2
    // and 3; the sender is not in its own list.
    EXPECT_EQ(server->receiversOf(1, TCLocalTeam, 0), (std::vector<int>{2, 3}));
    // A dead sender on the team channel reaches dead mates only.
    join(5, "deadMate");
    roster.at(5)->alive = false;
    roster.at(1)->alive = false;
    EXPECT_EQ(server->receiversOf(1, TCTeam, 0), (std::vector<int>{5}));
    // A man-down sender still reaches the living on the revive channel.
    roster.at(1)->alive = true;
    // Man-down is tried with alive still true. On the revive channel the near enemy and the near
    // mate hear the sender, the mate at 99 does not; on the local team channel the sender is
    // treated like a dead one and reaches just the dead mate.
    roster.at(1)->manDown = true;
    EXPECT_EQ(server->receiversOf(1, TCLocalRevive, 0), (std::vector<int>{2, 5}));
    EXPECT_EQ(server->receiversOf(1, TCLocalTeam, 0), (std::vector<int>{5}));
}

TEST_F(GameServerTest, ClientTextOnServerChannelsIsDroppedAndServerTextReachesAll)
{
    join(1, "one");
    join(2, "two");
    std::vector<int> heard;
    // The sink is called with the index of each receiver, so the order in heard is the order of
    // delivery.
    server->setTextSink([&](int index, const std::string&, int, int) { heard.push_back(index); });
    // The two server channels may not be used by a client, and 20 and -1 are no channels at all.
    // The server must drop the text before looking for receivers.
    for (int channel : {int(TCServerMessage), int(TCServerTeamMessage), 20, -1})
        server->onClientText(1, channel, 0, 0, 1, "hello");
    EXPECT_TRUE(heard.empty());
    // Accepted, and delivered to the other player only: the sender is not sent its own text back.
    server->onClientText(1, TCGlobal, 0, 0, 1, "hello");
    EXPECT_EQ(heard, (std::vector<int>{2}));
    heard.clear();
    server->sayAll("everyone");
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    heard.clear();
    roster.at(2)->team = 2;
    server->sayTeam(2, "team two");
    EXPECT_EQ(heard, (std::vector<int>{2}));
    heard.clear();
    // The player channel names one receiver, index 1, who is not joined by the other player
    // although both are connected.
    server->sendTextMessage("only one", TCPlayer, 1, 1, 0);
    EXPECT_EQ(heard, (std::vector<int>{1}));
}

TEST_F(GameServerTest, MoreThanTenStepsRunOneAndCountAnOverrun)
{
    int steps = 0;
    server->setSimulationHook([&](float) { ++steps; });
    // Twelve steps due exceed the limit of ten, so the server runs a single step and counts the
    // frame as an overrun instead of catching up.
    server->update(12, 1.0f / 30.0f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(server->getOverrunFrames(), 1);
    // Three steps are within the limit and all run: 1 + 3 = 4 steps in total. Two of them are
    // beyond the first of the frame, which is what getExtraSteps counts; the overrun frame added
    // none.
    server->update(3, 1.0f / 30.0f);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(server->getExtraSteps(), 2);
    // Pumping runs no step.
    server->update(0, -1.0f);
    EXPECT_EQ(steps, 4);
}

TEST_F(GameServerTest, InputQueuesKeepTheNewestFourAndGoNeutralAfterThirtyIdleSteps)
{
    join(1, "one");
    setState(1, 4);
    StandInPlayer* player = roster.at(1);
    // Pushes records with 100, 200 and so on up to 700. Trimming to the newest four drops the
    // first three, so the oldest one left holds 400.
    for (int i = 0; i < 7; ++i) {
        PackedPlayerInput record;
        record.axes[0] = static_cast<std::int16_t>(100 * (i + 1));
        player->history.push(record);
    }
    server->trimInputQueues();
    ASSERT_EQ(player->history.size(), 4);
    EXPECT_EQ(player->history.getRecords().front().axes[0], 400);
    EXPECT_EQ(player->frameCounter, 0);
    // One record is used up per step. After four steps the queue is empty and the last one, 700,
    // has been applied as 7.0, so an axis is stored in hundredths.
    for (int i = 0; i < 4; ++i)
        server->updatePlayerInput(player, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(player->lastInput.values[0], 7.0f);
    // Thirty steps without a record repeat the last input, which bridges short gaps in a client's
    // packets. The step after those, the 31st, switches to neutral.
    for (int i = 0; i < 30; ++i)
        server->updatePlayerInput(player, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(player->lastInput.values[0], 7.0f);
    server->updatePlayerInput(player, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(player->lastInput.values[0], 0.0f);
}

TEST_F(GameServerTest, AnAIPlayerStepsWithTheInputItsControllerLeftNotTheQueue)
{
    join(1, "one");
    StandInPlayer* player = roster.at(1);
    player->ai = true;
    PackedPlayerInput queued;
    // A queued record that must be ignored for an AI player. If the queue were used, value 0 would
    // come out as 7.0 instead of 0.
    queued.axes[0] = 700;
    player->history.push(queued);
    player->aiInput.values[3] = -0.4f;
    // The value that is not finite must be replaced on its way to the player, in a copy: the check
    // at the end finds it unchanged in the controller's own record.
    player->aiInput.values[5] = std::numeric_limits<float>::quiet_NaN();
    // The AI player is stepped in play (1) and in pregame (3) alike, with one application of input
    // per call.
    for (int status : {1, 3}) {
        logic.status = status;
        const int before = player->applied;
        server->updatePlayerInput(player, 1.0f / 30.0f);
        ASSERT_EQ(player->applied, before + 1) << status;
        EXPECT_FLOAT_EQ(player->lastInput.values[0], 0.0f) << status;
        EXPECT_FLOAT_EQ(player->lastInput.values[3], -0.4f) << status;
        EXPECT_EQ(player->lastInput.values[5], 0.0f) << status;
    }
    // The controller's record itself is left as it wrote it.
    EXPECT_TRUE(std::isnan(player->aiInput.values[5]));
}

// A hull with a turret on it and one loose object, released at the end.
struct HullAndTurret {
    // The member initialisers below have already run when this body starts, so both objects exist.
    HullAndTurret() { hull->addChild(turret); }
    // The turret is taken off the hull before either is released, so no parent or child link is
    // left to a freed object. The template goes last because the objects were made from it.
    ~HullAndTurret()
    {
        loose->release();
        hull->removeChild(turret);
        turret->release();
        hull->release();
        part->release();
    }
    // Raw pointers released in the destructor: a copy would release the same objects a second
    // time.
    HullAndTurret(const HullAndTurret&) = delete;
    HullAndTurret& operator=(const HullAndTurret&) = delete;

    // Must stay the first member, since members are initialised in order of declaration and the
    // three objects take it in their initialisers.
    worldtest::TestTemplate* part = new worldtest::TestTemplate("part");
    worldtest::CountingObject* hull = new worldtest::CountingObject(part);
    worldtest::CountingObject* turret = new worldtest::CountingObject(part);
    worldtest::CountingObject* loose = new worldtest::CountingObject(part);
};

TEST_F(GameServerTest, PlayersUpdateHumansBeforeAIAndFreeObjectsBeforeRiders)
{
    test::NamedPlayerRoster world;
    HullAndTurret objects;
    worldtest::CountingObject* turret = objects.turret;
    worldtest::CountingObject* jeep = objects.loose;
    std::vector<int> order;
    // 1 rides on the truck, 2 drives the jeep, 3 is still loading; 5 is an
    // AI player riding along, 6 one on foot (no object).
    for (int index : {1, 2, 3}) {
        join(index, "human" + std::to_string(index));
        // Player 3 is left in state 2, still loading, so it must be missing from both expected
        // orders.
        setState(index, index == 3 ? 2 : 4);
    }
    for (int index : {5, 6}) {
        // Added to the roster directly: AI players have no connection and need no state.
        roster.createPlayer("ai" + std::to_string(index), index);
        roster.at(index)->setAI(true);
    }
    for (int index : {1, 2, 3, 5, 6}) {
        auto* seated = static_cast<test::NamedPlayer*>(world.add("w" + std::to_string(index), index));
        // The turret has a parent, the hull, so whoever controls it counts as a rider. The jeep
        // stands free. Players 3 and 6 control nothing.
        seated->vehicle = index == 1 || index == 5 ? turret : index == 2 ? jeep : nullptr;
        roster.at(index)->order = &order;
    }
    logic.status = 1;
    server->update(1, 1.0f / 30.0f);
    // Humans first, and within each group the ones on a free object or on foot before the riders:
    // 2 (jeep), 1 (turret), then 6 (on foot), 5 (turret). A rider is thus updated after those who
    // may move a carrier.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 6, 5}));
    // Before the round only the AI players act.
    order.clear();
    logic.status = 3;
    server->update(1, 1.0f / 30.0f);
    EXPECT_EQ(order, (std::vector<int>{6, 5}));
}

TEST_F(GameServerTest, TheFreeCameraTakesTheWorldPlaceOfTheControlledObject)
{
    test::NamedPlayerRoster world;
    HullAndTurret objects;
    worldtest::CountingObject* tank = objects.hull;
    worldtest::CountingObject* turret = objects.turret;
    worldtest::CountingObject* camera = objects.loose;
    tank->setAbsolutePosition(math::Vec3(100.0f, 5.0f, 0.0f));
    // Relative to the hull, since the turret is its child. With the hull at (100, 5, 0) and this
    // offset the turret stands at (100, 7, 1) in the world, and that is where the camera must be
    // placed.
    turret->setPosition(math::Vec3(0.0f, 2.0f, 1.0f));
    join(1, "one");
    roster.at(1)->freeCamera = camera;
    auto* seated = static_cast<test::NamedPlayer*>(world.add("one", 1));
    seated->vehicle = turret;

    server->toggleFreeCamera(seated);
    const math::Vec3 placed = camera->getAbsolutePosition();
    EXPECT_FLOAT_EQ(placed.x, 100.0f);
    EXPECT_FLOAT_EQ(placed.y, 7.0f);
    EXPECT_FLOAT_EQ(placed.z, 1.0f);
    EXPECT_TRUE(roster.at(1)->freeCameraView);
    // The same call leaves the view again. The null player afterwards has no expectation of its
    // own; the call just has to return.
    server->toggleFreeCamera(seated);
    EXPECT_FALSE(roster.at(1)->freeCameraView);
    server->toggleFreeCamera(nullptr);
}

TEST(PlayerInputSanitizing, ValuesThatAreNotFiniteBecomeZero)
{
    PlayerInput input;
    input.values[0] = std::numeric_limits<float>::quiet_NaN();
    input.values[1] = std::numeric_limits<float>::infinity();
    input.values[2] = -std::numeric_limits<float>::infinity();
    // A finite value passes unchanged. 0.25 is exact in binary, so it can be compared with plain
    // equality.
    input.values[3] = 0.25f;
    sanitizePlayerInput(input);
    EXPECT_EQ(input.values[0], 0.0f);
    EXPECT_EQ(input.values[1], 0.0f);
    EXPECT_EQ(input.values[2], 0.0f);
    EXPECT_EQ(input.values[3], 0.25f);
}

TEST_F(GameServerTest, PlayerInformationBlocksAdmitOrDropTheClient)
{
    // The connections are made without admitPlayer, because here the player information block is
    // meant to do the admitting.
    for (int index : {1, 2}) {
        net->results.push_back({net::PRNewConnection, index});
        server->receiveStep();
    }
    // Fills the event as the network layer would: the byte array belongs to the event, and the
    // length is kept apart from it since the bytes may contain zeros. Block id 1 is the player
    // information.
    auto fill = [](DataBlockReadyEvent& event, int connection, const std::string& bytes) {
        event.connectionId = connection;
        event.blockId = 1;
        event.length = static_cast<int>(bytes.size());
        event.bytes.reset(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), event.bytes.get());
    };
    PlayerInfo info;
    info.name = "reader";
    info.profileId = 5;
    DataBlockReadyEvent good;
    fill(good, 1, info.write());
    // Network event 1 tells of a complete data block. The server decodes it and runs the
    // admission, after which the player is in the roster and the connection in state 1.
    server->handleEvent(core::kEventCategoryNetwork, 1, &good, nullptr);
    ASSERT_NE(roster.at(1), nullptr);
    EXPECT_EQ(roster.at(1)->name, "reader");
    EXPECT_EQ(roster.at(1)->profileId, 5);
    EXPECT_EQ(server->getConnectionState(1), 1);
    // A record longer than any player information drops the client.
    DataBlockReadyEvent bad;
    // One byte over the limit. The record is refused for its length, so no player is made and the
    // receive failure is queued as the kick reason.
    fill(bad, 2, std::string(PlayerInfo::kMaxBytes + 1, 'x'));
    server->handleEvent(core::kEventCategoryNetwork, 1, &bad, nullptr);
    EXPECT_EQ(roster.at(2), nullptr);
    EXPECT_EQ(server->getPendingKickReason(2), KRReceiveFailed);
    // The client's load report (its remote engine event) moves its
    // connection on.
    RemoteEngineEvent loaded;
    // Engine event 2 is the report that the level is loaded. The sender field selects the
    // connection, which goes from state 1 to 2.
    loaded.engineEventId = 2;
    loaded.sender = 1;
    server->handleEvent(core::kEventCategoryNetwork, 2, &loaded, nullptr);
    EXPECT_EQ(server->getConnectionState(1), 2);
}

// What reaches the scripts as RemoteCommand: the sender and the text.
class RemoteCommandScripts final : public IPythonHost {
public:
    bool isEnabled() override { return true; }
    // Other script events also arrive here, for instance from the join in the test, and are
    // ignored. The values are the sender's index and the command text.
    void dispatchEvent(int event, const ScriptArguments& values) override
    {
        if (event == kScriptEventRemoteCommand && values.size() == 2)
            seen.push_back(std::to_string(values[0].asInt()) + " " + values[1].getText());
    }
    std::vector<std::string> seen;
};

TEST_F(GameServerTest, RemoteCommandsReachTheScriptsWithTheirSender)
{
    RemoteCommandScripts scripts;
    g_pythonHost = &scripts;
    auto remoteLine = [&](int connection) {
        DataBlockReadyEvent block;
        block.connectionId = connection;
        block.blockId = kDataBlockRemoteCommand;
        // The length 13 covers the 12 letters and the terminating zero, as the line travels in a
        // block. The scripts must get the text without that zero.
        const std::string line("login secret\0", 13);
        block.length = static_cast<int>(line.size());
        block.bytes.reset(new std::uint8_t[line.size()]);
        std::copy(line.begin(), line.end(), block.bytes.get());
        server->handleEvent(core::kEventCategoryNetwork, 1, &block, nullptr);
    };
    // A connection without a player has no index to give the scripts.
    net->results.push_back({net::PRNewConnection, 5});
    server->receiveStep();
    // Nothing may reach the scripts from this one, so the expected list starts with connection 4.
    remoteLine(5);
    join(4, "admin");
    remoteLine(4);
    // The server console's "rcon" lines come as engine event 6/18.
    char text[] = "maplist.list";
    // The console has no player, so the scripts get -1 as the sender.
    core::g_eventManager->sendEvent(core::kEventCategoryNetwork, kNetworkEventRemoteConsoleCommand, text);
    // The host is a local object; the global is cleared before it goes out of scope and before
    // TearDown releases the server.
    g_pythonHost = nullptr;
    const std::vector<std::string> expected{"4 login secret", "-1 maplist.list"};
    EXPECT_EQ(scripts.seen, expected);
}

// The game logic's message tables: names with their ids.
class NamedMessages final : public IMessageManager {
public:
    void setVolumes(float, float) override {}
    int addMessage(const std::string&) override { return -1; }
    int addRadioVoice(const std::string&, const std::string&, const std::string&, const std::string&, int) override
    {
        return -1;
    }
    void addEmoteTrigger(const std::string&) override {}
    int addRadioFilter(const std::string&, const std::string&) override { return -1; }
    int addHelpMessage(const std::string&, const std::string&) override { return -1; }
    // A known name gives its id, an unknown one -1 and a false answer. Voice and filter get the
    // same fixed values in either case, so the message id is what the tests tell messages apart
    // by.
    bool lookup(const std::string& message, const std::string&, const std::string&, int& messageId, int& voiceId,
                int& filterId) override
    {
        auto it = ids.find(message);
        messageId = it == ids.end() ? -1 : it->second;
        voiceId = -1;
        filterId = -2;
        return it != ids.end();
    }
    std::map<std::string, int> ids{{"medic", 4}, {"need_ammo", 7}, {"need_repair", 8}, {"revive", 9}};
};

// The radio events queued for a connection, oldest first.
std::vector<RadioMessageEvent*> gameServerTestRadioEvents(GameServer& server, int index)
{
    // The pointers are borrowed from the send queue and hold as long as the events stay in it;
    // nothing here adds a reference.
    std::vector<RadioMessageEvent*> out;
    for (NetworkEvent* event : server.getServerConnection(index)->getEventStream()->getSendQueue())
        if (auto* radio = dynamic_cast<RadioMessageEvent*>(event))
            out.push_back(radio);
    return out;
}

class GameServerRadioTest : public GameServerTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the joins below need a running server. After this, players
        // 1 and 2 share a team and player 3 is on team 2, all three in state 4.
        GameServerTest::SetUp();
        setMessageManager(&messages);
        join(1, "sender");
        join(2, "mate");
        join(3, "enemy");
        for (int index : {1, 2, 3})
            setState(index, 4);
        roster.at(3)->team = 2;
    }
    void TearDown() override
    {
        // Cleared first, since the global points at a member of this fixture.
        setMessageManager(nullptr);
        GameServerTest::TearDown();
    }
    NamedMessages messages;
};

TEST_F(GameServerRadioTest, RadioWaitsTwoPerPlayerPostsTwoPerFrameAndReachesMates)
{
    RadioMessage message;
    message.playerIndex = 1; // a human player's record: sender byte 255
    message.channel = TCTeam;
    message.kind = 3;
    // The third record of the same player is turned away, as a player may have two waiting. The
    // one on the server channel is refused too, because a client may not use that channel, which
    // leaves 2 waiting.
    for (int i = 0; i < 3; ++i)
        server->queueRadioMessage(message);
    RadioMessage server12 = message;
    server12.playerIndex = 2;
    server12.channel = TCServerMessage;
    server->queueRadioMessage(server12);
    EXPECT_EQ(server->getWaitingRadioCount(), 2);
    // The sender comes from the player index: the team mate hears it.
    EXPECT_EQ(server->deliverRadio(message), (std::vector<int>{2}));
    // Taken after deliverRadio, so that whatever that call queued for the mate does not count. The
    // two waiting records then add exactly two events.
    const int before = queuedEvents(2);
    server->postWaitingRadioMessages();
    EXPECT_EQ(server->getWaitingRadioCount(), 0);
    EXPECT_EQ(queuedEvents(2) - before, 2);
    // Outside play the waiting records are dropped.
    server->queueRadioMessage(message);
    // With status 3 the waiting record is thrown away and not kept for the start of play, so no
    // old radio call is heard then.
    logic.status = 3;
    server->postWaitingRadioMessages();
    EXPECT_EQ(server->getWaitingRadioCount(), 0);
    EXPECT_EQ(queuedEvents(2) - before, 2);
}

TEST_F(GameServerRadioTest, ANamedMessageReachesTheTeamWithItsIdAndCountsAgainstTheSender)
{
    // (An odd value would ask the team rule for pilots only.)
    EXPECT_TRUE(server->sendRadioMessage(TCTeam, "need_ammo", 1, 6, false));
    const std::vector<RadioMessageEvent*> heard = gameServerTestRadioEvents(*server, 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]->messageId, 7);
    EXPECT_EQ(heard[0]->sender, 255); // a human player's radio
    EXPECT_EQ(heard[0]->team, 1);
    EXPECT_EQ(heard[0]->value, 6);
    EXPECT_EQ(heard[0]->kind, 3);
    EXPECT_TRUE(gameServerTestRadioEvents(*server, 3).empty());
    EXPECT_TRUE(gameServerTestRadioEvents(*server, 1).empty());
    EXPECT_EQ(roster.at(1)->radio.messageCount, 1);
    EXPECT_GE(roster.at(1)->radio.intervalStart, 0.0);

    // An unknown name, a missing player or no tables at all send nothing,
    // and the answer is still true.
    EXPECT_TRUE(server->sendRadioMessage(TCTeam, "no_such_message", 1, 0, false));
    EXPECT_TRUE(server->sendRadioMessage(TCTeam, "need_ammo", 77, 0, false));
    setMessageManager(nullptr);
    EXPECT_TRUE(server->sendRadioMessage(TCTeam, "need_ammo", 1, 0, false));
    // The three failed calls have neither reached the mate nor raised the sender's count. A caller
    // therefore cannot tell from the answer whether anything was sent.
    EXPECT_EQ(gameServerTestRadioEvents(*server, 2).size(), 1u);
    EXPECT_EQ(roster.at(1)->radio.messageCount, 1);
}

TEST_F(GameServerRadioTest, ABlockedPlayerOnlyCollectsSpamFlagsUnlessForced)
{
    StandInPlayer* sender = roster.at(1);
    // While blocked, each unforced attempt raises the spam flags by one and leaves the message
    // count alone: two sends give 2, and the queued client record below makes it 3.
    sender->radioBlocked = true;
    server->sendRadioMessage(TCTeam, "medic", 1, 0, false);
    server->sendRadioMessage(TCTeam, "medic", 1, 0, false);
    EXPECT_TRUE(gameServerTestRadioEvents(*server, 2).empty());
    EXPECT_EQ(sender->radio.spamFlagCount, 2);
    EXPECT_EQ(sender->radio.messageCount, 0);
    // A client's record from a blocked player waits for nobody either.
    RadioMessage fromClient;
    fromClient.playerIndex = 1;
    fromClient.channel = TCTeam;
    fromClient.kind = 3;
    server->queueRadioMessage(fromClient);
    EXPECT_EQ(server->getWaitingRadioCount(), 0);
    EXPECT_EQ(sender->radio.spamFlagCount, 3);
    // Forced goes through and is not counted.
    server->sendRadioMessage(TCTeam, "medic", 1, 0, true);
    EXPECT_EQ(gameServerTestRadioEvents(*server, 2).size(), 1u);
    EXPECT_EQ(sender->radio.messageCount, 0);
    EXPECT_EQ(sender->radio.spamFlagCount, 3);
}

TEST_F(GameServerRadioTest, AnAIPlayerSpeaksWithItsIndexAndAPostedMessageWithNobody)
{
    roster.at(2)->ai = true;
    server->sendRadioMessage(TCTeam, "medic", 2, 0, false);
    std::vector<RadioMessageEvent*> heard = gameServerTestRadioEvents(*server, 1);
    ASSERT_EQ(heard.size(), 1u);
    // A human speaker would be sent as 255; an AI player is named by its index, 2 here.
    EXPECT_EQ(heard[0]->sender, 2);

    // Without a speaker a team channel reaches nobody; the server's team
    // channel reaches the team named, global everybody.
    server->postRadioMessage(TCTeam, "medic", 1, 0);
    EXPECT_EQ(gameServerTestRadioEvents(*server, 1).size(), 1u);
    server->postRadioMessage(TCServerTeamMessage, "medic", 2, 0);
    EXPECT_EQ(gameServerTestRadioEvents(*server, 1).size(), 1u);
    EXPECT_EQ(gameServerTestRadioEvents(*server, 3).size(), 1u);
    server->postRadioMessage(TCGlobal, "revive", 1, 0);
    for (int index : {1, 2, 3})
        EXPECT_EQ(gameServerTestRadioEvents(*server, index).back()->messageId, 9) << index;
    EXPECT_EQ(gameServerTestRadioEvents(*server, 3).back()->sender, 255);
    EXPECT_EQ(roster.at(1)->radio.messageCount, 0);
}

TEST_F(GameServerRadioTest, RadioRequestsNameTheirMessageAndChannel)
{
    struct Case {
        int request;
        int messageId; // -1: nothing sent
    };
    // Request number and the message id the mate must hear. 52 asks for ammunition (7) and 53 for
    // repair (8); 50 and 56 send no radio message.
    const Case cases[] = {{51, -1}, {52, 7}, {53, 8}, {50, -1}, {56, -1}};
    // 51 is the medic call on the medic channel: the mate carries no
    // medic kit and stands beyond 15 units, so it does not hear it.
    roster.at(2)->position = math::Vec3(20, 0, 0);
    for (const Case& c : cases) {
        const std::size_t before = gameServerTestRadioEvents(*server, 2).size();
        // The queue is not emptied between cases, so each case compares its size with the size
        // before the call and looks at the last entry.
        server->radioRequest(1, c.request);
        const std::vector<RadioMessageEvent*> heard = gameServerTestRadioEvents(*server, 2);
        if (c.messageId < 0) {
            EXPECT_EQ(heard.size(), before) << c.request;
        } else {
            ASSERT_EQ(heard.size(), before + 1) << c.request;
            EXPECT_EQ(heard.back()->messageId, c.messageId);
        }
    }
    // With a medic kit the mate hears the call although it still stands at 20 units, so the kit
    // lifts the limit on distance.
    roster.at(2)->markedKit = true;
    server->radioRequest(1, 51);
    ASSERT_FALSE(gameServerTestRadioEvents(*server, 2).empty());
    EXPECT_EQ(gameServerTestRadioEvents(*server, 2).back()->messageId, 4);
}

// The radio fixture with the server published as "Game" and the world's
// view of the three players (the enemy on team 2).
class GameServerTeamNoticeTest : public GameServerRadioTest {
protected:
    void SetUp() override
    {
        GameServerRadioTest::SetUp();
        m_previousClasses = core::g_classManager;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        // The pointer is cast step by step to the reference counted base before it becomes a void
        // pointer, because the address of a base can differ from that of the server object. It is
        // a member because its address is what gets published.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(server));
        test::publishSingleton(*classes, "Game", &m_gamePointer, kIdGameServer);
        // The world's players must use the same indices as the joins in the base fixture. The
        // sender is kept for the tests that give it an object to control.
        sender = static_cast<test::NamedPlayer*>(world.add("sender", 1));
        world.add("mate", 2);
        static_cast<test::NamedPlayer*>(world.add("enemy", 3))->team = 2;
    }
    void TearDown() override
    {
        // The published name is withdrawn while the server still exists; the base TearDown
        // releases the server only after that.
        classes->unregisterSingleton("Game");
        core::g_classManager = m_previousClasses;
        classes->release();
        GameServerRadioTest::TearDown();
    }
    // Collects the queued events of one class, oldest first. The pointers are borrowed from the
    // queue and need no release.
    template <class Event>
    std::vector<Event*> queuedOf(int index)
    {
        std::vector<Event*> out;
        for (NetworkEvent* event : server->getServerConnection(index)->getEventStream()->getSendQueue())
            if (auto* typed = dynamic_cast<Event*>(event))
                out.push_back(typed);
        return out;
    }

    core::ClassManager* classes = nullptr;
    test::NamedPlayerRoster world;
    test::NamedPlayer* sender = nullptr;

private:
    core::ClassManager* m_previousClasses = nullptr;
    void* m_gamePointer = nullptr;
};

TEST_F(GameServerTeamNoticeTest, ARadioRequestPointsTheTeamAtTheObjectThePlayerControls)
{
    // Without a controlled object only the radio goes out.
    server->radioRequest(1, 52);
    EXPECT_TRUE(queuedOf<PostRemoteEvent>(2).empty());
    EXPECT_EQ(gameServerTestRadioEvents(*server, 2).size(), 1u);

    worldtest::TestTemplate* part = new worldtest::TestTemplate("jeep");
    auto* jeep = new worldtest::CountingObject(part);
    auto* networkable = new ghosttest::ValueNetworkable();
    networkable->attach(jeep);
    networkable->id = 77;
    // The network id is found through this extension. The test drops its own reference right
    // afterwards and leaves the networkable to the object.
    jeep->setExtension(world::kExtNetworkable, networkable);
    networkable->release();
    sender->vehicle = jeep;
    // Both requests send the notice to the whole team, the requester included. 53 is also a radio
    // message and 60 is not, which the count of radio events after the loop tells apart.
    for (int request : {53, 60}) {
        server->radioRequest(1, request);
        for (int index : {1, 2}) {
            const std::vector<PostRemoteEvent*> notices = queuedOf<PostRemoteEvent>(index);
            ASSERT_FALSE(notices.empty()) << index;
            EXPECT_EQ(notices.back()->getChannel(), 2);
            EXPECT_EQ(notices.back()->getEngineEventId(), request);
            // The payload begins with the first object's id in bytes 0 to 3; byte 4 is the low
            // byte of the requester's, 77.
            ASSERT_EQ(notices.back()->getLength(), 24);
            // The requesting object's id follows the first object's.
            EXPECT_EQ(notices.back()->getPayload()[4], 77);
        }
        EXPECT_TRUE(queuedOf<PostRemoteEvent>(3).empty()) << "the other team hears nothing";
    }
    // 53 sent its radio as well, 60 none.
    EXPECT_EQ(gameServerTestRadioEvents(*server, 2).size(), 2u);
    // Cleared before the object is released, so the sender does not keep a pointer to it.
    sender->vehicle = nullptr;
    jeep->release();
    part->release();
}

TEST_F(GameServerTeamNoticeTest, ASmallEventReachesTheReportersTeamAsTheServersOwn)
{
    SquadRadarRecord record;
    record.kind = 0;
    record.playerIndex = 1;
    // Index 3 is on the other team: it is what the report is about and must not receive it.
    record.marked = {3};
    server->sendSmallEvent(record);
    for (int index : {1, 2}) {
        const std::vector<SquadRadarEvent*> reports = queuedOf<SquadRadarEvent>(index);
        ASSERT_EQ(reports.size(), 1u) << index;
        EXPECT_EQ(reports[0]->record().playerIndex, 1);
        EXPECT_EQ(reports[0]->record().marked, std::vector<int>{3});
    }
    EXPECT_TRUE(queuedOf<SquadRadarEvent>(3).empty());
}

TEST(GameServerNetworkSide, RawBytesAddressAndPasswordNeedAnOpenGamePort)
{
    ServerSettings settings;
    ServerSettings* previousSettings = g_serverSettings;
    g_serverSettings = &settings;
    net::SocketFactory* previousFactory = net::g_socketFactory;
    // A real net server is used in this test, so it needs a real socket factory. Both globals are
    // put back at the end.
    net::g_socketFactory = new net::SocketFactory();
    {
        // The inner block makes the server go before the socket factory is deleted and the
        // settings are put back.
        GameServer server;
        const char hello[] = "status";
        // Before start there is no net server, so sending fails and address and password are empty
        // texts.
        EXPECT_FALSE(server.sendRawBytes("127.0.0.1", 9, hello, 6));
        EXPECT_EQ(server.getServerAddressText(), "");
        EXPECT_EQ(server.getServerPassword(), "");

        server.setNetServerFactory([] { return new net::NetServer(); });
        settings.password = "secret";
        // Port 0 lets the system choose a free one, so the test does not collide with a port in
        // use. The answer is not checked, because without maps start gives false.
        server.start("127.0.0.1", 0); // no map list: the port stays open all the same
        ASSERT_NE(server.getNetServer(), nullptr);
        EXPECT_EQ(server.getServerPassword(), "secret");
        EXPECT_FALSE(server.getServerAddressText().empty());

        std::unique_ptr<net::UdpSocket> listener(net::g_socketFactory->createBoundSocket("127.0.0.1:0", false));
        ASSERT_NE(listener, nullptr);
        net::SocketAddress bound;
        ASSERT_TRUE(listener->getBoundAddress(bound));
        ASSERT_TRUE(server.sendRawBytes("127.0.0.1", bound.port, hello, 6));
        char buffer[64] = {};
        net::SocketAddress from;
        std::uint32_t received = 0;
        // Even on the local machine the datagram may not be there at once. The loop asks up to 200
        // times with 10 milliseconds between, about two seconds, and stops at the first bytes
        // received.
        for (int i = 0; i < 200 && received == 0; ++i) {
            received = listener->receiveFrom(buffer, sizeof buffer, from);
            if (received == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(received, 6u);
        EXPECT_EQ(std::string(buffer, 6), "status");
        EXPECT_EQ(from.port, server.getNetServer()->getPort()) << "sent from the game port";

        // One byte more than the largest packet, so the limit itself is what is tested.
        const std::vector<std::uint8_t> oversized(server.getNetServer()->getMaxPacketSize() + 1, 0);
        EXPECT_FALSE(server.sendRawBytes("127.0.0.1", bound.port, oversized.data(),
                                         static_cast<std::uint32_t>(oversized.size())));
        // The remaining refusals: port 0, a port above 65535, null data and a length of 0. All
        // must fail although the game port is open.
        EXPECT_FALSE(server.sendRawBytes("127.0.0.1", 0, hello, 6));
        EXPECT_FALSE(server.sendRawBytes("127.0.0.1", 70000, hello, 6));
        EXPECT_FALSE(server.sendRawBytes("127.0.0.1", bound.port, nullptr, 6));
        EXPECT_FALSE(server.sendRawBytes("127.0.0.1", bound.port, hello, 0));
        server.shutdown();
    }
    delete net::g_socketFactory;
    net::g_socketFactory = previousFactory;
    g_serverSettings = previousSettings;
}

TEST_F(GameServerTest, MedalAndRankEventsGoToReadyClients)
{
    join(1, "ready");
    join(2, "loading");
    setState(1, 3);
    // State 2 is one below ready, the nearest state that must not get the events.
    setState(2, 2);
    const int before = queuedEvents(1);
    server->sendMedalEvent(1, 5, 2, 0);
    server->sendRankEvent(1, 4, 1200);
    EXPECT_EQ(queuedEvents(1) - before, 2);
    auto& queue = server->getServerConnection(1)->getEventStream()->getSendQueue();
    std::vector<int> types;
    for (NetworkEvent* event : queue)
        types.push_back(event->getTypeId());
    EXPECT_NE(std::find(types.begin(), types.end(), MedalEvent::kTypeId), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), RankEvent::kTypeId), types.end());
    // Looked up by type and not by count, since this queue already holds the events from joining.
    for (NetworkEvent* event : server->getServerConnection(2)->getEventStream()->getSendQueue()) {
        EXPECT_NE(event->getTypeId(), MedalEvent::kTypeId);
        EXPECT_NE(event->getTypeId(), RankEvent::kTypeId);
    }
}

TEST_F(GameServerTest, GameNoticesReachTheirPlayerAndTheLevelFlagFollowsEvent71)
{
    join(1, "first");
    join(2, "second");
    const int before1 = queuedEvents(1);
    const int before2 = queuedEvents(2);
    PlayerValueNotice notice;
    notice.value = 0x01020304;
    notice.player = 2;
    // Category 2 with id 19 is a notice meant for one player. The server turns it into a posted
    // event for that player's connection alone.
    core::g_eventManager->sendEvent(2, 19, &notice);
    EXPECT_EQ(queuedEvents(1), before1);
    ASSERT_EQ(queuedEvents(2), before2 + 1);
    auto* post = dynamic_cast<PostRemoteEvent*>(
        server->getServerConnection(2)->getEventStream()->getSendQueue().back());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->getChannel(), 2);
    EXPECT_EQ(post->getEngineEventId(), 19);
    ASSERT_EQ(post->getLength(), 4);
    // The value 0x01020304 travels as four bytes with the lowest first: 0x04 at position 0 and
    // 0x01 at position 3.
    EXPECT_EQ(post->getPayload()[0], 0x04);
    EXPECT_EQ(post->getPayload()[3], 0x01);
    // Nobody (255), or no data: nothing goes out.
    notice.player = 255;
    core::g_eventManager->sendEvent(2, 18, &notice);
    core::g_eventManager->sendEvent(2, 18, nullptr);
    EXPECT_EQ(queuedEvents(1), before1);
    EXPECT_EQ(queuedEvents(2), before2 + 1);

    std::uint8_t off = 0;
    // The event's data is a single byte, and the level's flag follows it in both directions: 0
    // clears it, 1 sets it.
    core::g_eventManager->sendEvent(2, 71, &off);
    EXPECT_FALSE(server->getLevelInfo().flag);
    std::uint8_t on = 1;
    core::g_eventManager->sendEvent(2, 71, &on);
    EXPECT_TRUE(server->getLevelInfo().flag);
}

// Records what a leaving player gives up.
class LeavingSquads final : public ISquadManager {
public:
    // The object lives on the test's stack, so counting references does nothing and release can
    // never delete it.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool joinSquad(int, int, int) override { return false; }
    // Notes team, squad and player index in that order, with " kicked" added when the flag is set.
    bool leaveSquad(int team, int squadId, int playerIndex, bool kicked) override
    {
        calls.push_back("leave " + std::to_string(team) + " " + std::to_string(squadId) + " " +
                        std::to_string(playerIndex) + (kicked ? " kicked" : ""));
        return true;
    }
    bool setSquadLeader(int, int, int, bool) override { return false; }
    int getSquadLeader(int, int) override { return -1; }
    bool acceptCommand(int, int) override { return false; }
    bool offerCommand(int, int) override { return false; }
    bool resignCommander(int team) override
    {
        calls.push_back("resign " + std::to_string(team));
        return true;
    }
    bool applyForCommander(int, int) override { return false; }
    void setCommander(int, int) override {}
    int getCommander(int) override { return -1; }
    world::IObject* getOverheadCamera(int) override { return nullptr; }
    void leaveOverheadView(int) override {}
    void enterOverheadView(int) override {}
    void setOverheadViewFlag(int, bool) override {}
    std::vector<std::string> calls;
};

// Records the players the scripts hear of, coming and going.
class DisconnectScripts final : public IPythonHost {
public:
    void dispatchEvent(int event, const ScriptArguments& values) override
    {
        // The first value of both events is the player's index; the others are not looked at.
        const std::vector<int> args = scriptArgumentInts(values);
        if (event == kScriptEventPlayerConnect && !args.empty())
            connected.push_back(args[0]);
        if (event == kScriptEventPlayerDisconnect && !args.empty())
            disconnected.push_back(args[0]);
    }
    std::vector<int> connected;
    std::vector<int> disconnected;
};

TEST_F(GameServerTest, ThePlayersComingAndGoingReachTheScriptsAndGoneOnesLeaveSquadAndCommand)
{
    LeavingSquads squads;
    g_squadManager = &squads;
    DisconnectScripts scripts;
    g_pythonHost = &scripts;
    join(1, "leader");
    join(2, "commander");
    join(3, "loner");
    // Three cases: a player in a squad, a commander without one, and a player with neither. The
    // expected calls are one leave (team 1, squad 3, player 1) and one resign for team 2; the
    // third player causes no call.
    roster.at(1)->squad = 3;
    roster.at(2)->team = 2;
    roster.at(2)->commander = true;
    server->kickPlayer(1, KRAdminKick, "");
    server->kickPlayer(2, KRAdminKick, "");
    server->kickPlayer(3, KRAdminKick, "");
    // Carries out all three kicks at once. The squad manager and the scripts must still be set at
    // this point, so the globals are cleared only after it.
    server->receiveStep();
    g_squadManager = nullptr;
    g_pythonHost = nullptr;
    EXPECT_EQ(squads.calls, (std::vector<std::string>{"leave 1 3 1", "resign 2"}));
    EXPECT_EQ(scripts.connected, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scripts.disconnected, (std::vector<int>{1, 2, 3}));
    // A client refused at admission (here: a script aborted it) never
    // reaches the scripts.
    g_pythonHost = &scripts;
    server->setAbortedConnection(4);
    // The admission stops before the player is made, so the scripts are not told of a connect and
    // the roster stays empty.
    join(4, "aborted");
    g_pythonHost = nullptr;
    EXPECT_EQ(server->getPendingKickReason(4), KRReservedSlot);
    EXPECT_EQ(scripts.connected, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(roster.getPlayerCount(), 0);
}

// A script that hears of each connection attempt, before the player
// exists, and aborts the one named "cheater" as gs_abortCurrentConnectionAttempt
// does.
class AbortingScripts final : public IPythonHost {
public:
    AbortingScripts(GameServer& server, StandInRoster& roster) : m_server(server), m_roster(roster) {}
    void dispatchEvent(int event, const ScriptArguments& values) override
    {
        if (event != kScriptEventPrePlayerConnect)
            return;
        // A failed assertion leaves just this handler; the test itself goes on and then fails on
        // the lists it compares.
        ASSERT_EQ(values.size(), 2u);
        ASSERT_EQ(values[0].kind(), ScriptValue::Kind::Int);
        ASSERT_EQ(values[1].kind(), ScriptValue::Kind::Text);
        attempts.push_back(std::to_string(values[0].asInt()) + " " + values[1].getText());
        // The attempt comes before the player: nothing at the index yet.
        playerExisted.push_back(m_roster.getPlayer(values[0].asInt()) != nullptr);
        // The mark is set while the server is still inside the event, so the admission has to look
        // at it after the scripts return.
        if (values[1].getText() == "cheater")
            m_server.setAbortedConnection(values[0].asInt());
    }
    std::vector<std::string> attempts;
    std::vector<bool> playerExisted;

private:
    GameServer& m_server;
    StandInRoster& m_roster;
};

TEST_F(GameServerTest, TheScriptsHearOfEachConnectionAttemptBeforeThePlayerAndMayAbortIt)
{
    // The host is told of the attempt with index and name. Recording whether the roster already
    // has a player there shows that the event comes before the player is made, while it can still
    // be refused.
    AbortingScripts scripts(*server, roster);
    g_pythonHost = &scripts;
    join(1, "welcome");
    join(2, "cheater");
    g_pythonHost = nullptr;
    EXPECT_EQ(scripts.attempts, (std::vector<std::string>{"1 welcome", "2 cheater"}));
    EXPECT_EQ(scripts.playerExisted, (std::vector<bool>{false, false}));
    ASSERT_NE(roster.at(1), nullptr);
    EXPECT_EQ(server->getPendingKickReason(1), -1);
    // The aborted attempt is refused with the game server's reason and makes
    // no player.
    EXPECT_EQ(roster.at(2), nullptr);
    EXPECT_EQ(server->getPendingKickReason(2), KRReservedSlot);
}

// A soldier and a kit as the scoping asks of them.
class WearingSoldier final : public worldtest::CountingObject, public world::ISoldier {
public:
    using CountingObject::CountingObject;
    // The class has two bases, so the soldier interface must be handed out as its own base; every
    // other id goes to the object.
    void* queryInterface(int id) override
    {
        return id == world::kIdSoldier ? static_cast<world::ISoldier*>(this) : CountingObject::queryInterface(id);
    }
    bool mayPickUp() override { return true; }
    bool mayDrop() override { return true; }
    bool mayEnterObjects() override { return true; }
    bool acceptsFiring() override { return true; }
    bool isActiveItemBlocking() override { return false; }
    void takeKit(world::IObject*, world::IPlayer*) override {}
    void dropKit(world::IObject*, world::IPlayer*) override {}
    world::IObject* findRetrievingWeapon(world::IObjectTemplate*) override { return nullptr; }
    void addRound(world::IObject*) override {}
};

class WornItem final : public worldtest::CountingObject, public world::IItem {
public:
    // The flag is what isKit answers, so the same class serves as a weapon and as a kit.
    WornItem(world::IObjectTemplate* t, bool kit) : CountingObject(t), m_kit(kit) {}
    void* queryInterface(int id) override
    {
        return id == world::kIdItem ? static_cast<world::IItem*>(this) : CountingObject::queryInterface(id);
    }
    int getItemIndex() override { return 0; }
    int getItemTeam() override { return 0; }
    bool isKit() override { return m_kit; }

private:
    bool m_kit;
};

// While the game server lives the connections' scoping and initial state
// find the players of its roster and the kits soldiers wear.
TEST_F(GameServerTest, ScopingAndTheInitialStateFindTheRostersPlayersAndTheWornKits)
{
    // Available because the fixture's server exists; the last lines of the test check that it
    // disappears with the server.
    IGhostingServices* services = getGhostingServices();
    ASSERT_NE(services, nullptr);
    // Switched on for the first two joins and off for the third, so the roster holds three players
    // of which two have a network face. The scoping must return those two, in index order.
    roster.networked = true;
    join(1, "first");
    join(2, "second");
    roster.networked = false;
    join(3, "unnetworked");
    std::vector<IPlayer*> players;
    services->getPlayers(players);
    ASSERT_EQ(players.size(), 2u) << "a player without a network face is not scoped";
    EXPECT_EQ(players[0]->getIndex(), 1);
    EXPECT_EQ(players[1]->getIndex(), 2);

    auto* soldierTemplate = new worldtest::TestTemplate("soldier", 1, 1);
    auto* weaponTemplate = new worldtest::TestTemplate("weapon", 2, 2);
    auto* kitTemplate = new worldtest::TestTemplate("kit", 3, 3);
    auto* soldier = new WearingSoldier(soldierTemplate);
    auto* weapon = new WornItem(weaponTemplate, false);
    auto* kit = new WornItem(kitTemplate, true);
    // The weapon is attached first, so the search for the kit has to go past a child that is an
    // item but not a kit.
    soldier->addChild(weapon);
    EXPECT_EQ(services->getKit(soldier), nullptr) << "a weapon is no kit";
    soldier->addChild(kit);
    EXPECT_EQ(services->getKit(soldier), kit);
    EXPECT_EQ(services->getKit(weapon), nullptr) << "only a soldier wears a kit";
    EXPECT_EQ(services->getKit(nullptr), nullptr);
    // The children are detached before anything is released, and the templates go after the
    // objects made from them.
    soldier->removeChild(kit);
    soldier->removeChild(weapon);
    for (worldtest::CountingObject* o : std::initializer_list<worldtest::CountingObject*>{kit, weapon, soldier})
        o->release();
    for (worldtest::TestTemplate* t : {soldierTemplate, weaponTemplate, kitTemplate})
        t->release();

    // The answers go with the game server.
    server->release();
    server = nullptr;
    EXPECT_EQ(getGhostingServices(), nullptr);
}

TEST(LevelInformationRecord, ReadsBackWhatItWritesAndRefusesWhatDoesNot)
{
    LevelInformation written;
    // Longer than the record carries: 40 letters are written and 32 come back. The other fields
    // must still be read correctly after the cut text.
    written.gameMode = std::string(40, 'g');
    written.levelDirectory = "Levels/";
    written.mapName = "dalian_plant";
    written.mapSize = 32;
    written.flag = false;
    written.contentKey = 7;
    const std::string bytes = written.write();
    ASSERT_LE(bytes.size(), LevelInformation::kMaxBytes);
    LevelInformation read;
    ASSERT_TRUE(read.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(read.gameMode, std::string(32, 'g'));
    EXPECT_EQ(read.levelDirectory, "Levels/");
    EXPECT_EQ(read.mapName, "dalian_plant");
    EXPECT_EQ(read.mapSize, 32);
    EXPECT_FALSE(read.flag);
    EXPECT_EQ(read.contentKey, 7);
    // Cut short: refused, the record unchanged.
    LevelInformation cut;
    // Twenty bytes end in the middle of the record. Read must refuse and leave the object at its
    // defaults, a map size of 16 and an empty map name.
    EXPECT_FALSE(cut.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), 20));
    EXPECT_EQ(cut.mapSize, 16);
    EXPECT_TRUE(cut.mapName.empty());
}

TEST_F(GameServerTest, AFailedLoadSendsTheLevelAndThenTheEmptyRecord)
{
    join(1, "one");
    join(2, "two");
    // One connection is already in the game and verified, the other merely admitted. The load must
    // bring both back to state 1 and take the verification away.
    setState(1, 4);
    server->getServerConnection(1)->contentVerified = true;
    // No game logic that can load: the load fails and unloads again.
    EXPECT_FALSE(server->loadLevel("dalian_plant"));
    EXPECT_EQ(server->getLevelState(), 0);
    for (int index : {1, 2}) {
        ServerConnection* connection = server->getServerConnection(index);
        EXPECT_EQ(connection->state, 1);
        // One block for the level that was tried and one for the empty record sent when the load
        // is undone.
        EXPECT_EQ(connection->pendingLevelBlocks, 2);
        EXPECT_FALSE(connection->contentVerified);
    }
    EXPECT_TRUE(server->getLevelInfo().mapName.empty());
    EXPECT_EQ(server->getLevelInfo().mapSize, 16);
    const int key = server->getLevelInfo().contentKey;
    EXPECT_GE(key, 0);
    EXPECT_LE(key, 9);
    // Both blocks acknowledged: the client has loaded.
    server->onLoadComplete(1);
    EXPECT_EQ(server->getConnectionState(1), 1);
    server->onLoadComplete(1);
    EXPECT_EQ(server->getConnectionState(1), 2);
}

TEST_F(GameServerTest, EndOfRoundGuardWaitsForEveryConnectionButNotForever)
{
    join(1, "one");
    join(2, "two");
    int sent = 0;
    // The hook stands for the request sent to the clients. It acknowledges once at once; two
    // connections exist, so the guard has to keep waiting for another answer.
    server->hooks().sendEndOfRoundGuard = [&] {
        ++sent;
        server->acknowledgeEndOfRoundGuard();
    };
    int pumps = 0;
    server->setStatusRefresh([&] {
        // The second answer arrives while the guard pumps.
        if (++pumps == 3)
            server->acknowledgeEndOfRoundGuard();
    });
    // Stands in for the real clock while it exists, so the ten seconds waited below pass by
    // simulated sleeping.
    platform::ManualClock clock;
    server->runEndOfRoundGuard();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(pumps, 3);
    // Nobody answers: ten seconds, pumping at most once a millisecond.
    server->hooks().sendEndOfRoundGuard = [] {};
    pumps = 0;
    server->setStatusRefresh([&] { ++pumps; });
    server->runEndOfRoundGuard();
    // Ten seconds at one pump per millisecond are 10000 pumps; one either way is allowed for the
    // first and last round.
    EXPECT_GE(pumps, 9999);
    EXPECT_LE(pumps, 10001);
    EXPECT_GE(clock.sleptMilliseconds(), 10000);
    // An answer after the guard ended counts for nothing.
    server->acknowledgeEndOfRoundGuard();
}

TEST_F(GameServerTest, ContentCheckMarksOrKicks)
{
    join(1, "one");
    join(2, "two");
    setState(1, 2);
    setState(2, 2);
    std::uint8_t good[16] = {};
    std::uint8_t bad[16] = {};
    bad[0] = 1;
    // Turns a digest of 16 bytes into 32 lower case hex digits. The buffer holds two digits and
    // the terminating zero.
    auto hex = [](const std::uint8_t* d) {
        std::string text;
        char buffer[3];
        for (int i = 0; i < 16; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02x", d[i]);
            text += buffer;
        }
        return text;
    };
    // The list has an entry for each content key from 0 to 9. All ten are the same here, so the
    // result does not depend on the key the level happens to have.
    DigestList standard;
    for (int key = 0; key < 10; ++key)
        standard[key] = hex(good);
    server->getContentCheck().set(hex(good), standard, true);
    server->checkClientContent(1, good, good, good);
    // One wrong digest of the three is enough: the client stays unverified and a kick with the
    // content reason is queued. The first client, with all three right, is marked and keeps its
    // place.
    server->checkClientContent(2, bad, good, good);
    EXPECT_TRUE(server->getServerConnection(1)->contentVerified);
    EXPECT_FALSE(server->getServerConnection(2)->contentVerified);
    EXPECT_EQ(server->getPendingKickReason(2), KRContentCheck);
    EXPECT_EQ(server->getPendingKickReason(1), -1);
    // Reaching the game unverified is a content failure too.
    join(3, "three");
    // No check was made for this connection, so its mark is still false. Completing the database
    // without it ends in a kick and not in the game.
    server->onDatabaseComplete(3);
    EXPECT_EQ(server->getPendingKickReason(3), KRContentCheck);
    const int before = queuedEvents(1);
    server->onDatabaseComplete(1);
    EXPECT_EQ(server->getConnectionState(1), 4);
    // The start of the simulation and the game status go to the client.
    EXPECT_EQ(queuedEvents(1) - before, 2);
}


// Records the client choices the game server hands on.
class ChoiceLogic final : public gametest::NeutralGameLogic {
public:
    bool setPlayerSgr(world::IPlayer* player, int group) override
    {
        calls.push_back("sgr " + player->getName() + " " + std::to_string(group));
        return true;
    }
    bool changePlayerTeam(world::IPlayer* player, int team) override
    {
        calls.push_back("team " + player->getName() + " " + std::to_string(team));
        return true;
    }
    // The two flags are written one after the other as 0 or 1, so "11" at the end means both were
    // set.
    bool killPlayer(world::IPlayer* player, bool deathEvent, bool flag) override
    {
        calls.push_back("kill " + player->getName() + " " + std::to_string(deathEvent) + std::to_string(flag));
        return true;
    }
    std::vector<std::string> calls;
};

TEST_F(GameServerTest, AClientsSpawnGroupTeamAndSuicideReachTheGameLogicForItsOwnPlayer)
{
    test::NamedPlayerRoster world;
    world.add("one", 1);
    join(1, "one");
    ChoiceLogic choices;
    g_gameLogic = &choices;
    // Sends one remote engine event as if from the given connection. The payload is taken by value
    // and the event points into it, so the bytes live until handleEvent has returned.
    auto post = [this](int id, int sender, std::vector<std::uint8_t> payload) {
        RemoteEngineEvent event;
        event.engineEventId = id;
        event.sender = sender;
        event.payload = payload.empty() ? nullptr : payload.data();
        event.length = static_cast<int>(payload.size());
        server->handleEvent(core::kEventCategoryNetwork, id, &event, nullptr);
    };
    // Four bytes, lowest first, give the group 3. The scripted calls after it try the team: 3 and
    // -1 are out of range, two bytes are too few, and the one with 2 is accepted.
    post(6, 1, {3, 0, 0, 0});
    post(7, 1, {3, 0, 0, 0});       // only team 1 or 2
    post(7, 1, {0xFF, 0xFF, 0xFF, 0xFF});
    post(7, 1, {2, 0});             // a payload of the wrong length
    post(7, 1, {2, 0, 0, 0});
    post(7, 4, {1, 0, 0, 0});       // no player at that connection
    // The suicide request has no payload. The player comes from the sending connection, so a
    // client can name nobody else.
    post(12, 1, {});
    // The recording logic is a local; the fixture's own goes back before the test ends.
    g_gameLogic = &logic;
    EXPECT_EQ(choices.calls, (std::vector<std::string>{"sgr one 3", "team one 2", "kill one 11"}));
}

} // namespace
} // namespace game

#include "Game/GameLogic/Player.h"
#include "Game/GameServer/ServerJoinState.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "../../Scene/Object/NeutralPlayerManager.h"

namespace game {
namespace {

// A joining client's own unlock record goes out when it is admitted, as
// the world's player keeps it; a player the world does not know gets none.
TEST(ServerJoinStateTest, TheJoiningPlayersUnlockRecordGoesOut)
{
    auto* player = new Player(4);
    world::PlayerUnlockTables tables;
    // Larger than a byte on purpose: 0x1F3 keeps its low 8 bits on the way, 0xF3, while the 7 in
    // the other list fits and arrives unchanged.
    tables.lists[0][2][1] = 0x1F3;
    tables.lists[1][6][3] = 7;
    player->setUnlockTables(tables);
    worldtest::NeutralPlayerManager players;
    players.players.push_back(player);
    world::g_playerManager = &players;
    // Clears the global when the test ends, also when an assertion leaves it early. Declared after
    // the player manager, so it is destroyed first and the global does not outlast what it points
    // at.
    const struct Unset {
        ~Unset() { world::g_playerManager = nullptr; }
    } unset;
    ServerJoinState join;
    // The event comes with a reference that the caller has to release, as is done below.
    NetworkEvent* made = join.makeUnlockEvent(static_cast<IPlayer*>(player));
    auto* unlocks = dynamic_cast<UnlockEvent*>(made);
    ASSERT_NE(unlocks, nullptr);
    EXPECT_EQ(unlocks->getKind(), 1);
    EXPECT_EQ(unlocks->getPlayerIndex(), 4);
    EXPECT_EQ(unlocks->getTables().lists[0][2][1], 0xF3) << "each value travels as its low 8 bits";
    EXPECT_EQ(unlocks->getTables().lists[1][6][3], 7);
    made->release();
    // With the manager emptied, player 9 is unknown to the world, so the lookup fails and the
    // answer is null.
    players.players.clear();
    auto* stranger = new Player(9);
    EXPECT_EQ(join.makeUnlockEvent(static_cast<IPlayer*>(stranger)), nullptr);
    stranger->release();
    player->release();
}

// The server's unlock limits apply to the record a joiner is told: the
// game logic takes the player's record before the event is made.
TEST(ServerJoinStateTest, TheJoinersRecordIsClampedToTheServersUnlockLimits)
{
    auto* player = new Player(4);
    world::PlayerUnlockTables tables;
    tables.lists[0][2][1] = 0x07;
    player->setUnlockTables(tables);
    worldtest::NeutralPlayerManager players;
    players.players.push_back(player);
    world::g_playerManager = &players;
    auto* logic = new ServerGameLogic();
    IGameLogic* previous = g_gameLogic;
    g_gameLogic = logic;
    // The limit is 1 and the record 0x07, so the lowest of the three bits is what remains: 0x01.
    // The record is set again after this because the first one was stored under no limit.
    logic->setMaxUnlockLevel(1);
    player->setUnlockTables(tables); // joined after the limit was set
    ServerJoinState join;
    NetworkEvent* made = join.makeUnlockEvent(static_cast<IPlayer*>(player));
    auto* unlocks = dynamic_cast<UnlockEvent*>(made);
    // An expectation and not an assertion: the test goes on after a failure, so the globals are
    // put back and the objects released in any case.
    EXPECT_NE(unlocks, nullptr);
    if (unlocks) {
        EXPECT_EQ(unlocks->getTables().lists[0][2][1], 0x01);
    }
    // The clamped value is also what the player itself now holds, so the record kept on the server
    // and the one sent to the joiner agree.
    EXPECT_EQ(player->getUnlockTables().lists[0][2][1], 0x01);
    if (made)
        made->release();
    g_gameLogic = previous;
    logic->release();
    players.players.clear();
    world::g_playerManager = nullptr;
    player->release();
}

} // namespace
} // namespace game
