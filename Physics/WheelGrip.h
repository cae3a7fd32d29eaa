#pragma once
// Wheel grip: turns a wheel's ground contact of one step into the tyre force
// on its vehicle. The velocity change that stops the wheel sliding sideways,
// rolls it along or drives it from its engine is limited by the friction of
// the two materials, and the engine hears back what the wheel does. Three
// tyre models: the classic one, the drive tyre of engine type bit 0x40 and
// the curve tyre of engine type bit 0x80 with its own wheel spin.

#include "Core/Math/Vector.h"
#include "Physics/PhysicsGripFlags.h"

#include <cstdint>

namespace physics {

class SpringPhysicsNode;

// The wheel response's contact of the step (means over its contacts).
struct WheelContact {
    math::Vec3 normal;
    math::Vec3 velocity;
    math::Vec3 offset;
    int count = 0;
    float pairFriction = 1.0f;
    float resistance = 0.0f;
    // The grip flags of the contacts, plus the sticking bit.
    std::uint8_t contactGrip = 0;
    std::uint8_t grip = 1;
};

// Contact grip bit: the tyre sticks (kept from step to step).
constexpr std::uint8_t kGripSticking = PGFStaticFriction;

// Applies the grip of a wheel for its contact and clears the contact (the
// sticking bit stays).
void applyWheelGrip(SpringPhysicsNode& wheel, WheelContact& contact);

} // namespace physics
