#include "Game/GameLogic/GameLogicModule.h"

namespace game {

GameLogicModule::GameLogicModule() = default;
GameLogicModule::~GameLogicModule() = default;

void* GameLogicModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void GameLogicModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The server and client game logic and the squad manager classes join
    // here with the game rules.
}

void GameLogicModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool GameLogicModule::init()
{
    return true;
}

bool GameLogicModule::deinit()
{
    return true;
}

} // namespace game
