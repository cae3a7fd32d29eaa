#pragma once
// The console object "aiSettings": the AI's settings for the level, set by
// the game's AI scripts. The settings commands read and write the settings
// store (and the game's bot skill) directly: the bot population and skill,
// perception distances, behaviour slots, sides, the vehicle table with its
// cluster mappings, material costs and groups, the pool of bot names, the
// man-down equipment, the strategic AI's interval, the menu override and
// automatic spawning. They are usable while the settings exist.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's commands, in their order, to the library's list.
void buildAISettingsCommands(io::ConsoleMethodList& list);

// setViewDistance's second step: the distance reaches the game-side player
// of every bot the bot manager has not deactivated.
void passViewDistanceToActiveBots(float distance);

} // namespace ai
