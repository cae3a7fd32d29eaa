/*
 * Stores the settings of an ability template in plain fields that the setters fill and the getters
 * read back, plus a growing list of ammunition entries. The two overrides at the end turn these
 * fields into a runtime object and into saved console lines. The member initialisers double as the
 * defaults that saving leaves out.
 */
#pragma once
// The ability template component: what the objects of a template do for
// their team (healing, repairing, handing out ammunition), their radar and
// networked map display, upgrades and sprint modifiers, and the extra
// ammunition items a kit hands out.

#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Game/Objects/GameLogicComp/GameLogicTemplateComponent.h"

#include <string>
#include <vector>

namespace game {

// One call of addExtraAmmoItem, kept as given. The toKit member also decides which of two console
// commands writes the entry back on saving.
struct ExtraAmmoItem {
    bool toKit = false;
    bool flag = false;
    int secondNumber = 0;
    int firstNumber = 0;
    std::string itemName;
};

class AbilityTemplate final : public GameLogicTemplateComponent {
public:
    // Both ids go to the base class constructor, family first and class second.
    static constexpr int kClassId = kClassIdAbilityTemplate;
    static constexpr int kFamilyId = kFamilyIdAbility;

    AbilityTemplate();

    // The setters store what they are given without a range check, so a caller that needs limits
    // has to apply them before the call.
    void setHasHealingAbility(bool value) { m_hasHealingAbility = value; }
    bool getHasHealingAbility() const { return m_hasHealingAbility; }
    void setHasRepairingAbility(bool value) { m_hasRepairingAbility = value; }
    bool getHasRepairingAbility() const { return m_hasRepairingAbility; }
    void setHasAmmoAbility(bool value) { m_hasAmmoAbility = value; }
    bool getHasAmmoAbility() const { return m_hasAmmoAbility; }
    void setRadarRadius(int value) { m_radarRadius = value; }
    int getRadarRadius() const { return m_radarRadius; }
    void setRadialRadar(bool value) { m_radialRadar = value; }
    bool getRadialRadar() const { return m_radialRadar; }
    void setShowPlayers(bool value) { m_showPlayers = value; }
    bool getShowPlayers() const { return m_showPlayers; }
    void setShowVehicles(bool value) { m_showVehicles = value; }
    bool getShowVehicles() const { return m_showVehicles; }
    void setNetworkableHudRevealTime(int value) { m_networkableHudRevealTime = value; }
    int getNetworkableHudRevealTime() const { return m_networkableHudRevealTime; }
    void setNetworkableHudShowKit(bool value) { m_networkableHudShowKit = value; }
    bool getNetworkableHudShowKit() const { return m_networkableHudShowKit; }
    void setNetworkableHudShowVehicle(bool value) { m_networkableHudShowVehicle = value; }
    bool getNetworkableHudShowVehicle() const { return m_networkableHudShowVehicle; }
    void setNetworkableHudShowCloaked(bool value) { m_networkableHudShowCloaked = value; }
    bool getNetworkableHudShowCloaked() const { return m_networkableHudShowCloaked; }
    void addExtraAmmoItem(const std::string& itemName, int firstNumber, int secondNumber, bool flag, bool toKit);
    // The short form for items that do not go to the kit. It forwards with toKit false, so both
    // forms fill the list through one path.
    void addExtraAmmoItem(const std::string& itemName, int firstNumber, int secondNumber, bool flag)
    {
        addExtraAmmoItem(itemName, firstNumber, secondNumber, flag, false);
    }
    // Returns a copy of the whole list: changing it leaves the template as it was, and each call
    // pays for copying the strings.
    std::vector<ExtraAmmoItem> getExtraAmmoItems() const { return m_extraAmmoItems; }
    void setHasZoomUpgradeAbility(bool value) { m_hasZoomUpgradeAbility = value; }
    bool getHasZoomUpgradeAbility() const { return m_hasZoomUpgradeAbility; }
    void setHasScopeStabilizerAbility(bool value) { m_hasScopeStabilizerAbility = value; }
    bool getHasScopeStabilizerAbility() const { return m_hasScopeStabilizerAbility; }
    void setIncreasedRepairAbility(float value) { m_increasedRepairAbility = value; }
    float getIncreasedRepairAbility() const { return m_increasedRepairAbility; }
    void setSprintRechargeModifier(float value) { m_sprintRechargeModifier = value; }
    float getSprintRechargeModifier() const { return m_sprintRechargeModifier; }
    void setSprintUseModifier(float value) { m_sprintUseModifier = value; }
    float getSprintUseModifier() const { return m_sprintUseModifier; }

private:
    core::IRefCounted* makeRuntime() override;
    void appendSaveLines(ComponentSaveLines& lines) override;

    // These initial values must match the tests in appendSaveLines. If m_networkableHudRevealTime
    // started at 5 while saving still skipped 3, a template set to 3 would write no line and come
    // back as 5.
    bool m_hasHealingAbility = false;
    bool m_hasRepairingAbility = false;
    bool m_hasAmmoAbility = false;
    // The next three flags start true, so saving writes them only when they have been switched
    // off.
    bool m_showPlayers = true;
    bool m_showVehicles = true;
    bool m_radialRadar = true;
    int m_radarRadius = 0;
    int m_networkableHudRevealTime = 3;
    bool m_networkableHudShowKit = false;
    bool m_networkableHudShowVehicle = false;
    bool m_networkableHudShowCloaked = false;
    std::vector<ExtraAmmoItem> m_extraAmmoItems;
    bool m_hasZoomUpgradeAbility = false;
    bool m_hasScopeStabilizerAbility = false;
    float m_increasedRepairAbility = 0.0f;
    // For both sprint modifiers 1 is the unsaved default, whereas m_increasedRepairAbility starts
    // from 0.
    float m_sprintRechargeModifier = 1.0f;
    float m_sprintUseModifier = 1.0f;
};

} // namespace game
