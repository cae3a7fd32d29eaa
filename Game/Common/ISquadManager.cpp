/*
 * Defines the squad manager pointer, null before any dynamic initializer runs.
 */
#include "Game/Common/ISquadManager.h"

namespace game {

ISquadManager* g_squadManager = nullptr;

} // namespace game
