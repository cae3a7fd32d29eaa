/*
 * Ties the AI library's lifetime to the module's: init loads the library through the AIConnection
 * singleton, unloadAILibrary frees it but keeps the game's interfaces, and deinit takes everything
 * down. The connection is looked up by name through the class manager at each use, so
 * registerSingletons has to have run before a load can succeed. After each load or unload the AI
 * object is fetched again and both interface caches are refreshed.
 */
#include "AI/AIInterface/Module/AIInterfaceModule.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplateCommands.h"
#include "AI/AIInterface/Connection/AIConnection.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVModuleCourier.h"
#include "AI/AIInterface/QVSingletonServerUpdater.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/AISystem.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace ai {

namespace {

// Where the class manager keeps the connection it creates.
IAIConnection* g_aiConnection = nullptr;

IAIConnection* connection()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<IAIConnection*>(classes->getSingleton("AIConnection")) : nullptr;
}

} // namespace

AIInterfaceModule::AIInterfaceModule()
{
    runRegistrations();
}

int AIInterfaceModule::release()
{
    // The count is copied because the member is gone once the object deletes itself. It starts at
    // 1, so the maker holds the first reference.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* AIInterfaceModule::queryInterface(int interfaceId)
{
    // All three ids answer the same IModule pointer, and no reference is added for the caller.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule || interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

io::ConsoleMethodList& AIInterfaceModule::commandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void AIInterfaceModule::runRegistrations()
{
    // The list is shared by the whole process, so a second module must not add the same commands
    // again.
    static bool done = false;
    if (done)
        return;
    done = true;
    addAITemplateCommands(commandList());
}

void AIInterfaceModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdAIConnection, kClassNameAIConnection, &createAIConnection});
}

void AIInterfaceModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    core::SingletonInfo info;
    info.name = "AIConnection";
    info.pptr = reinterpret_cast<void**>(&g_aiConnection);
    info.interfaceId = kIdAIConnection;
    info.classId = kClassIdAIConnection;
    info.flags = core::SRFImmediateCreation;
    info.holdsObject = true;
    singletons.push_back(info);
}

bool AIInterfaceModule::init()
{
    const bool loaded = loadAILibrary();
    // Init runs again at later loads, so the flag keeps the commands from being registered twice.
    // If the console was not there yet, the next successful init tries again.
    if (loaded && !m_commandsRegistered && io::g_consoleObjects) {
        io::g_consoleObjects->registerMethods(commandList());
        m_commandsRegistered = true;
    }
    return loaded;
}

bool AIInterfaceModule::deinit()
{
    releaseAll();
    if (m_commandsRegistered && io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(commandList());
    m_commandsRegistered = false;
    return true;
}

bool AIInterfaceModule::loadAILibrary()
{
    // 1.
    const std::string fileName =
        core::g_settingsRepository ? core::g_settingsRepository->getString("botmind", "") : std::string();
    // Without a settings repository the name stays empty, and the load ends before the connection
    // is looked up.
    if (fileName.empty())
        return false;
    // 2.
    IAIConnection* aiConnection = connection();
    if (!aiConnection) {
        const bool AIConnPtr = false;
        QV_ASSERT(AIConnPtr) << "Classmanager dont know of AIConnection.\n";
        QV_LOG << "Classmanager dont know of AIConnection.";
        return false;
    }
    // 3.
    if (!aiConnection->load(fileName))
        return false;
    // 4. The first successful load of the program's life.
    if (!GameAIManager::get()) {
        // The pointers are not kept here. releaseAll finds the three again through
        // GameAIManager::get, the interface cache and the class manager, and deletes them.
        new GameAIManager();
        new QVModuleCourier();
        new QVSingletonServerUpdater();
    }
    // 5, 6.
    fetchAIObject();
    AIInterfaceCache::refreshBothSides();
    return true;
}

bool AIInterfaceModule::unloadAILibrary()
{
    if (!game::getAIObject())
        return true;
    IAIConnection* aiConnection = connection();
    // The flag must be set before the unload, since the library's shutdown would otherwise have
    // the game's interfaces destroyed.
    if (GameAIManager* manager = GameAIManager::get())
        manager->setKeepInterfaces(true);
    if (aiConnection)
        aiConnection->unload();
    if (GameAIManager* manager = GameAIManager::get())
        manager->resetTemplates();
    // Fetched again after the unload, so that neither the game nor the caches go on using objects
    // of the freed library.
    fetchAIObject();
    AIInterfaceCache::refreshBothSides();
    return true;
}

bool AIInterfaceModule::releaseAll()
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes || !connection())
        return true;
    // The connection's destructor shuts the AI object down (the keep flag
    // is clear, so the library has the game's interfaces destroyed) and
    // frees the library.
    classes->unregisterSingleton("AIConnection");
    if (GameAIManager* manager = GameAIManager::get()) {
        manager->destroyGameInterfaces();
        delete manager;
    }
    if (auto* courier = AIInterfaceCache::get<IQVModuleCourier>(AIInterfaceCache::IQVModuleCourier))
        delete courier;
    if (auto* updater = static_cast<ISingletonServerUpdater*>(classes->getSimpleSingleton(QVSingletonServerUpdater::kName)))
        delete updater;
    // Cleared only now, because the courier above is found through the cache.
    AIInterfaceCache::clear();
    fetchAIObject();
    return true;
}

} // namespace ai
