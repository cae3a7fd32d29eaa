/*
 * Answers interface queries for projectile template components, replacing the firearm component id
 * with the projectile one.
 */
#include "Game/Objects/Weapons/ProjectileTemplateComponent.h"

namespace game {

void* ProjectileTemplateComponent::queryInterface(int interfaceId)
{
    // Must come before the base call, whose answer would otherwise count.
    if (interfaceId == kIdWeaponTemplateComponent)
        return nullptr;
    if (interfaceId == kIdProjectileTemplateComponent)
        return static_cast<world::ITemplateComponent*>(this);
    return WeaponTemplateComponent::queryInterface(interfaceId);
}

} // namespace game
