// The game server as the source of demos: the demo connection recording the
// join and then every step, its stop, the automatic recorder of rounds and
// the notice of a finished demo.
#include "DemoTestSupport.h"
#include "QuietNetServer.h"

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Demo/Demo.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"

#include "../GameLogic/NeutralGameLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace game::test {
namespace {

// Game logic whose status is fixed at 1 and whose phase a test can change between calls. With the
// setting on, the automatic recorder starts at phase 3, the default here, and stays idle at phase
// 2.
class RoundLogic final : public gametest::NeutralGameLogic {
public:
    int getGameStatus() override { return 1; }
    int getRoundPhase() override { return phase; }
    int phase = 3;
};

// Swaps the process-wide event manager, settings, game logic and console application for its own
// before a server exists, and undoes this after each test. The server uses objects owned by the
// fixture, so it has to be released in TearDown, which runs before the members are destroyed.
class GameServerDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousEvents = core::g_eventManager;
        core::g_eventManager = new core::EventManager();
        m_previousSettings = g_serverSettings;
        g_serverSettings = &settings;
        settings.serverName = "Demo Test Server";
        g_gameLogic = &logic;
        demoConsoleServices().application = &app;
        // A known starting tick lets a test tell blocks of the join (500 or a special tick) from
        // blocks of later steps (501 and up).
        core::setTick(500);
    }
    void TearDown() override
    {
        // The server goes first, while the globals still point at the fixture's objects. A test
        // that releases the server itself must set the pointer to null, or it would be released a
        // second time here.
        if (server)
            server->release();
        app.controller.stop();
        demoConsoleServices().application = nullptr;
        g_gameLogic = nullptr;
        g_serverSettings = m_previousSettings;
        // The fixture's own manager is released through the global, so this must come before the
        // earlier pointer is put back; the other way round would release the wrong manager.
        core::g_eventManager->release();
        core::g_eventManager = m_previousEvents;
    }
    // A started server (its map list is empty, so start answers false once
    // the port is open); with the application's demo controller or without.
    void startServer(bool withController)
    {
        server = new GameServer();
        // The factory is how the test gets hold of the network server: the pointer is kept for
        // later checks such as the list of disconnects. TearDown releases only the game server,
        // not this object.
        server->setNetServerFactory([this] {
            net = new QuietNetServer();
            return net;
        });
        if (withController)
            server->setDemoController(&app.controller);
        server->init();
        server->start("", 0);
        ASSERT_NE(net, nullptr);
    }
    // Unpacks a finished demo file and parses it. A failed unpacking is reported but does not end
    // the test, so callers also check the complete flag of the result.
    ParsedDemo readBack(const std::string& name)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(inflateWithPython(env.path(name), bytes)) << name;
        return parseDemo(bytes);
    }

    DemoEnvironment env;
    StandInApplication app;
    ServerSettings settings;
    RoundLogic logic;
    GameServer* server = nullptr;
    QuietNetServer* net = nullptr;

private:
    core::EventManager* m_previousEvents = nullptr;
    ServerSettings* m_previousSettings = nullptr;
};

TEST_F(GameServerDemoTest, RecordingHoldsTheJoinThenTheMarkerThenEveryStep)
{
    startServer(true);
    // Each simulation step moves the tick and has something to tell the
    // clients.
    server->setSimulationHook([this](float) {
        // The tick moves before the event is sent, so the first step after the start at 500 is
        // recorded as 501.
        core::advanceTicks(1);
        auto* news = new PostRemoteEvent(core::kEventCategoryGameLogic, 1, false, nullptr, 0, 0.0f);
        server->sendEventToAllConnections(news);
        // Gives up the reference held by this hook since the event was created.
        news->release();
    });
    env.typed("demo.recordDemo round1");
    ASSERT_NE(app.controller.getDemo(), nullptr);
    ServerConnection* recorder = server->getServerConnection(Connection::kDemoConnectionId);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->isDemoConnection());
    EXPECT_EQ(recorder->state, 4);
    EXPECT_TRUE(server->isRecordingDemo());
    // It is nobody's client.
    EXPECT_EQ(server->countConnections(), 0);
    EXPECT_EQ(server->countConnectionsNotPlaying(), 0);

    // Three steps in one frame: each reaches the demo with its own tick.
    server->update(3, 1.0f / 30.0f);
    // Stopping clears the controller's demo at once, while the connection stays in the server
    // until the next receive step.
    env.typed("demo.stopRecording");
    EXPECT_FALSE(server->isRecordingDemo());
    EXPECT_EQ(app.controller.getDemo(), nullptr);
    const std::string console = env.consoleText();
    EXPECT_NE(console.find("recording demo..."), std::string::npos) << console;
    EXPECT_NE(console.find("stopping recording"), std::string::npos) << console;

    // The demo connection goes with the next receive step, and the network
    // server is not asked to disconnect it.
    EXPECT_NE(server->getServerConnection(Connection::kDemoConnectionId), nullptr);
    server->receiveStep();
    EXPECT_EQ(server->getServerConnection(Connection::kDemoConnectionId), nullptr);
    EXPECT_TRUE(net->disconnects.empty());

    const ParsedDemo demo = readBack("Demos/round1.qv7300demo");
    ASSERT_TRUE(demo.complete);
    EXPECT_EQ(demo.serverName, "Demo Test Server");
    // The block count stands for "not found", so a demo without a marker fails the assertion after
    // the loop instead of being read out of range.
    std::size_t marker = demo.blocks.size();
    for (std::size_t i = 0; i < demo.blocks.size(); ++i) {
        if (demo.blocks[i].tick == Demo::kTickMarker) {
            marker = i;
            break;
        }
    }
    ASSERT_LT(marker, demo.blocks.size());
    ASSERT_GT(marker, 0u) << "the join is written before the marker";
    for (std::size_t i = 0; i < marker; ++i)
        EXPECT_EQ(demo.blocks[i].tick, Demo::kTickAtOnce) << i;
    std::vector<int> stepTicks;
    // Starts after the marker and leaves out the last block: with 10 blocks and the marker at 4,
    // it collects blocks 5 to 8.
    for (std::size_t i = marker + 1; i + 1 < demo.blocks.size(); ++i)
        stepTicks.push_back(demo.blocks[i].tick);
    // (What was left of the join when the marker was written carries the
    // tick of the start, 500.)
    std::vector<int> laterTicks;
    for (int tick : stepTicks)
        if (tick > 500)
            laterTicks.push_back(tick);
    // The exact comparison also fails on a missing, repeated or misordered tick, so each of the
    // three steps must have given one block.
    EXPECT_EQ(laterTicks, (std::vector<int>{501, 502, 503})) << ::testing::PrintToString(stepTicks);
}

TEST_F(GameServerDemoTest, ARecordingWhoseServerShutsDownIsFinished)
{
    startServer(true);
    env.typed("demo.recordDemo cut");
    ASSERT_NE(app.controller.getDemo(), nullptr);
    // No stop command comes first: shutdown itself has to end the recording and leave a file that
    // parses as complete.
    server->shutdown();
    EXPECT_EQ(app.controller.getDemo(), nullptr);
    EXPECT_FALSE(server->isRecordingDemo());
    EXPECT_TRUE(readBack("Demos/cut.qv7300demo").complete);
}

TEST_F(GameServerDemoTest, TheAutomaticRecorderFollowsTheRoundAndTheSetting)
{
    startServer(false);
    EXPECT_EQ(server->getAutoRecorder(), nullptr);
    server->release();
    server = nullptr;
    // Cleared so that the check in startServer proves the second server made its own network
    // server, rather than passing on the old pointer.
    net = nullptr;

    startServer(true);
    IRoundRecorder* recorder = server->getAutoRecorder();
    ASSERT_NE(recorder, nullptr);
    // sv.autoRecord off: a round start records nothing.
    recorder->start();
    EXPECT_EQ(app.controller.getDemo(), nullptr);
    settings.autoRecord = true;
    // The setting is now on but the phase is not 3, which shows that the setting alone does not
    // start a recording.
    logic.phase = 2;
    recorder->start();
    EXPECT_EQ(app.controller.getDemo(), nullptr);
    logic.phase = 3;
    recorder->start();
    ASSERT_NE(app.controller.getDemo(), nullptr);
    // Only this part of the name is checked, as the rest is chosen by the recorder.
    EXPECT_NE(app.controller.getDemo()->getSettings().m_demoFile.find("demos/auto_"), std::string::npos);
    EXPECT_TRUE(server->isRecordingDemo());
    ASSERT_NE(server->getServerConnection(Connection::kDemoConnectionId), nullptr);
    recorder->finish();
    EXPECT_EQ(app.controller.getDemo(), nullptr);
    server->receiveStep();
    EXPECT_EQ(server->getServerConnection(Connection::kDemoConnectionId), nullptr);
}

// The address template has two forms: {file} is replaced where it stands, keeping what follows it,
// and a template without it gets the file name added at its end. The record holds the address
// first, then the map.
TEST(DemoNotice, CarriesTheAddressWithTheFileAndTheMap)
{
    const std::vector<std::uint8_t> record =
        makeDemoNotice("http://demos.example/{file}?x=1", "auto_1.qv7300demo", "kubra");
    const std::string address = "http://demos.example/auto_1.qv7300demo?x=1";
    std::vector<std::uint8_t> expected;
    putText(expected, address);
    putText(expected, "kubra");
    EXPECT_EQ(record, expected);
    std::vector<std::uint8_t> appended;
    putText(appended, "http://d/auto_1.qv7300demo");
    putText(appended, "");
    EXPECT_EQ(makeDemoNotice("http://d/", "auto_1.qv7300demo", ""), appended);
}

TEST_F(GameServerDemoTest, TheNoticeGoesToConnectedClientsOnly)
{
    startServer(true);
    ASSERT_TRUE(server->createConnection(1));
    ASSERT_TRUE(server->createConnection(2));
    // Only connection 1 is moved to state 1; connection 2 keeps the state it was created with and
    // so counts as still joining.
    server->getServerConnection(1)->state = 1;
    // The queues may already hold blocks from creating the connections, so the test compares
    // against these counts: one more for the first client, no change for the second.
    const int connected = server->getServerConnection(1)->getDataBlockStream()->getQueuedCount();
    const int joining = server->getServerConnection(2)->getDataBlockStream()->getQueuedCount();
    server->announceDemo("auto_1.qv7300demo", "kubra");
    EXPECT_EQ(server->getServerConnection(1)->getDataBlockStream()->getQueuedCount(), connected + 1);
    EXPECT_EQ(server->getServerConnection(2)->getDataBlockStream()->getQueuedCount(), joining);
}

} // namespace
} // namespace game::test
