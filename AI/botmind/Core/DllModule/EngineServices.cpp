/*
 * Keeps one table of engine service pointers and redirects the library's global pointers to the
 * program's objects. A fetch fills the table by name and redirects the globals only if no required
 * service is missing; clearing puts the saved globals back and empties the table. Accessors read
 * the table directly, so they give null before a fetch and after a clear.
 */
#include "Core/DllModule/EngineServices.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"

namespace ai {

namespace {

struct ServiceRow {
    const char* name;
    bool required;
};

// The rows are indexed by EngineService, so their order must match the enum's. The names are
// lookup keys and have to stay letter for letter as registered, including "SettingsRepostitory".
const ServiceRow kServices[kEngineServiceCount] = {
    {"SettingsRepostitory", true}, {"MainConsoleObjects", true},    {"MainConsole", true},
    {"FileManager", true},         {"FileChangeManager", true},     {"QvGlobal_callback", true},
    {"QvGlobal_callbackData", true}, {"DebugOn", true},             {"DebugModules", true},
    {"Profiler", true},            {"System", true},                {"LoadStat", false},
    {"EventManager", true},        {"FrameEventManager", true},     {"ObjectManager", true},
    {"ObjectTemplateManager", true}, {"PlayerManager", true},       {"Game", false},
    {"AIConnection", false},
};

EngineServices g_services;

// An unchecked cast from void*: T has to be the type under which the service was registered. A
// missing service stays null.
template <class T>
T* as(EngineService service)
{
    return static_cast<T*>(g_services.services[service]);
}

// The library's copies of the engine's globals that its code reads. The
// other services are reached through the table.
struct Globals {
    core::ClassManager* classManager;
    core::SettingsRepository* settings;
    io::ConsoleObjects* consoleObjects;
    io::IConsole* mainConsole;
    core::DebugCallback* debugCallbacks;
    void** debugCallbackData;
    bool* debugOn;
    core::StringHashTable* debugModules;
    io::IFileManager* fileManager;
};

Globals currentGlobals()
{
    // Filled by position, so the order here and in pointGlobals must follow the members of
    // Globals.
    return {core::g_classManager, core::g_settingsRepository, io::g_consoleObjects, io::g_mainConsole,
            core::g_debugCallbacks, core::g_debugCallbackData, core::g_debugOn, core::g_debugModules,
            io::g_fileManager};
}

void setGlobals(const Globals& globals)
{
    core::g_classManager = globals.classManager;
    core::g_settingsRepository = globals.settings;
    io::g_consoleObjects = globals.consoleObjects;
    io::g_mainConsole = globals.mainConsole;
    core::g_debugCallbacks = globals.debugCallbacks;
    core::g_debugCallbackData = globals.debugCallbackData;
    core::g_debugOn = globals.debugOn;
    core::g_debugModules = globals.debugModules;
    io::g_fileManager = globals.fileManager;
}

// What the library's globals held before they were pointed at the program's
// (the library's own debug tables, which report while no program's are
// known).
Globals g_ownGlobals;
bool g_pointed = false;

void pointGlobals()
{
    // Saves the library's own globals only the first time. A second fetch without a clear would
    // otherwise save the program's pointers, and clearing could no longer restore the library's
    // own.
    if (!g_pointed)
        g_ownGlobals = currentGlobals();
    g_pointed = true;
    setGlobals({g_services.classManager, as<core::SettingsRepository>(ESSettingsRepository),
                as<io::ConsoleObjects>(ESMainConsoleObjects), as<io::IConsole>(ESMainConsole),
                as<core::DebugCallback>(ESDebugCallbacks), as<void*>(ESDebugCallbackData), as<bool>(ESDebugOn),
                as<core::StringHashTable>(ESDebugModules),
                // The library's files (navigation data, the height map)
                // go through the program's file manager.
                as<io::IFileManager>(ESFileManager)});
}

} // namespace

const char* engineServiceName(EngineService service)
{
    return service >= 0 && service < kEngineServiceCount ? kServices[service].name : "";
}

bool isEngineServiceRequired(EngineService service)
{
    return service >= 0 && service < kEngineServiceCount && kServices[service].required;
}

EngineServices& engineServices()
{
    return g_services;
}

core::ClassManager* classManager()
{
    return g_services.classManager;
}

void* engineService(EngineService service)
{
    return service >= 0 && service < kEngineServiceCount ? g_services.services[service] : nullptr;
}

bool fetchEngineServices(core::ClassManager* classes)
{
    g_services.classManager = classes;
    bool complete = classes != nullptr;
    // Goes through all rows even after a miss, so each slot is overwritten and none keeps a
    // pointer from an earlier fetch. A missing "Game" leaves a null slot but doesn't make the
    // fetch fail.
    for (int i = 0; i < kEngineServiceCount; ++i) {
        void* service = classes ? classes->getSingleton(kServices[i].name) : nullptr;
        g_services.services[i] = service;
        if (!service && kServices[i].required)
            complete = false;
    }
    if (complete)
        pointGlobals();
    return complete;
}

void clearEngineServices()
{
    // The memory-name id outlives the reset, so a later initLibrary finds it non-negative and
    // doesn't add the name again.
    const int memoryNameId = g_services.memoryNameId;
    g_services = EngineServices();
    g_services.memoryNameId = memoryNameId;
    // Without an earlier pointGlobals the saved set is still all null, and restoring it would wipe
    // the library's own globals.
    if (g_pointed)
        setGlobals(g_ownGlobals);
    g_pointed = false;
}

} // namespace ai
