#pragma once
// The console object "admin": the operator's commands for the map rotation,
// bans, kicks and the player list, all with access mask 1 whichever road a
// line arrives by (typed, a script, the ban list file, remote
// administration). Each command is active only while what it acts on
// exists: the map commands need the server's game logic, the ban commands
// the ban list, kickPlayer and listPlayers the game server. A second
// object, "Admin", is switched to with access mask 2 and has no commands.

namespace io {
class ConsoleMethodList;
}

namespace game {

// The round and map control of the server's game logic, as the map
// commands use it. The server's game logic registers it while it exists;
// without it (a client, or no game) the map commands are inactive.
class IAdminRoundControl {
public:
    virtual ~IAdminRoundControl() = default;
    // Ends the round and moves to the map of the next level index.
    virtual void runNextLevel() = 0;
    // Restarts the round on the current map.
    virtual void restartRound() = 0;
    // The stored next level index; -1 when none is stored.
    virtual int getStoredNextLevel() = 0;
    virtual void setNextLevel(int index) = 0;
};

// null withdraws it.
void setAdminRoundControl(IAdminRoundControl* control);
IAdminRoundControl* getAdminRoundControl();

// The map list index the next map change takes: the stored index when it
// is 0 or more, else the current index + 1, modulo the entry count; -1
// when the list is empty.
int nextLevelIndex(int storedIndex, int currentIndex, int mapCount);

// The "admin" commands in their order, then the "Admin" object.
void addAdminCommands(io::ConsoleMethodList& list);

} // namespace game
