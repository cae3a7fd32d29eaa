#pragma once
// The vehicle part template module: the vehicle part template classes with
// their type names for ObjectTemplate.create, the engine type constants
// c_ET*, the heat bar value type, and the property commands (category
// Physics) that fill the part templates, registered at init.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

// The tweak variable that switches a parachute's landing off (1).
constexpr const char* kVarParachuteDebug = "parachute-debug";

// The console category of the part commands (Physics).
constexpr int kVehiclePartCommandCategory = 1;

class VehiclePartTemplateModule : public core::RefCounted<core::IModule> {
public:
    VehiclePartTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Registers the command list, the engine type constants, then the
    // template type names.
    bool init() override;
    bool deinit() override;

protected:
    ~VehiclePartTemplateModule() override;
};

// The module's command list.
io::ConsoleMethodList& vehiclePartCommandList();
// The start-up registration of the module's commands, value types and tweak
// variables; once per process.
void runVehiclePartTemplateRegistrations();

} // namespace game
