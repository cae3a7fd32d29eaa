#pragma once
// The statistics module: the online-services classes and their console list.

#include "Core/IModule.h"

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

} // namespace game
