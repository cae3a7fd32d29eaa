/*
 * Gives each animated bundle playback state of its own: the constructor makes one instance from
 * each animation system the template holds and copies the template's skeleton. Resets and poses go
 * to both instances whichever is selected; the selector only decides which one is handed out.
 */
#include "Game/Objects/Game/AnimatedBundle.h"
#include "Game/Objects/Game/AnimatedBundleTemplate.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/Skeleton.h"

namespace game {

namespace {

std::unique_ptr<anim::AnimationSystemInstance> animatedBundleInstance(anim::AnimationSystem* system)
{
    // No system gives an empty pointer, which the loops below skip.
    return std::unique_ptr<anim::AnimationSystemInstance>(system ? system->createInstance() : nullptr);
}

} // namespace

AnimatedBundle::AnimatedBundle(AnimatedBundleTemplate* objectTemplate)
    : Bundle(objectTemplate), m_instance1P(animatedBundleInstance(objectTemplate->getAnimationSystem1PHandle())),
      m_instance3P(animatedBundleInstance(objectTemplate->getAnimationSystem3PHandle()))
{
    if (const anim::Skeleton* skeleton = objectTemplate->getSkeleton()) {
        m_pose = std::make_unique<anim::Skeleton>();
        *m_pose = *skeleton;
    }
}

// Defined here because the header only declares the instance and skeleton classes, and unique_ptr
// needs the full types to delete them.
AnimatedBundle::~AnimatedBundle() = default;

void* AnimatedBundle::queryInterface(int interfaceId)
{
    if (interfaceId == kIdAnimatedObject)
        return static_cast<IAnimatedObject*>(this);
    return Bundle::queryInterface(interfaceId);
}

void AnimatedBundle::requestAnimationReset(int value)
{
    for (anim::AnimationSystemInstance* instance : {m_instance1P.get(), m_instance3P.get()})
        if (instance)
            instance->requestReset(value != 0);
}

void AnimatedBundle::setAnimationPose(int value)
{
    for (anim::AnimationSystemInstance* instance : {m_instance1P.get(), m_instance3P.get()})
        if (instance)
            instance->setPose(value);
}

anim::AnimationSystemInstance* AnimatedBundle::getSelectedAnimationInstance()
{
    if (m_selector == 0)
        return m_instance1P.get();
    if (m_selector == 1)
        return m_instance3P.get();
    return nullptr;
}

} // namespace game
