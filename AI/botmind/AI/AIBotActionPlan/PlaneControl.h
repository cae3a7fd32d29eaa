#pragma once
// Plane steering: flyTo flies toward a position (keeping a clearance over
// the ground near the target, running up to a take-off point kept in the
// bot while on the ground, turning away from a target close behind or
// steeply below inside the combat area), aimAt points the aircraft along
// an aim direction, and both hand over to one flight law, fly, which
// writes throttle, pitch, roll and turn from a level frame, a climb
// urgency, a speed-dependent nose ceiling and shaped roll and rudder.
// adjustThrottle is the speed-matching step of a plane that follows
// another aircraft. Every write goes through the input record under the
// mask rule.

#include "AI/Interface/AIPlayerInputRecord.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class Bot;
class ControlInformation;
class MobileInformation;
class ObjectInformation;

namespace PlaneControl {

// The result of fly (true).
bool flyTo(Bot& bot, ObjectInformation& own, const math::Vec3& target, float throttle, float clearance,
           PlayerInputRecord* inputs);
// False (nothing written) when the object has no Mobile information.
bool aimAt(Bot& bot, ObjectInformation& own, const math::Vec3& aim, float throttle, float clearance,
           PlayerInputRecord* inputs);
// The flight law: wanted unit direction d, clearance deficit a and
// clearance b, whether turns are allowed and diving is. True.
bool fly(const math::Vec3& d, PlayerInputRecord* inputs, const math::Mat4& transform, const math::Vec3& rates,
         float a, float b, bool turnsAllowed, const ControlInformation* controls, float throttle, float speed,
         bool dive);
// The height flyTo aims at: near the target (within 100 horizontally) at
// least the own height or the clearance over the ground under the target,
// blending into the target's height 100 away; never below the target.
float approachHeight(const math::Vec3& pos, const math::Vec3& target, float clearance);
// The nose ceiling Q (a sine) at the speed, before the climb-angle limit.
float noseCeiling(float speed);
// The climb urgency from the clearance deficit a and the clearance b.
float climbUrgency(float a, float b);
// Roll and rudder shaping: sign(x) log10(1 + 9 |x|) within [-1, 1], and no
// magnitude strictly between 0 and 0.15.
float shape(float x);
// One speed-matching step on the state (the throttle being regulated).
void adjustThrottle(float& state, float wanted, float current, float previous, float gain, float lookAhead,
                    float toleranceScale);

} // namespace PlaneControl
} // namespace ai
