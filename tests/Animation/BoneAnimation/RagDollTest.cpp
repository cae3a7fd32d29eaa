/*
 * Drives a ragdoll through frames of chosen length and compares its positions, timers and forces
 * with numbers worked out by hand. One fixture holds a pair of particles for stepping, sleep and
 * forces, the other an eight-particle figure for body axes and pushes. Tests edit the definition
 * after the ragdoll exists and expect the next update to obey it, so the definition has to outlive
 * the ragdoll. The remaining tests build their own bodies to check impact reports, definition and
 * setting limits, and the state a ragdoll starts in.
 */
#include "AnimationFixtures.h"
#include "FileTestSupport.h"
#include "RagDollFixtures.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/Vars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace anim;
using anim::test::expectVecNear;
using anim::test::ScopedSetting;
using anim::test::settings;
using math::Vec3;

namespace {

// One simulation step in seconds, close to 1/90, before setLod(1) lengthens it. The expected
// counts and displacements are built on it, so it has to agree with the dT setting the tests run
// under.
constexpr float kStep = 0.0111111f;

// Bone 6 (the middle particle) and bone 1, one metre apart on x.
struct TwoParticles : ::testing::Test {
    // The ragdoll goes on reading this object: constraints cleared or gravity changed later still
    // take effect. Being declared first, it is destroyed after the ragdoll.
    RagDollDefinition definition;
    std::unique_ptr<RagDoll> ragdoll;

    void SetUp() override
    {
        anim::test::addParticles(definition, {{6, 1.0f}, {1, 1.0f}});
        // Constraints name particles by their index in the definition, not by bone: 0 is bone 6
        // and 1 is bone 1. The length equals the starting distance, so the constraint is satisfied
        // before the first step.
        definition.distanceConstraints.push_back({0, 1, 1.0f});
        ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 5, 0), Vec3(1, 5, 0)});
    }
    // Derives the step count from the gravity ramp, which grows by one step length per step;
    // rounding absorbs float error. The result is valid only while the ramp is below its 0.5 s
    // ceiling, about 45 steps, and while the step length is kStep.
    int steps() const { return static_cast<int>(std::lround(ragdoll->getGravityRampTime() / kStep)); }
};

TEST_F(TwoParticles, NegativeTimeOnlyRefreshesTheMiddlePosition)
{
    // The timer is compared with its earlier value because a call that only asks for the position
    // must not bring sleep nearer or push it away.
    const float sleep = ragdoll->getSleepTimer();
    EXPECT_EQ(Vec3(0, 5, 0), ragdoll->update(-1.0f));
    EXPECT_EQ(Vec3(0, 5, 0), ragdoll->particles()[0].position);
    EXPECT_EQ(Vec3(1, 5, 0), ragdoll->particles()[1].position);
    EXPECT_EQ(0.0f, ragdoll->getStepAccumulator());
    EXPECT_EQ(sleep, ragdoll->getSleepTimer());
}

TEST_F(TwoParticles, FrameTimeIsCutIntoFixedSteps)
{
    // Shorter than one step, so the time is only stored in the accumulator and no particle moves
    // yet.
    ragdoll->update(0.005f);
    EXPECT_EQ(0, steps());
    EXPECT_EQ(Vec3(0, 5, 0), ragdoll->particles()[0].position);

    // A second ragdoll is needed because the first still holds 0.005 s, which would change the
    // remainder. 0.05 / 0.0111111 is 4.5, so four steps run and about 0.0056 s is left for the
    // next frame.
    RagDoll other(definition, nullptr);
    other.initFromSkeleton(math::Mat4::identity(), Vec3());
    other.update(0.05f);
    EXPECT_NEAR(4 * kStep, other.getGravityRampTime(), 1e-6f);
    EXPECT_NEAR(0.05f - 4 * kStep, other.getStepAccumulator(), 1e-6f);

    ragdoll->setLod(1); // steps 1.5 times longer
    // The stored 0.005 s counts as well: 0.045 s holds two steps of about 0.0167 s, which takes
    // the ramp to 0.0333 s.
    ragdoll->update(0.04f);
    EXPECT_NEAR(2 * 1.5f * kStep, ragdoll->getGravityRampTime(), 1e-6f);
}

TEST_F(TwoParticles, UnusableStepLengthFallsBackAndStepsAreCapped)
{
    // A zero or negative step would never use up the frame time, and NaN makes ordered comparisons
    // false. Such a value has to be replaced by 1/90 s before it can control the stepping.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ScopedSetting<float> dT(settings().dT, bad);
        RagDoll fresh(definition, nullptr);
        fresh.initFromSkeleton(math::Mat4::identity(), Vec3());
        fresh.update(0.05f);
        EXPECT_NEAR(4.0f / 90.0f, fresh.getGravityRampTime(), 1e-6f) << bad;
    }
    // At this length 0.05 s would take 50000 steps. The update stops at kMaxStepsPerUpdate and
    // drops the time it did not simulate, so the next frame does not inherit a backlog.
    ScopedSetting<float> tiny(settings().dT, 1e-6f);
    ragdoll->update(0.05f);
    EXPECT_NEAR(RagDollSettings::kMaxStepsPerUpdate * 1e-6f, ragdoll->getGravityRampTime(), 1e-9f);
    EXPECT_LT(ragdoll->getStepAccumulator(), 1e-6f);
}

TEST_F(TwoParticles, GravityRampsUpOverItsTime)
{
    // Slightly more than one step, so that rounding cannot leave the frame just short of it.
    ragdoll->update(kStep * 1.001f);
    // First step: gravity x (step / 0.5), half of the Verlet displacement.
    const float acceleration = -30.0f * (kStep / 0.5f);
    // About -0.667 x 0.0111111 x 0.0111111 x 0.5 = -0.000041. Unramped gravity would give
    // -0.00185, far outside the tolerance of 1e-6.
    const float firstDrop = acceleration * kStep * kStep * 0.5f;
    EXPECT_NEAR(5.0f + firstDrop, ragdoll->particles()[0].position.y, 1e-6f);
    EXPECT_NEAR(1.0f, (ragdoll->particles()[1].position - ragdoll->particles()[0].position).length(), 1e-5f);
    // Together with the first update this is about 0.68 s of steps, so the ramp has to stop at 0.5
    // and not keep growing.
    for (int i = 0; i < 60; ++i)
        ragdoll->update(kStep);
    EXPECT_FLOAT_EQ(0.5f, ragdoll->getGravityRampTime());
}

TEST_F(TwoParticles, WithoutDistanceConstraintsNothingHappens)
{
    // Cleared after the ragdoll was built, so update has to look at the constraints itself. The
    // ramp staying at 0 shows that no step ran, not merely that nothing moved.
    definition.distanceConstraints.clear();
    ragdoll->update(0.05f);
    EXPECT_EQ(0.0f, ragdoll->getGravityRampTime());
    EXPECT_EQ(Vec3(0, 5, 0), ragdoll->particles()[0].position);
}

TEST_F(TwoParticles, StillBodyFallsAsleepAndMotionKeepsItAwake)
{
    definition.gravity = 0.0f;
    // 49 frames are 2.45 s, just short of the 2.5 s sleep time. The three frames that follow bring
    // it to 2.6 s.
    for (int i = 0; i < 49; ++i)
        ragdoll->update(0.05f);
    EXPECT_TRUE(ragdoll->isAwake());
    for (int i = 0; i < 3; ++i)
        ragdoll->update(0.05f);
    EXPECT_FALSE(ragdoll->isAwake());
    ragdoll->wake();
    EXPECT_TRUE(ragdoll->isAwake());
    EXPECT_FLOAT_EQ(2.5f, ragdoll->getSleepTimer());

    // Falling under full gravity moves far more than the sleep distance.
    definition.gravity = -30.0f;
    // 80 frames are 4 s, longer than the sleep time, so the body can only be awake at the end if
    // its motion kept renewing the timer.
    for (int i = 0; i < 80; ++i)
        ragdoll->update(0.05f);
    EXPECT_TRUE(ragdoll->isAwake());
}

TEST_F(TwoParticles, ForceActsOnceUnlessAskedAgain)
{
    // With false, a second call adds nothing to the force already waiting; with true it is added
    // on top, which takes 10 to 20.
    ragdoll->addForce(1, Vec3(0, 10, 0), false);
    ragdoll->addForce(1, Vec3(0, 10, 0), false);
    EXPECT_EQ(Vec3(0, 10, 0), ragdoll->particles()[1].force);
    ragdoll->addForce(1, Vec3(0, 10, 0), true);
    EXPECT_EQ(Vec3(0, 20, 0), ragdoll->particles()[1].force);
    ragdoll->addForce(128, Vec3(0, 10, 0), true); // no such bone: ignored
    ragdoll->addForce(3, Vec3(0, 10, 0), true);   // bone without particle
    EXPECT_EQ(Vec3(0, 20, 0), ragdoll->particles()[1].force);
    EXPECT_EQ(Vec3(), ragdoll->particles()[0].force);

    // The setting outranks the last argument: even a call with true leaves the force at 20.
    ScopedSetting<int> off(settings().enableForce, 0);
    ragdoll->addForce(1, Vec3(0, 10, 0), true);
    EXPECT_EQ(Vec3(0, 20, 0), ragdoll->particles()[1].force);
}

TEST(RagDollForces, ForceIsIntegratedByInverseMass)
{
    RagDollDefinition definition;
    // Gravity is off so that the force is the only thing acting, and the masses differ so that a
    // missing division by mass would show.
    definition.gravity = 0.0f;
    anim::test::addParticles(definition, {{6, 1.f}, {1, 2.f}});
    definition.distanceConstraints.push_back({0, 1, 1.0f});
    auto ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 5, 0), Vec3(1, 5, 0)});
    ragdoll->addForce(1, Vec3(0, 90, 0), false);
    ragdoll->update(kStep * 1.001f);
    // Acceleration 45 on the 2 kg particle, half of the first displacement.
    const float lift = 45.0f * kStep * kStep * 0.5f;
    // The lift is 45 x 0.0111111 x 0.0111111 x 0.5 = 0.0028, so the force acts in full from the
    // first step and is not ramped like gravity. The constraint then pulls almost purely along x,
    // which leaves bone 6 at its height.
    EXPECT_NEAR(5.0f + lift, ragdoll->particles()[1].position.y, 1e-5f);
    EXPECT_NEAR(5.0f, ragdoll->particles()[0].position.y, 1e-5f);
}

// Bones 1 and 6 at the hips, 31 above, legs 2/4 and 7/9, head 47.
struct Body : ::testing::Test {
    RagDollDefinition definition;
    std::unique_ptr<RagDoll> ragdoll;

    void SetUp() override
    {
        anim::test::addParticles(definition,
                                 {{6, 1.f}, {1, 1.f}, {31, 1.f}, {2, 1.f}, {4, 1.f}, {7, 1.f}, {9, 1.f}, {47, 1.f}});
        // Only the hips are tied together. The tests on this fixture read the pose and the forces
        // without calling update, so the limbs need no constraints.
        definition.distanceConstraints.push_back({0, 1, 0.3f});
        ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 1, 0), Vec3(0.3f, 1, 0), Vec3(0.15f, 1.5f, 0),
                                                       Vec3(0.3f, 0.5f, 0), Vec3(0.3f, 0, 0), Vec3(0, 0.5f, 0),
                                                       Vec3(0, 0, 0), Vec3(0.15f, 1.8f, 0)});
    }
};

TEST_F(Body, FrameQueries)
{
    // The hip axis runs from bone 6 to bone 1, and bone 31 lies above the middle of the two.
    // Forward equals up cross hip axis: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    expectVecNear(Vec3(0, 0, -1), ragdoll->getBodyForward());
    expectVecNear(Vec3(1, 0, 0), ragdoll->getHipAxis());
    expectVecNear(Vec3(0, 1, 0), ragdoll->getBodyUp());
    // Bones 9 and 4 equally low: bone 9 comes first and wins.
    EXPECT_EQ(Vec3(0, 0, 0), ragdoll->getLowestPoint());
    // Index 4 is bone 4, while bone 9 has index 6. Bone 9 won the tie despite its later index, so
    // the search does not go by particle order. Lowering bone 4 breaks the tie.
    ragdoll->particles()[4].position.y = -0.1f;
    EXPECT_EQ(Vec3(0.3f, -0.1f, 0), ragdoll->getLowestPoint());
    ASSERT_NE(nullptr, ragdoll->getMidParticle());
    EXPECT_EQ(6, ragdoll->getMidParticle()->bone);
}

TEST_F(Body, WholeBodyPushSwingsTheLegsBack)
{
    // Bone -1 addresses the whole body instead of one particle.
    ragdoll->addForce(-1, Vec3(1, 0, 0), false);
    const Vec3 swing = Vec3(0, 0, -1) * 13.0f;
    // Bones 31 and 47 take the push direction, scaled to 13. The hips and legs get (0, 0, 13)
    // instead, opposite to the body's forward axis, although the push points along x.
    for (const RagDollParticle& p : ragdoll->particles()) {
        if (p.bone == 31 || p.bone == 47)
            expectVecNear(Vec3(13, 0, 0), p.force);
        else
            expectVecNear(Vec3() - swing, p.force);
    }
}

TEST(RagDollImpacts, ReportingFollowsTheDefinitionCriteria)
{
    RagDollDefinition definition;
    anim::test::addParticles(definition, {{6, 1.f}});
    auto ragdoll = anim::test::makeRagDoll(definition, {Vec3()});
    // A free-standing particle is enough, since recordImpact takes it as an argument. With the
    // motion straight against the normal, the strength equals the length of the displacement, here
    // 0.5.
    RagDollParticle hit;
    hit.lastDisplacement = Vec3(0, -0.5f, 0);
    ragdoll->recordImpact(hit, Vec3(0, 1, 0), 7);
    EXPECT_EQ(nullptr, ragdoll->takeImpact()); // reporting off by default

    definition.minImpactStrength = 0.1f;
    definition.minImpactInterval = 1.0f;
    RagDoll reporting(definition, nullptr);
    reporting.initFromSkeleton(math::Mat4::identity(), Vec3());
    RagDollParticle weak;
    weak.lastDisplacement = Vec3(0, -0.05f, 0);
    reporting.recordImpact(weak, Vec3(0, 1, 0), 3); // below the strength: not recorded
    reporting.recordImpact(hit, Vec3(0, 1, 0), 7);
    RagDollParticle harder;
    harder.lastDisplacement = Vec3(0, -0.8f, 0);
    // Only one impact is held at a time: 0.8 beats the stored 0.5 and replaces it together with
    // its material.
    reporting.recordImpact(harder, Vec3(0, 1, 0), 9);
    const RagDollImpact* impact = reporting.takeImpact();
    ASSERT_NE(nullptr, impact);
    EXPECT_FLOAT_EQ(0.8f, impact->strength);
    EXPECT_EQ(9, impact->material);
    EXPECT_EQ(nullptr, reporting.takeImpact());
    // Taken just now: the interval holds the next one back.
    reporting.recordImpact(harder, Vec3(0, 1, 0), 9);
    // No update ran in between, so none of the one-second interval has passed.
    EXPECT_EQ(nullptr, reporting.takeImpact());
}

TEST(RagDollDefinition, ParticlesNeedAValidBoneAndAPositiveMass)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int bone;
        float mass;
    };
    // A mass whose inverse is not finite would make every particle NaN.
    for (const Case& c : {Case{3, 0.0f}, Case{3, -1.0f}, Case{3, nan}, Case{3, 1e-40f}, Case{3, 1e-39f},
                          Case{-1, 1.0f}, Case{128, 1.0f}}) {
        // A new definition for each case, so an empty particle list shows that this very call
        // added nothing. The tiny masses are positive, but 1 / 1e-39 is 1e39, above the largest
        // float of about 3.4e38.
        RagDollDefinition definition;
        std::string error;
        EXPECT_FALSE(definition.addParticle(c.bone, c.mass, error)) << c.bone << " " << c.mass;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(definition.particles.empty());
    }
    RagDollDefinition definition;
    anim::test::addParticles(definition, {{1, 2.f}, {2, 1.f}, {3, 1.f}, {3, 4.f}});
    EXPECT_FLOAT_EQ(0.12f, definition.particles[0].radius);
    // Bones 2 and 3 have equal masses here but different radii, so the radius depends on the bone.
    EXPECT_FLOAT_EQ(0.05f, definition.particles[1].radius);
    EXPECT_FLOAT_EQ(0.1f, definition.particles[2].radius);
    // The result is a particle index. Index 3 is the second particle of bone 3; the first one has
    // index 2.
    EXPECT_EQ(3, definition.particleOfBone(3)); // the later particle of a bone wins
    EXPECT_EQ(-1, definition.particleOfBone(6));
}

TEST(RagDollSettingsRanges, ScriptValuesAreBroughtIntoTheirRanges)
{
    const RagDollSettings& s = RagDollSettings::checked();
    struct Case {
        const char* name;
        const char* text;
        float expected;
    };
    // Finite values outside a range go to its nearer bound. NaN has no nearer bound: slowMotion
    // becomes 1, not its upper limit of 10.
    const Case cases[] = {
        {"ragdoll_iterations", "1000000", 16.0f},      {"ragdoll_iterations", "-3", 0.0f},
        {"ragdoll_slowMotion", "nan", 1.0f},           {"ragdoll_slowMotion", "1e30", 10.0f},
        {"ragdoll_completeCollRadius", "-5", 0.0f},    {"ragdoll_completeCollRadius", "inf", 1.5f},
        {"ragdoll_sleep", "1e30", 60.0f},              {"ragdoll_boneSize", "7", 1.0f},
        {"ragdoll-max-inherit-speed", "1e9", 1000.0f}, {"ragdoll_legForwardAngle", "-1e9", -100.0f},
    };
    for (const Case& c : cases) {
        // The variables are shared by the whole process, so each case puts the old text back; the
        // last check relies on that when it expects 2 iterations. EXPECT does not leave the loop,
        // so a failed case is restored too.
        const std::string before = core::Vars::readString(c.name);
        core::Vars::assign(c.name, c.text);
        RagDollSettings::checked();
        EXPECT_FLOAT_EQ(core::Vars::readFloat(c.name), c.expected) << c.name << " " << c.text;
        core::Vars::assign(c.name, before.c_str());
    }
    EXPECT_EQ(*s.iterations, 2);
}

TEST_F(TwoParticles, AHugeIterationCountIsClampedBeforeItRuns)
{
    // The ragdoll was built in SetUp, before the count was raised, so the limit cannot come from
    // its construction.
    ScopedSetting<int> iterations(settings().iterations, 1000000);
    ragdoll->update(0.05f);
    EXPECT_EQ(*settings().iterations, RagDollSettings::kMaxIterations);
    for (const auto& particle : ragdoll->particles())
        EXPECT_TRUE(std::isfinite(particle.position.x) && std::isfinite(particle.position.y));
}

TEST(RagDollCreation, InheritedVelocityIsCappedAndCarriedIntoTheFirstStep)
{
    // 50 is shortened to 40 along its own direction. 30 is under the cap and has to come back
    // unchanged, hence the exact comparison.
    expectVecNear(Vec3(0, 0, 40), RagDoll::clampInheritedVelocity(Vec3(0, 0, 50)));
    EXPECT_EQ(Vec3(30, 0, 0), RagDoll::clampInheritedVelocity(Vec3(30, 0, 0)));

    RagDollDefinition definition;
    anim::test::addParticles(definition, {{6, 1.f}, {1, 1.f}});
    RagDoll ragdoll(definition, nullptr);
    math::Mat4 world;
    world.m[12] = 2.0f;
    // Verlet integration reads velocity as position minus oldPosition, so the speed along +z is
    // stored by placing oldPosition 0.15 behind. Without a skeleton, the particles start at the
    // matrix's translation.
    ragdoll.initFromSkeleton(world, Vec3(0, 0, 10));
    for (const RagDollParticle& p : ragdoll.particles()) {
        EXPECT_EQ(Vec3(2, 0, 0), p.position);
        expectVecNear(Vec3(2, 0, -0.15f), p.oldPosition);
    }
}

// A ragdoll that cannot move (no distance constraint, or no middle
// particle) reports where the body fell, never the world's origin: the
// soldier who follows it stays there.
TEST(RagDollCreation, ARagdollThatCannotMoveReportsWhereTheBodyFell)
{
    math::Mat4 world;
    world.m[12] = 4.0f;
    world.m[13] = 1.0f;
    world.m[14] = -12.0f;
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, float>> bones;
    };
    for (const Case& c : {Case{"a middle particle", {{1, 1.f}, {6, 1.f}}}, Case{"no middle particle", {{1, 1.f}}},
                          Case{"no particle", {}}}) {
        // None of the bodies gets a distance constraint, so even the one with a middle particle
        // cannot step. The fall position therefore has to come from initFromSkeleton, not from a
        // particle.
        RagDollDefinition definition;
        anim::test::addParticles(definition, c.bones);
        RagDoll ragdoll(definition, nullptr);
        ragdoll.initFromSkeleton(world, Vec3());
        EXPECT_EQ(Vec3(4, 1, -12), ragdoll.getLastMidPosition()) << c.what;
        EXPECT_EQ(Vec3(4, 1, -12), ragdoll.update(-1.0f)) << c.what;
        EXPECT_EQ(Vec3(4, 1, -12), ragdoll.update(0.05f)) << c.what;
    }
}

TEST(RagDollCreation, NetworkedBonesFollowTheEnableMask)
{
    RagDollDefinition definition;
    // Bone 6 appears at index 1 and index 4, and only the later one is ever networked, in line
    // with particleOfBone. Mask 2 leaves bone 6 alone, so that bit belongs to it; bone 2 stays off
    // under each mask tried.
    anim::test::addParticles(definition, {{1, 1.f}, {6, 1.f}, {15, 1.f}, {31, 1.f}, {6, 1.f}, {2, 1.f}});
    struct Case {
        int mask;
        std::vector<bool> networked;
    };
    for (const Case& c : {Case{15, {true, false, true, true, true, false}}, Case{0, {false, false, false, false, false, false}},
                          Case{2, {false, false, false, false, true, false}}}) {
        ScopedSetting<int> mask(settings().netBoneEnable, c.mask);
        RagDoll ragdoll(definition, nullptr);
        ragdoll.initFromSkeleton(math::Mat4::identity(), Vec3());
        for (std::size_t i = 0; i < c.networked.size(); ++i)
            EXPECT_EQ(c.networked[i], ragdoll.particles()[i].networked) << "mask " << c.mask << " particle " << i;
    }
}

TEST(RagDollCreation, ParticlesStartAtTheSkeletonBonesInWorldSpace)
{
    // The chain skeleton stands along y, bone i at height i (eight bones).
    iotest::ManagerFixture files;
    bool ok = false;
    Skeleton skeleton(anim::test::animationFixtures() + "chain.skeleton", ok);
    ASSERT_TRUE(ok);
    // Posed without a world matrix, so the absolutes stay in object space and initFromSkeleton
    // applies the world once: bone 6 goes from (0, 6, 0) to (100, 6, 0).
    skeleton.computeBoneTransforms(nullptr, -1);
    RagDollDefinition definition;
    // Bone 40 is a valid number for a definition, which accepts up to 127, but lies beyond this
    // skeleton's eight bones.
    anim::test::addParticles(definition, {{6, 1.f}, {1, 1.f}, {40, 1.f}});
    RagDoll ragdoll(definition, &skeleton);
    math::Mat4 world;
    world.m[12] = 100.0f;
    ragdoll.initFromSkeleton(world, Vec3());
    expectVecNear(Vec3(100, 6, 0), ragdoll.particles()[0].position);
    expectVecNear(Vec3(100, 1, 0), ragdoll.particles()[1].position);
    // A bone the owner's skeleton does not have starts at the object's origin.
    expectVecNear(Vec3(100, 0, 0), ragdoll.particles()[2].position);
}

} // namespace
