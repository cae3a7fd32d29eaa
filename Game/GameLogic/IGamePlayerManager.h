#pragma once
// What the rules and the player objects ask of the game's player manager
// beyond the world's view of it: finding a player by name, renaming one,
// registering the player class, and the auto-controller players the rules
// update. The game server's player manager implements it and publishes
// itself as the network layer's players service, where the lookup finds it.

#include "Scene/Object/IPlayerManager.h"

#include <string>
#include <vector>

namespace game {

class IGamePlayerManager : public world::IPlayerManager {
public:
    // Names compared without regard to case; null when nobody has it.
    virtual world::IPlayer* getPlayerByName(const std::string& name) = 0;
    virtual bool renamePlayer(world::IPlayer* player, const std::string& newName) = 0;
    virtual void registerPlayerClass(int classId, const std::string& name) = 0;
    virtual const std::vector<world::IPlayer*>& getAutoControllerPlayers() const = 0;
};

// The program's player manager (null until its singleton is created).
IGamePlayerManager* findGamePlayerManager();

} // namespace game
