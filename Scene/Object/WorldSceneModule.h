#pragma once
// The world scene module: the singletons ObjectManager, ObjectTemplateManager,
// PlayerManager and WindManager.

#include "Core/IModule.h"

namespace world {

class WorldSceneModule : public core::RefCounted<core::IModule> {
public:
    WorldSceneModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~WorldSceneModule() override;
};

} // namespace world
