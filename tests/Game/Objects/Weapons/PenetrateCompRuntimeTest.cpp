// The per-projectile penetration against real collision geometry and the
// material manager: what is never passed through (terrain, materials that
// refuse, templates that refuse solids or liquids), the damage lost by the
// thickness the ray through the object finds (with the material's least
// and greatest loss), one-sided surfaces, the refusal below a tenth of the
// base damage, the lean drawn from the tick, and the exit effect.

#include "ProjectileTestSupport.h"

#include "CollisionWorld.h"
#include "Scene/Object/WorldTestObjects.h"

#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Weapons/ProjectileComponents/PenetrateCompRuntime.h"

#include <cmath>
#include <memory>

namespace projectiletest {
namespace {

// Material ids of the fixture.
constexpr int kWood = 10;      // 40 a unit, at least 5, at most 60
constexpr int kSheet = 11;     // one-sided, 7 a pass
constexpr int kArmor = 12;     // never passed through
constexpr int kWater = 13;     // a liquid
constexpr int kSpread = 14;    // as wood, leaning by 0.5
constexpr int kForced = 15;    // as wood, passed through whatever the template says

// Puts a material manager with known losses in the global's place for each test, and builds the
// walls and projectiles that tryPenetrate is run on. The contact's material is passed in by hand,
// apart from the wall's own faces, which are wood.
class PenetrateCompRuntimeTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        // With a base damage of 100, each loss reads directly as the damage missing afterwards,
        // and the tenth that must remain is 10.
        run("ObjectTemplate.damage 100\nObjectTemplate.createComponent DefaultPenetrateComp\n");
        materials = new game::MaterialManager();
        savedMaterials = game::g_materialManager;
        game::g_materialManager = materials;
        // Each id starts with the numbers of wood, so the lines after the loop state only where a
        // material differs.
        for (int id : {0, kWood, kSheet, kArmor, kWater, kSpread, kForced}) {
            materials->setActiveMaterial(static_cast<unsigned>(id));
            game::Material* m = materials->getActiveMaterial();
            m->setDamageLoss(40.0f);
            m->setMinDamageLoss(5.0f);
            m->setMaxDamageLoss(60.0f);
            m->setPenetrationDeviation(0.0f);
        }
        materials->getMaterialPtr(kSheet)->setIsOneSided(true);
        // A least loss of its own tells the sheet apart: 93 damage left can come neither from the
        // common least loss (95) nor from the thickness of a 0.5 wall (80).
        materials->getMaterialPtr(kSheet)->setMinDamageLoss(7.0f);
        materials->getMaterialPtr(kArmor)->setDamageLoss(-1.0f);
        materials->getMaterialPtr(kWater)->setHasWaterPhysics(true);
        materials->getMaterialPtr(kSpread)->setPenetrationDeviation(0.5f);
        materials->getMaterialPtr(kForced)->setOverrideNeverPenetrate(true);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the test's materials are still the global ones. The
        // old pointer goes back before the release, so the global is not left pointing at a
        // released manager.
        ProjectileFixture::TearDown();
        game::g_materialManager = savedMaterials;
        materials->release();
        for (worldtest::TestTemplate* t : wallTemplates)
            t->release();
    }

    // A wall across the z axis at the origin, 4 x 4 and the thickness deep,
    // with real collision geometry at levels 0 and 1.
    world::IObject* wall(float thickness)
    {
        // The box takes half extents, so a thickness of 0.5 spans z from -0.25 to 0.25. The faces
        // are wood, whatever material a test passes for the contact.
        geometries.push_back(physicsscene::makeBoxMesh("wall", math::Vec3(2.0f, 2.0f, thickness * 0.5f), kWood));
        auto* t = new worldtest::TestTemplate("wall");
        wallTemplates.push_back(t);
        world::IObject* o = new worldtest::CountingObject(t);
        auto* collision = new physics::CollisionMesh(geometries.back().at(0).get(), nullptr);
        o->setExtension(world::kExtCollision, collision);
        collision->release();
        made.emplace_back(o->getHandle());
        return o;
    }
    // A projectile heading along +z at 400 units/s that has just crossed
    // the near face of a wall of the thickness: the contact offset leads
    // back to that face.
    game::GenericProjectile* bullet(float thickness)
    {
        // The start is 0.1 past the near face, matching the offset of -0.1 in pass(). For a
        // thickness of 0.5 that is z = -0.15, and the offset leads back to -0.25.
        game::GenericProjectile* projectile = makeProjectile();
        projectile->setAbsolutePosition(math::Vec3(0.0f, 0.0f, -thickness * 0.5f + 0.1f));
        projectile->launch();
        // Set after launch, so that the flight has this velocity whatever launch gave it.
        nodeOf(projectile)->setVelocity(math::Vec3(0.0f, 0.0f, 400.0f));
        return projectile;
    }
    bool pass(game::GenericProjectile* projectile, world::IObject* hit, int material, float factor = 1.0f)
    {
        // The factor scales the base damage before the loss is taken: 0.16 leaves 16 to start
        // from.
        return projectile->tryPenetrate(hit, math::Vec3(0.0f, 0.0f, -0.1f), 4, material, factor);
    }
    // A refused projectile may already be gone, so alive is asked first and isEnded is reached
    // only while the object exists.
    bool ended(game::GenericProjectile* projectile) { return !alive(projectile) || projectile->isEnded(); }

    game::MaterialManager* materials = nullptr;
    game::MaterialManager* savedMaterials = nullptr;
    // The collision mesh is handed a raw pointer, so the geometry is kept here; the vector is
    // destroyed with the fixture, after TearDown.
    std::vector<physics::CollisionGeometries> geometries;
    // One reference per template made with new, given back at the end of TearDown.
    std::vector<worldtest::TestTemplate*> wallTemplates;
};

TEST_F(PenetrateCompRuntimeTest, TheThicknessCrossedCostsDamageWithinTheMaterialsLeastAndGreatestLoss)
{
    // The exit lies 0.01 beyond the far face: a 0.5 wall ends at 0.25, giving 0.26. The one-sided
    // sheet counts from the near face instead, -0.25 + 0.05 = -0.2, although the wall has the same
    // depth.
    const struct {
        float thickness;
        int material;
        float damage; // left after the pass
        float exitZ;
    } cases[] = {
        {0.5f, kWood, 80.0f, 0.26f},   // 0.5 x 40
        {0.1f, kWood, 95.0f, 0.06f},   // 4, raised to the least loss 5
        {2.0f, kWood, 40.0f, 1.01f},   // 80, cut to the greatest loss 60
        {0.5f, kSheet, 93.0f, -0.2f},  // one-sided: the least loss, 0.05 past the face
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thickness);
        // Effects pile up in the shared rules, and the count of one below holds only if each case
        // starts empty.
        rules.effects.clear();
        game::GenericProjectile* projectile = bullet(c.thickness);
        ASSERT_TRUE(pass(projectile, wall(c.thickness), c.material));
        EXPECT_NEAR(projectile->getCurrentDamage(), c.damage, 1e-3f);
        EXPECT_NEAR(projectile->getStartPosition().z, c.exitZ, 1e-4f) << "the fall-off starts at the exit";
        EXPECT_FALSE(projectile->isEnded());
        EXPECT_NEAR(nodeOf(projectile)->getVelocity().z, 400.0f, 1e-3f) << "the speed is kept";
        if (c.material == kSheet) {
            EXPECT_TRUE(rules.effects.empty()) << "no far side was crossed";
            continue;
        }
        ASSERT_EQ(rules.effects.size(), 1u) << "the exit effect";
        EXPECT_EQ(rules.effects[0].kind, 2);
        EXPECT_EQ(rules.effects[0].material, kWood) << "the far side's own material";
        EXPECT_NEAR(rules.effects[0].position.z, c.exitZ, 1e-4f);
        // The normal points out of the far face, along the flight, while the direction of the
        // effect points back against it.
        EXPECT_NEAR(rules.effects[0].normal.z, 1.0f, 1e-5f);
        EXPECT_NEAR(rules.effects[0].direction.z, -1.0f, 1e-5f);
    }
}

TEST_F(PenetrateCompRuntimeTest, WhatIsNeverPassedThroughDetonatesTheProjectile)
{
    // The object flag chooses between a wall and a null hit object, which is how terrain and water
    // reach tryPenetrate.
    const struct {
        const char* name;
        const char* script;
        bool object;
        int material;
        bool passes;
    } cases[] = {
        {"terrain of a solid material", "", false, kWood, false},
        {"water with liquids allowed", "", false, kWater, true},
        {"water with liquids refused", "ObjectTemplate.penetrate.allowLiquidPenetration 0\n", false, kWater, false},
        {"a material of loss -1", "", true, kArmor, false},
        {"solids refused", "ObjectTemplate.penetrate.allowSolidPenetration 0\n", true, kWood, false},
        {"solids refused, material forced", "ObjectTemplate.penetrate.allowSolidPenetration 0\n", true, kForced,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one template, so both switches are turned on again first; the case's own
        // line runs last and wins.
        run(std::string("ObjectTemplate.penetrate.allowSolidPenetration 1\n"
                        "ObjectTemplate.penetrate.allowLiquidPenetration 1\n") +
            c.script);
        game::GenericProjectile* projectile = bullet(0.5f);
        const math::Mat4 before = projectile->getAbsoluteTransformation();
        EXPECT_EQ(pass(projectile, c.object ? wall(0.5f) : nullptr, c.material), c.passes);
        EXPECT_EQ(ended(projectile), !c.passes);
        if (c.material == kWater && c.passes) {
            // Water was given the same loss of 40 as wood, so the full 100 shows that the loss is
            // not applied to a liquid.
            EXPECT_FLOAT_EQ(projectile->getCurrentDamage(), 100.0f) << "a liquid costs nothing";
            EXPECT_EQ(projectile->getAbsoluteTransformation().getRow(2).z, before.getRow(2).z);
        }
    }
}

TEST_F(PenetrateCompRuntimeTest, ATenthOfTheBaseDamageIsTheLeastThatPassesBeforeAndAfterTheLoss)
{
    // A thickness of 0.1 costs the least loss of 5 and one of 2.0 the greatest loss of 60. The
    // limit is inclusive: exactly 10 left still passes, 9 does not.
    const struct {
        float factor;
        float thickness;
        bool passes;
    } cases[] = {
        {0.09f, 0.1f, false}, // under a tenth before any loss
        {0.16f, 0.1f, true},  // 16 - 5 = 11
        {0.14f, 0.1f, false}, // 14 - 5 = 9
        {0.7f, 2.0f, true},   // 70 - 60 = 10
        {0.69f, 2.0f, false}, // 69 - 60 = 9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        game::GenericProjectile* projectile = bullet(c.thickness);
        EXPECT_EQ(pass(projectile, wall(c.thickness), kWood, c.factor), c.passes);
        EXPECT_EQ(ended(projectile), !c.passes);
    }
}

TEST_F(PenetrateCompRuntimeTest, PassesOfOneTickLeanAlikeAndKeepTheirSpeed)
{
    // The lean depends on the tick, so the tick is fixed for the first two passes and moved by one
    // for the third.
    core::setTick(40);
    game::GenericProjectile* first = bullet(0.5f);
    game::GenericProjectile* second = bullet(0.5f);
    ASSERT_TRUE(pass(first, wall(0.5f), kSpread));
    ASSERT_TRUE(pass(second, wall(0.5f), kSpread));
    core::setTick(41);
    game::GenericProjectile* later = bullet(0.5f);
    ASSERT_TRUE(pass(later, wall(0.5f), kSpread));

    // Row 2 is the forward axis, which the velocity must still follow after the lean.
    const math::Vec3 a = first->getAbsoluteTransformation().getRow(2);
    const math::Vec3 b = second->getAbsoluteTransformation().getRow(2);
    const math::Vec3 c = later->getAbsoluteTransformation().getRow(2);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_GT((a - c).length(), 1e-4f) << "another tick leans otherwise";
    for (game::GenericProjectile* p : {first, later}) {
        const math::Vec3 f = p->getAbsoluteTransformation().getRow(2);
        EXPECT_NEAR(f.length(), 1.0f, 1e-5f);
        // Half of 0.5 is 0.25 each way; leaning that far on two axes at once comes to about 0.35,
        // which stays inside 0.4.
        EXPECT_GT(f.z, std::cos(0.4f)) << "within the lean of half the deviation each way";
        EXPECT_NEAR(nodeOf(p)->getVelocity().length(), 400.0f, 1e-2f);
        EXPECT_NEAR(math::Vec3::dot(math::normalised(nodeOf(p)->getVelocity()), f), 1.0f, 1e-5f);
    }
}

TEST_F(PenetrateCompRuntimeTest, AnObjectWithoutGeometryAtTheProjectilesLevelIsNotPassedThrough)
{
    game::GenericProjectile* projectile = bullet(0.5f);
    // The walls have geometry at levels 0 and 1 only, so at level 4 the ray has nothing to measure
    // a thickness on and the pass is refused.
    nodeOf(projectile)->setOtherCollisionLod(4);
    EXPECT_FALSE(pass(projectile, wall(0.5f), kWood));
    EXPECT_TRUE(ended(projectile));

    game::GenericProjectile* plain = bullet(0.5f);
    auto* t = new worldtest::TestTemplate("bare");
    wallTemplates.push_back(t);
    // Unlike wall(), no collision extension is set here, so tryPenetrate has to cope with an
    // object that offers none.
    world::IObject* bare = new worldtest::CountingObject(t);
    made.emplace_back(bare->getHandle());
    EXPECT_FALSE(pass(plain, bare, kWood)) << "no collision geometry at all";
}

} // namespace
} // namespace projectiletest
