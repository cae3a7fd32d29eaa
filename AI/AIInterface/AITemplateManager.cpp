/*
 * Keeps the AI templates in a hash map under their lower-cased names, next to one active template
 * that addPlugInToActive works on. Creating or selecting a template moves the active pointer, and
 * a failed attempt at either leaves it null, so a following command cannot change the previously
 * active template by mistake. Plug-ins come from the plug-in manager, which must exist and hold
 * the plug-in before it can be added here.
 */
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplateAnswers.h"

#include "AI/AIInterface/AITemplatePlugInManager.h"

#include <algorithm>
#include <vector>

namespace ai {

namespace {

AITemplateManager* g_aiTemplateManager = nullptr;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string foldedName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        c = lowerAscii(c);
    return folded;
}

AITemplateManager::AITemplateManager()
{
    g_aiTemplateManager = this;
}

AITemplateManager::~AITemplateManager()
{
    clear();
    // Only the registered instance clears the pointer, so destroying an older manager after its
    // successor was constructed leaves the successor reachable.
    if (g_aiTemplateManager == this)
        g_aiTemplateManager = nullptr;
}

AITemplateManager* AITemplateManager::get()
{
    return g_aiTemplateManager;
}

std::string AITemplateManager::createTemplate(const std::string& name)
{
    // One lookup both tests and reserves the name: "Tank" and "TANK" share the key "tank", so the
    // second is refused. A new entry holds a null pointer until the template is made below.
    auto [it, inserted] = m_templates.try_emplace(foldedName(name));
    if (!inserted) {
        m_active = nullptr;
        return "Error: Template '" + name + "' already exists";
    }
    it->second = std::make_unique<AITemplate>(name);
    m_active = it->second.get();
    return joined("AITemplate '", name, "' successfully created");
}

void AITemplateManager::setActiveTemplate(const std::string& name)
{
    m_active = findTemplate(name);
}

std::string AITemplateManager::getActiveTemplateName() const
{
    return m_active ? m_active->getName() : std::string();
}

AITemplate* AITemplateManager::findTemplate(const std::string& name) const
{
    auto it = m_templates.find(foldedName(name));
    return it == m_templates.end() ? nullptr : it->second.get();
}

std::string AITemplateManager::addPlugInToActive(const std::string& plugInName)
{
    if (!m_active)
        return "Error: No active template";
    AITemplatePlugInManager* plugIns = AITemplatePlugInManager::get();
    AITemplatePlugIn* plugIn = plugIns ? plugIns->findPlugIn(plugInName) : nullptr;
    if (!plugIn)
        return "AITemplatePlugIn '" + plugInName + "' doesn't exist";
    m_active->addPlugIn(plugIn);
    return joined("Successfully added plugin ", plugInName, "");
}

void AITemplateManager::createWreckTemplates()
{
    // The hash map has no dependable order, so pointers to its keys and templates are sorted by
    // folded name to make the order of the calls repeatable.
    std::vector<std::pair<const std::string*, AITemplate*>> byName;
    byName.reserve(m_templates.size());
    for (auto& entry : m_templates)
        byName.emplace_back(&entry.first, entry.second.get());
    std::sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    for (auto& entry : byName)
        entry.second->createWreckTemplate();
}

void AITemplateManager::clear()
{
    m_active = nullptr;
    m_templates.clear();
}

} // namespace ai
