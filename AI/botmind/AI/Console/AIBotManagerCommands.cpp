/*
 * Registers the script commands that write the bot manager's timing settings and read them back.
 * One local helper attaches the same existence test to each command, so the command bodies can
 * dereference the manager without a test of their own. The quotient setters turn integer weights
 * into fractions of their sum before passing them on; the other setters hand their arguments over
 * unchanged, and the getters return the manager's answers.
 */
#include "AI/Console/AIBotManagerCommands.h"

#include "AI/Console/AIConsoleTypes.h"
#include "AI/Main/BotManager.h"
#include "IO/Console/ConsoleBinding.h"

#include <cstdint>

namespace ai {

namespace {

bool schedulerExists()
{
    return BotManager::instance() != nullptr;
}

// Only valid while schedulerExists() is true, because the pointer is dereferenced untested. The
// activeWhen condition on each command is what upholds this.
BotManager& scheduler()
{
    return *BotManager::instance();
}

ConsoleZumUint uintAnswer(unsigned value)
{
    return ConsoleZumUint{value};
}

} // namespace

void buildAIBotManagerCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("AIBotManager", 2, 0);
    // Holds builder by reference, so it may only be called while this function's builder is alive.
    const auto method = [&builder](const char* name, auto function) {
        builder.method(name, function).activeWhen(&schedulerExists);
    };
    method("setPlannedDecisionMakingThreshold",
           [](double seconds) { scheduler().setPlannedDecisionMakingThreshold(seconds); });
    method("setUnplannedDecisionMakingThreshold",
           [](double seconds) { scheduler().setUnplannedDecisionMakingThreshold(seconds); });
    method("setDecisionMakingInterleave", [](ConsoleZumUint planned, ConsoleZumUint unplanned) {
        scheduler().setDecisionMakingInterleave(planned.value, unplanned.value);
    });
    // The weights are summed in 32 bits, wrapping; a sum of 0 changes
    // nothing.
    method("setSensingQuotient", [](ConsoleZumUint sensing, ConsoleZumUint memory) {
        const std::uint32_t total = sensing.value + memory.value;
        if (total == 0)
            return;
        // The cast forces floating-point division; dividing the integers would give 0 or 1.
        // Weights 3 and 1 make a total of 4 and a share of 0.75, which leaves 0.25 for memory.
        const double share = static_cast<double>(sensing.value) / total;
        scheduler().setSensingQuotient(share, 1.0 - share);
    });
    method("setSystemQuotient", [](ConsoleZumUint decisions, ConsoleZumUint pathfinding, ConsoleZumUint sensing) {
        const std::uint32_t total = decisions.value + pathfinding.value + sensing.value;
        if (total == 0)
            return;
        const double d = static_cast<double>(decisions.value) / total;
        const double p = static_cast<double>(pathfinding.value) / total;
        // Sensing gets the remainder instead of a third division, so the three parts make up the
        // whole. Weights 2, 1 and 1 give 0.5, 0.25 and 0.25.
        scheduler().setSystemQuotient(d, p, 1.0 - d - p);
    });
    method("getLodLevelFullTicks", [] { return uintAnswer(scheduler().getLodLevelFullTicks()); });
    method("getPlannedDecisionMakingThresholdFull", [] { return scheduler().getPlannedDecisionMakingThresholdFull(); });
    method("getUnplannedDecisionMakingThresholdFull",
           [] { return scheduler().getUnplannedDecisionMakingThresholdFull(); });
    method("getPlannedDecisionMakingInterleave",
           [] { return uintAnswer(scheduler().getPlannedDecisionMakingInterleave()); });
    method("getUnplannedDecisionMakingInterleave",
           [] { return uintAnswer(scheduler().getUnplannedDecisionMakingInterleave()); });
    method("getSensingQuotient", [] { return scheduler().getSensingQuotient(); });
    method("getMemoryUpdateQuotient", [] { return scheduler().getMemoryUpdateQuotient(); });
    method("getSystemDecisionMakingQuotient", [] { return scheduler().getSystemDecisionMakingQuotient(); });
    method("getSystemPathfindingQuotient", [] { return scheduler().getSystemPathfindingQuotient(); });
    method("getSystemSensingQuotient", [] { return scheduler().getSystemSensingQuotient(); });
    method("enableBotScriptDebugger", [](bool on) { scheduler().enableBotScriptDebugger(on); });
}

} // namespace ai
