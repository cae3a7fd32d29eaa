#pragma once
// The round and map control of the server's game logic, as the operator's
// map commands and the map vote use it. The server's game logic registers
// it while it exists; without it (a client, or no game) the map commands
// are inactive and a passed map vote changes nothing.

namespace game {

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

} // namespace game
