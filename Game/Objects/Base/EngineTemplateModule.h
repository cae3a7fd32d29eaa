#pragma once
// The engine template module: the engine's template kinds (simple object,
// bundles, light source, look-at object, and the wind affector and Ik
// components; the cameras, entry point and rotational bundle join with their
// kinds), their class records and type names, and the property commands that
// fill them.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace world {

class EngineTemplateModule : public core::RefCounted<core::IModule> {
public:
    EngineTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Registers the command list, then the template type names.
    bool init() override;
    bool deinit() override;

protected:
    ~EngineTemplateModule() override;
};

// The module's command list.
io::ConsoleMethodList& engineTemplateCommandList();
// The start-up registration of the module's commands; once per process.
void runEngineTemplateRegistrations();

} // namespace world
