// The skeleton write-back of a ragdoll: after an update the owner's bone
// transforms are rebuilt from the particles along the definition's bone
// links; locked bones are carried by their parents. Translations are
// relative to the middle particle, rotations in world axes.

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"

#include <cstdlib>

namespace anim {

using math::Mat4;
using math::Vec3;

namespace {

// Takes its argument by value, so the caller's vector keeps its length.
Vec3 normalized(Vec3 v)
{
    v.normalize();
    return v;
}

// local(bone) placed under its parent's current absolute transform.
Mat4 underParent(const Skeleton& skeleton, int bone)
{
    // The result is only as fresh as the parent's absolute transform, so the parent has to be
    // written before its children.
    const int parent = skeleton.getBoneInfo(bone).parent;
    if (parent < 0)
        return skeleton.getLocal(bone);
    Mat4 out;
    out.multiplyAffine(skeleton.getLocal(bone), skeleton.getAbsolute(parent));
    return out;
}

} // namespace

// Reports only the first skipped link of a ragdoll, since a bad link would otherwise log at every
// update.
void RagDoll::reportLink(const RagDollBoneLink& link, const char* why)
{
    if (m_linkReported)
        return;
    m_linkReported = true;
    QV_LOG << "ragdoll bone link {" << link.bone << ", " << link.from << ", " << link.to << "} skipped: " << why;
}

// Goes through the links in definition order. Each link yields an axis from its two reference
// bones, a side vector chosen by bone number and a translation, and these become the bone's
// absolute matrix. The order of the links matters, because some values carry over from one link to
// the next.
void RagDoll::updateSkeleton()
{
    const int mid = checkedMidParticle();
    if (mid < 0 || !m_skeleton)
        return;
    Skeleton& skeleton = *m_skeleton;
    const int boneCount = skeleton.getBoneCount();
    const Vec3 midPosition = m_particles[static_cast<std::size_t>(mid)].position;
    // A bone without a particle gives the zero vector, which is the middle particle's own place.
    auto relative = [&](int bone) {
        const int index = particleOfBone(bone);
        return index >= 0 ? m_particles[static_cast<std::size_t>(index)].position - midPosition : Vec3();
    };
    auto inSkeleton = [&](int bone) { return bone >= 0 && bone < boneCount; };

    const Vec3 forward = getBodyForward();
    const Vec3 hip = getHipAxis();
    // Set by the links of bones 1 and 6 and reused by the other bones of the same leg, so those
    // two links must come before the rest of their legs.
    Vec3 legNormal(1, 0, 0);
    // A bone number that matches none of the cases below keeps the side of the link before it.
    Vec3 side(1, 0, 0);

    for (const RagDollBoneLink& link : m_definition.boneLinks) {
        const int bone = link.bone;
        const int b = std::abs(link.bone), f = std::abs(link.from), t = std::abs(link.to);
        if (!inSkeleton(bone)) {
            reportLink(link, "its bone is not in the skeleton");
            continue;
        }
        const bool hasB = particleOfBone(b) >= 0, hasF = particleOfBone(f) >= 0, hasT = particleOfBone(t) >= 0;
        // The sign of from and to is a flag: a negative number still names its bone for the
        // direction, but the bone then keeps its present translation.
        const bool forward0 = link.from >= 0 && link.to >= 0;
        // Starting from the current matrix means that whatever the link does not replace stays as
        // it was.
        Mat4 m = skeleton.getAbsolute(bone);
        Vec3 translation = m.getTranslation();
        Vec3 axis;
        if (!hasB) {
            if ((!hasF && !inSkeleton(f)) || (!hasT && !inSkeleton(t))) {
                reportLink(link, "a reference bone has no particle and is not in the skeleton");
                continue;
            }
            const Vec3 start = hasF ? relative(f) : skeleton.getAbsolute(f).getTranslation();
            const Vec3 end = hasT ? relative(t) : skeleton.getAbsolute(t).getTranslation();
            axis = normalized(end - start);
            // The bone is put at its defined distance from the start bone: with start (0, 0, 0),
            // end (0, 2, 0) and distance 0.5 it lands on (0, 0.5, 0).
            if (forward0)
                translation = start + axis * m_definition.boneDistance(f, b);
        } else {
            if (!hasF || !hasT) {
                reportLink(link, "a reference bone has no particle");
                continue;
            }
            if (forward0)
                translation = relative(b);
            axis = normalized(relative(t) - relative(f));
            // The normal of the plane through particles 1, 2 and 4, or 6, 7 and 9 for the other
            // leg.
            if (bone == 1 || bone == 6)
                legNormal = normalized(Vec3::cross(relative(bone + 3) - translation, relative(bone + 1) - translation));
        }
        if ((bone >= 1 && bone <= 4) || (bone >= 6 && bone <= 9)) {
            side = legNormal;
        } else if (bone == 0 || bone == 11 || bone == 12 || bone == 13 || bone == 45 || bone == 46 || bone == 47) {
            side = -hip;
        } else if (bone == 30) {
            side = forward;
        } else if (bone == 14) {
            side = -forward;
        } else if (bone >= 31 && bone <= 34) {
            // The normal comes from three particles of the group, and its cross product with the
            // axis gives a side at right angles to both.
            const Vec3 w = normalized(Vec3::cross(relative(34) - relative(31), relative(32) - relative(31)));
            side = Vec3::cross(w, axis);
        } else if (bone >= 15 && bone <= 19) {
            const Vec3 w = normalized(Vec3::cross(relative(19) - relative(15), relative(16) - relative(15)));
            side = Vec3::cross(w, axis);
        }
        Vec3 x = side, y = axis, z;
        // When no basis can be made, for example from a zero axis, the three rows are left alone
        // and the bone keeps its old rotation.
        if (z.makeOrthonormalBasis(x, y) == 0) {
            m.setRow(0, x);
            m.setRow(1, y);
            m.setRow(2, z);
        }
        // Equal references give no direction, so the rotation comes from the reference bone's
        // local transform under its parent. The translation found above still applies.
        if (link.from == link.to) {
            if (!inSkeleton(link.from)) {
                reportLink(link, "its reference bone is not in the skeleton");
                continue;
            }
            const Mat4 rest = underParent(skeleton, link.from);
            for (int row = 0; row < 3; ++row)
                m.setRow(row, rest.getRow(row));
        }
        m.setTranslation(translation);
        skeleton.setAbsolute(bone, m);
    }

    // Locked bones follow their parents; a locked root keeps its transform.
    for (int j = 0; j < boneCount && j < RagDollDefinition::kMaxBones; ++j) {
        // Ascending order lets a chain of locked bones follow in one pass, since a loaded skeleton
        // has each parent at a lower index than its child.
        if (m_definition.lockedBones.test(static_cast<std::size_t>(j)) && skeleton.getBoneInfo(j).parent >= 0)
            skeleton.setAbsolute(j, underParent(skeleton, j));
    }
}

} // namespace anim
