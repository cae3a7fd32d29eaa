#pragma once
// The console object "AIPathFinding": the level's AI scripts create the
// path-finding maps by name (one per class of movers), choose the active and
// the trace map, tune the active map's mesh and quad-tree parameters
// (the commands beginning "map."), load and save the maps' navigation files,
// build them from the navigation generator's output, export the level's
// geometry for the generator and switch the debug drawing. The commands are
// usable while the path-finding manager exists (the AI started with its
// strategic layer); the "map." commands while a map is active as well.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's 32 commands, in their order, to the library's list.
void buildAIPathFindingCommands(io::ConsoleMethodList& list);

} // namespace ai
