#pragma once
// What the demo tests share: a temporary folder served by a real file
// manager, the main console with the demo commands registered, a program
// clock, a settings repository, and a stand-in game server that produces
// the packets of a recording.

#include "Game/Demo/DemoConsole.h"
#include "Game/Demo/DemoController.h"
#include "Game/Demo/DemoHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {
class SettingsRepository;
}
namespace io {
class ConsoleMethodList;
class IFileManager;
} // namespace io

namespace game::test {

// One block of an inflated demo file.
struct Block {
    std::int32_t tick = 0;
    std::int32_t size = 0;
    std::vector<std::uint8_t> payload;
};

struct ParsedDemo {
    std::int32_t version = 0;
    std::int32_t creationTime = 0;
    std::string serverName;
    std::string mapName;
    std::string gameMode;
    std::vector<Block> blocks;
    // Bytes left over after the last block (0 for a well-formed file).
    std::size_t trailing = 0;
    bool complete = false; // the header and every block were whole
};

// The uncompressed bytes of a zlib file, inflated by Python's zlib (which
// refuses anything but one complete zlib stream). False when it refused.
bool inflateWithPython(const std::string& path, std::vector<std::uint8_t>& out);
// Writes bytes as one zlib stream (level 3) with Python's zlib.
bool deflateWithPython(const std::vector<std::uint8_t>& bytes, const std::string& path);
ParsedDemo parseDemo(const std::vector<std::uint8_t>& bytes);

// Little-endian builders for hand-made demo files.
void putInt(std::vector<std::uint8_t>& out, std::int32_t value);
void putText(std::vector<std::uint8_t>& out, const std::string& text);
std::vector<std::uint8_t> demoHeader(const std::string& server = "S", const std::string& map = "M",
                                     const std::string& mode = "G");
void putBlock(std::vector<std::uint8_t>& out, std::int32_t tick, const std::vector<std::uint8_t>& payload);

// The game server's demo connection as a test drives it: the initial state
// (two packets with tick -1, one with the current tick), the marker, then
// one packet per send.
// The application as the demo console commands see it.
class StandInApplication final : public IDemoConsoleApplication {
public:
    DemoController* getDemoController() override { return &controller; }
    int getLockFps() override { return lockFps; }
    void setLockFps(int fps) override { lockFps = fps; }
    void stopGame() override { ++gameStops; }

    DemoController controller;
    int lockFps = 60;
    int gameStops = 0;
};

class PacketSource final : public IDemoRecordingSource {
public:
    void startDemoRecording(Demo& demo) override;
    void stopDemoRecording() override;
    std::string getServerName() override { return "Test Server"; }
    std::string getMapName() override { return mapName; }
    std::string getGameModeName() override { return "gpm_cq"; }
    bool hasLocalPlayer() override { return false; }

    // The send step: one packet stamped with the current tick.
    void send(std::uint32_t tick);
    // The payload of packet number n (n bits long, so some end mid-byte).
    static std::vector<std::uint8_t> packetBytes(int n, std::uint32_t& bits);

    Demo* target = nullptr;
    std::string mapName = "kubra_dam";
    int started = 0;
    int stopped = 0;
    int packets = 0;
};

class StandInClient final : public IDemoPlaybackClient {
public:
    bool startPlayback(Demo& demo) override
    {
        played = &demo;
        return true;
    }
    void restartDemo() override { ++restarts; }
    void togglePlayerDemo(bool) override {}
    void toggleCameraDemo() override {}
    void toggleDemoPauseOrPlay() override {}
    void setTimeScale(int percent) override { timeScale = percent; }

    Demo* played = nullptr;
    int restarts = 0;
    int timeScale = -1;
};

// The environment: folder() is the mod folder, searched first and written
// into; the console object commands of the game module are registered.
class DemoEnvironment {
public:
    DemoEnvironment();
    ~DemoEnvironment();
    DemoEnvironment(const DemoEnvironment&) = delete;
    DemoEnvironment& operator=(const DemoEnvironment&) = delete;

    const std::string& folder() const { return m_folder; }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    bool exists(const std::string& name) const;
    void write(const std::string& name, const std::string& text) const;
    // Runs a line as typed at the server console; the result text, or
    // "error: " + message.
    std::string typed(const std::string& line);
    // Everything printed to the console so far, one line each.
    std::string consoleText() const;

    core::SettingsRepository* repository = nullptr;

private:
    std::string m_folder;
    io::IFileManager* m_files = nullptr;
    io::ConsoleMethodList* m_gameCommands = nullptr;
    io::ConsoleMethodList* m_rendererCommands = nullptr;
};

// Collects Info and Log reports while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;
};

} // namespace game::test
