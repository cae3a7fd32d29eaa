/*
 * Builds strategies, prerequisites and conditions from script commands and scores a strategy for a
 * side. Creating or activating an entry moves a cursor that later commands edit through, so call
 * order matters: a condition must exist before a prerequisite can take it, and a prerequisite
 * before a strategy can name it. The tables own the entries, while cursors, indexes and forced
 * strategies only point into them. Area names stay plain text until completeStrategies() and
 * completeConditions() run, which have to come before evaluateStrategy() if its scores are to
 * reflect them.
 */
#include "AI/AIStrategicEntity/AIStrategyManager.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>

namespace ai {

// Set by the first manager and cleared only by that one's destructor, so a second manager can come
// and go without disturbing it.
AIStrategyManager* AIStrategyManager::s_instance = nullptr;

namespace {

template <class Map>
std::string listNames(const Map& map)
{
    std::string text;
    for (const auto& entry : map)
        text += entry.first + "\n";
    return text;
}

// The names of entries kept in order of creation, in name order.
template <class Entries>
std::string listSortedNames(const Entries& entries)
{
    // Sorts pointers and not copies, which requires getName() to return a reference to a string
    // that outlives the call.
    std::vector<const std::string*> names;
    names.reserve(entries.size());
    for (const auto& entry : entries)
        names.push_back(&entry->getName());
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    std::string text;
    for (const std::string* name : names)
        text += *name + "\n";
    return text;
}

// The entry of an index by name; null (or the end) when absent.
template <class Index, class Missing>
auto lookUp(const Index& index, const std::string& name, Missing missing)
{
    // The missing value must have the type of the index's values, since both come out of the same
    // expression.
    auto found = index.find(std::string_view(name));
    return found == index.end() ? missing : found->second;
}

template <class Map>
bool hasRoom(const Map& map, const char* what)
{
    // The last free place is given out at size 1023; at 1024 the create is refused and logged.
    if (static_cast<int>(map.size()) < AIStrategyManager::kMaxEntries)
        return true;
    QV_LOG << "Error: the " << what << " table is full (" << AIStrategyManager::kMaxEntries << " entries)";
    return false;
}

} // namespace

// The end iterator stands for no current condition. m_conditions has to stay declared ahead of
// m_currentCondition, because members are initialized in order of declaration.
AIStrategyManager::AIStrategyManager() : m_currentCondition(m_conditions.end())
{
    // The indexes are sized for full tables once: a script's creates then
    // never rehash them.
    m_strategyIndex.reserve(kMaxEntries);
    m_prerequisiteIndex.reserve(kMaxEntries);
    m_conditionIndex.reserve(kMaxEntries);
    if (!s_instance)
        s_instance = this;
}

AIStrategyManager::~AIStrategyManager()
{
    clear();
    if (s_instance == this)
        s_instance = nullptr;
}

bool AIStrategyManager::createStrategy(const std::string& name)
{
    // The checks stop at the first failure, so a taken name never reaches the script name check. A
    // refusal also drops the current strategy, so the commands that follow cannot edit the
    // previous one.
    if (m_strategyIndex.count(name) || !strategic::checkScriptName(name, "strategy") ||
        !hasRoom(m_strategies, "strategy")) {
        m_currentStrategy = nullptr;
        m_currentStrategyName = "NULL";
        return false;
    }
    // Held through unique_ptr, a strategy keeps its address when the vector grows, so raw pointers
    // to it stay valid.
    m_strategies.push_back(std::make_unique<Strategy>(name));
    m_currentStrategy = m_strategies.back().get();
    m_currentStrategyName = name;
    // The key views the name inside the strategy; a view of the parameter would dangle once the
    // caller's string is gone.
    m_strategyIndex.emplace(m_currentStrategy->getName(), m_currentStrategy);
    return true;
}

Strategy* AIStrategyManager::findStrategy(const std::string& name) const
{
    return lookUp(m_strategyIndex, name, static_cast<Strategy*>(nullptr));
}

Strategy* AIStrategyManager::setActiveStrategy(const std::string& name)
{
    m_currentStrategy = findStrategy(name);
    m_currentStrategyName = m_currentStrategy ? name : "NULL";
    return m_currentStrategy;
}

std::string AIStrategyManager::listStrategies() const
{
    return listSortedNames(m_strategies);
}

void AIStrategyManager::setPrerequisite(const std::string& name)
{
    if (!m_currentStrategy)
        return;
    // An unknown name is passed on as null instead of being ignored.
    m_currentStrategy->setPrerequisite(lookUp(m_prerequisiteIndex, name, static_cast<Prerequisite*>(nullptr)));
}

bool AIStrategyManager::addRequiredPrecedingStrategy(const std::string& name)
{
    // The named strategy must already exist, so a script has to create it before it states the
    // rule.
    Strategy* preceding = findStrategy(name);
    return m_currentStrategy && preceding && m_currentStrategy->addRequiredPreceding(preceding);
}

bool AIStrategyManager::addProhibitedPrecedingStrategy(const std::string& name)
{
    Strategy* preceding = findStrategy(name);
    return m_currentStrategy && preceding && m_currentStrategy->addProhibitedPreceding(preceding);
}

bool AIStrategyManager::addSpecificObjectModifier(const std::string& areaName, float value)
{
    if (!std::isfinite(value))
        return false;
    // The current strategy is captured now, so moving the cursor later does not change which
    // strategy gets the modifier.
    m_specificModifierRequests.push_back({areaName, m_currentStrategy, value});
    return true;
}

void AIStrategyManager::completeStrategies()
{
    AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    if (!objects)
        return;
    for (const SpecificModifierRequest& request : m_specificModifierRequests) {
        if (!request.strategy)
            continue;
        // The lookup goes through the object manager's active area, so that cursor moves as a side
        // effect. The requests are kept, and a second call applies them again.
        objects->setActiveArea(request.areaName);
        if (AIStrategicObject* area = objects->getActiveArea())
            request.strategy->setSpecificObjectModifier(area->getIndex(), request.value);
    }
}

bool AIStrategyManager::createPrerequisite(const std::string& name)
{
    // Unlike in createStrategy(), a refusal leaves the current prerequisite in place.
    if (m_prerequisiteIndex.count(name) || !strategic::checkScriptName(name, "prerequisite") ||
        !hasRoom(m_prerequisites, "prerequisite"))
        return false;
    m_prerequisites.push_back(std::make_unique<Prerequisite>(name));
    m_currentPrerequisite = m_prerequisites.back().get();
    m_currentPrerequisiteName = name;
    m_prerequisiteIndex.emplace(m_currentPrerequisite->getName(), m_currentPrerequisite);
    return true;
}

Prerequisite* AIStrategyManager::setActivePrerequisite(const std::string& name)
{
    m_currentPrerequisite = lookUp(m_prerequisiteIndex, name, static_cast<Prerequisite*>(nullptr));
    m_currentPrerequisiteName = m_currentPrerequisite ? name : std::string();
    return m_currentPrerequisite;
}

std::string AIStrategyManager::listPrerequisites() const
{
    return listSortedNames(m_prerequisites);
}

void AIStrategyManager::addCondition(const std::string& conditionName, float weight)
{
    StrategyCondition* condition = findCondition(conditionName);
    if (m_currentPrerequisite && condition && std::isfinite(weight))
        m_currentPrerequisite->addCondition(condition, weight);
}

bool AIStrategyManager::checkNewCondition(const std::string& name)
{
    // The creates call this first; registerCondition() relies on it for the name being free.
    if (m_conditionIndex.count(name) || !strategic::checkScriptName(name, "condition") ||
        !hasRoom(m_conditions, "condition")) {
        m_currentCondition = m_conditions.end();
        return false;
    }
    return true;
}

bool AIStrategyManager::registerCondition(std::unique_ptr<StrategyCondition> condition)
{
    const std::string name = condition->getName();
    // Map iterators stay valid while other entries are added, so the cursor and the index can both
    // store them. The index key views the map's own key, which does not move either.
    m_currentCondition = m_conditions.emplace(name, std::move(condition)).first;
    m_conditionIndex.emplace(m_currentCondition->first, m_currentCondition);
    return true;
}

bool AIStrategyManager::createConstantCondition(const std::string& name, int compareType, int compare, int side,
                                                int conditional, float constant)
{
    if (!checkNewCondition(name))
        return false;
    // A NaN constant would make ordered comparisons with it false, so it is refused before a
    // condition is built.
    if (!StrategyCondition::isConditional(conditional) || !std::isfinite(constant)) {
        QV_LOG << "Error: condition " << name << " needs a conditional 0 to 43 and a finite constant";
        m_currentCondition = m_conditions.end();
        return false;
    }
    return registerCondition(
        std::make_unique<ConstantCondition>(name, compareType, compare, side, conditional, constant));
}

bool AIStrategyManager::createHomogenousCondition(const std::string& name, int compareType, int compare,
                                                  int conditional)
{
    if (!checkNewCondition(name))
        return false;
    if (!StrategyCondition::isConditional(conditional)) {
        QV_LOG << "Error: condition " << name << " needs a conditional 0 to 43";
        m_currentCondition = m_conditions.end();
        return false;
    }
    return registerCondition(std::make_unique<HomogeneousCondition>(name, compareType, compare, conditional));
}

bool AIStrategyManager::createHeterogeneousCondition(const std::string& name, int compareType, int compare,
                                                     int side, int conditional, int secondConditional)
{
    if (!checkNewCondition(name))
        return false;
    if (!StrategyCondition::isConditional(conditional) || !StrategyCondition::isConditional(secondConditional)) {
        QV_LOG << "Error: condition " << name << " needs conditionals 0 to 43";
        m_currentCondition = m_conditions.end();
        return false;
    }
    return registerCondition(std::make_unique<HeterogeneousCondition>(name, compareType, compare, side,
                                                                      conditional, secondConditional));
}

bool AIStrategyManager::createAreaCondition(const std::string& name, const std::string& areaName, int status)
{
    if (!checkNewCondition(name))
        return false;
    auto condition = std::make_unique<AreaCondition>(name, areaName, status);
    // The raw pointer is taken before the move, which leaves the local pointer null. The condition
    // table becomes the owner.
    m_areaConditions.push_back(condition.get());
    return registerCondition(std::move(condition));
}

StrategyCondition* AIStrategyManager::findCondition(const std::string& name) const
{
    auto found = lookUp(m_conditionIndex, name, m_conditions.end());
    return found == m_conditions.end() ? nullptr : found->second.get();
}

StrategyCondition* AIStrategyManager::setActiveCondition(const std::string& name)
{
    m_currentCondition = lookUp(m_conditionIndex, name, m_conditions.end());
    return getActiveCondition();
}

StrategyCondition* AIStrategyManager::getActiveCondition() const
{
    return m_currentCondition == m_conditions.end() ? nullptr : m_currentCondition->second.get();
}

std::string AIStrategyManager::getActiveConditionName() const
{
    return m_currentCondition == m_conditions.end() ? std::string() : m_currentCondition->first;
}

std::string AIStrategyManager::listConditions() const
{
    return listNames(m_conditions);
}

void AIStrategyManager::completeConditions()
{
    AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    // Unlike completeStrategies(), this does not stop without an object manager but hands the null
    // pointer on to resolve().
    for (AreaCondition* condition : m_areaConditions)
        condition->resolve(objects);
}

std::string AIStrategyManager::forceStrategy(const std::string& name, int side)
{
    if (side != 1 && side != 2)
        return "Side must be 1 or 2, current side: " + std::to_string(side);
    // Assigned before the test, so an unknown name also lifts the strategy forced earlier. Sides
    // index the array directly, which leaves element 0 unused.
    m_forcedStrategy[side] = findStrategy(name);
    if (m_forcedStrategy[side])
        return "Strategy is activated : " + name;
    return "No active strategy chosen : " + name;
}

Strategy* AIStrategyManager::getForcedStrategy(int side) const
{
    return side == 1 || side == 2 ? m_forcedStrategy[side] : nullptr;
}

float AIStrategyManager::evaluateStrategy(const Strategy& strategy, const StrategyCondition::ValueVector& friendly,
                                          const StrategyCondition::ValueVector& enemy,
                                          const Strategy* runningStrategy, int side) const
{
    const auto& required = strategy.getRequiredPreceding();
    // One of the required strategies running is enough. With none running, the null pointer is not
    // in the set, so a strategy with requirements scores 0, while prohibitions alone do not hold
    // it back.
    if (!required.empty() && !required.count(runningStrategy))
        return 0.0f;
    const auto& prohibited = strategy.getProhibitedPreceding();
    if (!prohibited.empty() && prohibited.count(runningStrategy))
        return 0.0f;
    const Prerequisite* prerequisite = strategy.getPrerequisite();
    if (!prerequisite)
        return 0.0f;
    // The prerequisite is also told whether this strategy is the running one. An evaluation of 0.5
    // with a weight of 2 gives a score of 1.
    const float score =
        prerequisite->evaluate(friendly, enemy, &strategy == runningStrategy, side) * strategy.getPrerequisiteWeight();
    // A NaN would upset any ranking of scores, since ordered comparisons with it are false.
    return std::isfinite(score) ? score : 0.0f;
}

bool AIStrategyManager::clear()
{
    m_forcedStrategy[1] = m_forcedStrategy[2] = nullptr;
    m_debugEnabled = false;
    m_specificModifierRequests.clear();
    // The index goes before the entries, because its keys view names the entries own;
    // prerequisites and conditions below keep the same order.
    m_strategyIndex.clear();
    m_strategies.clear();
    m_currentStrategy = nullptr;
    m_currentStrategyName = "No Strategiws";
    m_prerequisiteIndex.clear();
    m_prerequisites.clear();
    m_currentPrerequisite = nullptr;
    m_currentPrerequisiteName = "No Prerequisites";
    // These pointers lead into m_conditions, so they are dropped before the conditions are
    // destroyed.
    m_areaConditions.clear();
    m_conditionIndex.clear();
    m_conditions.clear();
    // Clearing the map invalidates an iterator to any of its entries, so the cursor has to be set
    // to the end again.
    m_currentCondition = m_conditions.end();
    return true;
}

} // namespace ai
