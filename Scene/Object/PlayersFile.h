#pragma once
// The players file: the console lines that recreate the players of the
// player manager, one block per player in the manager's order:
//
//   Player.create <class type name> <name>
//   Player.isAi 1          (only for an AI player)
//   Player.isNetwork 1     (only for a network player)
//
// Run through the console, each create line makes its player the active
// player, so the flag lines that follow apply to it. A player whose name
// cannot be written into a script (ScriptNames.h) is left out with one log
// line.

#include <string>

namespace world {

class IPlayer;
class IPlayerManager;

// The player's block; empty when the player is left out.
std::string playerBlockText(IPlayer& player, const std::string& className);

// Creates or empties the file through the file manager and lets every player
// that answers the console-save interface write its block, each with one
// write. False when the file cannot be opened or a block is not written
// whole (the file is closed first).
bool savePlayersFile(IPlayerManager& manager, const std::string& fileName);

} // namespace world
