// Installs the crash guard and the dumper's note, reports a few assertion
// lines the way the server's log hands them to the dumper, then fails.
// Usage: core_crash <dump base name> fault|assert|error|default

#include "Core/DebugMessage.h"
#include "Core/Dumper.h"
#include "Platform/CrashGuard.h"

#include <cstring>
#include <string>

namespace {

// What the log does for Assert, DxAssert and Error reports.
void keepLine(int level, const std::string& module, const std::string&, int line, const std::string& expression,
              const std::string& text, const std::string& path, void*)
{
    std::string out = path + "(" + std::to_string(line) + "): " + core::debugLevelName(level) + ": " + module + ": ";
    if (level == core::DLAssert)
        out += "(" + expression + ") ";
    out += text + "\n";
    core::Dumper::addLogLine(out);
}

volatile int* g_nowhere = nullptr;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    platform::setCrashDumpFile(argv[1]);
    platform::installCrashGuard();
    core::Dumper::installCrashNote();
    core::Dumper::setInfoText("core crash test\n");

    const std::string mode = argv[2];
    if (mode != "default") {
        for (int level : {core::DLAssert, core::DLDxAssert, core::DLError})
            core::setDebugCallback(level, keepLine, nullptr);
        for (int i = 1; i <= 5; ++i)
            core::DebugMessage(core::DLError, "Core/CoreCrash.cpp", i, "").stream() << "report " << i;
    }

    if (mode == "fault") {
        *g_nowhere = 1;
    } else if (mode == "assert") {
        const int players = 0;
        QV_ASSERT_STOP(players > 0) << "no players";
    } else if (mode == "error") {
        QV_ERROR_STOP << "fatal " << 7;
    } else if (mode == "default") {
        // No callback: the default output writes the box text and stops.
        core::DebugMessage(core::DLAssert, "Core/CoreCrash.cpp", 99, "x == y").stream() << "boxed";
    }
    return 0;
}
