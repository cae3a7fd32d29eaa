#pragma once
// The shared base of the projectile template components (collision,
// detonation, sound, seek, follow, ricochet, penetration). They are weapon
// template components in all but their kind interface: they answer the
// projectile-component interface (50503) where firearm components answer
// 50351. Like the firearm's, they hold configuration only and make no
// runtime component yet.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

namespace game {

class ProjectileTemplateComponent : public WeaponTemplateComponent {
public:
    // 1, 50379 and 50503 give the component; 923378943 its console-save
    // face.
    void* queryInterface(int interfaceId) override;

protected:
    using WeaponTemplateComponent::WeaponTemplateComponent;
};

} // namespace game
