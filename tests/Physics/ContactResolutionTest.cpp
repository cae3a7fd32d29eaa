// Contact resolution arithmetic: merged push-outs, running means, the split
// of a contact by mass (clamps, sleepers woken by momentum, hard impacts),
// and the velocity change per contact (bounce, friction, clipping).
#include "Physics/ContactResolution.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/StaticPhysicsNode.h"

#include <gtest/gtest.h>

#include <cmath>

using math::Vec3;
using physics::ContactRecord;
using physics::MassShares;
using physics::PointPhysicsNode;

namespace {

TEST(ContactResolutionTest, PushesTheSameWayDoNotAddUpOppositeOnesCancel)
{
    struct Case {
        Vec3 first;
        Vec3 second;
        Vec3 merged;
    };
    for (const Case& c : {Case{Vec3(0, 0.3f, 0), Vec3(0, 0.5f, 0), Vec3(0, 0.5f, 0)},
                          Case{Vec3(0, 0.5f, 0), Vec3(0, 0.3f, 0), Vec3(0, 0.5f, 0)},
                          Case{Vec3(0, 0.3f, 0), Vec3(0, -0.5f, 0), Vec3(0, -0.2f, 0)},
                          Case{Vec3(-0.4f, 0, 0.1f), Vec3(-0.1f, 0, 0), Vec3(-0.4f, 0, 0.1f)},
                          Case{Vec3(), Vec3(1, -2, 3), Vec3(1, -2, 3)}}) {
        Vec3 accumulator;
        physics::mergeCorrection(accumulator, c.first);
        physics::mergeCorrection(accumulator, c.second);
        EXPECT_EQ(accumulator, c.merged);
    }
    // The count of 1 says that the mean already holds one sample: x becomes (2 + 4) / 2 = 3 and y
    // becomes (2 - 2) / 2 = 0. In z the mean would be 0.00000075, which is set to zero.
    Vec3 mean(2, 2, 0);
    physics::addToRunningMean(mean, 1, Vec3(4, -2, 0.0000015f));
    EXPECT_EQ(mean, Vec3(3, 0, 0)) << "tiny components flushed";
}

// Makes nodes of a given mass, awake or asleep, and lists them in made so that TearDown releases
// each one. Tests must not release these nodes themselves.
class MassSplitTest : public ::testing::Test {
protected:
    PointPhysicsNode* node(float mass, bool awake = true)
    {
        auto* n = new PointPhysicsNode();
        n->setMass(mass);
        if (awake)
            n->wakeUp();
        else
            n->sleep();
        made.push_back(n);
        return n;
    }
    void TearDown() override
    {
        for (PointPhysicsNode* n : made)
            n->release();
    }
    std::vector<PointPhysicsNode*> made;
};

TEST_F(MassSplitTest, AwakeBodiesShareByMassWithinTheClamp)
{
    struct Case {
        float massA;
        float massB;
        float a;
    };
    // A's share is B's mass over the sum, held between 0.05 and 0.95: masses 300 and 100 give 100
    // / 400 = 0.25, while 1000 and 1 give about 0.001, raised to 0.05. Two massless bodies get
    // half each instead of 0 / 0.
    for (const Case& c : {Case{1900, 100, 0.05f}, Case{100, 1900, 0.95f}, Case{1000, 1, 0.05f},
                          Case{1, 1000, 0.95f}, Case{300, 100, 0.25f}, Case{0, 0, 0.5f}}) {
        const MassShares s = physics::splitByMass(*node(c.massA), *node(c.massB), false, false, false, -1.0f);
        EXPECT_FLOAT_EQ(s.a, c.a) << c.massA << " " << c.massB;
        // B's share is negative because B is moved the opposite way from A. The sizes of the two
        // shares add up to 1.
        EXPECT_FLOAT_EQ(s.b, c.a - 1.0f);
        EXPECT_FLOAT_EQ(s.ca, s.a);
        EXPECT_FLOAT_EQ(s.cb, s.b);
    }
    // Particles are split without the clamp.
    const MassShares p = physics::splitByMass(*node(1000), *node(1), false, false, true, -1.0f);
    EXPECT_NEAR(p.a, 1.0f / 1001.0f, 1e-7f);
}

TEST_F(MassSplitTest, ASleeperIsWokenOnlyByMomentumAboveItsMass)
{
    // A moving at 2 into a sleeping B of mass 50: a momentum of 20 x 2
    // = 40 does not exceed 50; 30 x 2 = 60 does.
    for (float massA : {20.0f, 30.0f}) {
        PointPhysicsNode* a = node(massA);
        PointPhysicsNode* b = node(50.0f, false);
        // The closing speed comes from the last argument, as the nodes are given no velocity. The
        // call can also change its input by waking the sleeper.
        const MassShares s = physics::splitByMass(*a, *b, false, false, false, -2.0f);
        const bool woken = massA == 30.0f;
        EXPECT_EQ(!b->isSleeping(), woken) << massA;
        // Once woken, B takes part by mass and A gets 50 / 80 = 0.625. While B sleeps it counts as
        // immovable and A takes the whole change.
        EXPECT_FLOAT_EQ(s.a, woken ? 50.0f / (50.0f + massA) : 1.0f);
        EXPECT_FLOAT_EQ(s.ca, 1.0f) << "the correction keeps the sleeper's share";
        EXPECT_FLOAT_EQ(s.cb, 0.0f);
    }
    // The other way round: a sleeping A hit by B.
    PointPhysicsNode* a = node(50.0f, false);
    const MassShares s = physics::splitByMass(*a, *node(30.0f), false, false, false, -2.0f);
    EXPECT_FALSE(a->isSleeping());
    EXPECT_FLOAT_EQ(s.a, 30.0f / 80.0f);
    EXPECT_FLOAT_EQ(s.ca, 0.0f);
}

TEST_F(MassSplitTest, HardImpactsSplitTheCorrectionHalfAndHalfAndMajorActorsDoNotMove)
{
    // Beyond a speed of 10, in either direction, only the correction is halved; the velocity share
    // stays at 100 / 2000 = 0.05. At exactly 10 the correction still follows the masses.
    for (float vn : {-10.5f, 10.5f}) {
        const MassShares s = physics::splitByMass(*node(1900), *node(100), false, false, false, vn);
        EXPECT_FLOAT_EQ(s.a, 0.05f);
        EXPECT_FLOAT_EQ(s.ca, 0.5f);
        EXPECT_FLOAT_EQ(s.cb, -0.5f);
    }
    EXPECT_FLOAT_EQ(physics::splitByMass(*node(1900), *node(100), false, false, false, -10.0f).ca, 0.05f);

    auto* ground = new physics::StaticPhysicsNode(); // major actor, asleep
    PointPhysicsNode* prop = node(5.0f, false);
    // A speed of 20 would count as a hard impact, but the major actor flag wins: the prop takes
    // the full correction, not half.
    const MassShares s = physics::splitByMass(*prop, *ground, false, true, false, -20.0f);
    EXPECT_EQ(s.a, 1.0f);
    EXPECT_EQ(s.b, 0.0f);
    EXPECT_EQ(s.ca, 1.0f);
    EXPECT_EQ(s.cb, 0.0f);
    EXPECT_TRUE(prop->isSleeping()) << "a static partner wakes nothing";
    const MassShares r = physics::splitByMass(*ground, *prop, true, false, false, -20.0f);
    EXPECT_EQ(r.a, 0.0f);
    EXPECT_EQ(r.b, -1.0f);
    // The ground was not made by node(), so TearDown does not release it.
    ground->release();
}

// The approach speed is positive when the body moves against the normal: normal (0, 1, 0) with
// velocity (0, -4, 0) gives 4.
ContactRecord record(const Vec3& normal, const Vec3& velocity, float elasticity, float friction)
{
    ContactRecord r;
    r.normal = normal;
    r.reversedVelocity = -velocity;
    r.approachSpeed = -Vec3::dot(normal, velocity);
    r.elasticity = elasticity;
    r.friction = friction;
    return r;
}

TEST(ContactResolutionTest, VelocityChangesBounceRubAndAreClipped)
{
    std::vector<Vec3> dv;
    // Head-on: (1 + elasticity) x approach speed along the normal.
    physics::contactVelocityChanges({record(Vec3(0, 1, 0), Vec3(0, -4, 0), 0.5f, 0.8f)}, dv);
    ASSERT_EQ(dv.size(), 1u);
    // 1.5 x 4 = 6. The friction of 0.8 changes nothing, since a head-on velocity has no sliding
    // part.
    EXPECT_EQ(dv[0], Vec3(0, 6, 0));

    // Grazing: nearly the full friction against the sliding direction.
    physics::contactVelocityChanges({record(Vec3(0, 1, 0), Vec3(10, -0.1f, 0), 0.0f, 0.5f)}, dv);
    // The cosine between velocity and normal, about 0.01 here. Its cube hardly lowers the friction
    // of 0.5, which then scales the normal change of 0.1 to about -0.05 in x.
    const float c = 0.1f / std::sqrt(100.01f);
    const float friction = (1.0f - c * c * c) * 0.5f;
    EXPECT_NEAR(dv[0].y, 0.1f, 1e-6f);
    EXPECT_NEAR(dv[0].x, -friction * 0.1f, 1e-6f);

    // Moving away: no change. Two equal contacts share the approach.
    physics::contactVelocityChanges({record(Vec3(0, 1, 0), Vec3(0, 3, 0), 0.0f, 0.0f),
                                     record(Vec3(0, 1, 0), Vec3(0, -2, 0), 0.0f, 0.0f),
                                     record(Vec3(0, 1, 0), Vec3(0, -2, 0), 0.0f, 0.0f)},
                                    dv);
    // The receding contact keeps its slot with a zero change, so results stay in step with the
    // records.
    ASSERT_EQ(dv.size(), 3u);
    EXPECT_EQ(dv[0], Vec3());
    EXPECT_EQ(dv[1], Vec3(0, 1, 0));
    EXPECT_EQ(dv[2], Vec3(0, 1, 0));

    // Above 1000 the change is shortened to 1000.
    physics::contactVelocityChanges({record(Vec3(0, 1, 0), Vec3(0, -800, 0), 1.0f, 0.0f)}, dv);
    // (1 + 1) x 800 = 1600 is cut to 1000.
    EXPECT_NEAR(dv[0].y, 1000.0f, 1e-2f);
}

} // namespace
