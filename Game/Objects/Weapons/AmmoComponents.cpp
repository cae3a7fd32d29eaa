/*
 * Turns the settings of an ammo template into the forms other code needs: step counts and per-step
 * rates for the simulation, text lines for saving, and a runtime object for a weapon. Setters
 * compute the derived number at once, so later readers only fetch it. Saving runs from the base to
 * the kind: each derived appendSaveLines calls AmmoComp's first and then adds its own lines. Each
 * concrete kind passes itself to its runtime class, which reads the settings back from it.
 */
#include "Game/Objects/Weapons/AmmoComponents.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Weapons/AmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/ActiveDefenseAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/CamouflageAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/PulseMeterAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/ReplenishingAmmoCompRuntime.h"

#include <algorithm>
#include <cmath>

namespace game {

// --- AmmoComp ------------------------------------------------------------------

AmmoComp::AmmoComp(int classId) : WeaponTemplateComponent(kFamilyIdAmmoComp, classId)
{
    // The base class gets the kind's own class id; this adds the common one, so a component of any
    // kind also answers to AmmoComp.
    answersClass(kClassIdAmmoComp);
}

// Seconds and steps are stored together and must not be set apart. At 30 steps a second, the
// default of 2 seconds goes with 60 steps.
void AmmoComp::setReloadTime(float seconds)
{
    m_reloadTime = seconds;
    m_reloadSteps = secondsToSteps(seconds);
}

void AmmoComp::setFirstShotExtraTime(float seconds)
{
    m_firstShotExtraTime = seconds;
    m_firstShotExtraSteps = secondsToSteps(seconds);
}

void AmmoComp::setLastShotExtraTime(float seconds)
{
    m_lastShotExtraTime = seconds;
    m_lastShotExtraSteps = secondsToSteps(seconds);
}

void AmmoComp::setChangeMagAt(float fraction)
{
    // Not a number names no fraction: the old one stays.
    if (std::isnan(fraction))
        return;
    // clamp would let a NaN through, as both of its comparisons come out false, hence the test
    // above. Otherwise 1.4 becomes 1 and -0.5 becomes 0.
    m_changeMagAt = std::clamp(fraction, 0.0f, 1.0f);
}

void AmmoComp::setMinimumTimeUntilReload(float seconds)
{
    m_minimumTimeUntilReload = seconds;
    m_minimumStepsUntilReload = secondsToSteps(seconds);
}

// The last argument of each valueUnless repeats the member's initial value in the header. The two
// must change together, or a setting equal to the old default would be left out of the saved text
// and come back as the new one.
void AmmoComp::appendSaveLines(WeaponSaveText& text)
{
    text.valueUnless("ammo.ammoType", m_ammoType, 0);
    text.valueUnless("ammo.nrOfMags", m_nrOfMags, 5);
    text.valueUnless("ammo.magSize", m_magSize, 30);
    text.valueUnless("ammo.reloadAmount", m_reloadAmount, 0);
    text.valueUnless("ammo.changeMagAt", m_changeMagAt, 0.7f);
    text.valueUnless("ammo.reloadTime", m_reloadTime, 2.0f);
    text.valueUnless("ammo.firstShotExtraTime", m_firstShotExtraTime, 0.0f);
    text.valueUnless("ammo.lastShotExtraTime", m_lastShotExtraTime, 0.0f);
    text.valueUnless("ammo.minimumTimeUntilReload", m_minimumTimeUntilReload, 0.0f);
    text.flagIf("ammo.autoReload", m_autoReload);
    text.flagIf("ammo.instantReloadOnEnable", m_instantReloadOnEnable);
    text.textUnlessEmpty("ammo.magLinkWeapon", m_magLinkWeapon);
    text.flagIf("ammo.toggleWhenNoAmmo", m_toggleWhenNoAmmo);
    // This flag and allowReplenish start out true, so the line worth saving is the one that turns
    // them off; flagIf serves the flags that start out false.
    if (!m_reloadWithoutPlayer)
        text.raw("ammo.reloadWithoutPlayer", "0");
    if (!m_allowReplenish)
        text.raw("ammo.allowReplenish", "0");
    text.flagIf("ammo.allowReloadWithFullMag", m_allowReloadWithFullMag);
    text.flagIf("ammo.forceSoundPostReloadOnReload", m_forceSoundPostReloadOnReload);
}

// Leaves the setting itself alone, so a template with 300 magazines is still saved with 300
// although its weapons use 256. Negative values pass the first test unchanged.
int AmmoComp::getNrOfMagsForUse()
{
    if (m_nrOfMags <= kMaxMagazines)
        return m_nrOfMags;
    if (!m_magazineCapReported) {
        // Stays set for the life of the component: a second setting above the cap is held to 256
        // too, but not logged again.
        m_magazineCapReported = true;
        QV_LOG << "Error: ammo.nrOfMags " << m_nrOfMags << " is above " << kMaxMagazines << "; weapons keep "
               << kMaxMagazines;
    }
    return kMaxMagazines;
}

DefaultAmmoComp::DefaultAmmoComp() : AmmoComp(kClassIdDefaultAmmoComp) {}

core::IRefCounted* DefaultAmmoComp::createRuntimeComponent()
{
    // true makes the runtime's allowsReplenish follow the template's allowReplenish flag; with
    // false it would answer true whatever the flag says.
    return AmmoCompRuntime::create(this, true);
}

CamouflageAmmoComp::CamouflageAmmoComp() : AmmoComp(kClassIdCamouflageAmmoComp) {}

// --- ReplenishingAmmoComp ------------------------------------------------------

ReplenishingAmmoComp::ReplenishingAmmoComp() : AmmoComp(kClassIdReplenishingAmmoComp) {}

void ReplenishingAmmoComp::setAbilityDrain(float value)
{
    m_abilityDrain = value;
    // The simulation runs 30 steps a second, so a drain of 3 per second is 0.1 per step.
    m_abilityDrainPerStep = value / 30.0f;
}

void ReplenishingAmmoComp::setAbilityStrength(float value)
{
    m_abilityStrength = value;
    m_abilityStrengthPerStep = value / 30.0f;
}

void ReplenishingAmmoComp::setReplenishingType(int value)
{
    // Out-of-range numbers move to the nearest end: -1 becomes 0 and 7 becomes 3.
    m_replenishingType = std::clamp(value, 0, 3);
}

void ReplenishingAmmoComp::appendSaveLines(WeaponSaveText& text)
{
    AmmoComp::appendSaveLines(text);
    text.valueUnless("ammo.abilityDrain", m_abilityDrain, -1.0f);
    text.valueUnless("ammo.abilityRadius", m_abilityRadius, 1.0f);
    text.valueUnless("ammo.abilityStrength", m_abilityStrength, 1.0f);
    text.valueUnless("ammo.abilityCost", m_abilityCost, 0.0f);
    text.valueUnless("ammo.abilityMaterial", m_abilityMaterial, -1);
    // Written even at its default of 0, unlike the settings around it, and as the enumeration's
    // text instead of the number.
    text.raw("ammo.replenishingType",
             templateEnumerationText(TemplateEnumeration::ReplenishingType, m_replenishingType));
    text.flagIf("ammo.onlyActiveWhileFiring", m_onlyActiveWhileFiring);
}

// --- ActiveDefenseAmmoComp -----------------------------------------------------

ActiveDefenseAmmoComp::ActiveDefenseAmmoComp() : AmmoComp(kClassIdActiveDefenseAmmoComp) {}

void ActiveDefenseAmmoComp::appendSaveLines(WeaponSaveText& text)
{
    AmmoComp::appendSaveLines(text);
    text.valueUnless("ammo.detonateMaterial", m_detonateMaterial, 0);
    text.valueUnless("ammo.protectionRadius", m_protectionRadius, 0.0f);
}

// --- PulseMeterAmmoComp --------------------------------------------------------

PulseMeterAmmoComp::PulseMeterAmmoComp() : AmmoComp(kClassIdPulseMeterAmmoComp) {}

void PulseMeterAmmoComp::appendSaveLines(WeaponSaveText& text)
{
    AmmoComp::appendSaveLines(text);
    text.valueUnless("pulse.viewDistance", m_viewDistance, 0.0f);
    text.valueUnless("pulse.fov", m_fov, 0.0f);
    text.valueUnless("pulse.revealTime", m_revealTime, 10);
}

core::IRefCounted* CamouflageAmmoComp::createRuntimeComponent()
{
    return CamouflageAmmoCompRuntime::create(this);
}

core::IRefCounted* ActiveDefenseAmmoComp::createRuntimeComponent()
{
    return ActiveDefenseAmmoCompRuntime::create(this);
}

core::IRefCounted* PulseMeterAmmoComp::createRuntimeComponent()
{
    return PulseMeterAmmoCompRuntime::create(this);
}

core::IRefCounted* ReplenishingAmmoComp::createRuntimeComponent()
{
    return ReplenishingAmmoCompRuntime::create(this);
}

} // namespace game
