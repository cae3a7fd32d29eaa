#pragma once
// The networkables module: the network state classes of game objects.

#include "Core/ClassManager.h"
#include "Core/IModule.h"

namespace game {

// One networkable class: its class id, the class-id string it is registered
// and found under, the name of its network descriptor and its factory.
struct NetworkableClassRow {
    int classId;
    const char* className;
    const char* descriptorName;
    core::ClassFactory factory;
};

constexpr int kNetworkableClassCount = 16;
extern const NetworkableClassRow kNetworkableClassRows[kNetworkableClassCount];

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
