// Entry point of the dedicated game server.

#include "Core/System.h"
#include "Game/Main/Application.h"
#include "Platform/CommandLine.h"
#include "Platform/Signals.h"

// Installs the quit signals first, then creates the global system that must outlive guardedMain,
// whose result becomes the exit code.
int main(int argc, char** argv)
{
    platform::installQuitSignals();
    core::g_system = new core::System();
    int code = game::guardedMain(platform::joinCommandLine(argc, argv));
    core::g_system->release();
    core::g_system = nullptr;
    return code;
}
