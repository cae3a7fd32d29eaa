#include "Animation/BoneAnimation/AnimationModule.h"

namespace anim {

AnimationModule::AnimationModule() = default;
AnimationModule::~AnimationModule() = default;

void* AnimationModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void AnimationModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The animation singletons and the ragdoll manager join here with the
    // animation system.
}

void AnimationModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool AnimationModule::init()
{
    return true;
}

bool AnimationModule::deinit()
{
    return true;
}

} // namespace anim
