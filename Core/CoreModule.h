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

} // namespace core
