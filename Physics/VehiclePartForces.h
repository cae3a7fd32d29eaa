#pragma once
// The forces that the nodes of vehicle parts push into their vehicle: the
// suspension spring and the turning wheel, the buoyancy and water damping of
// a hull, and the lift of a wing. Plain functions of their inputs, so that
// the nodes and the vehicle parts share one computation.

#include "Core/Math/Vector.h"

namespace physics {

// Radians to degrees as the vehicle parts turn their wheels and read slopes.
inline constexpr float kVehicleRadToDeg = 57.29578f;

// Turns the (negative) gravity of the physics system into the scale of the
// vehicle parts' tuning values.
constexpr float kGravityToForce = 0.101833f;

// The spring and damper between a vehicle body and a wheel: the acceleration
// pushed into the body for a compression (rest point minus wheel position)
// changing at the given rate.
math::Vec3 springForce(const math::Vec3& compression, const math::Vec3& rate, float strength, float damping,
                       float gravity);

// The angle brought back into -pi..pi by whole turns; a value that is not a
// finite number becomes 0.
float wrapWheelAngle(float angle);

// The wheel angle after rolling for dt at the given rim speed; the radius is
// taken as at least 0.1.
float advanceWheelAngle(float angle, float spin, float wheelRadius, float dt);

// The radius the wheel rolls on: the part's own radius plus the height of its
// collision box, at least 0.1.
float wheelRollingRadius(float partRadius, float boxHeight);

struct FloatInput {
    float partHeight = 0.0f;  // y of the floating part's world position
    float waterHeight = 0.0f; // water surface under the part
    float hullHeight = 1.0f;
    float levelOffset = 0.0f;
    float depthOffset = 0.0f;
    float floatMaxLift = 10.0f;
    float floatMinLift = 10.0f;
    float gravity = -14.73f;
    float drag = 0.0f;        // drag of the vehicle's node
    float area = 0.0f;        // x size times z size of the vehicle's collision box
    float mass = 1.0f;        // mass of the vehicle's node
    float verticalVelocity = 0.0f;
};

struct FloatResult {
    bool submerged = false; // the hull reaches below the surface
    float immersion = 0.0f; // q: below 0 when under water, -1 fully
    float liftShare = 0.0f; // r: share of the maximum lift, 0..1
    float lift = 0.0f;
    float damping = 0.0f;   // k, within -2..2
    float force = 0.0f;     // vertical acceleration for the vehicle
};

// Buoyancy and water damping of a hull. A hull height at or below zero gives
// no force.
FloatResult floatForce(const FloatInput& in);

// The lift of a surface with lift axis n in the air velocity v, scaled by
// scale: the angle of attack curve peaks at 22.5 degrees and vanishes at 45.
float wingLift(const math::Vec3& v, const math::Vec3& n, float scale);

constexpr float kWingWaterFactor = 50.0f;
constexpr float kWingForceLimit = 200.0f;

// The lift at a height: in air it fades to nothing at the altitude ceiling,
// in water it is fifty times larger; the result stays within -200..200.
float wingLiftAtHeight(float lift, float height, float altitudeCeiling, bool inWater);

// The regulation value a regulated wing reports for the lift l: within -1..1.
float wingRegulation(float lift, float regulateToLift, float gravity);

} // namespace physics
