#pragma once
// Whether a friendly soldier stands in a bot's line of fire: the soldiers
// of the bot's side (players with a living body, the object each controls)
// that lie between the muzzle and the target and within a corridor about
// the line that widens with the distance from the muzzle (narrow for
// weapon type 8). A friend close in front of a shooter that faces along
// the line stops the scan at once and stamps the bot's friend-in-front
// time (for a soldier shooter).

#include "Core/Math/Vector.h"

namespace ai {

class Bot;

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

// The whole check for the bot: true when a friendly soldier other than the
// shooter (the bot's object) and the target blocks the line.
bool isLineBlocked(Bot& bot, const math::Vec3& muzzle, int targetHandle, bool narrow);

} // namespace FriendlyFireCheck
} // namespace ai
