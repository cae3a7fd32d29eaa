/*
 * Spawns a program in its own process group and tracks it through m_pid, which is positive from a
 * successful start until collect. That one field gates every method, so waits and signals do
 * nothing without a child. hasEnded and waitUntilEnded only look at the child and leave it
 * unreaped, so killGroup can still be used after the child's own end to stop what it left behind.
 * collect comes last, because it reaps the child and clears m_pid.
 */
#include "Platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

// Closes what posix_spawn needed, whichever way start leaves.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool haveActions = false;
    bool haveAttributes = false;

    ~SpawnSetup()
    {
        if (haveActions)
            posix_spawn_file_actions_destroy(&actions);
        if (haveAttributes)
            posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments)
{
    // A child that has ended but was not collected still blocks a second start.
    if (m_pid > 0 || program.empty())
        return false;

    SpawnSetup setup;
    if (posix_spawn_file_actions_init(&setup.actions) != 0)
        return false;
    // Set only after the init succeeded, so the destructor never destroys an uninitialised object.
    setup.haveActions = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) != 0)
            return false;
    }

    if (posix_spawnattr_init(&setup.attributes) != 0)
        return false;
    setup.haveAttributes = true;
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT})
        sigaddset(&defaults, signal);
    // Group 0 makes the child the leader of a new group whose id equals its pid, which killGroup
    // relies on. Without the flags the three values would be ignored.
    if (posix_spawnattr_setpgroup(&setup.attributes, 0) != 0 ||
        posix_spawnattr_setsigmask(&setup.attributes, &empty) != 0 ||
        posix_spawnattr_setsigdefault(&setup.attributes, &defaults) != 0 ||
        posix_spawnattr_setflags(&setup.attributes,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
        return false;

    std::vector<char*> argv;
    // Two extra slots: the program name in front and the terminating null pointer.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;
    m_pid = pid;
    return true;
}

bool ChildProcess::waitUntilEnded()
{
    if (m_pid <= 0)
        return false;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool ChildProcess::collect(int& exitCode)
{
    exitCode = -1;
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(m_pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    // Cleared even when the wait failed, so the object can start another child.
    m_pid = 0;
    if (got < 0)
        return false;
    // A child killed by SIGKILL (9) gives 137.
    if (WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        exitCode = 128 + WTERMSIG(status);
    return true;
}

bool ChildProcess::hasEnded() const
{
    if (m_pid <= 0)
        return false;
    for (;;) {
        siginfo_t info{};
        // With WNOHANG the call also returns 0 while the child runs; si_pid then stays 0 and the
        // comparison gives false.
        if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == m_pid;
        if (errno != EINTR)
            return false;
    }
}

void ChildProcess::requestQuit()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

void ChildProcess::killGroup()
{
    // A negative pid addresses the whole group.
    if (m_pid > 0)
        ::kill(-m_pid, SIGKILL);
}

} // namespace platform
