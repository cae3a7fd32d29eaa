// The soldier's node: always awake, turning about the vertical axis only,
// damped by water, limited contact accelerations, carried by a titan it
// stands on, and its history of transforms and poses.
#include "PhysicsTestSupport.h"
#include "SoldierTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/SoldierPhysicsNode.h"
#include "Physics/TransformHistory.h"

using math::Vec3;
using physics::SoldierPhysicsNode;
using physicstest::kStep;

namespace {

class SoldierPhysicsNodeTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics::setSoldierServices(&soldiers);
        world::setWorldTitans(&titans);
    }
    void TearDown() override
    {
        world::setWorldTitans(nullptr);
        physics::setSoldierServices(nullptr);
        PhysicsFixture::TearDown();
    }

    // A soldier node without gravity, so a step shows only what the test
    // gives it.
    SoldierPhysicsNode* soldier(const Vec3& p)
    {
        auto* node = attach<SoldierPhysicsNode>(body(p, 0.5f));
        node->setGravityModifier(0.0f);
        node->reset(false);
        return node;
    }

    physicstest::TestSoldierServices soldiers;
    physicstest::TestTitans titans;
};

TEST_F(SoldierPhysicsNodeTest, NeverSleepsAndTurnsOnlyAboutTheVerticalAxis)
{
    auto* node = soldier(Vec3());
    node->sleep();
    node->setSleepCounter(0);
    node->decrementSleepCounter();
    EXPECT_FALSE(node->isSleeping());
    EXPECT_EQ(node->getSleepCounter(), 1);
    EXPECT_EQ(node->getOtherCollisionLod(), 2);

    node->setAngularVelocity(Vec3(1, 2, 3));
    EXPECT_EQ(node->getAngularVelocity(), Vec3(0, 2, 0));
    node->addAngularVelocity(Vec3(5, 1, 5));
    EXPECT_EQ(node->getAngularVelocity(), Vec3(0, 3, 0));
    node->addAngularVelocity(Vec3(0, 4000, 0));
    EXPECT_EQ(node->getAngularVelocity(), Vec3(0, 1500, 0));

    // In a vehicle seat the soldier reports no motion of its own.
    node->setVelocity(Vec3(1, 0, 0));
    auto* seat = body(Vec3(10, 0, 0));
    seat->addChild(node->getObject());
    EXPECT_EQ(node->getVelocity(), Vec3());
    EXPECT_EQ(node->getAngularVelocity(), Vec3());
    EXPECT_EQ(node->getLastAcceleration(), Vec3());
    seat->removeChild(node->getObject());
}

TEST_F(SoldierPhysicsNodeTest, WaterDampsTheVelocityByDepth)
{
    struct Case {
        float depth;
        float damping;
    };
    const Case cases[] = {
        {0.0f, 0.99f},
        {0.03f, 0.03f * 0.9f + 0.97f * 0.99f},
        {0.05f, 0.05f * 0.9f + 0.95f * 0.99f},
        {0.2f, 0.945f},
        {0.5f, 0.945f},
        {0.8f, 0.8f * 0.9f + 0.2f * 0.99f},
        {1.0f, 0.9f},
        {3.0f, 0.9f},
    };
    for (const Case& c : cases) {
        auto* node = soldier(Vec3());
        node->setWaterDepth(c.depth);
        node->setVelocity(Vec3(10, 0, 0));
        node->update(kStep);
        EXPECT_NEAR(node->getVelocity().x, 10.0f * c.damping, 1e-4f) << c.depth;
        EXPECT_NEAR(node->getObject()->getAbsolutePosition().x, (10.0f + node->getVelocity().x) * 0.5f * kStep,
                    1e-5f);
        nodes->removeNode(node);
    }
}

TEST_F(SoldierPhysicsNodeTest, ContactAccelerationsAreAveragedAndTooLargeOnesDropped)
{
    struct Case {
        Vec3 contact;
        float expectedY;
    };
    for (const Case& c : {Case{Vec3(0, 200, 0), 200 * kStep * 0.99f}, Case{Vec3(0, 300, 0), 0.0f}}) {
        auto* node = soldier(Vec3());
        node->addContactForce(Vec3(), c.contact);
        node->update(kStep);
        EXPECT_NEAR(node->getVelocity().y, c.expectedY, 1e-4f) << c.contact.y;
        EXPECT_EQ(node->getContactAcceleration(), Vec3()) << "cleared by the step";
        nodes->removeNode(node);
    }
    auto* node = soldier(Vec3());
    node->addContactForce(Vec3(), Vec3(0, 30, 0));
    node->addContactForce(Vec3(), Vec3(0, 10, 0));
    node->addContactForce(Vec3(), Vec3(6, 20, 0));
    EXPECT_EQ(node->getContactAcceleration(), Vec3(2, 20, 0));
    EXPECT_EQ(node->getContactCount(), 3);
    node->setIsActive(false);
    node->addContactForce(Vec3(), Vec3(0, 1000, 0));
    EXPECT_EQ(node->getContactCount(), 3) << "ignored while inactive";
    node->setIsActive(true);
    // Accelerations are shortened to 1000 before they act.
    node->reset(false);
    node->setAcceleration(Vec3(0, 0, 5000));
    node->update(kStep);
    EXPECT_NEAR(node->getVelocity().z, 1000 * kStep * 0.99f, 1e-3f);
    EXPECT_EQ(node->getContactCount(), 0);
}

TEST_F(SoldierPhysicsNodeTest, DragActsMostAcrossTheSoldier)
{
    struct Case {
        Vec3 velocity;
        float axisFactor;
        float depth;
    };
    // Side, up and forward axes of an unrotated soldier; in water the
    // velocity counts 25 times at full depth.
    for (const Case& c : {Case{Vec3(1, 0, 0), 0.9f, 0.0f}, Case{Vec3(0, 0, 1), 0.25f, 0.0f},
                          Case{Vec3(0, 1, 0), 0.25f, 0.0f}, Case{Vec3(0.2f, 0, 0), 0.9f, 1.0f}}) {
        auto* node = soldier(Vec3());
        node->setDrag(0.5f);
        node->setMass(2.0f);
        node->setWaterDepth(c.depth);
        node->setVelocity(c.velocity);
        node->update(kStep);
        const float w = 1.0f + 24.0f * c.depth;
        const float speed = c.velocity.length();
        const float s = -(0.5f / 2.0f) * (w * speed) * (w * speed) * c.axisFactor * 0.033333335f;
        const float damping = c.depth >= 1.0f ? 0.9f : 0.99f;
        EXPECT_NEAR(node->getVelocity().length(), (speed + 30.0f * s * kStep) * damping, 1e-5f) << c.axisFactor;
        nodes->removeNode(node);
    }
}

TEST_F(SoldierPhysicsNodeTest, StandingOnAMovingTitanCarriesTheSoldierFortyStepsBeyond)
{
    auto* titan = body(Vec3(0, -5, 0), 50.0f);
    auto* titanNode = attach<physics::PointPhysicsNode>(titan, false);
    titanNode->setVelocity(Vec3(6, 0, 0));
    titans.titans[0] = titan;
    auto* deck = body(Vec3(0, -1, 0), 1.0f);
    titan->addChild(deck);

    auto* node = soldier(Vec3(0, 0, 0));
    for (int step = 0; step < 5; ++step) {
        node->setGroundObject(deck); // the collision pass finds the deck each step
        const float before = node->getObject()->getAbsolutePosition().x;
        node->update(kStep);
        EXPECT_EQ(node->getGroundObject(), nullptr) << "the ground lives one step";
        EXPECT_NEAR(node->getObject()->getAbsolutePosition().x - before, 6.0f * kStep, 1e-5f) << step;
    }
    for (int step = 0; step < 45; ++step) {
        const float before = node->getObject()->getAbsolutePosition().x;
        node->update(kStep);
        const float moved = node->getObject()->getAbsolutePosition().x - before;
        EXPECT_NEAR(moved, step < 39 ? 6.0f * kStep : 0.0f, 1e-5f) << step;
    }
    // A ground object that is no titan gives no ride.
    auto* crate = body(Vec3(20, -1, 0));
    attach<physics::PointPhysicsNode>(crate, false)->setVelocity(Vec3(3, 0, 0));
    auto* other = soldier(Vec3(20, 0, 0));
    other->setGroundObject(crate);
    other->update(kStep);
    EXPECT_FLOAT_EQ(other->getObject()->getAbsolutePosition().x, 20.0f);
    titan->removeChild(deck);
}

TEST_F(SoldierPhysicsNodeTest, HistoryKeepsTransformsWithThePoseAndInterpolates)
{
    auto* node = soldier(Vec3());
    world::IObject* object = node->getObject();
    int pose = 7;
    EXPECT_EQ(&node->getHistoricMatrix(0.05f, &pose), &object->getAbsoluteTransformation());
    EXPECT_EQ(pose, -1) << "no history yet";
    node->recordHistory(); // nothing to record into
    node->createHistory();
    ASSERT_TRUE(node->hasHistory());
    // Entries k = 0..19 at x = k, the pose alternating 1 and 2; the next free
    // entry is then 4, and the last write (k = 19) sits at 3.
    for (int k = 0; k < 20; ++k) {
        object->setAbsolutePosition(Vec3(static_cast<float>(k), 0, 0));
        soldiers.pose[object] = 1 + k % 2;
        node->recordHistory();
    }
    // 0.05 s = 1.5 steps: half-way between the writes two and three before
    // the next free entry (k = 18 and k = 17), with the older one's pose.
    const math::Mat4& m = node->getHistoricMatrix(0.05f, &pose);
    EXPECT_NEAR(m.getTranslation().x, 17.5f, 1e-3f);
    EXPECT_EQ(pose, 1 + 17 % 2);
    // One second back is held to 14 steps: between k = 4 and k = 5.
    EXPECT_NEAR(node->getHistoricMatrix(1.0f, &pose).getTranslation().x, 4.0f, 1e-3f);
    EXPECT_EQ(&node->getHistoricMatrix(0.0f, &pose), &object->getAbsoluteTransformation());
    EXPECT_EQ(pose, -1);
    node->setIsActive(false);
    EXPECT_EQ(&node->getHistoricMatrix(0.05f, &pose), &object->getAbsoluteTransformation());
    node->setIsActive(true);
    // A full reset empties the history and returns to the object's matrix
    // as the collision matrix.
    math::Mat4 stored;
    stored.setTranslation(Vec3(3, 3, 3));
    node->setCollisionMatrix(stored);
    EXPECT_EQ(node->getCollisionMatrix().getTranslation(), Vec3(3, 3, 3));
    node->reset(true);
    EXPECT_EQ(node->getCollisionMatrix().getTranslation(), object->getAbsolutePosition());
    EXPECT_NEAR(node->getHistoricMatrix(0.05f, &pose).getTranslation().x, 0.0f, 1e-6f);
    EXPECT_EQ(pose, 0);
}

// Turning and tilting transforms: each look back answers exactly what
// blending the rotations taken when each step was recorded gives (the
// history keeps the transformations and turns them into rotations only
// when asked).
TEST_F(SoldierPhysicsNodeTest, HistoryLooksBackAtTheRotationsOfTheRecordedSteps)
{
    auto* node = soldier(Vec3());
    world::IObject* object = node->getObject();
    node->createHistory();
    struct Recorded {
        Vec3 position;
        math::Quat rotation;
    };
    std::vector<Recorded> recorded;
    for (int k = 0; k < 21; ++k) {
        math::Mat4 m;
        m.setRotationDegrees(37.0f * static_cast<float>(k) - 170.0f, 11.0f * static_cast<float>(k % 5) - 20.0f,
                             k % 3 == 0 ? 175.0f : 3.0f * static_cast<float>(k));
        m.setTranslation(Vec3(static_cast<float>(k), 1.5f, -0.5f * static_cast<float>(k)));
        object->setAbsoluteTransformation(m);
        node->recordHistory();
        Recorded r{m.getTranslation(), {}};
        r.rotation.fromMatrix(m);
        recorded.push_back(r);
    }
    // Write k went to ring entry k % kHistoryLength: an entry holds the
    // last write that went there, and the next free one follows write 20.
    const int last = static_cast<int>(recorded.size()) - 1;
    const int next = (last + 1) % physics::kHistoryLength;
    auto entryOf = [&](int ringIndex) {
        const int k = ringIndex + physics::kHistoryLength <= last ? ringIndex + physics::kHistoryLength : ringIndex;
        return recorded[static_cast<std::size_t>(k)];
    };
    for (float age : {0.01f, 0.05f, 0.1f, 0.2f, 0.33f, 1.0f}) {
        const physics::HistoryBlend blend = physics::historyBlend(age, next);
        math::Mat4 expected;
        const Recorded older = entryOf(blend.older), newer = entryOf(blend.newer);
        physics::interpolateHistory(older.position, older.rotation, newer.position, newer.rotation, blend.t, expected);
        const math::Mat4& got = node->getHistoricMatrix(age, nullptr);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(got.r(r, c), expected.r(r, c)) << "age " << age << " at " << r << "," << c;
    }
}

} // namespace
