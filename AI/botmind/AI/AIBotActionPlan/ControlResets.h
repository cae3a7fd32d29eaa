#pragma once
// The reset routine of every vehicle kind: each releases a bot's inputs in
// up to three groups (movement, look, buttons) from a fixed list per kind.
// An input is released only when the record marks it (setInputValue);
// released means 0 unless the kind says otherwise (the tank and the car
// brake against their motion, the soldier levels its view). Groups run in
// the order movement, look, buttons. Every routine answers true.

#include "AI/Interface/AIPlayerInputRecord.h"

namespace ai {

class Bot;

namespace TankControl {
// Movement: yaw, roll, pitch 0 and a braking throttle against the forward
// speed (magnitude 0.4 to 0.7, none below 0.05).
bool resetControls(PlayerInputRecord* record, bool movement, bool look, bool buttons, float forwardSpeed);
} // namespace TankControl

namespace CarControl {
// Movement: yaw, roll, pitch 0; throttle -sign(speed) above a speed of 1.
bool resetControls(PlayerInputRecord* record, bool movement, bool look, bool buttons, float forwardSpeed);
} // namespace CarControl

namespace MechControl {
// The forward speed is accepted and not used.
bool resetControls(PlayerInputRecord* record, bool movement, bool look, bool buttons, float forwardSpeed);
} // namespace MechControl

namespace HeliControl {
bool resetControls(Bot& bot, bool movement, bool look, bool buttons);
} // namespace HeliControl

namespace InfantryControl {
// Look: mouse look X 0 and mouse look Y minus the height of the object's
// forward axis (levels the view).
bool resetControls(Bot& bot, bool movement, bool look, bool buttons);
} // namespace InfantryControl

namespace PlaneControl {
// Movement only while the bot is not airborne and the object's speed is
// below 0.1.
bool resetControls(Bot& bot, bool movement, bool look, bool buttons);
} // namespace PlaneControl

} // namespace ai
