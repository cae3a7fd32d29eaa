// Point and rotational point responses through the collision pass:
// projectiles keep the farthest-back hit of their step, report it once,
// never hit their shooter's tree, push light loose objects and are deleted
// when they leave the terrain square; rotational points bounce and stop
// spinning by their speed.

#include "ResponseTestSupport.h"

#include "Physics/HeightmapCluster.h"
#include "Physics/RotationalPointPhysicsNode.h"
#include "Physics/RotationalPointResponse.h"
#include "Physics/StaticResponse.h"

#include <cmath>

using math::Vec3;
using namespace physics;
using physicstest::HitBody;
using physicstest::RecordingResponse;

namespace {

// Names the same shooter for whichever object asks; null, the default, means there is none. The
// other answers are all "no", so those services take no part in the results.
struct ShooterServices final : IResponseGameServices {
    world::IObject* shooter = nullptr;
    world::IObject* getShooterVehicle(world::IObject*) override { return shooter; }
    ILatencyPlayer* getOwningLatencyPlayer(world::IObject*) override { return nullptr; }
    bool isActiveDefenseEnabled(world::IObject*) override { return false; }
    void setActiveDefenseHit(world::IObject*) override {}
    bool getActiveDefense(world::IObject*, ActiveDefense&) override { return false; }
    bool isAlwaysSimulated(world::IObject*) override { return false; }
    bool isPoseChangePending(world::IObject*) override { return false; }
    void applyPoseChange(world::IObject*) override {}
};

// Gives the same elasticity and friction for every material. Both start at 0, so a bounce loses
// its whole normal speed and keeps its sideways speed. Water is -1 by default, which matches none
// of the materials used here.
struct Materials final : IResponseMaterials {
    float elasticity = 0.0f;
    float friction = 0.0f;
    int water = -1;
    float getElasticity(int) override { return elasticity; }
    float getFriction(int) override { return friction; }
    float getPairFriction(int, int) override { return friction; }
    bool hasWaterPhysics(int material) override { return material == water; }
    float getResistance(int) override { return 1.0f; }
};

// A mobile node of a major actor (vehicles and the like).
class MajorNode : public PointPhysicsNode {
public:
    bool isMajorActor() override { return true; }
};

class PointResponseTest : public physicstest::ResponseFixture {
protected:
    void SetUp() override
    {
        ResponseFixture::SetUp();
        setResponseGameServices(&services);
        setResponseMaterials(&materials);
    }
    // The stubs are members of this fixture, so they are uninstalled before it goes away. The
    // cluster exists only in the test that makes one, and its global is cleared before the release
    // so that it never points to a freed object.
    void TearDown() override
    {
        setResponseMaterials(nullptr);
        setResponseGameServices(nullptr);
        if (cluster) {
            g_heightmapCluster = nullptr;
            cluster->release();
        }
        ResponseFixture::TearDown();
    }

    // A projectile at p that covered the step velocity v in this step.
    template <class R = PointResponse>
    HitBody* projectile(const Vec3& p, const Vec3& v)
    {
        HitBody* b = hitBody(p);
        b->projectile = true;
        auto* node = attach<PointPhysicsNode>(b);
        node->setVelocity(v);
        // The step velocity gives the path, which runs back from the object's position: 300 at 30
        // steps a second reaches from x = 0 to x = -10. The plain velocity is set to the same
        // value here, but the bounce test sets the two apart.
        node->setStepVelocity(v);
        // The response must be on the object before it is registered, since the manager refuses
        // objects without one.
        respond<R>(b);
        responses->addResponse(b);
        return b;
    }

    // A static object with a box mesh, listed as a candidate.
    world::IObject* wall(const Vec3& p, const char* mesh = "box1")
    {
        world::IObject* w = body(p);
        meshOn(w, mesh);
        respond<StaticResponse>(w);
        // Walls are met only through the candidate list. They are not registered with the response
        // manager, so they are hit but start no collision of their own.
        candidates->objects.push_back(w);
        return w;
    }

    // A loose object of the mass with a recording mesh-kind response.
    world::IObject* loose(const Vec3& p, float mass, world::IObjectTemplate* t = nullptr, bool major = false)
    {
        world::IObject* o = body(p, 1.0f, t);
        if (major)
            attach<MajorNode>(o)->setMass(mass);
        else
            attach<PointPhysicsNode>(o)->setMass(mass);
        meshOn(o, "box1");
        // The recording response keeps the contacts it is given, which is how a test sees whether
        // the object was pushed.
        respond<RecordingResponse>(o, kClassIdResponsePhysics);
        candidates->objects.push_back(o);
        return o;
    }

    ShooterServices services;
    Materials materials;
    HeightmapCluster* cluster = nullptr;
};

TEST_F(PointResponseTest, ProjectileReportsTheFarthestBackHitOnce)
{
    // The step ran from x = -10 to 0 through two walls; the one met later
    // along the path is handled first.
    world::IObject* later = wall(Vec3(-3, 0, 0));
    // This box reaches from x = -8 to -6 and the other from -4 to -2, both within the path from
    // -10 to 0. The face at -8 lies farthest back, so this wall wins although it is listed second.
    world::IObject* first = wall(Vec3(-7, 0, 0));
    (void)later;
    HitBody* shell = projectile(Vec3(0, 0, 0), Vec3(300, 0, 0));
    collide();
    ASSERT_EQ(shell->hits.size(), 1u);
    const HitBody::Hit& hit = shell->hits[0];
    EXPECT_EQ(hit.other, first);
    EXPECT_NEAR(hit.offset.x, -8.0f, 1e-4f) << "the near face of the first wall";
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    EXPECT_EQ(hit.velocity.x, 300.0f);
    EXPECT_EQ(hit.otherMaterial, 5);
    EXPECT_TRUE(hit.hasOtherHit);
    EXPECT_FALSE(hit.hasHit);

    // The contact is consumed: a step that meets nothing reports nothing.
    candidates->objects.clear();
    collide();
    EXPECT_EQ(shell->hits.size(), 1u);
}

TEST_F(PointResponseTest, ProjectileNeverHitsItsShootersTree)
{
    world::IObject* vehicle = wall(Vec3(-7, 0, 0));
    world::IObject* gunner = body(Vec3(0, 0, 0));
    // The shooter is the gunner, not the vehicle, so the vehicle is passed over only because both
    // belong to one tree. The wall at -3 is then reported, though the vehicle's hit lies farther
    // back.
    vehicle->addChild(gunner);
    world::IObject* other = wall(Vec3(-3, 0, 0));
    services.shooter = gunner;
    HitBody* shell = projectile(Vec3(0, 0, 0), Vec3(300, 0, 0));
    collide();
    ASSERT_EQ(shell->hits.size(), 1u);
    EXPECT_EQ(shell->hits[0].other, other);

    // Without the projectile interface the same object is no projectile.
    HitBody* stone = projectile(Vec3(0, 0, 0.5f), Vec3(300, 0, 0));
    // Cleared after the object was registered, so the pass has to ask for the interface when it
    // collides. The vehicle is then an ordinary obstacle again and wins as the farthest-back hit.
    stone->projectile = false;
    collide();
    ASSERT_EQ(stone->hits.size(), 1u);
    EXPECT_EQ(stone->hits[0].other, vehicle);
}

TEST_F(PointResponseTest, PointObjectLeavingTheTerrainSquareIsDeleted)
{
    cluster = new HeightmapCluster();
    cluster->setClusterSize(1);
    // With a cluster size of 1 and a heightmap size of 64, the two projectiles stand on either
    // side of x = 32, half that size: 31 stays and 40 is deleted.
    cluster->setHeightmapSize(64);
    g_heightmapCluster = cluster;
    // The box reaches from x = 37 to 39, across the path of the outer projectile from 30 to 40.
    // That its hit list stays empty shows that an object being deleted reports no hit.
    wall(Vec3(38, 0, 0));
    HitBody* inside = projectile(Vec3(31, 0, 0), Vec3(300, 0, 0));
    HitBody* outside = projectile(Vec3(40, 0, 0), Vec3(300, 0, 0));
    collide();
    EXPECT_TRUE(outside->isObjectDestroyed());
    EXPECT_TRUE(outside->hits.empty());
    EXPECT_FALSE(inside->isObjectDestroyed());
}

TEST_F(PointResponseTest, LightLooseObjectsArePushed)
{
    auto* spring = new worldtest::TestTemplate("spring", world::kClassIdSpringTemplate);
    extraTemplates.push_back(spring);
    struct Case {
        const char* what;
        float mass;
        bool spring;
        bool major;
        bool pushed;
    };
    // The limit is strict: 99 is pushed and 100 is not. The spring and the major actor weigh only
    // 10, so it is their kind and not their mass that keeps them from being pushed. Mass 0 is not
    // pushed either.
    const Case cases[] = {{"mass 99", 99.0f, false, false, true},
                          {"mass 100", 100.0f, false, false, false},
                          {"spring", 10.0f, true, false, false},
                          {"major actor", 10.0f, false, true, false},
                          {"mass 0", 0.0f, false, false, false}};
    float z = 0.0f;
    for (const Case& c : cases) {
        candidates->objects.clear();
        world::IObject* o = loose(Vec3(-5, 0, z), c.mass, c.spring ? spring : nullptr, c.major);
        projectile(Vec3(0, 0, z), Vec3(300, 0, 0));
        collide();
        auto* r = static_cast<RecordingResponse*>(getResponse(o));
        ASSERT_EQ(r->contacts.size(), c.pushed ? 1u : 0u) << c.what;
        if (c.pushed) {
            // The size of the push is 10 divided by the mass, about 0.101 for 99. The object gets
            // the normal turned round: +1 here, where a projectile flying the same way reports -1.
            EXPECT_NEAR(r->contacts[0].velocity.x, -10.0f / 99.0f, 1e-6f);
            EXPECT_NEAR(r->contacts[0].normal.x, 1.0f, 1e-6f);
            // The offset is measured from the object's centre: the box at x = -5 has its near face
            // at -6, which gives -1.
            EXPECT_NEAR(r->contacts[0].offset.x, -1.0f, 1e-4f) << "the hit on the near face";
            EXPECT_EQ(r->contacts[0].depth, 0.0f);
        }
        // Projectiles of earlier cases stay registered and fly again in each pass. Moving 10 along
        // z keeps them clear of the next object.
        z += 10.0f;
    }
}

TEST_F(PointResponseTest, RotationalPointBouncesAndItsSpinFollowsItsSpeed)
{
    struct Case {
        float speedSquared;
        float spinFactor;
    };
    // The squared speed is the one left after the bounce, which takes away the -1 along y and
    // leaves vx alone. At 0.05 the spin stops, at 0.5 it is multiplied by -0.5, and at 4 the
    // factor is held at -1. A z spin of 3 thus becomes 0, -1.5 or -3.
    const Case cases[] = {{0.05f, 0.0f}, {0.5f, -0.5f}, {4.0f, -1.0f}};
    float z = 0.0f;
    for (const Case& c : cases) {
        candidates->objects.clear();
        wall(Vec3(0, -1, z));
        const float vx = std::sqrt(c.speedSquared);
        // The top of the wall is at y = 0. The step velocity of -12 covers 0.4, so the ball came
        // from y = 0.2 and ends 0.2 below the surface.
        HitBody* ball = hitBody(Vec3(0, -0.2f, z));
        ball->material = 9;
        auto* node = attach<RotationalPointPhysicsNode>(ball);
        node->setVelocity(Vec3(vx, -1, 0));
        node->setStepVelocity(Vec3(0, -12, 0));
        node->setAngularVelocity(Vec3(1, 2, 3));
        respond<RotationalPointResponse>(ball);
        responses->addResponse(ball);
        collide();
        ASSERT_EQ(ball->hits.size(), 1u) << c.speedSquared;
        EXPECT_EQ(ball->hits[0].material, 9);
        EXPECT_EQ(ball->hits[0].otherMaterial, 5);
        EXPECT_NEAR(node->getVelocity().x, vx, 1e-5f);
        EXPECT_NEAR(node->getVelocity().y, 0.0f, 1e-5f) << "no elasticity: the normal speed is gone";
        EXPECT_NEAR(node->getAngularVelocity().z, 3.0f * c.spinFactor, 1e-5f) << c.speedSquared;
        // Placed on the hit point, then moved out by the end distance of
        // the step (0.2 below the surface).
        EXPECT_NEAR(ball->getAbsolutePosition().y, 0.2f, 1e-4f);
        // Unlike the projectiles of the push test, the ball is taken out, so later passes no
        // longer move it or add hits to it.
        responses->removeResponse(ball);
        z += 10.0f;
    }

    // Landing on a material with water physics: reported, not bounced.
    materials.water = 5;
    candidates->objects.clear();
    wall(Vec3(0, -1, z));
    HitBody* ball = hitBody(Vec3(0, -0.2f, z));
    auto* node = attach<RotationalPointPhysicsNode>(ball);
    node->setVelocity(Vec3(2, -1, 0));
    node->setStepVelocity(Vec3(0, -12, 0));
    node->setAngularVelocity(Vec3(1, 2, 3));
    respond<RotationalPointResponse>(ball);
    responses->addResponse(ball);
    collide();
    ASSERT_EQ(ball->hits.size(), 1u);
    EXPECT_NEAR(node->getVelocity().x, 2.0f, 1e-5f);
    // The last case above had the same sideways speed of 2 and turned its spin to -3; here it
    // keeps 3, so the spin change is skipped together with the bounce.
    EXPECT_EQ(node->getAngularVelocity().z, 3.0f);
}

// Contacts are recorded directly, without a pass, so only the comparison is tested. It goes by the
// length of the offset whatever its direction: 2 is taken first, another 2 and then 1 are refused,
// and 3 replaces the first. The return value tells whether the contact was kept.
TEST_F(PointResponseTest, EqualContactsKeepTheFirstAndNearerOnesLose)
{
    HitBody* b = hitBody(Vec3(0, 0, 0));
    auto* r = respond<PointResponse>(b);
    world::IObject* x = body(Vec3());
    world::IObject* y = body(Vec3());
    EXPECT_TRUE(r->recordContact(b, x, Vec3(-2, 0, 0), 0, Vec3(1, 0, 0), 3, nullptr, Vec3()));
    EXPECT_FALSE(r->recordContact(b, y, Vec3(0, 2, 0), 0, Vec3(1, 0, 0), 4, nullptr, Vec3())) << "as far";
    EXPECT_FALSE(r->recordContact(b, y, Vec3(0, 1, 0), 0, Vec3(1, 0, 0), 4, nullptr, Vec3())) << "nearer";
    EXPECT_EQ(r->getContact().object.get(), x);
    // A contact without an object can win as well. It replaces the whole record, so the object
    // becomes null and the material becomes 1.
    EXPECT_TRUE(r->recordContact(b, nullptr, Vec3(0, -3, 0), 0, Vec3(0, 1, 0), 1, nullptr, Vec3()));
    EXPECT_EQ(r->getContact().object.get(), nullptr);
    EXPECT_EQ(r->getContact().otherMaterial, 1);
}

} // namespace
