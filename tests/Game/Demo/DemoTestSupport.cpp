/*
 * Writes demo files byte by byte, reads them back into a ParsedDemo, and gives the tests the
 * global services that demo code reaches through pointers. The put functions and parseDemo share
 * one little-endian layout, so a change to one side needs the same change on the other.
 * PacketSource feeds numbered packets with predictable bytes to a Demo while a recording runs.
 * DemoEnvironment installs the system, settings, file manager and console globals in its
 * constructor and takes them down in its destructor, so two of them must not be alive at once.
 */
#include "DemoTestSupport.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/Demo/Demo.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/FileManager.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/Network/BitStream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace game::test {

namespace {

const char* const kPython = "/usr/bin/python3";

// Python's zlib, strict about what it inflates: one complete zlib stream.
bool runZlib(const char* mode, const std::string& in, const std::string& out)
{
    // The paths go to the shell in single quotes, so they may hold spaces but not a single quote.
    const std::string command = std::string(kPython) + " '" QV_SOURCE_ROOT "/tests/IO/Network/zlib_tool.py' " + mode +
                                " '" + in + "' '" + out + "'";
    // Zero means the shell ran and the script exited with 0; a missing interpreter counts as a
    // failure too.
    return std::system(command.c_str()) == 0;
}

std::int32_t getInt(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Built unsigned from the highest byte down: 19 00 00 00 (hex) gives 25. There is no bounds
    // check here, so callers make sure of four bytes first.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}

// The callback is registered with a null user pointer, so the text has to be global. All
// LogCapture objects share it, and creating one wipes what an earlier one collected.
std::mutex g_logLock;
std::string g_log;

void collect(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
             const std::string&, void*)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log += text + "\n";
}

} // namespace

bool inflateWithPython(const std::string& path, std::vector<std::uint8_t>& out)
{
    const std::string target = path + ".raw";
    // On a refusal out keeps its former contents.
    if (!runZlib("decompress", path, target))
        return false;
    std::ifstream in(target, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(target);
    return true;
}

bool deflateWithPython(const std::vector<std::uint8_t>& bytes, const std::string& path)
{
    const std::string source = path + ".raw";
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the file.
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    const bool ok = runZlib("compress", source, path);
    fs::remove(source);
    return ok;
}

// Stops at the first length that does not fit and returns what was read so far, with complete
// still false and trailing still 0.
ParsedDemo parseDemo(const std::vector<std::uint8_t>& bytes)
{
    ParsedDemo demo;
    std::size_t at = 0;
    auto need = [&](std::size_t n) { return at + n <= bytes.size(); };
    auto text = [&](std::string& out) {
        if (!need(4))
            return false;
        const std::int32_t n = getInt(bytes, at);
        at += 4;
        // The sign is tested before the cast: -1 would turn into a huge size_t and the sum in need
        // could wrap round to a small one.
        if (n < 0 || !need(static_cast<std::size_t>(n)))
            return false;
        out.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + n);
        at += static_cast<std::size_t>(n);
        return true;
    };
    if (!need(8))
        return demo;
    demo.version = getInt(bytes, 0);
    demo.creationTime = getInt(bytes, 4);
    at = 8;
    if (!text(demo.serverName) || !text(demo.mapName) || !text(demo.gameMode))
        return demo;
    while (need(8)) {
        Block b;
        b.tick = getInt(bytes, at);
        b.size = getInt(bytes, at + 4);
        at += 8;
        // A marker is eight bytes whatever its size field says, so nothing is skipped for it. A
        // size of zero or less likewise leaves the payload empty.
        if (b.tick != Demo::kTickMarker && b.size > 0) {
            if (!need(static_cast<std::size_t>(b.size)))
                return demo;
            b.payload.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + b.size);
            at += static_cast<std::size_t>(b.size);
        }
        demo.blocks.push_back(b);
    }
    // Fewer than 8 bytes are left here, so trailing is 0 to 7. complete is set even when it is not
    // 0; a test for a well-formed file checks both.
    demo.trailing = bytes.size() - at;
    demo.complete = true;
    return demo;
}

void putInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putText(std::vector<std::uint8_t>& out, const std::string& text)
{
    putInt(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> demoHeader(const std::string& server, const std::string& map, const std::string& mode)
{
    std::vector<std::uint8_t> out;
    // Same order as parseDemo reads: version, creation time, then the three length-prefixed texts.
    putInt(out, 25);
    putInt(out, 1160000000);
    putText(out, server);
    putText(out, map);
    putText(out, mode);
    return out;
}

// Give a marker tick an empty payload, since parseDemo would take any bytes after it for the next
// block.
void putBlock(std::vector<std::uint8_t>& out, std::int32_t tick, const std::vector<std::uint8_t>& payload)
{
    putInt(out, tick);
    putInt(out, static_cast<std::int32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// --- PacketSource -------------------------------------------------------------------

std::vector<std::uint8_t> PacketSource::packetBytes(int n, std::uint32_t& bits)
{
    // Packet 0 has 13 bits in 2 bytes, packet 1 has 20 bits in 3. Steps of 7 bits move the end
    // through every position within a byte over eight packets.
    bits = static_cast<std::uint32_t>(13 + 7 * n);
    std::vector<std::uint8_t> bytes((bits + 7) / 8);
    // The pattern depends on both packet number and byte position (packet 0 starts 5a 5b, packet 1
    // starts 45), so swapped or shifted packets show up in a comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0x5a ^ (n * 31 + static_cast<int>(i)));
    // Bits past the packet's end are set, as in a reused send buffer: the
    // demo must not record them.
    return bytes;
}

void PacketSource::startDemoRecording(Demo& demo)
{
    ++started;
    target = &demo;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits = 0;
        // The packet count runs on across sends and recordings. After a first start the next send
        // is packet 3, and a second recording does not begin again at 0.
        std::vector<std::uint8_t> bytes = packetBytes(packets++, bits);
        net::BitStream packet(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // The stream was built over whole bytes; this cuts it to the exact bit count, 13 of 16 for
        // packet 0.
        packet.setLength(bits);
        demo.writePacket(i < 2 ? Demo::kTickAtOnce : 1000, packet);
    }
    demo.writeMarker(0);
}

void PacketSource::stopDemoRecording()
{
    ++stopped;
    target = nullptr;
}

void PacketSource::send(std::uint32_t tick)
{
    // Outside a recording nothing is written and no packet number is used up.
    if (!target)
        return;
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> bytes = packetBytes(packets++, bits);
    net::BitStream packet(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    packet.setLength(bits);
    target->writePacket(static_cast<int>(tick), packet);
}

// --- DemoEnvironment ----------------------------------------------------------------

DemoEnvironment::DemoEnvironment()
{
    static int counter = 0;
    // Process id plus counter keeps environments apart, both within one run and between test
    // programs running in parallel.
    const fs::path p =
        fs::temp_directory_path() / ("qv_demo_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(p);
    fs::create_directories(p);
    m_folder = p.string();

    core::g_system = new core::System();
    core::g_system->init();
    repository = new core::SettingsRepository();
    core::g_settingsRepository = repository;
    repository->setString("GSModDirectory", m_folder);

    m_files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
    auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
    m_files->setFileSystem(disk);
    // Gives up the local reference after the hand-over; disk must not be used below this line.
    disk->release();
    m_files->addSearchPath(m_folder);
    io::g_fileManager = m_files;

    // Has to come before the registrations, which go through g_consoleObjects.
    io::createConsoleSingletons();
    m_gameCommands = new io::ConsoleMethodList();
    m_rendererCommands = new io::ConsoleMethodList();
    addGameModuleCommands(*m_gameCommands);
    addRendererCommands(*m_rendererCommands);
    io::g_consoleObjects->registerMethods(*m_gameCommands);
    io::g_consoleObjects->registerMethods(*m_rendererCommands);
    // A static flag outlives each environment, so it is reset here to keep one test from affecting
    // the next.
    DemoController::s_countTimeDemoFrames = false;
}

DemoEnvironment::~DemoEnvironment()
{
    // Takes down in roughly the reverse order of the constructor. The command lists are
    // unregistered while the console singletons still exist, and deleted only after that.
    demoConsoleServices() = DemoConsoleServices();
    io::g_consoleObjects->unregisterMethods(*m_rendererCommands);
    io::g_consoleObjects->unregisterMethods(*m_gameCommands);
    delete m_rendererCommands;
    delete m_gameCommands;
    io::destroyConsoleSingletons();
    io::g_fileManager = nullptr;
    m_files->release();
    core::g_settingsRepository = nullptr;
    repository->release();
    core::g_system->release();
    core::g_system = nullptr;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_folder, ec);
}

bool DemoEnvironment::exists(const std::string& name) const
{
    return fs::exists(fs::path(m_folder) / name);
}

void DemoEnvironment::write(const std::string& name, const std::string& text) const
{
    const fs::path p = fs::path(m_folder) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string DemoEnvironment::typed(const std::string& line)
{
    // The cast is unchecked: the main console has to be an OldConsole.
    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    io::ConsoleAccessScope access(1, console);
    std::string result;
    const int code = console->handleCommand(line, result, 1);
    return code == io::CRError ? "error: " + result : result;
}

std::string DemoEnvironment::consoleText() const
{
    std::vector<std::string> lines;
    io::g_mainConsole->getVisibleLines(1000, lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// --- LogCapture ---------------------------------------------------------------------

LogCapture::LogCapture()
{
    {
        // The lock is released before the callbacks are installed, because collect takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(g_logLock);
        g_log.clear();
    }
    core::setDebugCallback(core::DLInfo, &collect, nullptr);
    core::setDebugCallback(core::DLLog, &collect, nullptr);
}

LogCapture::~LogCapture()
{
    // Clears the callbacks instead of restoring earlier ones. The collected text stays until the
    // next LogCapture starts.
    core::setDebugCallback(core::DLInfo, nullptr, nullptr);
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
}

std::string LogCapture::text() const
{
    std::lock_guard<std::mutex> guard(g_logLock);
    return g_log;
}

} // namespace game::test
