#pragma once
// The key tables of the player-progress query of the online services: the
// mode keys (index 0 to 10) and the scale keys (index 0 to 3). They are
// constant for the whole run.

namespace game {

constexpr int kPlayerProgressModeCount = 11;
constexpr int kPlayerProgressScaleCount = 4;

// The key of an index; null for an index outside the table.
const char* playerProgressModeKey(int index);
const char* playerProgressScaleKey(int index);

} // namespace game
