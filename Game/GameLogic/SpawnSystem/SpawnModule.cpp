#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

#include "Core/ClassManager.h"
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

SpawnModule::SpawnModule() = default;
SpawnModule::~SpawnModule() = default;

void* SpawnModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void SpawnModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back(
        {kClassIdSpawnPointTemplate, "vosk.qv.SpawnPoint", &core::createInstance<SpawnPointTemplate>});
    classes.push_back({kClassIdSpawnManager, "vosk.qv.SpawnManager", &core::createInstance<SpawnManager>});
    // The control point's class lives with the spawn system, whose groups
    // and spawners it re-teams; its type name is the game templates'.
    classes.push_back({kClassIdControlPointTemplate, "vosk.zum.world.ObjectTemplate.ControlPoint",
                       &core::createInstance<ControlPointTemplate>});
    // So does the object spawner's: its spawners create objects through the
    // game server and join the game logic's list.
    classes.push_back({kClassIdObjectSpawnerTemplate, "vosk.zum.world.ObjectTemplate.ObjectSpawner",
                       &core::createInstance<ObjectSpawnerTemplate>});
}

void SpawnModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool SpawnModule::init()
{
    runSpawnSystemRegistrations();
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(spawnSystemCommandList());
    if (world::g_objectTemplateManager)
        world::g_objectTemplateManager->registerTemplateType(kClassIdSpawnPointTemplate, "SpawnPoint");
    return true;
}

bool SpawnModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(spawnSystemCommandList());
    return true;
}

} // namespace game
