#pragma once
// AnimatedBundleTemplate ("AnimatedBundle"): a bundle with its own skeleton
// and a first-person and a third-person animation system, held from the
// animation system manager by name. It keeps the skeleton's file name so
// its save can be read back.

#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/TemplateSkeletonFile.h"

#include <string>

namespace anim {
class AnimationSystem;
}

namespace game {

constexpr int kClassIdAnimatedBundleTemplate = 38044;

class AnimatedBundleTemplate : public world::BundleTemplate {
public:
    AnimatedBundleTemplate();

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    bool loadSkeleton(const std::string& fileName) { return m_skeleton.load(fileName); }
    anim::Skeleton* getSkeleton() const { return m_skeleton.get(); }
    const std::string& getSkeletonName() const { return m_skeleton.getName(); }

    // A name acquires the system (releasing the one held; a name the manager
    // does not know leaves none); reading gives the held system's name.
    void setAnimationSystem1P(const std::string& name);
    void setAnimationSystem3P(const std::string& name);
    std::string getAnimationSystem1P() const;
    std::string getAnimationSystem3P() const;
    anim::AnimationSystem* getAnimationSystem1PHandle() const { return m_animationSystem1P; }
    anim::AnimationSystem* getAnimationSystem3PHandle() const { return m_animationSystem3P; }

protected:
    ~AnimatedBundleTemplate() override;

private:
    TemplateSkeletonFile m_skeleton;
    anim::AnimationSystem* m_animationSystem1P = nullptr;
    anim::AnimationSystem* m_animationSystem3P = nullptr;
};

// The active template when it is an animated bundle template (or derives
// from one).
AnimatedBundleTemplate* activeAnimatedBundleTemplate();

} // namespace game
