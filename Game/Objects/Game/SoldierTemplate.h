#pragma once
// SoldierTemplate ("Soldier"): the template every soldier is made from. It
// names the soldier's two skeletons (first and third person) and their
// animation systems, holds the camera height of each pose, the sprint
// tuning, the man-down camera offsets, how long a ragdoll lies before it
// counts as landed, the number of item slots and a sound filter. It owns the
// loaded skeletons and its holds on the animation systems.

#include "Game/Objects/Base/BundleTemplate.h"

#include <memory>
#include <string>

namespace anim {
class AnimationSystem;
class Skeleton;
} // namespace anim

namespace io {
class ConsoleMethodList;
}

namespace game {

constexpr int kClassIdSoldierTemplate = 38035;
// The soldier-template interface: reached through queryInterface.
constexpr int kIdSoldierTemplate = 50392;
// Soldier poses.
enum SoldierPose : int {
    SPStanding = 0,
    SPCrouching = 1,
    SPLying = 2,
    SPSwimming = 3,
    SPNumberOfPoses = 4,
};

class SoldierTemplate : public world::BundleTemplate {
public:
    // The item slots a soldier may have: the count sizes each soldier's slot
    // table, so a content value is bounded here.
    static constexpr unsigned kMaxInventorySize = 64;

    SoldierTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    void postCreate() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // Skeletons. A load replaces (and frees) the held skeleton; a file that
    // cannot be read leaves none. False when nothing was loaded.
    bool loadSkeleton1P(const std::string& fileName);
    bool loadSkeleton3P(const std::string& fileName);
    anim::Skeleton* getSkeleton1P() const { return m_skeleton1P.get(); }
    anim::Skeleton* getSkeleton3P() const { return m_skeleton3P.get(); }
    const std::string& getSkeleton1PName() const { return m_skeleton1PName; }
    const std::string& getSkeleton3PName() const { return m_skeleton3PName; }
    // The camera offset matrix: the transposed first bone of the first-person
    // skeleton (identity before one was loaded).
    const math::Mat4& getRootTransform1P() const { return m_rootTransform1P; }
    // Hands a collision bone to the third-person skeleton; nothing without
    // one.
    void setSkeletonCollisionBone(const std::string& bone, int material, const math::Vec3& offset, float radius,
                                  float length);

    // Animation systems: a name acquires the system from the animation
    // system manager (releasing the one held); the name of the held one, or
    // empty.
    void setAnimationSystem1P(const std::string& name);
    void setAnimationSystem3P(const std::string& name);
    std::string getAnimationSystem1P() const;
    std::string getAnimationSystem3P() const;
    anim::AnimationSystem* getAnimationSystem1PHandle() const { return m_animationSystem1P; }
    anim::AnimationSystem* getAnimationSystem3PHandle() const { return m_animationSystem3P; }

    // Only the height is kept; false (nothing stored) for a pose outside
    // 0..3.
    bool setPoseCameraPosition(int pose, const math::Vec3& position);
    // The camera position of a pose; the origin for a pose outside 0..3.
    math::Vec3 getPoseCameraPosition(int pose) const;

    unsigned getInventorySize() const { return m_inventorySize; }
    // False (the old size kept) above kMaxInventorySize.
    bool setInventorySize(unsigned size);

    float getSprintLimit() const { return m_sprintLimit; }
    // Clamped into 0..1.
    void setSprintLimit(float value);

    float m_manDownCameraOffsetInDof = 0.06f;
    float m_manDownCameraOffsetInUp = 0.05f;
    float m_sprintRecoverTime = 30.0f;
    float m_sprintDissipationTime = 20.0f;
    float m_sprintLossAtJump = 0.0f;
    float m_ragdollLandedDelay = 4.0f;
    std::string m_soundFilter;
    // Settings no command fills; the soldier's parts read them.
    bool m_extraFlag = true;
    float m_extraScale = 1.0f;
    math::Vec3 m_extraOffset;
    math::Vec3 m_cameraOffset{0.0f, 0.7f, 0.0f};
    int m_extraIndex = -1;
    float m_extraDelay = 0.3f;

protected:
    ~SoldierTemplate() override;

private:
    math::Vec3 m_poseCameraPositions[SPNumberOfPoses];
    unsigned m_inventorySize = 6;
    float m_sprintLimit = 0.2f;
    std::unique_ptr<anim::Skeleton> m_skeleton1P;
    std::unique_ptr<anim::Skeleton> m_skeleton3P;
    std::string m_skeleton1PName;
    std::string m_skeleton3PName;
    anim::AnimationSystem* m_animationSystem1P = nullptr;
    anim::AnimationSystem* m_animationSystem3P = nullptr;
    math::Mat4 m_rootTransform1P;
};

// The active template when it is a soldier template, else null.
SoldierTemplate* activeSoldierTemplate();

// Appends the soldier template's 15 property commands, in their order, to
// the list (under ObjectTemplate, access mask 2, category 0).
void addSoldierTemplateCommands(io::ConsoleMethodList& list);

} // namespace game
