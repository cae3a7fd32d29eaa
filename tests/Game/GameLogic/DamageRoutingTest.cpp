// Blasts and collisions reported to the server's game logic reach the real
// damage rules, the explosion and collision damage, the damage entry and a
// real armor: a blast's damage falls off with distance and lands in the next
// frame, pushes (one way only for a directional blast) and looks back to
// where its shooter saw things; a client's blast only shows itself; a
// collision hurts past the speed limit.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"
#include "../../IO/Console/ContentLines.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/ExplosionDamage.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Game/Common/IProjectile.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/PhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace game::test {
namespace {

using rulestest::RulesObject;
using rulestest::RulesProjectile;
using rulestest::RulesPlayer;
using rulestest::RulesTemplate;

class DamageRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setTick(1000);
        world = std::make_unique<WorldModules>();
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        materials = new MaterialManager();
        g_materialManager = materials;
        vehicleTemplate = new RulesTemplate(50370, 9);
        armorTemplate = new ArmorTemplate();
        armorTemplate->setMaxHitPoints(500.0f);
        armorTemplate->setHitPoints(500.0f);
    }
    void TearDown() override
    {
        rulestest::releaseObjects(objects);
        armorTemplate->release();
        vehicleTemplate->release();
        g_materialManager = nullptr;
        materials->release();
        world.reset();
        core::setTick(0);
    }
    void content(const std::string& lines) { iotest::runContentLines(lines); }
    // Gives the object a real armor of 500 hit points and places it in the
    // world's queries.
    ArmorGLComp* armorAndPlace(world::IObject* o, const math::Vec3& at)
    {
        auto* armor = static_cast<ArmorGLComp*>(
            static_cast<world::IObjectExtension*>(armorTemplate->createRuntimeComponent()));
        o->setExtension(world::kExtArmor, static_cast<world::IArmorComponent*>(armor));
        armor->release();
        armor->attach(o);
        o->updateFlags(world::OFHasCollision | world::OFIsRoot | world::OFIsInGrid, 0);
        o->setAbsolutePosition(at);
        return armor;
    }
    // An enemy vehicle (team 2) with a real armor of 500 hit points, in the
    // world's queries.
    ArmorGLComp* vehicle(const math::Vec3& at)
    {
        auto* o = new RulesObject(RulesObject::Vehicle, 2, vehicleTemplate);
        objects.push_back(o);
        return armorAndPlace(o, at);
    }
    // A moving point node for the object, which keeps it.
    static physics::PointPhysicsNode* pointNode(world::IObject* o)
    {
        auto* node = new physics::PointPhysicsNode();
        node->attach(o);
        o->setExtension(world::kExtPhysicsNode, node);
        node->release();
        return node;
    }
    HitRecord blast(const math::Vec3& at, float radius, float damage)
    {
        HitRecord r;
        r.position = at;
        r.radius = radius;
        r.damage = damage;
        r.attackerTeam = 1;
        r.shooter = &shooter;
        return r;
    }
    void settle()
    {
        // Past the spawn protection; the culler takes the new positions.
        core::advanceTicks(31);
        if (world::g_objectManager)
            world::g_objectManager->processCullerUpdates();
    }

    GameLogicEnvironment g;
    std::unique_ptr<WorldModules> world;
    ServerGameLogic* logic = nullptr;
    MaterialManager* materials = nullptr;
    RulesTemplate* vehicleTemplate = nullptr;
    ArmorTemplate* armorTemplate = nullptr;
    RulesPlayer shooter{1, 1};
    std::vector<RulesObject*> objects;
};

TEST_F(DamageRoutingTest, ABlastFallsOffWithDistanceAndLandsInTheNextFrame)
{
    ASSERT_NE(g_damageModel, nullptr);
    ASSERT_NE(world::g_objectManager, nullptr);
    const math::Vec3 centre(100.0f, 5.0f, 100.0f);
    ArmorGLComp* close = vehicle(math::Vec3(101.0f, 5.0f, 100.0f));
    ArmorGLComp* half = vehicle(math::Vec3(100.0f, 5.0f, 106.0f));
    ArmorGLComp* rim = vehicle(math::Vec3(90.0f, 5.0f, 100.0f));
    settle();
    EXPECT_TRUE(logic->explosionDamage(blast(centre, 10.0f, 100.0f))) << "enemies were hurt";
    EXPECT_EQ(logic->explosions().queuedCount(), 2u) << "nothing for the one at the radius";
    EXPECT_FLOAT_EQ(close->getHitPoints(), 500.0f) << "nothing before the next frame";
    logic->explosions().applyQueuedExplosionDamage();
    EXPECT_FLOAT_EQ(close->getHitPoints(), 400.0f) << "full at 0.1 R";
    EXPECT_FLOAT_EQ(half->getHitPoints(), 450.0f) << "half at 0.6 R";
    EXPECT_FLOAT_EQ(rim->getHitPoints(), 500.0f) << "none at R";
    EXPECT_EQ(shooter.hits.size(), 1u) << "the hit counts for the shooter";

    // Two blasts of one frame queue a record each; both land next frame.
    logic->explosionDamage(blast(math::Vec3(101.0f, 5.0f, 101.0f), 10.0f, 30.0f));
    logic->explosionDamage(blast(math::Vec3(101.0f, 5.0f, 99.0f), 10.0f, 20.0f));
    EXPECT_EQ(logic->explosions().queuedCount(), 4u) << "two each for the two near vehicles";
    logic->explosions().applyQueuedExplosionDamage();
    EXPECT_FLOAT_EQ(close->getHitPoints(), 350.0f);
    logic->explosions().applyQueuedExplosionDamage();
    EXPECT_FLOAT_EQ(close->getHitPoints(), 350.0f) << "each record once";

    // No material: nothing queued.
    HitRecord inert = blast(centre, 10.0f, 100.0f);
    inert.material = -1;
    EXPECT_FALSE(logic->explosionDamage(inert));
    EXPECT_EQ(logic->explosions().queuedCount(), 0u);
}

// A blast pushes a vehicle whose physics node moves away from it, along the
// vehicle's axis that faces it and the line from the blast, by its armor's
// force modifier (1) up to its maximum (10), less the closer to the blast the
// further it is (impulse / distance); a blast without material pushes
// nothing, nor does one out of reach.
TEST_F(DamageRoutingTest, ABlastPushesAMovingVehicleAwayUpToItsArmorsMaximum)
{
    ArmorGLComp* pushed = vehicle(math::Vec3(72.0f, 5.0f, 70.0f));
    physics::PointPhysicsNode* node = pointNode(pushed->getObject());
    settle();
    const struct {
        float force;
        int material;
        float radius;
        float speed;
    } cases[] = {
        {100.0f, 0, 10.0f, 5.0f}, // held at 10, over the 2 m from the blast
        {6.0f, 0, 10.0f, 3.0f},   // 6 at full strength (within 0.2 R), over 2 m
        {100.0f, -1, 10.0f, 0.0f},
        {100.0f, 0, 2.0f, 0.0f},  // the vehicle stands at the radius
    };
    for (const auto& c : cases) {
        node->setVelocity(math::Vec3());
        HitRecord r = blast(math::Vec3(70.0f, 5.0f, 70.0f), c.radius, 0.0f);
        r.force = c.force;
        r.material = c.material;
        logic->explosionDamage(r);
        const math::Vec3 v = node->getVelocity();
        EXPECT_NEAR(v.x, c.speed, 1e-4f) << c.force << " " << c.material << " " << c.radius;
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    }
    logic->explosions().applyQueuedExplosionDamage();
}

// A directional blast (its projectile's detonation has a negative force)
// pushes along the vehicle's axis that faces it alone, half of it through
// the centre; an ordinary one also along the line from the blast.
TEST_F(DamageRoutingTest, ADirectionalBlastPushesAlongTheFacingAxisOnly)
{
    ArmorGLComp* pushed = vehicle(math::Vec3(72.0f, 5.0f, 70.0f));
    physics::PointPhysicsNode* node = pointNode(pushed->getObject());
    auto* shell = new RulesProjectile();
    settle();
    for (float force : {-2.0f, 2.0f}) {
        node->setVelocity(math::Vec3());
        shell->explosionForce = force;
        HitRecord r = blast(math::Vec3(70.0f, 5.0f, 69.0f), 10.0f, 0.0f);
        r.projectile = shell;
        r.force = force;
        logic->explosionDamage(r);
        const math::Vec3 v = node->getVelocity();
        if (force < 0.0f) {
            // 20 x 2, held at the armor's maximum of 10; half through the
            // centre.
            EXPECT_NEAR(v.x, 5.0f, 1e-4f);
            EXPECT_NEAR(v.z, 0.0f, 1e-4f) << "along the vehicle's x axis only";
        } else {
            EXPECT_GT(v.x, 0.0f);
            EXPECT_GT(v.z, 0.1f) << "away from the blast, which lies off the axis";
        }
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    }
    logic->explosions().applyQueuedExplosionDamage();
    shell->destroy(false);
    shell->release();
}

// A shooter who sees the world 0.2 s late: with latency compensation on, his
// shell's blast judges a vehicle where it stood then (2 m away: all the
// damage), not where it stands now (8 m: a quarter).
TEST_F(DamageRoutingTest, AShellsBlastJudgesAVehicleWhereItsShooterSawIt)
{
    class LaggingShooter final : public RulesPlayer, public physics::ILatencyPlayer {
    public:
        LaggingShooter() : RulesPlayer(3, 1) {}
        bool isRemote() override { return true; }
        int getPing() override { return 400; }
        int getClientDelay() override { return 0; }
    } lagging;
    ArmorGLComp* tank = vehicle(math::Vec3(72.0f, 5.0f, 70.0f));
    world::IObject* body = tank->getObject();
    auto* node = new physics::PhysicsNode();
    node->attach(body);
    body->setExtension(world::kExtPhysicsNode, node);
    node->release();
    node->createHistory();
    for (int step = 0; step < 16; ++step)
        node->recordHistory();
    body->setAbsolutePosition(math::Vec3(78.0f, 5.0f, 70.0f));
    settle();
    auto* shell = new RulesProjectile();
    shell->owner = &lagging;
    const bool wasEnabled = physics::LatencyCompensation::getIsEnabled();
    const struct {
        bool compensated;
        float hitPoints;
    } cases[] = {{true, 400.0f}, {false, 475.0f}};
    for (const auto& c : cases) {
        physics::LatencyCompensation::setIsEnabled(c.compensated);
        HitRecord r = blast(math::Vec3(70.0f, 5.0f, 70.0f), 10.0f, 100.0f);
        r.projectile = shell;
        r.shooter = &lagging;
        tank->setHitPoints(500.0f);
        logic->explosionDamage(r);
        logic->explosions().applyQueuedExplosionDamage();
        EXPECT_FLOAT_EQ(tank->getHitPoints(), c.hitPoints) << (c.compensated ? "compensated" : "now");
    }
    physics::LatencyCompensation::setIsEnabled(wasEnabled);
    shell->destroy(false);
    shell->release();
}

// What a client shows of a blast: the windows in reach break and a soldier
// in reach is thrown, but nobody loses hit points; of an EMP blast: the
// effect starts at once and ends 10 s later on what it reaches enough.
TEST_F(DamageRoutingTest, AClientsBlastBreaksWindowsAndThrowsSoldiersWithoutDamage)
{
    content("ObjectTemplate.create DestroyableWindow pane0\nObjectTemplate.geometryPart 0\n"
            "ObjectTemplate.create DestroyableWindowsBundle shop\nObjectTemplate.setNumWindows 1\n"
            "ObjectTemplate.addTemplate pane0");
    world::IObject* shop = world::g_objectManager->createObject(
        world::g_objectTemplateManager->findTemplate("shop"), 0, nullptr);
    armorAndPlace(shop, math::Vec3(40.0f, 5.0f, 43.0f));
    auto* soldier = new RulesObject(RulesObject::Soldier, 2, vehicleTemplate);
    objects.push_back(soldier);
    ArmorGLComp* soldierArmor = armorAndPlace(soldier, math::Vec3(43.0f, 5.0f, 40.0f));
    physics::PointPhysicsNode* node = pointNode(soldier);
    settle();
    ExplosionDamage client(*logic);
    HitRecord r = blast(math::Vec3(40.0f, 5.0f, 40.0f), 10.0f, 100.0f);
    r.force = 100.0f;
    client.applyExplosionEffects(ExplosionDamage::recordOf(r));
    EXPECT_EQ(asWindowsBundle(shop)->getWindowMask() & 1u, 0u);
    const math::Vec3 v = node->getVelocity();
    EXPECT_GT(v.x, 0.0f) << "away from the blast";
    EXPECT_GT(v.y, v.x) << "and upwards";
    EXPECT_EQ(client.queuedCount(), 0u);
    client.applyQueuedExplosionDamage();
    EXPECT_FLOAT_EQ(soldierArmor->getHitPoints(), 500.0f);

    // EMP effects: event 71 now and 72 ten seconds later, where
    // (1 - d / R) x D is above 0.1.
    class EmpWatcher final : public world::Object {
    public:
        EmpWatcher() : world::Object(nullptr) {}
        void handleEvent(int event, int, int) override { events.push_back(event); }
        std::vector<int> events;
    };
    auto* near = new EmpWatcher();
    auto* edge = new EmpWatcher();
    for (auto [watcher, at] : {std::pair{near, math::Vec3(60.0f, 5.0f, 64.0f)},
                               std::pair{edge, math::Vec3(60.0f, 5.0f, 69.99f)}}) {
        watcher->updateFlags(world::OFIsRoot | world::OFIsInGrid | world::OFHasCollision, 0);
        watcher->setAbsolutePosition(at);
    }
    settle();
    client.applyEmpEffects(ExplosionDamage::recordOf(blast(math::Vec3(60.0f, 5.0f, 60.0f), 10.0f, 5.0f)));
    EXPECT_EQ(near->events, std::vector<int>{71}) << "(1 - 0.4) x 5 = 3";
    EXPECT_TRUE(edge->events.empty()) << "(1 - 0.999) x 5 is below 0.1";
    for (int i = 0; i < 19; ++i)
        world::g_objectManager->update(0.5f, 0, 0);
    EXPECT_EQ(near->events, std::vector<int>{71}) << "not before 10 s";
    world::g_objectManager->update(0.5f, 0, 0);
    EXPECT_EQ(near->events, (std::vector<int>{71, 72}));
    for (world::IObject* o : {static_cast<world::IObject*>(near), static_cast<world::IObject*>(edge), shop}) {
        o->setExtension(world::kExtArmor, nullptr);
        o->destroy(true);
    }
}

// The cone of a shell's blast: a soldier counts when he lies ahead of it
// and his body's box comes within the cone's angle; a shell without a cone
// reaches all around; a soldier without the collision the test asks for is
// outside.
TEST_F(DamageRoutingTest, ASoldierCountsInsideTheBlastConeByHisCollisionBox)
{
    class ConeSoldier final : public world::Object {
    public:
        ConeSoldier() : world::Object(nullptr)
        {
            box.min = math::Vec3(-0.25f, -1.0f, -0.25f);
            box.max = math::Vec3(0.25f, 0.7f, 0.25f);
        }
        bool hasCollisionOfType(int type) override { return collides && type == 1; }
        const world::BoundingBox* getPhysicBoundingBox() override { return &box; }
        bool collides = true;
        world::BoundingBox box;
    };
    auto* shell = new RulesProjectile();
    shell->setAbsolutePosition(math::Vec3(0.0f, 5.0f, 0.0f));
    auto* soldier = new ConeSoldier();
    // 30 degrees: 0.577 of the forward distance (4 m ahead: 2.31) beside
    // and above, plus the half width 0.25 and the half height 0.85.
    const struct {
        float angle;
        math::Vec3 at;
        bool collides;
        bool inside;
    } cases[] = {
        {0.0f, {0.0f, 5.0f, -5.0f}, true, true},  {30.0f, {0.0f, 5.0f, 5.0f}, true, true},
        {30.0f, {0.0f, 5.0f, -1.0f}, true, false}, {30.0f, {2.5f, 5.0f, 4.0f}, true, true},
        {30.0f, {3.0f, 5.0f, 4.0f}, true, false},  {30.0f, {0.0f, 8.0f, 4.0f}, true, true},
        {30.0f, {0.0f, 8.3f, 4.0f}, true, false},  {30.0f, {0.0f, 5.0f, 5.0f}, false, false},
    };
    for (const auto& c : cases) {
        shell->coneAngle = c.angle;
        soldier->collides = c.collides;
        soldier->setAbsolutePosition(c.at);
        EXPECT_EQ(ExplosionDamage::isInsideBlastCone(soldier, shell), c.inside)
            << c.angle << " at " << c.at.x << " " << c.at.y << " " << c.at.z << " " << c.collides;
    }
    for (world::IObject* o : {static_cast<world::IObject*>(shell), static_cast<world::IObject*>(soldier)}) {
        o->destroy(false);
        o->release();
    }
}

TEST_F(DamageRoutingTest, AnExplodingArmorGoesThroughTheEntryAndSparesItself)
{
    auto* bomb = new ArmorTemplate();
    bomb->setMaxHitPoints(10.0f);
    bomb->setHitPoints(10.0f);
    bomb->setExplosionDamage(100.0f);
    bomb->setExplosionRadius(10.0f);
    bomb->setExplosionForce(30.0f);
    armorTemplate->release();
    armorTemplate = bomb;
    ArmorGLComp* exploding = vehicle(math::Vec3(50.0f, 5.0f, 50.0f));
    physics::PointPhysicsNode* node = pointNode(exploding->getObject());
    armorTemplate = new ArmorTemplate();
    armorTemplate->setMaxHitPoints(500.0f);
    armorTemplate->setHitPoints(500.0f);
    ArmorGLComp* beside = vehicle(math::Vec3(51.0f, 5.0f, 50.0f));
    bomb->release();
    settle();
    DamageCall kill;
    kill.object = exploding->getObject();
    kill.damage = 20.0f;
    logic->damageObject(kill);
    ASSERT_TRUE(exploding->isWreck());
    const float wreckPoints = exploding->getHitPoints();
    ASSERT_EQ(logic->explosions().queuedCount(), 1u) << "the neighbour only";
    logic->explosions().applyQueuedExplosionDamage();
    EXPECT_FLOAT_EQ(beside->getHitPoints(), 400.0f);
    EXPECT_FLOAT_EQ(exploding->getHitPoints(), wreckPoints) << "its own blast never hurts it";
    const math::Vec3 thrown = node->getVelocity();
    EXPECT_FLOAT_EQ(thrown.y, 10.0f) << "thrown up by its force, held at its maximum; not pushed by its own blast";
    EXPECT_FLOAT_EQ(thrown.x, 0.0f);
}

TEST_F(DamageRoutingTest, ABlastBreaksEveryWindowOfABundleInReach)
{
    content("ObjectTemplate.create DestroyableWindow pane0\nObjectTemplate.geometryPart 0\n"
            "ObjectTemplate.create DestroyableWindow pane1\nObjectTemplate.geometryPart 1\n"
            "ObjectTemplate.create DestroyableWindowsBundle shop\nObjectTemplate.setNumWindows 2\n"
            "ObjectTemplate.addTemplate pane0\nObjectTemplate.addTemplate pane1");
    world::IObjectTemplate* shop = world::g_objectTemplateManager->findTemplate("shop");
    ASSERT_NE(shop, nullptr);
    world::IObject* near = world::g_objectManager->createObject(shop, 0, nullptr);
    world::IObject* far = world::g_objectManager->createObject(shop, 0, nullptr);
    armorAndPlace(near, math::Vec3(30.0f, 5.0f, 33.0f));
    armorAndPlace(far, math::Vec3(30.0f, 5.0f, 50.0f));
    settle();
    HitRecord inert = blast(math::Vec3(30.0f, 5.0f, 30.0f), 10.0f, 100.0f);
    inert.material = -1;
    logic->explosionDamage(inert);
    EXPECT_EQ(asWindowsBundle(near)->getWindowMask(), 0u) << "whatever the material";
    EXPECT_EQ(asWindowsBundle(far)->getWindowMask(), 0xFFFFFFFFu) << "out of reach";
    for (world::IObject* o : {near, far}) {
        o->setExtension(world::kExtArmor, nullptr);
        o->destroy(true);
    }
}

TEST_F(DamageRoutingTest, CollisionsHurtPastTheSpeedLimitThroughTheEntry)
{
    ArmorGLComp* tank = vehicle(math::Vec3(10.0f, 5.0f, 10.0f));
    auto* jeep = new RulesObject(RulesObject::Vehicle, 1, vehicleTemplate);
    objects.push_back(jeep);
    settle();
    CollisionContact contact;
    contact.a = jeep;
    contact.b = tank->getObject();
    contact.normal = math::Vec3(0.0f, 0.0f, -1.0f);
    const struct {
        float speed, hitPoints;
    } cases[] = {{4.0f, 500.0f}, {6.0f, 496.0f}, {14.0f, 396.0f}};
    for (const auto& c : cases) {
        contact.velocity = math::Vec3(0.0f, 0.0f, c.speed);
        logic->collisionDamage(contact);
        EXPECT_FLOAT_EQ(tank->getHitPoints(), c.hitPoints) << "at " << c.speed;
    }
    // Against the world the whole speed counts: 3 x 3.
    CollisionContact ground;
    ground.b = tank->getObject();
    ground.velocity = math::Vec3(0.0f, -3.0f, 0.0f);
    ground.normal = math::Vec3(0.0f, 1.0f, 0.0f);
    logic->collisionDamage(ground);
    EXPECT_FLOAT_EQ(tank->getHitPoints(), 387.0f);
}

TEST_F(DamageRoutingTest, AProjectileHitSendsItsDamageAboveTheSmallestAmount)
{
    ArmorGLComp* tank = vehicle(math::Vec3(20.0f, 5.0f, 20.0f));
    settle();
    auto* shell = new RulesProjectile();
    shell->owner = &shooter;
    HitRecord hit;
    hit.projectile = shell;
    hit.target = tank->getObject();
    hit.shooter = &shooter;
    hit.velocity = math::Vec3(0.0f, 0.0f, 300.0f);
    hit.normal = math::Vec3(0.0f, 0.0f, -1.0f);
    const struct {
        float damage, hitPoints;
    } cases[] = {{0.01f, 500.0f}, {40.0f, 460.0f}};
    for (const auto& c : cases) {
        shell->damage = c.damage;
        logic->projectileHitObject(hit);
        EXPECT_FLOAT_EQ(tank->getHitPoints(), c.hitPoints) << c.damage;
    }
    // The terrain takes nothing, and a projectile never hurts its own tree.
    hit.target = nullptr;
    EXPECT_FALSE(logic->projectileHitTerrain(hit));
    shell->setParent(tank->getObject());
    hit.target = tank->getObject();
    logic->projectileHitObject(hit);
    EXPECT_FLOAT_EQ(tank->getHitPoints(), 460.0f);
    shell->setParent(nullptr);
    shell->destroy(false);
    shell->release();
}

} // namespace
} // namespace game::test
