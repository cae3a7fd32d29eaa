// The server started in-process for the fuzz targets (see ServerSupport.h).

#include "support/ServerSupport.h"

#include "support/FuzzSupport.h"

#include "Core/System.h"
#include "Game/Main/Application.h"
#include "Game/Main/StatusMonitor.h"
#include "IO/Console/IConsole.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace fuzz {
namespace {

game::TextConsole* noScreen()
{
    return nullptr;
}

struct ConsoleState {
    int accessMask = 0;
    std::string workingPath;
    bool useRelativePaths = false;
    bool allowMultipleFileLoad = false;
};

game::ApplicationShell* g_shell = nullptr;
ConsoleState g_consoleState;

} // namespace

std::string modFolder()
{
    return scratchFolder() + "mods/qv7300/";
}

game::Application& server()
{
    if (g_shell)
        return *g_shell->application();
    const std::string mod = modFolder();
    fs::create_directories(mod);
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300", mod, fs::copy_options::recursive);
    game::setTextConsoleFactory(&noScreen);
    core::g_system = new core::System();
    g_shell = new game::ApplicationShell();
    // The console and its services, without hosting a game.
    if (!g_shell->init("+dedicated 0 +modPath \"" + mod + "\"") || !g_shell->application() || !io::g_mainConsole)
        fail("the server did not start");
    // No frames run here, so a watchdog would take every input for a hung
    // main loop; the fuzzer's own time limit per input stands in for it.
    g_shell->application()->stopWatchdog();
    io::IConsole& console = *io::g_mainConsole;
    g_consoleState.accessMask = console.getAccessMask();
    g_consoleState.workingPath = console.getWorkingPath();
    g_consoleState.useRelativePaths = console.getUseRelativePaths();
    g_consoleState.allowMultipleFileLoad = console.getAllowMultipleFileLoad();
    return *g_shell->application();
}

bool namesCrashCommand(const unsigned char* data, std::size_t size)
{
    static const char kWord[] = "crash";
    const std::size_t length = sizeof kWord - 1;
    for (std::size_t i = 0; i + length <= size; ++i) {
        std::size_t k = 0;
        while (k < length && (data[i + k] | 0x20) == kWord[k])
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

void resetConsole()
{
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return;
    console->setAccessMask(g_consoleState.accessMask);
    console->setWorkingPath(g_consoleState.workingPath);
    console->setUseRelativePaths(g_consoleState.useRelativePaths);
    console->setAllowMultipleFileLoad(g_consoleState.allowMultipleFileLoad);
}

} // namespace fuzz
