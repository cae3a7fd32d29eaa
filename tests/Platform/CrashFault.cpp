// Installs the crash guard, then faults in the way named by argv[2].
// Usage: crash_fault <dump base name> segv|abort|trap|thread-overflow|note-fault

#include "Platform/CrashGuard.h"
#include "Platform/Thread.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
void writeNote(int fd, const void*, void*)
{
    const char text[] = "note from the program\n";
    ssize_t ignored = ::write(fd, text, sizeof text - 1);
    (void)ignored;
}
// A note writer that itself faults.
void faultingNote(int, const void*, void*)
{
    volatile int* p = nullptr;
    *p = 2;
}

// Recurses until the thread's stack is gone.
int recurse(int depth)
{
    if (depth < 0)
        return 0;
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return recurse(depth + 1) + pad[0];
}

void overflowEntry(void*) { recurse(0); }
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    platform::setCrashDumpFile(argv[1]);
    platform::setCrashNoteWriter(writeNote, nullptr);
    platform::installCrashGuard();
    if (std::strcmp(argv[2], "segv") == 0) {
        volatile int* p = nullptr;
        *p = 1;
    } else if (std::strcmp(argv[2], "abort") == 0) {
        std::abort();
    } else if (std::strcmp(argv[2], "trap") == 0) {
        std::raise(SIGTRAP);
    } else if (std::strcmp(argv[2], "note-fault") == 0) {
        platform::setCrashNoteWriter(faultingNote, nullptr);
        std::abort();
    } else if (std::strcmp(argv[2], "thread-overflow") == 0) {
        platform::ThreadHandle thread;
        platform::createThread(thread, overflowEntry, nullptr);
        platform::joinThread(thread);
    }
    return 0;
}
