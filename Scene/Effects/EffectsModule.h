#pragma once
// The effects module: the effect template classes.

#include "Core/IModule.h"

namespace world {

class EffectsModule : public core::RefCounted<core::IModule> {
public:
    EffectsModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~EffectsModule() override;
};

} // namespace world
