#pragma once
// AnimatedBundle: the object of an animated bundle template. It plays the
// template's first- and third-person animation systems through one instance
// each, hands out the selected one through the animated-object interface
// (IAnimatedObject, 50334), and keeps its own copy of the template's
// skeleton as its pose.

#include "Game/Objects/Base/Bundle.h"

#include <cstdint>
#include <memory>

namespace anim {
class AnimationSystemInstance;
class Skeleton;
} // namespace anim

namespace game {

class AnimatedBundleTemplate;

constexpr int kIdAnimatedObject = 50334;

class IAnimatedObject {
public:
    // A value passed on to both instances: a reset request (the value is the
    // instances' delayed flag: 0 resets at once), and the pose.
    virtual void requestAnimationReset(int value) = 0;
    virtual void setAnimationPose(int value) = 0;
    // 0 selects the first-person instance, 1 the third-person one.
    virtual void selectAnimationInstance(int selector) = 0;
    // The selected instance; null when it has none (or the selector is
    // neither 0 nor 1).
    virtual anim::AnimationSystemInstance* getSelectedAnimationInstance() = 0;

protected:
    ~IAnimatedObject() = default;
};

class AnimatedBundle : public world::Bundle, public IAnimatedObject {
public:
    explicit AnimatedBundle(AnimatedBundleTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;

    void requestAnimationReset(int value) override;
    void setAnimationPose(int value) override;
    void selectAnimationInstance(int selector) override { m_selector = selector; }
    anim::AnimationSystemInstance* getSelectedAnimationInstance() override;

    anim::AnimationSystemInstance* getInstance1P() const { return m_instance1P.get(); }
    anim::AnimationSystemInstance* getInstance3P() const { return m_instance3P.get(); }
    // Null when the template had no skeleton.
    const anim::Skeleton* getPose() const { return m_pose.get(); }

protected:
    ~AnimatedBundle() override;

private:
    std::unique_ptr<anim::AnimationSystemInstance> m_instance1P;
    std::unique_ptr<anim::AnimationSystemInstance> m_instance3P;
    int m_selector = 0;
    std::unique_ptr<anim::Skeleton> m_pose;
};

} // namespace game
