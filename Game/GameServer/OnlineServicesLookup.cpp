/*
 * Keeps one unowned pointer to the online services; setting null withdraws them without freeing
 * anything.
 */
#include "Game/GameServer/IOnlineServices.h"

namespace game {

namespace {

IOnlineServices* g_onlineServices = nullptr;

} // namespace

IOnlineServices* getOnlineServices()
{
    return g_onlineServices;
}

void setOnlineServices(IOnlineServices* services)
{
    g_onlineServices = services;
}

} // namespace game
