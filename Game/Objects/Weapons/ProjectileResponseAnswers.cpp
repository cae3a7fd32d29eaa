/*
 * Answers questions about a projectile for code that holds only a plain scene object. Each
 * function first casts the object, and a failed cast yields null, false or no action.
 */
#include "Game/Objects/Weapons/ProjectileResponseAnswers.h"

#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Physics/LatencyCompensation.h"
#include "Scene/Object/IPlayer.h"

namespace game {

world::IObject* projectileShooterVehicle(world::IObject* projectile)
{
    IProjectile* p = asProjectile(projectile);
    world::IPlayer* player = p ? p->getOwningPlayer() : nullptr;
    // Null also when the projectile has no owning player.
    return player ? player->getVehicle() : nullptr;
}

physics::ILatencyPlayer* projectileOwningLatencyPlayer(world::IObject* projectile)
{
    IProjectile* p = asProjectile(projectile);
    // The game's player answers both views of itself.
    return p ? dynamic_cast<physics::ILatencyPlayer*>(p->getOwningPlayer()) : nullptr;
}

bool projectileActiveDefenseEnabled(world::IObject* projectile)
{
    GenericProjectile* p = asGenericProjectile(projectile);
    // The template is read without a null test, so a generic projectile is expected to have one.
    return p && p->getProjectileTemplate()->getActiveDefenseEnabled();
}

void projectileSetActiveDefenseHit(world::IObject* projectile)
{
    // An object that is not a generic projectile is left untouched.
    if (GenericProjectile* p = asGenericProjectile(projectile))
        p->setActiveDefenseHit();
}

bool projectileDamagesManDownSoldiers(world::IObject* projectile)
{
    GenericProjectile* p = asGenericProjectile(projectile);
    return p && p->getProjectileTemplate()->getDamageMandownSoldiers();
}

} // namespace game
