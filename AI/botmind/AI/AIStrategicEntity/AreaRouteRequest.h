#pragma once
// A squad member's request to be sent along the area route from the area
// its side's strategic AI placed it in to the squad's objective: the route
// of areas from the home area's tables, its first area dropped when the
// member already stands nearer the target than that area does, and the
// objective's move target over what is left.

#include "Core/Math/Vector.h"

namespace ai {

class AIStrategicObject;
class IMoveTargetUnit;

// True when the unit's home area is known and its side's route tables reach
// the objective from it: the unit then holds the objective's move order
// (or keeps the one that already runs along the same points). False, and
// the unit's order untouched, otherwise.
bool sendAlongAreaRoute(AIStrategicObject& objective, int side, const math::Vec3& memberPosition,
                        const math::Vec3& target, IMoveTargetUnit& unit);

} // namespace ai
