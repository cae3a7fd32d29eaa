/*
 * Holds the registered game and physics services as unowned pointers, and answers the server
 * question with false while no game is registered, so that query needs no null check.
 */
#include "Scene/Object/WorldServices.h"

namespace world {

namespace {
IWorldGame* g_worldGame = nullptr;
IWorldPhysics* g_worldPhysics = nullptr;
} // namespace

void setWorldGame(IWorldGame* game)
{
    g_worldGame = game;
}

IWorldGame* getWorldGame()
{
    return g_worldGame;
}

bool isServerGame()
{
    return g_worldGame && g_worldGame->isServer();
}

void setWorldPhysics(IWorldPhysics* physics)
{
    g_worldPhysics = physics;
}

IWorldPhysics* getWorldPhysics()
{
    return g_worldPhysics;
}

} // namespace world
