#pragma once
// The AI library's table of engine services: one pointer per service of the
// game server, fetched by name from the class manager when the library
// starts, and read by the whole library afterwards. The library's own copies
// of the engine's globals that its code reads (class manager, settings,
// debug tables, console registry and console) are pointed at the program's.

namespace core {
class ClassManager;
}

namespace ai {

enum EngineService {
    ESSettingsRepository,
    ESMainConsoleObjects,
    ESMainConsole,
    ESFileManager,
    ESFileChangeManager,
    ESDebugCallbacks,
    ESDebugCallbackData,
    ESDebugOn,
    ESDebugModules,
    ESProfiler,
    ESSystem,
    ESLoadStat,
    ESEventManager,
    ESFrameEventManager,
    ESObjectManager,
    ESObjectTemplateManager,
    ESPlayerManager,
    ESGame,
    ESAIConnection,
    kEngineServiceCount
};

// The registered name of a service ("SettingsRepostitory", …), in the order
// of lookup.
const char* engineServiceName(EngineService service);
// Whether the library cannot run without the service.
bool isEngineServiceRequired(EngineService service);

struct EngineServices {
    core::ClassManager* classManager = nullptr;
    void* services[kEngineServiceCount] = {};
    // The allocator's memory-name id of the library; -1 until registered.
    int memoryNameId = -1;
};

EngineServices& engineServices();
core::ClassManager* classManager();
void* engineService(EngineService service);

// Fetches every service in the order of lookup; true when every required one
// exists. Points the library's copies of the engine's globals at them only
// then.
bool fetchEngineServices(core::ClassManager* classManager);
// Forgets the services and points the library's globals back at nothing.
void clearEngineServices();

} // namespace ai
