#pragma once
// The console object "AIBotManager": the bot manager's scheduling
// parameters (decision thresholds and interleaves, the sensing and system
// quotients), set from the AI scripts and reported. Usable while the bot
// manager exists, from AI.init until the AI shuts down.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's 16 commands, in their order, to the library's list.
void buildAIBotManagerCommands(io::ConsoleMethodList& list);

} // namespace ai
