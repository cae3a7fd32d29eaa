/*
 * Keeps the registered services in one file-local pointer; a later registration simply replaces
 * the earlier one.
 */
#include "Game/Common/GhostingServices.h"

namespace game {

namespace {
IGhostingServices* g_ghostingServices = nullptr;
}

void setGhostingServices(IGhostingServices* services)
{
    g_ghostingServices = services;
}

IGhostingServices* getGhostingServices()
{
    return g_ghostingServices;
}

} // namespace game
