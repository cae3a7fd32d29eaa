#pragma once
// Starting and watching the game server process: one record per launched
// process and the small launcher the main dialog keeps for the program's
// life. A quit request is SIGTERM to the server; killing is SIGKILL to its
// process group followed by collecting it.

#include "Platform/ChildProcess.h"

#include <string>
#include <vector>

namespace launcher {

struct ProcessInfo {
    platform::ChildProcess process;
};

class CProcessLauncher {
public:
    virtual ~CProcessLauncher() = default;

    // A new record for the started program, or null when it could not be
    // started. The program is a path; it runs with the launcher's working
    // folder and environment, standard streams on the null device.
    virtual ProcessInfo* launch(const std::string& program, const std::vector<std::string>& arguments);
    // True while the process has not ended (never blocks).
    virtual bool isRunning(const ProcessInfo* info) const;
    // Asks a running process to quit.
    virtual void requestQuit(ProcessInfo* info);
    // Kills a process that still runs, collects it (its exit code goes to
    // standard error) and frees the record; nothing for null.
    virtual void kill(ProcessInfo* info);
    // Waits for the end and returns the exit code (128 + signal for a
    // signal); -1 for null. The record stays owned by the caller, empty.
    int waitForExit(ProcessInfo* info);
};

} // namespace launcher
