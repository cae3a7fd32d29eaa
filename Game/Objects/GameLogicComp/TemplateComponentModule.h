#pragma once
// The template component module: the template component classes (team
// change, armor, ability, script events, radio) that content scripts attach with
// ObjectTemplate.createComponent, and the property commands that fill them,
// registered with the console at init.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
class IConsoleMethod;
} // namespace io

namespace game {

class TemplateComponentModule : public core::RefCounted<core::IModule> {
public:
    TemplateComponentModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

    // Appends a command to the module's list (which owns it).
    static void addMethod(io::IConsoleMethod* method);
    static io::ConsoleMethodList& commandList();

protected:
    ~TemplateComponentModule() override;
};

// The property commands of the module's components, in registration order.
void addTemplateComponentCommands(io::ConsoleMethodList& list);
// The start-up registration of the module's commands; once per process.
void runTemplateComponentRegistrations();

} // namespace game
