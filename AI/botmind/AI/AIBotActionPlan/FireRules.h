#pragma once
// What the trigger interpreters share: whether the bot is moving by its
// inputs, whether a fire button may be pressed now, the firing pose and
// the precision and spread handed to the weapon before a shot.

namespace ai {

class Bot;
class ObjectInformation;
class WeaponInformation;

namespace fire {

// PIThrottle, PIYaw or PISprint marked with a value other than 0.
bool isMoving(const Bot& bot);
// PIFire or PIAltFire.
bool isFireButton(int button);
// Not while the pose changes; a rifle-like weapon (not thrown, kind 0,
// type 0 or 8) waits 1 s after a friend was seen in front of the muzzle
// (unless the bot is an auto controller whose template does not check the
// line of fire); a kind-3 weapon of a soldier aimed at a soldier obeys the
// weapon's inhibit flag.
bool isFireAllowed(Bot& bot, const ObjectInformation* own, const WeaponInformation* weapon);
// Asks for the pose unless the soldier is in pose 4 or already in it.
void requestFiringPose(Bot& bot, const ObjectInformation* own, int pose);
// Hands the precision and spread for the bot's target to the weapon;
// nothing when the bot is not an aircraft and its target does not resolve.
void prepareShot(Bot& bot, const ObjectInformation* own, const WeaponInformation& weapon);
// The precision by the bot's skill, the weapon and the target.
float precisionFor(Bot& bot, const ObjectInformation* own, const WeaponInformation& weapon);

} // namespace fire
} // namespace ai
