// The soldier's input and per-step update in a small world: a content-built
// soldier with the soldier physics node, the soldier response and the
// built-in soldier collision mesh on a flat terrain whose water height the
// test chooses; each step runs the soldier's input, the response's terrain
// contacts, resolution and grip, the node and the soldier's update.

#include "SoldierTestSupport.h"

#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Physics/ByteStream.h"
#include "Physics/CollisionMesh.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierPhysicsNode.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/IArmorComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using game::Soldier;
using math::Vec3;

constexpr float kMoveStep = 1.0f / 30.0f;

// Ground at height 0 everywhere, water at the chosen height.
class FlatTerrain final : public physics::HeightmapCluster {
public:
    float getHeightAndNormal(float, float, Vec3& normal, std::uint8_t& material) override
    {
        normal = Vec3(0.0f, 1.0f, 0.0f);
        material = 0;
        return 0.0f;
    }
    float getWaterHeight(float, float) override { return water; }
    float getWaterHeight(const Vec3&) override { return water; }
    float water = -100.0f;
};

class MovementArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    int getDamageState() override { return state; }
    int refs = 1;
    int state = 0;
};

class DamageRules final : public game::ISoldierRules {
public:
    bool isServer() override { return true; }
    void addPlayerControlObject(world::IObject*) override {}
    void removePlayerControlObject(world::IObject*) override {}
    void applyDamage(world::IObject*, float amount, world::IObject*, const Vec3&) override
    {
        total += amount;
        ++calls;
    }
    void postRadioMessage(int, const std::string&, world::IObject*) override {}
    void onManDown(world::IObject*, world::IPlayer*, world::IObject*) override {}
    bool usesColdBreath() override { return false; }
    float total = 0.0f;
    int calls = 0;
};

io::PlayerInputFrame moveRecord(std::initializer_list<std::pair<int, float>> values)
{
    io::PlayerInputFrame r;
    for (const auto& [action, value] : values) {
        r.values[action] = value;
        r.validMask |= std::uint64_t(1) << action;
    }
    return r;
}

class SoldierMovementTest : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        system = new physics::PhysicsSystem();
        physics::g_physicsSystem = system;
        nodes = new physics::PhysicsNodeManager();
        physics::g_physicsNodeManager = nodes;
        responses = new physics::ResponsePhysicsManager();
        physics::g_responsePhysicsManager = responses;
        terrain = new FlatTerrain();
        physics::g_heightmapCluster = terrain;
        game::setSoldierRules(&rules);
        run("ObjectTemplate.create Soldier mover\nObjectTemplate.sprintLossAtJump 0.3");
        soldierObject = objects->createObject(templates->findTemplate("mover"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        s = static_cast<Soldier*>(game::asGameSoldier(soldierObject));
        soldierObject->setAbsolutePosition(Vec3(0.0f, 1.0f, 0.0f));
        soldierObject->setExtension(world::kExtArmor, &armor);
        mesh = std::make_unique<physics::CollisionMeshTemplate>("", "Soldier_CollisionMesh");
        physics::ByteReader none(nullptr, 0);
        bool hasLods = false;
        std::string error;
        ASSERT_TRUE(mesh->load(none, false, hasLods, error)) << error;
        collision = new physics::CollisionMesh(mesh.get(), nullptr);
        soldierObject->setExtension(world::kExtCollision, collision);
        node = new physics::SoldierPhysicsNode();
        node->attach(soldierObject);
        soldierObject->setExtension(world::kExtPhysicsNode, node);
        node->release();
        node->reset(false);
        node->setCollisionMatrix(soldierObject->getAbsoluteTransformation());
        response = new physics::SoldierResponse();
        response->attach(soldierObject);
        soldierObject->setExtension(world::kExtResponse, response);
        response->release();
        // What entering would configure: the template's sprint tuning.
        s->sprintState().configure(20.0f, 30.0f, 0.2f, 1.0f, 1.0f);
    }
    void TearDown() override
    {
        soldierObject->setExtension(world::kExtArmor, nullptr);
        objects->deleteObject(soldierObject);
        objects->processDestroyedObjects();
        collision->release();
        game::setSoldierRules(nullptr);
        physics::g_heightmapCluster = nullptr;
        terrain->release();
        physics::g_responsePhysicsManager = nullptr;
        responses->release();
        physics::g_physicsNodeManager = nullptr;
        nodes->release();
        physics::g_physicsSystem = nullptr;
        system->release();
        SoldierFixture::TearDown();
    }

    // One simulation step with the record; a pending pose change is applied
    // as the contact search applies it when the body has room.
    void step(const io::PlayerInputFrame& record)
    {
        s->handlePlayerInput(nullptr, record, kMoveStep, 0);
        if (physics::getResponseGameServices()->isPoseChangePending(soldierObject) && applyPoseChanges)
            physics::getResponseGameServices()->applyPoseChange(soldierObject);
        response->resetContacts();
        response->handleTerrain(kMoveStep);
        response->applyContacts(node);
        response->applyGrip(node);
        node->update(kMoveStep);
        s->update(kMoveStep, 0);
    }
    void steps(int count, const io::PlayerInputFrame& record)
    {
        for (int i = 0; i < count; ++i)
            step(record);
    }
    float horizontalSpeed()
    {
        const Vec3 v = node->getVelocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }

    physics::PhysicsSystem* system = nullptr;
    physics::PhysicsNodeManager* nodes = nullptr;
    physics::ResponsePhysicsManager* responses = nullptr;
    FlatTerrain* terrain = nullptr;
    DamageRules rules;
    MovementArmor armor;
    std::unique_ptr<physics::CollisionMeshTemplate> mesh;
    physics::CollisionMesh* collision = nullptr;
    physics::SoldierPhysicsNode* node = nullptr;
    physics::SoldierResponse* response = nullptr;
    world::IObject* soldierObject = nullptr;
    Soldier* s = nullptr;
    bool applyPoseChanges = true;
};

TEST_F(SoldierMovementTest, WalksAt3Point9AndSprintsAfterAQuarterSecond)
{
    const io::PlayerInputFrame forward = moveRecord({{3, 1.0f}});
    steps(90, forward);
    EXPECT_TRUE(response->isOnGround());
    EXPECT_NEAR(s->getSmoothedForward(), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s->getCurrentSpeed(), 3.9f);
    EXPECT_NEAR(horizontalSpeed(), 3.9f, 0.05f);
    EXPECT_GT(soldierObject->getAbsolutePosition().z, 5.0f) << "it walked along its forward axis";

    // The sprint: requested before every step.
    auto sprintStep = [&] {
        soldierObject->handleEvent(42, 0, 0);
        step(forward);
    };
    sprintStep(); // the boost starts in this step's update
    ASSERT_TRUE(s->isSprinting());
    sprintStep(); // the speed index follows in the next input
    EXPECT_EQ(s->getSpeedIndex(), 4);
    EXPECT_FLOAT_EQ(s->state().transitionDuration, 0.25f);
    EXPECT_NEAR(s->getCurrentSpeed(), 3.9f + 2.4f * (kMoveStep / 0.25f), 1e-4f);
    for (int i = 0; i < 6; ++i)
        sprintStep();
    EXPECT_LT(s->getCurrentSpeed(), 6.3f) << "7 steps are less than a quarter second";
    sprintStep();
    EXPECT_FLOAT_EQ(s->getCurrentSpeed(), 6.3f);
    steps(1, forward); // no request: the boost stops
    EXPECT_FALSE(s->isSprinting());
}

TEST_F(SoldierMovementTest, LyingDownTakesHalfASecondAndLiftsTheSoldier)
{
    steps(5, moveRecord({}));
    const float y = soldierObject->getAbsolutePosition().y;
    applyPoseChanges = false;
    step(moveRecord({{37, 1.0f}}));
    EXPECT_EQ(s->getWantedPose(), game::SPLying);
    EXPECT_FLOAT_EQ(s->state().timers[3], 1.0f - kMoveStep) << "T4 runs";
    EXPECT_GT(soldierObject->getAbsolutePosition().y, y + 0.2f) << "lifted by 0.3 as it lies down";
    physics::getResponseGameServices()->applyPoseChange(soldierObject);
    EXPECT_EQ(s->getPose(), game::SPLying);
    EXPECT_EQ(s->getSpeedIndex(), 0);
    EXPECT_FLOAT_EQ(s->state().transitionDuration, 0.5f);
    // A held lie key is one press.
    applyPoseChanges = true;
    steps(40, moveRecord({{37, 1.0f}}));
    EXPECT_EQ(s->getPose(), game::SPLying);
    // Released and pressed again after T4: it gets up.
    step(moveRecord({}));
    step(moveRecord({{37, 1.0f}}));
    EXPECT_EQ(s->getPose(), game::SPStanding);
    EXPECT_GT(s->state().timers[2], 0.0f) << "T3 blocks jumping after getting up";
}

TEST_F(SoldierMovementTest, AJumpCostsEnergyButNeverBelowZeroAndRecoveryWaits)
{
    steps(5, moveRecord({}));
    ASSERT_TRUE(response->isOnGround());
    s->sprintState().setEnergy(0.1f);
    s->handlePlayerInput(nullptr, moveRecord({{9, 1.0f}}), kMoveStep, 0);
    EXPECT_EQ(s->getSprintEnergy(), 0.0f) << "0.1 less the 0.3 of a jump stops at 0";
    EXPECT_FLOAT_EQ(node->getVelocity().y, 6.0f) << "the jump's vertical speed";
    EXPECT_FLOAT_EQ(s->state().timers[0], 1.0f);
    EXPECT_FLOAT_EQ(s->state().jumpTimers[1], 2.0f);
    s->update(kMoveStep, 0);
    EXPECT_GT(s->state().timers[5], 0.0f) << "T6 holds the recovery";
    steps(20, moveRecord({}));
    EXPECT_EQ(s->getSprintEnergy(), 0.0f) << "no recovery while T6 runs";
    steps(30, moveRecord({}));
    EXPECT_GT(s->getSprintEnergy(), 0.0f);
    // No start without energy to spare: the limit is 0.2.
    soldierObject->handleEvent(42, 0, 0);
    step(moveRecord({}));
    EXPECT_FALSE(s->isSprinting());
}

TEST_F(SoldierMovementTest, LyingUnderWaterDrownsIn3Seconds)
{
    soldierObject->setExtension(world::kExtResponse, nullptr);
    soldierObject->setExtension(world::kExtPhysicsNode, nullptr);
    terrain->water = 5.0f;
    s->setWantedPose(game::SPLying);
    s->applyPoseChange();
    s->setWantedPose(game::SPStanding); // wants up, but the pose does not change here
    for (int i = 0; i < 90; ++i) {
        s->handlePlayerInput(nullptr, moveRecord({}), kMoveStep, 0);
        s->update(kMoveStep, 0);
    }
    EXPECT_NEAR(rules.total, 100.0f, 0.01f);
    EXPECT_EQ(rules.calls, 90);
    // Above the water no damage.
    terrain->water = -100.0f;
    s->update(kMoveStep, 0);
    EXPECT_EQ(rules.calls, 90);
}

TEST_F(SoldierMovementTest, ACriticalSoldierOnlyLooksAndHostileInputStaysFinite)
{
    armor.state = 1;
    const Vec3 before = soldierObject->getAbsolutePosition();
    steps(10, moveRecord({{3, 1.0f}, {4, 1.0f}}));
    EXPECT_EQ(s->getSmoothedForward(), 0.0f) << "no movement";
    EXPECT_NE(s->getLookAccumulator(), 0.0f) << "the look still turns";
    EXPECT_NEAR(soldierObject->getAbsolutePosition().x, before.x, 1e-3f);

    armor.state = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    io::PlayerInputFrame hostile;
    for (float& v : hostile.values)
        v = nan;
    hostile.values[3] = inf;
    hostile.values[4] = -inf;
    hostile.values[0] = 1e30f;
    hostile.validMask = ~std::uint64_t(0);
    steps(30, hostile);
    const Vec3 p = soldierObject->getAbsolutePosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(s->getYaw()));
    EXPECT_LE(std::fabs(s->getSmoothedStrafe()), 1.0f) << "an axis is clamped where it scales the speed";
}

} // namespace
