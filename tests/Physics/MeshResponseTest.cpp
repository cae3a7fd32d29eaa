// The mesh object response: contact records and their resolution (merged
// push-outs, velocity changes, clipping, the stuck factor), object contacts
// split by mass, the team pass-through, terrain and water contacts, the
// righting of overturned vehicles, collision effect records, and the
// no-collision object.
#include "CollisionSceneSupport.h"

#include "Physics/MeshResponseServices.h"
#include "Physics/ResponseServices.h"

#include <cmath>

using math::Vec3;
using physics::ResponsePhysics;
using physicstest::kStep;

namespace {

// Answers the game-side questions of the mesh responses.
struct StandInServices final : physics::IMeshResponseServices {
    std::map<world::IObject*, int> teams;
    // Ordered material pairs: {3, 4} does not answer for {4, 3}.
    std::set<std::pair<int, int>> sounds;
    std::set<std::pair<int, int>> effects;
    int played = 0;
    Vec3 playedAt;

    int getPlayerControlTeam(world::IObject* o) override
    {
        // An object without an entry is on team 0, and find() keeps the lookup from adding one.
        auto it = teams.find(o);
        return it == teams.end() ? 0 : it->second;
    }
    bool isDrivenByHelicopter(world::IObject*) override { return false; }
    bool hasEffectTemplate(int a, int b) override { return effects.count({a, b}) != 0; }
    // A non-null pointer says that there is a sound, so the struct returns itself;
    // playCollisionSound() ignores the value.
    void* getCollisionSound(int a, int b) override { return sounds.count({a, b}) ? this : nullptr; }
    void playCollisionSound(void*, const Vec3& at) override
    {
        ++played;
        playedAt = at;
    }
};

// Records the hits reported to an object and can veto them.
class HitBody : public physicsscene::SceneBody {
public:
    using SceneBody::SceneBody;
    bool onHit(world::IObject* other, const Vec3& velocity, const Vec3&, const Vec3&, int material, int otherMaterial,
               const world::CollisionHit*, const world::CollisionHit*) override
    {
        hits.push_back({other, velocity, material, otherMaterial});
        return accept;
    }
    struct Record {
        world::IObject* other;
        Vec3 velocity;
        int material;
        int otherMaterial;
    };
    std::vector<Record> hits;
    bool accept = true;
};

// A player-controlled object.
class PlayerControlBody : public HitBody {
public:
    using HitBody::HitBody;
    void* queryInterface(int id) override
    {
        // The cast picks the address of the IObject base, since a void pointer carries no type to
        // correct it later; other ids go on to the base class.
        return id == world::kIdPlayerControlObject ? static_cast<world::IObject*>(this) : HitBody::queryInterface(id);
    }
};

class MeshResponseTest : public physicstest::CollisionScene {
protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        physics::setMeshResponseServices(&services);
    }
    void TearDown() override
    {
        // services is a member of this fixture, so the global pointer to it is taken back before
        // the scene and the fixture go away.
        physics::setMeshResponseServices(nullptr);
        CollisionScene::TearDown();
    }
    StandInServices services;
};

// Three contacts are gathered by hand, then applied in one go: all of them stay as records, but
// the push-outs are merged into one correction, so 0.3, 0.5 and -0.2 give 0.3 and not 0.6.
TEST_F(MeshResponseTest, PushOutsMergeAndVelocityChangesAreClipped)
{
    world::IObject* crate = meshObject("crate", Vec3(0, 50, 0), 10.0f);
    ResponsePhysics* r = responseOf(crate);
    physics::PhysicsNode* node = nodeOf(crate);
    // Two pushes up (0.3 and 0.5) and one down (0.2) along one axis.
    r->addContact(Vec3(0.5f, -0.5f, 0), Vec3(0, -2, 0), Vec3(0, 1, 0), -0.3f, 0, 0);
    r->addContact(Vec3(-0.5f, -0.5f, 0), Vec3(0, -2, 0), Vec3(0, 1, 0), -0.5f, 0, 0);
    EXPECT_EQ(r->getPenetrationCorrection(), Vec3(0, 0.5f, 0)) << "the larger push the same way wins";
    r->addContact(Vec3(0, 0.5f, 0), Vec3(0, 0, 0), Vec3(0, -1, 0), -0.2f, 0, 0);
    EXPECT_EQ(r->getPenetrationCorrection(), Vec3(0, 0.3f, 0)) << "an opposite push is added";
    EXPECT_EQ(r->getContactCount(), 3);
    r->applyContacts(node);
    EXPECT_NEAR(crate->getAbsolutePosition().y, 50.3f, 1e-5f);
    // Both approaching contacts share the approach: half of 2 each, bounced
    // with the default elasticity 1 (no material services): 2 each.
    EXPECT_NEAR(node->getImpulse().y, 4.0f, 1e-5f);
    EXPECT_TRUE(r->getContacts().empty());
    EXPECT_EQ(r->getPenetrationCorrection(), Vec3());

    r->addContact(Vec3(), Vec3(0, -900, 0), Vec3(0, 1, 0), -0.1f, 0, 0);
    // Drops the 4 left from the first part, so the next value comes from one contact.
    node->setImpulse(Vec3());
    r->applyContacts(node);
    // Unclipped, an approach at 900 bounced with elasticity 1 would give 900 x 2 = 1800.
    EXPECT_NEAR(node->getImpulse().y, 1000.0f, 1e-2f) << "clipped to 1000";
}

TEST_F(MeshResponseTest, AVehicleStuckDeepOnTheServerHitsHarder)
{
    world::IObject* crate = meshObject("crate", Vec3(0, 50, 0), 10.0f);
    ResponsePhysics* r = responseOf(crate);
    std::vector<float> factors;
    for (int step = 0; step < 4; ++step) {
        r->addContact(Vec3(), Vec3(), Vec3(0, 1, 0), -0.6f, 0, 0);
        r->applyContacts(nodeOf(crate));
        factors.push_back(r->getStuckDamageFactor());
    }
    // The counter starts at -1, falls by 1 and rises by 2 per deep step:
    // it first reaches 3 at the third step.
    EXPECT_EQ(factors[0], 0.0f);
    EXPECT_EQ(factors[1], 0.0f);
    EXPECT_NEAR(factors[2], 10.0f, 1e-3f);
    EXPECT_NEAR(factors[3], 10.0f, 1e-3f);
    r->applyContacts(nodeOf(crate));
    EXPECT_EQ(r->getStuckDamageFactor(), 0.0f) << "a step without a deep push clears it";

    // Switched before the second response is made; the same four deep pushes then leave its factor
    // at 0.
    game.server = false;
    ResponsePhysics* client = responseOf(meshObject("crate", Vec3(10, 50, 0), 10.0f));
    for (int step = 0; step < 4; ++step) {
        client->addContact(Vec3(), Vec3(), Vec3(0, 1, 0), -0.6f, 0, 0);
        client->applyContacts(nodeOf(client->getObject()));
        EXPECT_EQ(client->getStuckDamageFactor(), 0.0f) << "only the server counts";
    }
}

// A side's share is the other side's part of the total mass: 100 / (1900 + 100) = 0.05 for the
// heavy one, 0.95 for the light one. The third row has the masses of the first but speed 12, where
// the push-out is split evenly while the velocity keeps its 0.05.
TEST_F(MeshResponseTest, ObjectContactsAreSplitByMassAndReportedToBoth)
{
    struct Case {
        float selfMass;
        float otherMass;
        float speed;
        float selfShare;
        float selfCorrection;
    };
    for (const Case& c : {Case{1900, 100, 5, 0.05f, 0.05f}, Case{100, 1900, 5, 0.95f, 0.95f},
                          Case{1900, 100, 12, 0.05f, 0.5f}}) {
        auto* self = meshObject("crate", Vec3(0, 50, 0), c.selfMass);
        // The crates are 1 wide, so centres 0.9 apart overlap by 0.1.
        auto* other = meshObject("crate", Vec3(0.9f, 50, 0), c.otherMass);
        nodeOf(self)->setStepVelocity(Vec3(c.speed, 0, 0));
        nodeOf(self)->setVelocity(Vec3(c.speed, 0, 0));
        responseOf(self)->handleCollision(self, other, kStep, false);
        ResponsePhysics* rs = responseOf(self);
        ResponsePhysics* ro = responseOf(other);
        ASSERT_GT(rs->getContactCount(), 0) << c.selfMass;
        ASSERT_EQ(rs->getContactCount(), ro->getContactCount());
        const physics::ContactRecord& first = rs->getContacts().front();
        // At speed 5 and share 0.05 this side takes 0.25 and the other -4.75, so the two differ by
        // the full 5.
        EXPECT_NEAR(-first.reversedVelocity.x, c.speed * c.selfShare, 1e-3f);
        EXPECT_NEAR(-ro->getContacts().front().reversedVelocity.x, c.speed * (c.selfShare - 1.0f), 1e-3f);
        // The merged correction of each side scales with its share.
        const float selfPush = rs->getPenetrationCorrection().x;
        const float otherPush = ro->getPenetrationCorrection().x;
        EXPECT_LT(selfPush, 0.0f);
        EXPECT_GT(otherPush, 0.0f);
        // Only the ratio is checked: 0.05 / 0.95 for the first row, 0.5 / 0.5 = 1 for the third.
        EXPECT_NEAR(selfPush / -otherPush, c.selfCorrection / (1.0f - c.selfCorrection), 1e-3f);
        rs->resetContacts();
        ro->resetContacts();
        // The pair is not destroyed, so it leaves the response list and is moved far off before
        // the next row builds its crates in the same place.
        scene->responses->removeResponse(self);
        scene->responses->removeResponse(other);
        self->setAbsolutePosition(Vec3(200, 0, 200 + c.selfMass));
        other->setAbsolutePosition(Vec3(-200, 0, 200 + c.selfMass));
    }
}

// The lighter body remembers the heavier one it touches, and its node's update depends on whether
// that body still sleeps. Only the light node is updated here, so the wake-up has to come from
// that check.
TEST_F(MeshResponseTest, ASleeperWakesWhenItsHeavierContactMovesOrIsGone)
{
    world::IObject* light = meshObject("crate", Vec3(0, 50, 0), 10.0f);
    world::IObject* heavy = meshObject("crate", Vec3(0.9f, 50, 0), 1000.0f);
    nodeOf(light)->setVelocity(Vec3(2, 0, 0));
    responseOf(light)->handleCollision(light, heavy, kStep, false);
    ASSERT_EQ(responseOf(light)->getHeavierContact(), heavy);
    EXPECT_EQ(responseOf(heavy)->getHeavierContact(), nullptr) << "only the lighter side records one";

    nodeOf(light)->sleep();
    nodeOf(heavy)->sleep();
    scene->nodes->update(kStep, 0, nodeOf(light));
    EXPECT_TRUE(nodeOf(light)->isSleeping()) << "the heavier one sleeps too";
    nodeOf(heavy)->wakeUp();
    scene->nodes->update(kStep, 0, nodeOf(light));
    EXPECT_FALSE(nodeOf(light)->isSleeping());
    EXPECT_FALSE(responseOf(light)->hasHeavierContact()) << "cleared";

    // Gone: the handle reads null.
    nodeOf(light)->setVelocity(Vec3(2, 0, 0));
    // The wake-up cleared the record, so a second collision has to set it again before the removal
    // can be tried.
    responseOf(light)->handleCollision(light, heavy, kStep, false);
    ASSERT_TRUE(responseOf(light)->hasHeavierContact());
    nodeOf(light)->sleep();
    scene->remove(heavy);
    // The removal is completed here; after it the handle held by the light crate no longer finds
    // an object.
    scene->objects->processDestroyedObjects();
    scene->nodes->update(kStep, 0, nodeOf(light));
    EXPECT_FALSE(nodeOf(light)->isSleeping());
}

TEST_F(MeshResponseTest, HitsBelowTheSpeedThresholdMakeRecordsWithoutCallbacksAndVetoesDropThem)
{
    // Built by hand and not through meshObject(), since the test needs the HitBody callbacks;
    // equip() is given the mesh name and the mass.
    auto* self = new HitBody(nullptr, 1.0f);
    auto* other = new HitBody(nullptr, 1.0f);
    scene->equip(self, "crate", 10.0f);
    scene->equip(other, "crate", 10.0f);
    self->setAbsolutePosition(Vec3(0, 50, 0));
    other->setAbsolutePosition(Vec3(0.9f, 50, 0));
    // Squared relative speed 0.1 exactly: no callback, but records.
    const float slow = std::sqrt(0.1f);
    nodeOf(self)->setVelocity(Vec3(slow, 0, 0));
    responseOf(self)->handleCollision(self, other, kStep, false);
    EXPECT_TRUE(self->hits.empty());
    EXPECT_TRUE(other->hits.empty());
    EXPECT_GT(responseOf(self)->getContactCount(), 0);
    responseOf(self)->resetContacts();
    responseOf(other)->resetContacts();

    nodeOf(self)->setVelocity(Vec3(2, 0, 0));
    other->accept = false;
    responseOf(self)->handleCollision(self, other, kStep, false);
    EXPECT_FALSE(self->hits.empty());
    ASSERT_EQ(self->hits.size(), other->hits.size());
    EXPECT_EQ(self->hits.front().other, other);
    EXPECT_EQ(other->hits.front().velocity, -self->hits.front().velocity) << "mirrored";
    // self accepted and other refused: one refusal is enough to drop the contact on this side.
    EXPECT_EQ(responseOf(self)->getContactCount(), 0) << "vetoed";
}

TEST_F(MeshResponseTest, TeamsPassThroughObjectsWithTheirCollisionGroup)
{
    // A team-1 vehicle passes through an object of collision group 0x100;
    // a team-2 vehicle collides with it.
    for (int team : {1, 2}) {
        auto* vehicle = new PlayerControlBody(nullptr, 1.0f);
        vehicle->setAbsolutePosition(Vec3(0, 50, 0));
        scene->equip(vehicle, "crate", 1000.0f);
        auto* gate = meshObject("crate", Vec3(0.9f, 50, 0), 1000.0f);
        services.teams[vehicle] = team;
        // Only the gate carries the mask; what differs between the rounds is the team registered
        // for the vehicle.
        responseOf(gate)->addCollisionMask(0x100);
        nodeOf(vehicle)->setVelocity(Vec3(2, 0, 0));
        responseOf(vehicle)->handleCollision(vehicle, gate, kStep, false);
        EXPECT_EQ(responseOf(vehicle)->getContactCount() > 0, team == 2) << team;
        // And from the gate's side.
        responseOf(vehicle)->resetContacts();
        responseOf(gate)->resetContacts();
        // Same pair with the roles swapped, since either object may be the one whose response
        // runs.
        responseOf(gate)->handleCollision(gate, vehicle, kStep, false);
        EXPECT_EQ(responseOf(gate)->getContactCount() > 0, team == 2) << team;
        scene->responses->removeResponse(vehicle);
        scene->responses->removeResponse(gate);
        vehicle->setAbsolutePosition(Vec3(100.0f * team, 0, 100));
        gate->setAbsolutePosition(Vec3(-100.0f * team, 0, 100));
    }
}

TEST_F(MeshResponseTest, TerrainContactsLiftTheBodyAndFloatingPointsSitOnWater)
{
    ASSERT_TRUE(scene->makeFlatTerrain(10.0f));
    auto* crate = meshObject("crate", Vec3(0, 10.3f, 0), 10.0f); // 0.2 below the ground
    ResponsePhysics* r = responseOf(crate);
    r->handleTerrain(kStep);
    // The lower face is at 10.3 - 0.5 = 9.8, so each corner is 0.2 deep; equal pushes merge to 0.2
    // and do not add up to 0.8.
    EXPECT_EQ(r->getContactCount(), 4) << "the four lower corners";
    EXPECT_NEAR(r->getPenetrationCorrection().y, 0.2f, 1e-4f);
    Vec3 point;
    EXPECT_TRUE(r->getTerrainContact(point));
    EXPECT_NEAR(point.y, 10.0f, 1e-4f);
    r->applyContacts(nodeOf(crate));
    EXPECT_NEAR(crate->getAbsolutePosition().y, 10.5f, 1e-4f);

    // Collision group bit 1 ignores the terrain.
    r->addCollisionMask(1);
    // Back to the depth that gave four contacts, so the mask is the only difference.
    crate->setAbsolutePosition(Vec3(0, 10.3f, 0));
    r->handleTerrain(kStep);
    EXPECT_EQ(r->getContactCount(), 0);
}

TEST_F(MeshResponseTest, ACrateDroppedOnTheTerrainComesToRestAndSleeps)
{
    ASSERT_TRUE(scene->makeHills());
    auto* crate = meshObject("crate", Vec3(10, 40, -7), 50.0f);
    physics::PhysicsNode* node = nodeOf(crate);
    int steps = 0;
    int firstQuiet = -1;
    // The cap of 600 steps ends the loop for a crate that does not settle; the assertion after it
    // then reports the failure.
    while (!node->isSleeping() && steps < 600) {
        scene->step();
        ++steps;
        // The counter stands at its maximum while the crate moves, so the first value below it
        // marks the first quiet step.
        if (firstQuiet < 0 && node->getSleepCounter() < physics::PointPhysicsNode::kDefaultSleepCounterMax)
            firstQuiet = steps;
    }
    ASSERT_TRUE(node->isSleeping()) << "after " << steps << " steps";
    // From a full count of 30 the first quiet step leaves 29, and 29 more bring it to 0; movement
    // in between restarts the count and makes the span longer.
    EXPECT_GE(steps - firstQuiet, 29) << "asleep only after the full count of quiet steps";
    const float ground = scene->cluster->getHeight(crate->getAbsolutePosition().x, crate->getAbsolutePosition().z);
    // Half the crate's edge is 0.5; the margin leaves room for a slope or a tilted rest.
    EXPECT_NEAR(crate->getAbsolutePosition().y - ground, 0.5f, 0.25f) << "resting on its lower face";
    const Vec3 rest = crate->getAbsolutePosition();
    for (int i = 0; i < 30; ++i)
        scene->step();
    EXPECT_EQ(crate->getAbsolutePosition(), rest) << "a sleeping crate stays put";
    EXPECT_EQ(node->getVelocity(), Vec3());
}

TEST_F(MeshResponseTest, ABodyHeldAtTheGroundByItsOriginGathersNoFallingSpeed)
{
    // Its floor a metre above its origin: the origin reaches the ground
    // before any point of its mesh does.
    ASSERT_TRUE(scene->makeFlatTerrain(0.0f));
    auto* body = meshObject("raised", Vec3(0, 3, 0), 50.0f);
    physics::PhysicsNode* node = nodeOf(body);
    for (int i = 0; i < 40; ++i)
        scene->step();
    EXPECT_NEAR(body->getAbsolutePosition().y, 0.0f, 1e-3f) << "held at the ground";
    // Standing by its origin gives the body no mesh contact to stop it, so gravity alone would
    // keep adding speed step by step.
    EXPECT_GE(node->getVelocity().y, -1.0f) << "no speed gathered while standing";
}

TEST_F(MeshResponseTest, PointObjectsPushLooseObjectsBelowAHundredMassUnits)
{
    ASSERT_TRUE(scene->makeFlatTerrain(0.0f));
    // Without gravity the crate hangs still and the shot flies level, so the speed the crate gains
    // comes from the shot.
    scene->system->setGravity(0.0f);
    struct Case {
        float mass;
        bool pushed;
    };
    for (const Case& c : {Case{99.0f, true}, Case{100.0f, false}}) {
        const float z = c.pushed ? 20.0f : -20.0f;
        world::IObject* crate = meshObject("crate", Vec3(0, 50, z), c.mass);
        world::IObject* shot = scene->pointObject(Vec3(-3, 50, z), 0.1f);
        // At 30 steps a second this is 2 units a step; the crate's near face is 2.5 away, well
        // within the four steps.
        physics::getPhysicsNode(shot)->setVelocity(Vec3(60, 0, 0));
        for (int i = 0; i < 4; ++i)
            scene->step();
        const float vx = nodeOf(crate)->getVelocity().x;
        if (c.pushed) {
            // 10 / 99 along the shot, bounced with the default elasticity 1,
            // then damped by a step or two.
            EXPECT_GT(vx, 0.19f);
            // Damping only lowers the speed, so the undamped 0.202 is the upper bound.
            EXPECT_LE(vx, 2.0f * 10.0f / 99.0f);
        } else {
            EXPECT_EQ(vx, 0.0f);
        }
        scene->remove(shot);
    }
}

TEST_F(MeshResponseTest, WaterDepthAndBuoyancyOnlyWithAFloaterModifier)
{
    ASSERT_TRUE(scene->makeFlatTerrain(10.0f));
    scene->cluster->setSeaWaterLevel(12.0f);
    scene->system->setGravity(-10.0f);
    for (float floater : {0.0f, 1.0f}) {
        // The bottom is at 11.8 - 0.5 = 11.3: under the water at 12 but clear of the ground at 10,
        // so no terrain contact mixes in. The modifier also spaces the two crates 10 apart.
        world::IObject* crate = meshObject("crate", Vec3(floater * 10.0f, 11.8f, 0), 10.0f);
        physics::PhysicsNode* node = nodeOf(crate);
        node->setFloaterMod(floater);
        // Cleared, so what is read afterwards was added by handleTerrain() alone.
        node->setAcceleration(Vec3());
        responseOf(crate)->handleTerrain(kStep);
        EXPECT_NEAR(node->getWaterDepth(), 0.7f, 1e-4f) << "the lowest point 0.7 below the surface";
        if (floater > 0.0f)
            EXPECT_GT(node->getAcceleration().y, 0.0f) << "buoyed";
        else
            EXPECT_EQ(node->getAcceleration().y, 0.0f);
    }
    // Out of the water the depth is 0 again.
    world::IObject* dry = meshObject("crate", Vec3(30, 13.0f, 0), 10.0f);
    // A stale depth is planted first: with the bottom at 12.5, handleTerrain() has to write the 0
    // itself.
    nodeOf(dry)->setWaterDepth(0.5f);
    responseOf(dry)->handleTerrain(kStep);
    EXPECT_EQ(nodeOf(dry)->getWaterDepth(), 0.0f);
}

TEST_F(MeshResponseTest, RoofPointsRightAnOverturnedBodyOnFlatGround)
{
    ASSERT_TRUE(scene->makeFlatTerrain(5.0f));
    auto* crate = meshObject("crate", Vec3(0, 5.8f, 0), 10.0f);
    math::Mat4 upsideDown;
    // At 170 degrees the body's up axis has y = cos 170 = -0.98.
    upsideDown.setRotationZ(170.0f);
    upsideDown.setTranslation(Vec3(0, 5.8f, 0));
    crate->setAbsoluteTransformation(upsideDown);
    EXPECT_TRUE(ResponsePhysics::placeUpright(crate));
    EXPECT_NEAR(crate->getAbsoluteTransformation().getRow(1).y, 1.0f, 1e-4f);
    // The pivot ends 0.5 above the ground at 5, half the crate's height.
    EXPECT_NEAR(crate->getAbsolutePosition().y, 5.5f, 1e-4f) << "lifted by its depth below the pivot";
    EXPECT_EQ(nodeOf(crate)->getSleepCounter(), -1);

    // The ground is 4 below this position, so the body is left alone.
    crate->setAbsolutePosition(Vec3(0, 9.0f, 0));
    EXPECT_FALSE(ResponsePhysics::placeUpright(crate)) << "nothing within 1.5 below";

    // A body whose points are roof points, lying upside down on the
    // ground, is righted by its terrain contact.
    scene->meshes["roof"] = physicsscene::makeBoxMesh("roof", Vec3(0.5f, 0.5f, 0.5f), 8000);
    // Tilted by 5 degrees from fully upside down, its lowest corners reach about 5.4 - 0.54 =
    // 4.86, just under the ground at 5, which gives the contact that triggers the righting.
    world::IObject* car = meshObject("roof", Vec3(5, 5.4f, 5), 10.0f);
    math::Mat4 overturned;
    overturned.setRotationX(175.0f);
    overturned.setTranslation(Vec3(5, 5.4f, 5));
    car->setAbsoluteTransformation(overturned);
    responseOf(car)->handleTerrain(kStep);
    EXPECT_NEAR(car->getAbsoluteTransformation().getRow(1).y, 1.0f, 1e-4f);
    EXPECT_EQ(responseOf(car)->getContactCount(), 0) << "righting ends the terrain contacts";
}

// A record is in state 1 once a hit is stored, 2 after applyContacts() has acted on it, and 0 when
// its timer has run out. A new hit is refused in state 1 and taken again at 0.
TEST_F(MeshResponseTest, CollisionRecordsWaitForTheirTimerAndSoundsPlayOnce)
{
    services.sounds.insert({3, 4});
    services.effects.insert({5, 6});
    auto* crate = meshObject("crate", Vec3(0, 50, 0), 10.0f);
    ResponsePhysics* r = responseOf(crate);
    r->recordCollisionEffect(5, 6, Vec3(0, -3, 0), 9.0f, Vec3(1, 2, 3), Vec3(0, 1, 0));
    EXPECT_EQ(r->getEffectRecord().state, 1);
    EXPECT_EQ(r->getEffectRecord().direction, Vec3(0, -1, 0));
    // Only a range is checked for the start value, so it is read back for the timing below and not
    // assumed.
    const float timer = r->getEffectRecord().timer;
    EXPECT_GT(timer, 0.5f);
    EXPECT_LE(timer, 1.5f);
    r->recordCollisionEffect(5, 6, Vec3(0, -30, 0), 900.0f, Vec3(), Vec3(0, 1, 0));
    EXPECT_EQ(r->getEffectRecord().strength, 9.0f) << "a stronger hit waits for the timer";
    r->recordCollisionEffect(3, 4, Vec3(0, -2, 0), 4.0f, Vec3(0, 0, 0), Vec3(0, 1, 0));
    EXPECT_EQ(r->getSoundRecord().state, 1) << "pairs with a sound use the sound record";
    r->applyContacts(nodeOf(crate));
    EXPECT_EQ(r->getEffectRecord().state, 2);
    EXPECT_EQ(r->getSoundRecord().state, 2);
    EXPECT_EQ(services.played, 1);
    EXPECT_EQ(services.playedAt, Vec3(0, 0.05f, 0));
    r->applyContacts(nodeOf(crate));
    EXPECT_EQ(services.played, 1) << "once per record";
    // With no contacts the timers run four times faster.
    r->updateEffects(timer / 4.0f + 0.001f);
    // With a timer of 1, for example, the call passes 0.251, which counts as 1.004 and runs it
    // out.
    EXPECT_EQ(r->getEffectRecord().state, 0);
    r->recordCollisionEffect(5, 6, Vec3(0, -30, 0), 900.0f, Vec3(), Vec3(0, 1, 0));
    EXPECT_EQ(r->getEffectRecord().strength, 900.0f);
}

// A null argument acts differently by role: the server keeps the object it was given, and off the
// server the object is dropped at once.
TEST_F(MeshResponseTest, NoCollisionObjectLastsTwoTicksOnTheServer)
{
    auto* vehicle = meshObject("crate", Vec3(0, 50, 0), 10.0f);
    auto* soldier = meshObject("pebble", Vec3(5, 50, 0), 1.0f);
    ResponsePhysics* r = responseOf(vehicle);
    r->setNoCollisionObject(soldier);
    EXPECT_TRUE(r->isNoCollisionObject(soldier));
    r->setNoCollisionObject(nullptr);
    EXPECT_TRUE(r->isNoCollisionObject(soldier)) << "null keeps it on the server";
    EXPECT_FALSE(r->isNoCollisionObject(vehicle));
    game.server = false;
    r->setNoCollisionObject(nullptr);
    EXPECT_FALSE(r->isNoCollisionObject(soldier));
    // Clearing the object leaves the period itself running.
    EXPECT_TRUE(r->isNoCollisionPeriodRunning()) << "no end off the server";
}

} // namespace
