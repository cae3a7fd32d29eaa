// Automatic recording of rounds and the upload hook, with hooks that are
// small shell scripts.

#include "DemoTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Demo/Demo.h"
#include "Game/GameServer/AutoRecorder/AutoRecorder.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace game::test {
namespace {

// Answers what the recorder asks of its host and keeps the demo it is given, so that a test can
// add packets between the start and the stop. Stops and announcements are kept for the checks.
class StandInServer final : public IAutoRecorderHost {
public:
    void startDemoRecording(Demo& demo) override
    {
        target = &demo;
        // Packet lengths are set in bits: 32 for these 4 bytes. This packet and the marker become
        // the first two blocks of a recorded demo.
        std::uint8_t bytes[4] = {1, 2, 3, 4};
        net::BitStream packet(bytes, 4);
        packet.setLength(32);
        demo.writePacket(Demo::kTickAtOnce, packet);
        demo.writeMarker(0);
    }
    void stopDemoRecording() override
    {
        // With target cleared, playRound() cannot write into a demo that is no longer being
        // recorded.
        target = nullptr;
        ++stops;
    }
    std::string getServerName() override { return "auto"; }
    std::string getMapName() override { return mapName; }
    std::string getGameModeName() override { return "gpm_cq"; }
    bool hasLocalPlayer() override { return false; }
    int getRoundState() override { return roundState; }
    bool getAutoRecord() override { return autoRecord; }
    std::string getAutoDemoHook() override { return hook; }
    void announceDemo(const std::string& fileName, const std::string& map) override
    {
        // File name and map are joined by "@", so one comparison checks both.
        announced.push_back(fileName + "@" + map);
    }

    Demo* target = nullptr;
    int stops = 0;
    // Recording starts in state 3; a test sets 2 to see it refused.
    int roundState = 3;
    bool autoRecord = true;
    std::string hook;
    std::string mapName = "dalian_plant";
    std::vector<std::string> announced;
};

class AutoRecorderTest : public ::testing::Test {
protected:
    std::string writeHook(const std::string& name, const std::string& body)
    {
        const std::string path = env.path(name);
        env.write(name, "#!/bin/sh\n" + body);
        // The hook is started as a program of its own, so the script needs the execute permission
        // besides its "#!/bin/sh" line.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string read(const std::string& name)
    {
        // A file that does not exist reads as empty text, which lets a poll wait for output a hook
        // has yet to write.
        std::ifstream in(env.path(name));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // One round: start, a few packets, the end of the round.
    void playRound(AutoRecorder& recorder)
    {
        recorder.start();
        // target is null when start() refused to record; the end of the round is reported all the
        // same.
        if (server.target) {
            std::uint8_t bytes[2] = {9, 9};
            net::BitStream packet(bytes, 2);
            packet.setLength(16);
            server.target->writePacket(static_cast<int>(core::getTick()), packet);
        }
        const std::int32_t endGame = 2;
        // The handler takes a pointer to non-const data, but endGame is const, so nothing may be
        // written through it.
        recorder.handleEvent(0, 1, nullptr, const_cast<std::int32_t*>(&endGame));
    }
    // Polls once per frame until the condition holds (bounded).
    template <class F>
    bool pollUntil(AutoRecorder& recorder, F condition)
    {
        // The bound is 500 pauses of 20 ms, about 10 seconds. The condition is tested right after
        // the poll, so a result delivered by that poll is seen in the same pass.
        for (int frame = 0; frame < 500; ++frame) {
            recorder.pollUploadResult();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static bool processGone(const std::string& pidText)
    {
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        for (int i = 0; i < 200; ++i) {
            // Signal 0 delivers nothing and just checks that the process exists; ESRCH means it
            // does not. An ended process that nobody has waited for still exists, so it must have
            // been reaped, too.
            if (::kill(pid, 0) != 0 && errno == ESRCH)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Members are destroyed in reverse order, so the environment outlasts the controller and the
    // server. The recorders are locals of the tests and go before all three.
    DemoEnvironment env;
    DemoController controller;
    StandInServer server;
};

TEST_F(AutoRecorderTest, RecordsEachRoundIntoTheModFolder)
{
    AutoRecorder recorder(server, controller);
    EXPECT_EQ(recorder.getUploadState(), DemoUploadThread::kStateStopped);
    const std::string name = recorder.makeFileName();
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(name.rfind(env.folder() + "/demos/auto_", 0), 0u) << name;
    // "/demos/auto_" has 12 characters; cutting it off with the folder leaves the time stamp and
    // the extension.
    const std::string stamp = name.substr(env.folder().size() + 12);
    EXPECT_EQ(stamp.size(), 19u + 11u) << stamp; // 2006_10_18_13_22_11.qv7300demo
    // The first character that is neither digit nor underscore must be the dot at position 19,
    // right after the stamp.
    EXPECT_EQ(stamp.find_first_not_of("0123456789_"), 19u) << stamp;

    LogCapture log;
    playRound(recorder);
    // The end-of-round event stopped the recording; finish() has not been called yet.
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(server.stops, 1);
    // Restarting after the end of the round finishes again: nothing happens.
    recorder.finish();
    EXPECT_EQ(server.stops, 1);
    // No hook is set in this test, so the finished file is not handed on.
    EXPECT_EQ(log.text().find("Uploading"), std::string::npos);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(env.path("demos")))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::uint8_t> bytes;
    // The demo file is compressed and has to be unpacked before its blocks can be parsed.
    ASSERT_TRUE(inflateWithPython(files[0].string(), bytes));
    const ParsedDemo demo = parseDemo(bytes);
    ASSERT_TRUE(demo.complete);
    EXPECT_EQ(demo.mapName, "dalian_plant");
    ASSERT_EQ(demo.blocks.size(), 4u); // the initial packet, the marker, a packet, the end
    EXPECT_EQ(demo.blocks.back().size, 0);
}

TEST_F(AutoRecorderTest, StartsOnlyInARunningRoundWithAutoRecordOn)
{
    AutoRecorder recorder(server, controller);
    // One condition is off at a time: first the setting with the round running, then the round
    // state with the setting on.
    server.autoRecord = false;
    recorder.start();
    server.autoRecord = true;
    server.roundState = 2;
    recorder.start();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(controller.getDemo(), nullptr);

    // A recording the operator runs is not the recorder's: it stays.
    server.roundState = 3;
    PacketSource operatorSource;
    ASSERT_TRUE(controller.startRecording(operatorSource, "operator"));
    recorder.start();
    EXPECT_FALSE(recorder.isRecording());
    recorder.finish();
    EXPECT_EQ(operatorSource.stopped, 0);
    EXPECT_NE(controller.getDemo(), nullptr);
    // operatorSource is a local and the controller outlives it, so the recording must end before
    // the test returns.
    controller.stopRecording();
}

TEST_F(AutoRecorderTest, ATakenFileNameGetsANumber)
{
    AutoRecorder recorder(server, controller);
    // Names change with the second, so an attempt counts just when one second covers all its
    // steps; otherwise the next of the five tries begins.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string name = recorder.makeFileName();
        env.write(name.substr(env.folder().size() + 1), "taken");
        recorder.start();
        const std::string current = recorder.getCurrentFile();
        recorder.finish();
        // makeFileName() still gives the plain name although that file exists: the number is added
        // when the recording starts.
        if (recorder.makeFileName() != name)
            continue; // the clock turned a second meanwhile
        // ".qv7300demo" has 11 characters. Taking them off lets "_2" go between the stamp and the
        // extension.
        ASSERT_EQ(current, name.substr(0, name.size() - 11) + "_2.qv7300demo");
        EXPECT_EQ(read(name.substr(env.folder().size() + 1)), "taken");
        return;
    }
    FAIL() << "the clock never stood still for a second";
}

TEST_F(AutoRecorderTest, HookGetsTheFileAndItsAnswerDecides)
{
    struct Case {
        int exitCode;
        bool announced;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        server.announced.clear();
        // The script writes its argument count, a bar and its first argument, then ends with the
        // exit code of the case. One argument thus reads as "1|" and the path.
        server.hook = writeHook("hook.sh", "printf '%s|%s' \"$#\" \"$1\" > \"" + env.path("args.txt") +
                                               "\"\nexit " + std::to_string(c.exitCode) + "\n");
        LogCapture log;
        {
            AutoRecorder recorder(server, controller);
            playRound(recorder);
            ASSERT_NE(log.text().find("Uploading demo file " + env.folder() + "/demos/auto_"), std::string::npos);
            // Waits for either outcome, so a wrong one fails in the checks below and does not run
            // into the time limit.
            ASSERT_TRUE(pollUntil(recorder, [&] {
                return !server.announced.empty() || log.text().find("Demo upload failed") != std::string::npos;
            }));
        }
        const std::string args = read("args.txt");
        ASSERT_EQ(args.substr(0, 2), "1|") << "the file is the hook's only argument";
        const std::string file = args.substr(2);
        EXPECT_TRUE(fs::exists(file)) << file;
        if (c.announced) {
            ASSERT_EQ(server.announced.size(), 1u);
            // The announcement has the bare file name, while the hook was given the whole path.
            EXPECT_EQ(server.announced[0], fs::path(file).filename().string() + "@dalian_plant");
            EXPECT_EQ(log.text().find("Demo upload failed"), std::string::npos);
        } else {
            EXPECT_TRUE(server.announced.empty());
            EXPECT_NE(log.text().find("Demo upload failed. Check 'rotate_demo_err.txt' for more info."),
                      std::string::npos);
        }
        // The second case may fall into the same second; a file left here would then take its
        // name.
        fs::remove_all(env.path("demos"));
    }

    // A hook that cannot be started fails the same way.
    server.hook = env.path("no-such-hook");
    LogCapture log;
    AutoRecorder recorder(server, controller);
    playRound(recorder);
    ASSERT_TRUE(pollUntil(recorder, [&] { return log.text().find("Demo upload failed") != std::string::npos; }));
    EXPECT_TRUE(server.announced.empty());
}

TEST_F(AutoRecorderTest, BusyHookSkipsTheNextFileAndOnlyTheFirstIsAnnounced)
{
    const std::string release = env.path("release");
    // The hook runs until the release file appears, so the test decides how long it stays busy.
    server.hook = writeHook("slow.sh", "while [ ! -e \"" + release + "\" ]; do sleep 0.02; done\nexit 0\n");
    LogCapture log;
    AutoRecorder recorder(server, controller);
    playRound(recorder);
    ASSERT_TRUE(pollUntil(recorder, [&] { return recorder.getUploadState() == DemoUploadThread::kStateRunning; }));
    const std::string first = log.text();
    // A different map in the second round shows later which of the two files was announced.
    server.mapName = "other_map";
    playRound(recorder);
    const std::string text = log.text();
    EXPECT_NE(text.find("cannot call auto-recording hook for " + env.folder() + "/demos/auto_"), std::string::npos);
    EXPECT_NE(text.find(", last file (" + env.folder() + "/demos/auto_"), std::string::npos);
    EXPECT_NE(text.find(") is still processing"), std::string::npos);

    // The hook looks for the file's existence alone, so empty content is enough to let it end.
    env.write("release", "");
    ASSERT_TRUE(pollUntil(recorder, [&] { return !server.announced.empty(); }));
    ASSERT_EQ(server.announced.size(), 1u);
    // The map is the one of the first round although the server has moved on to another: it is
    // kept with the upload and not asked for at the announcement.
    EXPECT_NE(server.announced[0].find("@dalian_plant"), std::string::npos);
}

TEST_F(AutoRecorderTest, ShutdownKillsARunningHookAndItsChildren)
{
    // The shell writes its own process id, starts a background sleep, writes that one's id and
    // waits. The second file therefore exists only after the first was written.
    server.hook = writeHook("sleepy.sh", "echo $$ > \"" + env.path("pid") + "\"\nsleep 30 &\necho $! > \"" +
                                             env.path("child") + "\"\nwait\n");
    auto recorder = std::make_unique<AutoRecorder>(server, controller);
    playRound(*recorder);
    // Waiting for the child's id makes sure both processes run before the recorder is destroyed.
    ASSERT_TRUE(pollUntil(*recorder, [&] { return !read("child").empty(); }));
    const std::string demoFiles = env.path("demos");
    recorder.reset(); // returns although the hook would sleep for 30 s
    EXPECT_TRUE(processGone(read("pid")));
    // The sleep is a process of its own and would live on if just the shell were killed.
    EXPECT_TRUE(processGone(read("child")));
    // A hook killed at shutdown does not count as a successful upload.
    EXPECT_TRUE(server.announced.empty());
    EXPECT_FALSE(fs::is_empty(demoFiles)); // the demo itself is complete and kept
}

TEST(DemoDownloadAddress, FillsTheFirstPlaceholderOrAppends)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://demos.example/{file}", "http://demos.example/a.qv7300demo"},
        {"http://x/{file}?f={file}", "http://x/a.qv7300demo?f={file}"},
        {"http://demos.example/get?name=", "http://demos.example/get?name=a.qv7300demo"},
        {"", "a.qv7300demo"},
    };
    // The name replaces the first placeholder and leaves a second one as it is; without a
    // placeholder it goes at the end.
    for (const auto& [url, address] : cases)
        EXPECT_EQ(demoDownloadAddress(url, "a.qv7300demo"), address) << url;
}

} // namespace
} // namespace game::test
