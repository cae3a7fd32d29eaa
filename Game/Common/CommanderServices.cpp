/*
 * Defines the two global service pointers, which start as null.
 */
#include "Game/Common/IStrikeControllers.h"
#include "Game/Common/ITitanManager.h"

namespace game {

IStrikeControllers* g_strikeControllers = nullptr;
ITitanManager* g_titanManager = nullptr;

} // namespace game
