#pragma once
// The hooks of a path planned round a mine: the points of the bot's path
// follower as it holds them now, and the polygons the AI's mine manager
// marks for a mine on the mine's own map with the material they read.

namespace ai::test {

// The follower's waypoints (x, y, z of up to capacity into points) and the
// index of the one it steers to in current; answers the count it holds, -1
// without a bot or a follower.
int botFollowerWaypoints(int playerId, float* points, int capacity, int* current);
// For a placed mine, the polygons the mine manager marks on the island of
// its first placement in the map set (1 for a vehicle mine's own map, 0 for
// the infantry map of any other): answers how many of them read the mined
// material now, with the marked count in marked. -1 while the mine is
// pending or unknown, -2 without a mine manager or path finding.
int minedPolygons(int mineId, int set, int* marked);

} // namespace ai::test
