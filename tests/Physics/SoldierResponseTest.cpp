// The soldier's collision response in small scenes: soldiers pushed apart,
// projectiles against the posed body (near misses, hits, the shooter's own
// shots, a soldier without armor), a soldier wedged between walls, crushing
// by heavy objects, and the pose and body-space checks.
#include "MeshFixtures.h"
#include "ResponseTestSupport.h"
#include "SoldierTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Core/ByteStream.h"
#include "Physics/CollisionMesh.h"
#include "Physics/GeometricQueries.h"
#include "Physics/PhysicsNode.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/SoldierPhysicsNode.h"
#include "Physics/SoldierResponse.h"
#include "Physics/StaticResponse.h"

#include <cmath>

using math::Vec3;
using physics::SoldierPhysicsNode;
using physics::SoldierResponse;
using physicstest::kStep;

namespace {

// The projectile services: which object each projectile's shooter controls.
struct Shooters final : physics::IResponseGameServices {
    world::IObject* getShooterVehicle(world::IObject* projectile) override
    {
        return vehicle.count(projectile) ? vehicle[projectile] : nullptr;
    }
    physics::ILatencyPlayer* getOwningLatencyPlayer(world::IObject*) override { return nullptr; }
    bool isActiveDefenseEnabled(world::IObject*) override { return false; }
    void setActiveDefenseHit(world::IObject*) override {}
    bool getActiveDefense(world::IObject*, physics::ActiveDefense&) override { return false; }
    bool isAlwaysSimulated(world::IObject*) override { return false; }
    bool isPoseChangePending(world::IObject*) override { return false; }
    void applyPoseChange(world::IObject*) override {}

    std::map<world::IObject*, world::IObject*> vehicle;
};

// One capsule standing on the soldier's feet, 1.8 high and 0.3 thick.
struct UprightBones final : physics::ICollisionBones {
    bool intersectCollisionBones(Vec3* point, Vec3* normal, int* material, int* bone, const Vec3& from,
                                 const Vec3& to, const math::Mat4& objectMatrix) const override
    {
        const Vec3 feet = objectMatrix.getTranslation() - Vec3(0, 1, 0);
        float t[2];
        Vec3 points[2];
        if (physics::segmentCapsule(from, to - from, feet, Vec3(0, 1.8f, 0), 0.3f, t, points) == 0)
            return false;
        *point = points[0];
        *normal = Vec3(point->x - feet.x, 0, point->z - feet.z);
        normal->normalize();
        *material = 33;
        *bone = 7;
        return true;
    }
};

class SoldierResponseTest : public physicstest::ResponseFixture {
protected:
    struct Soldier {
        physicstest::HitBody* object = nullptr;
        SoldierPhysicsNode* node = nullptr;
        SoldierResponse* response = nullptr;
    };

    void SetUp() override
    {
        ResponseFixture::SetUp();
        physics::setSoldierServices(&soldiers);
        physics::setResponseGameServices(&shooters);
        world::setWorldTitans(&titans);
        core::setTick(1000);
        soldierTemplate = new worldtest::TestTemplate("soldier", world::kClassIdSoldierTemplate);
        extraTemplates.push_back(soldierTemplate);
        soldierMesh.push_back(std::make_unique<physics::CollisionMeshTemplate>("", "Soldier_CollisionMesh"));
        core::ByteReader none(nullptr, 0);
        bool hasLods = false;
        std::string error;
        soldierMesh[0]->load(none, false, hasLods, error);
    }
    void TearDown() override
    {
        core::setTick(0);
        world::setWorldTitans(nullptr);
        physics::setResponseGameServices(nullptr);
        physics::setSoldierServices(nullptr);
        ResponseFixture::TearDown();
    }

    // A soldier standing with its feet 1.0 below p; the step began where it
    // stands.
    Soldier soldier(const Vec3& p)
    {
        Soldier s;
        s.object = new physicstest::HitBody(soldierTemplate, 2.0f);
        s.object->setAbsolutePosition(p);
        s.object->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsDynamic, 0);
        bodies.push_back(s.object);
        auto* mesh = new physics::CollisionMesh(soldierMesh[0].get(), nullptr);
        s.object->setExtension(world::kExtCollision, mesh);
        meshes.push_back(mesh);
        s.node = attach<SoldierPhysicsNode>(s.object);
        s.node->setGravityModifier(0.0f);
        s.node->reset(false);
        s.node->setCollisionMatrix(s.object->getAbsoluteTransformation());
        s.response = respond<SoldierResponse>(s.object);
        candidates->objects.push_back(s.object);
        return s;
    }
    // A fixed or moving box of a fixture mesh; mass 0 makes it fixed.
    physicstest::HitBody* box(const Vec3& p, const std::string& mesh, float mass = 0.0f,
                              const Vec3& velocity = Vec3())
    {
        physicstest::HitBody* b = hitBody(p, 3.0f);
        auto& g = fixtures[mesh];
        if (g.empty())
            g = physics::test::loadFixture(mesh);
        auto* collision = new physics::CollisionMesh(g.at(0).get(), nullptr);
        b->setExtension(world::kExtCollision, collision);
        meshes.push_back(collision);
        if (mass > 0.0f) {
            auto* node = attach<physics::PhysicsNode>(b);
            node->setMass(mass);
            node->setInertiaModifier(Vec3(1, 1, 1));
            node->wakeUp();
            node->setVelocity(velocity);
            respond<physics::ResponsePhysics>(b);
        } else {
            respond<physics::StaticResponse>(b);
        }
        candidates->objects.push_back(b);
        return b;
    }

    // One collision step of the soldier against the given objects, as the
    // pass runs it: contacts, then their resolution.
    void collide(Soldier& s, std::initializer_list<world::IObject*> others)
    {
        world::IObjectManager* saved = world::g_objectManager;
        world::g_objectManager = candidates;
        s.response->resetContacts();
        for (world::IObject* other : others)
            s.response->handleCollision(s.object, other, kStep, false);
        s.response->applyContacts(s.node);
        world::g_objectManager = saved;
    }

    physicstest::TestSoldierServices soldiers;
    physicstest::TestTitans titans;
    Shooters shooters;
    worldtest::TestTemplate* soldierTemplate = nullptr;
    physics::CollisionGeometries soldierMesh;
    std::map<std::string, physics::CollisionGeometries> fixtures;
};

TEST_F(SoldierResponseTest, SoldiersArePushedApartAlongTheLineBetweenThem)
{
    struct Case {
        Vec3 b;
        Vec3 pushA;
    };
    // Radius 0.25: soldiers 0.4 apart overlap by 0.1; on top of each other
    // they part along z.
    for (const Case& c : {Case{Vec3(0.4f, 0, 0), Vec3(-0.1f, 0, 0)}, Case{Vec3(0, 0, 0), Vec3(0, 0, -0.5f)},
                          Case{Vec3(0.3f, 0, 0.4f), Vec3(0, 0, 0)}}) {
        candidates->objects.clear();
        Soldier a = soldier(Vec3(10, 1, 10));
        Soldier b = soldier(Vec3(10, 1, 10) + c.b);
        collide(a, {b.object});
        b.response->applyContacts(b.node);
        EXPECT_EQ(a.object->getAbsolutePosition(), Vec3(10, 1, 10) + c.pushA) << c.b.x;
        EXPECT_EQ(b.object->getAbsolutePosition(), Vec3(10, 1, 10) + c.b - c.pushA) << c.b.x;
    }
    // A crouching soldier's top is 0.4 above its position: a standing one
    // whose feet are higher does not touch it.
    candidates->objects.clear();
    Soldier low = soldier(Vec3(0, 1, 0));
    Soldier high = soldier(Vec3(0.1f, 2.45f, 0));
    soldiers.pose[low.object] = 1;
    collide(low, {high.object});
    EXPECT_EQ(low.object->getAbsolutePosition(), Vec3(0, 1, 0));
    EXPECT_EQ(high.response->getContactCount(), 0);
    soldiers.pose[low.object] = 0; // standing, its top reaches 1.7 above its feet
    collide(low, {high.object});
    EXPECT_NE(low.object->getAbsolutePosition(), Vec3(0, 1, 0));
}

TEST_F(SoldierResponseTest, ProjectilesNearMissHitAndNeverHitTheirShooter)
{
    UprightBones bones;
    Soldier s = soldier(Vec3(0, 1, 0));
    soldiers.skeletons[s.object] = &bones;
    struct Case {
        const char* name;
        float passX; // where the shot crosses the soldier's line
        bool ownShot;
        bool armored;
        int nearMisses;
        int armorHits;
        bool recorded;
    };
    const Case cases[] = {
        {"near miss", 1.0f, false, true, 1, 0, false},
        {"far miss", 3.0f, false, true, 0, 0, false},
        {"hit", 0.1f, false, true, 1, 1, true},
        {"own shot", 0.1f, true, true, 0, 0, false},
        {"no armor", 0.1f, false, false, 1, 0, true},
    };
    for (const Case& c : cases) {
        soldiers.nearMisses.clear();
        soldiers.armorHits.clear();
        soldiers.withoutArmor.clear();
        if (!c.armored)
            soldiers.withoutArmor.insert(s.object);
        physicstest::HitBody* bullet = hitBody(Vec3(c.passX, 1.2f, 5), 0.1f);
        bullet->projectile = true;
        auto* node = attach<physics::PointPhysicsNode>(bullet);
        node->setVelocity(Vec3(0, 0, 300));
        node->setStepVelocity(Vec3(0, 0, 300));
        auto* response = respond<physics::PointResponse>(bullet);
        if (c.ownShot)
            shooters.vehicle[bullet] = s.object;
        s.response->handleCollision(s.object, bullet, kStep, false);
        EXPECT_EQ(static_cast<int>(soldiers.nearMisses.size()), c.nearMisses) << c.name;
        EXPECT_EQ(static_cast<int>(soldiers.armorHits.size()), c.armorHits) << c.name;
        EXPECT_EQ(response->getContact().key >= 0.0f, c.recorded) << c.name;
        if (c.recorded) {
            EXPECT_EQ(response->getContact().object.get(), s.object) << c.name;
            EXPECT_EQ(response->getContact().otherMaterial, 33) << c.name;
            EXPECT_EQ(response->getContact().relativeVelocity, Vec3(0, 0, 300)) << c.name;
        }
        if (c.armorHits) {
            EXPECT_EQ(soldiers.armorHits[0].bone, 7);
            EXPECT_NEAR(soldiers.armorHits[0].segment.z, 10.0f, 1e-4f);
        }
    }
    // The soldier without armor was reported once; a second hit says nothing.
    core::flushRepeatedDebugMessages();
    int reported = 0;
    for (const std::string& r : reports)
        reported += r.find("armorGlComp") != std::string::npos;
    EXPECT_EQ(reported, 1);
}

TEST_F(SoldierResponseTest, AWedgedSoldierGoesBackToWhereItsStepBegan)
{
    // Walls 0.1 deep into the soldier on both sides push opposite ways, so
    // no pass frees it.
    Soldier s = soldier(Vec3(0, 1, 0));
    math::Mat4 start;
    start.setTranslation(Vec3(0, 1, -0.05f));
    s.node->setCollisionMatrix(start);
    physicstest::HitBody* left = box(Vec3(-0.4f, 1, 0), "wall");
    physicstest::HitBody* right = box(Vec3(0.4f, 1, 0), "wall");
    collide(s, {left, right});
    EXPECT_EQ(s.object->getAbsolutePosition(), Vec3(0, 1, -0.05f));
    EXPECT_EQ(s.response->getGroundNormal(), Vec3(0, 1, 0));
    EXPECT_TRUE(s.response->isOnGround());
    EXPECT_EQ(s.response->getContactCount(), 1);
    EXPECT_TRUE(soldiers.damage.empty()) << "fixed walls crush nobody";

    // One wall only: the soldier is pushed out and ends free.
    Soldier free = soldier(Vec3(10, 1, 0));
    physicstest::HitBody* single = box(Vec3(10.4f, 1, 0), "wall");
    collide(free, {single});
    EXPECT_NEAR(free.object->getAbsolutePosition().x, 10.0f - 0.1f, 2e-3f);
}

TEST_F(SoldierResponseTest, FastHeavyObjectsCrushAWedgedSoldierAndAreNamed)
{
    struct Case {
        const char* name;
        float mass;
        Vec3 velocity;
        bool asleep;
        bool crushed;
    };
    const Case cases[] = {
        {"fast heavy vehicle", 2000.0f, Vec3(-5, 0, 0), false, true},
        {"slow heavy vehicle", 2000.0f, Vec3(-1, 0, 0), false, false},
        {"fast light object", 99.0f, Vec3(-5, 0, 0), false, false},
        {"sleeping heavy vehicle", 2000.0f, Vec3(-5, 0, 0), true, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        soldiers.damage.clear();
        soldiers.pushes.clear();
        candidates->objects.clear();
        Soldier s = soldier(Vec3(x, 1, 0));
        physicstest::HitBody* wall = box(Vec3(x - 0.4f, 1, 0), "wall");
        physicstest::HitBody* vehicle = box(Vec3(x + 0.4f, 1, 0), "wall", c.mass, c.velocity);
        if (c.asleep)
            physics::getPhysicsNode(vehicle)->sleep();
        collide(s, {wall, vehicle});
        ASSERT_EQ(soldiers.damage.size(), c.crushed ? 1u : 0u) << c.name;
        if (c.crushed) {
            EXPECT_EQ(soldiers.damage[0].damaged, s.object);
            EXPECT_EQ(soldiers.damage[0].amount, 1000.0f);
            EXPECT_EQ(soldiers.damage[0].attacker, vehicle) << "the crusher is named";
            ASSERT_FALSE(soldiers.pushes.empty());
            EXPECT_EQ(soldiers.pushes.back().second, Vec3(-5 * 2.5f * 2.5f, 0, 0));
        }
        x += 20.0f;
    }
}

TEST_F(SoldierResponseTest, StandingUpUnderALowCeilingIsRefused)
{
    // The slab's underside is 1.5 above the soldier's feet: room to crouch,
    // none to stand.
    Soldier s = soldier(Vec3(0, 1, 0));
    physicstest::HitBody* ceiling = box(Vec3(0, 1.75f, 0), "slab");
    struct Case {
        int pose;
        int requested;
        bool allowed;
    };
    const Case cases[] = {
        {1, 0, false}, {2, 0, false}, {0, 0, true}, {0, 1, true}, {2, 1, true},
        {0, 2, true},  {1, 2, true},  {3, 2, false}, {1, 3, false}, {1, 1, true},
    };
    for (const Case& c : cases) {
        soldiers.pose[s.object] = c.pose;
        soldiers.requestedPose[s.object] = c.requested;
        EXPECT_EQ(s.response->isPoseChangeAllowed(s.object, ceiling, kStep), c.allowed)
            << c.pose << " -> " << c.requested;
    }
    // Out in the open standing up is allowed.
    Soldier open = soldier(Vec3(20, 1, 0));
    soldiers.pose[open.object] = 1;
    soldiers.requestedPose[open.object] = 0;
    EXPECT_TRUE(open.response->isPoseChangeAllowed(open.object, ceiling, kStep));

    // The body of a standing soldier does not fit under the slab; a crouching
    // one does.
    world::IObjectManager* saved = world::g_objectManager;
    world::g_objectManager = candidates;
    math::Mat4 there;
    there.setTranslation(Vec3(0, 1, 0));
    soldiers.pose[s.object] = 0;
    EXPECT_FALSE(s.response->isBodySpaceFree(there, false));
    soldiers.pose[s.object] = 1;
    EXPECT_TRUE(s.response->isBodySpaceFree(there, false));
    there.setTranslation(Vec3(0, 5, 0));
    soldiers.pose[s.object] = 0;
    EXPECT_TRUE(s.response->isBodySpaceFree(there, false));
    world::g_objectManager = saved;
}

} // namespace

namespace {

TEST_F(SoldierResponseTest, GripShrinksWithTheSlopeToTheFifthPower)
{
    struct Case {
        float degrees;
        float expected; // length of the contact acceleration the grip gives
        bool sticking;
    };
    // At rest the pull along the slope is one step of gravity along it; on
    // 45 degrees that is more than the kinetic limit 1.5712 x 0.7071^5, so
    // the soldier slides at that limit. On the flat nothing pulls and the
    // contact sticks.
    const float c45 = std::pow(std::sqrt(0.5f), 5.0f);
    for (const Case& c : {Case{45.0f, 1.5712f * c45 * 30.0f, false}, Case{0.0f, 0.0f, true}}) {
        candidates->objects.clear();
        Soldier s = soldier(Vec3(0, 1, 0));
        physicstest::HitBody* ground = box(Vec3(), "slab");
        math::Mat4 m;
        m.setRotationZ(c.degrees);
        // The slab's top face lies 0.2 from the lowest sphere's centre.
        const Vec3 lowest(0, 0.25f, 0);
        m.setTranslation(lowest - m.getRow(1) * 0.45f);
        ground->setAbsoluteTransformation(m);
        collide(s, {ground});
        ASSERT_TRUE(s.response->isOnGround()) << c.degrees;
        EXPECT_NEAR(s.response->getGroundNormal().y, std::cos(c.degrees * 3.1415927f / 180.0f), 1e-4f);
        s.response->applyGrip(s.node);
        EXPECT_NEAR(s.node->getContactAcceleration().length(), c.expected, 1e-3f) << c.degrees;
        EXPECT_EQ((s.response->getContactGrip() & SoldierResponse::kStickingBit) != 0, c.sticking) << c.degrees;
    }
}

TEST_F(SoldierResponseTest, PassingThroughATitanKillsOnTheServerOnly)
{
    struct Case {
        const char* name;
        bool titan;
        bool server;
        bool killed;
    };
    const Case cases[] = {
        {"through a titan on the server", true, true, true},
        {"through another object", false, true, false},
        {"through a titan elsewhere", true, false, false},
    };
    for (const Case& c : cases) {
        soldiers.damage.clear();
        candidates->objects.clear();
        game.server = c.server;
        physicstest::HitBody* deck = box(Vec3(0, 0, 0), "slab");
        titans.titans[0] = c.titan ? deck : nullptr;
        candidates->objects.clear(); // the resolution passes find nothing near
        Soldier s = soldier(Vec3(0, -1, 0));
        math::Mat4 start;
        start.setTranslation(Vec3(0, 2, 0)); // the step began above the deck
        s.node->setCollisionMatrix(start);
        collide(s, {});
        ASSERT_EQ(soldiers.damage.size(), c.killed ? 1u : 0u) << c.name;
        if (c.killed) {
            EXPECT_EQ(soldiers.damage[0].amount, 1000.0f);
            EXPECT_EQ(soldiers.damage[0].attacker, nullptr);
        }
        deck->setAbsolutePosition(Vec3(100, 0, 0)); // out of the way of the next case
    }
    titans.titans[0] = nullptr;
    game.server = true;
}

} // namespace

namespace {

TEST_F(SoldierResponseTest, ASoldierLeavingAVehicleIsNotPushedWhileItTouchesIt)
{
    // The soldier stands 0.1 inside the vehicle's side; on the server the
    // vehicle ignores its no-collision object for two ticks, renewed while
    // they touch.
    Soldier s = soldier(Vec3(0, 1, 0));
    physicstest::HitBody* vehicle = box(Vec3(0.4f, 1, 0), "wall", 2000.0f);
    auto* response = static_cast<physics::ResponsePhysics*>(physics::getResponse(vehicle));
    response->setNoCollisionObject(s.object);
    for (int tick = 0; tick < 4; ++tick) {
        core::advanceTicks(1);
        s.response->resetContacts();
        s.response->handleCollision(s.object, vehicle, kStep, false);
        EXPECT_EQ(s.response->getContactCount(), 0) << tick;
        EXPECT_TRUE(response->isNoCollisionObject(s.object)) << "renewed at tick " << tick;
    }
    core::advanceTicks(3); // no contact for three ticks: the period ran out
    EXPECT_FALSE(response->isNoCollisionObject(s.object));
    s.response->resetContacts();
    s.response->handleCollision(s.object, vehicle, kStep, false);
    EXPECT_GT(s.response->getContactCount(), 0);
    EXPECT_LT(s.response->getPenetrationCorrection().x, 0.0f) << "pushed away from the vehicle";
}

} // namespace

namespace {

TEST_F(SoldierResponseTest, AProneSoldierOnANearlyFlatSurfaceIsPushedStraightUp)
{
    // A surface whose normal has y 0.97 under the lowest sphere: lying down
    // the contact normal becomes exactly vertical; standing it keeps its tilt.
    const float degrees = std::acos(0.97f) * 180.0f / 3.1415927f;
    for (int pose : {2, 0}) {
        candidates->objects.clear();
        Soldier s = soldier(Vec3(0, 1, 0));
        soldiers.pose[s.object] = pose;
        physicstest::HitBody* ground = box(Vec3(), "slab");
        math::Mat4 m;
        m.setRotationZ(degrees);
        m.setTranslation(Vec3(0, 0.25f, 0) - m.getRow(1) * 0.45f);
        ground->setAbsoluteTransformation(m);
        s.response->resetContacts();
        s.response->handleCollision(s.object, ground, kStep, false);
        const Vec3 c = s.response->getPenetrationCorrection();
        ASSERT_GT(c.y, 0.0f) << pose;
        if (pose == 2)
            EXPECT_EQ(c.x, 0.0f) << "prone: straight up";
        else
            EXPECT_NE(c.x, 0.0f) << "standing: along the surface normal";
    }
}

} // namespace
