#include "Game/Objects/Game/TemplateAnimationSystems.h"

#include "Animation/BoneAnimation/AnimationSystemManager.h"

namespace game {

void releaseTemplateAnimationSystem(anim::AnimationSystem*& system)
{
    if (system && anim::g_animationSystemManager)
        anim::g_animationSystemManager->release(system);
    system = nullptr;
}

void acquireTemplateAnimationSystem(anim::AnimationSystem*& system, const std::string& name)
{
    anim::AnimationSystem* acquired =
        anim::g_animationSystemManager ? anim::g_animationSystemManager->acquire(name) : nullptr;
    releaseTemplateAnimationSystem(system);
    system = acquired;
}

std::string templateAnimationSystemName(const anim::AnimationSystem* system)
{
    return system && anim::g_animationSystemManager ? anim::g_animationSystemManager->getName(system)
                                                    : std::string();
}

} // namespace game
