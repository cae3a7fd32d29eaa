#include "Core/ClassManager.h"
#include "Game/GameLogic/IScoreManager.h"

namespace game {

IScoreManager* findScoreManager()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<IScoreManager*>(classes->getSingletonInterface("ScoreManager", kIdScoreManager))
                   : nullptr;
}

} // namespace game
