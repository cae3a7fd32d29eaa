/*
 * Turns a weapon's own values and console settings into named templates, and keeps those templates
 * in a map keyed by folded name. Creating a template also makes it the active one, and looking one
 * up by name can change which is active. The manager publishes itself through a file-level
 * pointer. Filling a template and clearing the map both move the weapon change count, so slots
 * read earlier are read again.
 */
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/AIInterface/AITemplateAnswers.h"
#include "AI/AIInterface/WeaponChangeCount.h"

#include "Core/DebugMessage.h"

namespace ai {

namespace {

WeaponTemplateManager* g_weaponTemplateManager = nullptr;

} // namespace

io::PlayerInputMap WeaponTemplate::selectInputOfSlot(int slot)
{
    // The cast relies on the nine select inputs having consecutive values: slot 3 gives
    // PIWeaponSelect1 + 2.
    if (slot >= 1 && slot <= 9)
        return static_cast<io::PlayerInputMap>(io::PIWeaponSelect1 + slot - 1);
    return io::PINone;
}

bool WeaponTemplate::fillFromWeapon(const WeaponValues& v)
{
    // A refusal because of the game flag leaves filledFromWeapon unset, so a later call can still
    // fill the template.
    if (filledFromWeapon || aiGameFlag())
        return false;
    // The select and fire inputs of every weapon of the template change.
    WeaponChangeCount::note();
    weaponValueD = v.valueD;
    weaponValueF = v.valueF;
    // Zero counts as not set, so a nonzero value already in the template wins over the weapon's.
    if (weaponValueE == 0.0f)
        weaponValueE = v.valueE;
    weaponValueA = v.valueA;
    weaponValueC = v.valueC;
    weaponValueB = v.valueB;
    weaponFire.value = v.fireInput;
    zoomInput = static_cast<io::PlayerInputMap>(v.zoomInput);
    fireComponentInput = static_cast<io::PlayerInputMap>(v.fireComponentInput);
    filledFromWeapon = true;
    weaponActivate.value = selectInputOfSlot(v.selectSlot);
    alternateSelectInput = selectInputOfSlot(v.alternateSelectSlot);
    ammoReplenishValue = v.ammoReplenishValue;
    weaponValueJ = v.valueJ;
    return true;
}

void WeaponTemplate::setStrength(CombatStrengthArgument type, float value)
{
    if (type.word == CombatStrengthWord::All) {
        for (float& entry : battleStrength)
            entry = value;
        return;
    }
    // The range check keeps the index below inside battleStrength.
    if (type.word == CombatStrengthWord::Unknown || type.type < 0 || type.type >= kBattleStrengthCount) {
        QV_LOG << "Error: weaponTemplate.setStrength: '" << lastUnknownCombatStrengthWord()
               << "' names no combat strength type; " << m_name << " is unchanged";
        return;
    }
    battleStrength[type.type] = value;
}

WeaponTemplateManager::WeaponTemplateManager(int battleStrengthCount) : m_battleStrengthCount(battleStrengthCount)
{
    g_weaponTemplateManager = this;
}

WeaponTemplateManager::~WeaponTemplateManager()
{
    clear();
    // A manager constructed later has replaced the pointer, and destroying this one must not unset
    // it.
    if (g_weaponTemplateManager == this)
        g_weaponTemplateManager = nullptr;
}

WeaponTemplateManager* WeaponTemplateManager::get()
{
    return g_weaponTemplateManager;
}

std::string WeaponTemplateManager::createTemplate(const std::string& name)
{
    auto [it, inserted] = m_templates.try_emplace(foldedName(name));
    if (!inserted) {
        // With no active template, a failed create cannot leave the previously active one
        // selected.
        m_active = nullptr;
        return "Error: Template '" + name + "' already exists";
    }
    it->second = std::make_unique<WeaponTemplate>(name);
    m_active = it->second.get();
    return joined("WeaponTemplate '", name, "' successfully created");
}

void WeaponTemplateManager::setActiveTemplate(const std::string& name)
{
    // An unknown name leaves no template active.
    m_active = findTemplate(name);
}

std::string WeaponTemplateManager::getActiveTemplateName() const
{
    return m_active ? m_active->getName() : std::string();
}

WeaponTemplate* WeaponTemplateManager::findTemplate(const std::string& name) const
{
    auto it = m_templates.find(foldedName(name));
    return it == m_templates.end() ? nullptr : it->second.get();
}

void WeaponTemplateManager::clear()
{
    WeaponChangeCount::note();
    // Dropped before the map frees the templates, since m_active points into them without owning.
    m_active = nullptr;
    m_templates.clear();
}

} // namespace ai
