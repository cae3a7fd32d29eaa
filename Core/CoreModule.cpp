/*
 * Supplies the engine core's own classes and singletons to the class manager and starts what
 * depends on them. Registration comes first: it fills the global variables of the immediate
 * singletons, which init then reads to set g_profiler and to register the event names. The console
 * library joins in through a link of one variable address and two callbacks, kept here in a
 * file-level variable. deinit calls back through that link and clears the profiler copy.
 */
#include "Core/CoreModule.h"

#include "Core/DebugCounter.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/LoadStat.h"
#include "Core/MemoryPool.h"
#include "Core/Profiler.h"
#include "Core/System.h"

namespace core {

DebugCounterManager* g_debugCounterManager = nullptr;

namespace {

// Read at registration, in init and in deinit. The same link should stay in place from init to
// deinit, so that the command list is taken back through the side that received it.
ConsoleRegistryLink g_consoleRegistryLink;
// Published while no console library has linked its registry.
void* g_noConsoleRegistry = nullptr;

template <class T>
void** variable(T** pointer)
{
    // Lets the class manager write to a typed global as a plain void* slot. Nothing adjusts the
    // address on the way, so the interface id registered with a variable must yield a pointer that
    // is valid for the variable's type.
    return reinterpret_cast<void**>(pointer);
}

struct CoreEventName {
    int id;
    const char* name;
};

// In the order they are registered.
const CoreEventName kCoreEventNames[] = {
    {ECCoreCEPreLoad, "ECCoreCEPreLoad"},
    {ECCoreCEPostLoad, "ECCoreCEPostLoad"},
    {ECCoreCEUpdateLoadStats, "ECCoreCEUpdateLoadStats"},
    {ECCoreCEPingZOOnline, "ECCoreCEPingZOOnline"},
    {ECCoreCEShutdownGame, "ECCoreCEShutdownGame"},
    {ECCoreCEResourcesLoaded, "ECCoreCEResourcesLoaded"},
    {ECCoreCEDebugTextHook, "ECCoreCEDebugTextHook"},
    {ECCoreCECollectSystemInfo, "ECCoreCECollectSystemInfo"},
    {ECCoreCEUnloadLevel, "ECCoreCEUnloadLevel"},
    {ECCoreCEAbortLoadLevel, "ECCoreCEAbortLoadLevel"},
    {ECCoreCEActivateApp, "ECCoreCEActivateApp"},
    {ECCoreCEPeakWinMessages, "ECCoreCEPeakWinMessages"},
    {ECCoreCEStartPerformanceTest, "ECCoreCEStartPerformanceTest"},
    {ECCoreCEStopPerformanceTest, "ECCoreCEStopPerformanceTest"},
    {ECCoreCEReportPerformanceInfo, "ECCoreCEReportPerformanceInfo"},
};

} // namespace

// Call this before the module is registered: registerSingletons copies the registry's address
// then, and a later link no longer changes what the name publishes.
void setConsoleRegistryLink(const ConsoleRegistryLink& link)
{
    g_consoleRegistryLink = link;
}

CoreModule::CoreModule() = default;
CoreModule::~CoreModule() = default;

void* CoreModule::queryInterface(int interfaceId)
{
    // The count is left unchanged; the caller gets a plain view of the module.
    if (interfaceId == kIdRefCounted || interfaceId == kIdModule || interfaceId == kIdModuleServer)
        return static_cast<IModule*>(this);
    return nullptr;
}

// The manager calls this on registration and again on unregistration, where it removes entries by
// these names, so the list has to be the same both times.
void CoreModule::registerClasses(std::vector<ClassInfo>& classes)
{
    classes.push_back({kClassIdMemoryPool, "vosk.zum.MemoryPool.Standard", &createInstance<MemoryPool>});
    classes.push_back({kClassIdEventManager, "vosk.zum.EventManager", &createInstance<EventManager>});
    classes.push_back({kClassIdProfiler, "vosk.zum.Profiler", &createInstance<Profiler>});
    classes.push_back(
        {kClassIdDebugCounterManager, "vosk.zum.DebugCounterManager", &createInstance<DebugCounterManager>});
}

void CoreModule::registerSingletons(std::vector<SingletonInfo>& singletons)
{
    // No class is registered here for kClassIdSystem; SRFExternal keeps createSingleton from
    // looking for one.
    singletons.push_back({"System", variable(&g_system), kIdRefCounted, kClassIdSystem, SRFExternal});
    singletons.push_back({"MainConsoleObjects",
                          g_consoleRegistryLink.registry ? g_consoleRegistryLink.registry : &g_noConsoleRegistry, 0, 0,
                          SRFExternal});
    // With interface id 0 and holdsObject left false, these can be fetched with getSingleton,
    // while getSingletonInterface returns null for them.
    singletons.push_back({"QvGlobal_callback", variable(&g_debugCallbacks), 0, 0, SRFExternal});
    singletons.push_back({"QvGlobal_callbackData", variable(&g_debugCallbackData), 0, 0, SRFExternal});
    singletons.push_back({"DebugOn", variable(&g_debugOn), 0, 0, SRFExternal});
    singletons.push_back({"DebugModules", variable(&g_debugModules), 0, 0, SRFExternal});
    singletons.push_back(
        {"EventManager", variable(&g_eventManager), kIdRefCounted, kClassIdEventManager, SRFImmediateCreation});
    // Same class as "EventManager" but a separate object, since each entry creates its own.
    singletons.push_back({"FrameEventManager", variable(&g_frameEventManager), kIdRefCounted, kClassIdEventManager,
                          SRFImmediateCreation});
    singletons.push_back(
        {"Profiler", variable(&g_profilerSingleton), kIdProfiler, kClassIdProfiler, SRFImmediateCreation});
    singletons.push_back({"DebugCounterManager", variable(&g_debugCounterManager), kIdDebugCounterManager,
                          kClassIdDebugCounterManager, SRFLateCreation});
    singletons.push_back({"LoadStat", variable(&g_loadStat), 0, 0, SRFExternal});
}

bool CoreModule::init()
{
    // The server puts no command into the core's list; it is handed over all
    // the same.
    if (g_consoleRegistryLink.registerCoreCommands)
        g_consoleRegistryLink.registerCoreCommands();
    // Filled by the immediate creation of "Profiler", so the module must have been registered
    // before init runs.
    g_profiler = g_profilerSingleton;
    // If the event manager could not be created the names are skipped, and init still returns
    // true.
    if (g_eventManager) {
        for (const CoreEventName& event : kCoreEventNames)
            g_eventManager->registerEvent(kEventCategoryCore, event.id, event.name);
    }
    return true;
}

bool CoreModule::deinit()
{
    // The event names stay registered. The profiler goes with the class
    // manager's singletons, so its program-wide copy must not outlive them.
    if (g_consoleRegistryLink.unregisterCoreCommands)
        g_consoleRegistryLink.unregisterCoreCommands();
    // g_profiler holds no reference of its own; clearing it does not release the profiler.
    g_profiler = nullptr;
    return true;
}

} // namespace core
