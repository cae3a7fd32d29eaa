/*
 * Keeps one plain pointer to the registered services; a new registration replaces the old one
 * without deleting it.
 */
#include "Physics/MeshResponseServices.h"

namespace physics {

namespace {

IMeshResponseServices* g_services = nullptr;

} // namespace

void setMeshResponseServices(IMeshResponseServices* services)
{
    g_services = services;
}

IMeshResponseServices* getMeshResponseServices()
{
    return g_services;
}

} // namespace physics
