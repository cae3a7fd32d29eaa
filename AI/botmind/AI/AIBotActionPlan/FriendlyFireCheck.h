#pragma once
// Whether a friendly soldier stands in a bot's line of fire: the soldiers
// of the bot's side (players with a living body, the object each controls)
// that lie between the muzzle and the target and within a corridor about
// the line that widens with the distance from the muzzle (narrow for
// weapon type 8). A friend close in front of a shooter that faces along
// the line stops the scan at once and stamps the bot's friend-in-front
// time (for a soldier shooter). A friend the game reports as cloaked
// counts only within the bot's discovery distance of the muzzle.

#include "Core/Math/Vector.h"

#include <functional>

namespace ai {

class Bot;
class IAIPlayer;
class ObjectInformation;

namespace FriendlyFireCheck {

// Tunable: the corridor's half width at the muzzle and 50 m from it, and
// the distance within which a friend in front stops the scan.
extern float g_nearWidth;
extern float g_farWidth;
extern float g_stopDistance;

// Whether the friend's position blocks the line from the muzzle to the
// target; along is its distance along the line from the muzzle. A friend
// behind the muzzle or beyond the target never blocks.
bool blocks(const math::Vec3& muzzle, const math::Vec3& target, const math::Vec3& friendPosition, bool narrow,
            float& along);

// Calls visit for every soldier of the bot's side that a living player
// controls, seen from that side, until visit answers false.
void forEachFriendlySoldier(Bot& bot, const std::function<bool(const ObjectInformation&, IAIPlayer&)>& visit);

// The distance within which the bot discovers a cloaked soldier: its
// auto-controller template's, else the AI settings'.
float discoverCloakedDistance(const Bot& bot);

// The whole check for the bot: true when a friendly soldier other than the
// shooter (the bot's object) and the target blocks the line.
bool isLineBlocked(Bot& bot, const math::Vec3& muzzle, int targetHandle, bool narrow);

} // namespace FriendlyFireCheck
} // namespace ai
