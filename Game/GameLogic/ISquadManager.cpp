/*
 * Defines the squad manager pointer, null until the game rules publish one.
 */
#include "Game/GameLogic/ISquadManager.h"

namespace game {

ISquadManager* g_squadManager = nullptr;

} // namespace game
