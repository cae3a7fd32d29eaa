#pragma once
// The plan steps of work with a hand tool that bridge repair and mine
// clearing share: the walk to the standing point, the press that selects
// the tool, and the endless crouched work on the target while looking at
// it with the tool's fire input held.

#include "Core/Math/Vector.h"

namespace ai {

class BAPStatement;
class Bot;
class ObjectInformation;
class WeaponInformation;

namespace patterns {

// The path-finding walk to the point at the object's maximum speed, with
// its drive inputs.
BAPStatement* walkToStandingPoint(Bot& bot, const ObjectInformation& own, const math::Vec3& point, int tag);
// One press of the tool's select input.
BAPStatement* selectTool(const WeaponInformation& tool, int tag);
// Without end, in parallel: the crouched pose, the sensing agent's look
// overridden, the look statement (owned from here on) and the tool's fire
// input held.
BAPStatement* workCrouched(const WeaponInformation& tool, BAPStatement* look, int tag);

} // namespace patterns
} // namespace ai
