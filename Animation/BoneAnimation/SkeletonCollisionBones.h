#pragma once
// A posed skeleton seen by collision: the segment test against its collision
// capsules, in the form the soldier's collision response asks for. The
// owner keeps the skeleton posed and alive while the view is in use.

#include "Animation/BoneAnimation/Skeleton.h"
#include "Physics/SoldierServices.h"

namespace anim {

class SkeletonCollisionBones final : public physics::ICollisionBones {
public:
    explicit SkeletonCollisionBones(const Skeleton* skeleton = nullptr) : m_skeleton(skeleton) {}

    void setSkeleton(const Skeleton* skeleton) { m_skeleton = skeleton; }
    const Skeleton* getSkeleton() const { return m_skeleton; }

    bool intersectCollisionBones(math::Vec3* point, math::Vec3* normal, int* material, int* bone,
                                 const math::Vec3& from, const math::Vec3& to,
                                 const math::Mat4& objectMatrix) const override
    {
        return m_skeleton &&
               m_skeleton->intersectCollisionBones(point, normal, material, bone, nullptr, from, to, objectMatrix);
    }

private:
    const Skeleton* m_skeleton;
};

} // namespace anim
