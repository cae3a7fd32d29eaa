#include "AnimationFixtures.h"
#include "FileTestSupport.h"
#include "RagDollFixtures.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/Skeleton.h"

#include <gtest/gtest.h>

#include <memory>

using namespace anim;
using anim::test::expectVecNear;
using math::Vec3;

namespace {

// Owner and definition use the 256-bone chain: bone i stands at y = 0.01 i,
// so every neighbour is 0.01 m from the next.
struct SkeletonLink : ::testing::Test {
    iotest::ManagerFixture files;
    std::unique_ptr<Skeleton> owner;
    RagDollDefinition definition;
    std::unique_ptr<RagDoll> ragdoll;

    static std::unique_ptr<Skeleton> chain()
    {
        bool ok = false;
        auto s = std::make_unique<Skeleton>(anim::test::animationFixtures() + "big.skeleton", ok);
        EXPECT_TRUE(ok);
        s->computeBoneTransforms(nullptr, -1);
        return s;
    }
    void SetUp() override
    {
        owner = chain();
        definition.skeleton = chain();
        anim::test::addParticles(definition, {{6, 1.f}, {9, 1.f}, {5, 1.f}});
    }
    void run()
    {
        ragdoll = std::make_unique<RagDoll>(definition, owner.get());
        ragdoll->initFromSkeleton(math::Mat4::identity(), Vec3());
        ragdoll->particles()[0].position = Vec3(5, 5, 5); // the middle: positions are written relative to it
        ragdoll->particles()[1].position = Vec3(6, 5, 5);
        ragdoll->particles()[2].position = Vec3(6, 5, 8);
        ragdoll->updateSkeleton();
    }
};

TEST_F(SkeletonLink, BoneWithoutParticleLiesAlongItsReferenceBones)
{
    definition.boneLinks.push_back({10, 9, 5});
    definition.boneLinks.push_back({20, -9, 5});
    const Vec3 kept = owner->getAbsolute(20).getTranslation();
    run();
    // From bone 9's particle (1, 0, 0) toward bone 5's (1, 0, 3), 0.01 m on.
    expectVecNear(Vec3(1, 0, 0.01f), owner->getAbsolute(10).getTranslation());
    expectVecNear(Vec3(0, 0, 1), owner->getAbsolute(10).getRow(1));
    // A negative reference keeps the translation but still turns the bone.
    expectVecNear(kept, owner->getAbsolute(20).getTranslation());
    expectVecNear(Vec3(0, 0, 1), owner->getAbsolute(20).getRow(1));
}

TEST_F(SkeletonLink, LockedBonesFollowTheirParentsAndRootsStay)
{
    definition.boneLinks.push_back({10, 9, 5});
    definition.lockedBones.set(11);
    definition.lockedBones.set(0);
    const math::Mat4 root = owner->getAbsolute(0);
    run();
    // Bone 11 sits 0.01 m along bone 10's new y axis.
    expectVecNear(Vec3(1, 0, 0.02f), owner->getAbsolute(11).getTranslation());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(root.m[i], owner->getAbsolute(0).m[i]);
}

TEST_F(SkeletonLink, LinksTheSkeletonOrParticlesCannotServeAreSkipped)
{
    definition.boneLinks.push_back({300, 9, 5}); // beyond the owner's bones
    definition.boneLinks.push_back({9, 3, 5});   // bone 3 has no particle
    definition.boneLinks.push_back({-4, 9, 5});  // negative bone
    definition.boneLinks.push_back({10, 9, 5});  // still served after the others
    const math::Mat4 nine = owner->getAbsolute(9);
    run();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(nine.m[i], owner->getAbsolute(9).m[i]);
    expectVecNear(Vec3(1, 0, 0.01f), owner->getAbsolute(10).getTranslation());
}

} // namespace
