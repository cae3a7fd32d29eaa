#pragma once
// The AI template manager: the AI templates by name (ASCII letter case not
// counted) and the active one, which the AITemplate console commands act
// on. One instance, reached through get(); made by the game AI manager and
// replaced by an empty one at every template reset.

#include "AI/AIInterface/AITemplate.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace ai {

// A name with its ASCII letters in lower case: the key of the maps whose
// names do not count letter case.
std::string foldedName(const std::string& name);

class AITemplateManager {
public:
    AITemplateManager();
    ~AITemplateManager();
    AITemplateManager(const AITemplateManager&) = delete;
    AITemplateManager& operator=(const AITemplateManager&) = delete;

    static AITemplateManager* get();

    // Makes the template and activates it, or leaves none active when the
    // name is taken. The answer is the console's text.
    std::string createTemplate(const std::string& name);
    void setActiveTemplate(const std::string& name);
    std::string getActiveTemplateName() const;
    AITemplate* getActiveTemplate() const { return m_active; }
    AITemplate* findTemplate(const std::string& name) const;
    // Adds the plug-in of that name (the plug-in manager's) to the active
    // template; the answer is the console's text.
    std::string addPlugInToActive(const std::string& plugInName);
    // Every template's wreck template, in name order.
    void createWreckTemplates();
    void clear();
    std::size_t size() const { return m_templates.size(); }

private:
    // By folded name.
    std::unordered_map<std::string, std::unique_ptr<AITemplate>> m_templates;
    AITemplate* m_active = nullptr;
};

} // namespace ai
