#pragma once
// What statements and conditions read of a bot and its world: the game
// time, the bot's own object (the record of the object its player controls,
// for its side), its side, weapon records by handle and the bot's active
// weapon (its object's Armament entry for the selected slot). A handle that
// does not resolve counts as no object.

namespace ai {

class Bot;
class ObjectInformation;
class WeaponInformation;

namespace plan {

// The game time in seconds (the game's timer; 0 without one).
double now();
int ownHandle(const Bot& bot);
int sideOf(const Bot& bot);
ObjectInformation* object(int handle);
ObjectInformation* ownObject(const Bot& bot);
// The weapon record of a weapon handle; null when it does not resolve.
WeaponInformation* weapon(int handle);
// Null without an own object, an Armament, a selected slot or a record.
WeaponInformation* activeWeapon(const Bot& bot);
// The active weapon of any object's Armament; null as above.
WeaponInformation* activeWeaponOf(const ObjectInformation& object);

} // namespace plan
} // namespace ai
