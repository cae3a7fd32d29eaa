#include "Game/GameServer/GameModule.h"

#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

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
    // here with the game server.
}

void GameModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool GameModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(gameCommandList());
    return true;
}

bool GameModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(gameCommandList());
    return true;
}

io::ConsoleMethodList& gameCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

} // namespace game
