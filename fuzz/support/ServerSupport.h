#pragma once
// The server started in-process as the program starts it ("+dedicated 1
// +modPath mods/qv7300"), in the scratch folder on a copy of the sample mod,
// with no screen. Fuzz targets that feed scripts or console lines run them
// through its console.

#include <cstddef>
#include <string>

namespace game {
class Application;
}

namespace fuzz {

// Starts the server once per process; later calls return it.
game::Application& server();

// The folder of the running mod ("<scratch>/mods/qv7300/").
std::string modFolder();

// True when the text holds the word "crash" in any letter case. The
// console command Game.crash stops the process on purpose (it tests the
// crash dump); the console targets skip such inputs, since every one of them
// would be reported as a crash.
bool namesCrashCommand(const unsigned char* data, std::size_t size);

// Puts back what a script may have changed in the main console's own state
// (access mask, working path, relative paths), so each input starts alike.
void resetConsole();

} // namespace fuzz
