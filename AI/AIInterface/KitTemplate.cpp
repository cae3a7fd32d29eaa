/*
 * Keeps the strength tables of each kit and hands them out by name, by kit type or as the active
 * template. The manager's name map owns the templates, while the active pointer and the kit type
 * table only point into it. Creating or selecting a template by name decides which one
 * getActiveTemplate answers, and clear drops the pointers together with their owners.
 */
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/AITemplateAnswers.h"

#include "Core/DebugMessage.h"

namespace ai {

namespace {

KitTemplateManager* g_kitTemplateManager = nullptr;

} // namespace

void KitTemplate::setStrategicStrength(int index, int value)
{
    if (index < 0 || index >= kStrategicStrengthCount) {
        QV_LOG << "Error: kitTemplate.setStrategicStrength: position " << index << " of " << m_name
               << " is outside 0 to " << kStrategicStrengthCount - 1;
        return;
    }
    m_strategicStrength[index] = value;
}

int KitTemplate::getStrategicStrength(int index)
{
    return index >= 0 && index < kStrategicStrengthCount ? m_strategicStrength[index] : 0;
}

void KitTemplate::setBattleStrength(int index, float value)
{
    if (index < 0 || index >= kBattleStrengthCount) {
        QV_LOG << "Error: kitTemplate.setBattleStrength: position " << index << " of " << m_name
               << " is outside 0 to " << kBattleStrengthCount - 1;
        return;
    }
    m_battleStrength[index] = value;
}

float KitTemplate::getBattleStrength(int index)
{
    return index >= 0 && index < kBattleStrengthCount ? m_battleStrength[index] : 0.0f;
}

void KitTemplate::setBattleStrengthOfType(CombatStrengthArgument type, float value)
{
    if (type.word == CombatStrengthWord::All) {
        for (float& entry : m_battleStrength)
            entry = value;
        return;
    }
    if (type.word == CombatStrengthWord::Unknown) {
        QV_LOG << "Error: kitTemplate.setBattleStrength: '" << lastUnknownCombatStrengthWord()
               << "' names no combat strength type; " << m_name << " is unchanged";
        return;
    }
    // All and Unknown are dealt with above; the indexed setter still checks the range of what
    // remains.
    setBattleStrength(type.type, value);
}

KitTemplateManager::KitTemplateManager()
{
    g_kitTemplateManager = this;
}

KitTemplateManager::~KitTemplateManager()
{
    clear();
    // A manager made later has taken over the pointer and keeps it.
    if (g_kitTemplateManager == this)
        g_kitTemplateManager = nullptr;
}

KitTemplateManager* KitTemplateManager::get()
{
    return g_kitTemplateManager;
}

std::string KitTemplateManager::createTemplate(const std::string& name, int kitType)
{
    if (kitType == kNoKit)
        return "Error: Template '" + name + "' is of type 'KTNoKit'";
    // This reserves the name with a null entry before the kit type is checked. A refusal below
    // must erase it again, or the name would count as taken with no template behind it.
    auto [it, inserted] = m_templates.try_emplace(name);
    if (!inserted) {
        // The existing template stays untouched, but none is active after this refusal.
        m_active = nullptr;
        return "Error: Template '" + name + "' already exists";
    }
    if (kitType < 0 || kitType >= kKitTypeCount) {
        m_templates.erase(it);
        m_active = nullptr;
        return "Error: Template '" + name + "' could not be created";
    }
    it->second = std::make_unique<KitTemplate>(name, kitType);
    m_active = it->second.get();
    // A second template of the same kit type takes over this entry; the earlier one stays owned
    // and is still found by name.
    m_byKitType[kitType] = m_active;
    return joined("KitTemplate '", name, "' successfully created");
}

void KitTemplateManager::setActiveTemplate(const std::string& name)
{
    m_active = findTemplate(name);
}

std::string KitTemplateManager::getActiveTemplateName() const
{
    return m_active ? m_active->getName() : std::string();
}

KitTemplate* KitTemplateManager::findTemplate(const std::string& name) const
{
    auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second.get();
}

IKitTemplate* KitTemplateManager::getKitTemplate(int kitType)
{
    return kitType >= 0 && kitType < kKitTypeCount ? m_byKitType[kitType] : nullptr;
}

void KitTemplateManager::clear()
{
    // The plain pointers go first, so none outlives the templates freed below.
    m_active = nullptr;
    for (IKitTemplate*& entry : m_byKitType)
        entry = nullptr;
    m_templates.clear();
}

} // namespace ai
