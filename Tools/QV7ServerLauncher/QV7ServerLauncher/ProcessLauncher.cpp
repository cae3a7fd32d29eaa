/*
 * Starts a server process and hands its record to the caller, who passes it back to the other
 * methods. kill is what frees the record, also after waitForExit, so the pointer must not be used
 * afterwards.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ProcessLauncher.h"

#include <cstdio>
#include <memory>

namespace launcher {

ProcessInfo* CProcessLauncher::launch(const std::string& program, const std::vector<std::string>& arguments)
{
    auto info = std::make_unique<ProcessInfo>();
    // A bare name without '/' is refused before a start is tried; on failure the unique_ptr frees
    // the record.
    if (program.empty() || program.find('/') == std::string::npos || !info->process.start(program, arguments))
        return nullptr;
    return info.release();
}

bool CProcessLauncher::isRunning(const ProcessInfo* info) const
{
    return info && info->process.isStarted() && !info->process.hasEnded();
}

void CProcessLauncher::requestQuit(ProcessInfo* info)
{
    if (isRunning(info))
        info->process.requestQuit();
}

void CProcessLauncher::kill(ProcessInfo* info)
{
    if (!info)
        return;
    if (info->process.isStarted()) {
        info->process.killGroup();
        // The pid is read before collect, while the process is still held.
        const int pid = info->process.pid();
        int exitCode = 0;
        if (info->process.collect(exitCode))
            std::fprintf(stderr, "The server (process %d) ended with exit code %d\n", pid, exitCode);
    }
    delete info;
}

int CProcessLauncher::waitForExit(ProcessInfo* info)
{
    int exitCode = -1;
    if (info)
        info->process.collect(exitCode);
    return exitCode;
}

} // namespace launcher
