#pragma once
// The spawn module: the spawn manager and spawn point classes, the
// SpawnPoint template type, and the spawn system's console commands.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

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

// The spawn system's console commands and tweak variables, made once at
// start-up (before any module's init); the module registers the list.
void runSpawnSystemRegistrations();
io::ConsoleMethodList& spawnSystemCommandList();

} // namespace game
