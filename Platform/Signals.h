#pragma once
// Orderly quit requests from outside: SIGTERM, SIGINT and SIGHUP set a flag
// that the main loop polls. SIGPIPE, SIGTTIN and SIGTTOU are ignored.

namespace platform {

void installQuitSignals();
bool quitSignalled();
// The number of the last quit signal received (0 when none).
int quitSignalNumber();
// Clears the flag (tests).
void clearQuitSignal();

} // namespace platform
