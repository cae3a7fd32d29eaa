/*
 * Drives the ragdoll's collision pass against a small physics scene and checks where its particles
 * end up. The fixture builds a flat terrain, some box meshes and a particle definition; a test
 * adds boxes, creates the ragdoll, places particles by hand and then either runs whole updates or
 * calls gatherNearbyObjects followed by collide. The order matters, because collide tests the
 * objects that the gathering left in the static list RagDoll::s_nearbyObjects, which all ragdolls
 * share. A particle's velocity is the difference between its old and its present position, so the
 * checks look at both. The last fixture needs no scene and covers the contact between the shins.
 */
#include "CollisionWorld.h"
#include "RagDollFixtures.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Physics/IHeightmap.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace anim;
using anim::test::expectVecNear;
using anim::test::ScopedSetting;
using anim::test::settings;
using math::Vec3;

namespace {

// Heights in the tests are written relative to this. A box of half height 0.5 centred at kGround +
// 0.5 stands on the ground and has its top at kGround + 1.
constexpr float kGround = 10.0f;

// A scene body that asks how often its response was looked up, and that can
// answer as a player-controlled object (a vehicle).
class RagDollSceneBody : public physicsscene::SceneBody {
public:
    RagDollSceneBody(bool vehicle) : physicsscene::SceneBody(nullptr, 1.0f), m_vehicle(vehicle) {}
    void* getExtension(int id, int interfaceId) override
    {
        // Counts and then still answers through the base class, so the body collides as usual. The
        // counter also rises for lookups outside a ragdoll update, so a test sets it to zero just
        // before the part it measures.
        if (id == world::kExtResponse)
            ++responseLookups;
        return physicsscene::SceneBody::getExtension(id, interfaceId);
    }
    void* queryInterface(int id) override
    {
        // A body built without the flag falls through to the base class, which lets one class
        // serve as both the vehicle and the plain moving body.
        if (m_vehicle && id == world::kIdPlayerControlObject)
            return this;
        return physicsscene::SceneBody::queryInterface(id);
    }
    int responseLookups = 0;

private:
    bool m_vehicle;
};

// Flat terrain at kGround, boxes with and without collision level 2, and a
// ragdoll of the two legs, the hips (bone 6 is the middle) and two arm
// particles.
class RagDollWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<physicsscene::CollisionWorld>();
        // A fatal failure here makes gtest skip the test body, so no test runs without its
        // terrain.
        ASSERT_TRUE(scene->makeFlatTerrain(kGround));
        // The same box with level 2 (what ragdolls test) and without it.
        scene->meshes["box"] = physicsscene::makeBoxMesh("box", Vec3(0.5f, 0.5f, 0.5f), 0, 3);
        // Half extents: this one reaches 1.5 m from its centre on x and z, so the whole 0.6 m grid
        // of particles from makeRagDoll fits on top of it.
        scene->meshes["slab"] = physicsscene::makeBoxMesh("slab", Vec3(1.5f, 0.5f, 1.5f), 0, 3);
        scene->meshes["drawn"] = physicsscene::makeBoxMesh("drawn", Vec3(0.5f, 0.5f, 0.5f), 0, 1);
        // Bone 6 comes first and so gets index 0, which makeRagDoll places exactly at the position
        // it is given.
        anim::test::addParticles(definition, {{6, 1}, {1, 1}, {2, 1}, {4, 1}, {7, 1}, {9, 1}, {11, 1}, {12, 1}});
        // The pairs are bone numbers and are turned into particle indices, so the particles must
        // have been added before. The length 0.4 is given, not measured: bones 6 and 1 start only
        // 0.3 apart, and the constraint is off its rest length at first.
        for (const auto& pair : {std::pair{6, 1}, {1, 2}, {2, 4}, {6, 7}, {7, 9}, {6, 11}, {11, 12}})
            definition.distanceConstraints.push_back(
                {definition.particleOfBone(pair.first), definition.particleOfBone(pair.second), 0.4f});
    }
    void TearDown() override
    {
        // The ragdoll goes before the scene it collides with. The shared list is cleared as well,
        // because a test that calls gatherNearbyObjects itself leaves it filled with plain
        // pointers to bodies of this scene, and the next test would find them.
        ragdoll.reset();
        RagDoll::s_nearbyObjects.clear();
        scene.reset();
    }

    // Puts a new body on the scene at the position, which is the centre of the box. Tests that
    // place several bodies in turn take each one out again with scene->remove and
    // processDestroyedObjects.
    RagDollSceneBody* box(const Vec3& position, const std::string& mesh = "box", bool vehicle = false)
    {
        auto* body = new RagDollSceneBody(vehicle);
        body->setAbsolutePosition(position);
        scene->equip(body, mesh, 100.0f);
        // Handles the pending culler updates at once, so a test can gather nearby objects straight
        // after this call.
        scene->objects->processCullerUpdates();
        return body;
    }
    physics::IHeightmap* heightmap() { return scene->cluster->getHeightmap(0, 0); }

    // Every particle placed at rest around the middle one (bone 6 at mid).
    void makeRagDoll(const Vec3& mid)
    {
        // Replaces an earlier ragdoll, so references into its particles end here. Changes to the
        // definition, such as gravity or capsules, are made before this call.
        ragdoll = anim::test::makeRagDoll(definition, {});
        std::size_t i = 0;
        for (RagDollParticle& p : ragdoll->particles()) {
            // Rows of three, 0.3 m apart: index 0 lies at mid, index 4 at mid + (0.3, 0, 0.3) and
            // index 7 at mid + (0.3, 0, 0.6). All share one height.
            p.position = mid + Vec3(0.3f * static_cast<float>(i % 3), 0, 0.3f * static_cast<float>(i / 3));
            p.oldPosition = p.position;
            ++i;
        }
    }
    RagDollParticle& particle(int bone) { return ragdoll->particles()[ragdoll->particleOfBone(bone)]; }
    // Puts the particle of the bone at old, moved to now.
    void move(int bone, const Vec3& old, const Vec3& now)
    {
        // The step from old to now is the particle's motion in the collision pass; equal points
        // mean a particle at rest.
        particle(bone).oldPosition = old;
        particle(bone).position = now;
    }

    std::unique_ptr<physicsscene::CollisionWorld> scene;
    RagDollDefinition definition;
    std::unique_ptr<RagDoll> ragdoll;
};

TEST_F(RagDollWorld, DroppedRagDollSettlesOnTheTerrainAndFallsAsleep)
{
    makeRagDoll(Vec3(0, kGround + 2.0f, 0));
    const float frame = 1.0f / 30.0f;
    int frames = 0;
    float stillFor = 0.0f; // seconds the middle moved at most ragdoll_sleepDelta per frame
    Vec3 last = particle(6).position;
    // The limit of 600 frames, 20 seconds, ends the loop when the ragdoll does not come to rest,
    // and the assertion after it then reports that.
    while (ragdoll->isAwake() && frames < 600) {
        ragdoll->update(frame);
        const Vec3 now = ragdoll->getLastMidPosition();
        // One frame with a larger movement starts the count again, so stillFor holds only the
        // unbroken quiet time up to the moment of falling asleep.
        stillFor = (now - last).length() <= *settings().sleepDelta ? stillFor + frame : 0.0f;
        last = now;
        ++frames;
    }
    ASSERT_FALSE(ragdoll->isAwake()) << "still awake after " << frames << " frames";
    EXPECT_TRUE(ragdoll->hadCollision());
    // The small allowance covers the rounding from adding up many frames of 1/30 s.
    EXPECT_GE(stillFor, *settings().sleep - 1e-3f);
    for (const RagDollParticle& p : ragdoll->particles()) {
        // The constraints also pull on particles that touch the ground, so a particle may sit up
        // to 5 cm lower than its radius would put it.
        EXPECT_GE(p.position.y, kGround + p.radius - 0.05f) << p.bone;
        EXPECT_LE(p.position.y, kGround + 0.6f) << p.bone;
    }
    // Asleep, nothing moves.
    const std::vector<RagDollParticle> resting = ragdoll->particles();
    // Another second of updates is compared with the copy taken above, and exactly, since a
    // sleeping ragdoll must not drift at all.
    for (int i = 0; i < 30; ++i)
        ragdoll->update(frame);
    for (std::size_t i = 0; i < resting.size(); ++i)
        EXPECT_EQ(resting[i].position, ragdoll->particles()[i].position);
}

// A mod may set any gravity: particles flung out of the numbers must neither
// crash nor hang the object, terrain and water tests.
TEST_F(RagDollWorld, ParticlesOutOfTheNumbersLeaveTheCollisionPassSafe)
{
    // Gives the object test a body near the start position, so the pass has more than terrain to
    // deal with.
    box(Vec3(0.3f, kGround + 0.5f, 0));
    for (float gravity : {-1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        definition.gravity = gravity;
        makeRagDoll(Vec3(0, kGround + 1.0f, 0));
        for (int i = 0; i < 20; ++i)
            ragdoll->update(1.0f / 30.0f);
        // An update must leave the shared list empty even when the positions are no longer finite;
        // the next ragdoll to be updated uses the same list.
        EXPECT_TRUE(RagDoll::s_nearbyObjects.empty());
        ragdoll.reset();
    }
}

TEST_F(RagDollWorld, RestingParticleIsTestedFromHalfItsRadiusAboveToOneRadiusBelow)
{
    // The other particles stay 3 m above the ground, so bone 1 alone can touch it.
    makeRagDoll(Vec3(5, kGround + 3.0f, 5));
    const float r = particle(1).radius;
    struct Case {
        float height; // above the ground, in radii
        float expected;
    };
    // Within its radius of the ground, or sunk by less than half a radius,
    // the particle is put on the ground; a radius and more above, nothing.
    for (const Case& c : {Case{0.5f, 1.0f}, Case{0.0f, 1.0f}, Case{-0.4f, 1.0f}, Case{0.99f, 1.0f},
                          Case{1.2f, 1.2f}, Case{2.0f, 2.0f}}) {
        // Worked through: at -0.4 the particle starts 0.4 radii under the ground and must end one
        // radius above it, a lift of 1.4 radii. At 1.2 it is out of reach and keeps its height.
        const Vec3 p(5, kGround + c.height * r, 5);
        move(1, p, p);
        ragdoll->collide();
        EXPECT_NEAR(kGround + c.expected * r, particle(1).position.y, 1e-4f) << c.height;
        // A particle that was put on the ground must not keep the lift as velocity, so its old
        // position has to follow the new one.
        EXPECT_EQ(particle(1).oldPosition, particle(1).position) << c.height;
        EXPECT_FLOAT_EQ(5.0f, particle(1).position.x);
    }
}

TEST_F(RagDollWorld, NetworkedParticlesOfALinkedRagDollAreLeftToTheNetwork)
{
    box(Vec3(0, kGround + 0.5f, 0));
    // The water stands above the whole ragdoll, so a networked particle that was wrongly handled
    // would show it by rising, even without a contact.
    heightmap()->setSeaWaterLevel(kGround + 5.0f);
    for (bool linked : {false, true}) {
        makeRagDoll(Vec3(0, kGround + 1.2f, 0));
        particle(1).networked = true;
        particle(2).networked = true;
        // The networked flag alone changes nothing. Only together with a linked ragdoll does it
        // take a particle out of the collision pass.
        ragdoll->setLinked(linked);
        move(1, Vec3(0.1f, kGround + 1.2f, 0), Vec3(0.1f, kGround + 0.95f, 0)); // into the box
        move(2, Vec3(3, kGround + 0.3f, 0), Vec3(3, kGround + 0.01f, 0));        // into the ground
        move(4, Vec3(-3, kGround + 0.3f, 0), Vec3(-3, kGround + 0.01f, 0));     // not networked
        ragdoll->gatherNearbyObjects();
        ragdoll->collide();
        // Water would lift a particle about 4 m deep by some 0.04, far more than the tolerance.
        // The linked case therefore shows that the water is skipped too, and the other case that a
        // particle stopped by an object is not raised in the same pass.
        EXPECT_NEAR(linked ? kGround + 0.95f : kGround + 1.0f + particle(1).radius, particle(1).position.y, 1e-4f);
        EXPECT_NEAR(linked ? kGround + 0.01f : kGround + particle(2).radius, particle(2).position.y, 1e-4f);
        EXPECT_NEAR(kGround + particle(4).radius, particle(4).position.y, 1e-4f);
    }
}

TEST_F(RagDollWorld, TerrainImpactsCarryTheMaterialOfTheCellHit)
{
    auto* editable = static_cast<physics::IHeightmapEditable*>(heightmap()->queryInterface(physics::kIdHeightmapEditable));
    ASSERT_NE(nullptr, editable);
    editable->createMaterials(0);
    for (int x = -4; x <= 4; ++x)
        for (int z = -4; z <= 4; ++z) {
            // The grid cells 2 and -10 answer to the world positions 4 and -20 used below, so one
            // cell spans 2 m. Each patch reaches four cells to every side of its centre.
            heightmap()->setMaterialAtGrid(2 + x, 2 + z, 5);
            heightmap()->setMaterialAtGrid(-10 + x, -10 + z, 9);
        }
    // Lowers the threshold to zero before the ragdolls are made, so that the impact of 0.25 below
    // is reported.
    definition.minImpactStrength = 0.0f;
    for (const auto& [where, material] : {std::pair{Vec3(4, 0, 4), 5}, std::pair{Vec3(-20, 0, -20), 9}}) {
        makeRagDoll(where + Vec3(0, kGround + 3.0f, 0));
        RagDollParticle& p = particle(1);
        move(1, where + Vec3(0, kGround + 0.3f, 0), where + Vec3(0, kGround + 0.05f, 0));
        // collide is called without an update, so the displacement that the impact strength comes
        // from is set by hand. Its length straight into flat ground is the strength expected
        // below.
        p.lastDisplacement = Vec3(0, -0.25f, 0);
        ragdoll->collide();
        EXPECT_NEAR(kGround + p.radius, p.position.y, 1e-4f);
        EXPECT_TRUE(ragdoll->hadCollision());
        // Null would mean that no impact was recorded, so this is asserted before the material is
        // read.
        const RagDollImpact* impact = ragdoll->takeImpact();
        ASSERT_NE(nullptr, impact);
        EXPECT_EQ(material, impact->material);
        EXPECT_NEAR(0.25f, impact->strength, 1e-5f);
    }
}

TEST_F(RagDollWorld, UnderWaterParticlesRiseByOneHundredthOfTheirDepthWithoutVelocity)
{
    heightmap()->setSeaWaterLevel(kGround + 5.0f);
    makeRagDoll(Vec3(0, kGround + 2.0f, 0));
    // At rest three metres deep: up by 0.03 per pass, velocity gone.
    move(1, Vec3(0, kGround + 2.0f, 0), Vec3(0, kGround + 2.0f, 0));
    // Sinking one metre deep.
    move(2, Vec3(1, kGround + 4.05f, 0), Vec3(1, kGround + 4.0f, 0));
    // Entering the water from above: the surface does not stop it.
    move(4, Vec3(2, kGround + 5.2f, 0), Vec3(2, kGround + 4.9f, 0));
    ragdoll->collide();
    expectVecNear(Vec3(0, kGround + 2.03f, 0), particle(1).position, 1e-4f);
    expectVecNear(Vec3(1, kGround + 4.01f, 0), particle(2).position, 1e-4f);
    // Only 0.1 m deep after this step, so the rise is 0.001. The particle keeps the depth it
    // reached and is not put back on the surface.
    expectVecNear(Vec3(2, kGround + 4.901f, 0), particle(4).position, 1e-4f);
    // The old position follows in each case, also for the two that were sinking: water takes away
    // their whole velocity.
    for (int bone : {1, 2, 4})
        EXPECT_EQ(particle(bone).oldPosition, particle(bone).position) << bone;
    ragdoll->collide();
    // The second pass starts from the new depth, 5 - 2.03 = 2.97 m, so the rise shrinks a little
    // with every pass.
    EXPECT_NEAR(kGround + 2.03f + 0.01f * 2.97f, particle(1).position.y, 1e-4f);
    // Being lifted by water does not count as a collision.
    EXPECT_FALSE(ragdoll->hadCollision());

    // Dropped into the water, the ragdoll sinks below the surface and
    // floats there instead of lying on the bottom or on the surface.
    makeRagDoll(Vec3(0, kGround + 6.0f, 0));
    // Four seconds of whole updates, with gravity and constraints working against the lift.
    for (int i = 0; i < 120; ++i)
        ragdoll->update(1.0f / 30.0f);
    for (const RagDollParticle& p : ragdoll->particles()) {
        EXPECT_LT(p.position.y, kGround + 5.0f) << p.bone;
        EXPECT_GT(p.position.y, kGround + 4.0f) << p.bone;
    }
}

TEST_F(RagDollWorld, ParticlesLandOnBoxesWithCollisionLevelTwo)
{
    struct Case {
        const char* mesh;
        std::uint32_t mask;
        bool stops;
    };
    // With mask 0 the mesh alone decides. Mask 16 lets the particle through a box it would
    // otherwise land on, while 8 and 32 together do not.
    for (const Case& c : {Case{"box", 0, true}, Case{"drawn", 0, false}, Case{"box", 16, false},
                          Case{"box", 8 | 32, true}}) {
        RagDollSceneBody* body = box(Vec3(0, kGround + 0.5f, 0), c.mesh);
        physicsscene::CollisionWorld::responseOf(body)->setCollisionMask(c.mask);
        // The other particles stay 0.3 m above the top of the box, so the collision flag can be
        // set by bone 6 only.
        makeRagDoll(Vec3(0.4f, kGround + 1.3f, 0.4f));
        move(6, Vec3(0, kGround + 1.2f, 0), Vec3(0, kGround + 0.95f, 0));
        particle(6).lastDisplacement = Vec3(0, -0.25f, 0);
        ragdoll->gatherNearbyObjects();
        ragdoll->collide();
        const float r = particle(6).radius;
        if (c.stops) {
            expectVecNear(Vec3(0, kGround + 1.0f + r, 0), particle(6).position, 1e-4f);
            EXPECT_EQ(particle(6).oldPosition, particle(6).position);
            EXPECT_TRUE(ragdoll->hadCollision()) << c.mesh << ' ' << c.mask;
        } else {
            // Compared exactly: a particle that hits nothing must not be touched at all.
            EXPECT_EQ(Vec3(0, kGround + 0.95f, 0), particle(6).position) << c.mesh << ' ' << c.mask;
            EXPECT_FALSE(ragdoll->hadCollision()) << c.mesh << ' ' << c.mask;
        }
        ragdoll.reset();
        // The body is taken out before the next case puts its own box at the same place, or the
        // old one would stop the particle there.
        scene->remove(body);
        scene->objects->processDestroyedObjects();
    }
}

TEST_F(RagDollWorld, ObjectsFarFromTheMiddleAreNotGathered)
{
    box(Vec3(0, kGround + 0.5f, 0));
    box(Vec3(3, kGround + 0.5f, 0));
    // It is centred at 1.9 and 0.5 wide to each side, so it begins at 1.4. The box at 3 begins at
    // 2.5 and is left out.
    box(Vec3(1.9f, kGround + 0.5f, 0)); // its box reaches within 1.5 m
    makeRagDoll(Vec3(0, kGround + 1.2f, 0));
    ragdoll->gatherNearbyObjects();
    int gathered = 0;
    // Entries may be null, so the filled ones are counted instead of taking the size of the list.
    for (world::IObject* object : RagDoll::s_nearbyObjects)
        gathered += object != nullptr;
    EXPECT_EQ(2, gathered);
    {
        // The middle is 0.2 m above the top of the nearest box, so with a radius of 0.1 even that
        // one is out of reach.
        ScopedSetting<float> radius(settings().completeCollRadius, 0.1f);
        // Gathering again replaces the earlier result; nothing from the first call may remain.
        ragdoll->gatherNearbyObjects();
        gathered = 0;
        for (world::IObject* object : RagDoll::s_nearbyObjects)
            gathered += object != nullptr;
        EXPECT_EQ(0, gathered);
    }
}

TEST_F(RagDollWorld, WithoutObjectAndCapsuleCollisionNoObjectIsGatheredAndOnlyTheTerrainStops)
{
    struct Case {
        int objects, capsules;
        bool asked;
        float restsAbove; // the box's top or the ground
    };
    // With capsule collision alone the objects are still gathered, but this definition has no
    // capsules, so the ragdoll falls through the slab to the ground. With both off the body's
    // response is not even looked up.
    for (const Case& c : {Case{1, 0, true, 1.0f}, Case{0, 1, true, 0.0f}, Case{0, 0, false, 0.0f}}) {
        ScopedSetting<int> objects(settings().useObjectCollision, c.objects);
        ScopedSetting<int> capsules(settings().useCapsuleCollision, c.capsules);
        RagDollSceneBody* body = box(Vec3(0, kGround + 0.5f, 0), "slab");
        makeRagDoll(Vec3(0, kGround + 1.3f, 0));
        // Cleared after the body is in the scene and the ragdoll is made, so only lookups during
        // the updates count.
        body->responseLookups = 0;
        for (int i = 0; i < 60; ++i)
            ragdoll->update(1.0f / 30.0f);
        EXPECT_EQ(c.asked, body->responseLookups > 0) << c.objects << c.capsules;
        EXPECT_NEAR(kGround + c.restsAbove + particle(6).radius, particle(6).position.y, 0.05f)
            << c.objects << c.capsules;
        ragdoll.reset();
        scene->remove(body);
        scene->objects->processDestroyedObjects();
    }
}

TEST_F(RagDollWorld, LowestDetailSkipsTheObjectCollisionOfFiveBones)
{
    // Without terrain, a particle that skips the box keeps exactly the height it was given.
    ScopedSetting<int> land(settings().useLandCollision, 0);
    anim::test::addParticles(definition, {{16, 1}, {32, 1}, {47, 1}});
    // Shins push each other within twice this size, so zero switches that contact off. It is set
    // after the particles were added, and the expected heights use each particle's own radius.
    ScopedSetting<float> noShinContact(settings().boneSize, 0.0f);
    box(Vec3(0, kGround + 0.5f, 0));
    for (int lod : {0, 1, 2}) {
        makeRagDoll(Vec3(0, kGround + 1.3f, 0));
        ragdoll->setLod(lod);
        for (int bone : {2, 7, 16, 32, 47, 1, 9}) {
            // Keeps the bones within 0.35 m of the centre, inside the box's half width of 0.5:
            // bone 47 leaves 7 and lands at x = 0.35, bone 16 at 0.
            const float x = 0.05f * static_cast<float>(bone % 8);
            move(bone, Vec3(x, kGround + 1.2f, 0.1f), Vec3(x, kGround + 0.95f, 0.1f));
        }
        ragdoll->gatherNearbyObjects();
        ragdoll->collide();
        for (int bone : {2, 7, 16, 32, 47, 1, 9}) {
            // Bones 1 and 9 are the controls: they are still stopped at the lowest detail, so the
            // pass itself goes on running.
            const bool skipped = lod == 2 && bone != 1 && bone != 9;
            const float expected = skipped ? kGround + 0.95f : kGround + 1.0f + particle(bone).radius;
            EXPECT_NEAR(expected, particle(bone).position.y, 1e-4f) << "lod " << lod << " bone " << bone;
        }
    }
}

TEST_F(RagDollWorld, CapsulesArePushedOutOfObjects)
{
    // With particle and terrain collision off, the capsule is the one thing that can move the arm.
    ScopedSetting<int> objects(settings().useObjectCollision, 0);
    ScopedSetting<int> land(settings().useLandCollision, 0);
    // A capsule names particle indices, not bone numbers. It must be in the definition before
    // makeRagDoll is called.
    definition.capsules.push_back({definition.particleOfBone(11), definition.particleOfBone(12)});
    box(Vec3(0, kGround + 0.5f, 0));
    for (int lod : {0, 2}) {
        makeRagDoll(Vec3(0.6f, kGround + 1.4f, 0.6f));
        ragdoll->setLod(lod);
        // An arm lying across the top of the box, sloping down a little, its
        // axis within the particles' radius of the top face.
        const float y11 = kGround + 1.07f, y12 = kGround + 1.03f;
        move(11, Vec3(-0.3f, y11 + 0.01f, 0.1f), Vec3(-0.3f, y11, 0.1f)); // moving; a push stops it
        move(12, Vec3(0.3f, y12, 0.1f), Vec3(0.3f, y12, 0.1f));
        ragdoll->gatherNearbyObjects();
        ragdoll->collide();
        // The lowest detail leaves out capsules as well, so both ends keep their exact heights.
        if (lod == 2) {
            EXPECT_EQ(y11, particle(11).position.y);
            EXPECT_EQ(y12, particle(12).position.y);
            continue;
        }
        // Both ends move by the same push, out of the top face.
        const Vec3 push = particle(11).position - Vec3(-0.3f, y11, 0.1f);
        // Equal pushes keep the length and the slope of the arm; only its place changes.
        expectVecNear(push, particle(12).position - Vec3(0.3f, y12, 0.1f));
        EXPECT_GE(push.y, 0.03f);
        EXPECT_EQ(particle(11).oldPosition, particle(11).position);
        EXPECT_EQ(particle(12).oldPosition, particle(12).position);
        // Unlike a particle that lands on a box, a pushed capsule does not set the collision flag.
        EXPECT_FALSE(ragdoll->hadCollision());
    }
}

TEST_F(RagDollWorld, RagDollOnAMovingVehicleIsCarriedAlong)
{
    RagDollSceneBody* vehicle = box(Vec3(0, kGround + 0.5f, 0), "box", true);
    RagDollSceneBody* plain = box(Vec3(20, kGround + 0.5f, 0), "box", false);
    // Both bodies move at the same velocity, so the cases differ only in what the body is and who
    // owns the ragdoll.
    for (world::IObject* o : {static_cast<world::IObject*>(vehicle), static_cast<world::IObject*>(plain)})
        physicsscene::CollisionWorld::nodeOf(o)->setVelocity(Vec3(3, 0, -1.5f));
    struct Case {
        world::IObject* under;
        world::IObject* owner;
        bool carried;
    };
    // The third case stands on the same vehicle as the first, but the vehicle owns the ragdoll,
    // and then it is not carried.
    for (const Case& c : {Case{vehicle, nullptr, true}, Case{plain, nullptr, false}, Case{vehicle, vehicle, false}}) {
        makeRagDoll(c.under->getAbsolutePosition() + Vec3(0, 1.5f, 0));
        ragdoll->setOwner(c.owner);
        const std::vector<RagDollParticle> before = ragdoll->particles();
        ragdoll->update(0.001f); // shorter than a step: only the ride moves it
        // The ride covers a full step of 1/30 s although only 0.001 s was passed in: (3, 0, -1.5)
        // gives a shift of (0.1, 0, -0.05).
        const Vec3 shift = c.carried ? Vec3(3, 0, -1.5f) * 0.033333335f : Vec3();
        for (std::size_t i = 0; i < before.size(); ++i) {
            expectVecNear(before[i].position + shift, ragdoll->particles()[i].position);
            // The old position moves by the same amount, so being carried adds no velocity to the
            // ragdoll.
            expectVecNear(before[i].oldPosition + shift, ragdoll->particles()[i].oldPosition);
        }
    }
}

TEST_F(RagDollWorld, SleepingRagDollWakesForAMovingObjectNearby)
{
    ScopedSetting<float> sleep(settings().sleep, 0.1f);
    struct Case {
        Vec3 velocity;
        bool asleep;
        bool wakes;
    };
    // The speed must be large enough, 0.5 and not 0.01, and the body must be awake. The third case
    // has the speed of the first on a sleeping body and leaves the ragdoll asleep.
    for (const Case& c : {Case{Vec3(0.5f, 0, 0), false, true}, Case{Vec3(0.01f, 0, 0), false, false},
                          Case{Vec3(0.5f, 0, 0), true, false}}) {
        RagDollSceneBody* body = box(Vec3(1.2f, kGround + 0.5f, 0));
        physics::PhysicsNode* node = physicsscene::CollisionWorld::nodeOf(body);
        // The box stands still while the ragdoll settles, so it cannot keep it awake.
        node->setVelocity(Vec3());
        // The particles lie between x = -0.6 and 0 and the box begins at 0.7, so they do not
        // touch. From the middle the box is 1.3 m away, near enough to be noticed.
        makeRagDoll(Vec3(-0.6f, kGround + 0.1f, -0.3f));
        for (int i = 0; i < 60 && ragdoll->isAwake(); ++i)
            ragdoll->update(1.0f / 30.0f);
        ASSERT_FALSE(ragdoll->isAwake());
        node->setVelocity(c.velocity);
        if (c.asleep)
            node->sleep();
        else
            node->wakeUp();
        // One call adds 0.02 s, less than the interval; the second brings it to 0.04 s and lets
        // the check run.
        ragdoll->update(0.02f); // the check runs every 1/30 s
        EXPECT_FALSE(ragdoll->isAwake());
        ragdoll->update(0.02f);
        EXPECT_EQ(c.wakes, ragdoll->isAwake()) << c.velocity.x << ' ' << c.asleep;
        EXPECT_TRUE(RagDoll::s_nearbyObjects.empty());
        ragdoll.reset();
        scene->remove(body);
        scene->objects->processDestroyedObjects();
    }
}

// The shins alone: no world.
struct RagDollShins : ::testing::Test {
    RagDollDefinition definition;
    std::unique_ptr<RagDoll> ragdoll;
    void SetUp() override
    {
        // The order fixes the indices used below: 0 is the middle, 1 and 2 are the shin of bones 2
        // and 4, and 3 and 4 the shin of bones 7 and 9.
        anim::test::addParticles(definition, {{6, 1}, {2, 1}, {4, 1}, {7, 1}, {9, 1}});
        definition.distanceConstraints.push_back({0, 1, 0.5f});
    }
};

TEST_F(RagDollShins, CrossingShinsArePushedApartEquallyAtFullDetailOnly)
{
    const float r = *settings().boneSize;
    for (int lod : {0, 1, 2}) {
        // Two parallel shins 0.1 apart on z.
        ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 1, 0), Vec3(0, 1, 0.05f), Vec3(0, 0, 0.05f),
                                                       Vec3(0, 1, -0.05f), Vec3(0, 0, -0.05f)});
        ragdoll->setLod(lod);
        ragdoll->collide();
        // Each shin moves by a quarter of the overlap, so one pass closes half of it. With r =
        // 0.08 the overlap would be 0.06, the move 0.015, and the gap would grow from 0.1 to 0.13.
        const float move = lod < 2 ? (2 * r - 0.1f) / 4 : 0.0f;
        const std::vector<RagDollParticle>& p = ragdoll->particles();
        expectVecNear(Vec3(0, 1, 0.05f + move), p[1].position);
        expectVecNear(Vec3(0, 0, 0.05f + move), p[2].position);
        expectVecNear(Vec3(0, 1, -0.05f - move), p[3].position);
        expectVecNear(Vec3(0, 0, -0.05f - move), p[4].position);
        // Positions only: the push gives velocity.
        EXPECT_EQ(Vec3(0, 1, 0.05f), p[1].oldPosition);
    }
    // Shins further apart than twice the bone size, and shins lying on each
    // other (no direction to push), stay where they are.
    for (float gap : {2 * r + 0.01f, 0.0f}) {
        ragdoll = anim::test::makeRagDoll(definition, {Vec3(0, 1, 0), Vec3(0, 1, gap), Vec3(0, 0, gap),
                                                       Vec3(0, 1, 0), Vec3(0, 0, 0)});
        // Called directly and not through collide, so the level of detail plays no part in these
        // two cases.
        ragdoll->separateShins();
        EXPECT_EQ(Vec3(0, 1, gap), ragdoll->particles()[1].position) << gap;
        EXPECT_EQ(Vec3(0, 0, 0), ragdoll->particles()[4].position) << gap;
    }
}

} // namespace
