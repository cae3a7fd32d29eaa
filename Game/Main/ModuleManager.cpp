#include "Game/Main/ModuleManager.h"

#include "AI/AIInterface/Module/AIInterfaceModule.h"
#include "Animation/BoneAnimation/AnimationModule.h"
#include "Core/ClassManager.h"
#include "Core/CoreModule.h"
#include "Core/Math/MathModule.h"
#include "Core/MemoryPool.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/NetworkManager.h"
#include "Game/GameLogic/GameLogicModule.h"
#include "Game/Objects/MaterialSystem/MaterialModule.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ScoreModule.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"
#include "Game/GameServer/GameModule.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Main/Application.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "Game/Objects/Networkables/NetworkablesModule.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/StatsModule.h"
#include "IO/Console/ReflectionRegistry.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/IoModules.h"
#include "Physics/PhysicsModule.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/PortalModule.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldModule.h"
#include "Scene/Object/WorldSceneModule.h"
#include "Scene/Sound/SoundModule.h"

#include <utility>

namespace game {

namespace {

template <class T>
core::IModule* create()
{
    return new T();
}

void registerConsoleTypeAlias(const char* typeName, const char* alias)
{
    if (io::g_reflectionRegistry)
        io::g_reflectionRegistry->registerTypeAlias(typeName, alias);
}

core::IModule* createMathModule()
{
    return new math::MathModule(&registerConsoleTypeAlias);
}

int serverGameSpyPort()
{
    return serverSettings().gameSpyPort;
}

// The server identity's GUID names the listing port of the server settings.
core::IModule* createStatsModule()
{
    setGameSpyPortSource(&serverGameSpyPort);
    return new StatsModule();
}

// The interface the file system is asked for, and the archive handler's.
constexpr int kIdFileSystemObject = 1343623678;
constexpr int kIdArchiveHandlerObject = static_cast<int>(2760103932u);

} // namespace

const std::vector<ModuleManager::ModuleFactory>& ModuleManager::standardModules()
{
    static const std::vector<ModuleFactory> modules = {
        &create<core::CoreModule>,              // 1 core
        &create<GameModule>,                    // 2 game
        &createStatsModule,                     // 3 statistics
        &create<GameLogicModule>,               // 4 game logic
        &createMathModule,                      // 5 math
        &create<io::IoModule>,                  // 6 IO
        &create<io::IoFileModule>,              // 7 IO classes
        &create<world::WorldSceneModule>,       // 8 world scene
        &create<world::WorldModule>,            // 9 world classes
        &create<world::PortalModule>,           // 10 portals
        &create<NetworkablesModule>,            // 11 networkables
        &create<world::ObjectTemplateModule>,   // 12 object templates
        &create<world::WorldEditModule>,        // 13 a further world module
        &create<physics::PhysicsModule>,        // 14 physics
        &create<anim::AnimationModule>,         // 15 animation
        &create<io::NetworkModule>,             // 16 networkable information
        &create<world::SoundModule>,            // 17 sound
        &create<MaterialModule>,                // 18 materials
        &create<ScoreModule>,                   // 19 score
        &create<world::EngineTemplateModule>,   // 20 engine templates
        &create<world::EffectsModule>,          // 21 effects
        &create<VehiclePartTemplateModule>,     // 22 vehicle parts
        &create<WorldTemplateModule>,           // 23 game templates
        &create<TemplateComponentModule>,       // 24 template components
        &create<SpawnModule>,                   // 25 spawn
    };
    return modules;
}

ModuleManager::ModuleManager(Application* application) : ModuleManager(application, standardModules()) {}

ModuleManager::ModuleManager(Application* application, std::vector<ModuleFactory> factories)
    : m_application(application), m_factories(std::move(factories))
{
}

ModuleManager::~ModuleManager()
{
    // The socket factory (and, once the network transport brings it, the
    // network manager) when still there; modules still running are shut down.
    io::destroySocketFactory();
    if (!m_modules.empty())
        shutdown();
    releaseAIModule();
}

bool ModuleManager::createModules()
{
    core::ClassManager* classes = core::g_classManager;

    // 1. Create, in order.
    for (ModuleFactory factory : m_factories) {
        if (core::IModule* module = factory())
            m_modules.push_back(module);
    }
    // 2. Register: the class manager asks each for its classes and
    // singletons.
    if (classes) {
        m_registered = true;
        for (core::IModule* module : m_modules)
            classes->registerServer(module);
        // 3. The default memory pool class.
        classes->setDefaultClass(core::kIdMemoryPool, core::kClassIdMemoryPool);
        // 4.
        classes->createLateSingletons();
    }
    // 5. Initialise in order; a module that fails is taken out.
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        core::IModule* module = *it;
        if (module->init()) {
            ++it;
            continue;
        }
        module->deinit();
        if (classes)
            classes->unregisterServer(module);
        module->release();
        it = m_modules.erase(it);
    }
    // 6. The spawn, material and score managers, in that order; the spawn
    // manager joins with the spawn system.
    createMaterialManager();
    ScoreModule::createSingleton(kClassIdScoreManager);
    return true;
}

bool ModuleManager::mountFileSystems()
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return true;
    auto* fileSystem =
        static_cast<io::IFileSystem*>(classes->createObjectByName(io::kClassFileSystem, kIdFileSystemObject));
    if (fileSystem && io::g_fileManager)
        io::g_fileManager->setFileSystem(fileSystem);
    auto* zip = static_cast<io::IArchiveHandler*>(
        classes->createObjectByName("vosk.zum.io.ArchiveHandler.ZIP", kIdArchiveHandlerObject));
    if (zip) {
        if (io::g_fileManager)
            io::g_fileManager->addArchiveHandler(zip);
        zip->release();
    }
    if (fileSystem)
        fileSystem->release();
    return true;
}

bool ModuleManager::createNetworkManager()
{
    // The one network manager, the network event kinds, then the socket
    // factory through the IO module's slot.
    if (!game::g_networkManager)
        game::g_networkManager = new game::NetworkManager();
    game::registerNetworkEvents();
    return io::createSocketFactory();
}

bool ModuleManager::createAIModule()
{
    core::ClassManager* classes = core::g_classManager;
    // The first call makes the module; registering it makes the class
    // manager create the AI connection.
    if (!m_aiModule) {
        m_aiModule = new ai::AIInterfaceModule();
        if (classes)
            classes->registerServer(m_aiModule);
    }
    m_aiModuleLoaded = m_aiModule->init();
    if (!m_aiModuleLoaded) {
        // The next level load starts again with a new module.
        m_aiModule->deinit();
        if (classes)
            classes->unregisterServer(m_aiModule);
        m_aiModule->release();
        m_aiModule = nullptr;
    }
    return m_aiModuleLoaded;
}

void ModuleManager::unloadAIModule()
{
    if (m_aiModule)
        m_aiModule->unloadAILibrary();
    m_aiModuleLoaded = false;
}

void ModuleManager::releaseAIModule()
{
    if (!m_aiModule)
        return;
    m_aiModule->deinit();
    m_aiModule->release();
    if (core::ClassManager* classes = core::g_classManager)
        classes->unregisterServer(m_aiModule);
    m_aiModule = nullptr;
    m_aiModuleLoaded = false;
}

bool ModuleManager::shutdown()
{
    // 1. The socket factory and the network manager go first.
    io::destroySocketFactory();
    delete game::g_networkManager;
    game::g_networkManager = nullptr;
    // 2. No log while the modules shut down.
    if (m_application)
        m_application->destroyLogFile();
    // 3. The AI interface module.
    releaseAIModule();
    // 4. The modules, last first.
    core::ClassManager* classes = core::g_classManager;
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        core::IModule* module = *it;
        module->deinit();
        module->release();
        if (classes && m_registered)
            classes->unregisterServer(module); // drops the last reference
        *it = nullptr;
    }
    m_modules.clear();
    // The score manager outlives every module that may still reach it.
    ScoreModule::destroySingleton();
    return true;
}

} // namespace game
