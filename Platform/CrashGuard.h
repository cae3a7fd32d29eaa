#pragma once
// The crash guard: fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP) are caught on an alternate stack; the handler writes a dump file
// with async-signal-safe calls only and ends the process with exit code 42.
//
// The dump holds the signal, the faulting address and a backtrace, followed by
// whatever the registered note writer adds (it runs inside the signal handler
// and must itself be async-signal-safe: write(2) on the given descriptor).

namespace platform {

constexpr int kCrashExitCode = 42;

using CrashNoteWriter = void (*)(int fd, const void* faultAddress, void* data);

// Installs the handlers (once per process; later calls do nothing) and warms
// up backtrace() so the handler never allocates.
void installCrashGuard();

// The dump file's base name, e.g. "<folder>/qv7300_v1.06.25.0.dmp". At crash
// time the local time is inserted before the extension. Copied; may be set
// again at any time.
void setCrashDumpFile(const char* path);
const char* crashDumpFile();

// Adds to each dump after the backtrace. Only one writer is kept.
void setCrashNoteWriter(CrashNoteWriter writer, void* data);

// Inserts "_YYYY-MM-DD_HH.MM.SS" (the given broken-down local time) before the
// extension of baseName; async-signal-safe. Returns false when out is too small.
bool insertTimeBeforeExtension(const char* baseName, int year, int month, int day, int hour,
                               int minute, int second, char* out, unsigned outSize);

// Gives the calling thread its own alternate signal stack, so a stack
// overflow on it still reaches the handler. Threads started through
// platform::createThread call it themselves; releaseThreadCrashStack undoes it
// before the thread ends.
void prepareThreadCrashStack();
void releaseThreadCrashStack();

// The path the last crash wrote (empty until a crash). For use by the handler
// and tests of the handler's naming.
const char* lastCrashDumpPath();

} // namespace platform
