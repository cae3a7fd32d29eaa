// The game server with its real network server on 127.0.0.1 and test
// clients in the same process, over stand-in players: what the clients
// receive when players are created, refused and kicked, the bandwidth choke
// on the connection type a client chose, who hears a chat text, the events
// dropped in pregame, a client's input queue through an overrun frame, and a
// spawned soldier and its player announced to every client, the soldier's
// state following as a ghost.

#include "InProcessServer.h"

#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/Connection.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/StringBlockStream.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameServer/TargetChannel.h"
#include "IO/Console/FolderFileManager.h"
#include "IO/Network/NetServer.h"
#include "Scene/Object/ObjectManager.h"

#include "../GameLogic/NetworkedSpawnStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace game;
using testclient::TestClient;

class GameServerClientsTest : public ::testing::Test {
protected:
    void startServer(const std::function<void(ServerSettings&)>& configure = {})
    {
        ASSERT_TRUE(h.start(configure));
        server = h.server;
        port = h.port;
    }
    void stopServer()
    {
        h.stop();
        server = nullptr;
    }
    TestClient& addClient(const std::string& name, int profileId = 0) { return h.addClient(name, profileId); }
    template <class Done>
    bool run(Done done)
    {
        return h.run(done);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            h.frame();
    }
    void join(TestClient& client)
    {
        ASSERT_TRUE(h.join(client)) << ::testing::PrintToString(client.lines());
    }
    int refusal(TestClient& client) { return h.refusal(client); }
    void play(TestClient& client) { ASSERT_TRUE(h.play(client)); }
    gametest::StandInPlayer& player(TestClient& client) { return *h.player(client); }

    static std::vector<std::string> linesStartingWith(const TestClient& client, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : client.lines())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    testclient::InProcessServer h;
    ServerSettings& settings = h.settings;
    gametest::StatusLogic& logic = h.logic;
    gametest::StandInRoster& roster = h.roster;
    GameServer* server = nullptr;
    int port = 0;
};

// Each joiner is told of its own player as local, then of every player
// already on the server, then of every later joiner, the others as remote,
// under the name the server gave them: cut to 23 characters, and a taken
// name with "_<index>". Its unlocks reach it once.
TEST_F(GameServerClientsTest, PlayersAreAnnouncedLocalToTheJoinerAndRemoteToOthers)
{
    startServer();
    const std::string longName(30, 'n');
    std::vector<TestClient*> clients;
    for (const std::string& name : {longName, longName, std::string("Charlie"), std::string("Delta")}) {
        clients.push_back(&addClient(name));
        join(*clients.back());
    }
    const std::string unlocks = "event " + std::to_string(UnlockEvent::kTypeId) + " ";
    run([&] {
        for (TestClient* client : clients)
            if (client->countLines(unlocks) == 0)
                return false;
        return true;
    });
    frames(10);
    auto created = [&](int k, const std::string& kind) {
        const int index = clients[static_cast<std::size_t>(k)]->getConnectionId();
        std::string name = k == 0 ? std::string(23, 'n')
                           : k == 1 ? std::string(23, 'n') + "_" + std::to_string(index)
                           : k == 2 ? "Charlie"
                                    : "Delta";
        return "player " + std::to_string(index) + " created \"" + name + "\" team 1 " + kind;
    };
    for (int k = 0; k < 4; ++k) {
        std::vector<std::string> expected = {created(k, "local")};
        for (int other = 0; other < 4; ++other)
            if (other != k)
                expected.push_back(created(other, "remote"));
        EXPECT_EQ(linesStartingWith(*clients[static_cast<std::size_t>(k)], "player "), expected) << k;
        EXPECT_EQ(clients[static_cast<std::size_t>(k)]->countLines(unlocks), 1) << k;
        EXPECT_EQ(clients[static_cast<std::size_t>(k)]->getLocalPlayerIndex(),
                  clients[static_cast<std::size_t>(k)]->getConnectionId());
    }
    // A kicked player's departure reaches the others.
    server->kickPlayer(clients[3]->getConnectionId(), KRAdminKick, "");
    ASSERT_TRUE(run([&] { return clients[0]->countLines("player " + std::to_string(clients[3]->getConnectionId()) +
                                                        " removed") == 1; }));
    EXPECT_EQ(clients[3]->endReason(), KRAdminKick);
}

// The refusals a client sees: a full server at the transport (2), a
// reserved-slot refusal (35), a profile id already in play (32), a ranked
// server without a profile id (13). The players already there play on.
TEST_F(GameServerClientsTest, RefusedClientsSeeTheirReasonAndOthersStay)
{
    // The game's limit of three players.
    core::SettingsRepository* savedRepository = core::g_settingsRepository;
    auto* repository = new core::SettingsRepository();
    core::g_settingsRepository = repository;
    startServer();
    repository->setInt("GSMaxNrOfPlayers", 3);
    TestClient& first = addClient("first", 77);
    join(first);

    TestClient& sameProfile = addClient("second", 77);
    EXPECT_EQ(refusal(sameProfile), KRSameProfile);

    TestClient& aborted = addClient("aborted");
    ASSERT_TRUE(aborted.connect("127.0.0.1", port));
    server->setAbortedConnection(aborted.getConnectionId());
    run([&] { return aborted.endReason() >= 0; });
    EXPECT_EQ(aborted.endReason(), KRReservedSlot);

    settings.ranked = true;
    settings.internet = true;
    TestClient& anonymous = addClient("anonymous");
    EXPECT_EQ(refusal(anonymous), KRDisconnect);
    settings.ranked = false;
    settings.internet = false;

    TestClient& second = addClient("second");
    join(second);
    TestClient& third = addClient("third");
    join(third);
    TestClient& fourth = addClient("fourth");
    EXPECT_EQ(refusal(fourth), net::PRServerIsFull);

    frames(5);
    for (TestClient* c : {&first, &second, &third})
        EXPECT_EQ(c->endReason(), -1) << c->getConnectionId();
    EXPECT_EQ(roster.getPlayerCount(), 3);
    EXPECT_NE(roster.at(first.getConnectionId()), nullptr);
    stopServer();
    core::g_settingsRepository = savedRepository;
    repository->release();
}

// Of two kicks queued in one frame the second one's reason is what the
// client is told.
TEST_F(GameServerClientsTest, ASecondKickReplacesTheFirst)
{
    startServer();
    TestClient& client = addClient("kicked");
    join(client);
    server->kickPlayer(client.getConnectionId(), KRAdminKick, "");
    server->kickPlayer(client.getConnectionId(), KRTimeOut, "");
    ASSERT_TRUE(run([&] { return client.endReason() >= 0; }));
    EXPECT_EQ(client.endReason(), KRTimeOut);
    EXPECT_EQ(client.lines().back(), "disconnected 10");
}

// Two clients choose the LAN type over the wire: under a choke of 10000
// bytes a second each connection still sends 20 packets of 260 bytes (the
// floor), without a choke the LAN size of 640; no message the clients get
// is larger than that.
TEST_F(GameServerClientsTest, ClientsChoosingLanShareTheChokeButKeep260Bytes)
{
    struct Case {
        int choke;
        int packetSize;
    };
    for (const Case& c : {Case{10000, 260}, Case{0, 640}}) {
        SCOPED_TRACE(c.choke);
        startServer([&c](ServerSettings& s) { s.bandwidthChoke = c.choke; });
        TestClient& a = addClient("a");
        TestClient& b = addClient("b");
        join(a);
        join(b);
        for (TestClient* client : {&a, &b}) {
            play(*client);
            client->sendConnectionType(CTLanT1);
        }
        auto connection = [&](TestClient& client) { return server->getServerConnection(client.getConnectionId()); };
        ASSERT_TRUE(run([&] {
            return connection(a)->getConnectionType() == CTLanT1 && connection(b)->getConnectionType() == CTLanT1;
        }));
        for (TestClient* client : {&a, &b}) {
            EXPECT_EQ(connection(*client)->getPacketSize(), c.packetSize);
            EXPECT_EQ(connection(*client)->getPacketsPerSecond(), 20);
        }
        // Traffic under the chosen size: texts of 200 bytes.
        const int kTexts = 10;
        for (int i = 0; i < kTexts; ++i)
            server->sayAll(std::string(200, static_cast<char>('a' + i)));
        ASSERT_TRUE(run([&] { return a.countLines("text ") == kTexts && b.countLines("text ") == kTexts; }));
        for (TestClient* client : {&a, &b})
            EXPECT_LE(client->largestMessage(), static_cast<std::uint32_t>(c.packetSize));
        stopServer();
    }
}

// Who hears a client's text: the local team channel reaches everyone within
// 15 metres and team mates at any distance; a dead sender on the team
// channel reaches dead mates only.
TEST_F(GameServerClientsTest, TheChannelRulesDecideWhichClientsGetAText)
{
    startServer();
    std::vector<TestClient*> clients;
    for (const char* name : {"sender", "enemyNear", "mateFar", "enemyFar"}) {
        clients.push_back(&addClient(name));
        join(*clients.back());
        play(*clients.back());
    }
    // The texts the server read from its clients.
    struct Reader final : core::IEventHandler {
        void handleEvent(int, int, core::Event* event, void*) override
        {
            if (auto* text = dynamic_cast<StringReceivedEvent*>(event))
                texts.insert(text->text);
        }
        std::multiset<std::string> texts;
    } reader;
    core::g_eventManager->registerEventHandler(core::kEventCategoryNetwork, &reader, 0);
    const std::multiset<std::string>& received = reader.texts;
    gametest::StandInPlayer& sender = player(*clients[0]);
    player(*clients[1]).team = 2;
    player(*clients[1]).position = {14.0f, 0.0f, 0.0f};
    player(*clients[2]).position = {0.0f, 0.0f, 99.0f};
    player(*clients[3]).team = 2;
    player(*clients[3]).position = {16.0f, 0.0f, 0.0f};

    struct Case {
        const char* text;
        int channel;
        bool senderAlive;
        bool mateAlive;
        std::set<int> hearers; // client numbers
    };
    const Case cases[] = {
        {"local", TCLocalTeam, true, true, {1, 2}},
        {"team alive", TCTeam, true, true, {2}},
        {"team from the dead", TCTeam, false, true, {}},
        {"dead to dead", TCTeam, false, false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sender.alive = c.senderAlive;
        player(*clients[2]).alive = c.mateAlive;
        clients[0]->sendText(c.channel, 0, c.text);
        const std::string heard =
            "text " + std::to_string(c.channel) + " from " + std::to_string(clients[0]->getConnectionId()) + " \"" +
            c.text + "\"";
        // Once the server has read the text it has queued it for its
        // hearers; a server text queued after it reaches everyone after it.
        ASSERT_TRUE(run([&] { return received.count(c.text) == 1; }));
        const std::string after = std::string("after ") + c.text;
        server->sayAll(after);
        ASSERT_TRUE(run([&] {
            for (TestClient* client : clients)
                if (client->lines().back().find(after) == std::string::npos)
                    return false;
            return true;
        }));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(clients[static_cast<std::size_t>(k)]->countLines(heard), c.hearers.count(k) ? 1 : 0) << k;
    }
    core::g_eventManager->unregisterEventHandler(core::kEventCategoryNetwork, &reader);
}

// In pregame the object events are dropped, the player events still go.
TEST_F(GameServerClientsTest, PregameDropsObjectEventsOnTheWay)
{
    startServer();
    TestClient& client = addClient("watcher");
    join(client);
    play(client);
    for (int status : {1, 3}) {
        SCOPED_TRACE(status);
        logic.status = status;
        const int objectId = 100 + status;
        const int playerIndex = 50 + status;
        NetworkEvent* object = new DestroyObjectEvent(objectId, false);
        server->sendEventToReadyClients(object);
        object->release();
        NetworkEvent* gone = new DestroyPlayerEvent(playerIndex);
        server->sendEventToReadyClients(gone);
        gone->release();
        ASSERT_TRUE(run([&] { return client.countLines("player " + std::to_string(playerIndex) + " removed") == 1; }));
        EXPECT_EQ(client.countLines("object " + std::to_string(objectId) + " removed"), status == 3 ? 0 : 1);
    }
}

// Seven input records from a client wait at the server; a frame of twelve
// steps runs one step (taking the oldest record) and counts an overrun, and
// the trimming keeps the newest four.
TEST_F(GameServerClientsTest, AnOverrunFrameTakesOneInputAndTheNewestFourStay)
{
    startServer();
    TestClient& client = addClient("mover");
    join(client);
    play(client);
    gametest::StandInPlayer& mover = player(client);
    int steps = 0;
    server->setSimulationHook([&](float) { ++steps; });
    std::uint32_t now = 100000;
    for (int i = 1; i <= 7; ++i) {
        PackedPlayerInput record;
        record.sequence = i;
        record.axes[0] = static_cast<std::int16_t>(1000 * i);
        client.sendInput(record);
        client.step(now += 33);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mover.history.size() < i && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server->receiveStep();
        }
        ASSERT_EQ(mover.history.size(), i);
    }
    server->update(12, 1.0f / 30.0f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(server->getOverrunFrames(), 1);
    EXPECT_EQ(mover.applied, 1);
    PackedPlayerInput first;
    first.axes[0] = 1000;
    PlayerInput expected;
    first.unpack(expected);
    EXPECT_FLOAT_EQ(mover.lastInput.values[0], expected.values[0]);
    ASSERT_EQ(mover.history.size(), 4);
    std::vector<int> kept;
    for (const PackedPlayerInput& r : mover.history.getRecords())
        kept.push_back(r.axes[0]);
    EXPECT_EQ(kept, (std::vector<int>{4000, 5000, 6000, 7000}));
    EXPECT_EQ(client.endReason(), -1);
}

// An empty level in a folder of its own, read through a plain-folder file
// manager published while it lives.
class EmptyLevelFolder {
public:
    EmptyLevelFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-spawn-level-XXXXXX").string();
        m_folder = std::filesystem::path(std::string(mkdtemp(pattern.data())));
        std::filesystem::create_directories(m_folder / "Levels" / "t");
        std::ofstream(m_folder / "Levels" / "t" / "Init.con") << "rem empty level\n";
        m_files = std::make_unique<io::test::FolderFileManager>(std::vector<std::string>{}, m_folder.string());
        m_previous = io::g_fileManager;
        io::g_fileManager = m_files.get();
    }
    ~EmptyLevelFolder()
    {
        io::g_fileManager = m_previous;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<io::test::FolderFileManager> m_files;
    io::IFileManager* m_previous = nullptr;
};

// Four clients over UDP: a player spawned by the server's game logic is
// announced to every client as a created soldier and then as the player
// entering it.
TEST_F(GameServerClientsTest, EveryClientHearsOfASpawnedSoldierThenOfThePlayerEnteringIt)
{
    startServer();
    std::vector<TestClient*> clients;
    for (const char* name : {"Ann", "Bob", "Cid", "Dot"}) {
        clients.push_back(&addClient(name));
        join(*clients.back());
        play(*clients.back());
        // Every player looks from the origin, as a player on the server
        // looks through his camera: the scoping passes measure from there.
        player(*clients.back()).hasCamera = true;
    }
    logic.status = 1;
    EmptyLevelFolder level;
    auto* objects = new world::ObjectManager();
    world::g_objectManager = objects;
    NetworkManager network;
    g_networkManager = &network;
    auto* soldierTemplate = new ghosttest::NetworkedSoldierTemplate();
    world::IObjectTemplateManager* previousTemplates = world::g_objectTemplateManager;
    auto templates = std::make_unique<ghosttest::SoldierOnlyTemplates>(soldierTemplate);
    world::g_objectTemplateManager = templates.get();
    ghosttest::OnePointSpawnGroup group;
    auto* rules = new ServerGameLogic();
    const bool loaded = rules->loadLevel("Levels/t/");
    rules->setGameStatus(1, 0.0f);
    rules->update(1.0f / 30.0f); // the round opens
    const bool open = rules->isRoundOpen();

    // The clients reset their game logic on the server's word and begin the
    // round before the soldier exists: in this process their reset clears
    // the round objects of the object manager they share with the server.
    const bool roundBegun = run([&] {
        for (TestClient* client : clients)
            if (client->countLines("event " + std::to_string(BeginRoundEvent::kTypeId) + " ") == 0)
                return false;
        return true;
    });

    world::IPlayer* ann = world::g_playerManager->getPlayer(clients[0]->getConnectionId());
    bool spawned = false;
    if (loaded && open && roundBegun && ann) {
        ann->setSgr(1);
        static_cast<worldtest::NeutralPlayer*>(ann)->alive = false;
        spawned = rules->spawnPlayer(ann);
    }
    const std::string created = "event " + std::to_string(CreateObjectEvent::kTypeId) + " ";
    const std::string entered = "event " + std::to_string(EnterVehicleEvent::kTypeId) + " ";
    auto position = [](const TestClient& client, const std::string& prefix) {
        const auto& lines = client.lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    // Where each client heard of the soldier and of the player entering it.
    std::vector<std::pair<int, int>> heard;
    int soldierId = 0;
    bool ghosted = false;
    std::vector<int> ghostAt;
    if (spawned) {
        EXPECT_NE(ann->getVehicle(), nullptr);
        EXPECT_TRUE(run([&] {
            for (TestClient* client : clients)
                if (position(*client, entered) < 0)
                    return false;
            return true;
        }));
        for (TestClient* client : clients)
            heard.emplace_back(position(*client, created), position(*client, entered));
        // Once a client has the soldier's creation, the soldier's state
        // follows as a ghost, to its owner and to every other client.
        const NetworkableBase* soldierState = ann->getVehicle() ? networkableOf(ann->getVehicle()) : nullptr;
        soldierId = soldierState ? soldierState->id : 0;
        // The state itself, whole or in part; a removal is no ghost of it.
        auto stateAt = [&](const TestClient& client) {
            const int full = position(client, "ghost " + std::to_string(soldierId) + " full ");
            const int update = position(client, "ghost " + std::to_string(soldierId) + " update ");
            return full < 0 ? update : update < 0 ? full : std::min(full, update);
        };
        ghosted = soldierId != 0 && run([&] {
            for (TestClient* client : clients)
                if (stateAt(*client) < 0)
                    return false;
            return true;
        });
        for (TestClient* client : clients)
            ghostAt.push_back(stateAt(*client));
    }
    rules->release();
    g_gameLogic = &logic;
    world::g_objectTemplateManager = previousTemplates;
    stopServer();
    objects->shutdown();
    objects->release();
    world::g_objectManager = nullptr;
    g_networkManager = nullptr;
    templates.reset();
    soldierTemplate->release();

    ASSERT_TRUE(loaded);
    ASSERT_TRUE(open);
    ASSERT_TRUE(roundBegun);
    ASSERT_NE(ann, nullptr);
    ASSERT_TRUE(spawned);
    ASSERT_EQ(heard.size(), 4u);
    for (std::size_t k = 0; k < heard.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(heard[k].first, 0);
        EXPECT_LT(heard[k].first, heard[k].second);
    }
    EXPECT_NE(soldierId, 0);
    EXPECT_TRUE(ghosted);
    ASSERT_EQ(ghostAt.size(), 4u);
    for (std::size_t k = 0; k < ghostAt.size(); ++k)
        EXPECT_GT(ghostAt[k], heard[k].first) << k; // never before the creation
}

} // namespace
