#pragma once
// The console objects "AIDebug" and "AIRandom". AIDebug switches the AI's
// debug drawing, sets the gamma of the debug texts and drives the
// path-finding test tool (its switch, vehicle type, search level and test
// searches between two points); AIRandom reads and writes the seed word of
// the AI's random generator (the generator is not refilled from it: the
// numbers drawn change only at the next AI start). Each command is usable
// while the object it works on exists: the debug primitives, the AI
// settings, the path-finding manager or the random generator.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Append the groups' 8 and 1 commands, in their order, to the library's
// list.
void buildAIDebugCommands(io::ConsoleMethodList& list);
void buildAIRandomCommands(io::ConsoleMethodList& list);

} // namespace ai
