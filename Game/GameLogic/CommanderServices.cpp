/*
 * Defines two service pointers at namespace scope, both null at start.
 */
#include "Game/GameLogic/IStrikeControllers.h"
#include "Game/GameLogic/ITitanManager.h"

namespace game {

IStrikeControllers* g_strikeControllers = nullptr;
ITitanManager* g_titanManager = nullptr;

} // namespace game
