#pragma once
// Child processes started without a shell, each in a process group of its
// own, so that the whole group (the program and whatever it started) can be
// stopped at once.

#include <string>
#include <vector>

namespace platform {

class ChildProcess {
public:
    ChildProcess() = default;
    // Neither waits nor kills: an owner that still runs a child kills its
    // group and waits for it first.
    ~ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with the given arguments (argv[1] on). A program name
    // without '/' is looked up in PATH, any other is taken as a path. The
    // child's standard input, output and error are the null device, its
    // signal mask is empty and the quit and pipe signals have their default
    // action again. False when the program could not be started; then
    // nothing runs.
    bool start(const std::string& program, const std::vector<std::string>& arguments);

    bool isStarted() const { return m_pid > 0; }
    int pid() const { return m_pid; }

    // True once the child has ended; never blocks and leaves the child
    // uncollected. False while it runs or when there is no child.
    bool hasEnded() const;

    // Sends SIGTERM to the child itself (an orderly quit request). Only
    // valid between start and collect; does nothing otherwise.
    void requestQuit();

    // Blocks until the child has ended, without collecting it: until
    // collect() its process id (and so its group id) cannot be reused. False
    // when there is no child or the wait failed.
    bool waitUntilEnded();

    // Collects an ended child (waiting for it when it still runs). exitCode
    // receives its exit status; a child ended by a signal gives 128 + the
    // signal number. False when there was no child to collect. The object
    // holds no child afterwards.
    bool collect(int& exitCode);

    // Sends SIGKILL to the child's process group. Only valid between start
    // and collect; does nothing otherwise.
    void killGroup();

private:
    int m_pid = 0;
};

} // namespace platform
