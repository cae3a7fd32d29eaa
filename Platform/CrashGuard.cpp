/*
 * Catches fatal signals and, inside the handler, reports to standard error, writes a dump file if
 * a base name is set, and exits. The handler works from static state prepared beforehand: the dump
 * name, the note writer, the local time offset and an alternate stack. installCrashGuard registers
 * the handler and a stack for the calling thread, while other threads get theirs from
 * prepareThreadCrashStack. File names and decimal numbers are formatted by Out into fixed buffers,
 * since the usual formatting functions are not async-signal-safe.
 */
#include "Platform/CrashGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned kPathMax = 4096;
char g_dumpBase[kPathMax];
char g_dumpPath[kPathMax];
std::atomic<CrashNoteWriter> g_noteWriter{nullptr};
void* g_noteData = nullptr;
// Taken once at install, because localtime_r may not be called in a signal handler.
long g_utcOffsetSeconds = 0;
std::atomic<bool> g_installed{false};
std::atomic<int> g_inHandler{0};

constexpr size_t kAltStackSize = 64 * 1024;
alignas(16) unsigned char g_altStack[kAltStackSize];
// Holds only a stack mapped by prepareThreadCrashStack; g_altStack is never recorded here, so
// release cannot unmap it.
thread_local void* t_threadAltStack = nullptr;

// --- async-signal-safe formatting -------------------------------------------

struct Out {
    char* buf;
    unsigned size;
    unsigned len = 0;
    bool ok = true;
    void put(char c)
    {
        // One byte stays reserved for the terminator. Characters that do not fit are dropped and
        // ok stays false from then on.
        if (len + 1 < size)
            buf[len++] = c;
        else
            ok = false;
        buf[len < size ? len : size - 1] = 0;
    }
    void put(const char* s)
    {
        while (*s)
            put(*s++);
    }
    void number(long v, int width)
    {
        char tmp[24];
        int n = 0;
        bool neg = v < 0;
        // Negating as unsigned keeps the smallest long from overflowing.
        unsigned long u = neg ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            tmp[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        // Digits are stored last first, so padding appended here is printed in front: 7 with width
        // 2 gives "07". A minus sign is not counted in the width.
        while (n < width)
            tmp[n++] = '0';
        if (neg)
            put('-');
        while (n)
            put(tmp[--n]);
    }
};

void writeAll(int fd, const char* s, size_t n)
{
    // write may take only part of the data, so the rest is sent again; an error abandons it.
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}
void writeStr(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

void writeHex(int fd, std::uintptr_t v)
{
    char tmp[2 + 2 * sizeof v + 1];
    static const char digits[] = "0123456789abcdef";
    int n = 0;
    tmp[n++] = '0';
    tmp[n++] = 'x';
    for (int shift = static_cast<int>(sizeof v * 8) - 4; shift >= 0; shift -= 4)
        tmp[n++] = digits[(v >> shift) & 0xf];
    writeAll(fd, tmp, static_cast<size_t>(n));
}

void writeDec(int fd, long v)
{
    char tmp[24];
    Out o{tmp, sizeof tmp};
    o.number(v, 0);
    writeStr(fd, tmp);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long z, int& y, int& m, int& d)
{
    // Counts from 1 March of year 0, which puts the leap day at the end of a year; 146097 is the
    // number of days in 400 years. Day 0 becomes 719468, giving era 4, year of era 369 and day of
    // year 306.
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned long doe = static_cast<unsigned long>(z - era * 146097);
    unsigned long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = static_cast<long>(yoe) + era * 400;
    unsigned long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February of the next civil year.
    // Day of year 306 gives mp 10: 1 January, and 1969 is raised to 1970.
    unsigned long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

extern "C" void onFatalSignal(int sig, siginfo_t* info, void*)
{
    // A fault inside the handler (or on a second thread at once) ends at once.
    if (g_inHandler.fetch_add(1) != 0) {
        // Another thread that crashes meanwhile parks here, so the first one can finish its dump;
        // its _exit then ends them all.
        for (;;)
            pause();
    }

    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long local = static_cast<long>(now.tv_sec) + g_utcOffsetSeconds;
    // Rounds down before 1970 as well: -1 gives day -1 and leaves 86399 seconds, which is
    // 23:59:59.
    long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    long secs = local - days * 86400;
    int y, mo, d;
    civilFromDays(days, y, mo, d);

    // si_addr names the faulting instruction or data only when the kernel
    // raised the signal for a fault; for raise() or kill() it is meaningless.
    const bool fault = info && info->si_code > 0 && sig != SIGABRT;
    const void* address = fault ? info->si_addr : nullptr;
    int fd = -1;
    if (g_dumpBase[0] &&
        insertTimeBeforeExtension(g_dumpBase, y, mo, d, static_cast<int>(secs / 3600),
                                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60),
                                  g_dumpPath, kPathMax)) {
        ::unlink(g_dumpPath);
        fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }

    // Reported before the dump is filled, so the signal is known even if the backtrace fails.
    writeStr(2, "Fatal error: ");
    writeStr(2, signalName(sig));
    writeStr(2, " (");
    writeDec(2, sig);
    writeStr(2, ") at address ");
    writeHex(2, reinterpret_cast<std::uintptr_t>(address));
    writeStr(2, "\n");

    if (fd >= 0) {
        writeStr(fd, "Quarrybound7300 crash dump\nsignal: ");
        writeStr(fd, signalName(sig));
        writeStr(fd, " (");
        writeDec(fd, sig);
        writeStr(fd, ")\naddress: ");
        writeHex(fd, reinterpret_cast<std::uintptr_t>(address));
        writeStr(fd, "\nbacktrace:\n");
        void* frames[64];
        int count = backtrace(frames, 64);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
        backtrace_symbols_fd(frames, count, fd);
        // Runs after the backtrace, so a fault in the writer cannot cost the part already written.
        if (CrashNoteWriter writer = g_noteWriter.load())
            writer(fd, address, g_noteData);
        ::close(fd);
        writeStr(2, "Crash dump written to ");
        writeStr(2, g_dumpPath);
        writeStr(2, "\n");
    } else if (g_dumpBase[0]) {
        writeStr(2, "failed to write dump: ");
        writeStr(2, g_dumpPath[0] ? g_dumpPath : g_dumpBase);
        writeStr(2, "\n");
    }
    // Skips exit handlers and static destructors, which could touch damaged state.
    _exit(kCrashExitCode);
}

} // namespace

bool insertTimeBeforeExtension(const char* baseName, int year, int month, int day, int hour,
                               int minute, int second, char* out, unsigned outSize)
{
    if (!out || outSize == 0)
        return false;
    out[0] = 0;
    const char* dot = std::strrchr(baseName, '.');
    const char* slash = std::strrchr(baseName, '/');
    // A dot before the last slash belongs to a folder: "a.b/dump" has no extension and gets the
    // time at its end.
    if (dot && slash && dot < slash)
        dot = nullptr;
    Out o{out, outSize};
    for (const char* p = baseName; *p && p != dot; ++p)
        o.put(*p);
    o.put('_');
    o.number(year, 4);
    o.put('-');
    o.number(month, 2);
    o.put('-');
    o.number(day, 2);
    o.put('_');
    o.number(hour, 2);
    o.put('.');
    o.number(minute, 2);
    o.put('.');
    o.number(second, 2);
    if (dot)
        o.put(dot);
    return o.ok;
}

void installCrashGuard()
{
    if (g_installed.exchange(true))
        return;

    // backtrace() loads libgcc on first use, which allocates: do it now.
    void* warm[4];
    backtrace(warm, 4);

    std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    g_utcOffsetSeconds = tmv.tm_gmtoff;

    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ss.ss_flags = 0;
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    // Without SA_ONSTACK the handler would need room on the very stack that may have overflowed.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With QV_SANITIZE defined, SIGSEGV and SIGBUS keep whatever handlers they already have.
    const int signals[] = {
#if !defined(QV_SANITIZE)
        SIGSEGV, SIGBUS,
#endif
        SIGFPE, SIGILL, SIGABRT, SIGTRAP};
    // While the handler runs, every fatal signal stays blocked: a fault inside
    // the handler itself then ends the process at once instead of re-entering.
    for (int sig : signals)
        sigaddset(&sa.sa_mask, sig);
    // A second loop, because the mask must be complete before the first handler is registered.
    for (int sig : signals)
        sigaction(sig, &sa, nullptr);
}

void prepareThreadCrashStack()
{
    if (t_threadAltStack)
        return;
    void* mem = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure the thread simply runs without an alternate stack, and a later call may try
    // again.
    if (mem == MAP_FAILED)
        return;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(mem, kAltStackSize);
        return;
    }
    t_threadAltStack = mem;
}

void releaseThreadCrashStack()
{
    if (!t_threadAltStack)
        return;
    stack_t ss{};
    // The stack is disabled before it is unmapped; otherwise a signal could be delivered onto
    // memory that is gone.
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(t_threadAltStack, kAltStackSize);
    t_threadAltStack = nullptr;
}

void setCrashDumpFile(const char* path)
{
    // An empty base name turns the dump file off; the handler still prints its message.
    if (!path) {
        g_dumpBase[0] = 0;
        return;
    }
    // Longer paths are cut, and strncpy then adds no terminator, so the next line sets it.
    std::strncpy(g_dumpBase, path, kPathMax - 1);
    g_dumpBase[kPathMax - 1] = 0;
}

const char* crashDumpFile() { return g_dumpBase; }

void setCrashNoteWriter(CrashNoteWriter writer, void* data)
{
    // The data is stored before the writer, so a handler that sees a first writer also finds its
    // data.
    g_noteData = data;
    g_noteWriter.store(writer);
}

const char* lastCrashDumpPath() { return g_dumpPath; }

} // namespace platform
