#pragma once
// The orders the AI's console commands give a bot: a move to a position
// (botMoveTo), a flight to a position (botFlyTo) and patrols over up to
// three points (botSetWaypoints_Patrol, botSetWaypoints_Patrol3d). Each
// builds the order and hands it to the bot, which drops its old one. Script
// values are checked first: radii and points must be finite and a patrol
// needs at least one point; a refusal writes one error line, gives no order
// and answers false.

#include "Core/Math/Vector.h"

namespace ai {

class Bot;

// An aircraft (its object carries ITAir) gets a MoveToOrder with every
// radius equal to radius and flight count 1; any other bot a RouteOrder
// with final radius radius, pass radius 60 and value 1.
bool giveMoveToOrder(Bot* bot, float radius, const math::Vec3& position);
// A MoveToOrder (flight count 1), for an aircraft only.
bool giveFlyToOrder(Bot* bot, float horizontalRadius, float verticalRadius, float flightParameter,
                    const math::Vec3& position);
// The first count points (at most three, p3 may be null) with point count
// count + 1. A count of 0 or below is refused.
bool givePatrolOrder(Bot* bot, float radius, int count, const math::Vec3& p1, const math::Vec3& p2,
                     const math::Vec3* p3);
// As givePatrolOrder, three-dimensional: vertical tolerance 10 and height
// parameter 100.
bool givePatrolOrder3d(Bot* bot, float radius, int count, const math::Vec3& p1, const math::Vec3& p2,
                       const math::Vec3* p3);

} // namespace ai
