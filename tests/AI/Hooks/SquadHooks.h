#pragma once
// The squads' hooks: the squad manager made as AI.init makes it, a bot put
// into a squad by the join rule, a player's squad as the AI sees it, and a
// commander's attack order through the game's commander interface.

namespace ai::test {

bool startSquads();
int squadJoin(int playerId, int side);
int squadOf(int playerId, int side, int* size, int* leaderId);
bool commanderOrder(int side, int squad, float x, float y, float z);
int squadOrderState(int playerId, int side, float* position);

} // namespace ai::test
