#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"

namespace game {

VehiclePartTemplateModule::VehiclePartTemplateModule() = default;
VehiclePartTemplateModule::~VehiclePartTemplateModule() = default;

void* VehiclePartTemplateModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void VehiclePartTemplateModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The vehicle part template classes join here with the vehicles.
}

void VehiclePartTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool VehiclePartTemplateModule::init()
{
    return true;
}

bool VehiclePartTemplateModule::deinit()
{
    return true;
}

} // namespace game
