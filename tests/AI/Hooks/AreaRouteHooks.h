#pragma once
// The test hook of a bot sent along the area route between two strategic
// areas: the home area is the one the side's strategic AI would have
// placed the bot in, the route the from-area's route table gives, and the
// move target the destination area makes for the bot (its waypoint order).

#include "TestHooks.h"

namespace ai::test {

int botAreaRoute(int playerId, int side, const char* fromArea, const char* toArea, float* points, int capacity);

} // namespace ai::test
