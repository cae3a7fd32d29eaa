#pragma once
// The process and its threads as seen from outside a thread: a reference to
// a running thread, an abort raised on that thread (the crash guard then
// writes its dump from there, so the dump shows where that thread was), the
// process id, and whether a debugger traces the process.

#include <cstdint>

namespace platform {

struct ThreadRef {
    std::uintptr_t native = 0;
    bool valid = false;
};

// The calling thread.
ThreadRef currentThread();

// Raises SIGABRT on the thread. False when the thread is not valid or the
// system refused.
bool abortThread(const ThreadRef& thread);

// The id of the running process.
int currentProcessId();

// True while a debugger (any tracer) is attached to the process. Reads
// <procRoot>/self/status; false when it cannot be read.
bool debuggerAttached(const char* procRoot = "/proc");

} // namespace platform
