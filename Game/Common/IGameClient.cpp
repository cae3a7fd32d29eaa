/*
 * Defines the shared client pointer, which starts null until something assigns it.
 */
#include "Game/Common/IGameClient.h"

namespace game {

IGameClient* g_gameClient = nullptr;

} // namespace game
