#pragma once
// The areas a side's squads mark as places to keep out of, as the
// path-finding movement statements see them: a bot (not in an aircraft)
// stops before a steering point near a marked area while it is not near
// one itself, and a soldier near one whose squad member reacts to orders
// looks at its steering point. The squads keep the marks and the member's
// order-reaction flag; while there is no squad manager no area is marked
// and no member reacts, so both rules stay quiet.

#include "Core/Math/Vector.h"

namespace ai {

class Bot;

namespace MarkedAreas {

// Whether the point lies near an area the side marked.
bool isNear(int side, const math::Vec3& point);
// The stop rule for the steering point (x, z), taken at the bot's height.
bool stopsAt(Bot& bot, const math::Vec2& point);
// The bot is a soldier near a marked area and its squad member's order
// reaction flag is set.
bool soldierReacts(Bot& bot);

} // namespace MarkedAreas
} // namespace ai
