// The nodes of floating hulls, suspension springs, wings and walking legs,
// driven through the services the vehicle parts give them, with small
// stand-ins for the parts and the engine.

#include "PhysicsTestSupport.h"

#include "Core/SimulationClock.h"
#include "Physics/FloatingBundlePhysicsNode.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/MechLegsPhysicsNode.h"
#include "Physics/PhysicsNode.h"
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
constexpr float kG = 14.73f * 0.101833f; // the default gravity in the parts' units

// Water at a fixed height everywhere; flat ground at 0.
class FlatWater : public HeightmapCluster {
public:
    float level = 0.0f;
    float getWaterHeight(float, float) override { return level; }
    float getWaterHeight(const Vec3&) override { return level; }

protected:
    ~FlatWater() override = default;
};

struct Hull final : IFloatingHullSettings {
    float hullHeight = 1.0f;
    float maxLift = 10.0f;
    float minLift = 10.0f;
    float getHullHeight() override { return hullHeight; }
    float getFloatMaxLift() override { return maxLift; }
    float getFloatMinLift() override { return minLift; }
};

struct Engine final : IWheelEngine {
    int type = 2;
    int state = 0;
    bool engaged = false;
    float blend = 1.0f;
    float output = 0.0f;
    int getEngineType() override { return type; }
    int getStateBits() override { return state; }
    bool isEngaged() override { return engaged; }
    float getBlend() override { return blend; }
    float getThrottle() override { return 0.0f; }
    bool isBraking() override { return false; }
    int getGear() override { return 1; }
    float getGearRatio(int) override { return 1.0f; }
    float getGearFactor() override { return 1.0f; }
    float getTorque() override { return 0.0f; }
    float getDriveOutput(float) override { return output; }
    float getDriveForce(float) override { return 0.0f; }
    const WheelEngineTuning& getTuning() override { return tuning; }
    void addGroundForce(const Vec3&, const Vec3&) override {}
    void addWheelFeedback(float) override {}
    void addFriction(float) override {}
    void addWheelSide(int) override {}
    WheelEngineTuning tuning;
};

struct Wheel final : IWheelPart {
    float strength = 1.0f;
    float damping = 0.5f;
    bool rotateUV = false;
    bool occupied = false;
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

class VehiclePartNodesTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        water = new FlatWater();
        g_heightmapCluster = water;
        partTemplate = makeTemplate("part", 2);
        extraTemplates.push_back(partTemplate);
        vehicle = body(Vec3(0, 10, 0));
        vehicleNode = attach<PhysicsNode>(vehicle);
        vehicleNode->setMass(100.0f);
    }
    void TearDown() override
    {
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
    for (const Case& c : cases) {
        water->level = c.water;
        const float before = vehicleNode->getAcceleration().y;
        node->update(kStep);
        EXPECT_NEAR(vehicleNode->getAcceleration().y - before, c.lift, 1e-3f) << "water at " << c.water;
        vehicleNode->setAcceleration(Vec3());
    }
}

TEST_F(VehiclePartNodesTest, HullWithoutHeightGetsNoBuoyancyAndOneReport)
{
    Hull hull;
    hull.hullHeight = 0.0f;
    auto* node = part<FloatingBundlePhysicsNode>(Vec3(), &hull);
    water->level = 50.0f;
    for (int i = 0; i < 5; ++i)
        node->update(kStep);
    EXPECT_EQ(vehicleNode->getAcceleration(), Vec3());
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(node->hasReportedHullHeight());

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
    EXPECT_EQ(vehicleNode->getAcceleration(), Vec3());
    EXPECT_TRUE(physics::isFinite(vehicleNode->getVelocity()));
}

TEST_F(VehiclePartNodesTest, HullLevelRateRaisesTheLevelEveryStepAndWakesTheVehicle)
{
    Hull hull;
    auto* node = part<FloatingBundlePhysicsNode>(Vec3(), &hull);
    water->level = -100.0f;
    node->setLevelRate(0.25f);
    vehicleNode->sleep();
    node->update(kStep);
    node->update(kStep);
    EXPECT_FLOAT_EQ(node->getLevelOffset(), 0.5f);
    EXPECT_FALSE(vehicleNode->isSleeping());
}

// --- wing -------------------------------------------------------------------

class WingTest : public VehiclePartNodesTest {
protected:
    void SetUp() override
    {
        VehiclePartNodesTest::SetUp();
        node = part<WingPhysicsNode>(Vec3(), &wing);
        water->level = -1000.0f;
    }
    float liftAfterStep()
    {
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
    EXPECT_NEAR(liftAfterStep(), base * 50.0f, 1e-3f);
    vehicleNode->setVelocity(Vec3(0, -300, 0));
    EXPECT_NEAR(liftAfterStep(), 200.0f, 1e-3f);
}

TEST_F(WingTest, StartDelayHoldsTheWingForThirtyTicksPerSecond)
{
    wing.startDelay = 2.0f;
    vehicleNode->setVelocity(Vec3(0, -10, 0));
    core::setTick(100);
    EXPECT_EQ(liftAfterStep(), 0.0f);
    EXPECT_EQ(node->getStartTick(), 160);
    core::setTick(159);
    EXPECT_EQ(liftAfterStep(), 0.0f);
    core::setTick(160);
    EXPECT_GT(liftAfterStep(), 0.0f);
    node->reset(true);
    EXPECT_EQ(node->getStartTick(), -1);
}

TEST_F(WingTest, RegulatedWingReportsItsRegulationWithinOne)
{
    wing.regulated = true;
    vehicleNode->setVelocity(Vec3(0, 0, 0));
    node->update(kStep);
    // No flow: l = 0, g = 4.91 x -14.73 x 0.101833, clamped to -1.
    ASSERT_EQ(wing.regulation.size(), 1u);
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
    EXPECT_EQ(legs->getSleepCounter(), 7);
    vehicleNode->sleep();
    legs->update(kStep);
    EXPECT_TRUE(legs->isSleeping());
}

} // namespace
