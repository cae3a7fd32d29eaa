#pragma once
// The spawn module: the spawn manager and spawn point classes.

#include "Core/IModule.h"

namespace game {

class SpawnModule : public core::RefCounted<core::IModule> {
public:
    SpawnModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~SpawnModule() override;
};

} // namespace game
