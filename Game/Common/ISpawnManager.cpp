/*
 * Defines the spawn manager pointer, null before any dynamic initializer runs.
 */
#include "Game/Common/ISpawnManager.h"

namespace game {

ISpawnManager* g_spawnManager = nullptr;

} // namespace game
