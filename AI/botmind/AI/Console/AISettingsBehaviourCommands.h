#pragma once
// The behaviour side of the console object "aiSettings": behaviour names,
// urgency curves, behaviour modifier sets and their weights, the basic bot
// weights and standard personalities, per-vehicle weights, behaviours and
// default behaviour, interpreter entries, look/aim modes, sensing debugging
// and the settings report. The curve commands are usable while the
// behaviour registry exists, the others while the AI console object does;
// both exist from the AI's start to its shutdown.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends these commands, in their order, after the group's settings
// commands.
void buildAISettingsBehaviourCommands(io::ConsoleMethodList& list);

} // namespace ai
