#pragma once
// The portal module: the portal manager class and singleton.

#include "Core/IModule.h"

namespace world {

class PortalModule : public core::RefCounted<core::IModule> {
public:
    PortalModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~PortalModule() override;
};

} // namespace world
