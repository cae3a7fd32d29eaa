// Playback of hand-made demo files: synchronisation of the clock, render
// start, and damaged, cut-off or oversized files.

#include "DemoTestSupport.h"

#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Game/Demo/Demo.h"
#include "IO/Network/BitStream.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace game::test {
namespace {

// Builds demo files byte by byte, plays them through a DemoController and checks the packets, the
// clock and the messages that result. A test appends blocks of tick, size and payload to
// demoHeader, play compresses them and opens the file, and next then reads one packet at the
// current simulation tick. That tick is shared state: reading a packet can move it, and tests set
// it themselves to make waiting blocks due. Damaged files must end playback with one message, and
// the time demo test drives whole frames through update and endFrame instead of reading packets.
class DemoPlaybackTest : public ::testing::Test {
protected:
    // Writes the bytes as the demo file "play.qv7300demo" and opens it.
    Demo* play(const std::vector<std::uint8_t>& bytes, int mode = DMPlayback)
    {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(deflateWithPython(bytes, env.path("play.qv7300demo")));
        DemoSettings settings;
        settings.m_demoMode = mode;
        settings.m_demoFile = "play.qv7300demo";
        // Render mode needs a camera file that exists, but an empty one is enough for these tests.
        if (mode == DMRender) {
            EXPECT_TRUE(deflateWithPython({}, env.path("play.cam")));
            settings.m_cameraFile = "play.cam";
        }
        if (!controller.playFromSettings(client, settings))
            return nullptr;
        return controller.getDemo();
    }

    static std::size_t countOf(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        // The search goes on one character after each hit, so the loop ends when find returns
        // npos.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    std::vector<std::uint8_t> payload(std::uint8_t value, std::size_t size = 3)
    {
        return std::vector<std::uint8_t>(size, value);
    }

    // The first byte of the packet read, 0 for an empty one, -1 at the end.
    int next(Demo& demo)
    {
        if (!demo.readPacket(static_cast<int>(core::getTick()), packet))
            return -1;
        // An empty packet means that nothing is due yet. A payload starting with byte 0 would look
        // the same, so the tests start their payloads with a value from 1 up.
        return packet.getLength() ? packet.getData()[0] : 0;
    }

    DemoEnvironment env;
    DemoController controller;
    StandInClient client;
    net::BitStream packet{nullptr, 0};
};

TEST_F(DemoPlaybackTest, BlocksFarAheadMoveTheClockAndNearOnesWait)
{
    // Tick -1 marks a block of the initial state, which is played without waiting. The later
    // blocks carry real ticks and are held against the clock, which starts at 0 here.
    std::vector<std::uint8_t> bytes = demoHeader();
    putBlock(bytes, -1, payload(1));
    putBlock(bytes, 200, payload(2));
    putBlock(bytes, 300, payload(3)); // 100 ahead: waits
    putBlock(bytes, 451, payload(4)); // 151 ahead of 300: the clock jumps
    putBlock(bytes, 460, {});         // the end record
    core::setTick(0);
    Demo* demo = play(bytes);
    ASSERT_NE(demo, nullptr);

    EXPECT_EQ(next(*demo), 1);
    EXPECT_EQ(core::getTick(), 0u);
    EXPECT_EQ(next(*demo), 2); // the first timed block sets the clock
    EXPECT_EQ(core::getTick(), 200u);
    // Block 3 is due at 300 and the clock stands at 200. A gap of 100 is small enough to wait for,
    // so the reader gives an empty packet and leaves the clock alone.
    EXPECT_EQ(next(*demo), 0);
    EXPECT_EQ(core::getTick(), 200u);
    core::setTick(300);
    EXPECT_EQ(next(*demo), 3);
    // From 300 to 451 the gap is 151, so the reader does not wait but moves the clock to the block
    // and delivers it in the same call.
    EXPECT_EQ(next(*demo), 4);
    EXPECT_EQ(core::getTick(), 451u);
}

TEST_F(DemoPlaybackTest, RenderStartsOnceTheInitialStateIsPlayed)
{
    std::vector<std::uint8_t> bytes = demoHeader();
    putBlock(bytes, -1, payload(1));
    // The marker takes the place of a tick and is followed by a value instead of a size, with no
    // payload after it. It separates the initial state from what follows.
    putInt(bytes, Demo::kTickMarker);
    putInt(bytes, 0);
    putBlock(bytes, -1, payload(2));
    putBlock(bytes, 10, {});
    Demo* demo = play(bytes, DMRender);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(next(*demo), 1);
    // The marker has not been read yet, so rendering may not start.
    EXPECT_FALSE(demo->takeRenderStart());
    EXPECT_EQ(next(*demo), 2);
    // Reading packet 2 passed the marker, which raises the flag. Taking it also clears it, so the
    // second call gives false and a caller starts rendering once.
    EXPECT_TRUE(demo->takeRenderStart());
    EXPECT_FALSE(demo->takeRenderStart());
    EXPECT_TRUE(demo->isRendering());
    EXPECT_FALSE(controller.isInteractive());

    // Rendering steps the program clock by 1/renderfps per frame.
    const double before = core::g_system->getTime();
    EXPECT_TRUE(controller.applyFrameRateLimit());
    // The settings leave the render rate at its default of 30 frames per second, so one call moves
    // the time by about 0.0333 seconds.
    EXPECT_NEAR(core::g_system->getTime() - before, 1.0 / 30.0, 1e-6);
}

TEST_F(DemoPlaybackTest, BadFilesEndPlaybackWithAMessage)
{
    std::vector<std::uint8_t> good = demoHeader();
    // A fixed seed gives the same bytes on each run. Noise hardly compresses, so the 40 packets of
    // 200 bytes stay about 8000 bytes long and damage in the middle hits packet data.
    std::uint32_t noise = 12345;
    for (int i = 0; i < 40; ++i) {
        std::vector<std::uint8_t> bytes(200);
        for (std::uint8_t& b : bytes) {
            noise = noise * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(noise >> 16);
        }
        // First bytes run from 1 to 40 and are never 0, because the reading loop below stops at
        // the first result that is not positive.
        bytes[0] = static_cast<std::uint8_t>(i + 1);
        putBlock(good, -1, bytes);
    }
    putBlock(good, 10, {});
    ASSERT_TRUE(deflateWithPython(good, env.path("good.z")));
    std::ifstream in(env.path("good.z"), std::ios::binary);
    // The compressed bytes are read back so that the damage can be done to the zlib stream itself
    // and not to the demo data inside it.
    const std::vector<std::uint8_t> compressed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<std::uint8_t> oversized = demoHeader();
    putBlock(oversized, -1, payload(1));
    putInt(oversized, -1);
    putInt(oversized, Demo::kBufferCapacity + 1);
    // Only 64 bytes follow a claimed size of 262145, one above the capacity. The message names
    // that size, so it has to be checked before the payload is read.
    oversized.resize(oversized.size() + 64);

    std::vector<std::uint8_t> negative = demoHeader();
    putBlock(negative, -1, payload(1));
    putInt(negative, -1);
    putInt(negative, -7);

    // A marker's value is held to the same limit as a block's size.
    std::vector<std::uint8_t> hugeMarker = demoHeader();
    putBlock(hugeMarker, -1, payload(1));
    putInt(hugeMarker, Demo::kTickMarker);
    putInt(hugeMarker, Demo::kBufferCapacity + 1);
    putBlock(hugeMarker, -1, payload(2));
    putBlock(hugeMarker, 10, {});

    struct Case {
        const char* what;
        std::vector<std::uint8_t> zlibBytes; // written as they are
        const char* message;
    };
    std::vector<std::uint8_t> cut(compressed.begin(), compressed.begin() + static_cast<long>(compressed.size() / 2));
    std::vector<std::uint8_t> corrupt = compressed;
    // Flips eight bytes a third of the way in. The start of the stream stays intact, so the file
    // still opens and the header can be read.
    for (std::size_t i = compressed.size() / 3; i < compressed.size() / 3 + 8; ++i)
        corrupt[i] ^= 0xff;
    const Case cases[] = {
        {"cut off", cut, "is damaged or cut off"},
        {"corrupt", corrupt, "is damaged or cut off"},
    };
    for (const Case& c : cases) {
        const std::string path = env.path("bad.qv7300demo");
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.zlibBytes.data()), static_cast<std::streamsize>(c.zlibBytes.size()));
        DemoSettings settings;
        settings.m_demoFile = "bad.qv7300demo";
        const std::size_t before = countOf(env.consoleText(), c.message);
        // Opening succeeds for both files, since the damage lies behind the header and shows only
        // while packets are read.
        ASSERT_TRUE(controller.playFromSettings(client, settings)) << c.what;
        Demo* demo = controller.getDemo();
        int packets = 0;
        while (next(*demo) > 0)
            ++packets;
        // Half a stream cannot hold all 40 packets. The corrupt file gets no such limit, because
        // flipped bytes can still decode and be noticed only at the checksum that ends a zlib
        // stream.
        if (std::string(c.what) == "cut off") {
            EXPECT_LT(packets, 40);
        }
        EXPECT_TRUE(demo->hasEnded()) << c.what;
        // Reading on after the end must keep giving -1 and must not print the message again, which
        // the count below would show.
        EXPECT_EQ(next(*demo), -1) << c.what;
        // Each case reports for itself: the line of the case before does not count.
        EXPECT_EQ(countOf(env.consoleText(), c.message), before + 1) << c.what;
    }

    for (const auto& [bytes, message] : {std::pair{oversized, "holds a block of 262145 bytes"},
                                          std::pair{negative, "holds a damaged block"},
                                          std::pair{hugeMarker, "holds a block of 262145 bytes"}}) {
        const std::size_t before = countOf(env.consoleText(), message);
        Demo* demo = play(bytes);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(next(*demo), 1);
        // In the marker case this also proves that the valid block 2 behind the bad value is not
        // delivered. The second call checks that the end is lasting and reported once.
        EXPECT_EQ(next(*demo), -1);
        EXPECT_EQ(next(*demo), -1);
        EXPECT_EQ(countOf(env.consoleText(), message), before + 1) << message;
    }
}

// The end record is the end of the demo wherever the compressed file's
// trailer falls: here it starts in the next 4096-byte piece the reader takes.
TEST_F(DemoPlaybackTest, EndRecordEndsThePlaybackWhenTheTrailerStartsInTheNextPiece)
{
    constexpr std::size_t kPiece = 4096;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> compressed;
    std::uint32_t noise = 99;
    // Looks for a payload size whose compressed form ends just past the piece. Noise grows almost
    // byte for byte when compressed, so a length in the narrow window turns up within the range;
    // the loop stops at the first hit.
    for (std::size_t size = 3800; size < 4400 && compressed.empty(); ++size) {
        std::vector<std::uint8_t> data(size);
        for (std::uint8_t& b : data) {
            noise = noise * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(noise >> 16);
        }
        // Gives the packet a known first byte, which next returns below.
        data[0] = 7;
        bytes = demoHeader();
        putBlock(bytes, -1, data);
        putBlock(bytes, 500, {}); // the end record
        // length goes in as the room available and comes back as the bytes used, which is why out
        // is cut down to it before it is kept.
        uLongf length = compressBound(static_cast<uLong>(bytes.size()));
        std::vector<std::uint8_t> out(length);
        ASSERT_EQ(compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 3), Z_OK);
        // The four trailer bytes begin at or after the piece's end; the
        // data before them is in the first piece.
        if (length > kPiece && length <= kPiece + 4) {
            out.resize(length);
            compressed = out;
        }
    }
    ASSERT_FALSE(compressed.empty());
    std::ofstream(env.path("edge.qv7300demo"), std::ios::binary)
        .write(reinterpret_cast<const char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));

    // The end record carries tick 500. Were it treated as a timed block, the clock would jump
    // there from 20, so the last check tells the two apart.
    core::setTick(20);
    DemoSettings settings;
    settings.m_demoFile = "edge.qv7300demo";
    ASSERT_TRUE(controller.playFromSettings(client, settings));
    Demo* demo = controller.getDemo();
    EXPECT_EQ(next(*demo), 7);
    EXPECT_EQ(next(*demo), -1); // no empty packet for the end record
    EXPECT_TRUE(demo->hasEnded());
    EXPECT_EQ(core::getTick(), 20u); // and the clock stays
}

TEST_F(DemoPlaybackTest, UnreadableHeadersRefuseTheDemo)
{
    std::vector<std::uint8_t> huge;
    putInt(huge, 25);
    putInt(huge, 0);
    putInt(huge, 0x7fffffff); // a server name of 2 GiB
    // Sixteen bytes are nowhere near the claimed length, so the reader has to refuse the header
    // and not try to fill such a string.
    huge.resize(huge.size() + 16);
    std::vector<std::uint8_t> shortHeader = demoHeader();
    shortHeader.resize(shortHeader.size() - 2);
    for (const auto& bytes : {huge, shortHeader}) {
        // A new capture for each file keeps the message of the first from satisfying the check for
        // the second.
        LogCapture log;
        EXPECT_EQ(play(bytes), nullptr);
        EXPECT_EQ(controller.getDemo(), nullptr);
        EXPECT_NE(log.text().find("has no valid header"), std::string::npos);
    }
    // A missing file fails without a message.
    DemoSettings settings;
    settings.m_demoFile = "missing.qv7300demo";
    EXPECT_FALSE(controller.playFromSettings(client, settings));
}

TEST_F(DemoPlaybackTest, TimeDemoMeasuresCountedFramesOnly)
{
    std::vector<std::uint8_t> bytes = demoHeader();
    putBlock(bytes, 10, {});
    ASSERT_TRUE(deflateWithPython(bytes, env.path("time.qv7300demo")));
    DemoSettings settings;
    settings.m_demoFile = "time.qv7300demo";
    settings.m_timeDemo = true;
    // Time moves only through advanceSeconds, which makes the frame times below exact enough to
    // compare as text.
    platform::ManualClock clock;

    // Never counted: nothing is measured.
    ASSERT_TRUE(controller.playFromSettings(client, settings));
    EXPECT_FALSE(controller.isInteractive());
    for (int frame = 0; frame < 20; ++frame) {
        controller.update(nullptr);
        clock.advanceSeconds(0.01);
        EXPECT_FALSE(controller.endFrame(false));
    }
    // The quit closes the demo and writes the frame time file, which holds just its heading
    // because no event started the count.
    EXPECT_TRUE(controller.endFrame(true));
    EXPECT_EQ(controller.getDemo(), nullptr);
    std::ifstream csv(env.path("timedemo_frametimes.csv"));
    std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "frameId;frameTime;frameRate;\n");

    // Counted after channel 2, event 8: the first ten counted frames are
    // skipped, then every frame is measured.
    ASSERT_TRUE(controller.playFromSettings(client, settings));
    controller.handleEvent(2, 8, nullptr, nullptr);
    const double times[] = {0.02, 0.05, 0.01};
    for (int frame = 0; frame < 13; ++frame) {
        controller.update(nullptr);
        // The ten skipped frames last 0.5 seconds each. If even one were measured, the total would
        // be far from 0.08.
        clock.advanceSeconds(frame < 10 ? 0.5 : times[frame - 10]);
        if (frame < 12) {
            EXPECT_FALSE(controller.endFrame(false));
        }
    }
    // The thirteenth frame ends with the quit and is still measured: its 0.01 seconds appear as
    // frame 2 in both files.
    EXPECT_TRUE(controller.endFrame(true));
    const std::string rule(78, '-');
    std::ifstream reportFile(env.path("timedemo_report.txt"));
    const std::string report((std::istreambuf_iterator<char>(reportFile)), std::istreambuf_iterator<char>());
    // The measured frames sum to 0.02 + 0.05 + 0.01 = 0.08 seconds, so the rate is 3 / 0.08 = 37.5
    // and the average 0.08 / 3 = 0.0266667. Frame numbers count from 0 after the skipped ones.
    EXPECT_EQ(report, "\n" + rule + "\nT I M E D E M O - R E P O R T\n" + rule +
                          "\nDemo: time.qv7300demo\nCamera: \nTarget Frame Rate: 30\nResolution: 400x300\n"
                          "Field of View: 90\n-\nTotal Frame Time: 0.08 seconds\nNumber of Frames: 3\n"
                          "Average Frame Rate: 37.5\nAverage Frame Time: 0.0266667\n"
                          "Shortest Frame Time: 0.01 (frame #2)\nLongest Frame Time: 0.05 (frame #1)\n" +
                          rule + "\n");
    std::ifstream csv2(env.path("timedemo_frametimes.csv"));
    text.assign((std::istreambuf_iterator<char>(csv2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "frameId;frameTime;frameRate;\n0;0.02;50\n1;0.05;20\n2;0.01;100\n");
}

} // namespace
} // namespace game::test
