// The engine runtimes on a vehicle without a physics node: the class the
// template chooses, start and stop by events, the old and new speed models,
// gear changes, the helicopter collective, heat, self-propelled kinds, the
// input rules and template values that would divide by zero.

#include "VehiclePartTestSupport.h"
#include "../Base/ViewTestSupport.h"

#include "Core/Vars.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/NewEngine.h"
#include "Game/Objects/Vehicle/OldEngine.h"
#include "IO/Input/InputNames.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/PhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kEngineTestStep = 1.0f / 30.0f;
constexpr float kEngineTestDegToRad = 3.14159265358979f / 180.0f;

class EngineRuntimeTest : public vehicleparttest::VehiclePartFixture {
protected:
    void TearDown() override
    {
        if (vehicle)
            vehicle->destroy(true);
        VehiclePartFixture::TearDown();
    }
    // A vehicle with one engine part "motor" of the given type, set up by
    // the lines; the engine's throttle bundle turns to 1 on its third axis.
    game::EngineBase* build(const std::string& type, const std::string& lines = "")
    {
        run("ObjectTemplate.create Engine motor\n"
            "ObjectTemplate.engineType " + type + "\n"
            "ObjectTemplate.maxRotation 0/0/1\nObjectTemplate.minRotation 0/0/-1\n"
            "ObjectTemplate.maxSpeed 0/0/2\nObjectTemplate.acceleration 0/0/20\n"
            "ObjectTemplate.inputToRoll PIThrottle\n" + lines +
            "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate motor\n");
        vehicle = new viewtest::StandInVehicle(
            static_cast<world::BundleTemplate*>(templates->findTemplate("vehicle", world::kClassIdBundleTemplate)));
        vehicle->initialize();
        return dynamic_cast<game::EngineBase*>(vehicle->getFirstChild());
    }
    void step(game::EngineBase* engine, float throttle)
    {
        engine->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, throttle}}), kEngineTestStep, 3);
        engine->update(kEngineTestStep, 3);
    }

    viewtest::StandInVehicle* vehicle = nullptr;
    viewtest::StandInPlayer driver{0};
};

TEST_F(EngineRuntimeTest, TemplateChoosesTheSpeedModelByTheNewModelFlag)
{
    const struct {
        const char* type;
        bool isNew;
    } kinds[] = {{"c_ETCar", false}, {"c_ETHelicopter", false}, {"c_ETNewCar", true}, {"c_ETNewCar2", true},
                 {"c_ETNewTank", true}};
    for (const auto& kind : kinds) {
        game::EngineBase* engine = build(kind.type);
        ASSERT_NE(engine, nullptr) << kind.type;
        EXPECT_EQ(dynamic_cast<game::NewEngine*>(engine) != nullptr, kind.isNew) << kind.type;
        EXPECT_EQ(dynamic_cast<game::OldEngine*>(engine) != nullptr, !kind.isNew) << kind.type;
        EXPECT_EQ(engine->getGear(), 1);
        EXPECT_EQ(engine->getShutdownTimer(), -1.0f);
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
}

TEST_F(EngineRuntimeTest, OldCarAcceleratesShiftsOneGearPerStepAndRunsOut)
{
    game::EngineBase* engine = build("c_ETCar", "ObjectTemplate.numberOfGears 4\n");
    ASSERT_NE(engine, nullptr);
    // Off: input reads 0.
    step(engine, 1.0f);
    EXPECT_EQ(engine->getRpm(), 0.0f);
    EXPECT_EQ(engine->getThrottleInput(), 0.0f);

    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    ASSERT_TRUE(engine->isRunning());
    int gear = engine->getGear();
    float rpm = 0.0f;
    bool shifted = false;
    for (int i = 0; i < 150; ++i) {
        step(engine, 1.0f);
        EXPECT_LE(std::abs(engine->getGear() - gear), 1) << "step " << i;
        if (engine->getGear() > gear) {
            EXPECT_GT(engine->getRpm(), 0.7f) << "step " << i;
        }
        shifted |= engine->getGear() != gear;
        gear = engine->getGear();
        EXPECT_GE(engine->getRpm(), rpm - 1e-6f);
        rpm = engine->getRpm();
    }
    EXPECT_TRUE(shifted);
    EXPECT_EQ(engine->getGear(), 4);
    EXPECT_NEAR(engine->getRpm(), 1.2f, 1e-3f);
    EXPECT_FLOAT_EQ(engine->getThrottleLevel(), 1.0f);

    // Leaving stops a ground engine with a run-out; a turning engine holds
    // the run-out at 1 s; the speed falls and the gears come down one a step.
    engine->handleEvent(game::kEngineEventPlayerLeaves, 0, 0);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FLOAT_EQ(engine->getShutdownTimer(), 0.5f);
    step(engine, 1.0f);
    EXPECT_EQ(engine->getRpm(), 0.0f);
    EXPECT_EQ(engine->getGear(), 3);
    for (int i = 0; i < 30; ++i)
        step(engine, 0.0f);
    EXPECT_EQ(engine->getShutdownTimer(), -1.0f);
    EXPECT_FALSE(engine->getFlags() & world::OFHasUpdate);
    EXPECT_EQ(engine->getGear(), 1);
}

TEST_F(EngineRuntimeTest, HeatStopsTheEngineAtOne)
{
    game::EngineBase* engine = build("c_ETCar", "ObjectTemplate.heatIncrement 0.05\nObjectTemplate.coolingFactor 0.001\n");
    ASSERT_NE(engine, nullptr);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    int steps = 0;
    while (engine->isRunning() && steps < 1000) {
        step(engine, 1.0f);
        ++steps;
        EXPECT_LE(engine->getHeat(), 1.0f);
    }
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(engine->getHeat(), 1.0f);
    EXPECT_EQ(engine->getRpm(), 0.0f);
    // A start event runs it again; the default heat increment keeps no heat.
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    EXPECT_TRUE(engine->isRunning());
    vehicle->destroy(true);
    vehicle = nullptr;
    templates->deleteTemplates(false);
    engine = build("c_ETCar");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    for (int i = 0; i < 60; ++i)
        step(engine, 1.0f);
    EXPECT_EQ(engine->getHeat(), 0.0f);
    EXPECT_TRUE(engine->isRunning());
}

TEST_F(EngineRuntimeTest, HelicopterCollectiveFollowsTheThrottle)
{
    const struct {
        const char* lines;
        float afterOneStep;
    } cases[] = {
        // attackSpeed 0: the whole angle in one step.
        {"ObjectTemplate.maxAngleOfAttack 20\n", 20.0f},
        // 30 degrees a second: one step's share.
        {"ObjectTemplate.maxAngleOfAttack 20\nObjectTemplate.attackSpeed 30\n", 1.0f},
        {"ObjectTemplate.maxAngleOfAttack 20\nObjectTemplate.defaultAngleOfAttack 5\n", 20.0f},
    };
    for (const auto& c : cases) {
        game::EngineBase* engine = build("c_ETHelicopter", c.lines);
        ASSERT_NE(engine, nullptr);
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        step(engine, 1.0f);
        EXPECT_NEAR(engine->getCollectiveAngle(), c.afterOneStep * kEngineTestDegToRad, 1e-5f) << c.lines;
        // A running helicopter engine always turns at full input.
        EXPECT_EQ(engine->getThrottleInput(), 1.0f);
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
    // With decreaseAngleToZero, a low throttle at a small vertical speed
    // drops the angle at once.
    game::EngineBase* engine = build("c_ETHelicopter", "ObjectTemplate.attackSpeed 10\n"
                                                        "ObjectTemplate.decreaseAngleToZero 1\n"
                                                        "ObjectTemplate.decreaseAngleToZeroVerticalVel 1\n");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    for (int i = 0; i < 10; ++i)
        step(engine, 1.0f);
    EXPECT_GT(engine->getCollectiveAngle(), 0.0f);
    step(engine, 0.0f);
    EXPECT_EQ(engine->getCollectiveAngle(), 0.0f);
    // Leaving in the air keeps an air engine running.
    engine->handleEvent(game::kEngineEventPlayerLeaves, 0, 0);
    EXPECT_TRUE(engine->isRunning());
}

TEST_F(EngineRuntimeTest, SelfPropelledKindsRunAtFullInputAndAnswerActivation)
{
    game::EngineBase* rocket = build("c_ETTorpedo");
    ASSERT_NE(rocket, nullptr);
    rocket->handleEvent(game::kEngineEventActivate, 0, 0);
    EXPECT_TRUE(rocket->isRunning());
    step(rocket, -1.0f);
    EXPECT_EQ(rocket->getThrottleInput(), 1.0f);
    rocket->handleEvent(game::kEngineEventDeactivate, 0, 0);
    EXPECT_FALSE(rocket->isRunning());
    EXPECT_FLOAT_EQ(rocket->getShutdownTimer(), 0.5f);
    vehicle->destroy(true);
    vehicle = nullptr;
    templates->deleteTemplates(false);

    game::EngineBase* car = build("c_ETCar");
    car->handleEvent(game::kEngineEventActivate, 0, 0);
    EXPECT_FALSE(car->isRunning());
    car->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    car->handleEvent(game::kEngineEventDeactivate, 0, 0);
    EXPECT_TRUE(car->isRunning());
    // Destroyed: off, no run-out, no updates.
    car->handleEvent(game::kEngineEventDestroyed, 0, 0);
    EXPECT_FALSE(car->isRunning());
    EXPECT_EQ(car->getShutdownTimer(), -1.0f);
    EXPECT_FALSE(car->getFlags() & world::OFHasUpdate);
}

TEST_F(EngineRuntimeTest, InputRules)
{
    // canReverse 0: input against the acceleration's direction reads 0.
    game::EngineBase* engine = build("c_ETCar", "ObjectTemplate.canReverse 0\n");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    engine->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, -1.0f}}), kEngineTestStep, 3);
    EXPECT_EQ(engine->getThrottleInput(), 0.0f);
    engine->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, 0.5f}}), kEngineTestStep, 3);
    EXPECT_EQ(engine->getThrottleInput(), 0.5f);
    vehicle->destroy(true);
    vehicle = nullptr;
    templates->deleteTemplates(false);

    // accumulate: the throttle integrates at 2.5 a second.
    engine = build("c_ETCar");
    engine->engineTemplate()->setAccumulate(1.0f);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    engine->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, 1.0f}}), 0.1f, 3);
    EXPECT_FLOAT_EQ(engine->getThrottleInput(), 0.25f);
    for (int i = 0; i < 10; ++i)
        engine->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, 1.0f}}), 0.1f, 3);
    EXPECT_FLOAT_EQ(engine->getThrottleInput(), 1.0f);
}

TEST_F(EngineRuntimeTest, NewEngineShiftsAboveClutch95AndCompletesAt05)
{
    game::EngineBase* engine = build("c_ETNewCar", "ObjectTemplate.torque 3000\nObjectTemplate.numberOfGears 3\n");
    auto* newEngine = dynamic_cast<game::NewEngine*>(engine);
    ASSERT_NE(newEngine, nullptr);
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    int started = 0, completed = 0;
    for (int i = 0; i < 300 && completed < 2; ++i) {
        const float clutchBefore = engine->getClutch();
        const int changeBefore = engine->getGearChange();
        const int gearBefore = engine->getGear();
        step(engine, 1.0f);
        if (changeBefore == 0 && engine->getGearChange() == 1) {
            ++started;
            EXPECT_GT(engine->getClutch(), 0.95f) << "step " << i;
            EXPECT_GT(clutchBefore, 0.9f);
            EXPECT_GT(engine->getRpm(), 0.7f);
        }
        if (engine->getGear() != gearBefore) {
            ++completed;
            EXPECT_EQ(engine->getGear(), gearBefore + 1);
            EXPECT_LE(engine->getClutch(), 0.05f) << "step " << i;
            EXPECT_EQ(engine->getGearChange(), 0);
        }
        EXPECT_TRUE(std::isfinite(engine->getRpm()));
    }
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(engine->getGear(), 3);
}

TEST_F(EngineRuntimeTest, NewEngineDecaysWithoutThrottleOrWheelSamples)
{
    game::EngineBase* engine = build("c_ETNewCar");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    engine->setRpm(0.5f);
    step(engine, 0.0f);
    EXPECT_FLOAT_EQ(engine->getRpm(), 0.48f);
    step(engine, 0.0f);
    EXPECT_FLOAT_EQ(engine->getRpm(), 0.48f * 0.96f);
}

TEST_F(EngineRuntimeTest, ValuesARuntimeDividesByLeaveTheFeatureInert)
{
    // Gear ratios of 0 on a second new car; equal minimum and maximum rpm.
    game::EngineBase* engine = build("c_ETNewCar2", "ObjectTemplate.setGearRatios 0 0 0 0 0\n"
                                                     "ObjectTemplate.newCar2.minRpm 3000\n"
                                                     "ObjectTemplate.newCar2.maxRpm 3000\n");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    physics::IWheelEngine* wheelSide = engine;
    for (int i = 0; i < 60; ++i) {
        engine->addWheelFeedback(5000.0f);
        step(engine, 1.0f);
        ASSERT_TRUE(std::isfinite(engine->getRpm())) << i;
        ASSERT_TRUE(std::isfinite(wheelSide->getGearFactor())) << i;
        ASSERT_TRUE(std::isfinite(wheelSide->getTorque())) << i;
        ASSERT_TRUE(std::isfinite(engine->getThrustScale())) << i;
    }
    EXPECT_EQ(engine->getThrustScale(), 0.0f);
    EXPECT_EQ(wheelSide->getGearFactor(), 0.0f);
}

TEST_F(EngineRuntimeTest, WheelSideOfTheEngineFollowsItsState)
{
    // A tank: tracked steering and load reports.
    game::EngineBase* engine = build("c_ETTank");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    physics::IWheelEngine* wheels = engine;
    EXPECT_EQ(wheels->getStateBits(), physics::kEngineStateDriving);
    EXPECT_EQ(wheels->getBlend(), 1.0f);
    EXPECT_FALSE(wheels->isEngaged());
    // Without a physics node the steering strength is old-turn-mod (1.5).
    engine->setRpm(0.5f);
    EXPECT_FLOAT_EQ(engine->getTrackDriveLevel(1.0f), 0.5f);
    // Gear factor of the old model: differential x 3.5 / the fixed table.
    EXPECT_FLOAT_EQ(wheels->getGearFactor(), 10.0f * 3.5f / 4.0f);
    EXPECT_FLOAT_EQ(wheels->getGearRatio(3), 1.5f);
    EXPECT_FLOAT_EQ(wheels->getGearRatio(9), 1.0f);
    EXPECT_FLOAT_EQ(wheels->getGearRatio(-1), 4.0f);
    // Old torque: the curve at the speed fraction times the torque.
    EXPECT_NEAR(wheels->getTorque(), 60.0f * (0.9f + 0.1f * 20.0f / 30.0f), 1e-4f);
    // Ground kinds clamp the reported load; tracked kinds keep the extreme.
    const float h = engine->reportWheelLoad(math::Vec3(0.0f, 0.0f, 1000.0f), math::Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(h, 1.0f);
    engine->reportWheelLoad(math::Vec3(0.0f, 0.0f, 1.0f), math::Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(engine->getWheelFeedback(), 1.0f);
}


// The same engines on a vehicle with a physics node of its own.
class EngineOnNodeTest : public EngineRuntimeTest {
protected:
    physics::PhysicsNode* giveNode()
    {
        auto* node = new physics::PhysicsNode();
        node->attach(vehicle);
        vehicle->setExtension(world::kExtPhysicsNode, node);
        node->release();
        // Placed in the world.
        vehicle->updateFlags(0, world::OFIsDisabled);
        return node;
    }
};

TEST_F(EngineOnNodeTest, HelicopterTakesItsCollectiveAndLiftsTheOccupiedVehicle)
{
    game::EngineBase* engine = build("c_ETHelicopter", "ObjectTemplate.maxAngleOfAttack 15\n"
                                                        "ObjectTemplate.noPropellerEffectAtSpeed 50\n");
    ASSERT_NE(engine, nullptr);
    // The engine's thrust axis (its z) points up: the bundle's pitch.
    engine->setRotation(math::Vec3(0.0f, -90.0f, 0.0f));
    physics::PhysicsNode* node = giveNode();
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    // Nobody aboard: no force.
    for (int i = 0; i < 10; ++i)
        step(engine, 1.0f);
    ASSERT_NEAR(engine->getAbsoluteTransformation().getRow(2).y, 1.0f, 1e-3f);
    EXPECT_EQ(node->getAcceleration().y, 0.0f);
    EXPECT_NEAR(engine->getCollectiveAngle(), 15.0f * kEngineTestDegToRad, 1e-5f);
    vehicle->occupant = &driver;
    step(engine, 1.0f);
    EXPECT_GT(node->getAcceleration().y, 0.0f);
    EXPECT_TRUE(std::isfinite(node->getAcceleration().x) && std::isfinite(node->getAngularAcceleration().z));
}

TEST_F(EngineOnNodeTest, EachTankFadesItsLoadWithItsOwnDifferential)
{
    // The same load and speed; the tank with the small differential has
    // faded its load out at this speed, the other has not, whichever
    // moved first.
    auto tankRpm = [&](float differential) {
        game::EngineBase* engine = build("c_ETTank", "ObjectTemplate.differential " + std::to_string(differential) + "\n");
        physics::PhysicsNode* node = giveNode();
        node->setVelocity(math::Vec3(0.0f, 0.0f, 5.0f));
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        engine->reportWheelLoad(math::Vec3(0.0f, 0.0f, 0.5f), math::Vec3(0.0f, 0.0f, 1.0f));
        step(engine, 1.0f);
        const float rpm = engine->getRpm();
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
        return rpm;
    };
    const float bigFirst = tankRpm(40.0f);
    const float small = tankRpm(4.0f);
    const float big = tankRpm(40.0f);
    EXPECT_GT(small, big);
    EXPECT_EQ(big, bigFirst);
}

// Water at a fixed height everywhere.
class EngineTestWater : public physics::HeightmapCluster {
public:
    float level = 0.0f;
    float getWaterHeight(float, float) override { return level; }
    float getWaterHeight(const math::Vec3&) override { return level; }

protected:
    ~EngineTestWater() override = default;
};

TEST_F(EngineOnNodeTest, PropellersPushOnlyOnTheirSideOfTheWaterSurface)
{
    auto* water = new EngineTestWater();
    physics::g_heightmapCluster = water;
    const struct {
        const char* type;
        float waterLevel;
        bool pushes;
        float rpmAfter; // -1: not checked
    } cases[] = {
        // A ship's propeller out of the water races and pushes nothing.
        {"c_ETShip", -5.0f, false, 1.0f},
        {"c_ETShip", 5.0f, true, -1.0f},
        // An aircraft propeller below the surface stops.
        {"c_ETPlane", 5.0f, false, 0.0f},
        {"c_ETPlane", -5.0f, true, -1.0f},
    };
    for (const auto& c : cases) {
        water->level = c.waterLevel;
        game::EngineBase* engine = build(c.type);
        physics::PhysicsNode* node = giveNode();
        vehicle->occupant = &driver;
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        // Once the engine turns (past the first steps).
        bool pushed = false;
        for (int i = 0; i < 20; ++i) {
            node->setAcceleration(math::Vec3());
            step(engine, 1.0f);
            if (i >= 5)
                pushed |= node->getAcceleration().lengthSquared() > 0.0f;
        }
        EXPECT_EQ(pushed, c.pushes) << c.type << " at water " << c.waterLevel;
        if (c.rpmAfter >= 0.0f) {
            EXPECT_EQ(engine->getRpm(), c.rpmAfter) << c.type << " at water " << c.waterLevel;
        }
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
    physics::g_heightmapCluster = nullptr;
    water->release();
}

TEST_F(EngineOnNodeTest, ZeroSpeedScalesLeaveThePropellerWithoutItsFade)
{
    const char* const kinds[] = {"c_ETPlane", "c_ETHelicopter"};
    for (const char* type : kinds) {
        game::EngineBase* engine = build(type, "ObjectTemplate.noPropellerEffectAtSpeed 0\n"
                                               "ObjectTemplate.noEffectAtPerpSpeed 0\n"
                                               "ObjectTemplate.setGearRatios 0 0 0 0 0\n");
        physics::PhysicsNode* node = giveNode();
        node->setVelocity(math::Vec3(3.0f, 1.0f, 20.0f));
        vehicle->occupant = &driver;
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
        for (int i = 0; i < 30; ++i) {
            step(engine, 1.0f);
            const math::Vec3 a = node->getAcceleration();
            ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z)) << type << " step " << i;
            ASSERT_TRUE(std::isfinite(engine->getRpm())) << type;
        }
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
}

TEST_F(EngineRuntimeTest, AnInertiaTweakSetThroughVarsChangesTheNextStep)
{
    game::EngineBase* engine = build("c_ETNewCar");
    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    const auto decayed = [&](float throttle) {
        engine->setRpm(0.5f);
        step(engine, throttle);
        return engine->getRpm();
    };
    const float before = decayed(0.0f);
    core::Vars::set("engine-inertia3", "0.5");
    const float after = decayed(0.0f);
    core::Vars::set("engine-inertia3", "0.96");
    EXPECT_FLOAT_EQ(after, before / 0.96f * 0.5f);

}

} // namespace
