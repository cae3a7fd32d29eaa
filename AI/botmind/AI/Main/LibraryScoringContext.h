#pragma once
// What vehicle scoring reads of the running AI: the bot's squad record and
// its squad's objective, another player's squad record (from the squad
// manager), the threat the bot senses against its own kind of unit, and the
// game's unit knowledge of a candidate (whether its unit is empty, so that
// the bot's own weapons would serve from it). Installed with the library's
// squads and removed with them.

namespace ai {

class IVehicleScoringContext;

// The library's one instance.
IVehicleScoringContext* libraryScoringContext();

} // namespace ai
