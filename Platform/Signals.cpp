#include "Platform/Signals.h"

#include <csignal>
#include <cstring>

namespace platform {

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;

extern "C" void onQuitSignal(int sig) { g_quitSignal = sig; }
} // namespace

void installQuitSignals()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // A server started in the background of a shell must not be stopped by
    // the terminal: a read then fails (the console reader ends), a write goes
    // through.
    sigaction(SIGTTIN, &ignore, nullptr);
    sigaction(SIGTTOU, &ignore, nullptr);
}

bool quitSignalled() { return g_quitSignal != 0; }
int quitSignalNumber() { return g_quitSignal; }
void clearQuitSignal() { g_quitSignal = 0; }

} // namespace platform
