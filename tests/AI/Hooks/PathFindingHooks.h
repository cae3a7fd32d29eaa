#pragma once
// The test hooks that drive the library's path-finding manager (see
// BotmindTestHooks).

namespace ai::test {

const char* pathFindingFolder();
bool writeTestNavMesh();
int startPathFinding();
int acquirePathSlot(int owner);
void releasePathSlot(int slot, int owner);
int requestPath(int slot, float ax, float az, float bx, float bz, float* points, int capacity, int* count);
void updatePathFinding(double budget);
int pathIslandAt(float x, float z, float* height);
bool pathMeshBounds(float* out);
int aerialHeightMapBytes(unsigned char* out, int capacity);

} // namespace ai::test
