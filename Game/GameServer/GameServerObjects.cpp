// The game server's control objects and world objects: seating players in
// objects and taking them out, and making and removing objects on behalf of
// the game with the events that tell the clients.

#include "Game/GameServer/GameServer.h"

#include <cstdio>

namespace game {

bool GameServer::setPlayerControlObject(world::IPlayer*, world::IObject*, bool, bool)
{
    std::fprintf(stderr, "setPlayerControlObject: not available on this server yet.\n");
    return false;
}

bool GameServer::exitVehicle(world::IPlayer*, bool, bool)
{
    std::fprintf(stderr, "exitVehicle: not available on this server yet.\n");
    return false;
}

world::IObject* GameServer::createObject(const ObjectCreationRecord&)
{
    std::fprintf(stderr, "createObject: not available on this server yet.\n");
    return nullptr;
}

void GameServer::registerObject(world::IObjectTemplate*)
{
    std::fprintf(stderr, "registerObject: not available on this server yet.\n");
}

bool GameServer::destroyObject(world::IObject*)
{
    std::fprintf(stderr, "destroyObject: not available on this server yet.\n");
    return false;
}

} // namespace game
