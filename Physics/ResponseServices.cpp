/*
 * Keeps one registered provider for material properties and one for game services, and passes
 * material queries on to the former. The pointers are read anew on each call, so a registration
 * counts from the next query on. A provider must be removed or replaced before it is destroyed,
 * since only its address is kept.
 */
#include "Physics/ResponseServices.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

namespace physics {

namespace {

IResponseMaterials* g_materials = nullptr;
IResponseGameServices* g_gameServices = nullptr;

// What the material manager answers for a material it does not know.
constexpr float kDefaultElasticity = 1.0f;
constexpr float kDefaultFriction = 1.0f;
constexpr float kDefaultResistance = 1.0f;

} // namespace

bool isProjectile(world::IObject* object)
{
    // A null object counts as no projectile.
    return object && object->queryInterface(kIdProjectile) != nullptr;
}

void setResponseMaterials(IResponseMaterials* materials)
{
    g_materials = materials;
}

IResponseMaterials* getResponseMaterials()
{
    return g_materials;
}

float materialElasticity(int material)
{
    return g_materials ? g_materials->getElasticity(material) : kDefaultElasticity;
}

float materialPairFriction(int first, int second)
{
    return g_materials ? g_materials->getPairFriction(first, second) : kDefaultFriction;
}

bool materialHasWaterPhysics(int material)
{
    // Without a provider the answer is false, whereas the numeric properties fall back to 1.
    return g_materials && g_materials->hasWaterPhysics(material);
}

float materialResistance(int material)
{
    return g_materials ? g_materials->getResistance(material) : kDefaultResistance;
}

void setResponseGameServices(IResponseGameServices* services)
{
    g_gameServices = services;
}

IResponseGameServices* getResponseGameServices()
{
    return g_gameServices;
}

} // namespace physics
