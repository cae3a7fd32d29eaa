// The per-projectile plain, replenish and resurrect collision: the own
// launcher's hit ignored for the first second, windows handling their own
// hit, the bounce test and what reaches the game rules.

#include "ProjectileTestSupport.h"

#include "Game/Objects/Weapons/ProjectileComponents/CollisionCompRuntime.h"
#include "Scene/Object/NeutralControlObject.h"

namespace projectiletest {
namespace {

// A world object that records the hits it is handed.
class HitRecorder final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    // Keeps only the other object of each hit, in call order, and returns the preset answer. A
    // test can thus tell the object's own answer from the one the rules give.
    bool onHit(world::IObject* other, const math::Vec3&, const math::Vec3&, const math::Vec3&, int, int,
               const world::CollisionHit*, const world::CollisionHit*) override
    {
        hitBy.push_back(other);
        return answer;
    }
    std::vector<world::IObject*> hitBy;
    bool answer = false;
};

class CollisionCompRuntimeTest : public ProjectileFixture {
protected:
    // The base teardown runs first, so the templates still have this test's references while it
    // works. Only then are those references dropped.
    void TearDown() override
    {
        ProjectileFixture::TearDown();
        for (worldtest::TestTemplate* t : objectTemplates)
            t->release();
    }
    // The cast is unchecked, so the id has to be the one that stands for ICollisionComp. A
    // projectile without the component gives null, which hit() would dereference.
    static game::ICollisionComp* collisionOf(world::IObject* projectile)
    {
        return static_cast<game::ICollisionComp*>(
            projectile->getExtension(game::kIdProjCollisionComp, game::kIdProjCollisionComp));
    }
    // Each call makes a template of its own, even for a class number used before, and keeps the
    // pointer so that TearDown can release it. The object itself goes into the fixture's list by
    // handle.
    HitRecorder* object(int templateClass)
    {
        auto* t = new worldtest::TestTemplate("thing" + std::to_string(templateClass), templateClass);
        objectTemplates.push_back(t);
        auto* o = new HitRecorder(t);
        made.emplace_back(o->getHandle());
        return o;
    }
    // Every hit uses the same geometry and materials: a normal of length 3 along -z, own material
    // 2 and hit material 5. Only the object hit and the projectile's chosen material vary, so the
    // tests can trace these constants into what the rules receive.
    bool hit(game::GenericProjectile* projectile, world::IObject* what, int projectileMaterial = 4)
    {
        return collisionOf(projectile)->onCollision(what, math::Vec3(0, 0, 50), math::Vec3(0, 0, -3),
                                                    math::Vec3(), 2, 5, projectileMaterial, nullptr, nullptr);
    }

    std::vector<worldtest::TestTemplate*> objectTemplates;
};

TEST_F(CollisionCompRuntimeTest, TheLaunchersOwnVehicleIsIgnoredForItsFirstSecond)
{
    const struct {
        const char* component;
        // At 30 steps a second, 29 is the last step before the full second is up. Step 30 is the
        // first that counts.
        int ignoredSteps; // the hit at this many steps is still ignored
        const char* kind;
    } cases[] = {
        {"DefaultCollisionComp", 29, "hit"},
        {"ResurrectCollisionComp", 29, "resurrect"},
        {"ReplenishCollisionComp", 29, "heal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        run(std::string("ObjectTemplate.createComponent ") + c.component + "\n");
        HitRecorder* vehicle = object(world::kClassIdPlayerControlTemplate);
        HitRecorder* turret = object(world::kClassIdPlayerControlTemplate);
        // The projectile is told to ignore the vehicle but is tested against the turret, so the
        // check has to recognise a child of the ignored object and not just the object itself.
        vehicle->addChild(turret);
        HitRecorder* other = object(world::kClassIdPlayerControlTemplate);
        game::GenericProjectile* projectile = makeProjectile();
        projectile->setNoCollisionObject(vehicle);
        projectile->launch();
        // The recorder is shared by all three cases, and the previous one left two hits in it.
        // Without the clear the size checks below would fail.
        rules.hits.clear();

        steps(15);
        EXPECT_FALSE(hit(projectile, turret)) << "half a second: a part of the launcher's vehicle";
        EXPECT_TRUE(rules.hits.empty());
        // This hit lands inside the ignored second, which shows that the delay applies to the
        // launcher's vehicle and not to collisions in general.
        EXPECT_TRUE(hit(projectile, other)) << "another vehicle at once";
        ASSERT_EQ(rules.hits.size(), 1u);
        EXPECT_EQ(rules.hits[0].kind, c.kind);
        // Moves from step 15 to step 29, which is 14 more. The single step after the next check
        // then reaches 30.
        steps(c.ignoredSteps - 15);
        EXPECT_FALSE(hit(projectile, turret));
        steps(1);
        EXPECT_TRUE(hit(projectile, turret)) << "a second after the launch";
        ASSERT_EQ(rules.hits.size(), 2u);
        EXPECT_EQ(rules.hits[1].hitObject, turret);
        // Unlinks the pair so that teardown meets two separate objects instead of a parent and its
        // child.
        vehicle->removeChild(turret);
    }
}

TEST_F(CollisionCompRuntimeTest, TheRulesGetTheUnitNormalAndTheChosenMaterial)
{
    run("ObjectTemplate.createComponent DefaultCollisionComp\n");
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    // With the rules answering false, a false result from both hits shows that their answer is
    // passed back unchanged.
    rules.hitAnswer = false;
    EXPECT_FALSE(hit(projectile, nullptr, 4)) << "the rules' answer";
    // A projectile material of -1 means no choice was made, so the component falls back to the
    // material 2 that came with the collision.
    EXPECT_FALSE(hit(projectile, nullptr, -1));
    ASSERT_EQ(rules.hits.size(), 2u);
    EXPECT_EQ(rules.hits[0].projectile, projectile);
    EXPECT_EQ(rules.hits[0].hitObject, nullptr) << "the terrain";
    // hit() passes (0, 0, -3), so -1 here proves that the normal is brought to unit length before
    // the rules see it.
    EXPECT_FLOAT_EQ(rules.hits[0].normal.z, -1.0f);
    EXPECT_EQ(rules.hits[0].material, 4) << "the projectile's choice";
    EXPECT_EQ(rules.hits[1].material, 2) << "its own collision material without a choice";
    EXPECT_EQ(rules.hits[1].hitMaterial, 5);
}

TEST_F(CollisionCompRuntimeTest, AWindowTakesTheHitItselfAndAUavHearsOfIt)
{
    run("ObjectTemplate.createComponent DefaultCollisionComp\n");
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    HitRecorder* window = object(50397);
    HitRecorder* bundle = object(50396);
    HitRecorder* uav = object(40018);
    // Only the window answers true. The bundle keeps the default false, so the two different
    // results below can only come from the objects' own onHit.
    window->answer = true;
    EXPECT_TRUE(hit(projectile, window)) << "the window's own answer";
    EXPECT_FALSE(hit(projectile, bundle));
    EXPECT_TRUE(rules.hits.empty()) << "windows keep the hit from the rules";
    // The UAV's recorder answers false, yet the result is true: its answer is dropped and that of
    // the rules is returned.
    EXPECT_TRUE(hit(projectile, uav));
    EXPECT_EQ(window->hitBy, std::vector<world::IObject*>{projectile});
    EXPECT_EQ(bundle->hitBy, std::vector<world::IObject*>{projectile});
    EXPECT_EQ(uav->hitBy, std::vector<world::IObject*>{projectile});
    EXPECT_EQ(rules.hits.size(), 1u) << "the UAV hit goes on to the rules";
}

TEST_F(CollisionCompRuntimeTest, OnlyABouncingComponentBouncesAndNeverOffWater)
{
    // The materials are a local registered by address, so the pointer is set back to null at the
    // end of the test, before the local goes out of scope.
    WaterMaterials water;
    physics::setResponseMaterials(&water);
    run("ObjectTemplate.createComponent DefaultCollisionComp\nObjectTemplate.collision.bouncing 1\n");
    game::ICollisionComp* bouncing = collisionOf(makeProjectile());
    // The same component bounces off material 3 but not off 7, the water one. The bouncing flag
    // alone is therefore not enough, while isBouncing() reports the flag without looking at a
    // material.
    EXPECT_TRUE(bouncing->shouldBounce(3));
    EXPECT_FALSE(bouncing->shouldBounce(7));
    EXPECT_TRUE(bouncing->isBouncing());
    // The new component is made without the bouncing setting, so even material 3, which bounced
    // before, is now refused.
    run("ObjectTemplate.createComponent ReplenishCollisionComp\n");
    game::ICollisionComp* plain = collisionOf(makeProjectile());
    EXPECT_FALSE(plain->shouldBounce(3));
    EXPECT_FALSE(plain->shouldBounce(7));
    physics::setResponseMaterials(nullptr);
}

} // namespace
} // namespace projectiletest
