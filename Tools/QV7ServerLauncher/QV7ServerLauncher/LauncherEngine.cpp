/*
 * Brings up the services the launcher runs on and takes them down again. Set-up goes from the
 * system and settings repository to the class manager, the modules and last the launcher's own
 * settings and map list; each step relies on those before it. g_engine records what was created
 * here, so that teardown releases that and leaves alone anything that already existed.
 * LauncherModule ties the console commands to this cycle by registering them in init and removing
 * them in deinit.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"

#include "Core/ClassManager.h"
#include "Core/CoreModule.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/IoModules.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"

#include <vector>

namespace launcher {

namespace {

// The launcher's console list, registered by its module's init.
io::ConsoleMethodList& launcherCommandList()
{
    // One list for the whole run, because init and deinit must pass the same object to register
    // and unregister. It is filled on first use only, so setting up again after a teardown does
    // not add the commands twice.
    static io::ConsoleMethodList list;
    static bool built = false;
    if (!built) {
        built = true;
        addLauncherConsoleObjects(list);
    }
    return list;
}

class LauncherModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
            interfaceId == core::kIdModuleServer)
            return this;
        return nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>&) override {}
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override
    {
        // With no console object registry nothing is registered, yet init still reports success;
        // set-up makes its own check for the console afterwards.
        if (io::g_consoleObjects)
            io::g_consoleObjects->registerMethods(launcherCommandList());
        return true;
    }
    bool deinit() override
    {
        // Teardown runs in reverse and this module is last in the table, so its commands are
        // withdrawn before the IO modules are shut down.
        if (io::g_consoleObjects)
            io::g_consoleObjects->unregisterMethods(launcherCommandList());
        return true;
    }
};

struct Engine {
    bool up = false;
    // The two own flags are set only when set-up created the object itself. Teardown releases a
    // global only if its flag is set.
    bool ownSystem = false;
    bool ownRepository = false;
    core::ClassManager* classes = nullptr;
    // Kept in order of creation, which teardown walks backwards.
    std::vector<core::IModule*> modules;
};

Engine g_engine;

} // namespace

bool setUpLauncherEngine()
{
    if (g_engine.up)
        return true;
    io::runIoStartupRegistrations();

    // A system that is already there is used as it is and stays with its owner.
    if (!core::g_system) {
        core::g_system = new core::System();
        g_engine.ownSystem = true;
    }
    if (!core::g_settingsRepository) {
        core::createSettingsRepository();
        g_engine.ownRepository = true;
    }
    // The server settings' ranked test asks for the ranked identity the
    // server takes from its command line; the launcher passes its own
    // texts there at start, so here the names exist.
    core::SettingsRepository* repository = core::g_settingsRepository;
    // Each name is filled in only when missing, so values passed at start are kept.
    if (!repository->hasString("ServerInfoProvider"))
        repository->setString("ServerInfoProvider", "");
    if (!repository->hasString("ServerInfoRegion"))
        repository->setString("ServerInfoRegion", "");
    if (!repository->hasInt("ServerInfoType"))
        repository->setInt("ServerInfoType", 0);

    g_engine.classes = new core::ClassManager();
    core::g_classManager = g_engine.classes;
    g_engine.modules = {new core::CoreModule(), new io::IoModule(), new io::IoFileModule(), new LauncherModule()};
    // Done in separate passes: every module is registered before the late singletons are made, and
    // those exist before any init runs.
    for (core::IModule* module : g_engine.modules)
        g_engine.classes->registerServer(module);
    g_engine.classes->createLateSingletons();
    for (core::IModule* module : g_engine.modules)
        module->init();

    if (!io::g_fileManager || !io::g_mainConsole) {
        // Teardown returns at once unless up is set, so it is set here to have the half-made
        // services released.
        g_engine.up = true;
        tearDownLauncherEngine();
        return false;
    }
    if (!io::g_fileManager->getFileSystem()) {
        auto* disk = static_cast<io::IFileSystem*>(
            g_engine.classes->createObjectByName(io::kClassFileSystem, io::kIdFileSystem));
        if (disk) {
            io::g_fileManager->setFileSystem(disk);
            // Gives back the reference from creation once the file manager has been handed the
            // file system.
            disk->release();
        }
    }

    // The launcher's copies: the settings with their defaults, an empty map
    // list that takes every map and mode and is always editable.
    game::ServerSettings& settings = game::serverSettings();
    // Assigning a fresh object resets the settings in place, so a second set-up does not inherit
    // edits from the first.
    settings = game::ServerSettings();
    // From here the sv commands reach this copy through the global pointer.
    game::g_serverSettings = &settings;
    game::MapList& maps = game::MapList::getInstance();
    maps.clear(true);
    maps.setLocalEditing(true);
    maps.setAcceptAnyEntry(true);
    launcherTexts() = LauncherTexts();
    g_engine.up = true;
    return true;
}

void tearDownLauncherEngine()
{
    if (!g_engine.up)
        return;
    // All modules are shut down before the first is released, so a deinit can still use the other
    // modules.
    for (auto it = g_engine.modules.rbegin(); it != g_engine.modules.rend(); ++it)
        (*it)->deinit();
    for (auto it = g_engine.modules.rbegin(); it != g_engine.modules.rend(); ++it) {
        g_engine.classes->unregisterServer(*it);
        (*it)->release();
    }
    g_engine.modules.clear();
    // Cleared only if it still points to this manager, so one installed by someone else stays.
    if (core::g_classManager == g_engine.classes)
        core::g_classManager = nullptr;
    g_engine.classes->release();
    g_engine.classes = nullptr;
    if (g_engine.ownRepository && core::g_settingsRepository) {
        core::g_settingsRepository->release();
        core::g_settingsRepository = nullptr;
        g_engine.ownRepository = false;
    }
    if (g_engine.ownSystem && core::g_system) {
        core::g_system->release();
        core::g_system = nullptr;
        g_engine.ownSystem = false;
    }
    g_engine.up = false;
}

bool isLauncherEngineUp()
{
    return g_engine.up;
}

io::IConsole* launcherConsole()
{
    // The up test keeps callers from getting a console pointer outside the time between set-up and
    // teardown.
    return g_engine.up ? io::g_mainConsole : nullptr;
}

} // namespace launcher
