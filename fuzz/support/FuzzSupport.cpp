// What the fuzz targets share (see FuzzSupport.h).

#include "support/FuzzSupport.h"

#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "IO/File/FileManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/MemStream.h"
#include "IO/File/ZipArchive.h"
#include "IO/Network/CompressedStream.h"
#include "Platform/ThreadControl.h"

#include "../../tests/IO/File/DiskFileServices.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>

namespace fs = std::filesystem;

namespace fuzz {
namespace {

// Empty until the folder is made, which is how scratchFolder and removeScratch tell whether there
// is one.
std::string g_scratch;

void removeScratch()
{
    if (g_scratch.empty())
        return;
    // The error code overload reports a failed removal here instead of throwing out of an exit
    // handler.
    std::error_code ignored;
    fs::remove_all(g_scratch, ignored);
}

// Scratch folders of fuzzing processes that ended without running their exit
// handlers (libFuzzer's fork mode ends its workers that way).
void removeStaleScratch(const fs::path& parent)
{
    std::error_code error;
    // When the parent folder doesn't exist yet, the error code overload gives an empty iteration
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        // Parsing stops at the underscore, so "4711_98" gives 4711, and a name without a leading
        // number gives 0 and is skipped. The test for a positive number also matters to kill,
        // which takes 0 and negative values as process groups.
        const long pid = std::strtol(name.c_str(), nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves that
        // it's gone; a refusal for lack of permission means it lives, and its folder stays.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

const std::string& scratchFolder()
{
    if (g_scratch.empty()) {
        const fs::path parent = fs::temp_directory_path() / "qv_fuzz";
        removeStaleScratch(parent);
        // The time keeps the name distinct when the system reuses a process id whose old folder is
        // still there.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        const fs::path path =
            parent / (std::to_string(platform::currentProcessId()) + "_" + std::to_string(stamp));
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            fail(("cannot make the scratch folder " + path.string()).c_str());
        g_scratch = path.string() + "/";
        // Exit handlers don't run after abort, so the folder of a run ended by fail stays until a
        // later process clears it as stale.
        std::atexit(&removeScratch);
    }
    return g_scratch;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check after it also catches a late write error such as a
    // full disk. A failed open shows up there too.
    out.close();
    if (!out)
        fail(("cannot write " + path).c_str());
}

void writeFile(const std::string& path, const std::string& text)
{
    writeFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void startFileServices()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    iotest::startDiskFileServices(scratchFolder());
}

std::vector<std::uint8_t> deflate(const std::uint8_t* data, std::size_t size)
{
    io::IMemStream* memory = io::newMemStream();
    auto* writer = new net::CompressedStream(memory, net::CompressedStream::kModeWrite);
    // Empty input skips the write and relies on close alone to produce the stream. A size beyond
    // 32 bits is cut by the cast, no longer matches the count written, and ends in fail.
    bool ok = size == 0 || writer->write(data, static_cast<std::uint32_t>(size)) == size;
    // close stands first so that it runs even after a failed write.
    ok = writer->close() && ok;
    writer->release();
    if (!ok)
        fail("the compressed stream refused to compress an input");
    // Copied only after close has finished the stream, and before the memory stream that holds the
    // bytes is released.
    std::vector<std::uint8_t> out(memory->getData(), memory->getData() + memory->getSize());
    memory->release();
    return out;
}

std::uint8_t InputReader::byte()
{
    return m_position < m_size ? m_data[m_position++] : 0;
}

std::uint32_t InputReader::u32()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return value;
}

float InputReader::rawFloat()
{
    const std::uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The validity bits and the values are independent: a value may be set while its bit is clear, and
// the reverse. A count byte of 17 gives 0 entries, and when an action repeats, the last value
// stays.
io::PlayerInputFrame readInputRecord(InputReader& in)
{
    io::PlayerInputFrame record;
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i)
        mask |= std::uint64_t(in.byte()) << (8 * i);
    record.validMask = mask;
    const int count = in.byte() % 17;
    for (int i = 0; i < count; ++i) {
        const int action = in.byte() % 64;
        record.values[action] = in.rawFloat();
    }
    return record;
}

int InputReader::range(int low, int high)
{
    // Computed in 64 bits, so the full int range gives a span of 2^32 instead of overflowing.
    // range(-2, 3) has span 6, and a drawn 10 gives -2 + 10 % 6 = 2. low must not exceed high:
    // high + 1 would make the span 0 and the remainder undefined.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(u32() % span));
}

std::vector<std::uint8_t> InputReader::bytes(std::size_t n)
{
    // The subtraction in restSize needs m_position to stay within m_size; taking no more than the
    // rest keeps it so.
    const std::size_t take = std::min(n, restSize());
    std::vector<std::uint8_t> out(m_data + m_position, m_data + m_position + take);
    m_position += take;
    return out;
}

// Empty lines in the middle are kept but a final line feed adds none: "a\n\nb\n" gives "a", "" and
// "b". A carriage return stays part of its line.
std::vector<std::string> splitLines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
            start = i + 1;
        }
    }
    if (start < size)
        lines.emplace_back(reinterpret_cast<const char*>(data + start), size - start);
    return lines;
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
