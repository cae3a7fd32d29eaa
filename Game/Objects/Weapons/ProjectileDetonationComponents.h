#pragma once
// The detonation components of a projectile template (family 50511): the
// blast a projectile sets off (material, radius, cone, vertical modifier,
// force, damage, end effect), the depth below which it is smothered, the
// proximity trigger of mines (radius, kinds of victim, cone, speed), the
// detection radius and mine icon, the EMP and friendly-fire rules, and (the
// replenish detonation, which also answers the default class) a heal,
// ammunition or team effect. Each projectile gets its runtime half, which
// detonates.

#include "Core/Math/Vector.h"
#include "Game/Objects/Weapons/ProjectileTemplateComponent.h"

#include <string>

namespace game {

class DefaultDetonationComp : public ProjectileTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdDetonationComp;
    static constexpr int kClassId = kClassIdDefaultDetonationComp;

    DefaultDetonationComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Degrees; 180 or more switch the cone off (0), the rest is held within
    // 0..180.
    void setExplosionConeAngle(float degrees);
    float getExplosionConeAngle() const { return m_explosionConeAngle; }
    void setTriggerAngle(float degrees);
    float getTriggerAngle() const { return m_triggerAngle; }
    // RadiusTriggerType: 0 none, 1 personnel, 2 vehicles, 3 any.
    void setTriggerType(int value) { m_triggerType = value; }
    int getTriggerType() const { return m_triggerType; }

    std::string m_endEffectTemplate;
    // Set by no command; answered to the projectile.
    bool m_detonationFlag = false;
    int m_explosionMaterial = -1;
    float m_explosionForce = 150.0f;
    float m_explosionYMod = 1.0f;
    float m_explosionRadius = 10.0f;
    float m_explosionDamage = 500.0f;
    float m_maxDepthForExplosion = 2.0f;
    float m_triggerRadius = 0.0f;
    float m_detonateDistanceToTarget = 0.0f;
    float m_minDetonationSpeed = 0.0f;
    float m_detectionRadius = 1.5f;
    bool m_radiusDetonateWithAirVehicles = false;
    bool m_showMineIndicationIcon = false;
    bool m_useMMOnEndEffect = false;
    bool m_isEMPWeapon = false;
    float m_triggerVictimMinSpeed = 0.0f;
    bool m_detonateOnWaterCollision = true;
    bool m_useCollisionNormal = true;
    math::Vec3 m_effectRotation;
    bool m_allowFriendlyFireDetonation = false;
    bool m_preventDetonationFromDestroyedParent = false;

protected:
    explicit DefaultDetonationComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_explosionConeAngle = 0.0f;
    int m_triggerType = 0;
    float m_triggerAngle = 0.0f;
};

class ReplenishDetonationComp : public DefaultDetonationComp {
public:
    static constexpr int kClassId = kClassIdReplenishDetonationComp;

    ReplenishDetonationComp();
    core::IRefCounted* createRuntimeComponent() override;

    float m_replenishingStrength = 0.0f;
    // ReplenishingType: 0 heal, 1 ammunition, 2 team.
    int m_replenishingType = 0;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

} // namespace game
