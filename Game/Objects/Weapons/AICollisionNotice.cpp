#include "Game/Objects/Weapons/AICollisionNotice.h"

#include "AI/Interface/IQVCollisionHandler.h"
#include "Core/ClassManager.h"

#include <string>

namespace game {

namespace {
// Made once: a projectile's flight allocates nothing.
const std::string kCollisionHandlerName = "IQVCollisionHandler";
} // namespace

void reportProjectileToAI(world::IObject* projectile, world::IObject* objectHit, int material)
{
    core::ClassManager* classes = core::g_classManager;
    auto* handler =
        classes ? static_cast<ai::IQVCollisionHandler*>(classes->getSimpleSingleton(kCollisionHandlerName)) : nullptr;
    if (handler && projectile)
        handler->reportProjectileHit(projectile, objectHit, material);
}

} // namespace game
