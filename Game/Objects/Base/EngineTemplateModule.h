#pragma once
// The engine template module: the engine's template kinds and components
// (light source, cameras, look-at object, wind affector, IK).

#include "Core/IModule.h"

namespace world {

class EngineTemplateModule : public core::RefCounted<core::IModule> {
public:
    EngineTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~EngineTemplateModule() override;
};

} // namespace world
