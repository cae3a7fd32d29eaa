#pragma once
// The one holder of a level's strategies, prerequisites and strategy
// conditions, by name, with the current strategy, prerequisite and
// condition that the strategy script commands edit. It scores a strategy
// for a side against the side's value vectors, keeps the strategy an
// operator forces on each side, and resolves area names (specific object
// modifiers, area conditions) once the strategic areas exist.

#include "AI/AIStrategicEntity/Prerequisite.h"
#include "AI/AIStrategicEntity/Strategy.h"
#include "AI/AIStrategicEntity/StrategyCondition.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ai {

class AIStrategyManager {
public:
    // Cap of each of the three tables.
    static constexpr int kMaxEntries = 1024;

    // Becomes the global instance when there is none.
    AIStrategyManager();
    ~AIStrategyManager();
    AIStrategyManager(const AIStrategyManager&) = delete;
    AIStrategyManager& operator=(const AIStrategyManager&) = delete;

    static AIStrategyManager* getInstance() { return s_instance; }

    // ---- Strategies.
    bool createStrategy(const std::string& name);
    Strategy* setActiveStrategy(const std::string& name);
    Strategy* getActiveStrategy() const { return m_currentStrategy; }
    const std::string& getActiveStrategyName() const { return m_currentStrategyName; }
    std::string listStrategies() const;
    Strategy* findStrategy(const std::string& name) const;
    void setPrerequisite(const std::string& name);
    bool addRequiredPrecedingStrategy(const std::string& name);
    bool addProhibitedPrecedingStrategy(const std::string& name);
    // Recorded with the current strategy (none is skipped later); a value
    // that is not finite records nothing.
    bool addSpecificObjectModifier(const std::string& areaName, float value);
    void completeStrategies();

    // ---- Prerequisites.
    bool createPrerequisite(const std::string& name);
    Prerequisite* setActivePrerequisite(const std::string& name);
    Prerequisite* getActivePrerequisite() const { return m_currentPrerequisite; }
    const std::string& getActivePrerequisiteName() const { return m_currentPrerequisiteName; }
    std::string listPrerequisites() const;
    // To the current prerequisite; nothing without one, for a name that
    // names no condition or a weight that is not finite.
    void addCondition(const std::string& conditionName, float weight = 1.0f);

    // ---- Conditions. A name already taken, a name the console could not
    // read back, a conditional outside 0 to 43 or a constant that is not
    // finite: false, nothing made and no current condition.
    bool createConstantCondition(const std::string& name, int compareType, int compare, int side, int conditional,
                                 float constant);
    bool createHomogenousCondition(const std::string& name, int compareType, int compare, int conditional);
    bool createHeterogeneousCondition(const std::string& name, int compareType, int compare, int side,
                                      int conditional, int secondConditional);
    bool createAreaCondition(const std::string& name, const std::string& areaName, int status);
    // Null (and no current condition) for a name that names none.
    StrategyCondition* setActiveCondition(const std::string& name);
    StrategyCondition* getActiveCondition() const;
    std::string getActiveConditionName() const;
    std::string listConditions() const;
    StrategyCondition* findCondition(const std::string& name) const;
    void completeConditions();
    const std::vector<AreaCondition*>& getAreaConditions() const { return m_areaConditions; }

    // ---- Sides.
    std::string forceStrategy(const std::string& name, int side);
    // Null for a side other than 1 or 2.
    Strategy* getForcedStrategy(int side) const;
    void setDebug(bool enabled) { m_debugEnabled = enabled; }
    bool getDebug() const { return m_debugEnabled; }

    // The strategy's score for the side: 0 when the preceding rules veto
    // it, when it has no prerequisite, or when the score is not finite.
    float evaluateStrategy(const Strategy& strategy, const StrategyCondition::ValueVector& friendly,
                           const StrategyCondition::ValueVector& enemy, const Strategy* runningStrategy,
                           int side) const;

    // Everything destroyed and the cursors reset; true.
    bool clear();

private:
    struct SpecificModifierRequest {
        std::string areaName;
        Strategy* strategy;
        float value;
    };

    bool checkNewCondition(const std::string& name);
    bool registerCondition(std::unique_ptr<StrategyCondition> condition);

    using ConditionMap = std::map<std::string, std::unique_ptr<StrategyCondition>>;

    // The strategies and prerequisites in order of creation (their lists
    // sort the names) and the conditions in name order, each with an index
    // by name for the script's lookups; the index's keys view the names the
    // entries hold.
    std::vector<std::unique_ptr<Strategy>> m_strategies;
    std::unordered_map<std::string_view, Strategy*> m_strategyIndex;
    Strategy* m_currentStrategy = nullptr;
    std::string m_currentStrategyName = "No Strategies";
    std::vector<std::unique_ptr<Prerequisite>> m_prerequisites;
    std::unordered_map<std::string_view, Prerequisite*> m_prerequisiteIndex;
    Prerequisite* m_currentPrerequisite = nullptr;
    std::string m_currentPrerequisiteName;
    ConditionMap m_conditions;
    std::unordered_map<std::string_view, ConditionMap::iterator> m_conditionIndex;
    ConditionMap::iterator m_currentCondition;
    std::vector<AreaCondition*> m_areaConditions;
    std::list<SpecificModifierRequest> m_specificModifierRequests;
    bool m_debugEnabled = false;
    Strategy* m_forcedStrategy[3] = {nullptr, nullptr, nullptr};

    static AIStrategyManager* s_instance;
};

} // namespace ai
