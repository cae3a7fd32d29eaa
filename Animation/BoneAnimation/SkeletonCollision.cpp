// Skeleton collision bones: capsules fixed to bones, each with a material,
// against which shots and other line tests are made.

#include "Animation/BoneAnimation/BoneNameTable.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Physics/GeometricQueries.h"

#include <cmath>

namespace anim {

namespace {

constexpr float kDegreesToRadians = 0.0174533f;
constexpr float kRadiansToDegrees = 57.2958f;

} // namespace

// Does nothing for an unknown name, a bone this skeleton lacks or a root bone. The capsule's shape
// goes into the bone table, which can be shared with other skeletons, while the list of collision
// bones belongs to this one.
void Skeleton::setCollisionBone(const std::string& boneName, int material, const math::Vec3& offset, float radius,
                                float length)
{
    const std::int16_t nameIndex = findBoneNameIndex(boneName);
    if (nameIndex < 0)
        return;
    const int bone = findBone(nameIndex);
    if (bone < 0)
        return;
    BoneInfo& info = (*m_infos)[static_cast<std::size_t>(bone)];
    if (info.parent < 0)
        return;
    info.collisionOffset = offset;
    info.collisionLength = length;
    info.collisionRadius = radius;
    info.collisionMaterial = material;
    m_collisionBones.push_back(bone);
}

// Reads the stored absolutes, so the pose must be computed first. An index outside the skeleton
// uses a default BoneInfo and is placed by objectMatrix alone.
void Skeleton::getCollisionBoneTransform(math::Mat4& out, const math::Mat4& objectMatrix, int bone) const
{
    const bool inside = bone >= 0 && bone < m_boneCount;
    const BoneInfo fallback;
    const BoneInfo& info = inside ? (*m_infos)[static_cast<std::size_t>(bone)] : fallback;
    const math::Vec3& offset = info.collisionOffset;
    const float length = info.collisionLength;

    math::Mat4 capsule;
    // The sign of z is chosen to suit the quarter turn below, so that offset z ends up along the
    // bone's positive y either way. Offset (1, 2, 3) lands at (1, 3, 2) for a length of 0 or more
    // and at (1, 3, -2) for a negative one.
    capsule.setTranslation(math::Vec3(offset.x, offset.y, length < 0.0f ? offset.z : -offset.z));
    const float angle = (length >= 0.0f ? 90.0f : -90.0f) * kDegreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    math::Mat4 rotation;
    rotation.setRow(1, math::Vec3(0.0f, c, s));
    rotation.setRow(2, math::Vec3(0.0f, -s, c));
    capsule.multiplyAffine(capsule, rotation);
    if (inside)
        capsule.multiplyAffine(capsule, m_absolutes[static_cast<std::size_t>(bone)]);
    out.multiplyAffine(capsule, objectMatrix);
}

// Outputs are written only on a hit; when false is returned they keep their old values.
bool Skeleton::intersectCollisionBones(math::Vec3* outPoint, math::Vec3* outNormal, int* outMaterial, int* outBone,
                                       float* outAngle, const math::Vec3& from, const math::Vec3& to,
                                       const math::Mat4& objectMatrix) const
{
    for (const int bone : m_collisionBones) {
        if (bone < 0 || bone >= m_boneCount)
            continue;
        const BoneInfo& info = (*m_infos)[static_cast<std::size_t>(bone)];
        math::Mat4 capsule;
        getCollisionBoneTransform(capsule, objectMatrix, bone);
        const math::Vec3 start = capsule.getTranslation();
        // The sign of the length already went into the direction of row 2, so only its size is
        // used here.
        const math::Vec3 axis = capsule.getRow(2) * std::fabs(info.collisionLength);
        float t[2];
        math::Vec3 points[2];
        // When there are two crossings, the one with the smaller t is used.
        const int hits = physics::segmentCapsule(from, to - from, start, axis, info.collisionRadius, t, points);
        if (hits == 0)
            continue;
        // The first capsule defined that is hit answers, not the nearest.
        const math::Vec3 hit = hits == 2 && t[0] >= t[1] ? points[1] : points[0];
        const math::Vec3 d = hit - start;
        const math::Vec3 row0 = capsule.getRow(0);
        const math::Vec3 row1 = capsule.getRow(1);
        // Leaves out the part of d along the capsule's axis, so the normal points straight out
        // from the axis, on the end caps too. A hit practically on the axis has no such direction
        // and gets (0, 1, 0).
        math::Vec3 normal = row0 * math::Vec3::dot(d, row0) + row1 * math::Vec3::dot(d, row1);
        if (normal.lengthSquared() > 0.00001f)
            normal.normalize();
        else
            normal = math::Vec3(0.0f, 1.0f, 0.0f);
        // The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN.
        float angle = std::acos(math::clampFloat(math::Vec3::dot(row0, normal), -1.0f, 1.0f)) * kRadiansToDegrees;
        // Extends the 0 to 180 range of acos to a full turn: a normal along row 0 gives 0, one
        // against row 1 gives 90 and one along row 1 gives 270.
        if (math::Vec3::dot(row1, normal) > 0.0f)
            angle = 360.0f - angle;
        if (outPoint)
            *outPoint = hit;
        if (outNormal)
            *outNormal = normal;
        if (outAngle)
            *outAngle = angle;
        if (outMaterial)
            *outMaterial = info.collisionMaterial;
        if (outBone)
            *outBone = bone;
        return true;
    }
    return false;
}

} // namespace anim
