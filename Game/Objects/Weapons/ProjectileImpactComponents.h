#pragma once
// The projectile template components that decide what a hit does to the
// flight besides the collision: penetration (family 50531: whether the
// projectile may pass through solid and through liquid materials) and
// ricochet (family 50527, no settings), and the projectile's sound (family
// 50515, no settings). Each class answers its own class id only.

#include "Game/Objects/Weapons/ProjectileTemplateComponent.h"

namespace game {

class DefaultPenetrateComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdPenetrateComp;
    static constexpr int kClassId = kClassIdDefaultPenetrateComp;

    DefaultPenetrateComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;

    bool m_allowSolidPenetration = true;
    bool m_allowLiquidPenetration = true;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

class DefaultRicochetComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdRicochetComp;
    static constexpr int kClassId = kClassIdDefaultRicochetComp;

    DefaultRicochetComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;
};

class DefaultProjSoundComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdProjSoundComp;
    static constexpr int kClassId = kClassIdDefaultProjSoundComp;

    DefaultProjSoundComp() : ProjectileTemplateComponent(kFamilyId, kClassId) {}
    core::IRefCounted* createRuntimeComponent() override;
};

} // namespace game
