// The per-projectile detonation: where the blast point lands, when the
// blast is smothered or becomes an EMP, the proximity fuse's check cadence,
// which victims set a mine off, and the replenish mine's second helping.

#include "ProjectileTestSupport.h"

#include "Core/Vars.h"
#include "Game/Objects/Weapons/ProjectileComponents/DetonationCompRuntime.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/NeutralControlObject.h"
#include "Scene/Object/NeutralPlayer.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <memory>

namespace projectiletest {
namespace {

// A controllable object with a fixed collision box (4 x 2 x 4 around its
// origin) and a point physics node.
class MineVictim final : public worldtest::NeutralControlObject {
public:
    // The box is given relative to the object's origin. A victim placed at x = 2 therefore spans x
    // from 0 to 4, and one at x = 10 spans 8 to 12.
    explicit MineVictim(world::IObjectTemplate* objectTemplate) : NeutralControlObject(objectTemplate)
    {
        box.min = math::Vec3(-2.0f, -1.0f, -2.0f);
        box.max = math::Vec3(2.0f, 1.0f, 2.0f);
    }
    const world::BoundingBox* getPhysicBoundingBox() override { return &box; }
    world::BoundingBox box;
};

// An armor whose damage state the test sets directly. It answers only the armor id, and it is
// reference counted: the test that creates it keeps its own reference and must release it.
class MineArmor final : public core::RefCounted<world::IArmorComponent> {
public:
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    int getDamageState() override { return state; }
    // The tests use 0 for a live carrier and 2 for a destroyed one.
    int state = 0;
};

class DetonationCompRuntimeTest : public ProjectileFixture {
protected:
    // The victims' templates are released last, after the base teardown has done its work.
    void TearDown() override
    {
        ProjectileFixture::TearDown();
        for (worldtest::TestTemplate* t : victimTemplates)
            t->release();
    }

    // Casts in two steps: first to the interface the id stands for, then with a checked cast to
    // the runtime class. The result is null if the projectile holds some other implementation.
    static game::DetonationCompRuntime* detonationOf(world::IObject* projectile)
    {
        return dynamic_cast<game::DetonationCompRuntime*>(static_cast<game::IDetonationComp*>(
            projectile->getExtension(game::kIdProjDetonationComp, game::kIdProjDetonationComp)));
    }

    // A launched projectile of the shell template carrying the component the
    // script made.
    game::GenericProjectile* launched(const std::vector<std::string>& with = {})
    {
        game::GenericProjectile* projectile = makeProjectile(with);
        projectile->launch();
        return projectile;
    }

    // Builds a victim with its own template, box and physics node, moving along x at the given
    // speed. The creating reference to the node is dropped once the node is set as an extension,
    // so the later setVelocity relies on the victim keeping it alive.
    MineVictim* victim(int templateClass, const math::Vec3& at, float speed = 0.0f)
    {
        auto* t = new worldtest::TestTemplate("victim" + std::to_string(templateClass), templateClass);
        victimTemplates.push_back(t);
        auto* v = new MineVictim(t);
        auto* node = new physics::PointPhysicsNode();
        node->attach(v);
        v->setExtension(world::kExtPhysicsNode, node);
        node->release();
        v->setAbsolutePosition(at);
        node->setVelocity(math::Vec3(speed, 0.0f, 0.0f));
        made.emplace_back(v->getHandle());
        return v;
    }

    std::vector<worldtest::TestTemplate*> victimTemplates;
};

TEST_F(DetonationCompRuntimeTest, TheBlastPointLiftsOffTheSurfaceByTheImpactSpeed)
{
    run("ObjectTemplate.createComponent DefaultDetonationComp\nObjectTemplate.detonation.explosionMaterial 3\n");
    // This is a pointer to the live variable, so writing through it changes what the component
    // reads. The default is written back after the loop, because the variable outlives the test.
    float* speedModMax = core::Vars::getFloat("detonation-collface-offset-speedmod-max", 500.0f);
    // The expected lift fits 0.07 + 0.05 x min(speed, limit) / limit, where speed is the part of
    // the velocity going into the surface. At 250 of 500 that is 0.07 + 0.025 = 0.095. The 900
    // case would give 0.16 without the cap, and its normal of length 2 would double the lift if it
    // were not brought to unit length. The sideways 300 adds nothing.
    const struct {
        math::Vec3 velocity;
        math::Vec3 normal;
        float speedModMax;
        math::Vec3 expected;
    } cases[] = {
        {{0.0f, -500.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 500.0f, {0.0f, 0.12f, 0.0f}},
        {{0.0f, -900.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 500.0f, {0.0f, 0.12f, 0.0f}},
        {{0.0f, -250.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 500.0f, {0.0f, 0.095f, 0.0f}},
        {{300.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 500.0f, {0.0f, 0.07f, 0.0f}},
        // A limit at or below 0 drops the speed term; a zero normal moves
        // nothing.
        {{0.0f, -500.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, {0.0f, 0.07f, 0.0f}},
        {{0.0f, -500.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, -3.0f, {0.0f, 0.07f, 0.0f}},
        {{0.0f, -500.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 500.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        *speedModMax = c.speedModMax;
        game::GenericProjectile* projectile = launched();
        // The velocity is set after the launch, so that the launch cannot replace it.
        nodeOf(projectile)->setVelocity(c.velocity);
        rules.blasts.clear();
        // The hit position is the origin, so the recorded blast position is the offset itself and
        // can be compared directly.
        detonationOf(projectile)->detonate(nullptr, 0, math::Vec3(), 0, c.normal, 0);
        ASSERT_EQ(rules.blasts.size(), 1u);
        const math::Vec3 p = rules.blasts[0].position;
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.velocity.y << " " << c.speedModMax;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
        EXPECT_EQ(rules.blasts[0].projectile, projectile);
        EXPECT_EQ(rules.blasts[0].material, 3);
    }
    *speedModMax = 500.0f;
}

TEST_F(DetonationCompRuntimeTest, DepthMaterialAndEmpDecideWhichBlastIfAny)
{
    // Without a depth setting the limit lies somewhere between 1.5 and 2.5, since the first depth
    // smothers nothing and the second does. Raising the limit to 3 lets the blast at 2.5 through.
    // The EMP setting replaces the ordinary blast and does not add to it.
    const struct {
        const char* script;
        float depth;
        // Kept apart from the blast counts because they can differ: without an explosion material
        // the projectile counts as detonated although no blast reaches the rules.
        bool detonated;
        std::size_t blasts;
        std::size_t empBlasts;
    } cases[] = {
        {"ObjectTemplate.detonation.explosionMaterial 3\n", 2.5f, false, 0, 0},
        {"ObjectTemplate.detonation.explosionMaterial 3\n", 1.5f, true, 1, 0},
        {"ObjectTemplate.detonation.explosionMaterial 3\nObjectTemplate.detonation.maxDepthForExplosion 3\n", 2.5f,
         true, 1, 0},
        {"", 0.0f, true, 0, 0},
        {"ObjectTemplate.detonation.explosionMaterial 3\nObjectTemplate.detonation.isEMPWeapon 1\n", 0.0f, true, 0, 1},
    };
    for (const auto& c : cases) {
        run(std::string("ObjectTemplate.createComponent DefaultDetonationComp\n") + c.script);
        game::GenericProjectile* projectile = launched();
        // The depth is put on the physics node directly, so no water has to exist in the test
        // world.
        nodeOf(projectile)->setWaterDepth(c.depth);
        // Both recorders are shared by the cases, so each has to start empty for the counts to
        // belong to one detonation.
        rules.blasts.clear();
        rules.empBlasts.clear();
        game::DetonationCompRuntime* detonation = detonationOf(projectile);
        detonation->detonate(nullptr, 0, math::Vec3(), 0, math::Vec3(0.0f, 1.0f, 0.0f), 0);
        EXPECT_EQ(detonation->getHasDetonated(), c.detonated) << c.script << c.depth;
        EXPECT_EQ(rules.blasts.size(), c.blasts) << c.script << c.depth;
        EXPECT_EQ(rules.empBlasts.size(), c.empBlasts) << c.script;
    }
}

TEST_F(DetonationCompRuntimeTest, AProjectileOnADestroyedCarrierIsSmotheredWhenTheTemplateSaysSo)
{
    run("ObjectTemplate.createComponent DefaultDetonationComp\nObjectTemplate.detonation.explosionMaterial 3\n"
        "ObjectTemplate.detonation.preventDetonationFromDestroyedParent 1\n");
    MineVictim* carrier = victim(world::kClassIdPlayerControlTemplate, math::Vec3());
    auto* armor = new MineArmor();
    armor->state = 2;
    carrier->setExtension(world::kExtArmor, armor);
    game::GenericProjectile* projectile = launched();
    // The projectile has no armor of its own here. The damage state that smothers it is found
    // through the parent.
    carrier->addChild(projectile);
    detonationOf(projectile)->detonate(nullptr, 0, math::Vec3(), 0, math::Vec3(0.0f, 1.0f, 0.0f), 0);
    EXPECT_TRUE(rules.blasts.empty());
    // A smothered attempt must leave the projectile undetonated, since the same one is set off
    // again below.
    EXPECT_FALSE(detonationOf(projectile)->getHasDetonated());
    // The raw pointer is still good here because the test holds its own reference until the
    // release at the end.
    armor->state = 0;
    detonationOf(projectile)->detonate(nullptr, 0, math::Vec3(), 0, math::Vec3(0.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(rules.blasts.size(), 1u) << "a live carrier lets it go off";
    // The projectile is taken off the carrier before teardown, so that neither is destroyed while
    // linked to the other.
    carrier->removeChild(projectile);
    armor->release();
}

// Sets up a seeking rocket with a trigger distance of 5 and two possible targets, one at 6 and one
// at 4. A test sets the fuse off by switching the target from far to near, without moving
// anything.
class ProximityFuseTest : public DetonationCompRuntimeTest {
protected:
    void SetUp() override
    {
        DetonationCompRuntimeTest::SetUp();
        run("ObjectTemplate.createComponent DefaultDetonationComp\nObjectTemplate.detonation.explosionMaterial 3\n"
            "ObjectTemplate.detonation.detonateDistanceToTarget 5\n");
        far = makeProjectile();
        far->setAbsolutePosition(math::Vec3(6.0f, 0.0f, 0.0f));
        near = makeProjectile();
        near->setAbsolutePosition(math::Vec3(4.0f, 0.0f, 0.0f));
        // Only the rocket is launched and given a seek part. The two targets merely supply
        // positions.
        rocket = launched({"seek"});
        // The rocket starts on the far target, so checks made before the switch must pass without
        // a blast.
        parts.seek->target = far;
    }
    // The check frequency is a shared variable, so it is put back even for the test that never
    // changes it.
    void TearDown() override
    {
        *frequency = 0.25f;
        DetonationCompRuntimeTest::TearDown();
    }
    // Counts the steps up to and including the one in which the blast is recorded. It gives 0 if a
    // blast is already there, and limit + 1 if none comes, so a limit of 20 ends at 21 and cannot
    // be mistaken for a real count.
    int stepsUntilBlast(int limit)
    {
        int count = 0;
        while (rules.blasts.empty() && count <= limit) {
            steps(1);
            ++count;
        }
        return count;
    }

    // Points at the live variable, so a test can change the frequency while the rocket is already
    // flying.
    float* frequency = core::Vars::getFloat("weapon-detonationTriggerFreq", 0.25f);
    game::GenericProjectile* far = nullptr;
    game::GenericProjectile* near = nullptr;
    game::GenericProjectile* rocket = nullptr;
};

TEST_F(ProximityFuseTest, ATargetNearerThanTheDistanceSetsItOffAtTheNextQuarterSecondCheck)
{
    // The fuse works only from the component's updates, so a component that asked for none would
    // never check its target.
    ASSERT_TRUE(detonationOf(rocket)->needsUpdate());
    // Twelve updates take in the check at 8, which sees the far target, and stop short of the one
    // at 16. A quarter second is 7.5 updates, which rounds up to 8.
    steps(12);
    EXPECT_TRUE(rules.blasts.empty()) << "a target at 6 is never near enough";
    // Checks come at updates 8, 16, ...: the one after the switch is 4
    // updates away, the detonate message runs in that step.
    parts.seek->target = near;
    EXPECT_EQ(stepsUntilBlast(20), 4);
    ASSERT_EQ(rules.blasts.size(), 1u);
    EXPECT_EQ(rules.mineNotices, std::vector<world::IObject*>{rocket}) << "the AI hears of it";
}

TEST_F(ProximityFuseTest, ASlowerCheckFrequencyTakesEffectFromTheNextCheck)
{
    *frequency = 1.0f;
    // The first check was already due at update 8 when the frequency changed, so it still comes
    // then and finds the far target. The next is a full second later, at update 38, which is 30
    // steps after the switch.
    steps(8);
    parts.seek->target = near;
    EXPECT_EQ(stepsUntilBlast(40), 30) << "the check at update 8 waits a second for the next";
}

TEST_F(DetonationCompRuntimeTest, AMineTakesOnlyItsKindOfVictimInsideItsReach)
{
    // The near victims' boxes reach from x = 0 to 4 and so touch the mine's reach of 3. The far
    // ones begin at x = 8, well outside it.
    MineVictim* soldier = victim(world::kClassIdSoldierTemplate, math::Vec3(2.0f, 0.0f, 0.0f));
    MineVictim* jeep = victim(world::kClassIdPlayerControlTemplate, math::Vec3(2.0f, 0.0f, 0.0f));
    MineVictim* ladder = victim(40006, math::Vec3(2.0f, 0.0f, 0.0f));
    MineVictim* farJeep = victim(world::kClassIdPlayerControlTemplate, math::Vec3(10.0f, 0.0f, 0.0f));
    MineVictim* farSoldier = victim(world::kClassIdSoldierTemplate, math::Vec3(10.0f, 0.0f, 0.0f));
    // Personnel takes soldiers alone and vehicle takes the jeep alone, while the ladder is
    // accepted only by MTYPco. The far jeep fails for every type, but the far soldier passes
    // wherever a soldier is wanted.
    const struct {
        const char* type;
        bool soldier, jeep, ladder, farJeep, farSoldier;
    } cases[] = {
        {"MTYNone", false, false, false, false, false},
        {"MTYPersonnel", true, false, false, false, true},
        {"MTYVehicle", false, true, false, false, false},
        {"MTYPco", true, true, true, false, true},
    };
    for (const auto& c : cases) {
        run(std::string("ObjectTemplate.createComponent DefaultDetonationComp\n"
                        "ObjectTemplate.detonation.triggerRadius 3\nObjectTemplate.detonation.triggerType ") +
            c.type + "\n");
        // A new mine is launched for each type, while the five victims are shared, because asking
        // about a victim does not use it up.
        game::DetonationCompRuntime* mine = detonationOf(launched());
        ASSERT_NE(mine, nullptr);
        // This holds for MTYNone as well: with a trigger radius set the mine keeps updating even
        // though it accepts nobody.
        EXPECT_TRUE(mine->needsUpdate());
        EXPECT_EQ(mine->isValidVictim(soldier), c.soldier) << c.type;
        EXPECT_EQ(mine->isValidVictim(jeep), c.jeep) << c.type;
        EXPECT_EQ(mine->isValidVictim(ladder), c.ladder) << c.type;
        EXPECT_EQ(mine->isValidVictim(farJeep), c.farJeep) << c.type << ": the reach ends 3 from the mine";
        EXPECT_EQ(mine->isValidVictim(farSoldier), c.farSoldier) << c.type << ": soldiers skip the box test";
        EXPECT_FALSE(mine->isValidVictim(nullptr));
    }
}

TEST_F(DetonationCompRuntimeTest, AMineWantsItsVictimsSpeedAndAConeMineLooksAhead)
{
    // The radius of 30 easily covers a victim at 2, so the speed alone decides: 4 is below the
    // minimum of 5 and 6 is above it.
    run("ObjectTemplate.createComponent DefaultDetonationComp\nObjectTemplate.detonation.triggerRadius 30\n"
        "ObjectTemplate.detonation.triggerType MTYVehicle\nObjectTemplate.detonation.triggerVictimMinSpeed 5\n");
    game::DetonationCompRuntime* mine = detonationOf(launched());
    EXPECT_FALSE(mine->isValidVictim(victim(world::kClassIdPlayerControlTemplate, math::Vec3(2, 0, 0), 4.0f)));
    EXPECT_TRUE(mine->isValidVictim(victim(world::kClassIdPlayerControlTemplate, math::Vec3(2, 0, 0), 6.0f)));

    // The mine launched above is not made again. The cone results hold only because it reads these
    // settings from its template at each question and keeps no copy from its launch. The minimum
    // speed goes back to 0 since the cone victims stand still.
    run("ObjectTemplate.detonation.triggerVictimMinSpeed 0\nObjectTemplate.detonation.triggerAngle 10\n");
    // tan(10 degrees) x 20 = 3.53 beyond the half width of 2 and the half
    // height of 1.
    const struct {
        // At 20 ahead the sideways limit is 2 + 3.53 = 5.53, so x = 5 passes while 6 and 8 fail.
        // Upwards it is 1 + 3.53 = 4.53, so y = 4 passes and 5 fails. The mine looks along +z, and
        // a victim at -20 is behind it although it is within the radius.
        math::Vec3 at;
        bool valid;
    } cone[] = {{{0, 0, 20}, true}, {{5, 0, 20}, true}, {{6, 0, 20}, false}, {{0, 4, 20}, true}, {{0, 5, 20}, false},
                {{0, 0, -20}, false}, {{8, 0, 20}, false}};
    for (const auto& c : cone)
        EXPECT_EQ(mine->isValidVictim(victim(world::kClassIdPlayerControlTemplate, c.at)), c.valid)
            << c.at.x << " " << c.at.y << " " << c.at.z;
}

TEST_F(DetonationCompRuntimeTest, AReplenishMineServesItsVictimAndOnceMoreAtItsDetonation)
{
    run("ObjectTemplate.createComponent ReplenishDetonationComp\nObjectTemplate.detonation.triggerRadius 3\n"
        "ObjectTemplate.detonation.triggerType MTYPco\nObjectTemplate.detonation.replenishingStrength 20\n");
    // Both stand at the same spot and have the same class. Armor is the only difference, so it
    // alone explains why one is turned away.
    MineVictim* jeep = victim(world::kClassIdPlayerControlTemplate, math::Vec3(2.0f, 0.0f, 0.0f));
    MineVictim* bare = victim(world::kClassIdPlayerControlTemplate, math::Vec3(2.0f, 0.0f, 0.0f));
    auto* armor = new MineArmor();
    jeep->setExtension(world::kExtArmor, armor);
    // The tick is fixed by hand because the second helping depends on how many ticks have passed
    // since the first.
    core::setTick(40);
    auto* mine = dynamic_cast<game::ReplenishDetonationRuntime*>(detonationOf(launched()));
    ASSERT_NE(mine, nullptr);

    EXPECT_FALSE(mine->isValidVictim(bare)) << "nothing armored to serve";
    // The refused request still reaches the rules and is recorded, but it must not make the jeep
    // the last victim.
    rules.replenishAnswer = false;
    EXPECT_FALSE(mine->isValidVictim(jeep)) << "the rules refused";
    EXPECT_EQ(mine->getLastVictim(), nullptr);
    rules.replenishAnswer = true;
    EXPECT_TRUE(mine->isValidVictim(jeep));
    EXPECT_EQ(mine->getLastVictim(), jeep);
    EXPECT_EQ(mine->getLastReplenishTick(), 40);
    // Two entries: the refused request and the granted one. The unarmored victim was turned away
    // before the rules were asked.
    ASSERT_EQ(rules.replenished.size(), 2u);
    EXPECT_TRUE(rules.replenished[1].heal);
    EXPECT_EQ(rules.replenished[1].armored, jeep);
    EXPECT_FLOAT_EQ(rules.replenished[1].strength, 20.0f);
    // The flag is true for a helping given by the trigger and false for the one given at the
    // detonation.
    EXPECT_TRUE(rules.replenished[1].flag);

    // 44 - 40 = 4 ticks since the helping, which is inside the window. At tick 45 the difference
    // is 5, and the window is closed.
    core::setTick(44);
    mine->detonate(nullptr, 0, math::Vec3(), 44, math::Vec3(0, 1, 0), 0);
    ASSERT_EQ(rules.replenished.size(), 3u) << "a second helping within 5 ticks";
    EXPECT_FALSE(rules.replenished[2].flag);
    core::setTick(45);
    mine->detonate(nullptr, 0, math::Vec3(), 45, math::Vec3(0, 1, 0), 0);
    EXPECT_EQ(rules.replenished.size(), 3u) << "none 5 ticks later";

    // The jeep was accepted a moment ago, so only the server state can be the cause of this
    // refusal.
    rules.server = false;
    EXPECT_FALSE(mine->isValidVictim(jeep)) << "a client serves nobody";
    // The jeep lets go of the armor first, and then the test drops the reference it got by
    // creating it.
    jeep->setExtension(world::kExtArmor, nullptr);
    armor->release();
}

} // namespace
} // namespace projectiletest
