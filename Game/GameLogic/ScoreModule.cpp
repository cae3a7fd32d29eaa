#include "Game/GameLogic/ScoreModule.h"

namespace game {

ScoreModule::ScoreModule() = default;
ScoreModule::~ScoreModule() = default;

void* ScoreModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void ScoreModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The score manager class ("vosk.zum.world.ScoreManager") joins here with
    // the game rules.
}

void ScoreModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool ScoreModule::init()
{
    return true;
}

bool ScoreModule::deinit()
{
    return true;
}

} // namespace game
