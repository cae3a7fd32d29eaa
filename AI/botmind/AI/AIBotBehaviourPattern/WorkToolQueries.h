#pragma once
// What the special behaviours (bridge repair, mine clearing, fleeing) read
// of a bot's equipment: the game seat object (the record, for the bot's
// side, of the soldier the game reports for the bot's player, also while
// the bot drives a vehicle), the first weapon of a weapon type in an
// object's Armament, and the input bit of a player input.

#include <cstdint>

namespace ai {

class Bot;
class ObjectInformation;
class WeaponInformation;

namespace patterns {

// The seat object's handle for the bot's side; -1 without a player, a
// soldier or a record.
int seatHandle(const Bot& bot);
ObjectInformation* seatObject(const Bot& bot);
// The index of the first weapon of the type in the object's Armament; -1
// without an object, an Armament or such a weapon.
int weaponIndexOfType(const ObjectInformation* object, int weaponType);
// The weapon record at the index of the object's Armament; null without.
WeaponInformation* weaponAt(const ObjectInformation* object, int index);
// The bit of a player input in a 64-bit input mask; 0 for none (PINone or
// outside 0 to 63).
inline std::uint64_t inputMaskBit(int input)
{
    return input >= 0 && input < 64 ? std::uint64_t{1} << input : 0;
}

} // namespace patterns
} // namespace ai
