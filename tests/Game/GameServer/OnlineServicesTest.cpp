// The online services a game server gives its scripts: a queued statistics
// request finds its player among the connected ones, tells the scripts,
// and is what they read while they handle its event; a client's unlock
// refresh runs one at a time per profile; the services leave with the
// server.

#include "WebBackendStandIn.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/IOnlineServices.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Records the events and, for the statistics event, what the current
// download holds for the player's profile.
class OnlineScripts final : public IPythonHost {
public:
    bool isEnabled() override { return true; }
    // Flattens an event into one line: its number, then each value after a space, texts as they
    // are and other kinds as integers. The table is read inside the call because the server holds
    // the request as its persistence manager only while the event is handled; a look after
    // runQueue would find null.
    void dispatchEvent(int event, const ScriptArguments& values) override
    {
        std::string line = std::to_string(event);
        for (const ScriptValue& v : values)
            line += " " + (v.kind() == ScriptValue::Kind::Text ? v.getText() : std::to_string(v.asInt()));
        IGameServerServices* services = getGameServerServices();
        // The cast goes from the request interface to the table interface by the object's real
        // type. It gives null both when there is no current request and when the request carries
        // no table, so one test of table covers both.
        auto* table = services ? dynamic_cast<IStatsTable*>(services->getPersistenceManager()) : nullptr;
        if (event == 19 && table) {
            const int row = table->findProfile(5003);
            line += " | row " + std::to_string(row) + " kills " + table->getValue(row, "kills");
        }
        events.push_back(line);
    }
    std::vector<std::string> events;
};

// Replaces the process-wide event manager, settings, class manager, authentication and script host
// with ones of its own for each test. Tests using it therefore cannot share a process with other
// threads that read those globals.
class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.running());
        m_previousEvents = core::g_eventManager;
        core::g_eventManager = new core::EventManager();
        m_previousSettings = core::g_settingsRepository;
        m_settings = core::createSettingsRepository();
        m_settings->setString(kWebBackendUrlSetting, backend.baseUrl());
        m_settings->setString(kTokenKeySetting, "00112233445566778899aabbccddeeff");
        m_settings->setString(kTokenChainBlockSetting, "0f0e0d0c0b0a09080706050403020100");
        g_gameSpyAuth = m_auth;
        m_previousClasses = core::g_classManager;
        m_classes = new core::ClassManager();
        core::g_classManager = m_classes;
        server = new GameServer();
        // The pointer is stored as void*, so the exact base matters: the casts go through
        // IGameServer to its IRefCounted part, and a reader has to cast back to that same type.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(server));
        core::SingletonInfo info;
        info.name = "Game";
        // The registration takes the address of the fixture's member, not the server pointer
        // itself, so the member has to stay alive until TearDown unregisters "Game".
        info.pptr = &m_gamePointer;
        info.interfaceId = kIdGameServer;
        info.flags = core::SRFExternal;
        m_classes->registerSingleton(info);
        manager = new PlayerManager();
        player = new Player(3);
        // Profile 5003 is the one the backend's statistics reply has a row for, and the text set
        // next is what the test looks for in the request's address.
        player->setProfileId(5003);
        player->setAuthText("acct");
        manager->addPlayer(player);
        g_pythonHost = &scripts;
    }
    // The script host goes first, so nothing that happens during the teardown can reach the
    // scripts. The player leaves the manager before its reference is dropped, and the server is
    // released before the manager. The null checks serve a test that has already let go of the
    // player and the server itself.
    void TearDown() override
    {
        g_pythonHost = nullptr;
        if (player) {
            manager->removePlayer(player);
            player->release();
        }
        if (server)
            server->release();
        manager->release();
        m_classes->unregisterSingleton("Game");
        core::g_classManager = m_previousClasses;
        m_classes->release();
        g_gameSpyAuth = nullptr;
        m_auth->release();
        m_settings->release();
        core::g_settingsRepository = m_previousSettings;
        core::g_eventManager->release();
        core::g_eventManager = m_previousEvents;
    }
    // Steps the server until its queue is empty (bounded).
    void runQueue()
    {
        // The pause gives the web request time to progress between steps; 2000 rounds of 2 ms
        // bound the sleeping at about 4 seconds. Running out of rounds is not reported here, so
        // each test has to check the result it waited for.
        for (int i = 0; i < 2000 && server->getStatsRequests().getPendingCount() > 0; ++i) {
            server->update(30, 1.0f / 30.0f);
            platform::sleepMilliseconds(2);
        }
    }

    // Canned replies chosen by path. The first holds one row, profile 5003 with 12 kills, which
    // the scripts report as "row 0 kills 12"; the second holds a single unlock row.
    test::WebBackendStandIn backend{
        {{"/getplayerinfo.aspx", {200, "O\nH\tasof\tcb\nD\t1\tx\nH\tpid\tkills\nD\t5003\t12\n$\n"}},
         {"/getunlocksinfo.aspx", {200, "O\nP\ta\tb\tc\td\t1\te\tf\tg\th\ti\t3\nH\tunlock\nD\t113\n$\n"}}}};
    GameServer* server = nullptr;
    PlayerManager* manager = nullptr;
    Player* player = nullptr;
    OnlineScripts scripts;

private:
    core::EventManager* m_previousEvents = nullptr;
    core::SettingsRepository* m_previousSettings = nullptr;
    core::SettingsRepository* m_settings = nullptr;
    core::ClassManager* m_previousClasses = nullptr;
    core::ClassManager* m_classes = nullptr;
    GameSpyAuth* m_auth = new GameSpyAuth();
    void* m_gamePointer = nullptr;
};

TEST_F(OnlineServicesTest, StatisticsReachTheScriptsWithTheirTable)
{
    IOnlineServices* online = getOnlineServices();
    ASSERT_NE(online, nullptr) << "the game server publishes its services";
    IScriptRequest* request = online->createStatsRequest(5003, "&info=kills", true, false);
    // The request is queued before it is sent, and runQueue then steps the server until the
    // request has left the queue.
    ASSERT_TRUE(server->queueStatsRequest(request));
    ASSERT_TRUE(request->send());
    runQueue();
    ASSERT_EQ(scripts.events.size(), 1u);
    // The seven characters compared include the space after the 3, so the event must carry at
    // least one more value.
    EXPECT_EQ(scripts.events[0].substr(0, 7), "19 1 3 ");
    EXPECT_NE(scripts.events[0].find("| row 0 kills 12"), std::string::npos) << scripts.events[0];
    EXPECT_EQ(server->getPersistenceManager(), nullptr) << "forgotten once completed";
    const auto lines = backend.requests();
    ASSERT_EQ(lines.size(), 1u);
    // The player's authentication text is added behind the query the caller gave, which is why the
    // two are searched for as one string.
    EXPECT_NE(lines[0].find("&info=kills&gsa=acct"), std::string::npos) << lines[0];
}

TEST_F(OnlineServicesTest, AClientsUnlockRefreshRunsOnceAtATime)
{
    auto* logic = new ServerGameLogic();
    IGameLogic* savedLogic = g_gameLogic;
    g_gameLogic = logic;
    server->queueUnlockQuery(3, 5003);
    server->queueUnlockQuery(3, 5003);
    // The second call named a profile whose refresh was still pending, so it added nothing to the
    // queue.
    EXPECT_EQ(server->getStatsRequests().getPendingCount(), 1);
    runQueue();
    // Kit 1, branch 1 at level 3: its three low bits, in both tables.
    const world::PlayerUnlockTables tables = player->getUnlockTables();
    for (const auto& list : tables.lists) {
        // Level 3 sets bits 1 + 2 + 4 = 7. Kit 1 is list index 0 and branch 1 is entry 0, so the
        // value lands in list[0][0] and the next kit stays all zero.
        EXPECT_EQ(list[0], (std::array<std::int32_t, 4>{7, 0, 0, 0}));
        EXPECT_EQ(list[1], (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    }
    g_gameLogic = savedLogic;
    logic->release();
    // Further steps would send the duplicate if it had been held back rather than dropped; the
    // backend still counts one request.
    for (int i = 0; i < 3; ++i)
        server->update(30, 1.0f / 30.0f);
    EXPECT_EQ(backend.requests().size(), 1u);
    server->queueUnlockQuery(3, 5003);
    EXPECT_EQ(server->getStatsRequests().getPendingCount(), 1) << "taken again after the first is gone";
    runQueue();
    EXPECT_EQ(backend.requests().size(), 2u);
}

TEST_F(OnlineServicesTest, TheServicesLeaveWithTheServer)
{
    // The player is taken out and released here, and the pointer cleared so that TearDown does not
    // do it a second time. The server pointer is cleared below for the same reason.
    manager->removePlayer(player);
    player->release();
    player = nullptr;
    IOnlineServices* first = getOnlineServices();
    ASSERT_NE(first, nullptr);
    // A second server keeps the services published before it.
    GameServer* second = new GameServer();
    EXPECT_EQ(getOnlineServices(), first);
    // Releasing a server that did not publish the services must leave them in place; only the
    // release of the publishing server clears them.
    second->release();
    EXPECT_EQ(getOnlineServices(), first);
    server->release();
    server = nullptr;
    EXPECT_EQ(getOnlineServices(), nullptr);
}

} // namespace
} // namespace game
