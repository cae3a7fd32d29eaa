/*
 * Holds a projectile template's detonation settings, creates their runtime halves and writes the
 * settings out as text. The two angle setters share one clamp, so the stored cones are already
 * normalised when they are saved. Most lines are written only when a value differs from its
 * default, which ties the literals here to the field initialisers in the header. The replenish
 * variant builds on the default component and adds its own lines after the inherited ones.
 */
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"

#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Weapons/ProjectileComponents/DetonationCompRuntime.h"

namespace game {

namespace {

// 180 degrees or more mean no cone; the rest is held within 0..180 (NaN
// gives 0).
float detonationConeDegrees(float degrees)
{
    if (degrees >= 180.0f)
        return 0.0f;
    // NaN fails both comparisons and ends here as 0. An angle of -5 also gives 0, while 90 stays
    // 90.
    return degrees > 0.0f ? degrees : 0.0f;
}

} // namespace

DefaultDetonationComp::DefaultDetonationComp() : DefaultDetonationComp(kClassId) {}

DefaultDetonationComp::DefaultDetonationComp(int classId) : ProjectileTemplateComponent(kFamilyId, classId)
{
    // A derived component passes its own class id to the base, so the default id is added here to
    // let it be found under both.
    answersClass(kClassIdDefaultDetonationComp);
}

core::IRefCounted* DefaultDetonationComp::createRuntimeComponent()
{
    return DetonationCompRuntime::create(this);
}

void DefaultDetonationComp::setExplosionConeAngle(float degrees)
{
    // Setting 200 stores 0, which appendSaveLines then leaves out as the default; 120 is stored
    // and written unchanged.
    m_explosionConeAngle = detonationConeDegrees(degrees);
}

void DefaultDetonationComp::setTriggerAngle(float degrees)
{
    m_triggerAngle = detonationConeDegrees(degrees);
}

void DefaultDetonationComp::appendSaveLines(WeaponSaveText& text)
{
    // The last argument has to equal the field's initialiser. If the radius default became 12 only
    // in the header, a radius of 10 would be left out here and come back as 12.
    text.valueUnless("detonation.explosionMaterial", m_explosionMaterial, -1);
    text.valueUnless("detonation.explosionRadius", m_explosionRadius, 10.0f);
    text.valueUnless("detonation.explosionConeAngle", m_explosionConeAngle, 0.0f);
    text.valueUnless("detonation.explosionYMod", m_explosionYMod, 1.0f);
    text.valueUnless("detonation.explosionForce", m_explosionForce, 150.0f);
    text.valueUnless("detonation.explosionDamage", m_explosionDamage, 500.0f);
    text.valueUnless("detonation.detonateDistanceToTarget", m_detonateDistanceToTarget, 0.0f);
    text.valueUnless("detonation.minDetonationSpeed", m_minDetonationSpeed, 0.0f);
    // Flags that start true are written only when off, as an explicit 0; flagIf serves those that
    // start false.
    if (!m_detonateOnWaterCollision)
        text.raw("detonation.detonateOnWaterCollision", "0");
    text.textUnlessEmpty("detonation.endEffectTemplate", m_endEffectTemplate);
    text.flagIf("detonation.useMMOnEndEffect", m_useMMOnEndEffect);
    text.flagIf("detonation.isEMPWeapon", m_isEMPWeapon);
    // A radius of 0 drops the whole group: a trigger type of 2 is then not written at all. The
    // trigger angle is outside the group and is saved regardless.
    if (m_triggerRadius != 0.0f) {
        text.value("detonation.triggerRadius", m_triggerRadius);
        if (m_triggerType != 0)
            text.raw("detonation.triggerType",
                     templateEnumerationText(TemplateEnumeration::RadiusTriggerType, m_triggerType));
        text.valueUnless("detonation.triggerVictimMinSpeed", m_triggerVictimMinSpeed, 0.0f);
        text.flagIf("detonation.radiusDetonateWithAirVehicles", m_radiusDetonateWithAirVehicles);
    }
    text.valueUnless("detonation.detectionRadius", m_detectionRadius, 1.5f);
    text.flagIf("detonation.showMineIndicationIcon", m_showMineIndicationIcon);
    // One nonzero axis is enough to write the whole vector, so (0,90,0) is saved with its zeros.
    if (m_effectRotation.x != 0.0f || m_effectRotation.y != 0.0f || m_effectRotation.z != 0.0f)
        text.value("detonation.effectRotation", m_effectRotation);
    if (!m_useCollisionNormal)
        text.raw("detonation.useCollisionNormal", "0");
    text.valueUnless("detonation.triggerAngle", m_triggerAngle, 0.0f);
    text.valueUnless("detonation.maxDepthForExplosion", m_maxDepthForExplosion, 2.0f);
    text.flagIf("detonation.allowFriendlyFireDetonation", m_allowFriendlyFireDetonation);
    text.flagIf("detonation.preventDetonationFromDestroyedParent", m_preventDetonationFromDestroyedParent);
}

core::IRefCounted* ReplenishDetonationComp::createRuntimeComponent()
{
    return ReplenishDetonationRuntime::create(this);
}

ReplenishDetonationComp::ReplenishDetonationComp() : DefaultDetonationComp(kClassId) {}

void ReplenishDetonationComp::appendSaveLines(WeaponSaveText& text)
{
    DefaultDetonationComp::appendSaveLines(text);
    // Written even at its default of 0, unlike the strength below.
    text.raw("detonation.replenishingType",
             templateEnumerationText(TemplateEnumeration::ReplenishingType, m_replenishingType));
    text.valueUnless("detonation.replenishingStrength", m_replenishingStrength, 0.0f);
}

} // namespace game
