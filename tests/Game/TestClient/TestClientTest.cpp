// Test clients joining the server-side connection code over loopback, with
// the game server's part played by the test: the server information and
// map list on connection, the player information read as the server reads
// it, the level information, "level loaded", the initial state ending with
// the "complete" notice, the client's digests judged by the content check,
// and "ready". A client with a modified first digest is disconnected with
// reason 27. Several clients share the process.

#include "TestServerSupport.h"

#include "ServerTestSupport.h"

#include "Core/EventManager.h"
#include "Game/Common/EventStreamManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/EndOfRoundInfo.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/GameLogic/GameLogic.h"
#include "IO/File/ArchiveChecksum.h"
#include "../GameLogic/NeutralGameLogic.h"
#include "../../Scene/Object/NeutralPlayerManager.h"

#include "../GameLogic/TitanTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace game;
using namespace testserver;

// Fixture that runs a TestServer and a group of clients in one thread and one process. The event
// manager, the network game server, the client event makers and the inbox are process-wide, so
// SetUp() installs fresh ones and TearDown() takes them away again. Nothing moves by itself:
// packets travel only while run() steps both sides.
class TestClientTest : public ::testing::Test {
protected:
    // The order matters. The TestServer constructor registers itself on core::g_eventManager, so
    // the new manager must be in place before it. The server keeps a reference to groupPointer,
    // which is still null at that point and is filled once the group exists.
    void SetUp() override
    {
        nettest::registerTestEvents();
        // Static, so the addresses passed to the registry stay valid after SetUp() returns.
        static const NetworkEventFactoryOf<StandInPostEvent> postFactory;
        static const NetworkEventFactoryOf<StandInDigestEvent> digestFactory;
        NetworkEventRegistry::instance().registerEvent(StandInPostEvent::kTypeId, "StandInPostEvent", &postFactory);
        NetworkEventRegistry::instance().registerEvent(StandInDigestEvent::kTypeId, "StandInDigestEvent",
                                                       &digestFactory);
        // The inbox is one static object for the whole process; entries left by an earlier test
        // would otherwise be handled in this server's first step.
        inbox() = ServerInbox();
        m_savedEvents = core::g_eventManager;
        m_events = new core::EventManager();
        core::g_eventManager = m_events;
        server = std::make_unique<TestServer>(groupPointer);
        setNetworkGameServer(server.get());
        group = std::make_unique<testclient::ClientGroup>();
        groupPointer = group.get();
        // The server opens port 0, which lets the system choose a free port; tests must therefore
        // ask server->port() for the number to connect to.
        ASSERT_TRUE(server->open());

        // The server's content check over the mod it runs: the digest lists
        // as the script writes them for this mod (no archives: every key
        // has the digest of nothing).
        std::string list;
        // Ten lines with keys 0 to 9. The server judges against TestServer::kContentKey, which is
        // 3, so that key must be among them.
        for (int key = 0; key < 10; ++key)
            list += std::to_string(key) + " d41d8cd98f00b204e9800998ecf8427e\n";
        env.write("std_archive.md5", list);
        env.write("Init.con", "rem the sample start-up script\n");
        ASSERT_TRUE(server->check.startUp("mods/qv7300"));

        auto& makers = testclient::clientEventMakers();
        // Payload and length are dropped: only channel and id cross the wire, in 4 and 6 bits. A
        // client's 6/4 thus arrives as channel 6 and id 4, and the server files it as 6 * 100 + 4
        // = 604.
        makers.postRemote = [](int channel, int id, const void*, int) -> NetworkEvent* {
            return new StandInPostEvent(channel, id);
        };
        // The lambda captures the fixture but is stored in a process-wide object, which is why
        // TearDown() resets the makers.
        makers.contentCheck = [this](const std::uint8_t* a, const std::uint8_t* b,
                                     const std::uint8_t* c) -> NetworkEvent* {
            // A copy is altered because the input is const. XOR with 0xff flips all bits of the
            // first byte, so the digest differs whatever its value was.
            std::uint8_t first[16];
            std::memcpy(first, a, 16);
            // A client named "Modified" plays with other start-up scripts.
            if (groupPointer->current() && currentName() == "Modified")
                first[0] ^= 0xff;
            return new StandInDigestEvent(first, b, c);
        };
    }
    // Undoes SetUp() from the clients inwards. The server must go while m_events is still
    // installed, because its destructor unregisters through core::g_eventManager; only then is the
    // saved manager put back and the test's one released.
    void TearDown() override
    {
        testclient::clientEventMakers() = testclient::ClientEventMakers();
        group.reset();
        groupPointer = nullptr;
        setNetworkGameServer(nullptr);
        server.reset();
        core::g_eventManager = m_savedEvents;
        m_events->release();
    }

    // Valid only while a client is current: operator[] would add an empty entry for an unknown or
    // null pointer.
    std::string currentName() { return m_names[groupPointer->current()]; }

    // The name is stored under the client's address, so that the content check maker can find out
    // whose digests it is asked for.
    testclient::TestClient& addClient(const std::string& name)
    {
        testclient::ClientOptions options;
        options.player.name = name;
        testclient::TestClient& client = group->add(options);
        m_names[&client] = name;
        return client;
    }

    // Steps clients and server until done() holds or 10 seconds pass.
    template <class Done>
    bool run(Done done)
    {
        // This is the clients' time, which advances by 10 per pass and starts again with each
        // call. The real clock only sets the deadline.
        std::uint32_t now = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // done() is tested before the first pass, so a condition that already holds returns
        // without stepping anything. The short sleeps in the loop give the loopback datagrams time
        // to arrive at the other side.
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            now += 10;
            group->step(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met in the very last pass still counts. A done() with
        // side effects must therefore stay true once it has been true.
        return done();
    }

    test::ServerEnvironment env;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_savedEvents = nullptr;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<testclient::ClientGroup> group;
    // TestServer holds a reference to this variable, so it has to outlive the server and be null
    // whenever no group exists.
    testclient::ClientGroup* groupPointer = nullptr;
    std::map<testclient::TestClient*, std::string> m_names;
};

TEST_F(TestClientTest, JoinsThroughBlocksInitialStateAndContentCheck)
{
    testclient::TestClient& client = addClient("Able");
    ASSERT_TRUE(client.connect("127.0.0.1", server->port()));
    // State 4 is set when post 604 arrives from a client whose digests passed. count() comes first
    // because operator[] on a missing id would insert a null connection and then dereference it.
    ASSERT_TRUE(run([&] { return server->m_connections.count(client.getConnectionId()) &&
                                 server->m_connections[client.getConnectionId()]->state == 4; }))
        << ::testing::PrintToString(client.lines());

    // Blocks 0 and 5 first, the player information after block 0, block 2
    // after it, "level loaded" after block 2, the initial state ending with
    // the "complete" notice, then the digests and "ready".
    const std::vector<std::string>& lines = client.lines();
    // Index of the first line that starts with the prefix, or -1. Since -1 is less than any index,
    // a missing left side would satisfy EXPECT_LT. The checks below form a chain: "block 0" is
    // shown to be present, so each later line, being greater than an earlier one, must be present
    // too.
    auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    std::uint32_t infoLength = 0;
    ServerInfo::getInstance().getBlock(true, infoLength);
    EXPECT_GE(at("block 0 " + std::to_string(infoLength)), 0);
    EXPECT_LE(infoLength, ServerInfo::kBlockCapacity);
    EXPECT_LT(at("block 0"), at("sent block 1"));
    EXPECT_LT(at("block 0"), at("block 5"));
    EXPECT_LT(at("sent block 1"), at("block 2 "));
    ASSERT_GE(at("block 2 "), 0);
    // These values come from the level record that the server's admit() queues as block 2 after
    // reading the player information.
    EXPECT_NE(lines[static_cast<std::size_t>(at("block 2 "))].find(" gpm_cq sample_flats key 3"), std::string::npos);
    EXPECT_LT(at("block 2"), at("sent 6/2"));
    const std::string valueEvent = "event " + std::to_string(nettest::ValueEvent::kTypeId) + " ValueEvent";
    const std::string postEvent = "event " + std::to_string(StandInPostEvent::kTypeId) + " StandInPostEvent";
    EXPECT_LT(at("sent 6/2"), at(valueEvent));
    EXPECT_LT(at(valueEvent), at(postEvent));
    EXPECT_LT(at(postEvent), at("post 6/4"));
    // The digest is computed here independently, so the client's line has to carry the right value
    // and not merely exist.
    io::ArchiveChecksum scripts;
    scripts.compute(true);
    EXPECT_LT(at("post 6/4"), at("sent content check " + io::ArchiveChecksum::formatDigestHex(scripts.getScriptDigest())));
    EXPECT_LT(at("sent content check"), at("sent 6/4"));
    // -1 means that the connection has not ended.
    EXPECT_EQ(client.endReason(), -1);
    // The server read the player information as its reader does.
    ASSERT_EQ(server->m_connections.size(), 1u);
    EXPECT_TRUE(server->console.empty());
}

TEST_F(TestClientTest, EndOfRoundBlockReadsBackAfterCrossingTheWireInPieces)
{
    testclient::TestClient& client = addClient("Able");
    ASSERT_TRUE(client.connect("127.0.0.1", server->port()));
    ASSERT_TRUE(run([&] { return server->m_connections.count(client.getConnectionId()) &&
                                 server->m_connections[client.getConnectionId()]->state == 4; }));

    // A text of several hundred compressed bytes: many 63-byte pieces.
    std::string text = "player\tkills\tdeaths\n";
    // The names vary to keep the text from compressing too well: i = 1 gives 7919 % 1000, so
    // "p919", and i = 2 gives "p838". All 200 differ.
    for (int i = 0; i < 200; ++i)
        text += "p" + std::to_string(i * 7919 % 1000) + "\t" + std::to_string(i % 13) + "\t" + std::to_string(i % 5) + "\n";
    EndOfRoundInfo info;
    info.setText(text);
    info.setValue(15);
    // 40000 and -40000 do not fit in 16 signed bits. They are expected back as 32767 and -32767,
    // while values in range return unchanged.
    info.setPlayers({{0, {3, 120, -2, 45, 7, 0}}, {5, {40000, 0, 0, -40000, 1, 2}}});
    std::string error;
    ASSERT_TRUE(info.build(error)) << error;
    // Guards the purpose of the test: a block this large needs at least five pieces.
    ASSERT_GT(info.getBlock().size(), 4u * BlockSender::kPieceBytes);
    // TestServer has no end-of-round step, so the test queues the block itself, on the same stream
    // that carried the join blocks.
    server->m_connections[client.getConnectionId()]->getDataBlockStream()->queueBlock(
        testclient::TestClient::kDataBlockEndOfRound, info.getBlock().data(), static_cast<int>(info.getBlock().size()));
    ASSERT_TRUE(run([&] { return client.endOfRound() != nullptr; })) << ::testing::PrintToString(client.lines());

    EXPECT_EQ(client.endOfRound()->text, text);
    EXPECT_EQ(client.endOfRound()->value, 15);
    EXPECT_EQ(client.countLines("end of round player 0 3 120 -2 45 7 0"), 1);
    EXPECT_EQ(client.countLines("end of round player 5 32767 0 0 -32767 1 2"), 1);
    EXPECT_EQ(client.endReason(), -1);
}

TEST_F(TestClientTest, ModifiedContentIsKickedWith27AndOthersPlayOn)
{
    std::vector<testclient::TestClient*> clients;
    // Whatever a client receives, it receives as the process's game client.
    int misrouted = 0;
    for (const char* name : {"Able", "Modified", "Baker", "Charlie"}) {
        testclient::TestClient& c = addClient(name);
        // Adds 1 for each event or block line logged while another client, or none, is the
        // process's game client.
        c.onLine = [&misrouted, &c](const std::string& text) {
            if (text.rfind("event ", 0) == 0 || text.rfind("block ", 0) == 0)
                misrouted += game::g_gameClient != &c;
        };
        ASSERT_TRUE(c.connect("127.0.0.1", server->port()));
        clients.push_back(&c);
    }
    // Waits for both outcomes, as either may come first. The server erases a kicked connection, so
    // only the three accepted ones can reach state 4; clients[1] is "Modified".
    auto settled = [&] {
        int playing = 0;
        for (auto& [id, connection] : server->m_connections)
            playing += connection->state == 4;
        return playing == 3 && clients[1]->endReason() >= 0;
    };
    ASSERT_TRUE(run(settled)) << ::testing::PrintToString(clients[1]->lines()) << ::testing::PrintToString(server->console)
                              << ::testing::PrintToString(clients[0]->lines());
    EXPECT_EQ(clients[1]->endReason(), ContentCheck::kKickReason);
    EXPECT_EQ(clients[1]->lines().back(), "disconnected 27");
    ASSERT_EQ(server->console.size(), 1u);
    // The name in this line comes from the player information block the server read, so it also
    // shows that the name crossed the wire.
    EXPECT_EQ(server->console[0],
              "kicking client " + std::to_string(clients[1]->getConnectionId()) + " (Modified) for using modified data");
    for (int i : {0, 2, 3})
        EXPECT_EQ(clients[static_cast<std::size_t>(i)]->endReason(), -1);
    EXPECT_EQ(misrouted, 0);
    // Between steps no client may remain installed as the current one.
    EXPECT_EQ(game::g_gameClient, nullptr);
    // The others went through the whole join.
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(clients[static_cast<std::size_t>(i)]->countLines("post 6/4"), 1);
        EXPECT_EQ(clients[static_cast<std::size_t>(i)]->countLines("sent 6/4"), 1);
    }
}

// The engine events the server posts for the clients that sent them:
// {event, sender, 32-bit payload or -1}.
class ServerPosts final : public core::IEventHandler {
public:
    // Registers on whichever manager is installed now, and the destructor unregisters from the one
    // installed then; an object must therefore live within a test body, before TearDown() swaps
    // managers.
    ServerPosts() { core::g_eventManager->registerEventHandler(core::kEventCategoryNetwork, this, 0); }
    ~ServerPosts() { core::g_eventManager->unregisterEventHandler(core::kEventCategoryNetwork, this); }
    void handleEvent(int, int eventId, core::Event* event, void*) override
    {
        // The cast gives null for a null event or one of another type. Events without a client
        // sender are skipped, as are ids 2 and 4, the numbers used by the join's own posts.
        auto* remote = dynamic_cast<RemoteEngineEvent*>(event);
        if (!remote || remote->sender < 0 || eventId == 2 || eventId == 4)
            return;
        // Only a payload of exactly four bytes is read. A team choice of 2 is stored as {7,
        // sender, 2}, a suicide without payload as {12, sender, -1}.
        int value = -1;
        if (remote->payload && remote->length == 4)
            std::memcpy(&value, remote->payload, 4);
        posts.push_back({eventId, remote->sender, value});
    }
    std::vector<std::vector<int>> posts;
};

// The server's game logic as a kit selection reaches it.
class KitSelections final : public gametest::NeutralGameLogic {
public:
    // Reads four masks, so the caller's array must hold at least four.
    void selectPlayerKit(int player, int kit, const int* masks) override
    {
        selections.push_back({player, kit, masks[0], masks[1], masks[2], masks[3]});
    }
    std::vector<std::vector<int>> selections;
};

TEST_F(TestClientTest, TheClientGameLogicSendsChoicesAndFollowsTheServersStatus)
{
    testclient::TestClient& client = addClient("Able");
    ASSERT_TRUE(client.connect("127.0.0.1", server->port()));
    const int id = client.getConnectionId();
    ASSERT_TRUE(run([&] { return server->m_connections.count(id) && server->m_connections[id]->state == 4; }));

    // The server's side of the player and its game logic.
    worldtest::NeutralPlayer serverPlayer("Able", id, 1);
    worldtest::NeutralPlayerManager players;
    players.players.push_back(&serverPlayer);
    // The globals point to objects on this test's stack until they are restored at the end. Only
    // EXPECT checks may follow, since a failing ASSERT would return early and leave them dangling.
    world::IPlayerManager* savedPlayers = world::g_playerManager;
    world::g_playerManager = &players;
    KitSelections kits;
    IGameLogic* savedLogic = g_gameLogic;
    g_gameLogic = &kits;
    ServerPosts posts;

    ClientGameLogic& logic = client.gameLogic();
    worldtest::NeutralPlayer own("Able", id, 1);
    const int masks[4] = {1, 2, 4, 8};
    EXPECT_TRUE(logic.suicide());
    EXPECT_TRUE(logic.selectTeam(&own, 2));
    logic.selectPlayerKit(&own, 3, masks);
    // Repeats the same choice on purpose; the server is expected to see a single selection.
    logic.selectPlayerKit(&own, 3, masks);
    // The server tells the client that the round ends.
    const std::int32_t endGame = 2;
    auto* status = new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLGameStatus, false, &endGame, 4, 0.0f);
    server->m_connections[id]->getEventStream()->queueEvent(status);
    // Gives up the test's own reference once the event is queued.
    status->release();
    // Counts only after the other conditions hold, because && stops at the first false one. It
    // must exceed 20, so 20 more passes run in which a repeated selection could still show up.
    int extraSteps = 0;
    EXPECT_TRUE(run([&] { return posts.posts.size() >= 2 && !kits.selections.empty() && logic.getGameStatus() == 2 &&
                                 ++extraSteps > 20; }));
    EXPECT_EQ(posts.posts, (std::vector<std::vector<int>>{{12, id, -1}, {7, id, 2}}));
    EXPECT_EQ(kits.selections, (std::vector<std::vector<int>>{{id, 3, 1, 2, 4, 8}}));
    EXPECT_EQ(logic.getGameStatus(), 2);
    EXPECT_EQ(client.endReason(), -1);

    g_gameLogic = savedLogic;
    world::g_playerManager = savedPlayers;
}

// The server's titan records reach the test client over the connection as
// channel-9 posts; its own titan manager, fed them, keeps the same states.
TEST_F(TestClientTest, TheClientsTitansFollowTheServersChannelNineEvents)
{
    testclient::TestClient& client = addClient("Able");
    ASSERT_TRUE(client.connect("127.0.0.1", server->port()));
    const int id = client.getConnectionId();
    ASSERT_TRUE(run([&] { return server->m_connections.count(id) && server->m_connections[id]->state == 4; }));

    titantest::StandInTitanWorld serverWorld;
    titantest::StandInTitanWorld clientWorld;
    // Both worlds get identical hulls, so any difference in the states later comes from the
    // records and not from the starting point.
    for (titantest::StandInTitanWorld* w : {&serverWorld, &clientWorld}) {
        w->add(0.0f, 100.0f, 0.0f, 1, 20.0f);
        w->add(800.0f, 100.0f, 0.0f, 2, 20.0f);
    }
    // The sender is given its data through a void pointer, so its state lives here. It is declared
    // before the manager that uses it and so is destroyed after it.
    struct Outbox {
        TestServer* server;
        int id;
        int sent = 0;
    } outbox{server.get(), id};
    TitanManager titans;
    titans.setWorld(&serverWorld);
    titans.setRole(1);
    titans.setGameMode("gpm_ti");
    titans.setSender(
        [](int type, const std::uint8_t(&bytes)[36], void* context) {
            auto* out = static_cast<Outbox*>(context);
            auto* post = new PostRemoteEvent(kTitanSyncChannel, type, false, bytes, 36, 0.0f);
            out->server->m_connections[out->id]->getEventStream()->queueEvent(post);
            post->release();
            ++out->sent;
        },
        &outbox);
    core::EventManager* events = core::g_eventManager;
    // With no event manager installed, init() cannot attach the server's titans to the one that
    // the client shares in this process.
    core::g_eventManager = nullptr;
    titans.init();
    core::g_eventManager = events;
    TitanManager& mirror = client.decodeTitans(&clientWorld);

    for (unsigned tick = 1; tick <= 150; ++tick) {
        core::setTick(tick);
        titans.update(tick);
        // Keeps both sides in step: every record sent so far must have arrived before the mirror
        // updates for the same tick. Both counts are running totals, so a tick that sends nothing
        // passes at once.
        ASSERT_TRUE(run([&] { return client.countLines("post 9/") >= outbox.sent; })) << tick;
        mirror.update(tick);
    }
    // The tick is process-wide and is set back for the tests that follow.
    core::setTick(0);
    EXPECT_EQ(client.countLines("post 9/0"), 2);
    EXPECT_EQ(client.countLines("post 9/2"), 6);
    for (int team = 1; team <= 2; ++team) {
        EXPECT_EQ(titans.getSync(team)->getStates(), mirror.getSync(team)->getStates()) << team;
        // Without this, two empty state lists would also compare equal.
        EXPECT_GT(titans.getSync(team)->getStateCount(), 80u);
    }
    EXPECT_EQ(client.endReason(), -1);
}

} // namespace

