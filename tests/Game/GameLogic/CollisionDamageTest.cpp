// Damage from physical contact through the server's damage entry: speed
// limits, angles, the cubic switch, the world's default material, soldiers'
// limits and the always-harmful material, credit, mass ratios and
// ricochets; the sample mod's running gear on its ground.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/Vars.h"
#include "Game/GameLogic/CollisionDamage.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialCell.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/MaterialSystem/MaterialModule.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Game/GameLogic/ServerGameLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

namespace game::test {
namespace {

using rulestest::RulesArmor;
using rulestest::RulesDamageModel;
using rulestest::RulesObject;
using rulestest::RulesPlayer;

// Each test hands made-up contacts to the collision rules and reads the resulting damage from the
// model's record, not from the armor's hit points. The switches and the material manager are
// global, so a test may change them freely as long as TearDown puts them back.
class CollisionDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        materials = new MaterialManager();
        g_materialManager = materials;
        collisions = std::make_unique<CollisionDamage>(*logic);
    }
    // The objects point at armors the fixture owns, so they are released here, while those members
    // still exist. The global manager pointer is cleared before the manager itself is released.
    void TearDown() override
    {
        rulestest::releaseObjects(objects);
        g_materialManager = nullptr;
        materials->release();
        core::Vars::set("collision-use-cubic-speedmod", "0");
        core::Vars::set("collision-debug-default-terrain", "0");
        core::Vars::set("collision-use-mod-on-soldier", "1");
    }
    RulesObject* object(RulesObject::Kind kind, int team, bool armored = true)
    {
        auto* o = new RulesObject(kind, team);
        objects.push_back(o);
        // The object gets a bare pointer; the armor stays owned by the fixture's list. Without an
        // armor the object is a target that takes no damage.
        if (armored) {
            armors.push_back(std::make_unique<RulesArmor>(100.0f, 100.0f));
            o->setExtension(world::kExtArmor, armors.back().get());
        }
        return o;
    }
    // The first object strikes and the second takes the damage; contacts with the world pass null
    // as the first. The default normal faces a velocity along +z, which makes the contact head on.
    CollisionContact contact(world::IObject* a, world::IObject* b, const math::Vec3& velocity,
                             const math::Vec3& normal = math::Vec3(0.0f, 0.0f, -1.0f))
    {
        CollisionContact c;
        c.a = a;
        c.b = b;
        c.velocity = velocity;
        c.normal = normal;
        return c;
    }
    // The count is checked first, which keeps the indexing in range and makes an empty list mean
    // that no damage was applied at all. Clearing the record lets the next call see only what came
    // after this one.
    void expectApplied(const std::vector<float>& expected, const char* what)
    {
        ASSERT_EQ(model.applied.size(), expected.size()) << what;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(model.applied[i], expected[i], 1e-4f) << what;
        model.applied.clear();
    }

    // Declared first and so destroyed last: the collision rules below are built on the logic this
    // environment creates.
    GameLogicEnvironment g;
    RulesDamageModel model;
    ServerGameLogic* logic = nullptr;
    MaterialManager* materials = nullptr;
    std::unique_ptr<CollisionDamage> collisions;
    std::deque<std::unique_ptr<RulesArmor>> armors;
    std::vector<RulesObject*> objects;
};

TEST_F(CollisionDamageTest, ObjectsTakeTheSquaredSpeedOverTheLimitTimesTheAngle)
{
    RulesObject* jeep = object(RulesObject::Vehicle, 1);
    RulesObject* tank = object(RulesObject::Vehicle, 2);
    collisions->collideObjects(contact(jeep, tank, math::Vec3(0.0f, 0.0f, 4.0f)));
    expectApplied({}, "4.0 or less does nothing");
    collisions->collideObjects(contact(jeep, tank, math::Vec3(0.0f, 0.0f, 6.0f)));
    expectApplied({4.0f}, "head on: (6 - 4)^2");
    // The limit is taken from the whole speed, not from its part along the normal: 6 x 0.5 = 3
    // would be under 4 and do nothing. Here (6 - 4)^2 x 0.5^2 = 1.
    collisions->collideObjects(contact(jeep, tank, math::Vec3(0.0f, 0.0f, 6.0f), math::Vec3(0.0f, 0.8660254f, -0.5f)));
    expectApplied({1.0f}, "at 60 degrees the angle term is 0.5^2");
    core::Vars::set("collision-use-cubic-speedmod", "1");
    collisions->collideObjects(contact(jeep, tank, math::Vec3(0.0f, 0.0f, 6.0f)));
    expectApplied({8.0f}, "cubed");
    core::Vars::set("collision-use-cubic-speedmod", "0");

    // The pair modifier scales it.
    materials->createMaterial("zero", nullptr);
    // Ids follow the order of creation, so this one is 1 and the one before it 0. The cell for (1,
    // 0) then gives 4 x 2.5 = 10.
    materials->createMaterial("steel", nullptr);
    materials->getOrCreateCell(1, 0)->setDamageMod(2.5f);
    CollisionContact steel = contact(jeep, tank, math::Vec3(0.0f, 0.0f, 6.0f));
    steel.materialA = 1;
    collisions->collideObjects(steel);
    expectApplied({10.0f}, "modifier 2.5");
    // No material 77 exists, so the lookup falls back to the pair (0, 0), which has no modifier
    // set, and the plain 4 returns.
    steel.materialA = 77;
    collisions->collideObjects(steel);
    expectApplied({4.0f}, "an unknown material stands for 0");

    // Parts of one tree, unarmored targets and soldiers striking do nothing.
    RulesObject* turret = object(RulesObject::Plain, 2);
    // Attaching gives turret and tank the same root. At speed 20 each of these three contacts is
    // far over the limit, so only the exclusions can keep the record empty.
    turret->attach(tank);
    collisions->collideObjects(contact(turret, tank, math::Vec3(0.0f, 0.0f, 20.0f)));
    collisions->collideObjects(contact(jeep, object(RulesObject::Plain, 0, false), math::Vec3(0.0f, 0.0f, 20.0f)));
    collisions->collideObjects(contact(object(RulesObject::Soldier, 1), tank, math::Vec3(0.0f, 0.0f, 20.0f)));
    expectApplied({}, "same root, no armor, a soldier striking");
}

TEST_F(CollisionDamageTest, TheWorldHurtsSoldiersOnlyPastTheirLimit)
{
    RulesObject* soldier = object(RulesObject::Soldier, 1);
    RulesObject* crate = object(RulesObject::Plain, 0);
    // The vector points up, against the fall, so the drops below meet the ground head on.
    const math::Vec3 down(0.0f, 1.0f, 0.0f);
    collisions->collideWithWorld(contact(nullptr, soldier, math::Vec3(0.0f, -9.0f, 0.0f), down));
    expectApplied({}, "a soldier falling at 9");
    collisions->collideWithWorld(contact(nullptr, soldier, math::Vec3(0.0f, -10.0f, 0.0f), down));
    expectApplied({9.0f}, "(10 - 9.1) x 10");
    // The limit of 4 between objects does not hold against the world: speed 3 still gives 3^2 = 9.
    collisions->collideWithWorld(contact(nullptr, crate, math::Vec3(0.0f, -3.0f, 0.0f), down));
    expectApplied({9.0f}, "an object takes the whole speed squared");

    // The debug switch turns the world's material 0 into 3.
    for (int k = 0; k < 4; ++k)
        materials->createMaterial("m", nullptr);
    // Four materials are needed for id 3 to exist; an unknown id would count as 0 and miss this
    // cell. With it, 9 x 2 = 18.
    materials->getOrCreateCell(3, 0)->setDamageMod(2.0f);
    core::Vars::set("collision-debug-default-terrain", "1");
    collisions->collideWithWorld(contact(nullptr, crate, math::Vec3(0.0f, -3.0f, 0.0f), down));
    expectApplied({18.0f}, "material 3's modifier");
}

TEST_F(CollisionDamageTest, SoldiersAreHurtPastTheImpactLimitOrByTheHarmfulMaterial)
{
    RulesPlayer driver(4, 2);
    RulesObject* jeep = object(RulesObject::Vehicle, 2);
    jeep->seat(&driver);
    RulesObject* soldier = object(RulesObject::Soldier, 1);
    collisions->collideObjects(contact(jeep, soldier, math::Vec3(0.0f, 0.0f, 9.0f)));
    expectApplied({}, "below 10");
    // Soldiers take the excess over the limit times the speed, not the excess squared, which would
    // be 4 here.
    collisions->collideObjects(contact(jeep, soldier, math::Vec3(0.0f, 0.0f, 12.0f)));
    expectApplied({24.0f}, "(12 - 10) x 12");

    for (int k = 0; k < 2; ++k)
        materials->createMaterial("m", nullptr);
    materials->getOrCreateCell(1, 0)->setDamageMod(0.5f);
    CollisionContact soft = contact(jeep, soldier, math::Vec3(0.0f, 0.0f, 12.0f));
    soft.materialA = 1;
    collisions->collideWithSoldier(soft);
    // With the switch off the cell's 0.5 is ignored and the same contact gives the full 24 again.
    core::Vars::set("collision-use-mod-on-soldier", "0");
    collisions->collideWithSoldier(soft);
    expectApplied({12.0f, 24.0f}, "the modifier, then none");
    // Speed 1 is far below the limit of 10, so any damage here comes from the material alone.
    CollisionContact wire = contact(jeep, soldier, math::Vec3(0.0f, 0.0f, 1.0f));
    wire.materialA = CollisionDamage::kAlwaysHarmfulMaterial;
    collisions->collideWithSoldier(wire);
    expectApplied({1.0f}, "666 always hurts with speed term 1");
}

TEST_F(CollisionDamageTest, TheDriverIsCreditedAndMassRatiosAreHeldInRange)
{
    RulesPlayer driver(4, 2);
    RulesObject* jeep = object(RulesObject::Vehicle, 2);
    RulesObject* tank = object(RulesObject::Vehicle, 1);
    // An empty vehicle credits nobody; the same contact names the driver once he is seated.
    EXPECT_EQ(CollisionDamage::findCollisionAttacker(jeep, tank, math::Vec3(0.0f, 0.0f, 5.0f)).player, nullptr);
    jeep->seat(&driver);
    const CollisionAttacker credited = CollisionDamage::findCollisionAttacker(jeep, tank, math::Vec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(credited.player, &driver);
    EXPECT_EQ(credited.team, 2);

    const struct {
        float a, b, ratio;
    } masses[] = {{20000.0f, 1000.0f, 3.0f}, {1000.0f, 20000.0f, 0.3f}, {1000.0f, 500.0f, 2.0f},
                  {1000.0f, 0.0f, 1.0f},     {1000.0f, -5.0f, 1.0f}};
    // The ratio is a over b, held between 0.3 and 3: 20 becomes 3, 0.05 becomes 0.3, and 2 passes
    // unchanged. A zero or negative b gives 1 instead of a division.
    for (const auto& m : masses)
        EXPECT_FLOAT_EQ(CollisionDamage::clampedMassRatio(m.a, m.b), m.ratio) << m.a << "/" << m.b;
    EXPECT_FLOAT_EQ(CollisionDamage::massRatio(jeep, tank), 1.0f) << "without physics";
}

TEST_F(CollisionDamageTest, RicochetsNeedHardMaterialsAndAGlancingAngle)
{
    float strength = 0.0f;
    // The strength is written even when the answer is no: it starts at 0 and comes back as 0.1.
    EXPECT_FALSE(CollisionDamage::isRicochet(math::Vec3(0, 0, 1), math::Vec3(0, 0, -1), 0, 0, strength));
    EXPECT_FLOAT_EQ(strength, 0.1f) << "no hardness";
    // The first material created gets id 0, which both sides of the following calls use.
    Material* hard = materials->createMaterial("hard", nullptr);
    hard->setProjectileCollisionHardness(1.0f);
    EXPECT_FALSE(CollisionDamage::isRicochet(math::Vec3(0, 0, 1), math::Vec3(0, 0, -1), 0, 0, strength));
    EXPECT_FLOAT_EQ(strength, 0.0f) << "head on";
    // A unit vector whose part along the normal is 0.1, so it travels about 84 degrees away from
    // the normal, almost along the surface.
    const math::Vec3 glancing(0.0f, -0.1f, 0.99498744f);
    EXPECT_TRUE(CollisionDamage::isRicochet(glancing, math::Vec3(0, 1, 0), 0, 0, strength));
    EXPECT_GT(strength, 0.9f);
}

// The sample mod's material script run through the console: wheels and tyres
// rolling on the ground at driving speed, bouncing a little on their
// springs, take nothing from it, while a hull and a falling soldier still do.
// (Every touching point of a wheel reports a hit each step; with the ground's
// damage on them a tank wore its armor away on flat ground within seconds.)
TEST_F(CollisionDamageTest, TheSampleModsRunningGearRollsOnItsGroundUnharmed)
{
    runMaterialStartupRegistrations();
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    io::ConsoleObjects* const previous = io::g_consoleObjects;
    // The registry lives only as long as this test, so the previous global one is put back after
    // the script has run.
    io::g_consoleObjects = &registry;
    registry.registerMethods(materialCommandList());
    std::ifstream script(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Common/Material/MaterialManagerSettings.con");
    ASSERT_TRUE(script.good());
    std::string line, output;
    // Reading a line strips its end, which is added again before the console gets it.
    while (std::getline(script, line))
        console.execute(line + "\n", output, false, false, false, false, true);
    registry.unregisterMethods(materialCommandList());
    io::g_consoleObjects = previous;

    constexpr int kGround = 0, kTyre = 6, kRoadWheel = 7;
    // Without these materials the wheels would count as material 0, the ground's own, and the
    // cases below would test the hull three times.
    ASSERT_NE(materials->getMaterialById(kRoadWheel), nullptr);
    ASSERT_NE(materials->getMaterialById(kTyre), nullptr);
    RulesObject* tank = object(RulesObject::Vehicle, 1);
    const math::Vec3 up(0.0f, 1.0f, 0.0f);
    const struct {
        int material;
        float expected;
        const char* what;
    } rolling[] = {
        {kRoadWheel, 0.0f, "a road wheel"},
        {kTyre, 0.0f, "a tyre"},
        // |v| x the bounce: 12.00375 x 0.3.
        {kGround, 3.60112f, "the hull, of the ground's own material"},
    };
    for (const auto& r : rolling) {
        // The velocity is 12 along the ground and 0.3 into it. The hull's value is the speed
        // squared times the angle term taken once, not squared: 144.09 x 0.3 / 12.00375 = 3.60112.
        CollisionContact c = contact(nullptr, tank, math::Vec3(0.0f, -0.3f, 12.0f), up);
        c.materialA = kGround;
        c.materialB = r.material;
        collisions->collideWithWorld(c);
        // An expected 0 becomes an empty list: the running gear must cause no damage call, not one
        // of zero.
        expectApplied(r.expected > 0.0f ? std::vector<float>{r.expected} : std::vector<float>{}, r.what);
    }
    // Both materials keep their default here. The result is (10 - 9.1) x 10 = 9, as without the
    // script, so sparing the wheels has not made the ground harmless to soldiers.
    CollisionContact fall = contact(nullptr, object(RulesObject::Soldier, 1), math::Vec3(0.0f, -10.0f, 0.0f), up);
    collisions->collideWithWorld(fall);
    expectApplied({9.0f}, "a soldier falling at 10 onto the ground");
}

} // namespace
} // namespace game::test
