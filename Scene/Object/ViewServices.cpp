/*
 * Keeps one process-wide services pointer, without taking a reference, and answers view questions
 * through it. With none set, the three camera permissions are granted and the game status is 0.
 */
#include "Scene/Object/IViewServices.h"

namespace world {

namespace {
IViewServices* g_viewServices = nullptr;
} // namespace

void setViewServices(IViewServices* services)
{
    g_viewServices = services;
}

IViewServices* getViewServices()
{
    return g_viewServices;
}

bool viewAllowsFreeCam()
{
    return !g_viewServices || g_viewServices->getAllowFreeCam();
}

bool viewAllowsExternalViews()
{
    return !g_viewServices || g_viewServices->getAllowExternalViews();
}

bool viewAllowsNoseCam()
{
    return !g_viewServices || g_viewServices->getAllowNoseCam();
}

int viewGameStatus()
{
    return g_viewServices ? g_viewServices->getGameStatus() : 0;
}

} // namespace world
