// The nodes of floating hulls, suspension springs, wings and walking legs,
// driven through the services the vehicle parts give them, with small
// stand-ins for the parts and the engine.

#include "PhysicsTestSupport.h"

#include "Core/SimulationClock.h"
#include "Physics/FloatingBundlePhysicsNode.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/MechLegsPhysicsNode.h"
#include "Physics/PhysicsNode.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/SpringPhysicsNode.h"
#include "Physics/StaticResponse.h"
#include "Physics/WheelGrip.h"
#include "Physics/VehiclePartServices.h"
#include "Physics/WingPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using math::Vec3;
using namespace physics;

namespace {

constexpr float kStep = physicstest::kStep;
// Comes to 1.5, which is why a strength of 1 acts as a stiffness of 1.5 in the spring tests.
constexpr float kG = 14.73f * 0.101833f; // the default gravity in the parts' units

// Water at a fixed height everywhere; flat ground at 0.
class FlatWater : public HeightmapCluster {
public:
    float level = 0.0f;
    float getWaterHeight(float, float) override { return level; }
    float getWaterHeight(const Vec3&) override { return level; }

protected:
    // Protected because the object is reference counted: it goes away through release(), not
    // through delete or as a local variable.
    ~FlatWater() override = default;
};

// Both lifts are 10, so the expected force does not depend on which of the two applies.
struct Hull final : IFloatingHullSettings {
    float hullHeight = 1.0f;
    float maxLift = 10.0f;
    float minLift = 10.0f;
    float getHullHeight() override { return hullHeight; }
    float getFloatMaxLift() override { return maxLift; }
    float getFloatMinLift() override { return minLift; }
};

// The plain fields are inputs a test sets before a step; the vectors and sides collect what the
// wheel code sends back. Throttle, braking, drive force and the gear factors are fixed, so state,
// output, gear and torque are what the tests vary.
struct Engine final : IWheelEngine {
    int type = 2;
    int state = 0;
    bool engaged = false;
    float blend = 1.0f;
    float output = 0.0f;
    int gear = 1;
    float torque = 0.0f;
    std::vector<Vec3> groundForces;
    std::vector<float> feedback;
    std::vector<float> frictions;
    // Flags are merged with OR, so repeated reports of the same side leave the value unchanged.
    int sides = 0;
    WheelEngineTuning tuning;
    int getEngineType() override { return type; }
    int getStateBits() override { return state; }
    bool isEngaged() override { return engaged; }
    float getBlend() override { return blend; }
    float getThrottle() override { return 0.0f; }
    bool isBraking() override { return false; }
    int getGear() override { return gear; }
    float getGearRatio(int) override { return 1.0f; }
    float getGearFactor() override { return 1.0f; }
    float getTorque() override { return torque; }
    float getDriveOutput(float) override { return output; }
    float getDriveForce(float) override { return 0.0f; }
    const WheelEngineTuning& getTuning() override { return tuning; }
    void addGroundForce(const Vec3& change, const Vec3&) override { groundForces.push_back(change); }
    void addWheelFeedback(float value) override { feedback.push_back(value); }
    void addFriction(float friction) override { frictions.push_back(friction); }
    void addWheelSide(int flags) override { sides |= flags; }
};

struct Wheel final : IWheelPart {
    float strength = 1.0f;
    float damping = 0.5f;
    bool rotateUV = false;
    bool occupied = false;
    // Not owned. Null, the default, stands for a wheel without an engine.
    Engine* engine = nullptr;
    std::vector<float> angles;
    float getStrength() override { return strength; }
    float getDamping() override { return damping; }
    bool getRotateUV() override { return rotateUV; }
    bool isOccupied() override { return occupied; }
    IWheelEngine* getEngine() override { return engine; }
    void setRotationAngle(float degrees) override { angles.push_back(degrees); }
    void rotateByDegrees(float) override {}
    float getTorqueFactor() override { return 1.0f; }
};

// Zero offsets, a ratio of 1 and no regulator lift keep the wing's own lift as the sole
// contribution, so expected values can be worked out by hand.
struct Wing final : IWingPart {
    float startDelay = 0.0f;
    bool regulated = false;
    float liftSum = 1.1f;
    std::vector<float> regulation;
    Vec3 getPositionOffset() override { return Vec3(); }
    float getPitchOffset() override { return 0.0f; }
    bool isLiftRegulated() override { return regulated; }
    float getRegulateToLift() override { return 4.91f; }
    float getWingToRegulatorRatio() override { return 1.0f; }
    float getStartDelay() override { return startDelay; }
    float getLiftSum() override { return liftSum; }
    float getRegulatorLift(const Vec3&, float) override { return 0.0f; }
    void setRegulation(float value) override { regulation.push_back(value); }
};

// A response that keeps the grip it is given (the wheel's own response
// kind belongs to the collision pass).
class GripResponse : public StaticResponse {
public:
    std::uint8_t getGrip() override { return grip; }
    void setGrip(std::uint8_t g) override { grip = g; }
    std::uint8_t grip = PGFContactGrip;

protected:
    ~GripResponse() override = default;
};

class VehiclePartNodesTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        water = new FlatWater();
        // The global is a bare pointer; the reference from new stays with the fixture until
        // TearDown releases it.
        g_heightmapCluster = water;
        partTemplate = makeTemplate("part", 2);
        extraTemplates.push_back(partTemplate);
        // Height 10 is the base of the water levels in the hull tests: a hull of height 1 has its
        // bottom at 9.
        vehicle = body(Vec3(0, 10, 0));
        vehicleNode = attach<PhysicsNode>(vehicle);
        vehicleNode->setMass(100.0f);
    }
    void TearDown() override
    {
        // Cleared before the release so that the global does not point at a destroyed cluster.
        g_heightmapCluster = nullptr;
        water->release();
        PhysicsFixture::TearDown();
    }

    // A child of the vehicle at a local position, holding a node of kind N.
    template <class N, class... A>
    N* part(const Vec3& local, A... args)
    {
        auto* p = new physicstest::Body(partTemplate, 0.5f);
        vehicle->addChild(p);
        p->setPosition(local);
        bodies.push_back(p);
        auto* node = new N(args...);
        node->attach(p);
        p->setExtension(world::kExtPhysicsNode, node);
        // The body's extension slot holds its own reference by now, so the one from new is given
        // up. The returned pointer is borrowed and lasts as long as something else keeps the node.
        node->release();
        nodes->addNode(node);
        return node;
    }

    FlatWater* water = nullptr;
    worldtest::TestTemplate* partTemplate = nullptr;
    physicstest::Body* vehicle = nullptr;
    PhysicsNode* vehicleNode = nullptr;
};

// --- floating hull ----------------------------------------------------------

TEST_F(VehiclePartNodesTest, HullIsLiftedAndDampedOnlyWhileItReachesBelowTheWater)
{
    Hull hull;
    auto* node = part<FloatingBundlePhysicsNode>(Vec3(0, 0, 0), &hull);
    vehicleNode->setDrag(1.0f);
    // Falling with drag set would add an upward push if damping applied, so matching the bare lift
    // also shows that there is none here.
    vehicleNode->setVelocity(Vec3(0, -3, 0));

    struct Case {
        float water;
        float lift; // expected vertical acceleration added
    } cases[] = {
        {9.0f, 0.0f},  // hull bottom at the surface: q = 0
        {8.0f, 0.0f},  // above it
        // Half under: q = -0.5, lift 10 x g x 0.5, no collision box so no
        // damping.
        {9.5f, 10.0f * kG * 0.5f},
        // Far below: the lift of q = -1.
        {30.0f, 10.0f * kG},
    };
    // With the hull bottom at 9, water at 9.5 covers half of the hull and gives 10 x 1.5 x 0.5 =
    // 7.5. Water at 30 gives 15, as the immersion stops at the full hull.
    for (const Case& c : cases) {
        water->level = c.water;
        const float before = vehicleNode->getAcceleration().y;
        node->update(kStep);
        EXPECT_NEAR(vehicleNode->getAcceleration().y - before, c.lift, 1e-3f) << "water at " << c.water;
        // Keeps one case's lift from carrying over into the next.
        vehicleNode->setAcceleration(Vec3());
    }
}

TEST_F(VehiclePartNodesTest, HullWithoutHeightGetsNoBuoyancyAndOneReport)
{
    Hull hull;
    hull.hullHeight = 0.0f;
    auto* node = part<FloatingBundlePhysicsNode>(Vec3(), &hull);
    // Deep enough to lift a valid hull fully, so the missing acceleration can only come from the
    // hull height.
    water->level = 50.0f;
    for (int i = 0; i < 5; ++i)
        node->update(kStep);
    EXPECT_EQ(vehicleNode->getAcceleration(), Vec3());
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(node->hasReportedHullHeight());

    // A negative height is just as unusable, but the node has already reported once and stays
    // quiet.
    hull.hullHeight = -2.0f;
    node->update(kStep);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(VehiclePartNodesTest, HullWithNonFiniteLiftPushesNothing)
{
    Hull hull;
    hull.maxLift = std::numeric_limits<float>::quiet_NaN();
    auto* node = part<FloatingBundlePhysicsNode>(Vec3(), &hull);
    node->setDepthOffset(0.5f);
    water->level = 50.0f;
    node->update(kStep);
    // NaN compares unequal to everything, so this fails if any of it reached the vehicle.
    EXPECT_EQ(vehicleNode->getAcceleration(), Vec3());
    EXPECT_TRUE(physics::isFinite(vehicleNode->getVelocity()));
}

TEST_F(VehiclePartNodesTest, HullLevelRateRaisesTheLevelEveryStepAndWakesTheVehicle)
{
    Hull hull;
    auto* node = part<FloatingBundlePhysicsNode>(Vec3(), &hull);
    // Far below the hull, so buoyancy plays no part in the result.
    water->level = -100.0f;
    node->setLevelRate(0.25f);
    // Put to sleep first, so that being awake afterwards must be the work of the updates.
    vehicleNode->sleep();
    node->update(kStep);
    node->update(kStep);
    // The rate counts per update and is not scaled by the step time: 2 x 0.25 = 0.5.
    EXPECT_FLOAT_EQ(node->getLevelOffset(), 0.5f);
    EXPECT_FALSE(vehicleNode->isSleeping());
}

// --- suspension spring ------------------------------------------------------

class SpringTest : public VehiclePartNodesTest {
protected:
    void SetUp() override
    {
        VehiclePartNodesTest::SetUp();
        node = part<SpringPhysicsNode>(Vec3(1, -1, 0), &wheel);
        // Same as the body's position, so a displacement of 0 in step() means an uncompressed
        // spring.
        node->setRestPosition(Vec3(1, -1, 0));
        auto* response = new GripResponse();
        response->attach(node->getObject());
        node->getObject()->setExtension(world::kExtResponse, response);
        response->release();
    }
    // Pushes the wheel up by h from its rest place (what the ground does)
    // and steps the node.
    void step(float h)
    {
        // Set afresh on each call because an awake node moves the wheel back to its rest place; h
        // is therefore measured from rest and does not add up over calls.
        node->getObject()->setPosition(Vec3(1, -1 + h, 0));
        node->update(kStep);
    }
    Wheel wheel;
    SpringPhysicsNode* node = nullptr;
};

TEST_F(SpringTest, CompressedSpringAtRestPushesTheVehicleByStrengthTimesGravity)
{
    // The wheel hangs 0.1 below its rest place.
    step(-0.1f);
    // The first step moved the spring from 0 to 0.1 and may include damping. Clearing here and
    // repeating the same displacement leaves stiffness alone: 1.5 x 0.1 = 0.15, downwards because
    // the wheel hangs below its rest place.
    vehicleNode->setAcceleration(Vec3());
    step(-0.1f);
    // kd = 1.5 at gravity -14.73; the spring did not move: no damping.
    EXPECT_NEAR(vehicleNode->getAcceleration().y, -0.15f, 1e-4f);
    EXPECT_NEAR(node->getCompression().y, 0.1f, 1e-5f);
    EXPECT_EQ(node->getObject()->getPosition(), Vec3(1, -1, 0)) << "the wheel is put back at its rest place";
}

// The damping part is 0.5 x 0.1 x 30 = 1.5, the compression change taken as a speed at 30 steps
// per second. The server case thus expects -1.65 and the other just the stiffness, -0.15.
TEST_F(SpringTest, FirstMovementIsDampedOnlyOnTheServer)
{
    struct Case {
        bool server;
        float expected;
    } cases[] = {{true, -0.15f - 0.5f * 0.1f * 30.0f}, {false, -0.15f}};
    for (const Case& c : cases) {
        game.server = c.server;
        // Forgets the previous compression, so that both cases see a first movement.
        node->resetSpring();
        vehicleNode->setAcceleration(Vec3());
        step(-0.1f);
        EXPECT_NEAR(vehicleNode->getAcceleration().y, c.expected, 1e-3f) << "server " << c.server;
    }
}

TEST_F(SpringTest, FollowsTheVehicleToSleepOneStepLaterAndShowsItsCompression)
{
    vehicleNode->wakeUp();
    step(0.2f);
    EXPECT_TRUE(node->getObject()->getFlags() & world::OFHasUpdate);
    // The spring ends a step one count below the vehicle, which is what lets it fall asleep first.
    EXPECT_EQ(node->getSleepCounter(), vehicleNode->getSleepCounter() - 1);

    // One count left on the vehicle leaves 0 for the spring, so it sleeps after this step.
    vehicleNode->setSleepCounter(1);
    step(0.5f);
    EXPECT_TRUE(node->isSleeping());
    EXPECT_FALSE(node->getObject()->getFlags() & world::OFHasUpdate);
    // Resting, the wheel stays where its compression put it.
    const Vec3 p = node->getObject()->getPosition();
    // The value is -1 + 0.2, from the last awake step. The 0.5 passed to the sleeping step is
    // overwritten.
    EXPECT_NEAR(p.y, -0.8f, 1e-5f);
    EXPECT_EQ(node->getWheelAngle(), 0.0f);

    node->wakeUp();
    EXPECT_TRUE(node->getObject()->getFlags() & world::OFHasUpdate);
}

TEST_F(SpringTest, WheelSpinFollowsTheDrivingEngineAndTurnsTheWheel)
{
    Engine engine;
    wheel.engine = &engine;
    auto* response = getResponse(node->getObject());
    ASSERT_NE(response, nullptr);
    // Engine grip couples the wheel to the engine; the fixture's default is contact grip.
    response->setGrip(PGFEngineGrip);

    engine.state = kEngineStateDriving;
    // Taken as the target spin: from 0, one step covers a tenth of the gap, 0 + (10 - 0) / 10 = 1.
    engine.output = 10.0f;
    step(0.0f);
    // target 10, approached by a tenth per step.
    EXPECT_NEAR(node->getWheelSpin(), 1.0f, 1e-5f);
    ASSERT_FALSE(wheel.angles.empty());
    // The node keeps its angle in radians while the part receives degrees, hence the factor 180 /
    // pi.
    EXPECT_NEAR(wheel.angles.back(), 57.29578f * node->getWheelAngle(), 1e-4f);

    engine.state = kEngineStateFreeSpin;
    step(0.0f);
    EXPECT_NEAR(node->getWheelSpin(), 1.0f, 1e-5f) << "free spin keeps the spin";
    engine.state = 0;
    step(0.0f);
    // Run-down with an engine loses one hundredth per step, 1 x 0.99, much slower than the tenth
    // lost in the test without an engine below.
    EXPECT_NEAR(node->getWheelSpin(), 0.99f, 1e-5f) << "otherwise it runs down";

    // A wheel that rotates its texture coordinates gets no rotation angle, so the recorded count
    // must stand still.
    wheel.rotateUV = true;
    const size_t turns = wheel.angles.size();
    step(0.0f);
    EXPECT_EQ(wheel.angles.size(), turns);
}

TEST_F(SpringTest, OccupiedVehicleSwitchesItsWheelsToRollGrip)
{
    auto* response = getResponse(node->getObject());
    ASSERT_NE(response, nullptr);
    // Only the switching flag is set, with no actual grip kind; the step has to add one according
    // to occupancy.
    response->setGrip(PGFRollGripWhenOccupied);
    node->setWheelSpin(10.0f);
    step(0.0f);
    EXPECT_EQ(response->getGrip(), PGFContactGrip | PGFRollGripWhenOccupied);
    // Without an engine the spin falls by a tenth in a step, 10 to 9.
    EXPECT_NEAR(node->getWheelSpin(), 9.0f, 1e-5f);
    wheel.occupied = true;
    step(0.0f);
    // Roll grip replaces contact grip instead of joining it, and the switching flag survives so
    // that later steps can choose again.
    EXPECT_EQ(response->getGrip(), PGFRollGrip | PGFRollGripWhenOccupied);
}

TEST_F(SpringTest, MeshResponseOfAWheelAppliesItsGripAfterItsContacts)
{
    auto* response = new ResponsePhysics();
    response->attach(node->getObject());
    // Takes the place of the GripResponse from SetUp, so the mesh response is the one found on
    // this wheel.
    node->getObject()->setExtension(world::kExtResponse, response);
    response->release();
    response->setGrip(PGFContactGrip);
    // Speed gained from gravity in one step, about -0.491. Giving the contact the opposite
    // vertical speed cancels it, which leaves 0.3 of sideways sliding to be stopped.
    const float fall = physics::currentGravity() * 0.033333335f;
    response->addContact(Vec3(0, -0.5f, 0), Vec3(0.3f, -fall, 0), Vec3(0, 1, 0), -0.01f, 0, 0);
    vehicleNode->reset(false);
    response->applyGrip(nullptr);
    // Stopping 0.3 within one step of 1/30 second takes an acceleration of 9 against the slide.
    EXPECT_NEAR(vehicleNode->getContactAcceleration().x, -0.3f * 30.0f, 1e-3f);
    EXPECT_EQ(response->getContactCount(), 0);
    EXPECT_TRUE(response->getContactGrip() & kGripSticking);

    // Not a wheel: nothing.
    auto* plain = new ResponsePhysics();
    // The vehicle body carries no wheel node, so applyGrip leaves the contact in place, as the
    // count of 1 shows. This response is not stored as an extension, so the test releases it
    // itself.
    plain->attach(vehicle);
    plain->setGrip(PGFContactGrip);
    plain->addContact(Vec3(), Vec3(0.3f, 0, 0), Vec3(0, 1, 0), -0.01f, 0, 0);
    plain->applyGrip(nullptr);
    EXPECT_EQ(plain->getContactCount(), 1);
    plain->release();
}

// --- wheel grip -------------------------------------------------------------

class WheelGripTest : public SpringTest {
protected:
    // The vehicle's contact force of one grip call for a contact on flat
    // ground moving at velocity (one step of gravity taken off again).
    Vec3 grip(const Vec3& velocity, std::uint8_t grip = PGFContactGrip)
    {
        contact.normal = Vec3(0, 1, 0);
        contact.velocity = velocity - Vec3(0, physics::currentGravity() * 0.033333335f, 0);
        contact.count = 1;
        contact.grip = grip;
        // Only the sticking bit is carried over from the previous call, so successive calls in a
        // test act like successive steps of one tyre.
        contact.contactGrip = static_cast<std::uint8_t>(grip | (contact.contactGrip & kGripSticking));
        // Clears the contact force of the previous call, so the value returned belongs to this
        // one.
        vehicleNode->reset(false);
        applyWheelGrip(*node, contact);
        // Dividing by 30 steps per second turns the acceleration into the speed change of one
        // step, directly comparable to the sliding speed passed in.
        return vehicleNode->getContactAcceleration() / 30.0f;
    }
    bool sticking() const { return (contact.contactGrip & kGripSticking) != 0; }
    WheelContact contact;
};

TEST_F(WheelGripTest, WheelWithoutContactsHasNoGripAndPushesNothing)
{
    // A grip kind is set but no contact is counted, which must be enough to clear contactGrip.
    contact.grip = PGFContactGrip;
    applyWheelGrip(*node, contact);
    EXPECT_EQ(contact.contactGrip, PGFNoGrip);
    EXPECT_EQ(vehicleNode->getContactAcceleration(), Vec3());
}

TEST_F(WheelGripTest, ClassicTyreSticksWithinItsStaticLimitAndSlidesBeyondIt)
{
    struct Case {
        float sliding;
        float applied;
        bool sticking;
    } cases[] = {
        {0.4f, 0.4f, true},      // within the kinetic limit: applied, starts sticking
        {0.7364f, 0.7364f, true}, // sticking holds up to 0.7365
        {0.8f, 0.491f, false},   // breaks loose
        {0.6f, 0.491f, false},   // sliding: only the kinetic limit
        {0.3f, 0.3f, true},
    };
    for (const Case& c : cases) {
        const Vec3 a = grip(Vec3(c.sliding, 0, 0));
        EXPECT_NEAR(a.x, -c.applied, 1e-4f) << "sliding " << c.sliding;
        EXPECT_EQ(sticking(), c.sticking) << "sliding " << c.sliding;
        // Contacts are used up by the call, which is why grip() sets the count again every time.
        EXPECT_EQ(contact.count, 0);
    }
}

TEST_F(WheelGripTest, RollGripRemovesOnlyTheSidewaysSkidAndRollsTheWheel)
{
    // Sideways motion is along x and rolling along z, so the 0.3 is cancelled while the 5 stays
    // and becomes the wheel spin.
    const Vec3 a = grip(Vec3(0.3f, 0, 5.0f), PGFRollGrip);
    EXPECT_NEAR(a.x, -0.3f, 1e-4f);
    EXPECT_NEAR(a.z, 0.0f, 1e-5f);
    EXPECT_NEAR(node->getWheelSpin(), 5.0f, 1e-4f);
}

TEST_F(WheelGripTest, RollingResistanceSlowsTheVehicle)
{
    contact.resistance = 0.5f;
    grip(Vec3(0, 0, 2.0f));
    // Resistance times rolling speed, 0.5 x 2 = 1, against the motion. It arrives in the ordinary
    // acceleration, not in the contact acceleration that grip() returns.
    EXPECT_NEAR(vehicleNode->getAcceleration().z, -1.0f, 1e-4f);
}

TEST_F(WheelGripTest, ClassicEngineHearsTheGroundForceFrictionAndWheelSide)
{
    Engine engine;
    wheel.engine = &engine;
    grip(Vec3(0.2f, 0, 0), PGFEngineGrip);
    ASSERT_EQ(engine.groundForces.size(), 1u);
    // The engine hears the change made to the vehicle, so the sign is opposite to the slide.
    EXPECT_NEAR(engine.groundForces[0].x, -0.2f, 1e-4f);
    EXPECT_EQ(engine.frictions, (std::vector<float>{1.0f}));
    EXPECT_EQ(engine.sides, kWheelSideRight) << "the wheel sits at local x 1";
}

TEST_F(WheelGripTest, DriveTyreFrictionFallsWithTheCubeOfTheSlope)
{
    Engine engine;
    // This type selects the drive tyre formula in place of the classic one that the default 2
    // uses.
    engine.type = 66;
    wheel.engine = &engine;
    // A 45 degree slope: the upward part of the normal is 0.7071 and its cube 0.3536. The contact
    // is filled in by hand because grip() always sets a flat normal.
    contact.normal = Vec3(0, 0.70710677f, 0.70710677f);
    contact.velocity = Vec3(3.0f, 0, 0);
    contact.count = 1;
    contact.grip = contact.contactGrip = PGFContactGrip;
    applyWheelGrip(*node, contact);
    // Far past the limit: 0.8 x 0.3536 of pair friction 1.
    EXPECT_NEAR((vehicleNode->getContactAcceleration() / 30.0f).length(), 0.8f * 0.35355339f, 1e-4f);
    EXPECT_EQ(engine.feedback.size(), 1u);
}

TEST_F(WheelGripTest, CurveTyreInReverseGearCannotSpinForwards)
{
    Engine engine;
    engine.type = 194;
    // Gear 0 is reverse. The positive torque would turn the wheel forwards, so the spin is held at
    // 0, yet a feedback value is still sent.
    engine.gear = 0;
    engine.torque = 500.0f;
    wheel.engine = &engine;
    grip(Vec3(), PGFEngineGrip);
    EXPECT_EQ(node->getWheelSpin(), 0.0f);
    EXPECT_EQ(engine.feedback, (std::vector<float>{0.0f}));

    // Same torque and a contact at rest, so the gear alone accounts for the spin that now appears.
    engine.gear = 1;
    grip(Vec3(), PGFEngineGrip);
    EXPECT_GT(node->getWheelSpin(), 0.0f);
    ASSERT_EQ(engine.feedback.size(), 2u);
    EXPECT_GT(engine.feedback[1], 0.0f);
}

// --- wing -------------------------------------------------------------------

class WingTest : public VehiclePartNodesTest {
protected:
    void SetUp() override
    {
        VehiclePartNodesTest::SetUp();
        node = part<WingPhysicsNode>(Vec3(), &wing);
        // Far below the vehicle, so the wing works in air unless a test raises the water.
        water->level = -1000.0f;
    }
    float liftAfterStep()
    {
        // Clearing first makes the returned value the lift of this single update.
        vehicleNode->setAcceleration(Vec3());
        node->update(kStep);
        return vehicleNode->getAcceleration().y;
    }
    Wing wing;
    WingPhysicsNode* node = nullptr;
};

TEST_F(WingTest, AirAlongTheLiftAxisPushesBackByTheProjectionTerm)
{
    vehicleNode->setVelocity(Vec3(0, -10, 0));
    // About 1.65, so the expected push is 0.25 x 100 x 1.65 x 0.0025 x 0.99, roughly 0.102.
    const float scale = 1.1f * kG;
    // d = -1: lift = -0.25 x 100 x scale x 0.0025, force = -lift on the axis;
    // at height 10 of 1000, 0.99 of it.
    EXPECT_NEAR(liftAfterStep(), 0.25f * 100 * scale * 0.0025f * 0.99f, 1e-4f);
}

TEST_F(WingTest, LiftFadesAtTheCeilingAndGrowsUnderWater)
{
    vehicleNode->setVelocity(Vec3(0, -10, 0));
    const float base = 0.25f * 100 * 1.1f * kG * 0.0025f;
    vehicle->setAbsolutePosition(Vec3(0, 1000, 0));
    EXPECT_NEAR(liftAfterStep(), 0.0f, 1e-6f);
    vehicle->setAbsolutePosition(Vec3(0, 10, 0));
    water->level = 20.0f;
    // Under water the push is 50 times as strong, about 5.16, and the 0.99 for height no longer
    // applies.
    EXPECT_NEAR(liftAfterStep(), base * 50.0f, 1e-3f);
    vehicleNode->setVelocity(Vec3(0, -300, 0));
    // At speed 300 the formula alone would give about 4640, so this checks the upper limit of 200.
    EXPECT_NEAR(liftAfterStep(), 200.0f, 1e-3f);
}

TEST_F(WingTest, StartDelayHoldsTheWingForThirtyTicksPerSecond)
{
    wing.startDelay = 2.0f;
    vehicleNode->setVelocity(Vec3(0, -10, 0));
    // The first update fixes the start at 100 + 2 x 30 = 160. Tick 159 is still held back and 160
    // itself already lifts.
    core::setTick(100);
    EXPECT_EQ(liftAfterStep(), 0.0f);
    EXPECT_EQ(node->getStartTick(), 160);
    core::setTick(159);
    EXPECT_EQ(liftAfterStep(), 0.0f);
    core::setTick(160);
    EXPECT_GT(liftAfterStep(), 0.0f);
    node->reset(true);
    // The value -1 means that no start tick has been chosen.
    EXPECT_EQ(node->getStartTick(), -1);
}

TEST_F(WingTest, RegulatedWingReportsItsRegulationWithinOne)
{
    wing.regulated = true;
    vehicleNode->setVelocity(Vec3(0, 0, 0));
    node->update(kStep);
    // No flow: l = 0, g = 4.91 x -14.73 x 0.101833, clamped to -1.
    ASSERT_EQ(wing.regulation.size(), 1u);
    // The unclamped value is about -7.4, so an exact -1 proves the clamp.
    EXPECT_EQ(wing.regulation[0], -1.0f);
}

TEST_F(WingTest, SleepStateIsMirroredOnTheUpdateFlag)
{
    vehicleNode->sleep();
    node->update(kStep);
    EXPECT_FALSE(node->getObject()->getFlags() & world::OFHasUpdate);
    vehicleNode->wakeUp();
    node->update(kStep);
    EXPECT_TRUE(node->getObject()->getFlags() & world::OFHasUpdate);
    // Here the node's own counter runs out without an update, and reaching 0 must drop the flag by
    // itself.
    node->setSleepCounter(1);
    node->decrementSleepCounter();
    EXPECT_EQ(node->getSleepCounter(), 0);
    EXPECT_FALSE(node->getObject()->getFlags() & world::OFHasUpdate);
}

// --- walking legs -----------------------------------------------------------

TEST_F(VehiclePartNodesTest, LegsRestExactlyWhileTheVehicleRests)
{
    auto* legs = part<MechLegsPhysicsNode>(Vec3());
    vehicleNode->setSleepCounter(7);
    legs->update(kStep);
    // The legs take over the vehicle's counter unchanged, unlike the spring, which ends one lower.
    // They therefore fall asleep together with the vehicle.
    EXPECT_EQ(legs->getSleepCounter(), 7);
    vehicleNode->sleep();
    legs->update(kStep);
    EXPECT_TRUE(legs->isSleeping());
}

} // namespace
