// The walking legs' response: terrain and object contacts under the legs,
// the correction and impulses they give the vehicle, and the ground grip.

#include "MeshFixtures.h"
#include "PhysicsTestSupport.h"

#include "Physics/CollisionMesh.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/MechLegsPhysicsNode.h"
#include "Physics/MechLegsResponse.h"
#include "Physics/PhysicsNode.h"
#include "Physics/StaticResponse.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <map>

using math::Vec3;
using namespace physics;

namespace {

// Flat ground at a fixed height.
class FlatGround : public HeightmapCluster {
public:
    // The fixture leaves this at 0 and no test here changes it, so a y below zero is a depth in
    // the ground.
    float height = 0.0f;
    // Hits only when the segment starts at or above the ground and ends at or below it; on a miss
    // the output arguments stay as they were.
    bool rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                 std::uint8_t& material, bool) override
    {
        if (start.y < height || end.y > height)
            return false;
        // Share of the segment above the ground: a probe from 0.3 to -0.2 gives 0.3 / 0.5 = 0.6,
        // which puts the hit at y 0.
        const float t = (start.y - height) / (start.y - end.y);
        hitPos = start + (end - start) * t;
        hitNormal = Vec3(0, 1, 0);
        // Negative for an end below the ground: -0.2 for that probe, the depth the legs turn into
        // a lift of 0.2.
        endDistance = end.y - height;
        material = 3;
        return true;
    }

protected:
    ~FlatGround() override = default;
};

// Fixed answers for the legs part. With the vehicle at y 2.5 the length of 2.7 puts the foot at
// -0.2, and the step height of 0.5 starts the probe at 0.3.
struct Legs final : IMechLegsPart {
    Vec3 groundVelocity;
    float getLength() override { return 2.7f; }
    float getStepHeight() override { return 0.5f; }
    float getRadius() override { return 1.5f; }
    Vec3 getGroundVelocity() override { return groundVelocity; }
};

// A body whose hit callback answers as told and counts its calls.
class HitBody : public physicstest::Body {
public:
    using Body::Body;
    bool onHit(world::IObject*, const Vec3&, const Vec3&, const Vec3&, int, int, const world::CollisionHit*,
               const world::CollisionHit*) override
    {
        ++hits;
        return accept;
    }
    bool accept = true;
    int hits = 0;

protected:
    ~HitBody() override = default;
};

// A vehicle at y 2.5 carries the legs as a child object. The response sits on the legs, yet its
// corrections, impulses and grip show up on the vehicle, which is what the tests read.
class MechLegsResponseTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        ground = new FlatGround();
        g_heightmapCluster = ground;
        legsTemplate = makeTemplate("legs", 2);
        extraTemplates.push_back(legsTemplate);
        vehicle = body(Vec3(0, 2.5f, 0));
        vehicleNode = attach<PhysicsNode>(vehicle);
        vehicleNode->setMass(100.0f);
        legsObject = new physicstest::Body(legsTemplate, 1.0f);
        vehicle->addChild(legsObject);
        bodies.push_back(legsObject);
        legs = makeLegs(legsObject);
    }
    void TearDown() override
    {
        // Cleared before the release, so the global does not point at freed ground while the base
        // class takes the objects down.
        g_heightmapCluster = nullptr;
        ground->release();
        PhysicsFixture::TearDown();
    }

    // Gives an object the leg physics node and then the leg response. The returned pointer is
    // borrowed: the object holds its own reference once release() has dropped the one from new.
    MechLegsResponse* makeLegs(world::IObject* object)
    {
        auto* node = new MechLegsPhysicsNode();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        node->release();
        auto* response = new MechLegsResponse(&part);
        response->attach(object);
        object->setExtension(world::kExtResponse, response);
        response->release();
        response->resetContacts();
        return response;
    }

    // A static plank (half sizes 2, 0.25, 0.5) centred at p.
    HitBody* plank(const Vec3& p)
    {
        auto* b = new HitBody(templ, 2.0f);
        b->setAbsolutePosition(p);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision, 0);
        bodies.push_back(b);
        // Each mesh is loaded once per test. CollisionMesh gets a bare pointer to the template, so
        // the map has to keep it while the plank is in use.
        auto it = meshes.find("plank");
        if (it == meshes.end())
            it = meshes.emplace("plank", physics::test::loadFixture("plank")).first;
        auto* collision = new CollisionMesh(it->second.at(0).get(), nullptr);
        b->setExtension(world::kExtCollision, collision);
        collision->release();
        auto* response = new StaticResponse();
        response->attach(b);
        b->setExtension(world::kExtResponse, response);
        response->release();
        return b;
    }

    // One leg step in order: the terrain fills the records, applyContacts() uses them up, and
    // applyGrip() then works from what the contacts left. Tests that check values in between make
    // the calls themselves.
    void step(MechLegsResponse* r)
    {
        r->handleTerrain(physicstest::kStep);
        r->applyContacts(nullptr);
        r->applyGrip(nullptr);
    }

    iotest::ManagerFixture files;
    std::map<std::string, CollisionGeometries> meshes;
    FlatGround* ground = nullptr;
    worldtest::TestTemplate* legsTemplate = nullptr;
    Legs part;
    physicstest::Body* vehicle = nullptr;
    PhysicsNode* vehicleNode = nullptr;
    physicstest::Body* legsObject = nullptr;
    MechLegsResponse* legs = nullptr;
};

TEST_F(MechLegsResponseTest, FootBelowTheGroundLiftsTheVehicleAndBouncesIt)
{
    // Foot at -0.2: the probe from 0.3 hits the ground 0.2 above its end.
    vehicleNode->setVelocity(Vec3(0, -3, 0));
    legs->handleTerrain(physicstest::kStep);
    ASSERT_EQ(legs->getRecords().size(), 1u);
    EXPECT_FLOAT_EQ(legs->getRecords()[0].weight, 3.0f);
    EXPECT_NEAR(legs->getPositionCorrection().y, 0.2f, 1e-5f);
    EXPECT_EQ(legs->getGroundNormal(), Vec3(0, 1, 0));

    // The correction and the records take effect here: 2.5 + 0.2 = 2.7, and the used records are
    // removed so they cannot count twice.
    legs->applyContacts(nullptr);
    EXPECT_NEAR(vehicle->getAbsolutePosition().y, 2.7f, 1e-5f);
    // One contact of weight 3 and elasticity 1: dv = 3 x (1 + 1).
    EXPECT_NEAR(vehicleNode->getImpulse().y, 6.0f, 1e-4f);
    EXPECT_TRUE(legs->getRecords().empty());
}

// A foot deeper in the ground than a step still stands on it while the
// body is above it; a body under the ground finds nothing to stand on.
TEST_F(MechLegsResponseTest, FootSunkDeeperThanAStepIsStillLiftedOutOfTheGround)
{
    // While the body is above the ground the expected lift is the whole foot depth, 2.7 - bodyY,
    // not cut to the step height: 2.7 - 0.5 = 2.2 in the third row.
    const struct {
        float bodyY;
        bool lifted;
        float correction;
    } cases[] = {
        {2.5f, true, 0.2f},  // within a step
        {2.0f, true, 0.7f},  // 0.7 deep, more than the step of 0.5
        {0.5f, true, 2.2f},  // only the body above the ground
        {-0.5f, false, 0.0f}, // the body itself under the ground
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bodyY);
        vehicle->setAbsolutePosition(Vec3(0, c.bodyY, 0));
        vehicleNode->setVelocity(Vec3(0, -1, 0));
        legs->resetContacts();
        legs->handleTerrain(physicstest::kStep);
        EXPECT_EQ(legs->getRecords().size(), c.lifted ? 1u : 0u);
        EXPECT_NEAR(legs->getPositionCorrection().y, c.correction, 1e-5f);
        legs->applyContacts(nullptr);
        EXPECT_NEAR(vehicle->getAbsolutePosition().y, c.bodyY + c.correction, 1e-5f);
    }
}

TEST_F(MechLegsResponseTest, SeparatingContactCorrectsButGivesNoImpulse)
{
    // Moving up at 3, the body already leaves the ground: the overlap of 0.2 is still taken out,
    // but a bounce would only add speed.
    vehicleNode->setVelocity(Vec3(0, 3, 0));
    legs->handleTerrain(physicstest::kStep);
    legs->applyContacts(nullptr);
    EXPECT_NEAR(vehicle->getAbsolutePosition().y, 2.7f, 1e-5f);
    EXPECT_EQ(vehicleNode->getImpulse(), Vec3());
}

TEST_F(MechLegsResponseTest, GripHoldsTheVehicleToTheGroundVelocityAndDampsItsTurning)
{
    vehicleNode->setVelocity(Vec3(2, -3, 0));
    vehicleNode->setAngularVelocity(Vec3(0, 4, 0));
    legs->handleTerrain(physicstest::kStep);
    legs->applyContacts(nullptr);
    vehicleNode->setAcceleration(Vec3());
    legs->applyGrip(nullptr);
    // The sideways slip 2 is limited to 1, times 30.
    EXPECT_NEAR(vehicleNode->getAcceleration().x, -30.0f, 1e-3f);
    EXPECT_NEAR(vehicleNode->getAngularVelocity().y, 3.0f, 1e-5f);
    // The ground normal is emptied for the next step's contacts, while the contact normal still
    // tells which way the last ground faced.
    EXPECT_EQ(legs->getGroundNormal(), Vec3());
    EXPECT_EQ(legs->getContactNormal(), Vec3(0, 1, 0));

    // The legs walking with the vehicle leave it be.
    part.groundVelocity = Vec3(2, 0, 0);
    legs->handleTerrain(physicstest::kStep);
    legs->applyContacts(nullptr);
    vehicleNode->setAcceleration(Vec3());
    legs->applyGrip(nullptr);
    // Slip is the vehicle's velocity less the ground velocity, 2 - 2 = 0, so there is nothing to
    // brake.
    EXPECT_NEAR(vehicleNode->getAcceleration().x, 0.0f, 1e-4f);
}

TEST_F(MechLegsResponseTest, StepWithoutContactsOnlyDampsTheTurning)
{
    // With 2.7 of leg the foot is at 47.3, far above the ground, so the probe misses and no
    // contact is recorded.
    vehicle->setAbsolutePosition(Vec3(0, 50, 0));
    vehicleNode->setVelocity(Vec3(2, 0, 0));
    vehicleNode->setAngularVelocity(Vec3(0, 4, 0));
    vehicleNode->setAcceleration(Vec3());
    step(legs);
    EXPECT_EQ(vehicle->getAbsolutePosition(), Vec3(0, 50, 0));
    EXPECT_EQ(vehicleNode->getVelocity(), Vec3(2, 0, 0));
    EXPECT_EQ(vehicleNode->getAcceleration().x, 0.0f);
    EXPECT_NEAR(vehicleNode->getAngularVelocity().y, 3.0f, 1e-5f);
}

TEST_F(MechLegsResponseTest, ObjectContactIsRecordedOnlyWhenBothSidesAcceptTheHit)
{
    // Body origin 2.05 above the plank's top: the legs stand on it.
    vehicle->setAbsolutePosition(Vec3(0, 2.3f, 0));
    vehicleNode->setVelocity(Vec3(0, -3, 0));
    HitBody* board = plank(Vec3());
    // Refusal goes first, so a push-out from the accepted contact cannot have moved the vehicle by
    // then.
    for (bool accept : {false, true}) {
        board->accept = accept;
        board->hits = 0;
        legs->resetContacts();
        legs->handleCollision(legsObject, board, physicstest::kStep, false);
        EXPECT_GT(board->hits, 0);
        EXPECT_EQ(legs->getRecords().empty(), !accept) << "accept " << accept;
        EXPECT_EQ(legs->getGroundNormal().y > 0.9f, accept) << "accept " << accept;
        legs->applyContacts(nullptr);
    }
}

TEST_F(MechLegsResponseTest, LegsTouchingLegsMakeNoContacts)
{
    auto* other = new physicstest::Body(templ, 1.0f);
    other->setAbsolutePosition(Vec3(0, 0, 0));
    other->updateFlags(world::OFHasCollision, 0);
    bodies.push_back(other);
    // Giving this body a leg response is what makes the two a legs-on-legs pair; it stands at the
    // origin, within reach of the legs above it.
    makeLegs(other);
    legs->handleCollision(legsObject, other, physicstest::kStep, false);
    EXPECT_TRUE(legs->getRecords().empty());
    EXPECT_EQ(legs->getPositionCorrection(), Vec3());
}

TEST_F(MechLegsResponseTest, LegsThatAreTheirOwnRootDoNothing)
{
    auto* alone = new physicstest::Body(templ, 1.0f);
    // At y 1 the foot would be at -1.7, deep in the ground, so the lack of a vehicle above the
    // legs is the reason for no contact, not the distance.
    alone->setAbsolutePosition(Vec3(10, 1, 0));
    bodies.push_back(alone);
    MechLegsResponse* r = makeLegs(alone);
    r->handleTerrain(physicstest::kStep);
    EXPECT_TRUE(r->getRecords().empty());
    step(r);
    EXPECT_EQ(alone->getAbsolutePosition(), Vec3(10, 1, 0));
    EXPECT_EQ(getPhysicsNode(alone)->getImpulse(), Vec3());
}

TEST_F(MechLegsResponseTest, ContactsHandedToTheLegsAreDroppedAndNoTerrainPointIsKept)
{
    legs->addContact(Vec3(), Vec3(0, -5, 0), Vec3(0, 1, 0), -1.0f, 1, 2);
    EXPECT_TRUE(legs->getRecords().empty());
    // Starts non-zero so that the clearing by getTerrainContact() can be seen.
    Vec3 point(1, 2, 3);
    EXPECT_FALSE(legs->getTerrainContact(point));
    EXPECT_EQ(point, Vec3());
    EXPECT_EQ(legs->getClassId(), kClassIdMechLegsResponse);
}

} // namespace
