#pragma once
// The world module: the object manager, wind manager, object, culler and
// priority calculator classes.

#include "Core/IModule.h"

namespace world {

class WorldModule : public core::RefCounted<core::IModule> {
public:
    WorldModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~WorldModule() override;
};

} // namespace world
