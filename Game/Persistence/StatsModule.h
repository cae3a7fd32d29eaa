#pragma once
// The statistics module: the online-services classes and their console list.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

class StatsModule : public core::RefCounted<core::IModule> {
public:
    StatsModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~StatsModule() override;
};

// The module's console commands, filled by the start-up registrations and
// handed to the console registry in init.
io::ConsoleMethodList& statsCommandList();

} // namespace game
