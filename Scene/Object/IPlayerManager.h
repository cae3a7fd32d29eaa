#pragma once
// The player manager as the world reaches it (interface 50035): creating,
// finding and listing players, the active player of the console, the player
// classes and the players file. The game server's player manager implements
// it and publishes itself in g_playerManager; while none is published the
// player commands are inactive and players read as none.

#include "Core/IRefCounted.h"

#include <string>
#include <utility>
#include <vector>

namespace world {

class IPlayer;

constexpr int kIdPlayerManager = 50035;
constexpr int kClassIdPlayerManager = 50036;

class IPlayerManager : public core::IRefCounted {
public:
    // A new player of the first class whose type name begins with typeName
    // (without regard to case), made the active player; null when none was
    // made (see the game server's player manager for the active player then).
    virtual IPlayer* createPlayer(const std::string& typeName, const std::string& name, int index) = 0;
    virtual IPlayer* getActivePlayer() = 0;
    virtual void setActivePlayer(IPlayer* player) = 0;
    virtual IPlayer* findPlayer(const std::string& name) = 0;
    // Every player, in the manager's order.
    virtual const std::vector<IPlayer*>& getPlayers() = 0;
    // The player of an index, or null.
    virtual IPlayer* getPlayer(int index) = 0;
    // The player of this machine; null on a dedicated server.
    virtual IPlayer* getLocalPlayer() = 0;
    // "UnknownPlayerClass" for a class id that is not registered.
    virtual std::string getPlayerClassName(int classId) = 0;
    // {class id, type name} in ascending class id.
    virtual void listPlayerClasses(std::vector<std::pair<int, std::string>>& out) = 0;
    // Writes the players file (see PlayersFile.h); false when the file could
    // not be opened or a write failed.
    virtual bool saveAll(const std::string& fileName) = 0;

protected:
    ~IPlayerManager() override = default;
};

// The program's player manager: the singleton "PlayerManager"; null until
// the game server's player manager is published.
extern IPlayerManager* g_playerManager;

} // namespace world
