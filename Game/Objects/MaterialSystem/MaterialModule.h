#pragma once
// The material module: the material manager class and singleton, and the
// console objects "Material" and "MaterialManager".

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

class MaterialModule : public core::RefCounted<core::IModule> {
public:
    MaterialModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~MaterialModule() override;
};

io::ConsoleMethodList& materialCommandList();
// Builds the module's command list (once per process).
void runMaterialStartupRegistrations();
// Creates the material manager through the class manager (releasing any
// earlier one); the module manager's step after module initialisation.
void createMaterialManager();

} // namespace game
