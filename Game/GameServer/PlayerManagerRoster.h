#pragma once
// The game server's roster over the program's player manager: the players
// are the manager's, made of the standard player class, and each serves the
// game server through its server face (kIdServerPlayer), which the player
// class answers. A player object without that face cannot be driven by the
// game server: creating one undoes it, and the lists leave such players out.

#include "Game/GameLogic/ServerPlayer.h"

namespace world {
class IPlayer;
}

namespace game {

class PlayerManager;

// The server face of a world player; null for null or a player without one.
IServerPlayer* serverFaceOf(world::IPlayer* player);

class PlayerManagerRoster final : public IPlayerRoster {
public:
    explicit PlayerManagerRoster(PlayerManager& manager) : m_manager(manager) {}

    IServerPlayer* createPlayer(const std::string& name, int index) override;
    void removePlayer(IServerPlayer* player) override;
    IServerPlayer* getPlayer(int index) override;
    IServerPlayer* findPlayer(const std::string& name) override;
    void getPlayers(std::vector<IServerPlayer*>& out) override;
    int getPlayerCount() override;

private:
    PlayerManager& m_manager;
};

// The roster the game server uses: the one published with setPlayerRoster,
// else one over the program's player manager while that exists, else null.
IPlayerRoster* currentPlayerRoster();

} // namespace game
