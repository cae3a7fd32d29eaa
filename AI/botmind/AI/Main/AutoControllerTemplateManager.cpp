/*
 * Holds the templates in a map that ignores letter case, with m_active pointing into one of its
 * entries. create() and setActive() choose the active entry, and the getters answer null or an
 * empty text when there is none or the name is unknown. A std::map does not move its entries when
 * others are added, so m_active stays valid until deleteAll().
 */
#include "AI/Main/AutoControllerTemplateManager.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/IConsole.h"

namespace ai {

namespace {

AutoControllerTemplateManager* g_templateManager = nullptr;

} // namespace

// Two names that differ only in case, such as "Gun" and "GUN", are neither less than the other, so
// the map takes them as one key.
bool AutoControllerTemplateManager::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return io::compareNoCase(a, b) < 0;
}

AutoControllerTemplateManager::AutoControllerTemplateManager()
{
    if (!g_templateManager)
        g_templateManager = this;
}

AutoControllerTemplateManager::~AutoControllerTemplateManager()
{
    deleteAll();
    if (g_templateManager == this)
        g_templateManager = nullptr;
}

AutoControllerTemplateManager* AutoControllerTemplateManager::getInstance()
{
    return g_templateManager;
}

std::string AutoControllerTemplateManager::create(const std::string& name)
{
    if (m_templates.count(name)) {
        // With nothing active, script commands that follow find no template to edit and leave the
        // existing one as it was.
        m_active = nullptr;
        return "Error: Template '" + name + "' already exists";
    }
    std::string refusal;
    // A name of 63 bytes is accepted and one of 64 refused, with its first 63 quoted in the
    // message.
    if (name.empty())
        refusal = "Error: AutoControllerTemplate table: a template needs a name";
    else if (name.size() > kMaxNameBytes)
        refusal = "Error: AutoControllerTemplate table: the name '" + name.substr(0, kMaxNameBytes) +
                  "...' is longer than 63 bytes";
    else if (m_templates.size() >= kMaxTemplates)
        refusal = "Error: AutoControllerTemplate table is full (1024 templates); '" + name + "' not created";
    if (!refusal.empty()) {
        QV_LOG << refusal;
        return refusal;
    }
    Entry& entry = m_templates[name];
    entry.name = name;
    entry.record = std::make_unique<AutoControllerTemplate>();
    if (io::g_mainConsole)
        entry.file = io::g_mainConsole->getCurrentFile();
    m_active = &entry;
    return "AutoControllerTemplate '" + name + "' successfully created";
}

void AutoControllerTemplateManager::setActive(const std::string& name)
{
    const auto it = m_templates.find(name);
    m_active = it == m_templates.end() ? nullptr : &it->second;
}

std::string AutoControllerTemplateManager::getActiveName() const
{
    return m_active ? m_active->name : std::string();
}

AutoControllerTemplate* AutoControllerTemplateManager::getActiveTemplate() const
{
    return m_active ? m_active->record.get() : nullptr;
}

AutoControllerTemplate* AutoControllerTemplateManager::find(const std::string& name) const
{
    const auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second.record.get();
}

std::string AutoControllerTemplateManager::getTemplateFile(const std::string& name) const
{
    const auto it = m_templates.find(name);
    return it == m_templates.end() ? std::string() : it->second.file;
}

bool AutoControllerTemplateManager::deleteAll()
{
    // Cleared first, because it points into an entry that the next line destroys.
    m_active = nullptr;
    m_templates.clear();
    return true;
}

} // namespace ai
