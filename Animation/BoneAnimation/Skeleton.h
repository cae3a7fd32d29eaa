#pragma once
// The bone hierarchy of an animated object: the bone table read from a
// skeleton file, the local pose that animations blend into, the absolute
// (object or world space) bone transforms, two-bone IK targets, per-bone
// override rotations and the collision capsules fixed to bones.
//
// Transforms are row-vector matrices: an absolute transform is
// local * parentAbsolute, a root's is local * rootMatrix.

#include "Core/Math/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace io {
class IStream;
}

namespace anim {

class BoneAnimation;

struct BoneTransform {
    math::Mat4 local;
    std::unique_ptr<math::Mat4> override; // an owner's override rotation, null when none
    std::uint8_t ikTarget = 255;          // index into the IK targets, 255 when none
    std::uint8_t enabled = 1;             // 0: left out of the next pose computation
};

struct BoneInfo {
    std::int32_t index = -1;
    std::int16_t nameIndex = -1; // in the bone name table
    std::int16_t parent = -1;    // -1 for a root; always below the bone's own index
    std::int32_t depth = 0;      // number of ancestors
    // The collision capsule, when the bone is a collision bone.
    math::Vec3 collisionOffset;
    float collisionLength = 1.0f; // its sign chooses the capsule's direction
    float collisionRadius = -1.0f;
    std::int32_t collisionMaterial = 0;
};

struct IKTarget {
    math::Vec3 pole;    // the bend direction hint
    math::Mat4 target;  // the world transform the chain's end bone takes
    std::int32_t bone = -1;    // the last bone of the two-bone chain
    std::int32_t endBone = -1; // bone or bone + 1
};

// One animation sample requested for the next pose computation.
struct AnimationContribution {
    float weight = 0.0f; // in (0, 1]
    BoneAnimation* animationA = nullptr;
    float timeA = 0.0f;
    float blend = 0.0f; // A to B
    float factor = 1.0f;
    BoneAnimation* animationB = nullptr; // null for a single animation
    float timeB = 0.0f;
};

class Skeleton {
public:
    static constexpr std::uint32_t kFileVersion = 2;
    static constexpr int kMaxBones = 256;
    static constexpr int kMaxNameLength = 256;
    static constexpr int kMaxIKTargets = 127;
    static constexpr int kMaxContributionsPerBone = 10;

    Skeleton();
    // Reads a skeleton file, from the stream when one is given (from its
    // position on; it is left after the skeleton), else through the file
    // manager. ok is true only when the whole skeleton was read; a file that
    // is missing, of another version or damaged leaves the skeleton empty,
    // with a log line naming it.
    Skeleton(const std::string& fileName, bool& ok, io::IStream* stream = nullptr);
    ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    // Copies the pose and shares the bone table of a template's skeleton.
    Skeleton& operator=(const Skeleton& other);

    // Applies the pending animation contributions, then computes the
    // absolutes. rootMatrix may be null; maxDepth -1 poses every bone.
    void computeBoneTransforms(const math::Mat4* rootMatrix, int maxDepth);
    // Poses only the listed bones and their ancestors.
    void updateSelectedBones(const math::Mat4* rootMatrix, const std::vector<int>& boneList);

    // False (and one report for the skeleton) for a chain that cannot be
    // solved: a bone below 3, an end bone other than bone or bone + 1, a
    // bone outside the skeleton, or no room for another target.
    bool setIKTarget(int bone, int endBone, const math::Vec3& pole, const math::Mat4& target);
    void clearIKTargets();
    void setLocalsFromAbsolutes(const math::Mat4& rootInverse);
    void clearBoneOverrides();
    // Gives a bone an override rotation (allocated on first use).
    void setBoneOverride(int bone, const math::Mat4& rotation);
    int findBone(std::int16_t nameIndex) const;

    // Animation requests (blending): ignored for a weight of 0 or less; a
    // weight above 1 counts as 1.
    void addAnimation(BoneAnimation* animation, float time, float weight, float factor);
    void addBlendedAnimations(BoneAnimation* animationA, BoneAnimation* animationB, float timeA, float timeB,
                              float blend, float weight, float factor);

    // Collision bones.
    void setCollisionBone(const std::string& boneName, int material, const math::Vec3& offset, float radius,
                          float length);
    void getCollisionBoneTransform(math::Mat4& out, const math::Mat4& objectMatrix, int bone) const;
    // The segment from..to against the collision capsules in the order they
    // were defined; the first capsule hit answers. Every output may be null.
    bool intersectCollisionBones(math::Vec3* outPoint, math::Vec3* outNormal, int* outMaterial, int* outBone,
                                 float* outAngle, const math::Vec3& from, const math::Vec3& to,
                                 const math::Mat4& objectMatrix) const;

    int getBoneCount() const { return m_boneCount; }
    float getWeight() const { return m_weight; }
    void setWeight(float weight) { m_weight = weight; }
    bool ownsInfos() const { return m_ownsInfos; }
    const BoneInfo& getBoneInfo(int bone) const { return (*m_infos)[static_cast<std::size_t>(bone)]; }
    const BoneTransform& getBone(int bone) const { return m_bones[static_cast<std::size_t>(bone)]; }
    const math::Mat4& getLocal(int bone) const { return m_bones[static_cast<std::size_t>(bone)].local; }
    void setLocal(int bone, const math::Mat4& local) { m_bones[static_cast<std::size_t>(bone)].local = local; }
    const math::Mat4& getAbsolute(int bone) const { return m_absolutes[static_cast<std::size_t>(bone)]; }
    void setAbsolute(int bone, const math::Mat4& absolute) { m_absolutes[static_cast<std::size_t>(bone)] = absolute; }
    const std::vector<IKTarget>& getIKTargets() const { return m_ikTargets; }
    const std::vector<int>& getCollisionBones() const { return m_collisionBones; }
    const std::vector<AnimationContribution>& getContributions() const { return m_contributions; }

private:
    bool read(const std::string& fileName, const std::uint8_t* data, std::size_t size, std::size_t& used);
    void applyContributions();
    void sampleMotherBone(int bone, BoneAnimation& animation, float time, math::Quat& rotation,
                          math::Vec3& position);
    void computeAbsolute(int bone, const math::Mat4* rootMatrix);
    // Solves the IK chain ending at bone; false when it cannot be solved.
    bool solveChain(const IKTarget& target);
    void reportIK(const char* what);

    float m_weight = 1.0f;
    std::vector<BoneTransform> m_bones;
    std::shared_ptr<std::vector<BoneInfo>> m_infos;
    bool m_ownsInfos = false;
    std::vector<math::Mat4> m_absolutes;
    int m_boneCount = 0;
    std::vector<IKTarget> m_ikTargets;
    std::vector<int> m_collisionBones;
    std::vector<AnimationContribution> m_contributions;
    bool m_ikReported = false;
};

} // namespace anim
