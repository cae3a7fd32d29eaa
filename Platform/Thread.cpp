/*
 * Wraps pthreads and Linux thread calls as thread handles, names, priorities, a recursive lock and
 * an event that stays set. createThread passes the entry through a handshake on its own stack and
 * returns only after the new thread has copied it; the handle then needs one joinThread or
 * detachThread, and both reset it. Priorities are niceness values applied to the kernel thread id,
 * which is cached per thread and forgotten in a forked child.
 */
#include "Platform/Thread.h"

#include "Platform/CrashGuard.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace platform {

// Handles store the pthread_t as an integer and cast it back for join and detach, so no bits may
// be lost.
static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t), "pthread_t must fit the handle");

namespace {

struct StartRecord {
    ThreadEntry entry;
    void* argument;
};

// The start record lives on the creating thread's stack until the new thread
// has copied it; the handshake keeps it there long enough.
struct StartHandshake {
    StartRecord record;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t copied = PTHREAD_COND_INITIALIZER;
    bool done = false;
};

extern "C" void* threadTrampoline(void* raw)
{
    auto* handshake = static_cast<StartHandshake*>(raw);
    // The copy has to come before done is set, since the creator may then return and its stack
    // frame with the handshake disappears.
    StartRecord record = handshake->record;
    pthread_mutex_lock(&handshake->mutex);
    handshake->done = true;
    // Signalled with the mutex held, so the creator cannot see done and destroy the condition
    // variable before the signal is sent.
    pthread_cond_signal(&handshake->copied);
    pthread_mutex_unlock(&handshake->mutex);
    // handshake may be gone from here on.
    prepareThreadCrashStack();
    record.entry(record.argument);
    releaseThreadCrashStack();
    return nullptr;
}

// A lower niceness means more processor time. These values match the thresholds in
// currentThreadPriority, so a level that was set reads back as itself; change both together.
int niceOf(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::Idle: return 19;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::TimeCritical: return -15;
    }
    return 0;
}

} // namespace

bool createThread(ThreadHandle& handle, ThreadEntry entry, void* argument)
{
    // Reset first, so a refused start leaves a handle that joinThread and detachThread ignore.
    handle = ThreadHandle{};
    if (!entry)
        return false;
    StartHandshake handshake;
    handshake.record = StartRecord{entry, argument};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, threadTrampoline, &handshake) != 0) {
        pthread_mutex_destroy(&handshake.mutex);
        pthread_cond_destroy(&handshake.copied);
        return false;
    }
    pthread_mutex_lock(&handshake.mutex);
    // The loop guards against spurious wakeups, and skips the wait when the thread set done before
    // the mutex was taken here.
    while (!handshake.done)
        pthread_cond_wait(&handshake.copied, &handshake.mutex);
    pthread_mutex_unlock(&handshake.mutex);
    pthread_mutex_destroy(&handshake.mutex);
    pthread_cond_destroy(&handshake.copied);
    handle.native = static_cast<std::uintptr_t>(thread);
    handle.valid = true;
    return true;
}

bool joinThread(ThreadHandle& handle)
{
    if (!handle.valid)
        return true;
    pthread_join(static_cast<pthread_t>(handle.native), nullptr);
    // The reset makes a second join return at once; joining the same pthread_t twice is undefined.
    handle = ThreadHandle{};
    return true;
}

void detachThread(ThreadHandle& handle)
{
    if (!handle.valid)
        return;
    pthread_detach(static_cast<pthread_t>(handle.native));
    // The thread can no longer be waited for: joinThread on this handle now returns true at once,
    // even while the thread runs.
    handle = ThreadHandle{};
}

namespace {

// The kernel's id of the calling thread, asked once per thread: the console
// and the profiler ask it for every command and scope. A forked child's only
// thread has a new id, so the child forgets the one it inherited.
thread_local std::uint32_t t_threadId = 0;

void forgetThreadIdInChild() { t_threadId = 0; }

// Registered once during static initialisation; the third argument is the handler that runs in the
// child after a fork.
const int g_threadIdForkHandler = ::pthread_atfork(nullptr, nullptr, &forgetThreadIdInChild);

} // namespace

std::uint32_t currentThreadId()
{
    (void)g_threadIdForkHandler;
    // 0 stands for "not asked yet", so the system call is made on the first use in each thread and
    // again after a fork.
    if (t_threadId == 0)
        t_threadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return t_threadId;
}

void setCurrentThreadName(const char* name)
{
    if (!name)
        return;
    // Linux refuses names over 15 bytes plus the terminator, so longer ones are cut:
    // "renderer-worker-01" becomes "renderer-worker". The zeroed array and the size less one keep
    // the terminator.
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    ::pthread_setname_np(::pthread_self(), shortName);
}

std::string currentThreadName()
{
    char name[16] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0)
        return std::string();
    return name;
}

bool setCurrentThreadPriority(ThreadPriority priority)
{
    // On Linux the niceness of PRIO_PROCESS with a thread id is that thread's.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()), niceOf(priority)) == 0;
}

ThreadPriority currentThreadPriority()
{
    // -1 is a valid niceness as well as the error result, so only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()));
    if (nice == -1 && errno != 0)
        return ThreadPriority::Normal;
    // Values between the levels go to the first threshold they reach: 10 reads as BelowNormal, -3
    // as AboveNormal.
    if (nice >= 19)
        return ThreadPriority::Idle;
    if (nice >= 5)
        return ThreadPriority::BelowNormal;
    if (nice >= 0)
        return ThreadPriority::Normal;
    if (nice >= -5)
        return ThreadPriority::AboveNormal;
    return ThreadPriority::TimeCritical;
}

// --- RecursiveMutex ---------------------------------------------------------

struct RecursiveMutex::Impl {
    pthread_mutex_t mutex;
};

RecursiveMutex::RecursiveMutex() : m_impl(new Impl)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // A default mutex may deadlock when its owner locks it again; the recursive type counts the
    // locks instead.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_impl->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&m_impl->mutex);
    delete m_impl;
}

void RecursiveMutex::lock() { pthread_mutex_lock(&m_impl->mutex); }
void RecursiveMutex::unlock() { pthread_mutex_unlock(&m_impl->mutex); }

// --- ManualEvent ------------------------------------------------------------

struct ManualEvent::Impl {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool signalled = false;
};

ManualEvent::ManualEvent() : m_impl(new Impl)
{
    pthread_mutex_init(&m_impl->mutex, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Has to be the clock that wait takes its deadline from. The monotonic one keeps a change of
    // the system time from stretching or cutting a wait.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&m_impl->cond, &attr);
    pthread_condattr_destroy(&attr);
}

ManualEvent::~ManualEvent()
{
    pthread_cond_destroy(&m_impl->cond);
    pthread_mutex_destroy(&m_impl->mutex);
    delete m_impl;
}

void ManualEvent::set()
{
    pthread_mutex_lock(&m_impl->mutex);
    m_impl->signalled = true;
    // Wakes all waiters, since the event stays set and each of them may pass.
    pthread_cond_broadcast(&m_impl->cond);
    pthread_mutex_unlock(&m_impl->mutex);
}

bool ManualEvent::wait(int milliseconds)
{
    pthread_mutex_lock(&m_impl->mutex);
    if (milliseconds <= 0) {
        while (!m_impl->signalled)
            pthread_cond_wait(&m_impl->cond, &m_impl->mutex);
    } else {
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        // pthread_cond_timedwait rejects nanoseconds of a full second or more, so the excess is
        // carried. 1500 ms from 10.7 s gives 11 s and 1200000000 ns, which becomes 12 s and
        // 200000000 ns.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        // The deadline is absolute, so a spurious wakeup does not start the time again.
        while (!m_impl->signalled) {
            if (pthread_cond_timedwait(&m_impl->cond, &m_impl->mutex, &deadline) == ETIMEDOUT)
                break;
        }
    }
    // Read under the mutex rather than taken from the wait's result, so an event set just as the
    // time ran out still counts.
    bool result = m_impl->signalled;
    pthread_mutex_unlock(&m_impl->mutex);
    return result;
}

} // namespace platform
