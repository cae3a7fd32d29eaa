#pragma once
// Threads, locks and events of the operating system.
//
// Threads run on pthread_create. Nothing of a thread's start-up state is
// allocated here: the caller owns the argument and keeps it alive until the
// thread is joined, so no block is allocated on one thread and freed on
// another.

#include <cstdint>
#include <string>

namespace platform {

// --- threads ------------------------------------------------------------------

using ThreadEntry = void (*)(void* argument);

struct ThreadHandle {
    std::uintptr_t native = 0;
    bool valid = false;
};

// Starts a thread running entry(argument). False when the system refuses.
bool createThread(ThreadHandle& handle, ThreadEntry entry, void* argument);

// Blocks until the thread has ended and releases its handle (valid becomes
// false). True at once for a handle that holds no thread.
bool joinThread(ThreadHandle& handle);

// Lets a thread that will never be joined release its resources when it ends.
void detachThread(ThreadHandle& handle);

// The kernel's id of the calling thread.
std::uint32_t currentThreadId();

// Names the calling thread for the system's tools (ps, top, debuggers); the
// system keeps the first 15 bytes. The name of the calling thread, "" when
// it cannot be read.
void setCurrentThreadName(const char* name);
std::string currentThreadName();

// Scheduling priority of the calling thread, best effort (raising it needs
// privileges a server usually lacks; lowering it always works).
enum class ThreadPriority { Idle, BelowNormal, Normal, AboveNormal, TimeCritical };
bool setCurrentThreadPriority(ThreadPriority priority);
// The priority the calling thread runs at, read back from the system (the
// nearest level at or above its niceness).
ThreadPriority currentThreadPriority();

// --- locks ----------------------------------------------------------------------

// A mutual-exclusion lock that one thread may take several times (each lock
// needs its unlock).
class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock();
    void unlock();

private:
    struct Impl;
    Impl* m_impl;
};

// --- events ---------------------------------------------------------------------

// A manual-reset event, not signalled at creation. Once set it stays set.
class ManualEvent {
public:
    ManualEvent();
    ~ManualEvent();
    ManualEvent(const ManualEvent&) = delete;
    ManualEvent& operator=(const ManualEvent&) = delete;

    void set();
    // True when the event is (or becomes) signalled within the time; a
    // timeout of 0 or below waits without limit.
    bool wait(int milliseconds);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace platform
