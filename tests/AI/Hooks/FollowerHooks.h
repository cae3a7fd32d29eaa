#pragma once
// The test hooks that read a bot's path follower and drive its soldier
// along it (see BotmindTestHooks).

namespace ai::test {

int botPathMap(int playerId, int* equipmentType, char* name, int capacity);
bool botSetDestination(int playerId, float x, float y, float z);
int botDriveAlongPath(int playerId, float* steering);

} // namespace ai::test
