/*
 * Hands out references to threads, raises an abort on a referenced one, and asks the system for
 * the process id and for an attached tracer.
 */
#include "Platform/ThreadControl.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace platform {

static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t), "pthread_t must fit the reference");

ThreadRef currentThread()
{
    ThreadRef ref;
    ref.native = static_cast<std::uintptr_t>(pthread_self());
    ref.valid = true;
    return ref;
}

bool abortThread(const ThreadRef& thread)
{
    if (!thread.valid)
        return false;
    // The reference does not keep the thread alive, so the thread must not have been joined, or
    // have ended detached, by now.
    return pthread_kill(static_cast<pthread_t>(thread.native), SIGABRT) == 0;
}

int currentProcessId()
{
    return static_cast<int>(::getpid());
}

bool debuggerAttached(const char* procRoot)
{
    std::ifstream status(std::string(procRoot ? procRoot : "/proc") + "/self/status");
    std::string line;
    while (std::getline(status, line)) {
        static const char kKey[] = "TracerPid:";
        // The number after the key is the tracer's process id, and "TracerPid: 0" means none.
        if (line.compare(0, sizeof(kKey) - 1, kKey) == 0)
            return std::strtol(line.c_str() + sizeof(kKey) - 1, nullptr, 10) != 0;
    }
    return false;
}

} // namespace platform
