/*
 * Collects the extra ammunition entries of an ability template, makes the runtime object that
 * points back to the template, and writes the template out as console lines. Saving writes a
 * property only when it differs from its default, so the values tested here and the member
 * initialisers in the header have to stay equal. Ammunition entries have no default and are
 * written one line per entry, in the order they were added.
 */
#include "Game/Objects/GameLogicComp/AbilityTemplate.h"

#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "IO/Console/ConsoleTypes.h"

namespace game {

AbilityTemplate::AbilityTemplate() : GameLogicTemplateComponent(kFamilyId, kClassId) {}

void AbilityTemplate::addExtraAmmoItem(const std::string& itemName, int firstNumber, int secondNumber, bool flag,
                                       bool toKit)
{
    ExtraAmmoItem item;
    item.toKit = toKit;
    item.flag = flag;
    item.secondNumber = secondNumber;
    item.firstNumber = firstNumber;
    item.itemName = itemName;
    // Entries are appended without a search for duplicates, so adding the same item twice gives
    // two entries and two saved lines.
    m_extraAmmoItems.push_back(std::move(item));
}

core::IRefCounted* AbilityTemplate::makeRuntime()
{
    // The IRefCounted pointer is taken through the IObjectExtension base.
    return static_cast<world::IObjectExtension*>(new AbilityRuntime(this));
}

void AbilityTemplate::appendSaveLines(ComponentSaveLines& lines)
{
    if (m_hasHealingAbility)
        lines.flag("Ability.hasHealingAbility", true);
    if (m_hasRepairingAbility)
        lines.flag("Ability.hasRepairingAbility", true);
    if (m_hasAmmoAbility)
        lines.flag("Ability.hasAmmoAbility", true);
    if (m_radarRadius != 0)
        lines.value("Ability.radarRadius", m_radarRadius);
    if (!m_radialRadar)
        lines.flag("Ability.radialRadar", false);
    if (!m_showPlayers)
        lines.flag("Ability.showPlayers", false);
    if (!m_showVehicles)
        lines.flag("Ability.showVehicles", false);
    // The default of 3 writes nothing; a value of 5 writes the line.
    if (m_networkableHudRevealTime != 3)
        lines.value("Ability.networkableHudRevealTime", m_networkableHudRevealTime);
    if (m_networkableHudShowKit)
        lines.flag("Ability.networkableHudShowKit", true);
    if (m_networkableHudShowVehicle)
        lines.flag("Ability.networkableHudShowVehicle", true);
    if (m_networkableHudShowCloaked)
        lines.flag("Ability.networkableHudShowCloaked", true);
    // An exact comparison is enough here, because the default 1.0 is stored without rounding and
    // an untouched value still equals it.
    if (m_sprintUseModifier != 1.0f)
        lines.value("Ability.sprintUseModifier", m_sprintUseModifier);
    if (m_sprintRechargeModifier != 1.0f)
        lines.value("Ability.sprintRechargeModifier", m_sprintRechargeModifier);
    if (m_increasedRepairAbility != 0.0f)
        lines.value("Ability.increasedRepairAbility", m_increasedRepairAbility);
    if (m_hasScopeStabilizerAbility)
        lines.flag("Ability.hasScopeStabilizerAbility", true);
    if (m_hasZoomUpgradeAbility)
        lines.flag("Ability.hasZoomUpgradeAbility", true);
    // A to-kit item is written with its own command and the flag, so a
    // reloaded template keeps it.
    for (const ExtraAmmoItem& item : m_extraAmmoItems) {
        // The item named ammo with numbers 2 and 5 and the flag set gives "ammo 2 5 1"; for the
        // kit it becomes "ammo 2 5 1 1".
        std::string text = item.itemName;
        text += ' ';
        io::appendConsoleInt(text, item.firstNumber);
        text += ' ';
        io::appendConsoleInt(text, item.secondNumber);
        text += item.flag ? " 1" : " 0";
        if (item.toKit)
            text += " 1";
        lines.value(item.toKit ? "Ability.addExtraAmmoItemToKit" : "Ability.addExtraAmmoItem", text);
    }
}

} // namespace game
