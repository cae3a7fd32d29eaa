#pragma once
// The test hooks of a path follower steering a vehicle: the bot manager's
// follower upkeep (nearby objects, monitoring) and the follower's steering
// point read without writing the bot's inputs, for tests that steer with
// the ground path analysis themselves.

#include "TestHooks.h"

namespace ai::test {

int botFollowerUpkeep(int playerId);
int botSteeringPoint(int playerId, float* point, float* remaining, int* detourObject);

} // namespace ai::test
