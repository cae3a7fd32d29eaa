#pragma once
// Look steering of turrets, mounted weapons and soldiers, which aim with
// the two look inputs as a player does with a mouse: a proportional-
// derivative law on the pitch and yaw errors with the gains of the
// object's ControlInfo data, limited by the server's bot skill, by the
// tracking limit or scanning scale of an automatic turret controller, and
// turned away (a negative gain) for a soldier standing idle without a
// target.

#include "AI/Interface/AIPlayerInputRecord.h"

namespace ai {

class Bot;
class ControlInformation;

namespace MouseTurretControl {

// Writes the vertical and horizontal look inputs of the object's ControlInfo
// data (an input the record does not accept, or PINone, is not written).
// Angles in radians; rates are the errors' change per second (0 when not
// measured); extraVertical is a non-positive correction of the vertical.
void steerLook(Bot& bot, float pitchError, float previousPitchError, float yawError, float previousYawError,
               const ControlInformation& control, PlayerInputRecord* inputs, float extraVertical, float yawRate,
               float pitchRate);

} // namespace MouseTurretControl
} // namespace ai
