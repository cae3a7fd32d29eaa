#pragma once
// What the movement interpreters work out before they hand over to a
// vehicle's steering: the Mobile template values they read, the slow-down
// for a turn of the path ahead (angle factor), the slow-down near the end
// of the path (brake factor), the wanted speed made of both, and the
// acceleration of the vehicle over the last frame. Pure arithmetic, so the
// rules can be checked without a game.

#include "Core/Math/Vector.h"

namespace ai {

class MobileInformation;

// A vehicle's Mobile template values (values that are not finite read 0).
struct MoveTemplate {
    float maxSpeed = 0.0f;
    float backingSpeed = 0.0f;
    float brakeDistance = 0.0f;
    float maxBrakePercentage = 0.0f;
    float lookAheadTime = 0.0f;
    float minSpeedForLookAhead = 0.0f;
    float minAngleDiffForSlowDown = 0.0f;
    float angleSlowDownScale = 0.0f;
    float maxAngleDiffSlowDown = 0.0f;

    static MoveTemplate read(const MobileInformation& mobile);
};

// How the brake factor's floor reads maxBrakePercentage: as a fraction
// (1 - p: the tank and the mech; 50 gives a floor of -49, so the factor
// follows the distance down to 0) or as a percentage (1 - 0.01 p: the car
// and the floating tank).
enum class BrakeFloor { Fraction, Percent };

namespace move_rules {

// The angle factor A for the path's turn e ahead (radians, e >= 0):
// 1 - maxAngleDiffSlowDown * min(1, angleSlowDownScale * max(e -
// minAngleDiffForSlowDown, 0)).
float angleFactor(const MoveTemplate& values, float turn);

// The brake factor B: 1, or, when the distance left r = max(remaining -
// ownLength - 0.5, 0) lies within brakeDistance, max(floor, r^2 /
// brakeDistance^2).
float brakeFactor(const MoveTemplate& values, BrakeFloor floor, float remaining, float ownLength);

// The change of velocity over the frame; zero when the frame time is not a
// positive finite number.
math::Vec3 frameAcceleration(const math::Vec3& velocity, const math::Vec3& previous, double frameTime);

// The game's frame time (its tick length; 0 without the timer).
double frameTime();

// The horizontal part (x, z) of a vector.
inline math::Vec2 flat(const math::Vec3& v)
{
    return math::Vec2(v.x, v.z);
}

} // namespace move_rules
} // namespace ai
