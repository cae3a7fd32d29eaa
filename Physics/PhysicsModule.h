#pragma once
// The physics module: the physics system, physics node, collision and
// height-map classes and their singletons, and the console commands of the
// physics objects.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace physics {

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

// The module's command list.
io::ConsoleMethodList& physicsCommandList();
// Builds the module's command list (once per process).
void runPhysicsStartupRegistrations();

} // namespace physics
