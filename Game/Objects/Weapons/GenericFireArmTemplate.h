#pragma once
// GenericFireArmTemplate ("GenericFireArm"): the template of firearms. An
// animated bundle that holds the weapon-level settings no component owns
// (projectile template and muzzle velocity, item slots, heat, use delay,
// selection, obstruction and titan rules) and, under their family keys, the
// weapon template components the script attaches. It answers the
// item-template interface (50330): the item index and the item type.

#include "Game/Objects/Game/AnimatedBundleTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"

#include <string>

namespace game {

constexpr int kClassIdGenericFireArmTemplate = 38099;

class GenericFireArmTemplate : public AnimatedBundleTemplate, public IItemTemplate {
public:
    GenericFireArmTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    // The target component pre-caches, then the projectile template.
    void preCache() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // The item-template interface; the second item value is the item type.
    void setItemIndex(int index) override { m_itemIndex = index; }
    int getItemIndex() override { return m_itemIndex; }
    void setSecondItemValue(int value) override { m_itemType = value; }
    int getSecondItemValue() override { return m_itemType; }
    void setItemType(int value) { m_itemType = value; }
    int getItemType() const { return m_itemType; }

    // Seconds before the weapon may be used after it was selected; the
    // setter also keeps them in steps.
    void setDelayToUse(float seconds);
    float getDelayToUse() const { return m_delayToUse; }
    int getDelayToUseTicks() const { return m_delayToUseTicks; }
    void setHideFirstPerson(bool value) { m_hideFirstPerson = value; }
    bool getHideFirstPerson() const { return m_hideFirstPerson; }

    void setHeatAddWhenFire(float value) { m_heatAddWhenFire = value; }
    float getHeatAddWhenFire() const { return m_heatAddWhenFire; }
    void setAllowZoomOnHeat(bool value) { m_allowZoomOnHeat = value; }
    bool getAllowZoomOnHeat() const { return m_allowZoomOnHeat; }
    void setCoolDownPerSec(float value) { m_coolDownPerSec = value; }
    float getCoolDownPerSec() const { return m_coolDownPerSec; }
    // At most 10: a larger value is stored as 10.
    void setOverheatPenalty(float value);
    float getOverheatPenalty() const { return m_overheatPenalty; }
    void setInheritHeatFromPrimary(bool value) { m_inheritHeatFromPrimary = value; }
    bool getInheritHeatFromPrimary() const { return m_inheritHeatFromPrimary; }

    void setAltItemIndex(int index) { m_altItemIndex = index; }
    int getAltItemIndex() const { return m_altItemIndex; }
    void setPickupEnabled(bool value) { m_pickupEnabled = value; }
    bool getPickupEnabled() const { return m_pickupEnabled; }

    void setVelocity(float value) { m_velocity = value; }
    float getVelocity() const { return m_velocity; }
    // Setting the name drops the resolved template.
    void setProjectileTemplateName(const std::string& name);
    const std::string& getProjectileTemplateName() const { return m_projectileTemplate; }
    // The template of the name, resolved on first use and kept; null while
    // no template has the name (it is looked up again on the next call).
    world::IObjectTemplate* getProjectileTemplate();
    void setKeepProjectiles(float value) { m_keepProjectiles = value; }
    float getKeepProjectiles() const { return m_keepProjectiles; }

    void setIsSelectable(bool value) { m_isSelectable = value; }
    bool getIsSelectable() const { return m_isSelectable; }
    void setForceSustainedFire(bool value) { m_forceSustainedFire = value; }
    bool getForceSustainedFire() const { return m_forceSustainedFire; }
    void setAllowEmoteAnimation(bool value) { m_allowEmoteAnimation = value; }
    bool getAllowEmoteAnimation() const { return m_allowEmoteAnimation; }
    void setMinimumSquadSizeForSelection(int value) { m_minimumSquadSizeForSelection = value; }
    int getMinimumSquadSizeForSelection() const { return m_minimumSquadSizeForSelection; }
    void setBlockInputOnRotBundle(const std::string& name) { m_blockInputOnRotBundle = name; }
    const std::string& getBlockInputOnRotBundle() const { return m_blockInputOnRotBundle; }

    // The weapon to change to within a distance of a titan.
    void setIfTitanChangeToWeapon(const std::string& name, float distance);
    const std::string& getIfTitanChangeToWeapon() const { return m_ifTitanChangeToWeapon; }
    float getTitanChangeDistance() const { return m_titanChangeDistance; }
    // The obstruction test distances; the test is on when near or far is not
    // 0.
    void setCheckObstruction(float nearDistance, float farDistance, float radius);
    bool getCheckObstruction() const { return m_checkObstruction; }
    float getObstructionNear() const { return m_obstructionNear; }
    float getObstructionFar() const { return m_obstructionFar; }
    float getObstructionRadius() const { return m_obstructionRadius; }

protected:
    ~GenericFireArmTemplate() override;

private:
    float m_delayToUse = 0.0f;
    int m_delayToUseTicks = 0;
    bool m_hideFirstPerson = false;
    float m_heatAddWhenFire = 0.0f;
    bool m_allowZoomOnHeat = false;
    float m_coolDownPerSec = 0.0f;
    float m_overheatPenalty = 0.0f;
    bool m_inheritHeatFromPrimary = false;
    int m_itemIndex = -1;
    int m_altItemIndex = -1;
    int m_itemType = 0;
    bool m_pickupEnabled = false;
    float m_velocity = 600.0f;
    std::string m_projectileTemplate;
    world::IObjectTemplate* m_projectileTemplateCache = nullptr;
    int m_projectileTemplateCacheId = -1;
    float m_keepProjectiles = 5.0f;
    bool m_isSelectable = true;
    bool m_forceSustainedFire = false;
    bool m_allowEmoteAnimation = true;
    int m_minimumSquadSizeForSelection = 0;
    std::string m_blockInputOnRotBundle;
    std::string m_ifTitanChangeToWeapon;
    float m_titanChangeDistance = 0.0f;
    bool m_checkObstruction = false;
    float m_obstructionNear = 0.0f;
    float m_obstructionFar = 0.0f;
    float m_obstructionRadius = 0.0f;
    // Set while preCache or the save runs, so a projectile chain leading
    // back here ends.
    bool m_preCaching = false;
    bool m_saving = false;
};

// The active template when it is a firearm template.
GenericFireArmTemplate* activeFireArmTemplate();

} // namespace game
