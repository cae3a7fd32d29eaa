// Installs the crash guard, then faults in the way named by argv[2].
// Usage: crash_fault <dump base name> segv|abort|trap

#include "Platform/CrashGuard.h"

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
    }
    return 0;
}
