#pragma once
// Readings of a player's input record shared by the server's and the
// client's handling of player input. An input counts as pressed when its
// flag bit is set and its value is above 0.5.

namespace game {

struct PlayerInput;

// Moving forward (throttle flagged and above 0) with either sprint input
// pressed.
bool isSprintRequested(const PlayerInput& input);

} // namespace game
