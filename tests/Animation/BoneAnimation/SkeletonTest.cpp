/*
 * Covers loading a skeleton, posing it and copying it. Files go through a loader that either
 * demands success or hands the outcome to the test; poses are then checked as absolute matrices,
 * each formed from a bone's local and its parent's absolute. Depth limits, selections, overrides
 * and IK targets each change that pass, and the tests compare them with a plain pose or a product
 * formed by hand. Copies share the bone table with their template but get absolutes of their own.
 */
#include "AnimationFixtures.h"
#include "Animation/BoneAnimation/BoneNameTable.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "IO/File/MemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using anim::Skeleton;
using anim::test::animationFixtures;
using math::Mat4;
using math::Vec3;
using anim::test::expectNear;
using anim::test::expectSame;
using anim::test::sameRotation;

namespace {

class Skeletons : public ::testing::Test {
protected:
    void SetUp() override { animationFixtures(); }
    // With a second argument the caller receives the outcome and may expect a refusal; without it,
    // a file that fails to load fails the test. The skeleton is returned either way, since a
    // refused one has to remain usable as an empty one.
    std::unique_ptr<Skeleton> load(const std::string& name, bool* taken = nullptr)
    {
        bool ok = false;
        auto s = std::make_unique<Skeleton>(animationFixtures() + name, ok);
        if (taken)
            *taken = ok;
        else
            EXPECT_TRUE(ok) << name;
        return s;
    }
    iotest::ManagerFixture files;
};

Mat4 rotationZ(float degrees, const Vec3& translation = Vec3())
{
    Mat4 m;
    m.setRotationZ(degrees);
    m.setTranslation(translation);
    return m;
}

TEST_F(Skeletons, ReadsTheBoneTable)
{
    auto s = load("body.skeleton");
    ASSERT_EQ(s->getBoneCount(), 7);
    EXPECT_TRUE(s->ownsInfos());
    // Each parent has a lower index than its bone and -1 marks the root, so one pass in index
    // order finds every parent already posed. Depth is the parent's depth plus one.
    const int parents[] = {-1, 0, 1, 2, 3, 0, 1};
    const int depths[] = {0, 1, 2, 3, 4, 1, 2};
    const char* names[] = {"root", "spine", "l_arm", "l_forearm", "l_hand", "body_mesh_1", "head"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(s->getBoneInfo(i).index, i);
        EXPECT_EQ(s->getBoneInfo(i).parent, parents[i]) << i;
        EXPECT_EQ(s->getBoneInfo(i).depth, depths[i]) << i;
        EXPECT_EQ(anim::getBoneName(s->getBoneInfo(i).nameIndex), names[i]) << i;
        EXPECT_EQ(s->findBone(anim::findBoneNameIndex(names[i])), i) << i;
    }
    // The name is added to the shared table first, so the lookup gets a valid index that no bone
    // of this skeleton uses.
    EXPECT_EQ(s->findBone(anim::getOrAddBoneNameIndex("not in this skeleton")), -1);
    // The mesh bone's stored numbers are ignored; 0.0005 reads as 0.
    expectSame(s->getLocal(5), Mat4::identity(), "mesh bone");
    // Compared with zero tolerance, because a leftover of 0.0005 could pass a looser check.
    expectSame(s->getLocal(2), rotationZ(0.0f, Vec3(0.25f, 0, 0)), "arm", 0.0f);
    // Absolutes are local x parent: the spine's quarter turn about z takes
    // the arm's offset (0.25, 0, 0) to (0, -0.25, 0).
    expectNear(s->getAbsolute(1).getTranslation(), Vec3(0, 1.5f, 0), "spine");
    expectNear(s->getAbsolute(2).getTranslation(), Vec3(0, 1.25f, 0), "arm");
    // The mesh bone's local is the identity, so it sits exactly on its parent, the root at (0, 1,
    // 0).
    expectNear(s->getAbsolute(5).getTranslation(), Vec3(0, 1, 0), "mesh bone");
}

TEST_F(Skeletons, AMeshBoneWhoseIgnoredNumbersAreNotFiniteLoads)
{
    auto body = load("body.skeleton");
    auto meshNan = load("mesh-nan.skeleton");
    ASSERT_EQ(meshNan->getBoneCount(), body->getBoneCount());
    for (int i = 0; i < body->getBoneCount(); ++i) {
        // Zero tolerance also catches NaN, which is unequal to everything. The absolutes are
        // checked as well, since a bad local would spread into them.
        expectSame(meshNan->getLocal(i), body->getLocal(i), "bone", 0.0f);
        expectNear(meshNan->getAbsolute(i).getTranslation(), body->getAbsolute(i).getTranslation(), "bone");
    }
}

TEST_F(Skeletons, DamagedFilesAreRefusedWithAMessage)
{
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"version3.skeleton", "not version 2"},
        {"parent-not-below.skeleton", "a parent that is not below its bone"},
        {"parent-below-minus-one.skeleton", "a parent that is not below its bone"},
        {"too-many-bones.skeleton", "more than 256 bones"},
        {"huge-count.skeleton", "more than 256 bones"},
        {"long-name.skeleton", "a bone name over 256 bytes"},
        {"truncated.skeleton", "too short"},
        {"count-too-large.skeleton", "bones missing"},
        {"not-a-number.skeleton", "a number that is not finite"},
        {"missing.skeleton", "could not be opened"},
    };
    for (const Case& c : cases) {
        // A new capture for each file, so the counts of one belong to this file alone: its name
        // and the reason are each reported once.
        iotest::LogCapture log;
        bool ok = true;
        auto s = load(c.name, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(s->getBoneCount(), 0) << c.name;
        EXPECT_EQ(log.count(c.name), 1) << c.name;
        EXPECT_EQ(log.count(c.reason), 1) << c.name;
        // A refused skeleton has no bones, and posing it must simply do nothing.
        s->computeBoneTransforms(nullptr, -1);
    }
    bool ok = false;
    // The accepted side of two limits: the longest name still loads, and so does a table of
    // exactly 256 bones.
    EXPECT_EQ(load("longest-name.skeleton", &ok)->getBoneCount(), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(load("big.skeleton")->getBoneCount(), 256);
}

TEST_F(Skeletons, ReadsFromAnOpenStreamAndLeavesWhatFollows)
{
    const std::string bytes = iotest::readFile(animationFixtures() + "chain.skeleton") + "TAIL";
    io::MemStream* stream = new io::MemStream;
    stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Writing left the position at the end, so it has to go back to the start before the skeleton
    // reads.
    stream->seek(io::SeekSet, 0);
    bool ok = false;
    Skeleton s("embedded", ok, stream);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.getBoneCount(), 8);
    char tail[4] = {};
    // The loader must stop right after the last bone, because a stream may carry other data behind
    // the skeleton. It also leaves the stream open and with the caller, who releases it below.
    EXPECT_EQ(stream->read(tail, 4), 4u);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
    stream->release();
}

TEST_F(Skeletons, DepthLimitAndSelectedBonesOnlyCarryTheRest)
{
    auto s = load("body.skeleton");
    const Mat4 world = rotationZ(30.0f, Vec3(10, 0, 0));
    // Bone 3 is the forearm at depth 3, the first one past the limit of 2. Its rotation is saved
    // because the limited pass should move it without turning it.
    const Mat4 armBefore = s->getAbsolute(3);
    // Bones deeper than 2 follow their parents' positions only.
    s->computeBoneTransforms(&world, 2);
    expectNear(s->getAbsolute(3).getTranslation(), s->getAbsolute(2).getTranslation(), "forearm");
    // The forearm itself was placed on the arm, so the hand ends up there too; neither local
    // offset is applied.
    expectNear(s->getAbsolute(4).getTranslation(), s->getAbsolute(3).getTranslation(), "hand");
    EXPECT_TRUE(sameRotation(s->getAbsolute(3), armBefore));
    Vec3 root;
    world.transformPoint(Vec3(0, 1, 0), root);
    expectNear(s->getAbsolute(0).getTranslation(), root, "root under the world matrix");

    // Posing the hand poses its ancestors; the mesh bone and the head only
    // follow their parents' positions.
    auto fresh = load("body.skeleton");
    const Mat4 headBefore = fresh->getAbsolute(6);
    // Bone 4 brings in its ancestors 3, 2, 1 and 0, which is what makes its pose equal to that of
    // a full pass. Bones 5 and 6 are left out.
    fresh->updateSelectedBones(&world, {4});
    auto full = load("body.skeleton");
    full->computeBoneTransforms(&world, -1);
    for (int bone : {0, 1, 2, 3, 4})
        expectSame(fresh->getAbsolute(bone), full->getAbsolute(bone), "posed bone " + std::to_string(bone));
    expectNear(fresh->getAbsolute(6).getTranslation(), fresh->getAbsolute(1).getTranslation(), "head");
    EXPECT_TRUE(sameRotation(fresh->getAbsolute(6), headBefore));
    expectNear(fresh->getAbsolute(5).getTranslation(), fresh->getAbsolute(0).getTranslation(), "mesh bone");
    // The selection lasts for one call only: all bones are enabled again afterwards, so the next
    // full pass is not cut short.
    for (int bone = 0; bone < 7; ++bone)
        EXPECT_EQ(fresh->getBone(bone).enabled, 1) << bone;
}

TEST_F(Skeletons, CopiesShareTheTemplatesBoneTable)
{
    auto templ = load("body.skeleton");
    templ->setCollisionBone("l_hand", 12, Vec3(), 0.1f, 0.2f);
    // Gives bone 4 a target in the template, so the copy has a reference it must clear; 255 means
    // no target.
    ASSERT_TRUE(templ->setIKTarget(4, 4, Vec3(0, 0, 1), Mat4()));
    auto copy = std::make_unique<Skeleton>();
    *copy = *templ;
    *copy = *copy;
    EXPECT_FALSE(copy->ownsInfos());
    // Equal addresses prove that the table is shared and not duplicated.
    EXPECT_EQ(&copy->getBoneInfo(0), &templ->getBoneInfo(0));
    EXPECT_EQ(copy->getCollisionBones(), std::vector<int>{4});
    EXPECT_TRUE(copy->getIKTargets().empty());
    EXPECT_EQ(copy->getBone(4).ikTarget, 255) << "no bone points at a target the copy does not have";
    for (int bone = 0; bone < 7; ++bone) {
        expectSame(copy->getLocal(bone), templ->getLocal(bone), "local", 0.0f);
        // Absolutes are not copied. They stay at the identity until the copy is posed, so reading
        // them earlier says nothing about the pose.
        expectSame(copy->getAbsolute(bone), Mat4::identity(), "absolute", 0.0f);
    }
    copy->computeBoneTransforms(nullptr, -1);
    // The copy goes first here and must leave the shared table to the template. Below, the
    // template goes first and the table has to stay alive for the second copy.
    copy.reset();
    EXPECT_EQ(anim::getBoneName(templ->getBoneInfo(1).nameIndex), "spine");
    // A copy may also outlive its template.
    auto second = std::make_unique<Skeleton>();
    *second = *templ;
    templ.reset();
    second->computeBoneTransforms(nullptr, -1);
    EXPECT_EQ(second->getBoneInfo(6).parent, 1);
}

TEST_F(Skeletons, OverridesAndWritingAbsolutesBack)
{
    auto s = load("body.skeleton");
    const Mat4 plainArm = s->getAbsolute(2);
    const Mat4 turn = rotationZ(45.0f);
    s->setBoneOverride(2, turn);
    // This override has a translation, which a root takes over in full. The arm's override is
    // rotation only and must leave its position alone.
    s->setBoneOverride(0, rotationZ(90.0f, Vec3(0, 0, 3)));
    s->computeBoneTransforms(nullptr, -1);
    // A child's override turns its rotation and keeps its position under its parent.
    Mat4 root;
    root.multiplyAffine(s->getLocal(0), rotationZ(90.0f, Vec3(0, 0, 3)));
    expectSame(s->getAbsolute(0), root, "a root's override is a full product");
    Mat4 expectedArm;
    // Bone 1's absolute is read after posing, so it already contains the root's override. The
    // expected arm is built on that, local times parent first and the turn last.
    expectedArm.multiplyAffine(s->getLocal(2), s->getAbsolute(1));
    expectedArm.multiplyRotation(expectedArm, turn);
    expectSame(s->getAbsolute(2), expectedArm, "arm");
    s->clearBoneOverrides();
    s->computeBoneTransforms(nullptr, -1);
    expectSame(s->getAbsolute(2), plainArm, "arm without override");

    // A pose written back as locals gives the same absolutes again.
    const Mat4 world = rotationZ(-60.0f, Vec3(4, 5, 6));
    // With an override in play, the original locals can no longer produce this pose, so a match
    // afterwards shows that the override went into the new locals.
    s->setBoneOverride(3, turn);
    s->computeBoneTransforms(&world, -1);
    std::vector<Mat4> posed;
    for (int bone = 0; bone < 7; ++bone)
        posed.push_back(s->getAbsolute(bone));
    Mat4 inverse;
    // This shortcut inverse holds only for a matrix without scale, which a turn plus a translation
    // satisfies. It takes the world matrix out of the root, so that posing under the same world
    // does not apply it twice.
    inverse.setInverseOrthonormal(world);
    s->setLocalsFromAbsolutes(inverse);
    // The override has to be gone, since it is now part of the local and would otherwise turn the
    // bone a second time.
    EXPECT_EQ(s->getBone(3).override, nullptr);
    s->computeBoneTransforms(&world, -1);
    for (int bone = 0; bone < 7; ++bone)
        expectSame(s->getAbsolute(bone), posed[static_cast<std::size_t>(bone)], "bone " + std::to_string(bone), 1e-4f);
    Skeleton empty;
    // With no bones there is no root to convert, and the call has to return without touching any.
    empty.setLocalsFromAbsolutes(inverse);
}

TEST_F(Skeletons, IKChainEndsOnTheTarget)
{
    auto s = load("chain.skeleton");
    // Bend the chain so the limb has a joint to turn.
    s->setLocal(3, rotationZ(40.0f, Vec3(0, 1, 0)));
    s->setLocal(4, rotationZ(30.0f, Vec3(0, 1, 0)));
    s->computeBoneTransforms(nullptr, -1);
    const Mat4 target = rotationZ(10.0f, Vec3(1.5f, 3.5f, 0.5f));
    // The first number is the bone that holds the target, the second the bone that has to land on
    // it. The position is about 2.2 away from bone 2 at (0, 2, 0), which the unit-long bones can
    // reach.
    ASSERT_TRUE(s->setIKTarget(5, 6, Vec3(0, 0, 1), target));
    ASSERT_TRUE(s->setIKTarget(5, 6, Vec3(0, 0, 1), target)) << "the bone's target is reused";
    EXPECT_EQ(s->getIKTargets().size(), 1u);
    s->computeBoneTransforms(nullptr, -1);
    expectSame(s->getAbsolute(6), target, "end bone");
    // The chain's rotations keep its bones' lengths.
    EXPECT_NEAR(math::distance(s->getAbsolute(2).getTranslation(), s->getAbsolute(3).getTranslation()), 1.0f, 1e-5f);
    EXPECT_NEAR(math::distance(s->getAbsolute(3).getTranslation(), s->getAbsolute(4).getTranslation()), 1.0f, 1e-5f);
    EXPECT_NEAR(math::distance(s->getAbsolute(4).getTranslation(), s->getAbsolute(5).getTranslation()), 1.0f, 1e-5f);
    // The bone after the chain hangs on the target.
    expectNear(s->getAbsolute(7).getTranslation(), target.getTranslation() + target.getRow(1), "bone after the chain");

    s->clearIKTargets();
    EXPECT_TRUE(s->getIKTargets().empty());
    // Clearing the list must also reset the bone's index, or it would point at a target that no
    // longer exists.
    EXPECT_EQ(s->getBone(5).ikTarget, 255);
}

TEST_F(Skeletons, UnsolvableIKTargetsAreSkippedWithOneReport)
{
    auto s = load("big.skeleton");
    iotest::LogCapture log;
    const Mat4 target = rotationZ(0.0f, Vec3(1, 1, 0));
    EXPECT_FALSE(s->setIKTarget(2, 2, Vec3(0, 0, 1), target)) << "a chain needs three bones above it";
    // Numbers outside 0 to 255 are refused both for the bone and for the end bone. The pair 10 and
    // 12 is refused as well, although both exist.
    EXPECT_FALSE(s->setIKTarget(-1, -1, Vec3(0, 0, 1), target));
    EXPECT_FALSE(s->setIKTarget(256, 256, Vec3(0, 0, 1), target));
    EXPECT_FALSE(s->setIKTarget(255, 256, Vec3(0, 0, 1), target));
    EXPECT_FALSE(s->setIKTarget(10, 12, Vec3(0, 0, 1), target));
    // Bones 3 to 129 fill all 127 places. Bone 200 is then refused for lack of room.
    for (int bone = 3; bone < 3 + 127; ++bone)
        EXPECT_TRUE(s->setIKTarget(bone, bone, Vec3(0, 0, 1), target)) << bone;
    EXPECT_FALSE(s->setIKTarget(200, 200, Vec3(0, 0, 1), target)) << "at most 127 targets";
    EXPECT_EQ(s->getIKTargets().size(), 127u);
    s->computeBoneTransforms(nullptr, -1);
    // One line in total for the six refused calls and the posing, so a target that is set every
    // frame cannot flood the log.
    EXPECT_EQ(log.lines().size(), 1u);

    // A chain with a bone of no length poses as if it had no target.
    auto chain = load("chain.skeleton");
    // Without an offset, bone 3 lies on top of bone 2, and there is no direction between them to
    // turn.
    chain->setLocal(3, Mat4());
    chain->computeBoneTransforms(nullptr, -1);
    std::vector<Mat4> plain;
    for (int bone = 0; bone < 8; ++bone)
        plain.push_back(chain->getAbsolute(bone));
    iotest::LogCapture chainLog;
    // Setting the target succeeds because the length only matters when the chain is solved, during
    // posing.
    ASSERT_TRUE(chain->setIKTarget(5, 5, Vec3(0, 0, 1), target));
    chain->computeBoneTransforms(nullptr, -1);
    // Posed a second time to show that the message is written once and not for every frame.
    chain->computeBoneTransforms(nullptr, -1);
    for (int bone = 0; bone < 8; ++bone)
        expectSame(chain->getAbsolute(bone), plain[static_cast<std::size_t>(bone)], "bone " + std::to_string(bone));
    EXPECT_EQ(chainLog.count("has no length"), 1);
}

} // namespace
