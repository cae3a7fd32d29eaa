// Skeleton animation blending: the animation requests a skeleton collects
// during a frame, spread over the bones each animation animates and blended
// into the local transforms at the start of the next pose computation.

#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/Skeleton.h"

#include <cmath>

namespace anim {

namespace {

// The requests of each bone while one skeleton applies its contributions;
// shared by every skeleton.
struct BoneContributions {
    // Kept in request order, oldest first, because each entry is blended over the result of those
    // before it.
    AnimationContribution entries[Skeleton::kMaxContributionsPerBone];
    int count = 0;
};

// Scratch space common to all skeletons, so one applyContributions must finish before another
// begins.
BoneContributions g_boneContributions[Skeleton::kMaxBones];

// Hamilton product: b is applied first, then a.
math::Quat product(const math::Quat& a, const math::Quat& b)
{
    return math::Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The conjugate divided by the squared length, so q need not have unit length. A near-zero
// quaternion gives all zeros instead of a division by zero.
math::Quat inverse(const math::Quat& q)
{
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (squared <= math::kEpsilon)
        return math::Quat(0.0f, 0.0f, 0.0f, 0.0f);
    return math::Quat(-q.x / squared, -q.y / squared, -q.z / squared, q.w / squared);
}

float clampWeight(float weight)
{
    return weight > 1.0f ? 1.0f : weight;
}

} // namespace

void Skeleton::addAnimation(BoneAnimation* animation, float time, float weight, float factor)
{
    // The negated comparison turns away a NaN weight as well.
    if (!animation || !(weight > 0.0f))
        return;
    AnimationContribution c;
    c.weight = clampWeight(weight);
    c.animationA = animation;
    c.timeA = time;
    c.factor = factor;
    m_contributions.push_back(c);
}

void Skeleton::addBlendedAnimations(BoneAnimation* animationA, BoneAnimation* animationB, float timeA, float timeB,
                                    float blend, float weight, float factor)
{
    // Only animationA is required; with a null animationB the request is applied as a single
    // animation and blend is not used.
    if (!animationA || !(weight > 0.0f))
        return;
    AnimationContribution c;
    c.weight = clampWeight(weight);
    c.animationA = animationA;
    c.animationB = animationB;
    c.timeA = timeA;
    c.timeB = timeB;
    c.blend = blend;
    c.factor = factor;
    m_contributions.push_back(c);
}

void Skeleton::applyContributions()
{
    if (m_contributions.empty())
        return;
    const int bones = m_boneCount < kMaxBones ? m_boneCount : kMaxBones;
    for (int i = 0; i < bones; ++i)
        g_boneContributions[i].count = 0;

    for (const AnimationContribution& c : m_contributions) {
        const BoneAnimation* a = c.animationA;
        const int mother = a->getMotherBone();
        // The tracks of animationA alone decide which bones a request reaches; animationB is
        // sampled just for those.
        for (int t = 0; t < a->getTrackCount(); ++t) {
            const int bone = a->getTrackBone(t);
            // With a mother bone above 0, tracks of lower-numbered bones are dropped. A parent's
            // index is below its child's, so this leaves out all ancestors of the mother bone.
            if (bone >= bones || (mother > 0 && bone < mother))
                continue;
            BoneContributions& slot = g_boneContributions[bone];
            // A full weight would overwrite whatever was blended before it, so the earlier entries
            // go, and their factors with them.
            if (c.weight >= 1.0f)
                slot.count = 0;
            // A full slot loses its oldest request: the eleventh moves entries 1 to 9 down to 0 to
            // 8 and takes place 9.
            if (slot.count == kMaxContributionsPerBone) {
                for (int k = 1; k < kMaxContributionsPerBone; ++k)
                    slot.entries[k - 1] = slot.entries[k];
                --slot.count;
            }
            slot.entries[slot.count++] = c;
        }
    }
    m_contributions.clear();

    // Ascending order matters: a bone's ancestors already have their new locals when
    // sampleMotherBone reads them.
    for (int i = 0; i < bones; ++i) {
        BoneContributions& slot = g_boneContributions[i];
        BoneTransform& transform = m_bones[static_cast<std::size_t>(i)];
        if (!transform.enabled || slot.count == 0)
            continue;
        math::Quat rotation;
        math::Vec3 position;
        // The skeleton's weight times the factor of each request in the slot: weight 0.5 with
        // factors 0.8 and 1 gives 0.4, the share of the new pose in the final mix.
        float factor = m_weight;
        for (int k = 0; k < slot.count; ++k) {
            const AnimationContribution& c = slot.entries[k];
            factor *= c.factor;
            math::Quat q;
            math::Vec3 p;
            if (c.animationB) {
                math::Quat qa, qb;
                math::Vec3 pa, pb;
                c.animationA->sample(i, c.timeA, qa, pa, c.weight);
                c.animationB->sample(i, c.timeB, qb, pb, c.weight);
                q.slerp(qa, qb, c.blend);
                p = pa + (pb - pa) * c.blend;
            } else if (i == c.animationA->getMotherBone()) {
                sampleMotherBone(i, *c.animationA, c.timeA, q, p);
            } else {
                c.animationA->sample(i, c.timeA, q, p, c.weight);
            }
            // The first entry is taken whole whatever its weight, as there is nothing to blend it
            // with. Later ones pull the result towards themselves: position 0, then 8 at weight
            // 0.25, gives 2.
            if (k > 0 && c.weight < 1.0f) {
                rotation.slerp(rotation, q, c.weight);
                position = position + (p - position) * c.weight;
            } else {
                rotation = q;
                position = p;
            }
        }
        math::Mat4& local = transform.local;
        if (factor < 1.0f) {
            // Blend from the pose the previous frame left.
            math::Quat current;
            current.fromMatrix(local);
            for (float* component : {&current.x, &current.y, &current.z, &current.w})
                if (std::fabs(*component) < 0.001f)
                    *component = 0.0f;
            // Read before toMatrix writes to the same matrix. With factor 0.25, an old coordinate
            // of 4 and a new one of 8 end at 5.
            const math::Vec3 translation = local.getTranslation();
            rotation.slerp(current, rotation, factor);
            position = translation + (position - translation) * factor;
        }
        rotation.toMatrix(local);
        local.setTranslation(position);
    }
    for (int i = 0; i < bones; ++i)
        g_boneContributions[i].count = 0;
}

void Skeleton::sampleMotherBone(int bone, BoneAnimation& animation, float time, math::Quat& rotation,
                                math::Vec3& position)
{
    // The bone's orientation in object space as the animation has it, turned
    // into a local rotation under the ancestors' present pose.
    math::Quat accumulated;
    math::Mat4 ancestors;
    // Walks from the bone up to its root, gathering the animation's rotations in one product and
    // the ancestors' current locals in the other. Only the bone's own position is kept, so it
    // stays relative to the parent.
    for (int b = bone; b >= 0; b = (*m_infos)[static_cast<std::size_t>(b)].parent) {
        math::Quat q;
        math::Vec3 p;
        animation.sample(b, time, q, p, 1.0f);
        accumulated = product(accumulated, q);
        if (b == bone)
            position = p;
        else
            ancestors.multiplyRotation(ancestors, m_bones[static_cast<std::size_t>(b)].local);
    }
    math::Quat ancestorRotation;
    ancestorRotation.fromMatrix(ancestors);
    // Taking the ancestors' present rotation back out leaves a local one. If the ancestors already
    // stand as the animation has them, the two cancel and the bone's own sampled rotation remains.
    rotation = product(accumulated, inverse(ancestorRotation));
}

} // namespace anim
