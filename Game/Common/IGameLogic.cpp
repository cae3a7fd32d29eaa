#include "Game/Common/IGameLogic.h"

namespace game {

IGameLogic* g_gameLogic = nullptr;

} // namespace game
