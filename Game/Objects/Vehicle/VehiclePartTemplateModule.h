#pragma once
// The vehicle part template module: the vehicle part template classes.

#include "Core/IModule.h"

namespace game {

class VehiclePartTemplateModule : public core::RefCounted<core::IModule> {
public:
    VehiclePartTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~VehiclePartTemplateModule() override;
};

} // namespace game
