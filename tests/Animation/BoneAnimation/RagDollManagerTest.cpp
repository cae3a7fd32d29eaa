/*
 * Runs the ragdoll console commands and checks the definition they build in the manager, then the
 * ragdolls created from it. A test writes its commands as a script, which fills the definition
 * behind g_ragDollManager; createRagDoll then turns that definition and an owner's skeleton into a
 * ragdoll that registers itself with the manager. Distances are measured on the skeleton when a
 * constraint is added, so the skeleton and the particles must come before the constraints.
 * Unloading the level starts a fresh definition and detaches ragdolls that are still alive. The
 * later tests cover how the manager's update spreads the detail levels over its ragdolls.
 */
#include "AnimationWorld.h"
#include "DiagnosticReports.h"
#include "RagDollFixtures.h"

#include "Animation/BoneAnimation/AnimationScripts.h"
#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/ByteStream.h"
#include "Scene/Object/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace anim;
using anim::test::AnimationWorld;
using anim::test::ScopedSetting;
using anim::test::expectVecNear;
using math::Vec3;

namespace {

// Root bones at these positions (no rotation): the absolute translations.
// Bones 1-2 are 0.4 apart and bones 2-4 0.45; bone 6 is the middle.
const std::vector<Vec3> kBonePositions = {
    {0, 0, 0},    {0.4f, 0, 0}, {0, 0, 0},    {0, 0.2f, 0}, {0, 0.45f, 0}, {0.3f, 0.3f, 0},
    {0, 1, 0},    {0, 1.5f, 0}, {0.2f, 1, 0}, {0, 0, 0.5f}, {0, 0.8f, 0}};

// Builds a skeleton file in memory: a head with the bone count, then for each bone its name with
// the length in front, its parent, its rotation and its position. The fields have no separators,
// so their order and widths must match what Skeleton reads.
std::string skeletonBytes()
{
    core::ByteWriter out;
    out.u32(2);
    out.u32(static_cast<std::uint32_t>(kBonePositions.size()));
    for (std::size_t i = 0; i < kBonePositions.size(); ++i) {
        const std::string name = "ragbone" + std::to_string(i);
        out.u16(static_cast<std::uint16_t>(name.size()));
        for (char c : name)
            out.u8(static_cast<std::uint8_t>(c));
        // With every bone a root, the stored translations are already absolute, and the distances
        // expected in the tests follow directly from kBonePositions.
        out.u16(0xFFFF); // no parent
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f})
            out.f32(f);
        out.vec3(kBonePositions[i]);
    }
    return out.data();
}

// The particles and skeleton of a small body; the constraints follow in
// each test.
const char* const kBody = "ragDoll.addParticle 1 1\n"
                          "ragDoll.addParticle 2 1\n"
                          "ragDoll.addParticle 3 1\n"
                          "ragDoll.addParticle 4 1\n"
                          "ragDoll.addParticle 6 2\n";

class RagDolls : public AnimationWorld {
protected:
    void SetUp() override
    {
        AnimationWorld::SetUp();
        // Written after the base class has set up its world. The tests and ownerSkeleton load this
        // same file, so the definition and the owner share one pose.
        m_skeletonFile = write("body.skeleton", skeletonBytes());
    }
    void TearDown() override
    {
        // Removes the saved script and also copes with a folder of that name, which the save test
        // puts there to make writing fail. It runs before the base class tears down.
        iotest::run("rm -rf '" + iotest::workFolder() + "/" + RagDollManager::kConstraintScript + "'");
        AnimationWorld::TearDown();
    }

    // Reads the global pointer at each call, since a test can destroy and create the manager in
    // between.
    RagDollManager& manager() { return *g_ragDollManager; }
    const RagDollDefinition& definition() { return g_ragDollManager->definition(); }
    // Loads the skeleton and the body's particles.
    void defineBody() { run("ragDoll.skeleton " + m_skeletonFile + "\n" + kBody); }
    // Goes through the event system as a real level change would, so the manager's own handling of
    // the event is what gets tested.
    void unloadLevel() { events->sendEvent(core::kEventCategoryCore, core::ECCoreCEUnloadLevel, nullptr); }
    // A skeleton of the owner, posed like the definition's.
    std::unique_ptr<Skeleton> ownerSkeleton()
    {
        bool ok = false;
        auto skeleton = std::make_unique<Skeleton>(m_skeletonFile, ok);
        // The constructor reports a failed load through the flag, so the skeleton is checked here
        // before a ragdoll uses it.
        EXPECT_TRUE(ok);
        return skeleton;
    }
    // A ragdoll of the manager standing at position (its middle position
    // taken).
    std::unique_ptr<RagDoll> ragdollAt(Skeleton* skeleton, const Vec3& position)
    {
        math::Mat4 transform = math::Mat4::identity();
        transform.setTranslation(position);
        // createRagDoll returns a plain pointer that the caller owns. Deleting the ragdoll also
        // takes it out of the manager's instances.
        std::unique_ptr<RagDoll> ragdoll(manager().createRagDoll(transform, Vec3(), skeleton, nullptr));
        // The negative time is not there to move the ragdoll; the call records the middle
        // position, by which the manager's update later ranks the ragdolls.
        ragdoll->update(-1.0f);
        return ragdoll;
    }

    std::string m_skeletonFile;
};

TEST_F(RagDolls, ADefinitionScriptBuildsTheDefinition)
{
    defineBody();
    // Accepted lines are mixed with lines that must be dropped, so the counts checked below show
    // which ones took effect.
    run("ragDoll.addConstraint 3 4\n"
        "ragDoll.addConstraint 4 3\n"          // the same pair: measured again, not added
        "ragDoll.addConstraint 1 2\n"
        "ragDoll.addConstraint 1 4 0.5\n"      // three values: not the command's two
        "ragDoll.addConstraint 1 5\n"          // bone 5 has no particle
        "ragDoll.addAngularConstraint 1 2 4 90\n"
        "ragDoll.addAngularConstraint 4 2 1 -90\n"
        "ragDoll.addAngularConstraint 4 2 1 -90 7\n"
        "ragDoll.addDihedralAngleConstraint 1 2 4 6 -90\n"
        "ragDoll.addDistanceLessThanConstraint 1 4 0.3\n"
        "ragDoll.addDistanceLessThanConstraint 1 4 0.3\n"
        "ragDoll.addCapsuleCollision 1 2\n"
        "ragDoll.addJointConstraint 2 4\n"
        "ragDoll.addBone -5 300\n"
        "ragDoll.lockBone 5 3\n"
        "ragDoll.lockBone 8 8\n"
        "ragDoll.toSkeleton 10 -9 5\n"
        "ragDoll.linkMode 4 7\n"
        "ragDoll.gravity -20\n"
        "ragDoll.drawConstraints 1\n"
        "ragDoll.setParticleCollisionCriteria 2 0.5\n"
        "RAGDOLL.ACTIVE 1\n"
        "ragDoll.reset\n");
    const RagDollDefinition& d = definition();
    ASSERT_NE(d.skeleton, nullptr);
    // The indices follow the order of kBody: bones 1, 2, 3, 4 and 6 become particles 0 to 4. The
    // constraints below hold these indices, not bone numbers.
    ASSERT_EQ(d.particles.size(), 5u);
    // The radius depends on the bone: bones 1, 2 and 3 each take theirs from a different setting.
    EXPECT_FLOAT_EQ(d.particles[0].radius, *test::settings().bodyBoneSize);
    EXPECT_FLOAT_EQ(d.particles[1].radius, *test::settings().kneeBoneSize);
    EXPECT_FLOAT_EQ(d.particles[2].radius, *test::settings().boneSize);
    EXPECT_EQ(d.particleOfBone(6), 4);

    // Five lines leave two constraints: the repeated pair, the line with three values and the bone
    // without a particle add nothing.
    ASSERT_EQ(d.distanceConstraints.size(), 2u);
    EXPECT_EQ(d.distanceConstraints[0].a, 2);
    EXPECT_EQ(d.distanceConstraints[0].b, 3);
    // Bones 3 and 4 stand at heights 0.2 and 0.45, so the measured length is 0.25.
    EXPECT_NEAR(d.distanceConstraints[0].rest, 0.25f, 1e-6f);
    EXPECT_NEAR(d.distanceConstraints[1].rest, 0.4f, 1e-6f);

    // Bone distances 0.4 and 0.45 at 90 degrees: sqrt(0.4^2 + 0.45^2).
    ASSERT_EQ(d.angularConstraints.size(), 2u);
    EXPECT_NEAR(d.angularConstraints[0].limit, 0.602f, 5e-4f);
    EXPECT_NEAR(d.angularConstraints[0].restAB, 0.4f, 1e-6f);
    EXPECT_NEAR(d.angularConstraints[0].restBC, 0.45f, 1e-6f);
    // The sign of the angle is carried over to the limit, while its size is the same distance as
    // for 90 degrees.
    EXPECT_NEAR(d.angularConstraints[1].limit, -0.602f, 5e-4f);
    // The bones were named in the order 4, 2, 1 and are kept so: the first is bone 4, particle 3.
    EXPECT_EQ(d.angularConstraints[1].a, 3);
    ASSERT_EQ(d.dihedralConstraints.size(), 1u);
    // |1-2| = 0.4, |4-6| = 0.55; the angle's sign does not count.
    EXPECT_NEAR(d.dihedralConstraints[0].limit, std::sqrt(0.4f * 0.4f + 0.55f * 0.55f), 1e-5f);
    EXPECT_NEAR(d.dihedralConstraints[0].restBC, 0.45f, 1e-6f);

    // Repeated lines of this kind are both kept, unlike repeated distance constraints.
    EXPECT_EQ(d.minDistanceConstraints.size(), 2u);
    ASSERT_EQ(d.capsules.size(), 1u);
    EXPECT_EQ(d.capsules[0].b, 1);
    ASSERT_EQ(d.joints.size(), 1u);
    EXPECT_EQ(d.joints[0].a, 1);
    ASSERT_EQ(d.bonePairs.size(), 1u);
    // Stored as given: this command takes numbers outside the range of bones and does not turn
    // them into particle indices.
    EXPECT_EQ(d.bonePairs[0].a, -5);
    // The range 5 to 3 is empty and locks nothing, and 8 to 8 includes both ends and locks one
    // bone.
    EXPECT_EQ(d.lockedBones.count(), 1u);
    EXPECT_TRUE(d.lockedBones.test(8));
    ASSERT_EQ(d.boneLinks.size(), 1u);
    EXPECT_EQ(d.boneLinks[0].from, -9);
    EXPECT_EQ(d.linkModes[4], 7);
    EXPECT_FLOAT_EQ(d.gravity, -20.0f);
    EXPECT_TRUE(d.drawConstraints);
    EXPECT_FLOAT_EQ(d.minImpactStrength, 2.0f);
    EXPECT_FLOAT_EQ(d.minImpactInterval, 0.5f);
    // The command was written in capitals, so this also shows that the case of a command name does
    // not matter.
    EXPECT_TRUE(manager().isActive());
    EXPECT_TRUE(manager().isResetRequested());

    // The pair is found in either order of its bones. The second removal finds nothing and must
    // leave the other constraint alone.
    run("ragDoll.removeConstraint 4 3\nragDoll.removeConstraint 4 3");
    ASSERT_EQ(d.distanceConstraints.size(), 1u);
    EXPECT_EQ(d.distanceConstraints[0].a, 0);
}

TEST_F(RagDolls, BadDefinitionLinesAreRefusedWithAMessage)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case before[] = {
        {"ragDoll.addConstraint 1 2", "no ragdoll skeleton is loaded"},
        {"ragDoll.addAngularConstraint 1 2 4 90", "no ragdoll skeleton is loaded"},
        {"ragDoll.addDihedralAngleConstraint 1 2 4 6 90", "no ragdoll skeleton is loaded"},
    };
    // Particles can be added without a skeleton, as they need no measuring. The constraints in the
    // list then fail for the missing skeleton and not for missing particles.
    run(kBody);
    for (const Case& c : before) {
        // A new capture for each line, so a message is counted for the line that caused it and
        // must appear exactly once.
        iotest::LogCapture log;
        run(c.line);
        EXPECT_EQ(log.count(c.message), 1) << c.line;
    }
    EXPECT_TRUE(definition().distanceConstraints.empty());
    EXPECT_TRUE(definition().angularConstraints.empty());
    EXPECT_TRUE(definition().dihedralConstraints.empty());

    run("ragDoll.skeleton " + m_skeletonFile);
    // The tiny masses are positive floats, but 1 / 1e-39 is 1e39 and exceeds the largest float,
    // about 3.4e38, so the inverse would be infinite.
    const Case after[] = {
        {"ragDoll.addParticle -1 1", "outside 0..127"},
        {"ragDoll.addParticle 128 1", "outside 0..127"},
        {"ragDoll.addParticle 5 0", "needs a mass above 0"},
        {"ragDoll.addParticle 5 -2", "needs a mass above 0"},
        // Positive, but the solvers' inverse would not be finite.
        {"ragDoll.addParticle 5 1e-40", "needs a mass above 0 whose inverse is finite"},
        {"ragDoll.addParticle 5 1e-39", "needs a mass above 0 whose inverse is finite"},
        {"ragDoll.addConstraint -1 2", "bone -1 is outside 0..127"},
        {"ragDoll.addCapsuleCollision 1 128", "bone 128 is outside 0..127"},
        {"ragDoll.lockBone -1 3", "are not all within 0..127"},
        {"ragDoll.lockBone 120 128", "are not all within 0..127"},
        {"ragDoll.linkMode 128 1", "bone 128 is outside 0..127"},
    };
    for (const Case& c : after) {
        // This line also raises a diagnostic, which has to be announced before the command runs.
        if (std::string(c.line) == "ragDoll.addParticle 128 1")
            qvtest::expectDiagnostic("boneIndex < 128");
        iotest::LogCapture log;
        run(c.line);
        EXPECT_EQ(log.count(c.message), 1) << c.line;
    }
    const RagDollDefinition& d = definition();
    // The refused lines must leave no trace: the five particles from before are still the only
    // ones, and the containers checked below are empty or zero.
    EXPECT_EQ(d.particles.size(), 5u);
    EXPECT_TRUE(d.distanceConstraints.empty());
    EXPECT_TRUE(d.capsules.empty());
    EXPECT_TRUE(d.lockedBones.none());
    EXPECT_EQ(std::count(d.linkModes.begin(), d.linkModes.end(), 0), RagDollDefinition::kMaxBones);

    // The first skeleton stays; a missing one leaves none.
    const Skeleton* first = d.skeleton.get();
    // The second file has the same content, so only the pointer can tell whether the skeleton was
    // replaced.
    run("ragDoll.skeleton " + write("other.skeleton", skeletonBytes()));
    EXPECT_EQ(d.skeleton.get(), first);
    // A loaded skeleton is not replaced, so the definition has to be cleared before the missing
    // file can have an effect.
    unloadLevel();
    run("ragDoll.skeleton " + folder() + "missing.skeleton");
    EXPECT_EQ(definition().skeleton, nullptr);
}

TEST_F(RagDolls, SaveWritesAScriptThatRebuildsTheConstraints)
{
    defineBody();
    run("ragDoll.save");
    EXPECT_EQ(iotest::readFile(RagDollManager::kConstraintScript), "") << "no constraints: an empty file";

    // The pairs are given out of numerical order and one with the larger bone first, so the file
    // must keep both the order of the lines and the order within a pair.
    run("ragDoll.addConstraint 3 4\nragDoll.addConstraint 6 1\nragDoll.addConstraint 2 4\nragDoll.save");
    EXPECT_EQ(iotest::readFile(RagDollManager::kConstraintScript),
              "ragDoll.addConstraint 3 4\nragDoll.addConstraint 6 1\nragDoll.addConstraint 2 4\n");
    // A copy, because unloading the level discards the definition it comes from.
    const std::vector<RagDollDistanceConstraint> saved = definition().distanceConstraints;

    unloadLevel();
    // The script holds bone pairs but no lengths. The skeleton and particles must be back before
    // it runs, so that the lengths can be measured again.
    defineBody();
    ASSERT_TRUE(runScriptQuietly(RagDollManager::kConstraintScript));
    const std::vector<RagDollDistanceConstraint>& rebuilt = definition().distanceConstraints;
    ASSERT_EQ(rebuilt.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(rebuilt[i].a, saved[i].a);
        EXPECT_EQ(rebuilt[i].b, saved[i].b);
        EXPECT_FLOAT_EQ(rebuilt[i].rest, saved[i].rest);
    }

    // A file that cannot be written is reported.
    iotest::run("rm -f '" + iotest::workFolder() + "/" + RagDollManager::kConstraintScript + "'");
    // A folder with the name of the script makes opening the file for writing fail. The file from
    // the earlier save is removed first, as mkdir could not replace it.
    iotest::run("mkdir -p '" + iotest::workFolder() + "/" + RagDollManager::kConstraintScript + "'");
    iotest::LogCapture log;
    run("ragDoll.save");
    EXPECT_EQ(log.count("RagDoll.save: could not write ragDollConstraints.inc"), 1);
}

TEST_F(RagDolls, CommandsAreOfferedOnlyWhileTheManagerExists)
{
    // The answer to a command that does not exist serves as the measure for the comparisons below.
    const std::string unknown = run("RagDoll.noSuchCommand");
    ASSERT_NE(unknown, "");
    EXPECT_NE(run("ragDoll.addParticle 1"), unknown) << "known, but not run with one value";
    EXPECT_TRUE(definition().particles.empty());
    RagDollManager::destroy();
    // The line is complete this time, so the answer can only come from the command itself being
    // gone along with the manager.
    EXPECT_EQ(run("ragDoll.addParticle 1 1"), unknown);
    // Puts a manager back before the fixture is torn down.
    RagDollManager::create();
}

TEST_F(RagDolls, CreationClampsTheVelocityHoldsTheOwnerAndClearsActive)
{
    defineBody();
    run("ragDoll.addConstraint 1 2\nragDoll.active 1");
    auto skeleton = ownerSkeleton();
    auto* owner = new world::Object(nullptr);
    // Watches the owner's reference count through its handle; the count taken next is the starting
    // point for the checks.
    world::ObjectHandlePtr watch(owner->getHandle());
    const int references = watch.record()->refCount;

    std::unique_ptr<RagDoll> ragdoll(
        manager().createRagDoll(math::Mat4::identity(), Vec3(0, 0, 50), skeleton.get(), owner));
    // Creating a ragdoll uses up the active flag that the script has just set.
    EXPECT_FALSE(manager().isActive());
    EXPECT_EQ(ragdoll->getOwner(), owner);
    // The ragdoll holds exactly one reference to its owner and gives it back when it is deleted,
    // which is checked further down.
    EXPECT_EQ(watch.record()->refCount, references + 1);
    EXPECT_EQ(ragdoll->manager(), g_ragDollManager);
    EXPECT_EQ(manager().lastCreated(), ragdoll.get());
    EXPECT_EQ(manager().instances().count(ragdoll.get()), 1u);
    ASSERT_EQ(ragdoll->particles().size(), 5u);
    // At most 40 m/s inherited: 0.6 m behind along z after 0.015 s.
    const RagDollParticle& mid = *ragdoll->getMidParticle();
    expectVecNear(Vec3(0, 1, 0), mid.position);
    // The speed of 50 is cut to 40, and 40 * 0.015 = 0.6. Without the limit the old position would
    // lie 0.75 m behind.
    expectVecNear(Vec3(0, 1, -0.6f), mid.oldPosition);

    ragdoll.reset();
    EXPECT_EQ(watch.record()->refCount, references);
    EXPECT_TRUE(manager().instances().empty());
    EXPECT_EQ(manager().lastCreated(), nullptr);
    // The test made the owner itself, so after destroying the object it also gives up its own
    // reference.
    owner->destroy(true);
    owner->release();
}

TEST_F(RagDolls, AddForceActsOnlyOnTheLastCreatedRagdollWhileItLives)
{
    defineBody();
    // No ragdoll exists yet, so this force has nothing to act on. It must not be kept for the
    // first one created later.
    run("ragDoll.addConstraint 1 6\nragDoll.addForce 6 0/100/0");
    auto skeleton = ownerSkeleton();
    std::unique_ptr<RagDoll> first(manager().createRagDoll(math::Mat4::identity(), Vec3(), skeleton.get(), nullptr));
    std::unique_ptr<RagDoll> second(manager().createRagDoll(math::Mat4::identity(), Vec3(), skeleton.get(), nullptr));
    for (const RagDollParticle& p : first->particles())
        expectVecNear(Vec3(), p.force);

    run("ragDoll.addForce 6 0/100/0");
    // Index 4 is bone 6, the last particle in kBody.
    expectVecNear(Vec3(0, 100, 0), second->particles()[4].force);
    expectVecNear(Vec3(), first->particles()[4].force);

    // The most recent one dies: the next push has no ragdoll to act on.
    second.reset();
    // The manager does not fall back to the older ragdoll, although that one is still alive and
    // registered.
    EXPECT_EQ(manager().lastCreated(), nullptr);
    run("ragDoll.addForce 6 0/100/0");
    expectVecNear(Vec3(), first->particles()[4].force);
    EXPECT_EQ(manager().instances().size(), 1u);
}

TEST_F(RagDolls, UnloadingGivesAFreshDefinitionAndDetachesLiveRagdolls)
{
    defineBody();
    run("ragDoll.addConstraint 1 6\nragDoll.addConstraint 2 6\nragDoll.toSkeleton 6 1 2");
    // Declared before the ragdoll and therefore destroyed after it, so the ragdoll never outlives
    // the skeleton it writes to.
    auto skeleton = ownerSkeleton();
    std::unique_ptr<RagDoll> ragdoll(manager().createRagDoll(math::Mat4::identity(), Vec3(), skeleton.get(), nullptr));

    // Announced before the unload, which raises it because a ragdoll is still alive.
    qvtest::expectDiagnostic("all ragdolls not released");
    {
        iotest::LogCapture log;
        unloadLevel();
        EXPECT_EQ(log.count("still alive"), 1);
    }
    ASSERT_NE(g_ragDollManager, nullptr);
    EXPECT_TRUE(definition().particles.empty());
    EXPECT_TRUE(definition().distanceConstraints.empty());
    EXPECT_EQ(definition().skeleton, nullptr);
    EXPECT_TRUE(manager().instances().empty());
    EXPECT_EQ(manager().lastCreated(), nullptr);
    // The command is still known and gives no message, but has no ragdoll to push, since the
    // living one no longer belongs to the manager.
    EXPECT_EQ(run("ragDoll.addForce 6 0/100/0"), "");

    // The detached ragdoll keeps its definition and still simulates.
    EXPECT_EQ(ragdoll->manager(), nullptr);
    // The manager's definition is empty by now, yet the ragdoll must still see the two constraints
    // it was created with.
    EXPECT_EQ(ragdoll->definition().distanceConstraints.size(), 2u);
    const float startY = ragdoll->getMidParticle()->position.y;
    for (int i = 0; i < 30; ++i)
        ragdoll->update(1.0f / 30.0f);
    EXPECT_LT(ragdoll->getMidParticle()->position.y, startY) << "it falls";
    // Writing the pose also works without a manager: the links from toSkeleton are part of the
    // definition the ragdoll kept.
    ragdoll->updateSkeleton();
    ragdoll.reset(); // must not reach the manager it was detached from
    EXPECT_TRUE(manager().instances().empty());
}

TEST_F(RagDolls, TheServerUpdatesEveryRagdollFullyAndRewritesItsSkeleton)
{
    defineBody();
    run("ragDoll.addConstraint 1 6\nragDoll.addConstraint 2 6\nragDoll.toSkeleton 6 1 2");
    // The skeletons come first, so they are destroyed after the ragdolls that use them.
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<RagDoll>> ragdolls;
    for (int i = 0; i < 5; ++i) {
        skeletons.push_back(ownerSkeleton());
        ragdolls.push_back(ragdollAt(skeletons.back().get(), Vec3(static_cast<float>(i), 0, 0)));
        ragdolls.back()->setLod(2);
    }
    // The first argument says that there is no view point, so the two vectors do not count. The
    // detail level 2 set above must be replaced by full detail for all five.
    manager().update(false, Vec3(), Vec3(), 1.0f / 30.0f);
    for (std::size_t i = 0; i < ragdolls.size(); ++i) {
        EXPECT_EQ(ragdolls[i]->getLod(), 0);
        // The middle starts at height 1, so a lower value shows that gravity has acted on each
        // ragdoll in this one frame.
        EXPECT_LT(ragdolls[i]->getLastMidPosition().y, 1.0f) << "updated";
        // Bone 6 is written relative to the middle particle: at the origin.
        expectVecNear(Vec3(), skeletons[i]->getAbsolute(6).getTranslation());
    }
}

TEST_F(RagDolls, WithAViewPointFarAndBehindRagdollsRunAtLowerDetail)
{
    defineBody();
    run("ragDoll.addConstraint 1 6");
    auto skeleton = ownerSkeleton();
    // The middle particle stands 1 m above each position; the viewer looks
    // along +x from (0, 1, 0).
    auto front5 = ragdollAt(skeleton.get(), Vec3(5, 0, 0));
    auto behind10 = ragdollAt(skeleton.get(), Vec3(-10, 0, 0));
    auto front20 = ragdollAt(skeleton.get(), Vec3(20, 0, 0));
    auto front25 = ragdollAt(skeleton.get(), Vec3(25, 0, 0));
    const Vec3 eye(0, 1, 0), look(1, 0, 0);
    // No time passes, so the ragdolls stay where they are and only the ranking is tested. The keys
    // are 5, 20, 25 and 30: distance counts three times behind the viewer, and the first three get
    // full detail.
    manager().update(true, eye, look, 0.0f);
    EXPECT_EQ(front5->getLod(), 0);
    EXPECT_EQ(front20->getLod(), 0);
    EXPECT_EQ(front25->getLod(), 0);
    EXPECT_EQ(behind10->getLod(), 1) << "key 30 against 25: the fourth";

    auto behind8 = ragdollAt(skeleton.get(), Vec3(-8, 0, 0));
    // Leaves four ragdolls again, with the keys 5, 20, 24 and 25. The one 25 m in front is now the
    // fourth and loses its full detail.
    behind10.reset();
    manager().update(true, eye, look, 0.0f);
    EXPECT_EQ(behind8->getLod(), 0) << "key 24";
    EXPECT_EQ(front25->getLod(), 1);

    // Past the time budget a linked ragdoll runs at minimal detail.
    ScopedSetting<float> budget(test::settings().clientMaxUpdateTime, -1.0f);
    front5->setLinked(true);
    manager().update(true, eye, look, 0.0f);
    // The negative budget is used up from the start. Only the linked ragdoll drops to the lowest
    // detail, although it is the nearest; the others are ranked as before.
    EXPECT_EQ(front5->getLod(), 2);
    EXPECT_EQ(front20->getLod(), 0);
}

TEST_F(RagDolls, EqualKeysKeepTheInstanceOrder)
{
    defineBody();
    run("ragDoll.addConstraint 1 6");
    auto skeleton = ownerSkeleton();
    std::vector<std::unique_ptr<RagDoll>> ragdolls;
    for (int i = 0; i < 4; ++i)
        ragdolls.push_back(ragdollAt(skeleton.get(), Vec3(10, 0, 0)));
    manager().update(true, Vec3(), Vec3(1, 0, 0), 0.0f);
    // The set orders the ragdolls by their addresses, not by creation, so the test reads the order
    // from the set instead of assuming it.
    const std::set<RagDoll*>& order = manager().instances();
    int position = 0;
    // All four have the same key, so the sorting must keep them in the set's order: the first
    // three get full detail and the fourth gets level 1.
    for (RagDoll* ragdoll : order)
        EXPECT_EQ(ragdoll->getLod(), position++ < 3 ? 0 : 1);
}

TEST_F(RagDolls, ADefinitionWithoutTheMiddleParticleIsReportedAndStaysStill)
{
    run("ragDoll.skeleton " + m_skeletonFile + "\nragDoll.addParticle 1 1\nragDoll.addParticle 2 1\n"
        "ragDoll.addConstraint 1 2");
    auto skeleton = ownerSkeleton();
    iotest::LogCapture log;
    std::unique_ptr<RagDoll> a(manager().createRagDoll(math::Mat4::identity(), Vec3(), skeleton.get(), nullptr));
    std::unique_ptr<RagDoll> b(manager().createRagDoll(math::Mat4::identity(), Vec3(), skeleton.get(), nullptr));
    // Two ragdolls are created from the faulty definition, but the message must appear once for
    // both.
    EXPECT_EQ(log.count("no particle"), 1) << "reported once";
    const Vec3 start = a->particles()[0].position;
    // The update includes both ragdolls; without a middle particle they must be left out of the
    // simulation, so not even gravity moves them.
    manager().update(false, Vec3(), Vec3(), 0.1f);
    expectVecNear(start, a->particles()[0].position);
}

} // namespace
