#pragma once
// The world edit module: a console command list of world objects and
// templates.

#include "Core/IModule.h"

namespace world {

class WorldEditModule : public core::RefCounted<core::IModule> {
public:
    WorldEditModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~WorldEditModule() override;
};

} // namespace world
