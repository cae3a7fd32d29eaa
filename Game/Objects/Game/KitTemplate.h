#pragma once
// KitTemplate ("Kit"): the template of what a soldier wears. It is an item
// template whose child entries are the kit's items and its unlock containers
// (item container templates whose own children are the unlockable items).
// It keeps the worn and dropped geometry parts, the lifetime of a dropped
// kit, the kit type and unlock index, the ability restore rate, the vehicle
// list the soldier hands to vehicles it enters, and the unlock queries the
// AI side asks.

#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/ItemTemplate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace game {

constexpr int kClassIdKit = 38038;
constexpr int kKitTypeNone = 14;
// Unlock masks are kept for branches 0 to 3.
constexpr int kKitUnlockBranches = 4;

class ItemContainerTemplate;

class KitTemplate : public ItemTemplate, public IKitTemplateAccess {
public:
    KitTemplate();

    // The kit's property commands reach it through its access interface.
    void* queryInterface(int interfaceId) override;

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    // The bundle's lines, then each kit value that differs from its
    // default, in the order of the kit's commands.
    bool saveConsoleLines(std::ostream& stream) override;

    // Reports a rate of 0.2 or more (it would break the replenishing pool
    // guess) and stores it anyway, with the per-step share.
    void setAbilityRestoreRate(float rate) override;
    float getAbilityRestoreRate() override { return m_abilityRestoreRate; }
    float getAbilityRestorePerStep() const { return m_abilityRestorePerStep; }
    // A charge after one step of refilling (unchanged with no refill rate).
    float restoredAbility(float value) const
    {
        if (m_abilityRestoreRate == -1.0f || !std::isfinite(m_abilityRestorePerStep))
            return value;
        return std::min(value + m_abilityRestorePerStep, 1.0f);
    }

    // Appends; the getter answers the first entry for an index out of range
    // (empty when there is none).
    void addKitCustomPic(const std::string& name) override { m_kitCustomPics.push_back(name); }
    std::string getKitCustomPic(int index) override;
    void clearKitCustomPics() override { m_kitCustomPics.clear(); }
    int getKitCustomPicCount() override { return static_cast<int>(m_kitCustomPics.size()); }

    // The plain values of the kit's property commands.
    void setTimeToLiveAfterDeath(float value) override { m_timeToLiveAfterDeath = value; }
    float getTimeToLiveAfterDeath() override { return m_timeToLiveAfterDeath; }
    void setKitType(int value) override { m_kitType = value; }
    int getKitType() override { return m_kitType; }
    void setUnlockIndex(int value) override { m_unlockIndex = value; }
    void setSprintStaminaDissipationFactor(float value) override { m_sprintStaminaDissipationFactor = value; }
    float getSprintStaminaDissipationFactor() override { return m_sprintStaminaDissipationFactor; }
    void setGeometryKit(int value) override { m_geometryKit = value; }
    int getGeometryKit() override { return m_geometryKit; }
    void setGeometryDropGeom(int value) override { m_dropGeometry = value; }
    int getGeometryDropGeom() override { return m_dropGeometry; }
    void setDropHeadwear(const std::string& value) override { m_dropHeadwear = value; }
    std::string getDropHeadwear() override { return m_dropHeadwear; }
    void setAbilityInVehicleRadius(float value) override { m_abilityInVehicleRadius = value; }
    float getAbilityInVehicleRadius() override { return m_abilityInVehicleRadius; }
    void setAbilityInVehicleStrength(float value) override { m_abilityInVehicleStrength = value; }
    float getAbilityInVehicleStrength() override { return m_abilityInVehicleStrength; }
    void setAbilityInVehicleMaterial(int value) override { m_abilityInVehicleMaterial = value; }
    int getAbilityInVehicleMaterial() override { return m_abilityInVehicleMaterial; }
    void setDogTagRewardTemplate(const std::string& value) override { m_dogTagRewardTemplate = value; }
    std::string getDogTagRewardTemplate() override { return m_dogTagRewardTemplate; }
    void setDogTagExchangeTemplate(const std::string& value) override { m_dogTagExchangeTemplate = value; }
    std::string getDogTagExchangeTemplate() override { return m_dogTagExchangeTemplate; }
    void setDisableBreathEffect(bool value) override { m_disableBreathEffect = value; }
    bool getDisableBreathEffect() override { return m_disableBreathEffect; }

    void addVehicleEntry(const std::string& vehicleTemplate, float value)
    {
        m_vehicleList.emplace_back(vehicleTemplate, value);
    }
    const std::vector<std::pair<std::string, float>>& getVehicleList() const { return m_vehicleList; }
    int getUnlockIndex() override { return m_unlockIndex; }

    // Fills the unlock item list: with level < 0 the default items (child
    // item templates with an item index of 0 or more); else the items of the
    // first container of each level from (cumulative ? 0 : level) to level
    // in the branch (-1: every container of the level). A level without a
    // matching container, or a matching container without items, ends it.
    const std::vector<world::IObjectTemplate*>& getUnlockItemTemplates(int level, int branch, bool cumulative);
    // The highest unlock level of the containers of a branch (-1: none).
    int getMaxUnlockLevel(int branch);
    // The container template holding the item template, or null; with its
    // branch and level.
    ItemContainerTemplate* findContainerOf(world::IObjectTemplate* item, int* branch = nullptr, int* level = nullptr);

    int m_geometryKit = 0;
    float m_timeToLiveAfterDeath = 30.0f;
    int m_kitType = kKitTypeNone;
    int m_unnamedValue = 0;
    int m_unlockIndex = -1;
    int m_unnamedTriple[3] = {3, 4, 1};
    int m_dropGeometry = 1;
    std::string m_dropHeadwear;
    float m_sprintStaminaDissipationFactor = 1.0f;
    int m_abilityInVehicleMaterial = 0;
    float m_abilityInVehicleStrength = 0.0f;
    float m_abilityInVehicleRadius = 0.0f;
    std::string m_dogTagRewardTemplate;
    std::string m_dogTagExchangeTemplate;
    bool m_disableBreathEffect = false;

protected:
    ~KitTemplate() override = default;

private:
    // The child templates in entry order (missing ones left out).
    std::vector<world::IObjectTemplate*> childTemplates();

    float m_abilityRestoreRate = -1.0f;
    float m_abilityRestorePerStep = 0.0f;
    std::vector<std::string> m_kitCustomPics;
    std::vector<std::pair<std::string, float>> m_vehicleList;
    std::vector<world::IObjectTemplate*> m_unlockItemTemplates;
};

// The kit template of an object, or null.
KitTemplate* kitTemplateOf(world::IObject* object);

} // namespace game
