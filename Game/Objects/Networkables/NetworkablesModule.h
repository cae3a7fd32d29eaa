#pragma once
// The networkables module: the network state classes of game objects.

#include "Core/IModule.h"

namespace game {

class NetworkablesModule : public core::RefCounted<core::IModule> {
public:
    NetworkablesModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~NetworkablesModule() override;
};

} // namespace game
