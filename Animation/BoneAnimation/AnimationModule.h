#pragma once
// The animation module: the animation singletons and the ragdoll manager.

#include "Core/IModule.h"

namespace anim {

class AnimationModule : public core::RefCounted<core::IModule> {
public:
    AnimationModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~AnimationModule() override;
};

} // namespace anim
