/*
 * Stores the ammo settings of a weapon template and hands them out to the commands, the save text
 * and the runtime halves of weapons. Settings are written through the setters, several of which
 * also keep a derived step count or per-step rate next to the value. createRuntimeComponent then
 * builds the per-weapon object, which reads its numbers from the template while the weapon is in
 * use. The initial values below act as the defaults the save code compares against, so they have a
 * second copy in the appendSaveLines methods.
 */
#pragma once
// The ammo template components: the magazine data and reload timing of a
// weapon (AmmoComp, the family base every ammo component answers) and, per
// kind, an ability the weapon spends or spreads (ReplenishingAmmoComp), a
// protective field (ActiveDefenseAmmoComp) or a pulse that reveals enemies
// (PulseMeterAmmoComp). DefaultAmmoComp and CamouflageAmmoComp add nothing
// settable.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

#include <string>

namespace game {

// Not built directly: its constructor is protected and takes the class id of the concrete kind. It
// holds settings only; the rounds left and the running timers belong to AmmoCompRuntime.
class AmmoComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdAmmoComp;
    // Each kind below declares a kClassId of its own that hides this one, while kFamilyId is
    // inherited unchanged.
    static constexpr int kClassId = kClassIdAmmoComp;

    void setAmmoType(int value) { m_ammoType = value; }
    int getAmmoType() const { return m_ammoType; }
    void setReloadTime(float seconds);
    float getReloadTime() const { return m_reloadTime; }
    // Follows setReloadTime; there is no separate setter, so the two cannot drift apart.
    int getReloadSteps() const { return m_reloadSteps; }
    void setFirstShotExtraTime(float seconds);
    float getFirstShotExtraTime() const { return m_firstShotExtraTime; }
    int getFirstShotExtraSteps() const { return m_firstShotExtraSteps; }
    void setLastShotExtraTime(float seconds);
    float getLastShotExtraTime() const { return m_lastShotExtraTime; }
    int getLastShotExtraSteps() const { return m_lastShotExtraSteps; }
    // Held in 0..1.
    void setChangeMagAt(float fraction);
    float getChangeMagAt() const { return m_changeMagAt; }
    void setAutoReload(bool value) { m_autoReload = value; }
    bool getAutoReload() const { return m_autoReload; }
    void setInstantReloadOnEnable(bool value) { m_instantReloadOnEnable = value; }
    bool getInstantReloadOnEnable() const { return m_instantReloadOnEnable; }
    void setMinimumTimeUntilReload(float seconds);
    float getMinimumTimeUntilReload() const { return m_minimumTimeUntilReload; }
    int getMinimumStepsUntilReload() const { return m_minimumStepsUntilReload; }
    // Takes any number without a check. The cap is applied on reading, by getNrOfMagsForUse.
    void setNrOfMags(int value) { m_nrOfMags = value; }
    // The raw setting, as shown to the commands and saved. Code that sizes a weapon's magazines
    // should ask getNrOfMagsForUse instead.
    int getNrOfMags() const { return m_nrOfMags; }
    // Each magazine is an entry a weapon keeps: a weapon holds at most this
    // many.
    static constexpr int kMaxMagazines = 256;
    // The number of magazines a weapon uses: the setting held to
    // kMaxMagazines (-1 and values below stay); a setting above the cap is
    // reported once per component.
    int getNrOfMagsForUse();
    void setMagSize(int value) { m_magSize = value; }
    int getMagSize() const { return m_magSize; }
    void setReloadAmount(int value) { m_reloadAmount = value; }
    int getReloadAmount() const { return m_reloadAmount; }
    void setToggleWhenNoAmmo(bool value) { m_toggleWhenNoAmmo = value; }
    bool getToggleWhenNoAmmo() const { return m_toggleWhenNoAmmo; }
    void setReloadWithoutPlayer(bool value) { m_reloadWithoutPlayer = value; }
    bool getReloadWithoutPlayer() const { return m_reloadWithoutPlayer; }
    void setAllowReplenish(bool value) { m_allowReplenish = value; }
    bool getAllowReplenish() const { return m_allowReplenish; }
    void setAllowReloadWithFullMag(bool value) { m_allowReloadWithFullMag = value; }
    bool getAllowReloadWithFullMag() const { return m_allowReloadWithFullMag; }
    void setForceSoundPostReloadOnReload(bool value) { m_forceSoundPostReloadOnReload = value; }
    bool getForceSoundPostReloadOnReload() const { return m_forceSoundPostReloadOnReload; }
    void setMagLinkWeapon(const std::string& name) { m_magLinkWeapon = name; }
    const std::string& getMagLinkWeapon() const { return m_magLinkWeapon; }

protected:
    explicit AmmoComp(int classId);
    // A kind that adds settings overrides this and must call the AmmoComp version as well, or the
    // common settings vanish from its saved text.
    void appendSaveLines(WeaponSaveText& text) override;

private:
    int m_ammoType = 0;
    float m_reloadTime = 2.0f;
    // Has to agree with the 2 seconds above, because the setter does not run for the default: 2 x
    // 30 steps = 60.
    int m_reloadSteps = 60;
    float m_firstShotExtraTime = 0.0f;
    int m_firstShotExtraSteps = 0;
    float m_lastShotExtraTime = 0.0f;
    int m_lastShotExtraSteps = 0;
    // Initial values such as this one are repeated in appendSaveLines; changing one means changing
    // the other.
    float m_changeMagAt = 0.7f;
    bool m_autoReload = false;
    bool m_instantReloadOnEnable = false;
    float m_minimumTimeUntilReload = 0.0f;
    int m_minimumStepsUntilReload = 0;
    int m_nrOfMags = 5;
    // Set by getNrOfMagsForUse at its first report and not cleared by setNrOfMags, which keeps the
    // log to one line for each component.
    bool m_magazineCapReported = false;
    int m_magSize = 30;
    int m_reloadAmount = 0;
    bool m_toggleWhenNoAmmo = false;
    // Starts out true, as does m_allowReplenish, so the save text mentions these two only when
    // they are off.
    bool m_reloadWithoutPlayer = true;
    bool m_allowReplenish = true;
    bool m_allowReloadWithFullMag = false;
    bool m_forceSoundPostReloadOnReload = false;
    std::string m_magLinkWeapon;
};

// The plain kind, run by AmmoCompRuntime itself with no special behaviour on top. Its runtime is
// created so that allowReplenish decides whether resupply is allowed.
class DefaultAmmoComp : public AmmoComp {
public:
    static constexpr int kClassId = kClassIdDefaultAmmoComp;
    DefaultAmmoComp();
    core::IRefCounted* createRuntimeComponent() override;
};

// Has the common settings only; the fade and its timing live in CamouflageAmmoCompRuntime. That
// runtime is created without the replenish flag, so allowReplenish does not hold back resupply for
// this kind.
class CamouflageAmmoComp : public AmmoComp {
public:
    static constexpr int kClassId = kClassIdCamouflageAmmoComp;
    CamouflageAmmoComp();
    core::IRefCounted* createRuntimeComponent() override;
};

// What a replenishing weapon replenishes (RTHeal 0, RTAmmo 1, RTTeam 2).
class ReplenishingAmmoComp : public AmmoComp {
public:
    static constexpr int kClassId = kClassIdReplenishingAmmoComp;

    ReplenishingAmmoComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Per second; also kept per step (value / 30).
    void setAbilityDrain(float value);
    float getAbilityDrain() const { return m_abilityDrain; }
    // What a step-by-step update should use; taking the per-second value once a step would drain
    // 30 times too fast.
    float getAbilityDrainPerStep() const { return m_abilityDrainPerStep; }
    // Per second; kept per step once set (0 per step until then).
    void setAbilityStrength(float value);
    float getAbilityStrength() const { return m_abilityStrength; }
    float getAbilityStrengthPerStep() const { return m_abilityStrengthPerStep; }
    void setAbilityCost(float value) { m_abilityCost = value; }
    float getAbilityCost() const { return m_abilityCost; }
    void setAbilityMaterial(int value) { m_abilityMaterial = value; }
    int getAbilityMaterial() const { return m_abilityMaterial; }
    void setAbilityRadius(float value) { m_abilityRadius = value; }
    float getAbilityRadius() const { return m_abilityRadius; }
    // Held in 0..3.
    void setReplenishingType(int value);
    int getReplenishingType() const { return m_replenishingType; }
    void setOnlyActiveWhileFiring(bool value) { m_onlyActiveWhileFiring = value; }
    bool getOnlyActiveWhileFiring() const { return m_onlyActiveWhileFiring; }

protected:
    // Adds the ability settings after the common ones, with the type written as text.
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_abilityDrain = -1.0f;
    // Written out as a division so that it matches the per-second default before setAbilityDrain
    // is first called.
    float m_abilityDrainPerStep = -1.0f / 30.0f;
    float m_abilityStrength = 1.0f;
    float m_abilityStrengthPerStep = 0.0f;
    float m_abilityCost = 0.0f;
    int m_abilityMaterial = -1;
    float m_abilityRadius = 1.0f;
    int m_replenishingType = 0;
    bool m_onlyActiveWhileFiring = false;
};

// Describes the protection sphere; the runtime puts it up while the weapon fires and takes it down
// otherwise.
class ActiveDefenseAmmoComp : public AmmoComp {
public:
    static constexpr int kClassId = kClassIdActiveDefenseAmmoComp;

    ActiveDefenseAmmoComp();
    core::IRefCounted* createRuntimeComponent() override;

    void setDetonateMaterial(int value) { m_detonateMaterial = value; }
    int getDetonateMaterial() const { return m_detonateMaterial; }
    // Stored as given. The runtime limits it to the vehicle's bounding radius less 0.1, so a
    // radius of 10 on a vehicle of radius 6 acts as 5.9.
    void setProtectionRadius(float value) { m_protectionRadius = value; }
    float getProtectionRadius() const { return m_protectionRadius; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    int m_detonateMaterial = 0;
    float m_protectionRadius = 0.0f;
};

// Its own settings are named with "pulse." in both the commands and the save text, while the
// inherited ones keep "ammo.".
class PulseMeterAmmoComp : public AmmoComp {
public:
    static constexpr int kClassId = kClassIdPulseMeterAmmoComp;

    PulseMeterAmmoComp();
    core::IRefCounted* createRuntimeComponent() override;

    void setViewDistance(float value) { m_viewDistance = value; }
    float getViewDistance() const { return m_viewDistance; }
    void setFov(float value) { m_fov = value; }
    float getFov() const { return m_fov; }
    // A whole number, unlike the float times of AmmoComp, and no step count is derived from it.
    void setRevealTime(int value) { m_revealTime = value; }
    int getRevealTime() const { return m_revealTime; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_viewDistance = 0.0f;
    float m_fov = 0.0f;
    int m_revealTime = 10;
};

} // namespace game
