/*
 * Adds the behaviour half of the "aiSettings" commands as thin lambdas that pass their arguments
 * to the AI console object or, for the urgency curves, to the behaviour registry. Every command
 * carries a condition that checks for its singleton, and the accessors then dereference that
 * singleton without a test, so condition and accessor must name the same object. A lambda that
 * returns a value gives the script an answer; one without a return drops whatever the member gave
 * back.
 */
#include "AI/Console/AISettingsBehaviourCommands.h"

#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIConsoleTypes.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

// Condition for the commands that use registryObject. Pairing it with a consoleObject handler
// would leave that other pointer unchecked.
bool hasRegistry()
{
    return BehaviourRegistry::instance() != nullptr;
}
bool hasConsoleObject()
{
    return AIConsole::instance() != nullptr;
}
// Valid only behind hasConsoleObject; with no instance this would dereference null.
AIConsole& consoleObject()
{
    return *AIConsole::instance();
}
// Needs hasRegistry to hold. The instance is fetched on each call, so no reference outlives a
// shutdown of the AI.
BehaviourRegistry& registryObject()
{
    return *BehaviourRegistry::instance();
}

} // namespace

void buildAISettingsBehaviourCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    // The same object name as in buildAISettingsCommands, which calls this function last, so these
    // commands extend that group instead of starting another.
    builder.object("aiSettings", 2, 0);
    // The auto parameter keeps each lambda's own type, so one helper serves handlers with
    // different arguments. The condition is a required argument, so no command can be added here
    // without one.
    const auto method = [&builder](const char* name, bool (*active)(), auto function) {
        builder.method(name, function).activeWhen(active);
    };

    // Behaviours and urgency curves; the curves' confirmations are dropped.
    method("setBehaviour", &hasConsoleObject,
           [](int index, const std::string& name) { consoleObject().setBehaviour(index, name); });
    method("getBehaviour", &hasConsoleObject, [](int index) { return consoleObject().getBehaviour(index); });
    // The three curve commands are the ones tied to the registry: constant takes one number,
    // linear two and inverse four, handed on in the order given.
    method("createUCConstant", &hasRegistry,
           [](const std::string& name, float a) { registryObject().createUCConstant(name, a); });
    method("createUCLinear", &hasRegistry,
           [](const std::string& name, float a, float b) { registryObject().createUCLinear(name, a, b); });
    method("createUCXInverse", &hasRegistry, [](const std::string& name, float a, float b, float c, float d) {
        registryObject().createUCXInverse(name, a, b, c, d);
    });

    // Behaviour modifier sets and weights.
    method("createBehaviourModifiers", &hasConsoleObject,
           [](const std::string& set) { consoleObject().createBehaviourModifiers(set); });
    // The helper above covers methods only, so this property sets its own condition; without it
    // the getter could run with no console object.
    builder
        .property(
            "activeBehaviourModifiers", [] { return consoleObject().getActiveBehaviourModifiers(); },
            [](const std::string& set) { consoleObject().setActiveBehaviourModifiers(set); })
        .activeWhen(&hasConsoleObject);
    method("setBehaviourModifier", &hasConsoleObject,
           [](const std::string& behaviour, float value) { consoleObject().setBehaviourModifier(behaviour, value); });
    method("getBehaviourModifier", &hasConsoleObject,
           [](const std::string& behaviour) { return consoleObject().getBehaviourModifier(behaviour); });
    method("listBehaviourModifiers", &hasConsoleObject, [] { return consoleObject().listBehaviourModifiers(); });
    method("setBasicBotWeights", &hasConsoleObject,
           [](const std::string& set) { consoleObject().setBasicBotWeights(set); });
    // The personality number goes on as given; no range is checked here.
    method("setStandardPersonality", &hasConsoleObject,
           [](const std::string& set, int personality) { consoleObject().setStandardPersonality(set, personality); });
    method("setVehicleMods", &hasConsoleObject,
           [](const std::string& vehicle, const std::string& set) { consoleObject().setVehicleMods(vehicle, set); });

    // Behaviours per vehicle.
    method("setVehicleBehaviour", &hasConsoleObject,
           [](const std::string& vehicle, const std::string& behaviour, const std::string& builderName,
              const std::string& patternType, int evaluationLevel, const std::string& curve, const std::string& set) {
               // Four texts come before the number and two after it. They share one type, so
               // swapped neighbours would still compile; keep the parameter list and this call in
               // the same order.
               consoleObject().setVehicleBehaviour(vehicle, behaviour, builderName, patternType, evaluationLevel,
                                                   curve, set);
           });
    method("setVehicleDefaultBehaviour", &hasConsoleObject,
           [](const std::string& vehicle, const std::string& behaviour) {
               consoleObject().setVehicleDefaultBehaviour(vehicle, behaviour);
           });

    // Interpreters per vehicle.
    method("addInterpreterEntry", &hasConsoleObject, [](const std::string& vehicle, const std::string& interpreter) {
        consoleObject().addInterpreterEntry(vehicle, interpreter);
    });
    // Takes the same pair in the same order as addInterpreterEntry, so both commands accept the
    // same arguments.
    method("removeInterpreterEntry", &hasConsoleObject, [](const std::string& vehicle, const std::string& interpreter) {
        consoleObject().removeInterpreterEntry(vehicle, interpreter);
    });
    // ConsoleStatementType wraps the code of the statement; only the plain number in value goes on
    // to the console object.
    method("activateDefaultInterpreter", &hasConsoleObject, [](const std::string& vehicle, ConsoleStatementType type) {
        consoleObject().activateDefaultInterpreter(vehicle, type.value);
    });

    // Look/aim modes and sensing.
    method("setSensingAgentPatternName", &hasConsoleObject,
           [](const std::string& name) { consoleObject().setSensingAgentPatternName(name); });
    method("setSensingAgentNullPattern", &hasConsoleObject,
           [](const std::string& mode) { consoleObject().setSensingAgentNullPattern(mode); });
    method("addSensingAgentPattern", &hasConsoleObject, [](const std::string& vehicle, const std::string& mode) {
        consoleObject().addSensingAgentPattern(vehicle, mode);
    });
    method("sensingAgentDebug", &hasConsoleObject, [] { consoleObject().sensingAgentDebug(); });

    // The settings report.
    method("showAISettings", &hasConsoleObject, [] { return consoleObject().showAISettings(); });
}

} // namespace ai
