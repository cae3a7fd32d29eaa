#pragma once
// The console object "AI": the commands through which the level's AI
// scripts start the AI for a level (AI.init), tune its time budget, build
// and read the aerial height map, add and count bots, give them orders,
// keep bot placements and pause the game timer. Each checks that its
// target exists (the AI console object, AIMain, the bot manager, the height
// map, the placement lists or the game's timer) and calls one of its
// operations.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's commands, in their order, to the library's list.
void buildAICommands(io::ConsoleMethodList& list);

} // namespace ai
