/*
 * Binds the strategy script's commands to targets that are looked up when a command runs: the
 * strategy manager, its active strategy, its active condition and, for one property, the console.
 * An editing command carries no name of what it edits, so the script has to create or select a
 * strategy or condition first, and the edit lands on whichever is active then. Enumeration words
 * arrive as wrapper types, and the lambdas unwrap their integer codes before calling the manager
 * or the strategy.
 */
#include "AI/Console/AIStrategyCommands.h"

#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIStrategyConsoleTypes.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

// The commands run only while their target exists (the console passes over
// them otherwise), so the getters below are not null inside a body.
AIStrategyManager& strategyManager()
{
    return *AIStrategyManager::getInstance();
}

// Used twice: as the resolver given to builder.on, where null makes the console pass over the
// command, and as the lookup inside bodies. It tests the manager itself because a resolver also
// runs when there is none.
Strategy* currentStrategy()
{
    AIStrategyManager* m = AIStrategyManager::getInstance();
    return m ? m->getActiveStrategy() : nullptr;
}

// Resolver of the condition cursor, which is separate from the strategy cursor: either can be null
// while the other is set.
StrategyCondition* currentCondition()
{
    AIStrategyManager* m = AIStrategyManager::getInstance();
    return m ? m->getActiveCondition() : nullptr;
}

// Precondition: a strategy is active. Use it only in bodies registered on the handle built from
// currentStrategy.
Strategy& editedStrategy()
{
    return *currentStrategy();
}

// Accepts the real rows only: Neutral, code 2, is the last that passes, while 3, the code of an
// unknown word, fails.
bool isObjectStatus(int status)
{
    return status >= 0 && status < Strategy::kStatuses;
}

// The strategic-object modifiers with a status: that row only; a status
// word the reader did not know reaches no row, and a read there answers the
// neutral 1.0.
void setObjectsModifierOfStatus(ConsoleObjectType type, float value, ConsoleAreaStatus status)
{
    if (isObjectStatus(status.value))
        editedStrategy().setStrategicObjectsModifier(type.value, value, status.value);
}

// The neutral answer looks the same as a stored 1.0, so a script cannot recognise a misspelt
// status by reading. The object type is passed on untested.
float getObjectsModifierOfStatus(ConsoleObjectType type, ConsoleAreaStatus status)
{
    return isObjectStatus(status.value) ? editedStrategy().getStrategicObjectsModifier(type.value, status.value) : 1.0f;
}

} // namespace

// Hands the builder resolver functions instead of objects, so the commands can be registered
// before a manager, strategy or condition exists.
void buildAIStrategyCommands(io::ConsoleMethodList& list)
{
    using M = AIStrategyManager;
    using S = Strategy;
    using C = StrategyCondition;
    io::ConsoleCommandBuilder builder(list);
    builder.object("aiStrategy", 2, 0);
    // The handle chosen for a command decides when it is usable. An editing command moved from
    // current to strategies would run without an active strategy, and editedStrategy() would
    // dereference null.
    const auto strategies = builder.on(&M::getInstance);
    const auto current = builder.on(&currentStrategy);
    const auto condition = builder.on(&currentCondition);

    // Strategies.
    strategies.method("createStrategy", [](const std::string& name) { strategyManager().createStrategy(name); });
    // The lambda returns nothing, so the command gives no answer whatever the manager's method
    // returns. createStrategy and the prerequisite and condition selectors are registered the same
    // way.
    strategies.method("setActiveStrategy", [](const std::string& name) { strategyManager().setActiveStrategy(name); });
    strategies.method("getActiveStrategyName", &M::getActiveStrategyName);
    // Plain accessors need no lambda: they are called on the strategy that the handle's resolver
    // finds.
    current.property("aggression", &S::getAggression, &S::setAggression);
    current.property("timeLimit", &S::getTimeLimit, &S::setTimeLimit);
    current.method("getPrerequisiteWeight", &S::getPrerequisiteWeight);
    current.method("setPrerequisiteWeight", &S::setPrerequisiteWeight);
    strategies.method("listStrategies", &M::listStrategies);

    // Temperature-tree modifiers. The setters declare "float" and answer
    // nothing. The combat-strength one stores one type of one node; "All"
    // (and a word the reader does not know) is no type and changes nothing.
    current
        .method("setTreeModifier",
                [](ConsoleTreeNode node, float value) { editedStrategy().setTreeModifier(node.value, value); })
        .declaredResult("float");
    // The node code goes on as read, including -1 for a word that names no node, so the strategy
    // decides what that answers.
    current.method("getTreeModifier", [](ConsoleTreeNode node) { return editedStrategy().getTreeModifier(node.value); });
    current
        .method("setTreeModifierCombatStrength",
                [](ConsoleTreeNode node, ConsoleCombatStrength type, float value) {
                    if (type.value >= 0 && type.value < Strategy::kCombatStrengthTypes)
                        editedStrategy().setTreeModifierCombatStrength(node.value, type.value, value);
                })
        .declaredResult("float");
    // Unlike the setter, the read does not test the type, so "All" reaches the strategy as code 8.
    current.method("getTreeModifierCombatStrength", [](ConsoleTreeNode node, ConsoleCombatStrength type) {
        return editedStrategy().getTreeModifierCombatStrength(node.value, type.value);
    });
    current.property("numberOfAttacks", &S::getNumberOfAttacks, &S::setNumberOfAttacks);
    current.property("numberOfDefences", &S::getNumberOfDefences, &S::setNumberOfDefences);

    // Prerequisite and preceding strategies.
    strategies.method("setPrerequisite", &M::setPrerequisite);
    // Registered on the manager's handle, so the console does not ask for an active strategy
    // first; the manager's method has to cope with an empty cursor itself.
    strategies.method("addRequiredPrecedingStrategy", &M::addRequiredPrecedingStrategy);
    strategies.method("addProhibitedPrecedingStrategy", &M::addProhibitedPrecedingStrategy);

    // Strategic-object modifiers: without a status the type's column in all
    // three rows (set) or their mean (read).
    current.method("setStrategicObjectsModifier", &setObjectsModifierOfStatus,
                   [](ConsoleObjectType type, float value) { editedStrategy().setStrategicObjectsModifier(type.value, value); });
    // Two forms under one name, told apart by the status argument. If a type is set to 2.0 without
    // a status and then to 0.5 for Hostile, reading Hostile gives 0.5 and reading without a status
    // gives (2.0 + 0.5 + 2.0) / 3 = 1.5.
    current.method("getStrategicObjectsModifier", &getObjectsModifierOfStatus,
                   [](ConsoleObjectType type) { return editedStrategy().getStrategicObjectsModifier(type.value); });
    current.method("clearAllStrategicObjectsModifiers", &S::clearAllStrategicObjectsModifiers);
    strategies.method("addSpecificObjectModifier", &M::addSpecificObjectModifier);
    strategies.method("completeStrategies", &M::completeStrategies);

    // Prerequisites.
    strategies.method("createPrerequisite", [](const std::string& name) { strategyManager().createPrerequisite(name); });
    strategies.method("setActivePrerequisite",
                      [](const std::string& name) { strategyManager().setActivePrerequisite(name); });
    strategies.method("getActivePrerequisiteName", &M::getActivePrerequisiteName);
    strategies.method("listPrerequisites", &M::listPrerequisites);
    // The default is given as text, like a typed argument: leaving the weight out adds the
    // condition with weight 1.
    strategies
        .method("addCondition",
                [](const std::string& name, float weight) { strategyManager().addCondition(name, weight); })
        .optional({"1"});

    // Conditions.
    strategies.method("setActiveCondition", [](const std::string& name) { strategyManager().setActiveCondition(name); });
    strategies.method("getActiveConditionName", &M::getActiveConditionName);
    strategies.method("listConditions", &M::listConditions);
    // The wrapper types in the parameter list select the reader for each word. Unlike
    // createStrategy, this passes the manager's result back to the script.
    strategies.method("createConstantCondition",
                      [](const std::string& name, ConsoleCompareType compareType, ConsoleCompare compare,
                         ConsoleConditionSide side, ConsoleConditional conditional, float constant) {
                          return strategyManager().createConstantCondition(name, compareType.value, compare.value,
                                                                   side.value, conditional.value, constant);
                      });
    // This form takes neither a side nor a constant, so the script must not supply them.
    strategies.method("createHomogenousCondition", [](const std::string& name, ConsoleCompareType compareType,
                                                      ConsoleCompare compare, ConsoleConditional conditional) {
        return strategyManager().createHomogenousCondition(name, compareType.value, compare.value, conditional.value);
    });
    // Both conditionals have the same type, so swapping first and second would compile unnoticed;
    // they are passed on in the order typed.
    strategies.method("createHeterogeneousCondition",
                      [](const std::string& name, ConsoleCompareType compareType, ConsoleCompare compare,
                         ConsoleConditionSide side, ConsoleConditional first, ConsoleConditional second) {
                          return strategyManager().createHeterogeneousCondition(name, compareType.value, compare.value,
                                                                        side.value, first.value, second.value);
                      });
    // The status is not range-checked here: an unknown word arrives as 3, and createAreaCondition
    // has to judge it.
    strategies.method("createAreaCondition",
                      [](const std::string& name, const std::string& area, ConsoleAreaStatus status) {
                          return strategyManager().createAreaCondition(name, area, status.value);
                      });
    // The dereference holds because the condition handle resolves through this same function.
    condition.method("setConditionStrength", [](ConsoleConditionStrength strength) {
        currentCondition()->setConditionStrength(strength.value);
    });
    // Wrapping the code again makes the command declare the enumeration's type name for its answer
    // instead of a plain integer.
    condition.method("getConditionStrength",
                     [] { return ConsoleConditionStrength{currentCondition()->getConditionStrength()}; });
    condition.method("setIsAbortCondition", &C::setIsAbortCondition);
    condition.method("isAbortCondition", &C::isAbortCondition);
    // Registration order is list order, so moving this line to group the commands by handle would
    // change the list.
    strategies.method("completeConditions", &M::completeConditions);
    condition.property("targetValue", &C::getTargetValue, &C::setTargetValue);

    // Sides and switches.
    strategies.method("forceStrategy", &M::forceStrategy);
    strategies.property("enableDebug", &M::getDebug, &M::setDebug);
    // The one property here whose target is the console object, so it stays usable without a
    // strategy manager.
    builder.on(&AIConsole::instance)
        .property("thresholdSpeed", &AIConsole::getThresholdSpeed, &AIConsole::setThresholdSpeed);
}

} // namespace ai
