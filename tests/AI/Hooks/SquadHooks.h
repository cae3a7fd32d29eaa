#pragma once
// The squads' hooks: the squad manager made as AI.init makes it, a bot put
// into a squad by the join rule, and a player's squad as the AI sees it.

namespace ai::test {

bool startSquads();
int squadJoin(int playerId, int side);
int squadOf(int playerId, int side, int* size, int* leaderId);

} // namespace ai::test
