#include "Core/Dumper.h"

#include "Core/DebugMessageTables.h"
#include "Core/SystemInfo.h"
#include "Platform/Clock.h"
#include "Platform/CrashGuard.h"
#include "Platform/ProcessInfo.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace core {

namespace {

// The kept lines live in a fixed ring that the crash handler reads without a
// lock. Writers (serialised by the debug-message lock) fill the slot after the
// newest and only then publish it by advancing the count; the ring has one
// slot more than a dump quotes, so the slot being written is never one the
// handler reads.
constexpr unsigned kRingSlots = Dumper::kKeptLines + 1;
char s_lines[kRingSlots][Dumper::kMaxLineLength + 1];
std::atomic<std::uint64_t> s_lineCount{0};

// The info text, published the same way between two buffers.
char s_info[2][Dumper::kMaxInfoLength + 1];
std::atomic<unsigned> s_infoIndex{0};

char s_crashDumpFileName[4096];

void copyBounded(char* out, const char* in, std::size_t inLength, std::size_t max)
{
    const std::size_t n = inLength < max ? inLength : max;
    std::memcpy(out, in, n);
    out[n] = 0;
}

// Formats like "%p" does here: "0x" and lower-case hex digits, "(nil)" for
// null. out must hold 19 bytes.
void formatAddress(const void* address, char* out)
{
    if (!address) {
        std::memcpy(out, "(nil)", 6);
        return;
    }
    static const char digits[] = "0123456789abcdef";
    char tmp[2 * sizeof(std::uintptr_t)];
    int n = 0;
    for (std::uintptr_t v = reinterpret_cast<std::uintptr_t>(address); v; v >>= 4)
        tmp[n++] = digits[v & 0xf];
    int k = 0;
    out[k++] = '0';
    out[k++] = 'x';
    while (n)
        out[k++] = tmp[--n];
    out[k] = 0;
}

// Emits the comment block in pieces; used by the crash handler and by
// commentText, so both give the same bytes. Signal-safe when put is.
template <class Put>
void writeComment(const void* address, Put&& put)
{
    char addressText[24];
    formatAddress(address, addressText);
    put("Quarrybound7300 MiniDump. Address: ");
    put(addressText);
    put(" (In Windbg type: .ecxr)\n");
    put(s_info[s_infoIndex.load(std::memory_order_acquire)]);
    put("ASSERT INFORMATION:\n");
    put("[...]\n");
    const std::uint64_t count = s_lineCount.load(std::memory_order_acquire);
    const std::uint64_t first = count > Dumper::kKeptLines ? count - Dumper::kKeptLines : 0;
    for (std::uint64_t i = first; i < count; ++i)
        put(s_lines[i % kRingSlots]);
    put("[EOF]");
}

void crashNote(int fd, const void* faultAddress, void*)
{
    writeComment(faultAddress, [fd](const char* text) { platform::writeToDescriptor(fd, text, std::strlen(text)); });
}

} // namespace

void Dumper::addLogLine(const std::string& line)
{
    DebugMessageLock guard;
    const std::uint64_t count = s_lineCount.load(std::memory_order_relaxed);
    copyBounded(s_lines[count % kRingSlots], line.data(), line.size(), kMaxLineLength);
    s_lineCount.store(count + 1, std::memory_order_release);
}

void Dumper::setInfoText(const char* text)
{
    DebugMessageLock guard;
    const unsigned next = 1 - s_infoIndex.load(std::memory_order_relaxed);
    copyBounded(s_info[next], text ? text : "", text ? std::strlen(text) : 0, kMaxInfoLength);
    s_infoIndex.store(next, std::memory_order_release);
}

void Dumper::installCrashNote() { platform::setCrashNoteWriter(crashNote, nullptr); }

std::string Dumper::commentText(const void* address)
{
    DebugMessageLock guard;
    std::string text;
    writeComment(address, [&text](const char* piece) { text += piece; });
    return text;
}

const char* makeCrashDumpFileName(const char* baseName, const platform::LocalTime& time)
{
    if (!baseName)
        baseName = "";
    if (!platform::insertTimeBeforeExtension(baseName, time.year, time.month, time.day, time.hour, time.minute,
                                             time.second, s_crashDumpFileName, sizeof s_crashDumpFileName))
        s_crashDumpFileName[0] = 0;
    return s_crashDumpFileName;
}

const char* makeCrashDumpFileName(const char* baseName)
{
    return makeCrashDumpFileName(baseName, platform::localTime());
}

std::string makeMachineFileName(const std::string& prefix, bool binExtension)
{
    SystemInfo& info = SystemInfo::getInstance();
    std::string name = prefix + std::to_string(25) + "_" + info.getComputerName() + "_" + info.getTimeString();
    if (binExtension)
        name += ".bin";
    for (char& c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '/' && c != '\\' && c != '_')
            c = '_';
    }
    return name;
}

} // namespace core
