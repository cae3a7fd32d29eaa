#pragma once
// The console commands of the server settings (object "sv"), the build
// number (object "misc") and the fog of the game logic
// ("Renderer.fogStartEndAndBase"), added to the module lists by the
// start-up registrations.

namespace io {
class ConsoleMethodList;
}

namespace game {

// The "sv" commands: the 72 of access mask 1, then "ranked" and
// "punkBuster" with access mask 2.
void addServerSettingsCommands(io::ConsoleMethodList& list);
// "misc.getBuildNr", answering the text the function gives.
void addMiscCommands(io::ConsoleMethodList& list, const char* (*versionText)());
// "Renderer.fogStartEndAndBase" (game module).
void addFogCommand(io::ConsoleMethodList& list);

// Builds the program's server settings (once) and lets the network layer
// ask them whether the anti-cheat kit runs.
void registerServerSettings();

} // namespace game
