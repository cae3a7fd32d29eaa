// The rigid-body node of mesh objects: sleep detection, the small-object
// gravity, halved vertical impulses, the transform history, forwarding from
// child parts, box inertia and box drag from the collision geometry, and the
// guards for objects without geometry, zero modifiers and masses, and values
// that are not numbers.
#include "MeshFixtures.h"
#include "PhysicsTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Physics/CollisionMesh.h"
#include "Physics/PhysicsNode.h"

#include <cmath>
#include <limits>
#include <map>

using math::Vec3;
using physics::PhysicsNode;
using physicstest::kStep;

namespace {

class MeshNodeTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        system->setGravity(0.0f);
    }

    // A body with a mesh node and, unless mesh is empty, the collision of
    // that fixture mesh.
    PhysicsNode* meshBody(const Vec3& p, const std::string& mesh = "crate")
    {
        physicstest::Body* b = body(p);
        if (!mesh.empty()) {
            physics::CollisionMesh* collision = collisionOf(mesh);
            b->setExtension(world::kExtCollision, collision);
            collision->release(); // the object keeps it
        }
        auto* node = attach<PhysicsNode>(b);
        node->setMass(1.0f);
        node->setInertiaModifier(Vec3(1, 1, 1));
        return node;
    }
    // A new collision instance (one reference) of the fixture mesh.
    physics::CollisionMesh* collisionOf(const std::string& name)
    {
        auto it = meshes.find(name);
        if (it == meshes.end())
            it = meshes.emplace(name, physics::test::loadFixture(name)).first;
        EXPECT_TRUE(it->second.at(0)->isLoaded()) << name;
        return new physics::CollisionMesh(it->second.at(0).get(), nullptr);
    }
    void step(float dt = kStep) { nodes->update(dt, 0, nullptr); }

    iotest::ManagerFixture files;
    std::map<std::string, physics::CollisionGeometries> meshes;
};

TEST_F(MeshNodeTest, RestingCrateLosesOneCountPerQuietStepThenStaysAtRest)
{
    PhysicsNode* node = meshBody(Vec3(0, 5, 0));
    ASSERT_EQ(node->getSleepCounter(), 30) << "awake after construction";
    for (int i = 1; i <= 30; ++i) {
        EXPECT_FALSE(node->isSleeping()) << "step " << i;
        step();
        EXPECT_EQ(node->getSleepCounter(), 30 - i);
    }
    EXPECT_TRUE(node->isSleeping());
    system->setGravity(-14.73f);
    for (int i = 0; i < 5; ++i) {
        step();
        EXPECT_EQ(node->getVelocity(), Vec3());
        EXPECT_FLOAT_EQ(node->getPosition().y, 5.0f);
    }
    EXPECT_FLOAT_EQ(node->getAcceleration().y, -14.73f) << "only next step's gravity is held";

    // A push of the object (by a response) wakes it through the measured
    // movement.
    node->setPosition(Vec3(0, 6, 0));
    step();
    EXPECT_FALSE(node->isSleeping());
}

TEST_F(MeshNodeTest, MeanMeasuredSpeedOfExactlyTheThresholdWakes)
{
    // dt 0.5 and moves of 0.25 give a measured speed of exactly 0.5.
    struct Case {
        float move;
        float turn;
        bool awake;
    };
    for (const Case& c : {Case{0.25f, 0.0f, true}, Case{0.24f, 0.0f, false}, Case{0.0f, 0.5f, true},
                          Case{0.0f, 0.49f, false}}) {
        PhysicsNode* node = meshBody(Vec3(0, 0, 0));
        node->setSleepCounter(10);
        step(0.5f); // starts the detection: measures nothing
        for (int i = 0; i < 5; ++i) {
            node->setSleepCounter(10);
            node->setPosition(node->getPosition() + Vec3(c.move, 0, 0));
            // Read into the angular ring before the node integrates it.
            node->setAngularVelocity(Vec3(0, c.turn, 0));
            step(0.5f);
        }
        EXPECT_EQ(node->getSleepCounter() == 30, c.awake) << c.move << " " << c.turn;
        nodes->removeNode(node);
    }
}

TEST_F(MeshNodeTest, SmallSupportedObjectsMovingDownGetATenthOfGravity)
{
    system->setGravity(-10.0f);
    struct Case {
        const char* mesh;
        bool supported;
        float vy;
        float gravity;
    };
    for (const Case& c : {Case{"pebble", true, -1.0f, -1.0f}, Case{"pebble", false, -1.0f, -10.0f},
                          Case{"pebble", true, 1.0f, -10.0f}, Case{"crate", true, -1.0f, -10.0f}}) {
        PhysicsNode* node = meshBody(Vec3(0, 10, 0), c.mesh);
        EXPECT_EQ(node->isSmallObject(), std::string(c.mesh) == "pebble");
        node->setVelocity(Vec3(0, c.vy, 0));
        node->setAcceleration(Vec3());
        node->setIsSupported(c.supported);
        nodes->update(kStep, 0, node);
        EXPECT_FLOAT_EQ(node->getAcceleration().y, c.gravity) << c.mesh << " " << c.supported << " " << c.vy;
        EXPECT_FALSE(node->isSupported()) << "cleared by each step";
        nodes->removeNode(node);
    }
}

TEST_F(MeshNodeTest, VerticalImpulsesAreHalved)
{
    PhysicsNode* node = meshBody(Vec3());
    node->addImpulse(Vec3(), Vec3(2, 10, 0));
    step();
    EXPECT_NEAR(node->getVelocity().y, 5.0f * 0.99f, 1e-5f);
    EXPECT_NEAR(node->getVelocity().x, 2.0f * 0.99f, 1e-5f);
    EXPECT_EQ(node->getImpulse(), Vec3()) << "used up";
}

TEST_F(MeshNodeTest, HistoricMatricesInterpolateAndLookBackAtMostFourteenSteps)
{
    PhysicsNode* node = meshBody(Vec3());
    EXPECT_EQ(&node->getHistoricMatrix(0.05f, nullptr), &node->getMatrix()) << "no history yet";
    node->createHistory();
    // Sixteen writes: the entry written k writes before the next free one
    // holds x = 16 - k and a turn of 10 (16 - k) degrees about y.
    for (int k = 0; k < 16; ++k) {
        math::Mat4 m;
        m.setRotationY(10.0f * static_cast<float>(k));
        m.setTranslation(Vec3(static_cast<float>(k), 0, 0));
        node->setMatrix(m);
        node->recordHistory();
    }
    const math::Mat4& half = node->getHistoricMatrix(0.05f, nullptr);
    EXPECT_NEAR(half.getTranslation().x, 13.5f, 1e-3f);
    math::Mat4 expected;
    expected.setRotationY(135.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Vec3::dot(half.getRow(i), expected.getRow(i)), 1.0f, 1e-4f) << "row " << i;
    EXPECT_NEAR(node->getHistoricMatrix(1.0f, nullptr).getTranslation().x, 0.0f, 1e-3f)
        << "the oldest entries, not 30 steps back";
    EXPECT_EQ(&node->getHistoricMatrix(0.0f, nullptr), &node->getMatrix());
    node->reset(true);
    EXPECT_EQ(node->getHistoricMatrix(0.05f, nullptr).getTranslation(), Vec3()) << "cleared by a full reset";
}

TEST_F(MeshNodeTest, ChildPartsForwardPointOperationsAndIgnoreTheirOwnAccumulators)
{
    PhysicsNode* parent = meshBody(Vec3(0, 0, 0));
    auto* childObject = new physicstest::Body(templ, 1.0f);
    bodies.front()->addChild(childObject);
    childObject->setPosition(Vec3(1, 0, 0));
    auto* child = attach<PhysicsNode>(childObject);

    child->setAcceleration(Vec3(5, 0, 0));
    child->setAngularVelocity(Vec3(0, 1, 0));
    EXPECT_EQ(child->getAcceleration(), Vec3());
    EXPECT_EQ(child->getAngularVelocity(), Vec3());
    child->addForceAtPosition(Vec3(1, 0, 0), Vec3(0, 0, 3));
    EXPECT_EQ(parent->getAcceleration(), Vec3(0, 0, 3));
    EXPECT_EQ(parent->getAngularAcceleration(), Vec3::cross(Vec3(1, 0, 0), Vec3(0, 0, 3)));
    child->addImpulse(Vec3(0, 1, 0), Vec3(2, 0, 0));
    EXPECT_EQ(parent->getImpulse(), Vec3(2, 0, 0)) << "unchanged";
    child->addContactForce(Vec3(), Vec3(1, 1, 1));
    EXPECT_EQ(child->getContactCount(), 0);

    // A child follows its root's sleep counter and never moves itself.
    parent->setSleepCounter(7);
    nodes->update(kStep, 0, child);
    EXPECT_EQ(child->getSleepCounter(), 7);
    EXPECT_EQ(childObject->getPosition(), Vec3(1, 0, 0));

    child->setForwardToParent(false);
    child->addImpulse(Vec3(), Vec3(0, 0, 4));
    EXPECT_EQ(child->getImpulse(), Vec3(0, 0, 4));
}

TEST_F(MeshNodeTest, ImpulsesAndContactForcesAtPointsTurnTheBody)
{
    PhysicsNode* node = meshBody(Vec3(1, 2, 3));
    node->applyImpulseAtPosition(Vec3(1, 2, 4), Vec3(1, 0, 0));
    EXPECT_EQ(node->getVelocity(), Vec3(1, 0, 0));
    EXPECT_EQ(node->getAngularVelocity(), Vec3(0, 1, 0));
    EXPECT_EQ(node->getVelocityAtPoint(Vec3(2, 2, 3)), Vec3(1, 0, -1));

    node->addContactForce(Vec3(1, 2, 4), Vec3(2, 0, 0));
    node->addContactForce(Vec3(1, 2, 3), Vec3(4, 0, 0));
    EXPECT_EQ(node->getContactCount(), 2);
    EXPECT_EQ(node->getContactAcceleration(), Vec3(3, 0, 0)) << "the mean";
    EXPECT_EQ(node->getContactAngularAcceleration(), Vec3(0, 1, 0));

    // The offset of the centre of mass moves the lever of forces.
    const Vec3 centre(0, 1, 0);
    node->setCenterOfMassOffset(centre);
    node->setAngularAcceleration(Vec3());
    node->addForceAtOffset(Vec3(), Vec3(1, 0, 0));
    EXPECT_EQ(node->getAngularAcceleration(), Vec3::cross(Vec3(0, -1, 0), Vec3(1, 0, 0)));
}

TEST_F(MeshNodeTest, TurnsAboutTheCentreOfMass)
{
    PhysicsNode* node = meshBody(Vec3(4, 0, 0));
    const Vec3 centre(1, 0, 0);
    node->setCenterOfMassOffset(centre);
    node->setAngularVelocity(Vec3(0, 3, 0));
    for (int i = 0; i < 10; ++i) {
        step();
        Vec3 lever;
        node->getMatrix().rotateVector(centre, lever);
        const Vec3 c = node->getPosition() + lever;
        EXPECT_NEAR(c.x, 5.0f, 1e-4f);
        EXPECT_NEAR(c.z, 0.0f, 1e-4f);
    }
    EXPECT_GT(std::fabs(node->getPosition().z), 0.1f) << "the position swings around it";
}

TEST_F(MeshNodeTest, BoxInertiaFromTheGeometryAndAUnitBoxWithOneReportWithoutIt)
{
    PhysicsNode* plank = meshBody(Vec3(), "plank"); // 4 x 0.5 x 1
    EXPECT_EQ(plank->getInverseInertia(), Vec3(3.0f / 1.25f, 3.0f / 17.0f, 3.0f / 16.25f));

    PhysicsNode* bare = meshBody(Vec3(), "");
    EXPECT_EQ(bare->getInverseInertia(), Vec3(1.5f, 1.5f, 1.5f));
    bare->invalidateInertia();
    bare->getInverseInertia();
    bare->setDrag(1.0f);
    bare->setVelocity(Vec3(10, 0, 0));
    step();
    EXPECT_NEAR(bare->getVelocity().x, 9.9f, 1e-4f) << "no box drag";
    EXPECT_TRUE(bare->hasReportedMissingGeometry());
    int count = 0;
    for (const std::string& r : reports)
        count += r.find("level of detail 1") != std::string::npos;
    EXPECT_EQ(count, 1);
}

TEST_F(MeshNodeTest, ZeroInertiaModifierAndZeroMassGiveNoValuesThatAreNotNumbers)
{
    // A node made without a template: zero inertia modifier, kept as set.
    PhysicsNode* node = meshBody(Vec3(0, 1, 0));
    node->setInertiaModifier(Vec3());
    node->setMass(0.0f);
    node->setDrag(2.0f);
    node->addAngularAcceleration(Vec3(0, 30, 0));
    node->setVelocity(Vec3(1, 0, 0));
    step();
    EXPECT_EQ(node->getInertiaModifier(), Vec3());
    EXPECT_EQ(node->getMass(), 0.0f);
    EXPECT_TRUE(physics::isFinite(node->getAngularVelocity()));
    // The zero modifier counts as 1: 30 rad/s^2 x (3 / 2) / 1.5 for one step.
    EXPECT_NEAR(node->getAngularVelocity().y, 30.0f / 30.0f * 0.99f, 1e-4f);
    for (float f : node->getMatrix().m)
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_TRUE(node->hasReportedFault()) << "the mass too small for the drag was reported";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    node->addAngularVelocity(Vec3(nan, 0, 0));
    node->addImpulse(Vec3(nan, 0, 0), Vec3(0, 1, 0));
    step();
    EXPECT_TRUE(physics::isFinite(node->getAngularVelocity()));
    for (float f : node->getMatrix().m)
        EXPECT_TRUE(std::isfinite(f));
}

TEST_F(MeshNodeTest, BoxDragActsPerBodyAxisAndIsClippedByTheVelocity)
{
    // Crate 1 x 1 x 1, drag 1, mass 1 at 10 units/s along x: an area of
    // 0.785 gives 10 x 10 x 0.785 per step; in water 25 times the relative
    // velocity would reverse it, so it is clipped to the velocity.
    struct Case {
        float depth;
        float acceleration;
    };
    for (const Case& c : {Case{0.0f, -78.5f}, Case{1.0f, -300.0f}}) {
        PhysicsNode* node = meshBody(Vec3());
        node->setDrag(1.0f);
        node->setDragModifier(Vec3(1, 1, 1));
        node->setVelocity(Vec3(10, 0, 0));
        node->setWaterDepth(c.depth);
        nodes->update(kStep, 0, node);
        EXPECT_NEAR(node->getLastAcceleration().x, c.acceleration, 1e-3f) << c.depth;
        EXPECT_NEAR(node->getVelocity().x, (10.0f + c.acceleration * kStep) * 0.99f, 1e-3f);
        EXPECT_EQ(node->getAngularVelocity(), Vec3()) << "acting at the box centre";
        nodes->removeNode(node);
    }
}

} // namespace
