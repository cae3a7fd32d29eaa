#include "Game/GameLogic/IGamePlayerManager.h"

#include "IO/Network/NetServices.h"

namespace game {

IGamePlayerManager* findGamePlayerManager()
{
    // The player manager publishes itself as the players service.
    return dynamic_cast<IGamePlayerManager*>(net::netServices().players);
}

} // namespace game
