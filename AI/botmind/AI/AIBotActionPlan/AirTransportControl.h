#pragma once
// Air-transport steering: flies a vertical-lift transport to a point with
// the helicopter's cascade (terrain look-ahead, altitude hold, heading,
// speed-to-pitch, hover, per-axis tilt) under its own gains and its own
// mapping of axes: it turns with the ControlInfo's roll input, banks with
// its turn input, pitches with its pitch input and climbs with its
// throttle. Nothing is kept between calls; every write goes through the
// bot's input record under the mask rule.

#include "Core/Math/Vector.h"

namespace ai {

class Bot;
struct FlightState;

namespace AirTransportControl {

enum Axis { Pitch = 0, Bank = 2 };

// False only when the bot's object is not found.
bool flyTo(Bot& bot, const math::Vec3& target, float altitudeOffset, const math::Vec3& acceleration);

bool avoidTerrain(const FlightState& s, float& highestGround);
bool holdAltitude(Bot& bot, const FlightState& s, float wantedAltitude);
float yawTowards(const FlightState& s, const math::Vec3& direction);
void brakeBySpeed(const FlightState& s, float speed, float limit, float gain);
void hoverAt(const FlightState& s, const math::Vec3& position);
void tiltAxis(const FlightState& s, Axis axis, float wantedTilt, float gain, float scale, float offset);
bool pickEvadeSide(const FlightState& s, float& lowestClearance);
// The look-ahead's sample count at the look speed.
int lookAheadSamples(float lookSpeed);
// The speed up to which the aircraft hovers over a target at the
// horizontal distance.
float hoverSpeedLimit(float distance);

} // namespace AirTransportControl
} // namespace ai
