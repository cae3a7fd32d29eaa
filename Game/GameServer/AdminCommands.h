#pragma once
// The console object "admin": the operator's commands for the map rotation,
// bans, kicks and the player list, all with access mask 1 whichever road a
// line arrives by (typed, a script, the ban list file, remote
// administration). Each command is active only while what it acts on
// exists: the map commands need the server's game logic, the ban commands
// the ban list, kickPlayer and listPlayers the game server. A second
// object, "Admin", is switched to with access mask 2 and has no commands.

#include "Game/GameLogic/IAdminRoundControl.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

// The map list index the next map change takes: the stored index when it
// is 0 or more, else the current index + 1, modulo the entry count; -1
// when the list is empty.
int nextLevelIndex(int storedIndex, int currentIndex, int mapCount);

// The "admin" commands in their order, then the "Admin" object.
void addAdminCommands(io::ConsoleMethodList& list);

} // namespace game
