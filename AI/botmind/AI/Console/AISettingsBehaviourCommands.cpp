#include "AI/Console/AISettingsBehaviourCommands.h"

#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIConsoleTypes.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

bool behaviourRegistryExists()
{
    return BehaviourRegistry::instance() != nullptr;
}
bool behaviourConsoleExists()
{
    return AIConsole::instance() != nullptr;
}
AIConsole& behaviourConsole()
{
    return *AIConsole::instance();
}
BehaviourRegistry& behaviourRegistry()
{
    return *BehaviourRegistry::instance();
}

} // namespace

void buildAISettingsBehaviourCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("aiSettings", 2, 0);
    const auto method = [&builder](const char* name, bool (*active)(), auto function) {
        builder.method(name, function).activeWhen(active);
    };

    // Behaviours and urgency curves; the curves' confirmations are dropped.
    method("setBehaviour", &behaviourConsoleExists, [](int index, const std::string& name) { behaviourConsole().setBehaviour(index, name); });
    method("getBehaviour", &behaviourConsoleExists, [](int index) { return behaviourConsole().getBehaviour(index); });
    method("createUCConstant", &behaviourRegistryExists,
           [](const std::string& name, float a) { behaviourRegistry().createUCConstant(name, a); });
    method("createUCLinear", &behaviourRegistryExists,
           [](const std::string& name, float a, float b) { behaviourRegistry().createUCLinear(name, a, b); });
    method("createUCXInverse", &behaviourRegistryExists, [](const std::string& name, float a, float b, float c, float d) {
        behaviourRegistry().createUCXInverse(name, a, b, c, d);
    });

    // Behaviour modifier sets and weights.
    method("createBehaviourModifiers", &behaviourConsoleExists,
           [](const std::string& set) { behaviourConsole().createBehaviourModifiers(set); });
    builder
        .property(
            "activeBehaviourModifiers", [] { return behaviourConsole().getActiveBehaviourModifiers(); },
            [](const std::string& set) { behaviourConsole().setActiveBehaviourModifiers(set); })
        .activeWhen(&behaviourConsoleExists);
    method("setBehaviourModifier", &behaviourConsoleExists,
           [](const std::string& behaviour, float value) { behaviourConsole().setBehaviourModifier(behaviour, value); });
    method("getBehaviourModifier", &behaviourConsoleExists,
           [](const std::string& behaviour) { return behaviourConsole().getBehaviourModifier(behaviour); });
    method("listBehaviourModifiers", &behaviourConsoleExists, [] { return behaviourConsole().listBehaviourModifiers(); });
    method("setBasicBotWeights", &behaviourConsoleExists, [](const std::string& set) { behaviourConsole().setBasicBotWeights(set); });
    method("setStandardPersonality", &behaviourConsoleExists,
           [](const std::string& set, int personality) { behaviourConsole().setStandardPersonality(set, personality); });
    method("setVehicleMods", &behaviourConsoleExists,
           [](const std::string& vehicle, const std::string& set) { behaviourConsole().setVehicleMods(vehicle, set); });

    // Behaviours per vehicle.
    method("setVehicleBehaviour", &behaviourConsoleExists,
           [](const std::string& vehicle, const std::string& behaviour, const std::string& builderName,
              const std::string& patternType, int evaluationLevel, const std::string& curve, const std::string& set) {
               behaviourConsole().setVehicleBehaviour(vehicle, behaviour, builderName, patternType, evaluationLevel, curve, set);
           });
    method("setVehicleDefaultBehaviour", &behaviourConsoleExists, [](const std::string& vehicle, const std::string& behaviour) {
        behaviourConsole().setVehicleDefaultBehaviour(vehicle, behaviour);
    });

    // Interpreters per vehicle.
    method("addInterpreterEntry", &behaviourConsoleExists, [](const std::string& vehicle, const std::string& interpreter) {
        behaviourConsole().addInterpreterEntry(vehicle, interpreter);
    });
    method("removeInterpreterEntry", &behaviourConsoleExists, [](const std::string& vehicle, const std::string& interpreter) {
        behaviourConsole().removeInterpreterEntry(vehicle, interpreter);
    });
    method("activateDefaultInterpreter", &behaviourConsoleExists, [](const std::string& vehicle, ConsoleStatementType type) {
        behaviourConsole().activateDefaultInterpreter(vehicle, type.value);
    });

    // Look/aim modes and sensing.
    method("setSensingAgentPatternName", &behaviourConsoleExists,
           [](const std::string& name) { behaviourConsole().setSensingAgentPatternName(name); });
    method("setSensingAgentNullPattern", &behaviourConsoleExists,
           [](const std::string& mode) { behaviourConsole().setSensingAgentNullPattern(mode); });
    method("addSensingAgentPattern", &behaviourConsoleExists, [](const std::string& vehicle, const std::string& mode) {
        behaviourConsole().addSensingAgentPattern(vehicle, mode);
    });
    method("sensingAgentDebug", &behaviourConsoleExists, [] { behaviourConsole().sensingAgentDebug(); });

    // The settings report.
    method("showAISettings", &behaviourConsoleExists, [] { return behaviourConsole().showAISettings(); });
}

} // namespace ai
