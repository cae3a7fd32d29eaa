#pragma once
// The auto-controller templates: named behaviour settings of the objects the
// AI operates on its own (mounted guns and the like), defined by the AI's
// console scripts at every level load. The manager holds the templates by
// name (letter case ignored) and one of them as the active template, which
// the AutoControllerTemplate console commands edit. The AI object creates
// the manager at its level start and destroys it, with every template, at
// its shutdown.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace ai {

// The settings of one template, with the values a new template gets.
struct AutoControllerTemplate {
    bool m_sendFireWarning = false;
    bool m_operatesAlone = false;
    float m_scanningSpeed = 0.03f;
    float m_accuracy = 0.5f;
    float m_fov = 20.0f;
    float m_viewDistance = 30.0f;
    bool m_useSiren = false;
    float m_reactionTime = 0.0f;
    float m_targetLostTimeout = 0.0f;
    bool m_neverAttackDeployer = false;
    bool m_reportEnemiesToTeam = false;
    bool m_allowTakeOver = false;
    float m_maxTrackingInput = 4.0f;
    bool m_checkLineOfFire = false;
    float m_discoverCloakedEnemiesDistance = 0.0f;
    float m_flipOutAtHealth = 0.0f;
    float m_scanningInputScale = 1.0f;
    bool m_reloadOnTeamChange = false;
    bool m_onlyAttackNetworkQuarryboundObjects = false;
    bool m_simpleFirePlan = false;
};

class AutoControllerTemplateManager {
public:
    // The table's limits: console lines grow it, so both are capped.
    static constexpr std::size_t kMaxTemplates = 1024;
    static constexpr std::size_t kMaxNameBytes = 63;

    // The first manager made is the library's (getInstance) until destroyed.
    AutoControllerTemplateManager();
    ~AutoControllerTemplateManager();
    AutoControllerTemplateManager(const AutoControllerTemplateManager&) = delete;
    AutoControllerTemplateManager& operator=(const AutoControllerTemplateManager&) = delete;

    // Null while the AI is not initialised.
    static AutoControllerTemplateManager* getInstance();

    // Makes a template with the default values under a new name, makes it
    // active, remembers the script file being run, and answers
    // "AutoControllerTemplate '<name>' successfully created". An existing
    // name (any letter case) creates nothing, leaves no template active and
    // answers "Error: Template '<name>' already exists". An empty or
    // over-long name, or a full table, is refused with an error text and an
    // error line, and changes nothing.
    std::string create(const std::string& name);
    // The template of that name becomes active; no template is active when
    // none has the name.
    void setActive(const std::string& name);
    // The active template's name as created, or an empty text.
    std::string getActiveName() const;
    AutoControllerTemplate* getActiveTemplate() const;
    AutoControllerTemplate* find(const std::string& name) const;
    // The script that created the template, or an empty text.
    std::string getTemplateFile(const std::string& name) const;
    std::size_t getCount() const { return m_templates.size(); }
    // Deletes every template; nothing is active afterwards.
    bool deleteAll();

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Entry {
        std::string name;
        std::string file;
        std::unique_ptr<AutoControllerTemplate> record;
    };

    std::map<std::string, Entry, NoCaseLess> m_templates;
    Entry* m_active = nullptr;
};

} // namespace ai
