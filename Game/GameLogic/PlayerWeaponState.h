#pragma once
// The weapon figures a player keeps for its network state: which firearms
// the object it controls holds in its three weapon positions, the slot
// records the delta state carries, the control figures of its own client's
// block, and the received figures pushed back into those firearms.

#include <cstdint>

namespace world {
class IObject;
}

namespace game {

class IFireArm;
class Player;
struct PlayerWeaponSlot;

// The object whose weapon positions count: the first object from the
// player's vehicle upward that answers the controllable-object interface.
world::IObject* playerWeaponHolder(Player& player);

// The firearm in a weapon position (0..2) of the holder, or null.
IFireArm* playerPositionFirearm(world::IObject* holder, int position);

// Pushes received slot figures into the firearms of the player's weapon
// holder, for each position whose bit (1 << i) is set in changed.
void applyPlayerWeaponState(Player& player, int changed, const PlayerWeaponSlot* slots);

} // namespace game
