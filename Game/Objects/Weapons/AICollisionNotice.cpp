/*
 * Passes projectile events from the weapon code to the AI's collision handler. Both reports look
 * the handler up by name on each call instead of keeping a pointer, and do nothing while there is
 * none.
 */
#include "Game/Objects/Weapons/AICollisionNotice.h"

#include "AI/Interface/IQVCollisionHandler.h"
#include "Core/ClassManager.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

#include <string>

namespace game {

namespace {
// Made once: a projectile's flight allocates nothing.
const std::string kCollisionHandlerName = "IQVCollisionHandler";

ai::IQVCollisionHandler* collisionHandler()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<ai::IQVCollisionHandler*>(classes->getSimpleSingleton(kCollisionHandlerName))
                   : nullptr;
}
} // namespace

void reportProjectileToAI(world::IObject* projectile, world::IObject* objectHit, int material)
{
    ai::IQVCollisionHandler* handler = collisionHandler();
    // Only the projectile is checked; a null objectHit goes to the handler as it is.
    if (handler && projectile)
        handler->reportProjectileHit(projectile, objectHit, material);
}

void reportProjectilePassedToAI(world::IObject* projectile, const math::Vec3& point)
{
    if (!projectile || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return;
    IProjectile* shot = asProjectile(projectile);
    world::IObject* launcher = shot ? shot->getLauncher() : nullptr;
    world::IObject* root = launcher ? world::getRoot(launcher) : nullptr;
    // Each step from projectile to launcher to root object to AI object passes null on, so the
    // handler is looked up only once a shooter is found. The cast relies on what is registered
    // under this extension id.
    auto* shooter = root ? static_cast<ai::IAIObject*>(
                               root->getExtension(world::kExtAICounterpart, world::kExtAICounterpart))
                         : nullptr;
    ai::IQVCollisionHandler* handler = shooter ? collisionHandler() : nullptr;
    if (handler)
        handler->reportThreeValues(shooter, point, nullptr);
}

} // namespace game
