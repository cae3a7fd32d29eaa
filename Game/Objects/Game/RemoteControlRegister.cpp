/*
 * Holds the one pointer to the remote-control register; setting it replaces the earlier pointer
 * and deletes nothing.
 */
#include "Game/Objects/Game/RemoteControlRegister.h"

namespace game {

namespace {
IRemoteControlRegister* g_remoteControlRegister = nullptr;
} // namespace

void setRemoteControlRegister(IRemoteControlRegister* registry)
{
    g_remoteControlRegister = registry;
}

IRemoteControlRegister* getRemoteControlRegister()
{
    return g_remoteControlRegister;
}

} // namespace game
