// The contact search: the candidate queries, which pairs the mesh and
// soldier passes hand to which response, and the soldier's pose change.

#include "ResponseTestSupport.h"

#include "Physics/ContactSearch.h"
#include "Physics/StaticResponse.h"

#include <algorithm>

using math::Vec3;
using namespace physics;
using physicstest::Call;
using physicstest::kStep;
using physicstest::RecordingResponse;

namespace {

// The soldier services: a pose change pending for the listed soldiers.
struct PoseServices final : IResponseGameServices {
    std::vector<world::IObject*> pending;
    std::vector<world::IObject*> applied;
    world::IObject* getShooterVehicle(world::IObject*) override { return nullptr; }
    ILatencyPlayer* getOwningLatencyPlayer(world::IObject*) override { return nullptr; }
    bool isActiveDefenseEnabled(world::IObject*) override { return false; }
    void setActiveDefenseHit(world::IObject*) override {}
    bool getActiveDefense(world::IObject*, ActiveDefense&) override { return false; }
    bool isAlwaysSimulated(world::IObject*) override { return false; }
    bool isPoseChangePending(world::IObject* soldier) override
    {
        return std::find(pending.begin(), pending.end(), soldier) != pending.end();
    }
    void applyPoseChange(world::IObject* soldier) override { applied.push_back(soldier); }
};

class ContactSearchTest : public physicstest::ResponseFixture {
protected:
    void SetUp() override
    {
        ResponseFixture::SetUp();
        setResponseGameServices(&services);
    }
    void TearDown() override
    {
        setResponseGameServices(nullptr);
        ResponseFixture::TearDown();
    }

    // A root with a node, a mesh and a recording response of the kind,
    // registered and listed as a candidate.
    world::IObject* solid(int kind, const char* mesh, const Vec3& p, const char* name)
    {
        world::IObject* o = body(p);
        attach<PointPhysicsNode>(o)->wakeUp();
        meshOn(o, mesh);
        respond<RecordingResponse>(o, kind, &log);
        responses->addResponse(o);
        candidates->objects.push_back(o);
        names[o] = name;
        return o;
    }

    // "self>other" for each handleCollision seen, with "*" for secondary
    // calls, and through whose response it came when asked.
    std::vector<std::string> pairs()
    {
        std::vector<std::string> out;
        for (const Call& c : log)
            if (c.what == "collide")
                out.push_back(names[c.self] + ">" + names[c.other] + (c.secondary ? "*" : ""));
        return out;
    }

    PoseServices services;
    std::vector<Call> log;
    std::map<world::IObject*, std::string> names;
};

TEST_F(ContactSearchTest, EqualMeshesArePairedOnceFromTheFirstSide)
{
    solid(kClassIdResponsePhysics, "box1", Vec3(0, 0, 0), "a");
    solid(kClassIdResponsePhysics, "box1", Vec3(1.5f, 0, 0), "b");
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"b>a", "a>b"}));
}

TEST_F(ContactSearchTest, SizeRatioChoosesWhoRespondsAndTheSecondaryCall)
{
    // A small root against a big static object: a's response handles (a, b);
    // the secondary (b, a) only when b has collision of LOD type 4.
    world::IObject* a = solid(kClassIdResponsePhysics, "box1", Vec3(0, 13, 0), "a");
    solid(kClassIdStaticResponse, "box12", Vec3(0, 0, 0), "big");
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"a>big"}));

    log.clear();
    solid(kClassIdStaticResponse, "box12_lod4", Vec3(0, 0, 3), "big4");
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"a>big", "a>big4", "big4>a*"}));

    // The big mobile one processing the small one: (small, big) first, then
    // (big, small) because both nodes are mobile.
    log.clear();
    candidates->objects = {a};
    responses->removeResponse(a);
    world::IObject* bigMobile = solid(kClassIdResponsePhysics, "box12", Vec3(0, 0, 0), "bigMobile");
    candidates->objects = {a, bigMobile};
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"a>bigMobile", "bigMobile>a"}));
}

TEST_F(ContactSearchTest, MeshPairsAreFilteredByDistanceBoxesMasksAndKind)
{
    world::IObject* a = solid(kClassIdResponsePhysics, "box1", Vec3(0, 0, 0), "a");
    // Within the spheres (radius 1.73 each) but outside the other's box
    // along a diagonal-free axis: rejected by the box test.
    solid(kClassIdStaticResponse, "box1", Vec3(0, 3.3f, 0), "above");
    // Beyond the spheres.
    solid(kClassIdStaticResponse, "box1", Vec3(4, 0, 0), "far");
    // Sharing a mask bit.
    world::IObject* masked = solid(kClassIdStaticResponse, "box1", Vec3(0, 0, 1.5f), "masked");
    getResponse(masked)->addCollisionMask(4);
    getResponse(a)->addCollisionMask(4 | 8);
    // A point partner is no mesh partner (left out of the point list so
    // that its own pass stays quiet).
    responses->removeResponse(solid(kClassIdPointResponse, "box1", Vec3(0, 0, -1.5f), "point"));
    // A flat quad of 4 vertices meets a box of 8: paired.
    solid(kClassIdStaticResponse, "quad", Vec3(0, -1.2f, 0), "floor");
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"floor>a", "a>floor"}));
}

TEST_F(ContactSearchTest, SleepingMeshesAreSkippedButStillFoundAsPartners)
{
    world::IObject* a = solid(kClassIdResponsePhysics, "box1", Vec3(0, 0, 0), "a");
    solid(kClassIdResponsePhysics, "box1", Vec3(1.5f, 0, 0), "b");
    getPhysicsNode(a)->sleep();
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"a>b", "b>a"}));
}

TEST_F(ContactSearchTest, CandidateSphereFollowsTheStepAndIsCappedAt50Metres)
{
    world::IObject* a = solid(kClassIdResponsePhysics, "box1", Vec3(0, 0, 0), "a");
    IPhysicsNode* node = getPhysicsNode(a);
    node->setVelocity(Vec3(0, -3, 0));
    collide();
    ASSERT_EQ(candidates->sphereQueries, 1);
    EXPECT_NEAR(candidates->lastRadius, 0.1f + a->getBoundingRadius(), 1e-4f);
    EXPECT_NEAR(candidates->lastCentre.y, 0.05f, 1e-5f) << "centred on the middle of the step";

    // A step longer than 50 m: the sweep is capped, the centre is not.
    node->setVelocity(Vec3(1000, 0, 0));
    world::IObjectManager* saved = world::g_objectManager;
    world::g_objectManager = candidates;
    responses->getContactSearch().gatherCandidates(a, 2.0f, 0.1f);
    world::g_objectManager = saved;
    EXPECT_NEAR(candidates->lastRadius, 52.0f, 1e-4f);
    EXPECT_NEAR(candidates->lastCentre.x, -50.0f, 1e-3f);
}

TEST_F(ContactSearchTest, ChildrenReuseTheCandidatesUntilANewSearchIsAsked)
{
    world::IObject* root = solid(kClassIdResponsePhysics, "box1", Vec3(0, 0, 0), "root");
    world::IObject* child = body(Vec3(0, 0, 0));
    attach<PointPhysicsNode>(child)->wakeUp();
    meshOn(child, "box1");
    respond<RecordingResponse>(child, kClassIdResponsePhysics, &log);
    root->addChild(child);
    ContactSearch& search = responses->getContactSearch();
    responses->requestCandidateSearch();
    world::IObjectManager* saved = world::g_objectManager;
    world::g_objectManager = candidates;
    search.meshPass(kStep, child); // the flag is set: a search
    search.meshPass(kStep, child); // reused
    search.meshPass(kStep, root);  // roots always search
    world::g_objectManager = saved;
    EXPECT_EQ(candidates->sphereQueries, 2);
    EXPECT_FALSE(responses->isCandidateSearchNeeded());
}

TEST_F(ContactSearchTest, SoldierPoseChangeWaitsForARefusingWallButNotForAProjectile)
{
    world::IObject* soldier = solid(kClassIdSoldierResponse, "box1", Vec3(0, 0, 0), "soldier");
    auto* soldierResponse = static_cast<RecordingResponse*>(getResponse(soldier));
    soldierResponse->allowPoseChange = false;
    services.pending = {soldier};

    auto* projectileTemplate = new worldtest::TestTemplate("shell", kClassIdGenericProjectileTemplate);
    extraTemplates.push_back(projectileTemplate);
    world::IObject* shell = body(Vec3(1.5f, 0, 0), 1.0f, projectileTemplate);
    meshOn(shell, "box1");
    respond<RecordingResponse>(shell, kClassIdStaticResponse, &log);
    candidates->objects.push_back(shell);
    names[shell] = "shell";
    collide();
    EXPECT_TRUE(soldierResponse->asked.empty()) << "projectiles are not asked";
    EXPECT_EQ(services.applied, (std::vector<world::IObject*>{soldier}));
    EXPECT_EQ(pairs(), (std::vector<std::string>{"soldier>shell"}));

    services.applied.clear();
    log.clear();
    world::IObject* wall = solid(kClassIdStaticResponse, "box1", Vec3(-1.5f, 0, 0), "wall");
    collide();
    EXPECT_EQ(soldierResponse->asked, (std::vector<world::IObject*>{wall}));
    EXPECT_TRUE(services.applied.empty());
    EXPECT_EQ(pairs(), (std::vector<std::string>{"soldier>shell", "soldier>wall"}));
}

TEST_F(ContactSearchTest, SoldiersPairOnceAndWhateverTheirMasks)
{
    world::IObject* s1 = solid(kClassIdSoldierResponse, "box1", Vec3(0, 0, 0), "s1");
    world::IObject* s2 = solid(kClassIdSoldierResponse, "box1", Vec3(1.5f, 0, 0), "s2");
    getResponse(s1)->addCollisionMask(1);
    getResponse(s2)->addCollisionMask(1);
    collide();
    // s1 handles the pair; s2 sees s1's stamp and skips it.
    EXPECT_EQ(pairs(), (std::vector<std::string>{"s1>s2"}));
}

TEST_F(ContactSearchTest, SoldierReachShrinksWithTheRelativeStepSpeed)
{
    // rS + rB = 1 m (boxes of radius 0.5); step velocities differing by
    // 90 m/s take 3 m off: the reach is -2 m, which counts by its size.
    world::IObject* s = solid(kClassIdSoldierResponse, "box_r05", Vec3(0, 0, 0), "s");
    world::IObject* near = solid(kClassIdStaticResponse, "box_r05", Vec3(1.5f, 0, 0), "near");
    world::IObject* far = solid(kClassIdStaticResponse, "box_r05", Vec3(0, 0, 2.5f), "far");
    getPhysicsNode(s)->setStepVelocity(Vec3(0, 90, 0));
    (void)near;
    (void)far;
    collide();
    EXPECT_EQ(pairs(), (std::vector<std::string>{"s>near"}));
}

} // namespace
