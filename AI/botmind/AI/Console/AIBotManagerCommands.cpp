#include "AI/Console/AIBotManagerCommands.h"

#include "AI/Console/AIConsoleTypes.h"
#include "AI/Main/BotManager.h"
#include "IO/Console/ConsoleBinding.h"

#include <cstdint>

namespace ai {

namespace {

bool managerExists()
{
    return BotManager::instance() != nullptr;
}

BotManager& manager()
{
    return *BotManager::instance();
}

ConsoleZumUint zumUint(unsigned value)
{
    return ConsoleZumUint{value};
}

} // namespace

void buildAIBotManagerCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("AIBotManager", 2, 0);
    const auto method = [&builder](const char* name, auto function) {
        builder.method(name, function).activeWhen(&managerExists);
    };
    method("setPlannedDecisionMakingThreshold",
           [](double seconds) { manager().setPlannedDecisionMakingThreshold(seconds); });
    method("setUnplannedDecisionMakingThreshold",
           [](double seconds) { manager().setUnplannedDecisionMakingThreshold(seconds); });
    method("setDecisionMakingInterleave", [](ConsoleZumUint planned, ConsoleZumUint unplanned) {
        manager().setDecisionMakingInterleave(planned.value, unplanned.value);
    });
    // The weights are summed in 32 bits, wrapping; a sum of 0 changes
    // nothing.
    method("setSensingQuotient", [](ConsoleZumUint sensing, ConsoleZumUint memory) {
        const std::uint32_t total = sensing.value + memory.value;
        if (total == 0)
            return;
        const double share = static_cast<double>(sensing.value) / total;
        manager().setSensingQuotient(share, 1.0 - share);
    });
    method("setSystemQuotient", [](ConsoleZumUint decisions, ConsoleZumUint pathfinding, ConsoleZumUint sensing) {
        const std::uint32_t total = decisions.value + pathfinding.value + sensing.value;
        if (total == 0)
            return;
        const double d = static_cast<double>(decisions.value) / total;
        const double p = static_cast<double>(pathfinding.value) / total;
        manager().setSystemQuotient(d, p, 1.0 - d - p);
    });
    method("getLodLevelFullTicks", [] { return zumUint(manager().getLodLevelFullTicks()); });
    method("getPlannedDecisionMakingThresholdFull", [] { return manager().getPlannedDecisionMakingThresholdFull(); });
    method("getUnplannedDecisionMakingThresholdFull",
           [] { return manager().getUnplannedDecisionMakingThresholdFull(); });
    method("getPlannedDecisionMakingInterleave", [] { return zumUint(manager().getPlannedDecisionMakingInterleave()); });
    method("getUnplannedDecisionMakingInterleave",
           [] { return zumUint(manager().getUnplannedDecisionMakingInterleave()); });
    method("getSensingQuotient", [] { return manager().getSensingQuotient(); });
    method("getMemoryUpdateQuotient", [] { return manager().getMemoryUpdateQuotient(); });
    method("getSystemDecisionMakingQuotient", [] { return manager().getSystemDecisionMakingQuotient(); });
    method("getSystemPathfindingQuotient", [] { return manager().getSystemPathfindingQuotient(); });
    method("getSystemSensingQuotient", [] { return manager().getSystemSensingQuotient(); });
    method("enableBotScriptDebugger", [](bool on) { manager().enableBotScriptDebugger(on); });
}

} // namespace ai
