/*
 * Holds the single registered soldier services pointer, null until registration; nothing here
 * deletes it.
 */
#include "Physics/SoldierServices.h"

namespace physics {

namespace {
ISoldierServices* g_soldierServices = nullptr;
}

void setSoldierServices(ISoldierServices* services)
{
    g_soldierServices = services;
}

ISoldierServices* getSoldierServices()
{
    return g_soldierServices;
}

} // namespace physics
