/*
 * Defines the one shared courier pointer, null until a courier is published.
 */
#include "Game/GameLogic/IAIEventCourier.h"

namespace game {

IAIEventCourier* g_aiEventCourier = nullptr;

} // namespace game
