#pragma once
// The console object SquadManager (access mask 2): joining and leaving a
// squad, applying for command, taking the next commander applicant,
// renaming a squad and listing squads and their members. The commands hand
// their work to the game server's squad operations and are active only
// while a game server runs.

namespace io {
class ConsoleMethodList;
}

namespace game {

// Appends the seven commands in their order.
void addSquadManagerCommands(io::ConsoleMethodList& list);

} // namespace game
