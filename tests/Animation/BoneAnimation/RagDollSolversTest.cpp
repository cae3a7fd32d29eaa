/*
 * Checks each ragdoll constraint solver on its own, by calling it directly on small hand-placed
 * particle sets instead of running a whole update. Each test fills a definition, builds a ragdoll
 * in a known pose, solves, and compares positions. Single solves verify how a correction is shared
 * or whether it happens at all; repeated solves verify that the angular and dihedral solvers
 * settle at their limits. Settings that switch a solver off or on are changed only within a test.
 */
#include "RagDollFixtures.h"

#include "Animation/BoneAnimation/RagDoll.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace anim;
using anim::test::expectVecNear;
using anim::test::ScopedSetting;
using anim::test::settings;
using math::Vec3;

namespace {

float distance(const RagDoll& r, int a, int b)
{
    return (r.particles()[static_cast<std::size_t>(b)].position - r.particles()[static_cast<std::size_t>(a)].position)
        .length();
}

TEST(RagDollDistance, CorrectionIsSharedByInverseMass)
{
    RagDollDefinition definition;
    // The masses are 1 and 3. The pair is 1 m too far apart, and the inverse masses 1 and 1/3
    // split that into 0.75 m for the light particle and 0.25 m for the heavy one.
    anim::test::addParticles(definition, {{6, 1.f}, {1, 3.f}});
    definition.distanceConstraints.push_back({0, 1, 1.0f});
    auto ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 0, 0), Vec3(2, 0, 0)});
    ragdoll->solveDistanceConstraints();
    expectVecNear(Vec3(0.75f, 0, 0), ragdoll->particles()[0].position);
    expectVecNear(Vec3(1.75f, 0, 0), ragdoll->particles()[1].position);
    // Positions only: the correction becomes velocity at the next step.
    EXPECT_EQ(Vec3(0, 0, 0), ragdoll->particles()[0].oldPosition);

    // Coincident particles have no direction and stay.
    auto same = anim::test::makeRagDoll(definition, {Vec3(1, 1, 1), Vec3(1, 1, 1.00005f)});
    same->solveDistanceConstraints();
    EXPECT_EQ(Vec3(1, 1, 1), same->particles()[0].position);
    EXPECT_EQ(Vec3(1, 1, 1.00005f), same->particles()[1].position);
}

TEST(RagDollDistance, MinimumDistanceOnlyPushesApart)
{
    RagDollDefinition definition;
    anim::test::addParticles(definition, {{6, 1.f}, {1, 1.f}});
    definition.minDistanceConstraints.push_back({0, 1, 1.0f});
    auto far = anim::test::makeRagDoll(definition, {Vec3(0, 0, 0), Vec3(2, 0, 0)});
    far->solveMinDistanceConstraints();
    EXPECT_FLOAT_EQ(2.0f, distance(*far, 0, 1));
    // 0.5 m too close with equal masses: each particle moves 0.25 m outward.
    auto near = anim::test::makeRagDoll(definition, {Vec3(0, 0, 0), Vec3(0.5f, 0, 0)});
    near->solveMinDistanceConstraints();
    EXPECT_FLOAT_EQ(1.0f, distance(*near, 0, 1));
}

TEST(RagDollDistance, LinkedRagdollNeverMovesNetworkedParticles)
{
    RagDollDefinition definition;
    // Bones 1 and 6 are networked by default, bone 3 is not.
    anim::test::addParticles(definition, {{1, 1.f}, {6, 1.f}, {3, 1.f}});
    definition.distanceConstraints.push_back({0, 1, 1.0f}); // both networked
    definition.distanceConstraints.push_back({1, 2, 1.0f}); // networked and free
    auto ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(4, 0, 0)});
    ragdoll->setLinked(true);
    ragdoll->solveDistanceConstraints();
    EXPECT_EQ(Vec3(0, 0, 0), ragdoll->particles()[0].position);
    // The first pair stays 2 m apart despite its 1 m rest length, since the network alone decides
    // where its particles are.
    EXPECT_EQ(Vec3(2, 0, 0), ragdoll->particles()[1].position);
    // The free particle moves by its own share (half of the 1 m error).
    expectVecNear(Vec3(3.5f, 0, 0), ragdoll->particles()[2].position);
}

// The limit is the distance between the outer ends of two arms at the given angle: sqrt(0.4² +
// 0.45²) = 0.602 at 90 degrees, the difference of the arms at 0 and their sum at 180. The sign of
// the angle carries over to an angular limit, while a dihedral limit ignores it.
TEST(RagDollAngular, LimitsFollowTheLawOfCosines)
{
    EXPECT_NEAR(0.602f, angularConstraintLimit(0.4f, 0.45f, 90.0f), 5e-4f);
    EXPECT_NEAR(-0.602f, angularConstraintLimit(0.4f, 0.45f, -90.0f), 5e-4f);
    EXPECT_NEAR(0.05f, angularConstraintLimit(0.4f, 0.45f, 0.0f), 1e-5f);
    EXPECT_NEAR(0.85f, angularConstraintLimit(0.4f, 0.45f, 180.0f), 1e-5f);
    EXPECT_FLOAT_EQ(dihedralConstraintLimit(0.4f, 0.45f, 60.0f), dihedralConstraintLimit(0.4f, 0.45f, -60.0f));
}

// A joint at the origin with arms of 1 m along x and toward the given end.
std::unique_ptr<RagDoll> joint(RagDollDefinition& definition, float limit, const Vec3& end)
{
    anim::test::addParticles(definition, {{6, 1.f}, {1, 1.f}, {2, 1.f}});
    // The middle index is the joint, here particle 0; particles 1 and 2 are the outer ends, and
    // each arm has length 1.
    definition.angularConstraints.push_back({1, 0, 2, 1.0f, 1.0f, limit});
    return anim::test::makeRagDoll(definition, {Vec3(0, 0, 0), Vec3(1, 0, 0), end});
}

TEST(RagDollAngular, ActsOnlyOutsideItsRange)
{
    const float right = std::sqrt(2.0f); // outer distance at 90 degrees
    const Vec3 closed(std::cos(0.5f), std::sin(0.5f), 0); // about 29 degrees: distance ~0.49
    const Vec3 open(-1, 0, 0);                            // 180 degrees: distance 2
    struct Case {
        float limit;
        Vec3 end;
        bool acts;
    };
    // A positive limit is a least outer distance: 0.49 is below 1.41 and gets corrected, 2 is not.
    // A negative limit is a greatest distance, so the outcomes swap. Zero switches the constraint
    // off.
    for (const Case& c : {Case{right, closed, true}, Case{right, open, false}, Case{-right, closed, false},
                          Case{-right, open, true}, Case{0.0f, open, false}}) {
        RagDollDefinition definition;
        auto ragdoll = joint(definition, c.limit, c.end);
        ragdoll->solveAngularConstraints();
        // Exact comparison is intended: a constraint that does not act must not write the position
        // at all.
        const bool moved = ragdoll->particles()[2].position != c.end;
        EXPECT_EQ(c.acts, moved) << "limit " << c.limit << " end " << c.end.x;
    }
}

TEST(RagDollAngular, RepeatedSolvingReachesTheLimitAndKeepsTheBones)
{
    RagDollDefinition definition;
    const float limit = std::sqrt(2.0f);
    auto ragdoll = joint(definition, limit, Vec3(std::cos(0.5f), std::sin(0.5f), 0));
    // One solve need not reach the limit, because corrections of the outer distance and of the
    // arms disturb each other; repetition lets them settle.
    for (int i = 0; i < 200; ++i)
        ragdoll->solveAngularConstraints();
    EXPECT_NEAR(limit, distance(*ragdoll, 1, 2), 2e-3f);
    // The definition has no distance constraints, so the angular solver itself has to hold the
    // arms at 1 m.
    EXPECT_NEAR(1.0f, distance(*ragdoll, 0, 1), 2e-3f);
    EXPECT_NEAR(1.0f, distance(*ragdoll, 0, 2), 2e-3f);

    ScopedSetting<int> off(settings().useAngularConstraints, 0);
    // A new definition is needed because joint appends its particles and constraint to the one it
    // is given.
    RagDollDefinition other;
    const Vec3 end(std::cos(0.5f), std::sin(0.5f), 0);
    auto untouched = joint(other, limit, end);
    untouched->solveAngularConstraints();
    EXPECT_EQ(end, untouched->particles()[2].position);
}

TEST(RagDollDihedral, ActsBelowItsLimitAndNeverAtZero)
{
    // Segments a-b and c-d folded onto each other (both along +x from b/c).
    auto build = [](RagDollDefinition& definition, float limit) {
        anim::test::addParticles(definition, {{6, 1.f}, {1, 1.f}, {2, 1.f}, {3, 1.f}});
        definition.dihedralConstraints.push_back({0, 1, 2, 3, 1.0f, 1.0f, 1.0f, limit});
        // The second segment starts 1.2 m long, although its rest length is 1. With 1 in place of
        // 1.2 the segments would match exactly and their ends would have no direction to separate
        // along.
        return anim::test::makeRagDoll(definition,
                                       {Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1.2f, 1, 0)});
    };
    RagDollDefinition zeroDefinition;
    auto zero = build(zeroDefinition, 0.0f);
    zero->solveDihedralConstraints();
    EXPECT_EQ(Vec3(1, 0, 0), zero->particles()[0].position);
    EXPECT_EQ(Vec3(1.2f, 1, 0), zero->particles()[3].position);

    RagDollDefinition definition;
    const float limit = dihedralConstraintLimit(1.0f, 1.0f, 90.0f);
    auto ragdoll = build(definition, limit);
    for (int i = 0; i < 200; ++i)
        ragdoll->solveDihedralConstraints();
    const auto& p = ragdoll->particles();
    // Shifts c-d so that c lies on b, which takes the offset between the segments out of the
    // measure. At the start this gives (1.2, 0, 0), only 0.2 m from a.
    const Vec3 moved = p[1].position + (p[3].position - p[2].position);
    // Only a lower bound is checked, as the constraint pushes the ends apart but does not pull
    // them together.
    EXPECT_GT((moved - p[0].position).length(), limit - 2e-3f);
    EXPECT_NEAR(1.0f, distance(*ragdoll, 0, 1), 2e-3f);
    EXPECT_NEAR(1.0f, distance(*ragdoll, 2, 3), 2e-3f);
}

struct Legs : ::testing::Test {
    // No constraints are added to this definition: the leg solver works from the particles alone.
    // Particles 0 and 1 are the hips, 3 and 4 the knee and foot below hip 1, 5 and 6 those below
    // hip 0.
    RagDollDefinition definition;
    std::unique_ptr<RagDoll> ragdoll;
    void SetUp() override
    {
        // Standing body facing -z; knees bent backwards (toward +z of the hips).
        anim::test::addParticles(definition,
                                 {{6, 1.f}, {1, 1.f}, {31, 1.f}, {2, 1.f}, {4, 1.f}, {7, 1.f}, {9, 1.f}});
        ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 1, 0), Vec3(0.3f, 1, 0), Vec3(0.15f, 1.5f, 0),
                                                       Vec3(0.3f, 0.5f, 0.1f), Vec3(0.3f, 0, 0),
                                                       Vec3(0, 0.5f, 0.1f), Vec3(0, 0, 0)});
    }
};

TEST_F(Legs, KneeCorrectionRunsAndSwingCorrectionIsOffByDefault)
{
    // Plain auto makes a copy, which is the snapshot; the reference taken after solving shows the
    // live particles.
    const auto before = ragdoll->particles();
    ragdoll->solveLegConstraints();
    const auto& after = ragdoll->particles();
    // Hips untouched (no swing correction); knees and feet moved apart along the side axis.
    EXPECT_EQ(before[0].position, after[0].position);
    EXPECT_EQ(before[1].position, after[1].position);
    EXPECT_NE(before[3].position, after[3].position);
    EXPECT_NE(before[4].position, after[4].position);
    // The shifts of knee and foot cancel out, so the correction bends the leg without pushing it
    // as a whole.
    EXPECT_NEAR(0.0f, Vec3::dot(after[3].position - before[3].position + after[4].position - before[4].position,
                                Vec3(1, 1, 1)),
                1e-6f);

    // With this factor at zero the knee correction is off too, so another solve must leave every
    // particle exactly in place.
    ScopedSetting<float> off(settings().legPointForwardFactor, 0.0f);
    const auto settled = ragdoll->particles();
    ragdoll->solveLegConstraints();
    for (std::size_t i = 0; i < settled.size(); ++i)
        EXPECT_EQ(settled[i].position, ragdoll->particles()[i].position);
}

TEST_F(Legs, SwingCorrectionMovesHipAndKneeWhenEnabled)
{
    ScopedSetting<float> factor(settings().legForwardFactor, 0.5f);
    // The knee correction is switched off so that any movement of the knee comes from the swing
    // correction.
    ScopedSetting<float> point(settings().legPointForwardFactor, 0.0f);
    const auto before = ragdoll->particles();
    ragdoll->solveLegConstraints();
    // The thighs lean backwards: forward . thigh is below the back bound.
    EXPECT_NE(before[1].position, ragdoll->particles()[1].position);
    // The body faces -z and the thigh runs from hip to knee by (0, -0.5, 0.1), so forward . thigh
    // is -0.1, or about -0.2 for a unit thigh.
    EXPECT_NE(before[3].position, ragdoll->particles()[3].position);
}

} // namespace
