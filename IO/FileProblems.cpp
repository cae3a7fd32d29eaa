#include "IO/FileProblems.h"

#include "Core/DebugMessage.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "Platform/File.h"

#include <cstdio>
#include <vector>

namespace io {

namespace {

bool g_holding = false;
std::vector<std::string> g_held;

void writeStandardError(const std::string& line)
{
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

// The file as the operator finds it on disk: where the file manager writes it.
std::string shownFilePath(const std::string& fileName)
{
    std::string path;
    if (g_fileManager)
        g_fileManager->getWritePath(fileName, path);
    return path.empty() ? fileName : path;
}

// Why the file could not be written: the system's reason, or what stands in
// its place.
std::string writeFailureReason(const std::string& fileName)
{
    std::string reason = platform::lastErrorText();
    FileInfo info;
    if (reason.empty() && g_fileManager && g_fileManager->getFileInfo(fileName, info) && info.isDirectory)
        reason = "a folder of that name is in the way";
    return reason;
}

void reportFileProblem(const std::string& what, const std::string& path, const std::string& reason)
{
    const std::string text = what + " " + path + ": " + (reason.empty() ? std::string("unknown error") : reason);
    if (g_holding)
        g_held.push_back(text + "\n");
    else
        writeStandardError(text + "\n");
    if (g_mainConsole)
        g_mainConsole->print(text + "\n");
    QV_LOG << text;
}

void holdFileProblemOutput(bool hold)
{
    g_holding = hold;
    if (hold)
        return;
    for (const std::string& line : g_held)
        writeStandardError(line);
    g_held.clear();
}

} // namespace io
