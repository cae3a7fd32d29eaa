#include "Game/GameServer/GameModule.h"

namespace game {

GameModule::GameModule() = default;
GameModule::~GameModule() = default;

void* GameModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void GameModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The game server ("vosk.qv.gameServer") and player manager classes join
    // here with the game server; the console lists of Game, Vars and demo with
    // their commands.
}

void GameModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool GameModule::init()
{
    return true;
}

bool GameModule::deinit()
{
    return true;
}

} // namespace game
