/*
 * Makes the game-logic classes creatable by class id and ties their console commands to the
 * module's lifetime. registerClasses pairs each id with a factory function from the unnamed
 * namespace, and each factory builds one object and asks it for the wanted interface. init adds
 * the commands and names the player class to the player manager; deinit takes the same command
 * list out again.
 */
#include "Game/GameLogic/GameLogicModule.h"

#include "Core/ClassManager.h"
#include "Game/GameLogic/ClientGameLogic.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameLogic/IGamePlayerManager.h"
#include "IO/Console/ConsoleObjects.h"

namespace game {

namespace {

void* createServerGameLogicObject(int interfaceId, core::IRefCounted* outer)
{
    // A request with an outer object is refused before anything is allocated. The other factories
    // below do the same.
    if (outer)
        return nullptr;
    return core::queryNewObject(new ServerGameLogic(), interfaceId);
}

void* createPlayerObject(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    // The cast settles which base pointer queryNewObject receives. The squad manager factories do
    // this with ISquadManager.
    return core::queryNewObject(static_cast<world::IPlayer*>(new Player()), interfaceId);
}

void* createSquadManagerObject(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<ISquadManager*>(new SquadManager()), interfaceId);
}

void* createClientSquadManagerObject(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<ISquadManager*>(new ClientSquadManager()), interfaceId);
}

void* createClientGameLogicObject(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(new ClientGameLogic(), interfaceId);
}

} // namespace

GameLogicModule::GameLogicModule() = default;
GameLogicModule::~GameLogicModule() = default;

void* GameLogicModule::queryInterface(int interfaceId)
{
    // All three ids give the same IModule pointer, and any other id gives null. No reference is
    // added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void GameLogicModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdServerGameLogic, "vosk.qv.serverGameLogic", &createServerGameLogicObject});
    // init passes this same id to the player manager, so the two must stay in step.
    classes.push_back({kClassIdPlayer, "vosk.qv.Player", &createPlayerObject});
    classes.push_back({kClassIdClientGameLogic, "vosk.qv.clientGameLogic", &createClientGameLogicObject});
    classes.push_back({kClassIdSquadManager, "vosk.qv.SquadManager", &createSquadManagerObject});
    classes.push_back({kClassIdClientSquadManager, "vosk.qv.ClientSquadManager", &createClientSquadManagerObject});
}

void GameLogicModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool GameLogicModule::init()
{
    // Without console objects the commands are skipped and init still succeeds. The same holds for
    // a missing player manager below.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(gameLogicCommandList());
    if (IGamePlayerManager* players = findGamePlayerManager())
        players->registerPlayerClass(kClassIdPlayer, "Player");
    return true;
}

bool GameLogicModule::deinit()
{
    // Must be given the same list as init, or commands would stay registered after the module is
    // gone.
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(gameLogicCommandList());
    return true;
}

} // namespace game
