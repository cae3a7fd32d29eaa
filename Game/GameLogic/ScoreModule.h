#pragma once
// The score module: the score manager class and the console object
// ScoreManager.

#include "Core/IModule.h"

namespace game {

class ScoreModule : public core::RefCounted<core::IModule> {
public:
    ScoreModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~ScoreModule() override;
};

} // namespace game
