#pragma once
// Readings of a player's input record shared by the server's and the
// client's handling of player input. An input counts as pressed when its
// flag bit is set and its value is above 0.5.

namespace io {
struct PlayerInputFrame;
}

namespace world {
class IObject;
class IPlayer;
class IPlayerControlObject;
} // namespace world

namespace game {

struct PlayerInput;

// Moving forward (throttle flagged and above 0) with either sprint input
// pressed.
bool isSprintRequested(const PlayerInput& input);

// The object's player-control part, or null.
world::IPlayerControlObject* inputControlOf(world::IObject* object);

// The record as the objects' own input handling reads it.
io::PlayerInputFrame toInputFrame(const PlayerInput& input);

// The fire inputs of the mask (1 fire, 2 alternative fire, 4 flare fire),
// in that order: each becomes the player's current input, then the target
// hears the fire message (6) with the player's index as sender and the
// argument. The weapons read which input it was from their player.
void forwardFireInputs(int mask, world::IPlayer* player, world::IObject* target, int argument);

// The weapon keys of one step: a number key selects the firearm of that
// slot in each weapon group of the object's item holder (the player's own
// soldier when he sits visibly in the object), or tells the object when it
// is selected already; the toggle key (or the object's own toggle input)
// moves each group on to its next weapon; the fire-rate key tells the
// object. Objects hear message 11 with the player's index and the
// argument.
void handleWeaponSelection(world::IPlayer* player, world::IObject* object, const PlayerInput& input, int argument);

} // namespace game
