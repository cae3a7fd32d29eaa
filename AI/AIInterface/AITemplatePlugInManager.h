#pragma once
// The AI template plug-in manager: the plug-ins by name (letter case
// counts) and the active one, which the AITemplatePlugIn property commands
// act on while its kind is theirs. One instance, reached through get();
// made right after the AI template manager and replaced with it.

#include "AI/AIInterface/AITemplatePlugIn.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace ai {

class AITemplatePlugInManager {
public:
    AITemplatePlugInManager();
    ~AITemplatePlugInManager();
    AITemplatePlugInManager(const AITemplatePlugInManager&) = delete;
    AITemplatePlugInManager& operator=(const AITemplatePlugInManager&) = delete;

    static AITemplatePlugInManager* get();

    // kind: "Mobile", "Physical", "Armament", "Unit" or "ControlInfo",
    // exactly. The answer is the console's text.
    std::string createPlugIn(const std::string& kind, const std::string& name);
    void setActivePlugIn(const std::string& name);
    std::string getActivePlugInName() const;
    AITemplatePlugIn* getActivePlugIn() const { return m_active; }
    AITemplatePlugIn* findPlugIn(const std::string& name) const;
    void clear();
    std::size_t size() const { return m_plugIns.size(); }

    // The active plug-in when it is of that kind, else null.
    template <class T>
    static T* activeOfKind(int kind)
    {
        AITemplatePlugInManager* manager = get();
        AITemplatePlugIn* active = manager ? manager->m_active : nullptr;
        return active && active->getKind() == kind ? static_cast<T*>(active) : nullptr;
    }

private:
    std::unordered_map<std::string, std::unique_ptr<AITemplatePlugIn>> m_plugIns;
    AITemplatePlugIn* m_active = nullptr;
};

} // namespace ai
