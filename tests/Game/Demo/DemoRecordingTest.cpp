// Recording: the file a recording leaves, as Python's zlib reads it, and the
// ways a recording starts and ends.

#include "DemoTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Demo/Demo.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

class RecordingStandInGame final : public IDemoConsoleGame {
public:
    void sendRadioMessage(int, const std::string&) override {}
    int getTimeScale() override { return 100; }
    void setTimeScale(int) override {}
    void sayAll(const std::string&) override {}
    void sayTeam(int, const std::string&) override {}
    bool shutdownDemo() override { return false; }
    bool hasServerGameLogic() override { return serverLogic; }
    IDemoRecordingSource& getRecordingSource() override { return source; }

    PacketSource source;
    bool serverLogic = true;
};

class DemoRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demoConsoleServices().application = &app;
        demoConsoleServices().game = &game;
    }
    // Runs before the members are destroyed, so a recording left open by a failed test is stopped
    // while the game and its source still exist.
    void TearDown() override { app.controller.stop(); }

    ParsedDemo readBack(const std::string& name)
    {
        std::vector<std::uint8_t> bytes;
        // EXPECT lets the function go on and return a value; a bad stream then shows up again in
        // the caller's check of complete.
        EXPECT_TRUE(inflateWithPython(env.path(name), bytes)) << name << " is not one complete zlib stream";
        return parseDemo(bytes);
    }

    DemoEnvironment env;
    StandInApplication app;
    RecordingStandInGame game;
};

std::vector<std::uint8_t> recordedPayload(int n)
{
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> bytes = PacketSource::packetBytes(n, bits);
    // A packet's length is in bits, so its last byte may be partly used. With 13 bits the last
    // byte keeps 5, the mask is 0x1f, and the unused high bits compare as zero.
    if (bits % 8)
        bytes.back() &= static_cast<std::uint8_t>((1u << (bits % 8)) - 1u);
    return bytes;
}

TEST_F(DemoRecordingTest, ConsoleRecordingWritesHeaderBlocksAndEndAndPlaysBack)
{
    core::setTick(1000);
    env.typed("demo.recordDemo test");
    ASSERT_NE(app.controller.getDemo(), nullptr);
    EXPECT_EQ(game.source.started, 1);
    // The source had already delivered packets 0 to 2 when the recording started, so these two are
    // packets 3 and 4.
    game.source.send(1001);
    game.source.send(1002);
    core::setTick(1003);
    env.typed("demo.stopRecording");
    EXPECT_EQ(game.source.stopped, 1);
    EXPECT_EQ(app.controller.getDemo(), nullptr);

    const ParsedDemo demo = readBack("Demos/test.qv7300demo");
    ASSERT_TRUE(demo.complete);
    EXPECT_EQ(demo.version, 25);
    EXPECT_NE(demo.creationTime, 0);
    EXPECT_EQ(demo.serverName, "Test Server");
    EXPECT_EQ(demo.mapName, "kubra_dam");
    EXPECT_EQ(demo.gameMode, "gpm_cq");
    EXPECT_EQ(demo.trailing, 0u);
    // Each pair is a tick and a packet number, with -1 for a block that has no payload. Packets 0
    // and 1 are the initial state, packet 2 carries the starting tick 1000, then comes the marker,
    // the two sent packets, and the end record at the tick of the stop.
    const std::vector<std::pair<int, int>> expected = {{-1, 0}, {-1, 1}, {1000, 2}, {-2, -1},
                                                       {1001, 3}, {1002, 4}, {1003, -1}};
    ASSERT_EQ(demo.blocks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Block& b = demo.blocks[i];
        EXPECT_EQ(b.tick, expected[i].first) << "block " << i;
        if (expected[i].second < 0) {
            EXPECT_EQ(b.size, 0) << "block " << i; // the marker and the end record
        } else {
            EXPECT_EQ(b.payload, recordedPayload(expected[i].second)) << "block " << i;
        }
    }

    // Played back, the packets come out in order at their ticks.
    DemoSettings settings;
    settings.m_demoFile = "Demos/test.qv7300demo";
    StandInClient client;
    ASSERT_TRUE(app.controller.playFromSettings(client, settings));
    ASSERT_EQ(client.played, app.controller.getDemo());
    EXPECT_EQ(client.played->getHeader()->m_mapName, "kubra_dam");
    // The clock starts far behind the recording on purpose: the first timed block has to bring it
    // to 1000, otherwise the 100 rounds below would run out.
    core::setTick(0);
    std::vector<std::vector<std::uint8_t>> packets;
    net::BitStream packet(nullptr, 0);
    // The bound keeps the test from hanging if playback never reports its end.
    for (int guard = 0; guard < 100; ++guard) {
        if (!client.played->readPacket(static_cast<int>(core::getTick()), packet))
            break;
        // Nothing is due at this tick, so the test plays the part of the simulation and moves on
        // by one.
        if (packet.getLength() == 0) {
            core::advanceTicks(1);
            continue;
        }
        // getLength counts bits, so dividing by 8 gives the end of the bytes to copy.
        packets.emplace_back(packet.getData(), packet.getData() + packet.getLength() / 8);
    }
    ASSERT_EQ(packets.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(packets[static_cast<std::size_t>(i)], recordedPayload(i));
    EXPECT_TRUE(client.played->hasEnded());
    // A normal end at the end record is silent.
    EXPECT_EQ(env.consoleText().find("Demo playback stopped"), std::string::npos);
}

TEST_F(DemoRecordingTest, RecordingNamesBecomeFiles)
{
    // A bare name gets the Demos folder and the extension. A name that brings both its own folder
    // and extension keeps them, with the backslash turned into a slash.
    const std::pair<const char*, const char*> cases[] = {
        {"test", "Demos/test.qv7300demo"},
        {"x\\y.dem", "x/y.dem"},
    };
    for (const auto& [name, file] : cases) {
        PacketSource source;
        ASSERT_TRUE(app.controller.startRecording(source, name)) << name;
        // Has to come before the end of the round, because source is a local and the controller
        // outlives it.
        app.controller.stopRecording();
        EXPECT_TRUE(env.exists(file)) << name;
        EXPECT_EQ(source.stopped, 1);
    }
}

TEST_F(DemoRecordingTest, ConsoleNamesStayInTheDemosFolder)
{
    // Names with a separator or two dots in a row are refused at the console, even x..y, which
    // names no other folder. The controller itself accepts a folder, as the test above shows.
    for (const char* name : {"../escape", "/tmp/absolute", "a/b", "a\\b", "..", "x..y"}) {
        env.typed(std::string("demo.recordDemo \"") + name + "\"");
        EXPECT_EQ(app.controller.getDemo(), nullptr) << name;
        EXPECT_NE(env.consoleText().find(std::string("Invalid demo name '") + name + "'"), std::string::npos)
            << name;
    }
    // The name is checked before the recording begins, so none of the refused lines started the
    // source.
    EXPECT_EQ(game.source.started, 0);

    // A name with its own extension keeps it, but unlike a name with a folder it still goes into
    // Demos.
    env.typed("demo.recordDemo match.dem");
    ASSERT_NE(app.controller.getDemo(), nullptr);
    app.controller.stopRecording();
    EXPECT_TRUE(env.exists("Demos/match.dem"));
    EXPECT_FALSE(env.exists("match.dem"));
}

TEST_F(DemoRecordingTest, SecondRecordingAndExistingFile)
{
    env.typed("demo.recordDemo test");
    env.typed("demo.recordDemo test");
    EXPECT_NE(env.consoleText().find("already recording"), std::string::npos);
    // A running recording has its own message; the general failure text is kept for other causes,
    // such as the file below.
    EXPECT_EQ(env.consoleText().find("Failed to record demo"), std::string::npos);
    EXPECT_EQ(game.source.started, 1);
    env.typed("demo.stopRecording");

    // The first recording is closed by now, so what stands in the way is its file. An existing
    // demo is not overwritten, and the source is not started for the failed attempt.
    env.typed("demo.recordDemo test");
    EXPECT_EQ(app.controller.getDemo(), nullptr);
    EXPECT_NE(env.consoleText().find("Failed to record demo. Maybe the demo 'test' already exists."),
              std::string::npos);
    EXPECT_EQ(game.source.started, 1);
}

TEST_F(DemoRecordingTest, ClientGameCannotRecord)
{
    game.serverLogic = false;
    env.typed("demo.recordDemo test");
    EXPECT_NE(env.consoleText().find("can't record demos as a client"), std::string::npos);
    // The refusal comes before the file is created, so no empty demo is left behind.
    EXPECT_FALSE(env.exists("Demos/test.qv7300demo"));
}

TEST_F(DemoRecordingTest, QuitOrPlaybackFinishesARunningRecording)
{
    // A quit ends the frame loop: the recording gets its end record and the
    // source stops writing into it.
    core::setTick(500);
    PacketSource source;
    ASSERT_TRUE(app.controller.startRecording(source, "quit"));
    source.send(501);
    core::setTick(502);
    // An ordinary frame end leaves the recording running; only the call with true finishes it.
    EXPECT_FALSE(app.controller.endFrame(false));
    EXPECT_TRUE(app.controller.endFrame(true));
    EXPECT_EQ(source.stopped, 1);
    // A source that kept its target would go on writing into a demo that is gone.
    EXPECT_EQ(source.target, nullptr);
    ParsedDemo demo = readBack("Demos/quit.qv7300demo");
    ASSERT_TRUE(demo.complete);
    ASSERT_FALSE(demo.blocks.empty());
    EXPECT_EQ(demo.blocks.back().tick, 502);
    EXPECT_EQ(demo.blocks.back().size, 0);

    // Starting a playback while recording finishes the recording the same way.
    PacketSource second;
    ASSERT_TRUE(app.controller.startRecording(second, "second"));
    StandInClient client;
    DemoSettings settings;
    settings.m_demoFile = "Demos/quit.qv7300demo";
    // The controller holds one demo at a time, so the recording is finished first. The file it
    // plays is the one completed above.
    ASSERT_TRUE(app.controller.playFromSettings(client, settings));
    EXPECT_EQ(second.stopped, 1);
    demo = readBack("Demos/second.qv7300demo");
    ASSERT_TRUE(demo.complete);
    // The empty last block is the end record, which shows that the file was closed properly and
    // not just dropped.
    EXPECT_EQ(demo.blocks.back().size, 0);
}

} // namespace
} // namespace game::test
