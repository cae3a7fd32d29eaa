// The walking legs on a vehicle with a physics node over flat ground: the
// movement state from the input and its hold, walking speeds and turning,
// the legs' own node and response carrying the body without letting it
// sink, foot contacts and the sideways balance push.

#include "VehiclePartTestSupport.h"
#include "../Base/ViewTestSupport.h"
#include "../../../Physics/OwnPhysicsNode.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "IO/Input/InputNames.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/MechLegsPhysicsNode.h"
#include "Physics/MechLegsResponse.h"
#include "Physics/PhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kLegsTestStep = 1.0f / 30.0f;

// Flat ground at height 0, only on the side of x the test asks for.
class LegsTestGround : public physics::HeightmapCluster {
public:
    enum class Side { Both, LeftOnly, RightOnly, None };
    Side side = Side::Both;

    bool rayTest(const math::Vec3& start, const math::Vec3& end, math::Vec3& hitPos, float& endDistance,
                 math::Vec3& hitNormal, std::uint8_t& material, bool) override
    {
        if (side == Side::None || (side == Side::LeftOnly && start.x >= 0.0f) ||
            (side == Side::RightOnly && start.x <= 0.0f))
            return false;
        if (start.y < 0.0f || end.y > 0.0f)
            return false;
        const float t = start.y / (start.y - end.y);
        hitPos = start + (end - start) * t;
        hitNormal = math::Vec3(0.0f, 1.0f, 0.0f);
        endDistance = end.y;
        material = 3;
        return true;
    }

protected:
    ~LegsTestGround() override = default;
};

class MechLegsObjectTest : public vehicleparttest::VehiclePartFixture {
protected:
    void SetUp() override
    {
        VehiclePartFixture::SetUp();
        ground = new LegsTestGround();
        physics::g_heightmapCluster = ground;
        core::setTick(100);
    }
    void TearDown() override
    {
        if (vehicle)
            vehicle->destroy(true);
        physics::g_heightmapCluster = nullptr;
        ground->release();
        core::setTick(0);
        VehiclePartFixture::TearDown();
    }
    // A walker "vehicle" standing with its legs on the ground.
    game::MechLegsObject* build(const std::string& lines = "")
    {
        run("ObjectTemplate.create MechLegs legs\n" + lines +
            "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate legs\n");
        vehicle = new viewtest::StandInVehicle(
            static_cast<world::BundleTemplate*>(templates->findTemplate("vehicle", world::kClassIdBundleTemplate)));
        vehicle->initialize();
        math::Mat4 standing;
        standing.setTranslation(math::Vec3(0.0f, 2.7f, 0.0f));
        vehicle->setAbsoluteTransformation(standing);
        node = physicstest::giveOwnPhysicsNode(vehicle);
        vehicle->occupant = &driver;
        return dynamic_cast<game::MechLegsObject*>(vehicle->getFirstChild());
    }
    // One step: input, the legs, their response on the body, the body moves.
    void simulate(game::MechLegsObject* legs, std::initializer_list<std::pair<int, float>> input)
    {
        core::setTick(core::getTick() + 1);
        legs->handlePlayerInput(&driver, viewtest::record(input), kLegsTestStep, 0);
        legs->update(kLegsTestStep, 0);
        if (physics::IResponsePhysics* response = physics::getResponse(legs)) {
            response->handleTerrain(kLegsTestStep);
            response->applyContacts(nullptr);
            response->applyGrip(nullptr);
        }
        node->update(kLegsTestStep);
        vehicle->setAbsoluteTransformation(node->getMatrix());
    }
    // The legs' own push on a cleared body, without moving it.
    math::Vec3 pushOf(game::MechLegsObject* legs)
    {
        node->setAcceleration(math::Vec3());
        core::setTick(core::getTick() + 1);
        legs->update(kLegsTestStep, 0);
        return node->getAcceleration();
    }

    LegsTestGround* ground = nullptr;
    viewtest::StandInVehicle* vehicle = nullptr;
    physics::PhysicsNode* node = nullptr;
    viewtest::StandInPlayer driver{0};
};

// A game that records the networkables it is asked to make.
class LegsNetworkGame : public worldtest::TestGame {
public:
    bool createNetworkable(world::IObject* object, int classId) override
    {
        networkables.emplace_back(object->getTemplate()->getName(), classId);
        return true;
    }
    std::vector<std::pair<std::string, int>> networkables;
};

TEST_F(MechLegsObjectTest, TheTemplateMakesLegsWithTheirOwnNodeResponseAndGhost)
{
    LegsNetworkGame recording;
    world::setWorldGame(&recording);
    game::MechLegsObject* legs = build("ObjectTemplate.length 3\nObjectTemplate.networkableInfo legs_info\n");
    world::setWorldGame(&game);
    ASSERT_NE(legs, nullptr);
    ASSERT_EQ(recording.networkables.size(), 1u);
    EXPECT_EQ(recording.networkables[0], std::make_pair(std::string("legs"), 39026));
    EXPECT_NE(dynamic_cast<physics::MechLegsPhysicsNode*>(physics::getPhysicsNode(legs)), nullptr);
    physics::IResponsePhysics* response = physics::getResponse(legs);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->getClassId(), physics::kClassIdMechLegsResponse);
    EXPECT_FLOAT_EQ(legs->getLength(), 3.0f);
    EXPECT_FLOAT_EQ(legs->getRadius(), 1.5f);
}

TEST_F(MechLegsObjectTest, AWalkerUnderInputWalksAndItsLegsCarryItAboveTheGround)
{
    game::MechLegsObject* legs = build();
    ASSERT_NE(legs, nullptr);
    float lowest = 1e9f;
    for (int i = 0; i < 90; ++i) {
        simulate(legs, {{io::PIThrottle, 1.0f}});
        const math::Vec3 p = node->getPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        lowest = std::min(lowest, p.y);
        if (i > 2) {
            EXPECT_EQ(legs->getFootContacts(), 3) << i;
        }
    }
    EXPECT_EQ(legs->getMoveState(), game::MLSForward);
    EXPECT_NEAR(legs->getSpeed(), game::kMechLegsForwardSpeed, 1e-3f);
    // The body stays on its legs: never lower than a step below its height.
    EXPECT_GT(lowest, 2.7f - 0.5f);
    EXPECT_NEAR(node->getPosition().y, 2.7f, 0.5f);
    // Three seconds at up to 7.5 units per second along the legs' forward axis.
    EXPECT_GT(node->getPosition().z, 10.0f);
    EXPECT_LT(node->getPosition().z, 3.0f * game::kMechLegsForwardSpeed);
    EXPECT_NEAR(node->getPosition().x, 0.0f, 0.05f);
}

TEST_F(MechLegsObjectTest, SpeedsFollowTheStateAndStoppingIsImmediate)
{
    const struct {
        const char* name;
        float throttle;
        float sprint;
        float speed;
    } cases[] = {
        {"forward", 1.0f, 0.0f, 7.5f},
        {"sprinting", 1.0f, 1.0f, 9.75f},
        {"backward", -1.0f, 0.0f, -4.5f},
        {"backward sprinting", -1.0f, 1.0f, -4.5f},
        {"a packed axis far beyond full", 327.67f, 0.0f, 7.5f},
    };
    for (const auto& c : cases) {
        game::MechLegsObject* legs = build();
        ASSERT_NE(legs, nullptr);
        simulate(legs, {{io::PIThrottle, c.throttle}, {io::PISprint, c.sprint}});
        // The first step covers 90 % of the way.
        EXPECT_NEAR(legs->getSpeed(), 0.9f * c.speed, 1e-4f) << c.name;
        for (int i = 0; i < 30; ++i)
            simulate(legs, {{io::PIThrottle, c.throttle}, {io::PISprint, c.sprint}});
        EXPECT_NEAR(legs->getSpeed(), c.speed, 1e-3f) << c.name;
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }

    // Releasing forward input stops at once and takes the body's speed.
    game::MechLegsObject* legs = build();
    for (int i = 0; i < 30; ++i)
        simulate(legs, {{io::PIThrottle, 1.0f}});
    // The state holds ten ticks after a change.
    for (int i = 0; i < 10; ++i)
        simulate(legs, {});
    EXPECT_EQ(legs->getMoveState(), game::MLSIdle);
    EXPECT_EQ(legs->getSpeed(), 0.0f);
    EXPECT_NEAR(node->getVelocity().z, 0.0f, 0.5f);
}

TEST_F(MechLegsObjectTest, CrouchComesFirstAndTheStateHoldsTenTicks)
{
    game::MechLegsObject* legs = build();
    ASSERT_NE(legs, nullptr);
    simulate(legs, {{io::PIThrottle, 1.0f}, {io::PIYaw, 1.0f}, {io::PICrouch, 1.0f}});
    EXPECT_EQ(legs->getMoveState(), game::MLSCrouch);
    // Turning input within the hold changes nothing.
    for (int i = 0; i < 9; ++i) {
        simulate(legs, {{io::PIYaw, -1.0f}});
        EXPECT_EQ(legs->getMoveState(), game::MLSCrouch) << i;
    }
    simulate(legs, {{io::PIYaw, -1.0f}});
    EXPECT_EQ(legs->getMoveState(), game::MLSTurnLeft);
    // Turning in place turns the body about its up axis.
    node->setAngularVelocity(math::Vec3());
    legs->update(kLegsTestStep, 0);
    EXPECT_NEAR(node->getAngularVelocity().y, -0.25f, 1e-5f);
    // An empty walker falls back to idle.
    vehicle->occupant = nullptr;
    legs->update(kLegsTestStep, 0);
    EXPECT_EQ(legs->getMoveState(), game::MLSIdle);
}

TEST_F(MechLegsObjectTest, OneFootOnTheGroundPushesTowardsTheLiftedFoot)
{
    const struct {
        LegsTestGround::Side side;
        int contacts;
        float push;
    } cases[] = {
        {LegsTestGround::Side::LeftOnly, 1, 30.0f},
        {LegsTestGround::Side::RightOnly, 2, -30.0f},
        // No foot: the direction is chosen by the tilt of the right axis
        // (level: -30) and kept for the whole period.
        {LegsTestGround::Side::None, 0, -30.0f},
        {LegsTestGround::Side::Both, 3, 0.0f},
    };
    for (const auto& c : cases) {
        ground->side = c.side;
        game::MechLegsObject* legs = build();
        ASSERT_NE(legs, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pushOf(legs).x, c.push, 1e-4f) << static_cast<int>(c.side) << " step " << i;
            EXPECT_EQ(legs->getFootContacts(), c.contacts) << static_cast<int>(c.side);
        }
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
}

} // namespace
