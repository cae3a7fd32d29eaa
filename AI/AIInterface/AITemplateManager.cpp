#include "AI/AIInterface/AITemplateManager.h"

#include "AI/AIInterface/AITemplatePlugInManager.h"

namespace ai {

namespace {

AITemplateManager* g_aiTemplateManager = nullptr;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

AITemplateManager::AITemplateManager()
{
    g_aiTemplateManager = this;
}

AITemplateManager::~AITemplateManager()
{
    clear();
    if (g_aiTemplateManager == this)
        g_aiTemplateManager = nullptr;
}

AITemplateManager* AITemplateManager::get()
{
    return g_aiTemplateManager;
}

std::string AITemplateManager::createTemplate(const std::string& name)
{
    if (m_templates.count(name)) {
        m_active = nullptr;
        return "Error: Template '" + name + "' already exists";
    }
    auto made = std::make_unique<AITemplate>(name);
    m_active = made.get();
    m_templates.emplace(name, std::move(made));
    return "AITemplate '" + name + "' successfully created";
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
    auto it = m_templates.find(name);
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
    return "Successfully added plugin " + plugInName;
}

void AITemplateManager::createWreckTemplates()
{
    for (auto& entry : m_templates)
        entry.second->createWreckTemplate();
}

void AITemplateManager::clear()
{
    m_active = nullptr;
    m_templates.clear();
}

} // namespace ai
