// The force object part on a vehicle with a physics node: input-driven force
// and couples, clamping of the input value, the constant and counter force,
// activation events, the start delay, the regulators holding a height and a
// level attitude, and a controlled aircraft warning its controller's player
// and removing itself beyond its limit.

#include "VehiclePartTestSupport.h"
#include "../Base/ViewTestSupport.h"
#include "../../../Physics/OwnPhysicsNode.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "IO/Input/InputNames.h"
#include "Physics/PhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kForceTestStep = 1.0f / 30.0f;

// A game that records the objects it is asked to destroy.
class ForceTestGame : public worldtest::TestGame {
public:
    bool destroyObject(world::IObject* object) override
    {
        destroyed.push_back(object);
        return true;
    }
    std::vector<world::IObject*> destroyed;
};

class ForceObjectRuntimeTest : public vehicleparttest::VehiclePartFixture {
protected:
    void SetUp() override
    {
        VehiclePartFixture::SetUp();
        world::setWorldGame(&recording);
        core::setTick(0);
    }
    void TearDown() override
    {
        if (vehicle)
            vehicle->destroy(true);
        if (soldier)
            soldier->destroy(true);
        core::setTick(0);
        world::setWorldGame(&game);
        VehiclePartFixture::TearDown();
    }
    // A vehicle "vehicle" with one force object "lift" set up by the lines,
    // placed at the position with a physics node of its own.
    game::ForceObjectRuntime* build(const std::string& lines, const math::Vec3& at = math::Vec3())
    {
        run("ObjectTemplate.create ForceObject lift\n" + lines +
            "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate lift\n");
        vehicle = new viewtest::StandInVehicle(
            static_cast<world::BundleTemplate*>(templates->findTemplate("vehicle", world::kClassIdBundleTemplate)));
        vehicle->initialize();
        math::Mat4 placed;
        placed.setTranslation(at);
        vehicle->setAbsoluteTransformation(placed);
        node = physicstest::giveOwnPhysicsNode(vehicle);
        auto* part = dynamic_cast<game::ForceObjectRuntime*>(vehicle->getFirstChild());
        if (part)
            part->initialize();
        return part;
    }
    void input(game::ForceObjectRuntime* part, float value)
    {
        part->handlePlayerInput(&driver, viewtest::record({{io::PIThrottle, value}}), kForceTestStep, 0);
    }
    // One simulation step: the part acts, then the node moves.
    void simulate(game::ForceObjectRuntime* part)
    {
        core::setTick(core::getTick() + 1);
        part->update(kForceTestStep, 0);
        node->update(kForceTestStep);
        vehicle->setAbsoluteTransformation(node->getMatrix());
    }
    // The part's force alone, from a cleared node.
    math::Vec3 pushOf(game::ForceObjectRuntime* part, float value)
    {
        node->setAcceleration(math::Vec3());
        node->setAngularAcceleration(math::Vec3());
        input(part, value);
        part->update(kForceTestStep, 0);
        return node->getAcceleration();
    }

    ForceTestGame recording;
    viewtest::StandInVehicle* vehicle = nullptr;
    viewtest::StandInVehicle* soldier = nullptr;
    physics::PhysicsNode* node = nullptr;
    viewtest::StandInPlayer driver{0};
};

TEST_F(ForceObjectRuntimeTest, HeldInputPushesAlongTheForwardAxisAndTurnsByCouples)
{
    game::ForceObjectRuntime* part = build("ObjectTemplate.input PIThrottle\nObjectTemplate.force 10\n"
                                           "ObjectTemplate.constantForce 1\nObjectTemplate.rotationalForce 0/2/0\n");
    ASSERT_NE(part, nullptr);
    node->setGravityModifier(0.0f);
    node->setDrag(0.0f);
    // e = force x input + constant along z; the y couple turns about -x by
    // 2 x r x c (r = 1, c = 2 x 0.5).
    const math::Vec3 a = pushOf(part, 0.5f);
    EXPECT_NEAR(a.x, 0.0f, 1e-6f);
    EXPECT_NEAR(a.y, 0.0f, 1e-6f);
    EXPECT_NEAR(a.z, 6.0f, 1e-5f);
    EXPECT_NEAR(node->getAngularAcceleration().x, -2.0f, 1e-5f);
    // The input is used once: the next step pushes with the constant force only.
    EXPECT_EQ(part->getInputValue(), 0.0f);
    node->setAcceleration(math::Vec3());
    part->update(kForceTestStep, 0);
    EXPECT_NEAR(node->getAcceleration().z, 1.0f, 1e-6f);

    // Held for a second the vehicle gains at most force x input + constant
    // (the node's own damping takes a little).
    node->setAngularAcceleration(math::Vec3());
    node->setAcceleration(math::Vec3());
    game::ForceObjectRuntime* plain = part;
    run("ObjectTemplate.activeSafe ForceObject lift\nObjectTemplate.rotationalForce 0/0/0\n");
    for (int i = 0; i < 30; ++i) {
        input(plain, 1.0f);
        simulate(plain);
    }
    EXPECT_GT(node->getVelocity().z, 9.0f);
    EXPECT_LE(node->getVelocity().z, 11.0f + 1e-4f);
    EXPECT_NEAR(node->getVelocity().x, 0.0f, 1e-4f);
}

TEST_F(ForceObjectRuntimeTest, InputIsClampedToAFullDeflectionAndBadValuesReadAsNone)
{
    game::ForceObjectRuntime* part = build("ObjectTemplate.input PIThrottle\nObjectTemplate.force 10\n");
    ASSERT_NE(part, nullptr);
    const struct {
        float value;
        float push;
    } cases[] = {
        {327.67f, 10.0f}, {-327.67f, -10.0f}, {1.0f, 10.0f}, {0.25f, 2.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(pushOf(part, c.value).z, c.push, 1e-5f) << c.value;
    // An action the record did not fill reads as no input.
    node->setAcceleration(math::Vec3());
    part->handlePlayerInput(&driver, viewtest::record({{io::PIYaw, 1.0f}}), kForceTestStep, 0);
    part->update(kForceTestStep, 0);
    EXPECT_EQ(node->getAcceleration().z, 0.0f);
}

TEST_F(ForceObjectRuntimeTest, EventsStartDelayOccupancyAndTheCounterForceGateThePush)
{
    game::ForceObjectRuntime* part =
        build("ObjectTemplate.constantForce 5\nObjectTemplate.enableOnStartMessage 1\n"
              "ObjectTemplate.startDelay 0.1\nObjectTemplate.onlyWhenOccupied 1\n");
    ASSERT_NE(part, nullptr);
    auto pushes = [&] {
        node->setAcceleration(math::Vec3());
        core::setTick(core::getTick() + 1);
        part->update(kForceTestStep, 0);
        return node->getAcceleration().z != 0.0f;
    };
    EXPECT_FALSE(part->isActive());
    vehicle->occupant = &driver;
    EXPECT_FALSE(pushes());
    part->handleEvent(game::FOEActivate, 0, 0);
    // The first step arms the delay of three ticks.
    EXPECT_FALSE(pushes());
    EXPECT_EQ(part->getStartTick(), static_cast<int>(core::getTick()) + 3);
    EXPECT_FALSE(pushes());
    EXPECT_FALSE(pushes());
    EXPECT_TRUE(pushes());
    // Leaving disarms the delay; destruction deactivates; revival returns to
    // the template's default (inactive until started).
    vehicle->occupant = nullptr;
    EXPECT_FALSE(pushes());
    EXPECT_EQ(part->getStartTick(), -1);
    vehicle->occupant = &driver;
    part->handleEvent(game::FOEDestroyed, 0, 0);
    EXPECT_FALSE(part->isActive());
    part->handleEvent(game::FOERevived, 0, 0);
    EXPECT_FALSE(part->isActive());

    // The counter force acts only against a motion of 4 units/s or more.
    vehicle->destroy(true);
    templates->deleteTemplates(false);
    part = build("ObjectTemplate.constantForce 5\n");
    ASSERT_NE(part, nullptr);
    run("ObjectTemplate.activeSafe ForceObject lift\n");
    game::activeForceObjectTemplate()->m_isCounterForce = true;
    const struct {
        float velocityZ;
        bool pushes;
    } moves[] = {{0.0f, false}, {-3.9f, false}, {-4.1f, true}, {10.0f, false}};
    for (const auto& m : moves) {
        node->setVelocity(math::Vec3(0.0f, 0.0f, m.velocityZ));
        EXPECT_EQ(pushes(), m.pushes) << m.velocityZ;
    }
}

TEST_F(ForceObjectRuntimeTest, RegulatorsHoldTheTargetHeightAndALevelAttitude)
{
    game::ForceObjectRuntime* part =
        build("ObjectTemplate.regulatePosY -0.5/1\nObjectTemplate.targetPosition 0/20/0\n"
              "ObjectTemplate.regulatePitch -1/1\nObjectTemplate.regulateRoll -1/1\n",
              math::Vec3(0.0f, 12.0f, 0.0f));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->hasPositionRegulator(1));
    EXPECT_FALSE(part->hasPositionRegulator(0));
    EXPECT_TRUE(part->hasPitchRegulator());
    // Nose up and rolled.
    math::Mat4 tilted;
    tilted.setRotationDegrees(0.0f, 20.0f, 15.0f);
    tilted.setTranslation(math::Vec3(0.0f, 12.0f, 0.0f));
    node->setMatrix(tilted);
    vehicle->setAbsoluteTransformation(tilted);
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int i = 0; i < 300; ++i) {
        simulate(part);
        const math::Vec3 p = node->getPosition();
        ASSERT_TRUE(std::isfinite(p.y) && std::isfinite(node->getAngularVelocity().x)) << i;
        if (i >= 240) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
    }
    const float tolerance = part->getRegulationTolerance();
    EXPECT_GT(lowest, 20.0f - tolerance);
    EXPECT_LT(highest, 20.0f + tolerance);
    const math::Mat4& m = vehicle->getAbsoluteTransformation();
    EXPECT_NEAR(m.getRow(2).y, 0.0f, 0.02f);
    EXPECT_NEAR(m.getRow(0).y, 0.0f, 0.02f);

    // A pair set to (0, 0) at run time removes its regulator in the next step.
    run("ObjectTemplate.activeSafe ForceObject lift\nObjectTemplate.regulatePitch 0/0\n");
    node->wakeUp();
    simulate(part);
    EXPECT_FALSE(part->hasPitchRegulator());
    EXPECT_TRUE(part->hasRollRegulator());
}

TEST_F(ForceObjectRuntimeTest, AControlledAircraftWarnsItsControllerAndGoesBeyondItsLimit)
{
    game::ForceObjectRuntime* part = build("ObjectTemplate.regulatePosY -0.5/1\n"
                                           "ObjectTemplate.warningDistance 10\nObjectTemplate.destroyDistance 30\n",
                                           math::Vec3(5.0f, 0.0f, 0.0f));
    ASSERT_NE(part, nullptr);
    run("ObjectTemplate.create Bundle trooper\n");
    soldier = new viewtest::StandInVehicle(
        static_cast<world::BundleTemplate*>(templates->findTemplate("trooper", world::kClassIdBundleTemplate)));
    soldier->isSoldier = true;
    soldier->initialize();
    viewtest::StandInPlayer player{6};
    soldier->occupant = &player;
    part->setController(soldier);
    EXPECT_EQ(part->getControllerPlayer(), 6);
    node->setGravityModifier(0.0f);

    auto stepAt = [&](float x) {
        math::Mat4 m;
        m.setTranslation(math::Vec3(x, 0.0f, 0.0f));
        node->setMatrix(m);
        vehicle->setAbsoluteTransformation(m);
        node->wakeUp();
        core::setTick(core::getTick() + 1);
        part->update(kForceTestStep, 0);
    };
    // The zero target follows the controller at the origin.
    stepAt(5.0f);
    EXPECT_TRUE(recording.warnings.empty());
    stepAt(15.0f);
    ASSERT_EQ(recording.warnings.size(), 1u);
    EXPECT_EQ(recording.warnings[0], std::make_pair(6, true));
    EXPECT_TRUE(part->isWarningSent());
    stepAt(20.0f);
    EXPECT_EQ(recording.warnings.size(), 1u);
    stepAt(9.0f);
    ASSERT_EQ(recording.warnings.size(), 2u);
    EXPECT_EQ(recording.warnings[1], std::make_pair(6, false));
    EXPECT_TRUE(recording.destroyed.empty());
    stepAt(31.0f);
    ASSERT_EQ(recording.destroyed.size(), 1u);
    EXPECT_EQ(recording.destroyed[0], static_cast<world::IObject*>(vehicle));

    // A controller that goes away, with destroyWhenTargetLost, removes the
    // aircraft as well.
    recording.destroyed.clear();
    run("ObjectTemplate.activeSafe ForceObject lift\nObjectTemplate.destroyWhenTargetLost 1\n"
        "ObjectTemplate.warningDistance 0\nObjectTemplate.destroyDistance 0\n");
    part->setController(nullptr);
    stepAt(5.0f);
    ASSERT_EQ(recording.destroyed.size(), 1u);
    EXPECT_EQ(recording.destroyed[0], static_cast<world::IObject*>(vehicle));
}

TEST_F(ForceObjectRuntimeTest, AFollowingAircraftTurnsTowardsItsTravelAndIsKeptLevel)
{
    game::ForceObjectRuntime* part =
        build("ObjectTemplate.destroyWhenTargetLost 1\nObjectTemplate.regulatePosY -0.5/1\n",
              math::Vec3(0.0f, 5.0f, 0.0f));
    ASSERT_NE(part, nullptr);
    run("ObjectTemplate.create Bundle trooper\n");
    soldier = new viewtest::StandInVehicle(
        static_cast<world::BundleTemplate*>(templates->findTemplate("trooper", world::kClassIdBundleTemplate)));
    soldier->isSoldier = true;
    soldier->initialize();
    part->setController(soldier);
    // Heading along z, pitched and rolled, travelling along x.
    math::Mat4 roll, pitch, tilted;
    roll.setRotationZ(20.0f);
    pitch.setRotationX(10.0f);
    tilted.multiplyAffine(roll, pitch);
    tilted.setTranslation(math::Vec3(0.0f, 5.0f, 0.0f));
    ASSERT_NEAR(tilted.getRow(2).x, 0.0f, 1e-6f);
    ASSERT_GT(std::fabs(tilted.getRow(0).y), 0.1f);
    vehicle->setAbsoluteTransformation(tilted);
    node->setMatrix(tilted);
    node->setVelocity(math::Vec3(5.0f, 0.0f, 0.0f));
    node->setAngularVelocity(math::Vec3());
    part->update(kForceTestStep, 0);
    // A quarter turn to the right, blended in by 0.15 of twice the angle.
    EXPECT_NEAR(node->getAngularVelocity().y, 3.14159265f / 2.0f * 2.0f * 0.15f, 1e-4f);
    const math::Mat4& m = vehicle->getAbsoluteTransformation();
    EXPECT_NEAR(m.getRow(1).y, 1.0f, 1e-5f);
    EXPECT_NEAR(m.getRow(0).y, 0.0f, 1e-5f);
    EXPECT_NEAR(m.getRow(2).y, 0.0f, 1e-5f);
    // Standing still it stops turning.
    node->setVelocity(math::Vec3());
    node->setAngularVelocity(math::Vec3(0.0f, 1.0f, 0.0f));
    part->update(kForceTestStep, 0);
    EXPECT_EQ(node->getAngularVelocity().y, 0.0f);
    EXPECT_TRUE(recording.destroyed.empty());
}

} // namespace
