/*
 * Adds the player manager's class record to the list it is given and, between init and deinit,
 * offers the commands gathered in gameCommandList to the console registry; without a registry both
 * calls skip that step and still succeed.
 */
#include "Game/GameServer/GameModule.h"

#include "Game/GameServer/PlayerManager.h"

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

void GameModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // The game server ("vosk.qv.gameServer") joins here with its class.
    classes.push_back({world::kClassIdPlayerManager, "vosk.zum.world.PlayerManager.Standard",
                       &createPlayerManagerObject});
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

// The function-local static is built on the first call, so start-up registrations in other source
// files can fill the list whatever order their initialisers run in.
io::ConsoleMethodList& gameCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

} // namespace game
