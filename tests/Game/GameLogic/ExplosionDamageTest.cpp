// Explosion and EMP damage: the falloff, the per-object amount and its
// enemy answer, the double-buffered queue handed to the damage entry the
// next frame, and EMP levels on a real armor.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Game/GameLogic/ExplosionDamage.h"
#include "Game/Objects/MaterialSystem/MaterialCell.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>

namespace game::test {
namespace {

using rulestest::RulesArmor;
using rulestest::RulesDamageModel;
using rulestest::RulesObject;
using rulestest::RulesPlayer;

// Fixture that gives each test a real ServerGameLogic and MaterialManager with its own
// ExplosionDamage, while the victims and the damage model are test doubles. Tests build victims
// with object(), describe a blast with blast(), queue damage through the ExplosionDamage calls,
// flush it, and then read the amounts from model.applied. ExplosionDamage is built against the
// logic, so SetUp makes the logic first and TearDown drops ExplosionDamage first. The global
// material manager is set only between the two.
class ExplosionDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        materials = new MaterialManager();
        g_materialManager = materials;
        explosions = std::make_unique<ExplosionDamage>(*logic);
    }
    void TearDown() override
    {
        // The queue goes before the objects it may have records for, and the global pointer is
        // cleared before the materials are released, so nothing is left pointing at a dead
        // manager.
        explosions.reset();
        rulestest::releaseObjects(objects);
        g_materialManager = nullptr;
        materials->release();
    }
    // Creates an object and enters it in the objects list, which TearDown releases. A null armor
    // leaves the object without an armor extension, which makes it something a blast cannot
    // damage. A test that releases an object itself must take it off the list first.
    RulesObject* object(RulesObject::Kind kind, int team, const math::Vec3& at, world::IArmorComponent* armor)
    {
        auto* o = new RulesObject(kind, team);
        objects.push_back(o);
        o->setPosition(at);
        if (armor)
            o->setExtension(world::kExtArmor, armor);
        return o;
    }
    // Returns a raw pointer that the fixture keeps owning. The armors are destroyed with the
    // fixture's members, after TearDown has released the objects that use them.
    RulesArmor* armor()
    {
        armors.push_back(std::make_unique<RulesArmor>(500.0f, 500.0f));
        return armors.back().get();
    }
    // Sets only radius, damage and team, so position, material and vertical scale keep the
    // record's defaults. The default team of 1 makes victims of team 2 enemies.
    ExplosionRecord blast(float radius, float damage, int team = 1)
    {
        ExplosionRecord r;
        r.radius = radius;
        r.damage = damage;
        r.attackerTeam = team;
        return r;
    }

    GameLogicEnvironment g;
    // Collects what reaches the damage entry: amounts in order of application, and the hit records
    // of blasts and EMP blasts. Its hitAnswer decides whether a hit is reported as having hurt an
    // enemy.
    RulesDamageModel model;
    ServerGameLogic* logic = nullptr;
    MaterialManager* materials = nullptr;
    std::unique_ptr<ExplosionDamage> explosions;
    std::deque<std::unique_ptr<RulesArmor>> armors;
    std::vector<RulesObject*> objects;
};

// With radius 10 the factor stays 1 up to distance 2, then falls over the remaining 8 units, so
// distance 6 gives (10 - 6) / 8 = 0.5. The row with radius 0 demands 0 rather than a division by
// zero.
TEST(ExplosionFalloffTest, FullInsideAFifthThenLinearToNothingAtTheRadius)
{
    const struct {
        float radius, distance, factor;
    } cases[] = {{10.0f, 1.0f, 1.0f}, {10.0f, 6.0f, 0.5f}, {10.0f, 10.0f, 0.0f},
                 {10.0f, 25.0f, 0.0f}, {10.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ExplosionDamage::explosionFalloff(c.radius, c.distance), c.factor)
            << c.radius << " " << c.distance;
    // Height is scaled before the length is taken: 2 x 2 = 4, and a 3-4-5 triangle gives 5.
    EXPECT_FLOAT_EQ(ExplosionDamage::distance(math::Vec3(), math::Vec3(3.0f, 2.0f, 0.0f), 2.0f), 5.0f)
        << "the height difference counts twice";
}

// The return value tells whether an enemy was hit, not whether damage was queued. The friendly
// blast answers false and still queues its record.
TEST_F(ExplosionDamageTest, TwoBlastsInAFrameQueueTwoRecordsAppliedTheNextFrame)
{
    const math::Vec3 at(6.0f, 0.0f, 0.0f);
    RulesObject* tank = object(RulesObject::Vehicle, 2, at, armor());
    EXPECT_TRUE(explosions->applyExplosionToObject(tank, at, at, 10.0f, blast(10.0f, 100.0f), 1.0f))
        << "an enemy";
    EXPECT_FALSE(explosions->applyExplosionToObject(tank, at, at, 10.0f, blast(10.0f, 40.0f, 2), 1.0f))
        << "the tank's own team";
    EXPECT_EQ(explosions->queuedCount(), 2u);
    EXPECT_TRUE(model.applied.empty()) << "nothing before the next frame";
    explosions->applyQueuedExplosionDamage();
    ASSERT_EQ(model.applied.size(), 2u);
    // The records come out in the order they were queued: 100 x 0.5 = 50 from the enemy, then 40 x
    // 0.5 = 20 from the tank's own team.
    EXPECT_FLOAT_EQ(model.applied[0], 50.0f) << "half at 0.6 R";
    EXPECT_FLOAT_EQ(model.applied[1], 20.0f);
    EXPECT_EQ(explosions->queuedCount(), 0u);
    // A second flush with an empty queue must change nothing, which shows that the first one
    // emptied it.
    explosions->applyQueuedExplosionDamage();
    EXPECT_EQ(model.applied.size(), 2u) << "each record once";
}

// The first half checks four reasons for queueing nothing at all; the second half checks records
// that are queued but scaled or dropped later.
TEST_F(ExplosionDamageTest, NothingAtTheRadiusForTheSourceArmorOrBelowTheSmallestAmount)
{
    RulesArmor* own = armor();
    const math::Vec3 at(10.0f, 0.0f, 0.0f);
    RulesObject* tank = object(RulesObject::Vehicle, 2, at, own);
    // Distance 10 with radius 10 is exactly the edge, where the factor is 0. The calls below use
    // radius 20, where the factor is (20 - 10) / 16 = 0.625, so distance no longer explains their
    // refusal.
    EXPECT_FALSE(explosions->applyExplosionToObject(tank, at, at, 10.0f, blast(10.0f, 100.0f), 1.0f));
    ExplosionRecord self = blast(20.0f, 100.0f);
    self.sourceArmor = own;
    EXPECT_FALSE(explosions->applyExplosionToObject(tank, at, at, 20.0f, self, 1.0f));
    // 0.1 x 0.625 = 0.0625 is a positive amount, yet too small to be worth a record.
    EXPECT_FALSE(explosions->applyExplosionToObject(tank, at, at, 20.0f, blast(20.0f, 0.1f), 1.0f));
    EXPECT_FALSE(explosions->applyExplosionToObject(object(RulesObject::Plain, 0, at, nullptr), at, at, 20.0f,
                                                    blast(20.0f, 100.0f), 1.0f));
    EXPECT_EQ(explosions->queuedCount(), 0u);

    // The pair modifier of the blast's and the armor's materials scales it;
    // a victim gone before the next frame is passed over.
    materials->createMaterial("zero", nullptr);
    // The crate stands at the centre of the blast, so the falloff is 1 and the 30 damage becomes
    // 30 x 0.5 = 15, the amount expected at the end.
    materials->getOrCreateCell(0, 0)->setDamageMod(0.5f);
    RulesObject* crate = object(RulesObject::Plain, 0, math::Vec3(), armor());
    EXPECT_FALSE(explosions->applyExplosionToObject(crate, math::Vec3(), math::Vec3(), 10.0f, blast(10.0f, 30.0f),
                                                    1.0f))
        << "an object of no team is no enemy";
    RulesObject* gone = object(RulesObject::Plain, 0, math::Vec3(), armor());
    explosions->applyExplosionToObject(gone, math::Vec3(), math::Vec3(), 10.0f, blast(10.0f, 30.0f), 1.0f);
    // Takes the object off the fixture's list, since the test releases it here and TearDown would
    // otherwise release it again. Its record is already queued, so the flush has to notice that
    // the victim is gone.
    objects.pop_back();
    gone->destroy(false);
    gone->release();
    explosions->applyQueuedExplosionDamage();
    ASSERT_EQ(model.applied.size(), 1u);
    EXPECT_FLOAT_EQ(model.applied[0], 15.0f);
}

// Answers every sphere query with the objects the test put near (as the
// filter takes them) and counts the lines traced, all of them clear.
class BlastObjects final : public world::ObjectManager {
public:
    // Ignores position and radius on purpose, so objects outside the blast are handed over too and
    // the code under test has to reject them by distance itself.
    void querySphere(const math::Vec3&, float, world::ObjectList& list, world::ObjectFilter* filter, bool) override
    {
        list.clear();
        for (world::IObject* o : near)
            if (!filter || filter->test(o))
                list.push_back(o);
    }
    // Returning false with a null object means nothing stands in the way, so a soldier counts as
    // uncovered and takes the full falloff damage.
    bool rayCast(world::IObject** object, math::Vec3*, math::Vec3*, int*, const math::Vec3&, const math::Vec3&,
                 world::ObjectFilter*, bool, int, bool, int, bool) override
    {
        ++lines;
        if (object)
            *object = nullptr;
        return false;
    }
    std::vector<world::IObject*> near;
    int lines = 0;
};

// A soldier's exposure lines are traced only where their answer can count:
// within the radius of a blast with material. The damage of each case is
// that of an uncovered soldier, or none.
TEST_F(ExplosionDamageTest, ExposureLinesAreTracedOnlyForSoldiersTheBlastCanReach)
{
    world::IObjectManager* saved = world::g_objectManager;
    auto* stand = new BlastObjects();
    world::g_objectManager = stand;
    struct Case {
        const char* name;
        math::Vec3 at;
        float verticalScale;
        int material;
        bool traced;
        float damage;
    } cases[] = {
        {"inside", math::Vec3(6.0f, 0.0f, 0.0f), 1.0f, 0, true, 50.0f},
        {"at the radius", math::Vec3(10.0f, 0.0f, 0.0f), 1.0f, 0, false, 0.0f},
        {"beyond it", math::Vec3(10.5f, 0.0f, 0.0f), 1.0f, 0, false, 0.0f},
        {"above, inside by the vertical scale", math::Vec3(0.0f, 12.0f, 0.0f), 0.5f, 0, true, 50.0f},
        {"above, beyond by the vertical scale", math::Vec3(0.0f, 12.0f, 0.0f), 1.0f, 0, false, 0.0f},
        {"no material", math::Vec3(2.0f, 0.0f, 0.0f), 1.0f, -1, false, 0.0f},
    };
    for (const Case& c : cases) {
        RulesObject* soldier = object(RulesObject::Soldier, 2, c.at, armor());
        soldier->setAbsolutePosition(c.at);
        soldier->updateFlags(world::OFHasCollision, 0);
        // Only the current soldier is offered to the query. Those of earlier cases stay alive in
        // the objects list until the end, but no blast finds them.
        stand->near = {soldier};
        stand->lines = 0;
        model.applied.clear();
        ExplosionRecord r = blast(10.0f, 100.0f);
        r.material = c.material;
        r.verticalScale = c.verticalScale;
        explosions->applyExplosion(r);
        explosions->applyQueuedExplosionDamage();
        // Only whether lines were traced matters here, so the number of lines per soldier can
        // change without breaking the test.
        EXPECT_EQ(stand->lines > 0, c.traced) << c.name;
        if (c.damage > 0.0f) {
            ASSERT_EQ(model.applied.size(), 1u) << c.name;
            EXPECT_FLOAT_EQ(model.applied[0], c.damage) << c.name;
        } else {
            // No damage means that no record reaches the model, not that a record of 0 does.
            EXPECT_TRUE(model.applied.empty()) << c.name;
        }
    }
    stand->near.clear();
    rulestest::releaseObjects(objects);
    world::g_objectManager = saved;
    stand->shutdown();
    stand->release();
}

// Uses real armor components made from templates, because the EMP level is kept by the armor. The
// jeep is within the radius; the truck is at 50, five times the radius, and can be reached only
// through its template's ignore-radius setting.
TEST_F(ExplosionDamageTest, EmpRaisesTheLevelWithinTheRadiusOrEverywhereWhenTheArmorIgnoresIt)
{
    auto* plain = new ArmorTemplate();
    plain->setTakesEmpDamage(true);
    auto* farReaching = new ArmorTemplate();
    farReaching->setEmpDamageIgnoreRadius(true);
    farReaching->setEmpDamageIgnoreRadiusModifier(0.5f);
    // The casts are unchecked and hold only because an armor template creates an ArmorGLComp.
    const auto runtime = [](ArmorTemplate* t) {
        return static_cast<ArmorGLComp*>(static_cast<world::IObjectExtension*>(t->createRuntimeComponent()));
    };
    ArmorGLComp* near = runtime(plain);
    ArmorGLComp* far = runtime(farReaching);
    const math::Vec3 jeepAt(5.0f, 0.0f, 0.0f), truckAt(50.0f, 0.0f, 0.0f);
    RulesObject* jeep = object(RulesObject::Vehicle, 2, jeepAt, near);
    RulesObject* truck = object(RulesObject::Vehicle, 2, truckAt, far);
    RulesObject* grenade = object(RulesObject::Vehicle, 1, math::Vec3(), nullptr);
    RulesPlayer thrower(7, 1);
    rulestest::CapturingScriptHost scripts;
    IPythonHost* previous = g_pythonHost;
    g_pythonHost = &scripts;
    ExplosionRecord emp = blast(10.0f, 250.0f);
    emp.attacker = &thrower;
    emp.source = grenade;
    EXPECT_TRUE(explosions->applyEmpToObject(jeep, jeepAt, 10.0f, emp));
    EXPECT_EQ(near->getEmpLevel(), 2) << "(1 - 5/10) x 250 = 125 is two steps of 120";
    EXPECT_TRUE(explosions->applyEmpToObject(truck, truckAt, 10.0f, emp));
    EXPECT_EQ(far->getEmpLevel(), 2) << "0.5 x 250 at any distance";
    // The host is a local of this test, so the global is restored before it goes out of scope. The
    // captured events stay readable afterwards.
    g_pythonHost = previous;
    // The scripts hear of each risen level: attacker, affected object,
    // pulse source, new level.
    const std::vector<ScriptArguments> pulses = scripts.of(ExplosionDamage::kScriptEventEmp);
    ASSERT_EQ(pulses.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(pulses[i].size(), 4u);
        EXPECT_EQ(pulses[i][0].getPlayerIndex(), 7);
        EXPECT_EQ(pulses[i][1].getObject(), i == 0 ? jeep : truck);
        EXPECT_EQ(pulses[i][2].getObject(), grenade);
        EXPECT_EQ(pulses[i][3].asInt(), 2);
    }
    // The same pulse that raised the jeep's level is refused once the jeep's own armor is named as
    // its source.
    ExplosionRecord own = emp;
    own.sourceArmor = near;
    EXPECT_FALSE(explosions->applyEmpToObject(jeep, jeepAt, 10.0f, own));
    near->release();
    far->release();
    plain->release();
    farReaching->release();
}

// Hears what reaches it.
class ExplosionTrigger final : public ITriggerObject {
public:
    int getEvents() override { return events; }
    bool isInRange(const math::Vec3&) override { return true; }
    void onEvent(int kind, world::IObject* source) override { heard.emplace_back(kind, source); }
    void test() override {}
    bool hasObjectsNear() override { return false; }
    void prepare() override {}
    bool isReady() override { return true; }
    int events = TEKExplosion;
    std::vector<std::pair<int, world::IObject*>> heard;
};

TEST_F(ExplosionDamageTest, ABlastTellsTheTriggersListeningForExplosionsUnlessItHasNoMaterial)
{
    ASSERT_NE(g_triggerManager, nullptr);
    ExplosionTrigger listening;
    ExplosionTrigger deaf;
    deaf.events = TEKWeaponFired;
    g_triggerManager->addTrigger(&listening);
    g_triggerManager->addTrigger(&deaf);
    RulesObject* shell = object(RulesObject::Plain, 0, math::Vec3(), nullptr);
    ExplosionRecord r = blast(10.0f, 100.0f);
    r.source = shell;
    explosions->applyExplosion(r);
    // The same record is sent again with only the material changed, so the single event heard
    // below must come from the first blast.
    r.material = -1;
    explosions->applyExplosion(r);
    // The triggers live on the stack and a failing ASSERT leaves the function at once, so they are
    // unregistered before the first one.
    g_triggerManager->removeTrigger(&listening);
    g_triggerManager->removeTrigger(&deaf);
    ASSERT_EQ(listening.heard.size(), 1u);
    EXPECT_EQ(listening.heard[0].first, TEKExplosion);
    EXPECT_EQ(listening.heard[0].second, shell);
    EXPECT_TRUE(deaf.heard.empty());
}

// A shell's blast and EMP blast reach the damage model through the server
// game logic's entries, which count a hit that hurt an enemy for the
// shooter under the launcher's template id; a blast with a value that is
// not a finite number is dropped.
TEST_F(ExplosionDamageTest, AShellsBlastsGoThroughTheEntriesWhichCountTheShootersHits)
{
    RulesPlayer shooter(1, 1);
    auto* launcherTemplate = new rulestest::RulesTemplate(50370, 9);
    // The launcher has its own list so that it can be released before the template it was built
    // from.
    std::vector<RulesObject*> launchers{new RulesObject(RulesObject::Vehicle, 1, launcherTemplate)};
    RulesObject* launcher = launchers[0];
    RulesObject* shell = object(RulesObject::Plain, 0, math::Vec3(), nullptr);
    ProjectileExplosion e;
    e.radius = 10.0f;
    e.material = 2;
    e.damage = 100.0f;
    e.force = 150.0f;
    e.projectile = shell;
    e.owningPlayer = &shooter;
    e.launcher = launcher;
    e.team = 1;
    ASSERT_NE(getProjectileRules(), nullptr) << "the server game logic answers";
    projectileRules().explode(e);
    projectileRules().explodeEMP(e);
    // Each broken record differs from the good one in a single field, and each entry gets one of
    // them: a NaN position for the blast, an infinite yMod for the EMP blast.
    ProjectileExplosion broken = e;
    broken.position.x = std::numeric_limits<float>::quiet_NaN();
    projectileRules().explode(broken);
    broken = e;
    broken.yMod = std::numeric_limits<float>::infinity();
    projectileRules().explodeEMP(broken);
    ASSERT_EQ(model.blasts.size(), 1u) << "the finite blast only";
    ASSERT_EQ(model.empBlasts.size(), 1u);
    for (const HitRecord& hit : {model.blasts[0], model.empBlasts[0]}) {
        EXPECT_EQ(hit.projectile, shell);
        EXPECT_EQ(hit.shooter, &shooter);
        EXPECT_EQ(hit.launcherId, 9);
        EXPECT_EQ(hit.attackerTeam, 1);
        EXPECT_FLOAT_EQ(hit.force, 150.0f);
    }
    EXPECT_EQ(shooter.hits, (std::vector<int>{9, 9})) << "each blast that hurt an enemy counts";
    // The model now answers that nobody was hurt, so the blast still goes through but the
    // shooter's count stays at 2.
    model.hitAnswer = false;
    projectileRules().explode(e);
    EXPECT_EQ(shooter.hits.size(), 2u) << "nor one that hurt nobody";
    rulestest::releaseObjects(launchers);
    launcherTemplate->release();
}

} // namespace
} // namespace game::test
