#pragma once
// The per-projectile half of the penetration component: whether a hit lets
// the projectile pass through what it hit, and what that costs it. Terrain
// and static geometry stop it; a liquid lets it through when the template
// allows liquids. Through an object the projectile leans by the material's
// deviation (drawn from the tick, so every penetration of one tick leans
// alike) and loses damage by the thickness it crossed: a ray along its new
// heading through the object's collision finds the far side. A hit whose
// remaining damage is under a tenth of the base damage is refused, and the
// projectile then detonates.

#include "Game/Objects/Weapons/ProjectileImpactComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"

namespace game {

class Material;

class PenetrateCompRuntime final
    : public ProjectileComponentRuntime<IPenetrateComp, kIdProjPenetrateComp, DefaultPenetrateComp> {
public:
    static core::IRefCounted* create(DefaultPenetrateComp* component);

    bool tryPenetrate(world::IObject* hitObject, const math::Vec3& offset, int projectileMaterial, int hitMaterial,
                      float damageFactor, float baseDamage, float lifeTime, ProjectileRestart& restart) override;

private:
    explicit PenetrateCompRuntime(DefaultPenetrateComp* component) : ComponentRuntime(component) {}
};

// The share of the base damage below which a penetration is refused.
constexpr float kPenetrationLeastShare = 0.1f;

} // namespace game
