/*
 * Holds the current game server as a plain pointer, null at start and never deleted here.
 */
#include "Game/Common/NetworkGameServer.h"

namespace game {

namespace {
INetworkGameServer* g_networkGameServer = nullptr;
}

void setNetworkGameServer(INetworkGameServer* server)
{
    g_networkGameServer = server;
}

INetworkGameServer* getNetworkGameServer()
{
    return g_networkGameServer;
}

} // namespace game
