/*
 * Swaps, drops and names a caller's hold on an animation system, with the caller's pointer passed
 * by reference as the only state.
 */
#include "Game/Objects/Game/TemplateAnimationSystems.h"

#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Core/StringUtils.h"

namespace game {

void releaseTemplateAnimationSystem(anim::AnimationSystem*& system)
{
    if (system && anim::g_animationSystemManager)
        anim::g_animationSystemManager->release(system);
    system = nullptr;
}

void acquireTemplateAnimationSystem(anim::AnimationSystem*& system, const std::string& name)
{
    // Taken before the old hold goes; a null result still replaces the old system.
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

void setTemplateSeatAnimationSystem(anim::AnimationSystem*& system, const std::string& name)
{
    // Only a held system can match here, so an empty name with nothing held goes on to the release
    // below, which then just stores null.
    if (system && core::compareNoCase(templateAnimationSystemName(system), name) == 0)
        return;
    if (name.empty()) {
        releaseTemplateAnimationSystem(system);
        return;
    }
    acquireTemplateAnimationSystem(system, name);
}

} // namespace game
