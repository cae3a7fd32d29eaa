#pragma once
// The test hooks of a path follower steering a vehicle: the bot manager's
// follower upkeep (nearby objects, monitoring), the follower's request
// step, its steering point read without writing the bot's inputs (for
// tests that steer with the ground path analysis themselves), and a mine
// made known to the AI's mine manager as the game reports one.

#include "TestHooks.h"

namespace ai::test {

int botFollowerUpkeep(int playerId);
int botSteeringPoint(int playerId, float* point, float* remaining, int* detourObject);
int botFollowerStep(int playerId, int* waypoints);
int reportMine(int kind, int mineId, float x, float y, float z, float size, int* polygon);

} // namespace ai::test
