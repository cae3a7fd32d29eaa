#pragma once
// The tyre arithmetic of wheel grip: the length clamp, the friction limit
// with its sticking state, the grip curves and the wheel spin of the drive
// models. Plain functions; the wheel's response applies them to its contact.

#include "Core/Math/Vector.h"

namespace physics {

struct ClampedVector {
    math::Vec3 v;
    bool clamped = false;
};

// v shortened to |limit| when it is longer (and not tiny).
ClampedVector clampLength(const math::Vec3& v, float limit);

struct FrictionLimits {
    float staticLimit = 0.0f;
    float kineticLimit = 0.0f;
};

// The classic tyre: mu = n.y x pair friction.
FrictionLimits classicFrictionLimits(float normalY, float pairFriction);
// The drive tyre of the newer engines: the friction falls with the cube of
// the ground's steepness.
FrictionLimits driveFrictionLimits(float normalY, float pairFriction);

// Limits the velocity change a by the friction. A tyre that is not sticking
// gets at most the kinetic limit and starts sticking when it needed no
// clamping; a sticking tyre holds up to the static limit and breaks loose
// (back to the kinetic limit) beyond it.
math::Vec3 limitFriction(const math::Vec3& a, const FrictionLimits& limits, bool& sticking);

// Rises linearly from 0 to 1 at the peak, falls linearly to the floor at a
// skid of 1 and stays there; keeps the sign of x.
float gripCurve(float x, float peak, float floor);

// The spin after dt under torque, then slowed by the friction torque (never
// through zero). A wheel without inertia keeps its spin.
float updateSpin(float spin, float torque, float frictionTorque, float inertia, float dt);

// The velocity a driven wheel pulls the ground along f with: uphill driving
// loses drive.
math::Vec3 driveVelocity(const math::Vec3& f, float spin);

// How much the driven wheel of the newer engines skids: spin minus ground
// speed, shaped by the cube of the slip ratio once the wheel turns.
float driveWheelSkid(float spin, float groundSpeed, float slopeY);

// The tyre curves of the newCar2 engines (their template's values).
struct TyreCurves {
    float longFrictionMod = 1.0f;
    float longDriveFrictionMod = 1.0f;
    float longPeakAt = 0.2f;
    float longMinDynamicFriction = 0.6f;
    float longScale = 1.0f;
    float latFrictionMod = 1.0f;
    float latDriveFrictionMod = 1.0f;
    float latPeakAt = 0.2f;
    float latMinDynamicFriction = 0.6f;
    float latScale = 1.0f;
    float latBrakeMod = 1.0f;
};

// The tyre force of a wheel skidding by s on ground with normal n.
math::Vec3 tyreForce(const math::Vec3& skid, const math::Vec3& forward, const math::Vec3& right,
                     const math::Vec3& normal, float pairFriction, bool rear, bool brakingLock,
                     const TyreCurves& curves);

struct WheelFeedback {
    float spin = 0.0f;
    float rpm = 0.0f;
};

// Engine revolutions per minute for a wheel spin (radians per second), the
// spin limited to the engine's maximum; a spin against the gear's direction
// gives 0 for both.
WheelFeedback wheelFeedback(float spin, float gearRatio, float differential, float maxRpm, int gear);

} // namespace physics
