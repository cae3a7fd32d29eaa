#pragma once
// The console object "AILandingZone": the level's strategic areas file
// creates the landing zones of its shores with it (a named rectangle with a
// beach direction), and an editor lists them, makes one active and edits
// the active zone's corners and direction. Usable while the landing zone
// manager exists; the corner and direction properties while a zone is
// active.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's 6 commands, in their order, to the library's list.
void buildAILandingZoneCommands(io::ConsoleMethodList& list);

} // namespace ai
