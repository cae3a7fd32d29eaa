#pragma once
// The console object "AIStrategicArea": the editing and query commands of a
// level's strategic areas (creation, selection and removal, geometry,
// properties, sides and statuses, object-type flags, unit counts,
// categories, neighbours, order positions, waypoint routes, landing zones,
// vehicle groups, the manager's debug switches), the unit-mask commands and
// saveAll of the AI console. A command is usable while what it works on
// exists: the strategic object manager, the active area, or the AI console.
//
// A per-side command given a side other than 1 or 2, and getPosition and
// addNeighbour while no area is active, change nothing and answer nothing.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Append the group's 62 commands, in their order, to the library's list.
void buildAIStrategicAreaCommands(io::ConsoleMethodList& list);

} // namespace ai
