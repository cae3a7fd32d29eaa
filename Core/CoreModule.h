#pragma once
// The core module: the first module of the program. It brings the engine
// core's classes and program-wide singletons to the class manager and
// registers the names of the core events.

#include "Core/IModule.h"

namespace core {

class DebugCounterManager;

class CoreModule : public RefCounted<IModule> {
public:
    CoreModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<ClassInfo>& classes) override;
    void registerSingletons(std::vector<SingletonInfo>& singletons) override;
    // Registers the core event names on the step event manager.
    bool init() override;
    bool deinit() override;

protected:
    ~CoreModule() override;
};

// The "DebugCounterManager" singleton's variable (null until the class
// manager's late creation).
extern DebugCounterManager* g_debugCounterManager;

// The console command registry ("MainConsoleObjects") belongs to the console
// library, which is built on top of the core. When that library creates the
// registry it tells the core where the registry's variable is and how the
// core's console command list reaches the registry; the core module publishes
// the variable under its name, hands the list over in init and takes it back
// in deinit. Without a link the name is published with a null value and
// there is nothing to hand over.
struct ConsoleRegistryLink {
    void** registry = nullptr;
    void (*registerCoreCommands)() = nullptr;
    void (*unregisterCoreCommands)() = nullptr;
};
void setConsoleRegistryLink(const ConsoleRegistryLink& link);

} // namespace core
