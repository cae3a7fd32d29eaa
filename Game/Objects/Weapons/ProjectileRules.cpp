/*
 * Keeps one process-wide pointer to the registered projectile rules and falls back to a neutral
 * instance, so projectile code can call projectileRules() without a null test.
 */
#include "Game/Objects/Weapons/ProjectileRules.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"

namespace game {

namespace {

IProjectileRules* g_projectileRules = nullptr;

class NeutralProjectileRules final : public IProjectileRules {};

NeutralProjectileRules g_neutralProjectileRules;

} // namespace

void IProjectileRules::destroyObject(world::IObject* object)
{
    if (!object)
        return;
    if (world::g_objectManager)
        world::g_objectManager->deleteObject(object);
    else
        object->destroy(true);
}

void setProjectileRules(IProjectileRules* rules)
{
    g_projectileRules = rules;
}

IProjectileRules* getProjectileRules()
{
    return g_projectileRules;
}

// The choice is made afresh on each call, so a reference kept across setProjectileRules() may name
// rules that are no longer registered.
IProjectileRules& projectileRules()
{
    return g_projectileRules ? *g_projectileRules : g_neutralProjectileRules;
}

} // namespace game
