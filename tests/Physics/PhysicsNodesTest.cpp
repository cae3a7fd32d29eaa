// Physics nodes and the node manager: the fall by gravity, the integration
// order, the skip rules, speed limits, drag in water, reference lifetimes,
// the guards that keep values that are not numbers out of objects, and the
// unlinking of a node destroyed while registered.
#include "PhysicsTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/RotationalPointPhysicsNode.h"
#include "Physics/StaticPhysicsNode.h"
#include "memcore/GlobalNew.h"

#include <cfloat>
#include <cmath>
#include <limits>

using math::Vec3;
using physics::IPhysicsNode;
using physics::PointPhysicsNode;
using physics::RotationalPointPhysicsNode;
using physics::StaticPhysicsNode;
using physicstest::kStep;

namespace {

// Records the order of the calls the manager makes.
class RecordingNode : public PointPhysicsNode {
public:
    // The id is logged before the base integrates, so the log shows the order in which nodes are
    // visited. With no log set, the node steps like a plain point node.
    void update(float dt) override
    {
        if (log)
            log->push_back(id);
        PointPhysicsNode::update(dt);
    }
    // Counts without calling the base, so a test sees only whether postUpdate asked for a record.
    void recordHistory() override { ++histories; }
    // Registering a node resets it, so this count shows whether a repeated addNode registered the
    // node again.
    void reset(bool full) override
    {
        ++resets;
        PointPhysicsNode::reset(full);
    }

    // Borrowed from the test: the vector must stay alive for as long as the node can be stepped.
    std::vector<int>* log = nullptr;
    int id = 0;
    int histories = 0;
    int resets = 0;
};

class PhysicsNodesTest : public physicstest::PhysicsFixture {};

// std::isfinite is false for NaN as well as for both infinities, so one bad component fails the
// whole vector.
bool finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// With gravity -14.73 and 30 steps a second, each step after the first adds -0.491 to the velocity
// at modifier 1 and -0.982 at modifier 2. The position moves by the mean of the old and new
// velocity: the first falling step at modifier 1 covers 0.491 / 2 / 30, about 0.0082.
TEST_F(PhysicsNodesTest, PointNodeFallsByGravityFromTheSecondStepAfterReset)
{
    for (float modifier : {1.0f, 2.0f}) {
        auto* b = body(Vec3(0, 100, 0));
        // The false keeps attach from registering the node, so the addNode below is its first
        // registration and the reset that comes with it is the one under test.
        auto* node = attach<PointPhysicsNode>(b, false);
        node->setGravityModifier(modifier);
        nodes->addNode(node);
        nodes->update(kStep, 0, nullptr);
        EXPECT_EQ(node->getVelocity(), Vec3()) << "the first step has no acceleration yet";
        EXPECT_FLOAT_EQ(b->getAbsolutePosition().y, 100.0f);
        const float dv = -14.73f * modifier / 30.0f;
        for (int step = 1; step <= 3; ++step) {
            const float before = b->getAbsolutePosition().y;
            // Read before the update, because the expected move needs the velocity from both ends
            // of the step.
            const float oldVelocity = node->getVelocity().y;
            nodes->update(kStep, 0, nullptr);
            EXPECT_NEAR(node->getVelocity().y, dv * static_cast<float>(step), 1e-4f);
            EXPECT_NEAR(b->getAbsolutePosition().y - before, (oldVelocity + node->getVelocity().y) * 0.5f * kStep,
                        1e-4f);
        }
        nodes->removeNode(node);
    }
    // A reset without full leaves the next step's gravity in place.
    auto* node = attach<PointPhysicsNode>(body(Vec3()), false);
    node->setGravityModifier(0.5f);
    node->reset(false);
    // The partial reset computes gravity times modifier at once, here -7.365, where a full reset
    // leaves zero until the next step has run.
    EXPECT_EQ(node->getAcceleration(), Vec3(0, -14.73f * 0.5f, 0));
    // The system's gravity is read at every step.
    system->setGravity(-9.81f);
    node->reset(false);
    EXPECT_EQ(node->getAcceleration(), Vec3(0, -9.81f * 0.5f, 0));
}

// addNode puts a node at the front of the list, so ids added as 1, 2, 3 are stepped as 3, 2, 1. An
// update given a node steps that node alone.
TEST_F(PhysicsNodesTest, RegisteredNodesIntegrateNewestFirstAndCountCalls)
{
    std::vector<int> log;
    std::vector<RecordingNode*> list;
    for (int id : {1, 2, 3}) {
        auto* n = attach<RecordingNode>(body(Vec3()), false);
        n->log = &log;
        n->id = id;
        nodes->addNode(n);
        list.push_back(n);
    }
    // A duplicate add must neither reset the node, which would lose its motion, nor give it a
    // second place in the list.
    nodes->addNode(list[0]);
    EXPECT_EQ(list[0]->resets, 1) << "a second registration changes nothing";
    EXPECT_EQ(nodes->getNodeCount(), 3);

    auto* fixed = attach<StaticPhysicsNode>(body(Vec3()), true);
    EXPECT_FALSE(fixed->isInNodeList()) << "static nodes are never registered";

    nodes->update(kStep, 0, nullptr);
    nodes->update(kStep, 0, list[0]);
    nodes->update(kStep, 0, list[0]);
    // The first three entries come from the global walk, the last two from the direct calls for id
    // 1. The step count rises once for each update call, whichever kind it is.
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1, 1, 1}));
    EXPECT_EQ(nodes->getStepCount(), 3);

    // Removed and added again: to the front.
    nodes->removeNode(list[2]);
    EXPECT_FALSE(list[2]->isInNodeList());
    nodes->addNode(list[2]);
    log.clear();
    nodes->update(kStep, 0, nullptr);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    // Id 2 leaves from the middle and returns at the front, ahead of 3, which shows that its old
    // place is not remembered.
    nodes->removeNode(list[1]);
    nodes->addNode(list[1]);
    log.clear();
    nodes->update(kStep, 0, nullptr);
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));

    // Nodes going out and in again, as pooled objects do, reuse the list's
    // cells: nothing is allocated.
    log.reserve(64);
    // Taken after the log has its room: clear keeps the capacity and a round logs three ids, so
    // any allocation counted from here on would come from the node manager.
    const long long before = core::countedNewCalls();
    for (int round = 0; round < 100; ++round) {
        // All nodes leave before the first returns, so the list runs empty in every round. Adding
        // them in the order 1, 2, 3 again gives 3, 2, 1.
        for (RecordingNode* n : list)
            nodes->removeNode(n);
        for (RecordingNode* n : list)
            nodes->addNode(n);
        log.clear();
        nodes->update(kStep, 0, nullptr);
    }
    EXPECT_EQ(core::countedNewCalls() - before, 0);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(nodes->getNodeCount(), 3);
}

// The global walk checks the whole tree above a node and its own disabled switch, while a direct
// call passes over both. The active flag stops either kind of step. The log size tells how many
// steps got through.
TEST_F(PhysicsNodesTest, GlobalWalkSkipsDisabledTreesAndPhysicsWhileDirectCallsDoNot)
{
    std::vector<int> log;
    auto* root = body(Vec3());
    auto* child = new physicstest::Body(templ, 1.0f);
    root->addChild(child);
    auto* node = attach<RecordingNode>(child);
    node->log = &log;

    root->updateFlags(world::OFIsDisabled, 0);
    nodes->update(kStep, 0, nullptr);
    EXPECT_TRUE(log.empty()) << "the root is disabled";
    nodes->update(kStep, 0, node);
    EXPECT_EQ(log.size(), 1u) << "its own object is enabled";
    root->updateFlags(0, world::OFIsDisabled);

    node->setIsDisabled(true);
    nodes->update(kStep, 0, nullptr);
    EXPECT_EQ(log.size(), 1u);
    nodes->update(kStep, 0, node);
    EXPECT_EQ(log.size(), 2u) << "physics switched off only keeps it out of the global walk";
    node->setIsDisabled(false);

    node->setIsActive(false);
    nodes->update(kStep, 0, nullptr);
    nodes->update(kStep, 0, node);
    EXPECT_EQ(log.size(), 2u) << "inactive nodes are never stepped";
}

TEST_F(PhysicsNodesTest, DisablingTheObjectUnregistersItsNodeAndEnablingRegistersIt)
{
    auto* b = body(Vec3());
    auto* node = attach<PointPhysicsNode>(b);
    ASSERT_TRUE(node->isInNodeList());
    // The first argument of updateFlags holds the flags to set, the second those to clear.
    // Registration follows the flag change itself; no update is needed in between.
    b->updateFlags(world::OFIsDisabled, 0);
    EXPECT_FALSE(node->isInNodeList());
    b->updateFlags(0, world::OFIsDisabled);
    EXPECT_TRUE(node->isInNodeList());
}

// The list holds no reference of its own: the release destroys the node although it is still
// registered, so its destruction has to take it out of the list.
TEST_F(PhysicsNodesTest, NodeDestroyedWhileRegisteredIsUnlinked)
{
    auto* node = new PointPhysicsNode();
    nodes->addNode(node);
    auto* other = new PointPhysicsNode();
    nodes->addNode(other);
    node->release();
    EXPECT_EQ(nodes->getNodeCount(), 1);
    // The count and the list are checked apart, since an unlinked node must vanish from both.
    EXPECT_EQ(nodes->getPhysicsNodeList().size(), 1u);
    EXPECT_EQ(nodes->getPhysicsNodeList().front(), other);
    nodes->update(kStep, 0, nullptr); // would touch freed memory otherwise
    nodes->removeNode(other);
    other->release();
}

// A node whose update destroys another registered node's owner mid-walk.
class DestroyingNode : public PointPhysicsNode {
public:
    void update(float dt) override
    {
        // The pointer is cleared after the release, so a later step cannot release the same node
        // twice.
        if (victim) {
            victim->release();
            victim = nullptr;
        }
        PointPhysicsNode::update(dt);
    }
    IPhysicsNode* victim = nullptr;
};

TEST_F(PhysicsNodesTest, NodeRemovedDuringTheWalkIsNotVisited)
{
    std::vector<int> log;
    auto* victim = new RecordingNode();
    victim->log = &log;
    // The victim is added first and therefore stands behind the killer in the walk. In the other
    // order it would be stepped before its destruction and the test would show nothing.
    nodes->addNode(victim);
    auto* killer = new DestroyingNode();
    killer->victim = victim;
    nodes->addNode(killer);
    nodes->update(kStep, 0, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(nodes->getPhysicsNodeList().size(), 1u);
    nodes->removeNode(killer);
    killer->release();
}

// The setters are called first with values that differ from the fixed ones, so an accepted value
// would show up below. Only the position comes from the object.
TEST_F(PhysicsNodesTest, StaticNodeAnswersItsFixedValuesAndIgnoresSetters)
{
    auto* node = attach<StaticPhysicsNode>(body(Vec3(1, 2, 3)), false);
    node->setVelocity(Vec3(1, 0, 0));
    node->setMass(5);
    node->setIsMajorActor(false);
    node->update(kStep);
    EXPECT_EQ(node->getVelocity(), Vec3());
    EXPECT_EQ(node->getMass(), FLT_MAX);
    EXPECT_TRUE(node->isSleeping());
    EXPECT_EQ(node->getSleepCounter(), -1);
    EXPECT_TRUE(node->isMajorActor());
    EXPECT_EQ(node->getOtherCollisionLod(), 1);
    EXPECT_EQ(node->getInertiaModifier(), Vec3(1, 1, 1));
    EXPECT_EQ(node->getPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(node->getReferenceNode(), node);
}

// Tiny components are flushed to zero and a velocity longer than 1500 is cut to that length, for
// sums as well: 1000 + 1000 gives 1500, not 2000. Accelerations get the flush but no cut.
TEST_F(PhysicsNodesTest, VelocitiesAreFlushedAndLimited)
{
    auto* node = attach<RotationalPointPhysicsNode>(body(Vec3()));
    node->setVelocity(Vec3(0.0000005f, 2000, 0));
    EXPECT_EQ(node->getVelocity(), Vec3(0, 1500, 0));
    node->setVelocity(Vec3());
    node->addVelocity(Vec3(1000, 0, 0));
    node->addVelocity(Vec3(1000, 0, 0));
    EXPECT_EQ(node->getVelocity(), Vec3(1500, 0, 0));
    node->setAcceleration(Vec3(5000, 0, 0.0000001f));
    EXPECT_EQ(node->getAcceleration(), Vec3(5000, 0, 0)) << "accelerations have no length limit";
    node->setAngularVelocity(Vec3(0, 0, 3000));
    EXPECT_EQ(node->getAngularVelocity(), Vec3(0, 0, 1500));
    // Making the node inactive also puts it to sleep with a counter of 0, but its velocity stays
    // as it was.
    node->setIsActive(false);
    node->setVelocity(Vec3(1, 1, 1));
    EXPECT_EQ(node->getVelocity(), Vec3(1500, 0, 0)) << "an inactive node ignores setters";
    EXPECT_TRUE(node->isSleeping());
    EXPECT_EQ(node->getSleepCounter(), 0);
}

// The value is read before each of the 40 steps and is still whole at the last reading; the
// fortieth step clears it, with no fading in between.
TEST_F(PhysicsNodesTest, ReferenceVelocityLastsFortySteps)
{
    auto* node = attach<PointPhysicsNode>(body(Vec3()));
    node->setReferenceVelocity(Vec3(3, 0, 0));
    for (int step = 0; step < 40; ++step) {
        EXPECT_EQ(node->getReferenceVelocity(), Vec3(3, 0, 0)) << step;
        node->update(kStep);
    }
    EXPECT_EQ(node->getReferenceVelocity(), Vec3());
}

TEST_F(PhysicsNodesTest, DragGrowsInWater)
{
    struct Case {
        float depth;
        float factor;
    };
    // The expected factors fit 1 + 240 x depth with the depth capped at 0.1: 0.05 gives 13, 0.1
    // gives 25, and 2.0 still gives 25.
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.05f, 13.0f}, Case{0.1f, 25.0f}, Case{2.0f, 25.0f}}) {
        auto* node = attach<PointPhysicsNode>(body(Vec3()));
        node->setDrag(2.0f);
        node->setMass(4.0f);
        node->setWaterDepth(c.depth);
        node->wakeUp(); // the last acceleration reads zero while asleep
        node->setVelocity(Vec3(1, 0, 0));
        node->update(kStep);
        // At speed 1, drag 2 and mass 4 this is about -0.0157 out of water and -0.393 at the full
        // factor. Gravity acts along y only, so x shows the drag alone.
        const float k = -3.1415927f * 0.01f * (2.0f / 4.0f) * c.factor;
        EXPECT_NEAR(node->getLastAcceleration().x, k, 1e-5f) << c.depth;
        nodes->removeNode(node);
    }
}

// A drag strong for the mass (drag x step / mass above 2) slows the point
// to rest without turning it round, in and out of water, along every axis.
TEST_F(PhysicsNodesTest, StrongPointDragStopsTheBodyWithoutTurningItRound)
{
    // Without gravity only drag can change y, so the check that y never turns positive, and the
    // one that the speed never grows, hold for the drag itself.
    system->setGravity(0.0f);
    for (float drag : {700.0f, 2000.0f, 1e6f})
        for (float depth : {0.0f, 1.0f}) {
            auto* node = attach<PointPhysicsNode>(body(Vec3()));
            node->setMass(1.0f);
            node->setDrag(drag);
            node->setWaterDepth(depth);
            node->wakeUp();
            // Both signs and three different sizes, so that turning round on any one axis is seen.
            // At drag 700 in water the rate from DragGrowsInWater is about 550 a second; applied
            // unlimited over a 1/30 step it would take away some 18 times the velocity.
            node->setVelocity(Vec3(10, -4, 0.5f));
            Vec3 last = node->getVelocity();
            for (int i = 0; i < 20; ++i) {
                node->update(kStep);
                const Vec3 v = node->getVelocity();
                EXPECT_GE(v.x, 0.0f) << drag << " " << depth << " step " << i;
                EXPECT_LE(v.y, 0.0f) << drag << " " << depth << " step " << i;
                EXPECT_GE(v.z, 0.0f) << drag << " " << depth << " step " << i;
                EXPECT_LE(v.length(), last.length() + 1e-6f) << drag << " " << depth << " step " << i;
                last = v;
            }
            EXPECT_LT(last.length(), 0.01f);
            nodes->removeNode(node);
        }
    system->setGravity(-14.73f);
}

TEST_F(PhysicsNodesTest, MassTooSmallForDragIsReportedOnceAndNothingBecomesNotANumber)
{
    // NaN compares unequal to zero and false in every ordering, so a plain test for a mass of zero
    // or below would let it through to the division.
    for (float mass : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        reports.clear();
        auto* b = body(Vec3(0, 10, 0));
        auto* node = attach<RotationalPointPhysicsNode>(b);
        node->setDrag(1.0f);
        node->setMass(mass);
        node->setVelocity(Vec3(2, 0, 0));
        node->setAngularAcceleration(Vec3(0, 5, 0));
        for (int i = 0; i < 5; ++i)
            nodes->update(kStep, 0, nullptr);
        // Comes before the count, so that repeats held back until now would be in the reports as
        // well.
        core::flushRepeatedDebugMessages();
        EXPECT_TRUE(finite(b->getAbsolutePosition()));
        EXPECT_TRUE(finite(node->getVelocity()));
        EXPECT_TRUE(finite(node->getAngularVelocity()));
        // NaN is not equal to itself, so the masses cannot be compared directly.
        EXPECT_EQ(std::isnan(node->getMass()), std::isnan(mass)) << "the mass is kept as set";
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("Mass 0 when calculating drag."), std::string::npos);
        nodes->removeNode(node);
    }
}

TEST_F(PhysicsNodesTest, ValuesThatAreNotNumbersStopTheNodeInsteadOfReachingTheObject)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto* b = body(Vec3(5, 6, 7));
    auto* node = attach<RotationalPointPhysicsNode>(b);
    system->setGravity(nan);
    // A finite velocity is set first, so the zero read after the NaN shows that the node was
    // stopped and did not just keep its old value.
    node->setVelocity(Vec3(1, 0, 0));
    node->setVelocity(Vec3(nan, 0, 0));
    EXPECT_EQ(node->getVelocity(), Vec3()) << "stopped";
    node->addAcceleration(Vec3(0, inf, 0));
    node->setAngularVelocity(Vec3(0, nan, 0));
    for (int i = 0; i < 3; ++i)
        nodes->update(kStep, 0, nullptr);
    // Gravity must be finite again before the full reset below, or the following steps would meet
    // the NaN anew.
    system->setGravity(-14.73f);
    core::flushRepeatedDebugMessages();
    EXPECT_EQ(b->getAbsolutePosition(), Vec3(5, 6, 7));
    EXPECT_TRUE(finite(node->getVelocity()));
    const math::Mat4& m = b->getAbsoluteTransformation();
    for (float f : m.m)
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(reports.size(), 1u) << "reported once";
    node->reset(true);
    // Two steps are needed: the first after a full reset has no acceleration yet, and the second
    // falls by about 0.008.
    nodes->update(kStep, 0, nullptr);
    nodes->update(kStep, 0, nullptr);
    EXPECT_LT(b->getAbsolutePosition().y, 6.0f) << "a full reset lets it move again";
}

TEST_F(PhysicsNodesTest, RotationalNodeTurnsByItsAngularVelocity)
{
    auto* b = body(Vec3(1, 2, 3));
    auto* node = attach<RotationalPointPhysicsNode>(b);
    EXPECT_EQ(node->getSleepCounter(), 30) << "made awake";
    system->setGravity(0.0f);
    // The reset takes over the zero gravity. Without it the acceleration computed earlier could
    // still move the body, and the position check below would fail.
    node->reset(false);
    node->setAngularVelocity(Vec3(0, 3.1415927f, 0));
    node->update(kStep);
    const math::Mat4& m = b->getAbsoluteTransformation();
    const float angle = std::atan2(-m.m[2], m.m[0]) * 57.29578f; // the right row turned about y
    // Half a turn a second over 1/30 of a second is 180 / 30 = 6 degrees. Only the size is
    // checked, not the direction.
    EXPECT_NEAR(std::fabs(angle), 6.0f, 1e-3f);
    EXPECT_EQ(b->getAbsolutePosition(), Vec3(1, 2, 3));

    // Too slow to turn.
    const math::Mat4 before = b->getAbsoluteTransformation();
    // Below the turning threshold the matrix must stay equal in every element, not merely close,
    // so the comparison is exact.
    node->setAngularVelocity(Vec3(0, 0.0009f, 0));
    node->update(kStep);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b->getAbsoluteTransformation().m[i], before.m[i]);

    // An acceleration of 2000 is cut to 1000; its change of 5000 is dropped.
    node->setAngularVelocity(Vec3(0, 1, 0));
    node->setAngularAcceleration(Vec3(0, 2000, 0));
    node->update(kStep);
    // The change is dropped whole and not cut to the speed limit: the velocity stays 1, while the
    // last acceleration still reports the cut value of 1000.
    EXPECT_EQ(node->getAngularVelocity(), Vec3(0, 1, 0));
    EXPECT_EQ(node->getLastAngularAcceleration(), Vec3(0, 1000, 0));
    // A small one is scaled by dt / (mass * 0.0066666673): 5 at mass 1.
    node->setAngularAcceleration(Vec3(0, 10, 0));
    node->update(kStep);
    // The 1 kept from before plus 10 x 5.
    EXPECT_NEAR(node->getAngularVelocity().y, 51.0f, 1e-3f);
}

// The absolute velocity comes from the distance moved between two postUpdate calls, not from the
// node's own velocity: 1 unit in one step of 1/30 gives 30, and a second call without a move gives
// zero.
TEST_F(PhysicsNodesTest, PostUpdateRecordsHistoryOnlyWithLatencyCompensation)
{
    auto* b = body(Vec3());
    auto* node = attach<RecordingNode>(b);
    physics::LatencyCompensation::setIsEnabled(false);
    b->setAbsolutePosition(Vec3(1, 0, 0));
    nodes->postUpdate();
    EXPECT_EQ(node->histories, 0);
    EXPECT_EQ(node->getAbsoluteVelocity(), Vec3(30, 0, 0));
    physics::LatencyCompensation::setIsEnabled(true);
    nodes->postUpdate();
    EXPECT_EQ(node->histories, 1);
    EXPECT_EQ(node->getAbsoluteVelocity(), Vec3());
    // The switch is static and outlives the fixture, so it is turned off again for the tests that
    // follow.
    physics::LatencyCompensation::setIsEnabled(false);
}

// Only the change from asleep to awake spreads to the neighbours, and only to those that are near
// and carry the dynamic flag. Each of the other bodies differs from the tank's woken neighbour in
// one such condition.
TEST_F(PhysicsNodesTest, WakingAPlayerControlledObjectFromSleepWakesItsSurroundings)
{
    auto* controlTemplate = new worldtest::TestTemplate("tank", world::kClassIdPlayerControlTemplate);
    extraTemplates.push_back(controlTemplate);
    const std::uint32_t mobile = world::OFIsDynamic;
    auto* tank = body(Vec3(10, 1, 10), 5.0f, controlTemplate, mobile);
    auto* tankNode = attach<PointPhysicsNode>(tank);
    auto* nearNode = attach<PointPhysicsNode>(body(Vec3(12, 1, 10), 1.0f, nullptr, mobile));
    auto* majorNode = attach<RotationalPointPhysicsNode>(body(Vec3(11, 1, 10), 1.0f, nullptr, mobile));
    auto* farNode = attach<PointPhysicsNode>(body(Vec3(100, 1, 10), 1.0f, nullptr, mobile));
    auto* fixedNode = attach<PointPhysicsNode>(body(Vec3(11, 1, 11)));
    // Has to run before the wake-ups, so that the bodies are in the cullers when the tank's
    // surroundings are searched.
    manager->processCullerUpdates(); // the cullers take no object at height 0
    // Rotational nodes are awake once attached, so without this the later check that it was woken
    // would pass by itself.
    majorNode->sleep();

    // Any counter above zero means awake. The wake-up then only refills it from 5 to 30.
    tankNode->setSleepCounter(5);
    tankNode->wakeUp();
    EXPECT_TRUE(nearNode->isSleeping()) << "an awake object wakes nothing";
    EXPECT_EQ(tankNode->getSleepCounter(), 30);

    tankNode->sleep();
    tankNode->wakeUp();
    EXPECT_FALSE(nearNode->isSleeping());
    EXPECT_FALSE(majorNode->isSleeping()) << "rotational point nodes are no major actors";
    EXPECT_TRUE(farNode->isSleeping());
    EXPECT_TRUE(fixedNode->isSleeping()) << "without the mobile-physics flag";
}

} // namespace
