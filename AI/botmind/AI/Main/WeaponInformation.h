#pragma once
// The AI's record of one weapon as one side knows it, reached through
// handles of the weapon-information table. It wraps the game's weapon
// knowledge (the weapon's "AI weapon information"), which it never owns.
//
// The direct variant forwards every query to the game. The cached variant
// copies the ammunition state, two flags, a value and the rating, refreshes
// the copy at most once a second, and reports a certainty that falls along
// the S-shaped curve to 0 over the 5 seconds after the copy. The plain
// queries (template values and the weapon's live state) forward to the game
// in both variants.

#include "Core/Math/Matrix.h"

#include <vector>

namespace ai {

class IAIObject;
class IAIWeaponInformation;

class WeaponInformation {
public:
    explicit WeaponInformation(IAIWeaponInformation* gameWeapon) : m_gameWeapon(gameWeapon) {}
    virtual ~WeaponInformation() = default;
    WeaponInformation(const WeaponInformation&) = delete;
    WeaponInformation& operator=(const WeaponInformation&) = delete;

    // True; the cached variant copies from the game when its copy is more
    // than a second old.
    virtual bool update() { return true; }
    virtual int getClipAmmo(int index) const;
    // Negative when the game reports no limit.
    virtual int getAmmoCount() const;
    virtual int getClipAmmoTotal() const;
    // Direct: the game's clip count (-1 for unlimited ammunition); cached:
    // the number of clips copied.
    virtual int getClipCount() const;
    virtual bool getWeaponFlagA() const;
    virtual bool getWeaponFlagB() const;
    // The value by which the game picks the active weapon (highest wins).
    virtual double getWeaponRating() const;
    virtual float getWeaponValueA() const;
    // Always the game's answer.
    virtual bool getWeaponValueB() const;
    virtual float getCertaintyAt(double) const { return 1.0f; }
    // The certainty at the game's time now.
    float getCertainty() const;

    IAIWeaponInformation* getGameWeapon() const { return m_gameWeapon; }

    // Template values, passed through unchanged.
    bool isIndirect() const;
    int getMagazineSize() const;
    float getProjectileDrag() const;
    float getMinRange() const;
    float getMaxRange() const;
    float getExplosionRadius() const;
    float getProjectileVelocity() const;
    float getProjectileGravityModifier() const;
    // The strength against the target type.
    float getStrength(int targetType) const;
    float getAllowedDeviation() const;
    bool firesThroughTransparent() const;
    // The input that selects the weapon.
    int getActivateInput() const;
    int getFireInput() const;
    // 64 (no input) without zoom.
    int getZoomInput() const;
    int getWeaponType() const;
    int getWeaponKind() const;
    // The fire rate.
    int getTemplateIntA() const;
    // The pose the weapon asks for when firing.
    int getPreferredPose() const;
    // The input value kept with the weapon's inputs.
    int getTemplateIntC() const;
    // The optimal range percentage.
    float getTemplateFloatA() const;
    bool isEmpWeapon() const;
    bool getTemplateFlagB() const;
    bool isAutoAiming() const;
    bool isUsableItem() const;
    int getAmmoCapacity() const;

    // The game weapon's live state, passed through unchanged.
    math::Mat4 getAimTransform() const;
    math::Mat4 getFireData() const;
    int getWeaponStatus() const;
    bool isWeaponModeTwo() const;
    bool isReadyToFire() const;
    bool isThrown() const;
    // Weapon types 1 and 2 only, 0 otherwise.
    int getReplenishingAmmoValue() const;
    int getWeaponValueC() const;
    float getWeaponValueD() const;
    bool isFireInhibited() const;
    // Hands the weapon the precision, the time the aim began and the spread
    // factor before a shot; answers the deviation handed.
    float prepareShot(float precision, double since, float spread) const;
    int getDetonatorState() const;
    // Forwards for the action plans' weapon conditions. The zoom state is
    // the game's zoom level query (the same one isReadyToFire reads); the
    // magazine count is -1 for unlimited ammunition; the locked object is
    // the game's AI object of the weapon's target, null when none.
    bool isZoomed() const;
    float getHeat() const;
    int getMagazineCount() const;
    int getMagazineAmmo(int index) const;
    int getTotalAmmo() const;
    IAIObject* getLockedObject() const;
    // The game's selectable flag: the fire behaviours choose only weapons
    // that have it.
    bool isSelectable() const;

private:
    IAIWeaponInformation* m_gameWeapon;
};

// Every query forwards to the game.
class DirectWeaponInformation final : public WeaponInformation {
public:
    explicit DirectWeaponInformation(IAIWeaponInformation* gameWeapon) : WeaponInformation(gameWeapon) {}
};

// Copies of the ammunition state and weapon values, taken at creation and
// then at most once a second.
class CachedWeaponInformation final : public WeaponInformation {
public:
    // Copies at once at the game's time now.
    explicit CachedWeaponInformation(IAIWeaponInformation* gameWeapon);

    // Copies when the last copy is more than a second old; always true.
    bool update() override;
    // 0 for an index outside the copied clips.
    int getClipAmmo(int index) const override;
    int getAmmoCount() const override { return m_ammoCount; }
    int getClipAmmoTotal() const override { return m_clipAmmoTotal; }
    int getClipCount() const override { return static_cast<int>(m_clipAmmo.size()); }
    bool getWeaponFlagA() const override { return m_flagA; }
    bool getWeaponFlagB() const override { return m_flagB; }
    double getWeaponRating() const override { return m_rating; }
    float getWeaponValueA() const override { return m_valueA; }
    // 1 at the copy, 0.5 after 2.5 s, 0 from 5 s on.
    float getCertaintyAt(double time) const override;

    double getCopyTime() const { return m_copyTime; }

private:
    void copy(double now);

    std::vector<int> m_clipAmmo;
    int m_ammoCount = 0;
    int m_clipAmmoTotal = 0;
    bool m_flagA = false;
    bool m_flagB = false;
    float m_valueA = 0.0f;
    double m_rating = 0.0;
    double m_copyTime = 0.0;
};

} // namespace ai
