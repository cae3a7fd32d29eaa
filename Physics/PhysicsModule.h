#pragma once
// The physics module: the physics system, physics node, collision and
// height-map classes and their singletons, and the console commands of the
// physics objects.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace physics {

// The module's console commands, and their start-up registration (once per
// process, before the module is initialised).
io::ConsoleMethodList& physicsCommandList();
void runPhysicsStartupRegistrations();

class PhysicsModule : public core::RefCounted<core::IModule> {
public:
    PhysicsModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Registers the module's commands and the physics services of the
    // world objects.
    bool init() override;
    bool deinit() override;

protected:
    ~PhysicsModule() override;
};

} // namespace physics
