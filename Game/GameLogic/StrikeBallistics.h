#pragma once
// Aiming a strike barrel: the drag-free range of a shell for a launch angle
// and a drop, and the launch direction of the low arc from a barrel to its
// target.

#include "Core/Math/Vector.h"

namespace game {

// The horizontal distance a shell flies at speed v and pitch theta (radians,
// positive below the horizontal, as the barrels' rotation counts it) before
// it has fallen h below its start, under gravity g (its size); 0 when it
// never gets that low.
float computeBallisticRange(float g, float v, float theta, float h);

// The direction of the low arc from `from` to `to` at speed v under gravity
// g, written to `out`. A target above the barrel is aimed as if it lay the
// same distance below. False, with `out` untouched, when the target is out
// of the 45-degree range, straight above or below the barrel, or the speed
// or gravity is not a positive finite number.
bool computeLaunchDirection(const math::Vec3& from, const math::Vec3& to, float v, float g, math::Vec3& out);

} // namespace game
