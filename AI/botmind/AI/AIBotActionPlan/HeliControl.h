#pragma once
// Helicopter steering: turns a target position or an aim direction into the
// four drive inputs (collective throttle, pitch, roll, turn) by a cascade
// of small proportional controllers with rate damping: a terrain
// look-ahead that may take over, an altitude hold that also levels the
// aircraft, a heading controller, a speed-to-pitch controller, a hover
// controller and a per-axis tilt controller at the bottom. Nothing is kept
// between calls: every operation reads the bot's object afresh, and every
// write goes through the bot's input record under the mask rule.

#include "Core/Math/Vector.h"

namespace ai {

class Bot;
struct FlightState;

namespace HeliControl {

enum Axis { Pitch = 0, Roll = 2 };

// False only when the bot's object is not found.
bool flyTo(Bot& bot, const math::Vec3& target, float altitudeOffset, const math::Vec3& acceleration);
bool aimAt(Bot& bot, const math::Vec3& aim, float altitudeOffset, const math::Vec3& acceleration,
           float pitchOffset);

// The cascade's parts over one reading of the bot's object.
bool avoidTerrain(Bot& bot, const FlightState& s, float& highestGround);
bool holdAltitude(Bot& bot, const FlightState& s, float wantedAltitude);
float yawTowards(const FlightState& s, const math::Vec3& direction);
void brakeBySpeed(const FlightState& s, float speed, float limit, float gain);
void hoverAt(const FlightState& s, const math::Vec3& position);
void tiltAxis(const FlightState& s, Axis axis, float wantedTilt, float gain, float scale, float offset);
bool pickEvadeSide(const FlightState& s, float& lowestClearance);
// The look-ahead's sample count at the look speed.
int lookAheadSamples(float lookSpeed);

} // namespace HeliControl
} // namespace ai
