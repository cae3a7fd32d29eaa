/*
 * Owns the plug-ins that AI templates refer to, under their exact names, and tracks the active one
 * that the property commands fill. createPlugIn reserves the name, builds the class that matches
 * the kind, and activates the result. A failed creation or selection leaves none active, so
 * activeOfKind then answers null.
 */
#include "AI/AIInterface/AITemplatePlugInManager.h"
#include "AI/AIInterface/AITemplateAnswers.h"

namespace ai {

namespace {

AITemplatePlugInManager* g_plugInManager = nullptr;

// The kind must match letter for letter; an unknown one gives null, which createPlugIn turns into
// its error answer.
std::unique_ptr<AITemplatePlugIn> makePlugIn(const std::string& kind, const std::string& name)
{
    if (kind == "Mobile")
        return std::make_unique<MobilePlugIn>(name);
    if (kind == "Physical")
        return std::make_unique<PhysicalPlugIn>(name);
    if (kind == "Armament")
        return std::make_unique<ArmamentPlugIn>(name);
    if (kind == "Unit")
        return std::make_unique<UnitPlugIn>(name);
    if (kind == "ControlInfo")
        return std::make_unique<ControlInfoPlugIn>(name);
    return nullptr;
}

} // namespace

AITemplatePlugInManager::AITemplatePlugInManager()
{
    g_plugInManager = this;
}

AITemplatePlugInManager::~AITemplatePlugInManager()
{
    clear();
    // A manager that has already been replaced must not clear its successor's registration.
    if (g_plugInManager == this)
        g_plugInManager = nullptr;
}

AITemplatePlugInManager* AITemplatePlugInManager::get()
{
    return g_plugInManager;
}

std::string AITemplatePlugInManager::createPlugIn(const std::string& kind, const std::string& name)
{
    // The name is tested before the kind, so a taken name with an unknown kind is reported as
    // already existing.
    auto [it, inserted] = m_plugIns.try_emplace(name);
    if (!inserted) {
        m_active = nullptr;
        return "Error: TemplatePlugIn '" + name + "' already exists";
    }
    it->second = makePlugIn(kind, name);
    if (!it->second) {
        // The empty entry has to go, or the name would stay taken with no plug-in behind it.
        m_plugIns.erase(it);
        m_active = nullptr;
        return "TemplatePlugIn type '" + kind + "' doesn't exist";
    }
    m_active = it->second.get();
    return joined("AITemplatePlugIn '", name, "' successfully created");
}

void AITemplatePlugInManager::setActivePlugIn(const std::string& name)
{
    m_active = findPlugIn(name);
}

std::string AITemplatePlugInManager::getActivePlugInName() const
{
    return m_active ? m_active->getName() : std::string();
}

AITemplatePlugIn* AITemplatePlugInManager::findPlugIn(const std::string& name) const
{
    auto it = m_plugIns.find(name);
    return it == m_plugIns.end() ? nullptr : it->second.get();
}

void AITemplatePlugInManager::clear()
{
    // The active pointer refers into the map, so it is dropped before the plug-ins are destroyed.
    // Pointers obtained earlier from findPlugIn are invalid afterwards.
    m_active = nullptr;
    m_plugIns.clear();
}

} // namespace ai
