/*
 * Checks how a skeleton mixes sampled animation poses into the local matrices of its bones. The
 * fixture loads five animations; each test queues some of them on a fresh chain skeleton, poses
 * it, and compares the result with rotations mixed by the fixture's own helpers. Posing uses up
 * the queue, so contributions have to be added again before the next pose. Samples are taken at
 * time 0, which leaves weights and order to decide the outcome.
 */
#include "AnimationFixtures.h"
#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using anim::BoneAnimation;
using anim::Skeleton;
using anim::test::animationFixtures;
using math::Mat4;
using math::Quat;
using math::Vec3;
using anim::test::expectSame;
using anim::test::sameRotation;

namespace {

class Blending : public ::testing::Test {
protected:
    void SetUp() override
    {
        animationFixtures();
        const std::pair<const char*, BoneAnimation*> files[] = {
            {"turn-a.baf", &a}, {"turn-b.baf", &b}, {"turn-c.baf", &c}, {"turns.baf", &turns}, {"beyond.baf", &beyond}};
        // A fatal failure in SetUp keeps the test body from running on animations that did not
        // load.
        for (const auto& [name, animation] : files)
            ASSERT_TRUE(animation->load(animationFixtures() + name)) << name;
    }
    // Every call loads a new skeleton, because posing overwrites the locals and a partial weight
    // fades from whatever they hold. The check is EXPECT since ASSERT cannot be used in a function
    // that returns a value.
    std::unique_ptr<Skeleton> chain()
    {
        bool ok = false;
        auto s = std::make_unique<Skeleton>(animationFixtures() + "chain.skeleton", ok);
        EXPECT_TRUE(ok);
        return s;
    }
    // Only the rotation is returned. The expected matrices state their translation separately,
    // through the second argument of matrix().
    static Quat sampled(BoneAnimation& animation, int bone)
    {
        Quat q;
        Vec3 p;
        animation.sample(bone, 0.0f, q, p, 1.0f);
        return q;
    }
    static Mat4 matrix(const Quat& q, const Vec3& translation = Vec3())
    {
        Mat4 m;
        q.toMatrix(m);
        m.setTranslation(translation);
        return m;
    }
    static Quat slerp(const Quat& from, const Quat& to, float t)
    {
        Quat q;
        q.slerp(from, to, t);
        return q;
    }

    // Declared before the animations, so it is built before them and destroyed after them.
    iotest::ManagerFixture files;
    BoneAnimation a, b, c, turns, beyond;
};

TEST_F(Blending, WeightRules)
{
    auto s = chain();
    const Mat4 before = s->getLocal(1);
    s->addAnimation(&a, 0.0f, 0.0f, 1.0f);
    s->addAnimation(&a, 0.0f, -1.0f, 1.0f);
    s->addAnimation(nullptr, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(s->getContributions().empty()) << "no weight, no contribution";
    s->computeBoneTransforms(nullptr, -1);
    expectSame(s->getLocal(1), before, "untouched");

    // A full weight drops what the bone collected before it.
    s->addAnimation(&b, 0.0f, 0.5f, 1.0f);
    // The weight of 1.5 is cut to 1. Both requests stay queued, and b is discarded only when the
    // bone is posed.
    s->addAnimation(&a, 0.0f, 1.5f, 1.0f);
    ASSERT_EQ(s->getContributions().size(), 2u);
    EXPECT_EQ(s->getContributions()[1].weight, 1.0f);
    s->computeBoneTransforms(nullptr, -1);
    EXPECT_TRUE(s->getContributions().empty());
    expectSame(s->getLocal(1), matrix(sampled(a, 1)), "full weight");
    // The saved matrix came from bone 1 but fits bone 2 as well, since each bone of the chain sits
    // one step above its parent without a turn.
    expectSame(s->getLocal(2), before, "a bone without a track keeps its pose");

    // Two halves: the first is taken whole, the second moves halfway to its own.
    s->addAnimation(&a, 0.0f, 0.5f, 1.0f);
    s->addAnimation(&c, 0.0f, 0.5f, 1.0f);
    s->computeBoneTransforms(nullptr, -1);
    expectSame(s->getLocal(1), matrix(slerp(sampled(a, 1), sampled(c, 1), 0.5f)), "two halves");

    // An eleventh request for one bone pushes out the first.
    s->addAnimation(&b, 0.0f, 0.5f, 1.0f);
    for (int i = 0; i < 10; ++i)
        s->addAnimation(&a, 0.0f, 0.5f, 1.0f);
    s->computeBoneTransforms(nullptr, -1);
    expectSame(s->getLocal(1), matrix(sampled(a, 1)), "ten of one animation");
}

TEST_F(Blending, FadeFromThePreviousPose)
{
    auto s = chain();
    // The skeleton's weight fades between the old local pose and the finished blend. The sample
    // has no translation, so the height goes from 1 to 0.5.
    s->setWeight(0.5f);
    s->addAnimation(&a, 0.0f, 1.0f, 1.0f);
    s->computeBoneTransforms(nullptr, -1);
    // Halfway from the file's pose (no turn, one step up) to the sample.
    expectSame(s->getLocal(1), matrix(slerp(Quat(), sampled(a, 1), 0.5f), Vec3(0, 0.5f, 0)), "weight 0.5");

    // The factors multiply into the skeleton's weight.
    auto t = chain();
    // The weight becomes 1 x 0.5 x 0.5 = 0.25, so the height drops only from 1 to 0.75. The mix of
    // a and c itself is not affected by the factors.
    t->addAnimation(&a, 0.0f, 1.0f, 0.5f);
    t->addAnimation(&c, 0.0f, 0.5f, 0.5f);
    t->computeBoneTransforms(nullptr, -1);
    const Quat mixed = slerp(sampled(a, 1), sampled(c, 1), 0.5f);
    expectSame(t->getLocal(1), matrix(slerp(Quat(), mixed, 0.25f), Vec3(0, 0.75f, 0)), "factors 0.5 x 0.5");
}

TEST_F(Blending, BlendedPairsAndTracksBeyondTheSkeleton)
{
    auto s = chain();
    // The pair counts as one contribution: first a quarter of the way from a to c, then halfway on
    // to the third animation. Its track for bone 200 has no bone in the chain and must be passed
    // over.
    s->addBlendedAnimations(&a, &c, 0.0f, 0.0f, 0.25f, 1.0f, 1.0f);
    s->addAnimation(&beyond, 0.0f, 0.5f, 1.0f); // also animates bone 200
    s->computeBoneTransforms(nullptr, -1);
    const Quat pair = slerp(sampled(a, 1), sampled(c, 1), 0.25f);
    expectSame(s->getLocal(1), matrix(slerp(pair, sampled(beyond, 1), 0.5f)), "blended pair");

    // A disabled bone keeps its local pose.
    auto t = chain();
    const Mat4 before = t->getLocal(1);
    t->addAnimation(&a, 0.0f, 1.0f, 1.0f);
    // Only bone 0 is selected, so bone 1 ignores its queued animation even at full weight.
    t->updateSelectedBones(nullptr, {0});
    expectSame(t->getLocal(1), before, "disabled bone");
}

TEST_F(Blending, MotherBoneTakesTheAnimationsObjectSpaceOrientation)
{
    // Where the whole animation puts bone 5 in object space.
    auto whole = chain();
    whole->addAnimation(&turns, 0.0f, 1.0f, 1.0f);
    whole->computeBoneTransforms(nullptr, -1);
    // Guards the comparison further down: if bone 5 were not turned at all, matching its
    // orientation would prove little.
    ASSERT_FALSE(sameRotation(whole->getAbsolute(5), Mat4::identity()));

    // Rooted at bone 5: bones 0 to 4 keep the skeleton's pose, bone 5 still
    // gets that orientation.
    turns.setMotherBone(5);
    auto rooted = chain();
    std::vector<Mat4> locals;
    for (int bone = 0; bone < 5; ++bone) {
        Mat4 local;
        // The ancestors get turns that the animation does not have. Copying the animation's local
        // to bone 5 would then give a wrong orientation; its local has to be worked out against
        // the parent's actual pose.
        local.setRotationX(15.0f * static_cast<float>(bone));
        local.rotateZ(10.0f);
        local.setTranslation(rooted->getLocal(bone).getTranslation());
        rooted->setLocal(bone, local);
        locals.push_back(local);
    }
    rooted->addAnimation(&turns, 0.0f, 1.0f, 1.0f);
    rooted->computeBoneTransforms(nullptr, -1);
    for (int bone = 0; bone < 5; ++bone)
        expectSame(rooted->getLocal(bone), locals[static_cast<std::size_t>(bone)], "bone " + std::to_string(bone));
    // Only the rotation is compared, because bone 5's position still follows from the differently
    // posed ancestors.
    EXPECT_TRUE(sameRotation(rooted->getAbsolute(5), whole->getAbsolute(5), 1e-4f));
    expectSame(rooted->getLocal(6), whole->getLocal(6), "bone 6 blends as usual");
    turns.setMotherBone(-1);
}

} // namespace
