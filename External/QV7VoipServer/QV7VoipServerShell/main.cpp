// Entry point of the voice server program: start-up, the main loop and
// shut-down of the shell, exit code 0. SIGTERM, SIGINT and SIGHUP stop the
// loop like the console's quit.

#include "External/QV7VoipServer/QV7VoipServerShell/VoipServerShell.h"
#include "Platform/Signals.h"

int main()
{
    platform::installQuitSignals();
    auto* shell = new voipshell::VoipServerShell();
    shell->startup();
    shell->run();
    shell->shutdown();
    shell->release();
    return 0;
}
