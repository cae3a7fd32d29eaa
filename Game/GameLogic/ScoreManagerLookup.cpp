/*
 * Holds the program's score manager pointer, null while none exists.
 */
#include "Game/GameLogic/IScoreManager.h"

namespace game {

IScoreManager* g_scoreManager = nullptr;

IScoreManager* findScoreManager()
{
    return g_scoreManager;
}

} // namespace game
