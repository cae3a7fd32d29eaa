#pragma once
// The test hooks' aiming: a bot driven by the test (tests/AI/Support/
// BotDriver.h) aims its active weapon at an object with the AimAt statement
// and the look steering, one frame per call, as the mouse-turret AimAt
// interpreter will; Precision says when to fire.

#include "TestHooks.h"

namespace ai::test {

// The bot of the player sees the object of the handle (a sensing record
// through a sensing agent the hooks give it when it has none) and gets an
// AimAt statement for it with a Precision condition of the radius; false
// without a bot or a record for the handle.
bool aimStart(int playerId, int targetHandle, float radius);
// One frame: computeAim from the active weapon's fire transform and
// ballistic values, the errors against the fire transform's forward and
// steerLook into the bot's input record; then Precision. Answers whether the
// AimAt has a solution; false without an aim, a bot object or a weapon.
bool aimStep(int playerId, float effort, AimStepView* out);
// As aimStart, with the target known and out of sight: each aimStep first
// runs an aiming wrapper (a splash weapon lobs on its high arc) whose
// solution the AimAt mirrors.
bool lobStart(int playerId, int targetHandle, float radius);
void aimEnd(int playerId);

} // namespace ai::test
