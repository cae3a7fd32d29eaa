// The spawn-object weapon (a parachute pack) with a real soldier falling in
// a small physics world: it is offered only while the soldier falls fast
// enough with room below him above both the ground and the water, and the
// space test of the spawned object's collision mesh against the objects
// around it.

#include "FireArmTestSupport.h"

#include "../Game/SoldierWorld.h"
#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"
#include "Physics/ICollisionManager.h"
#include "Physics/MeshPlacementTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A player who controls the soldier he owns.
class FallingPlayer final : public firearmtest::FireArmPlayer {
public:
    using FireArmPlayer::FireArmPlayer;
    world::IObject* getVehicle() override { return soldier; }
    world::IObject* getDefaultVehicle() override { return soldier; }
    world::IObject* soldier = nullptr;
};

class SpawnObjectFallTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        world = std::make_unique<soldierworld::SoldierWorld>();
        run("ObjectTemplate.create Soldier jumper\n"
            "ObjectTemplate.create GenericProjectile chute\n"
            "ObjectTemplate.create SimpleObject crate\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate chute\n"
            "ObjectTemplate.createComponent SpawnObjectFireComp\n");
        jumper = world->add(templates->findTemplate("jumper"));
        ASSERT_NE(jumper, nullptr);
        player.soldier = jumper->soldier;
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
    }
    void TearDown() override
    {
        if (weapon)
            weapon->detach(&player, nullptr);
        world->clear();
        world.reset();
        FireArmFixture::TearDown();
    }
    game::SpawnObjectFireCompRuntime* fire() const
    {
        return dynamic_cast<game::SpawnObjectFireCompRuntime*>(
            static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp)));
    }
    void fall(float height, float speed)
    {
        jumper->soldier->setAbsolutePosition(math::Vec3(0.0f, height, 0.0f));
        jumper->node->setVelocity(math::Vec3(0.0f, -speed, 0.0f));
    }

    std::unique_ptr<soldierworld::SoldierWorld> world;
    soldierworld::WorldSoldier* jumper = nullptr;
    FallingPlayer player{"p", 0, 1};
    game::GenericFireArm* weapon = nullptr;
};

TEST_F(SpawnObjectFallTest, OfferedOnlyWhileFallingFastWithRoomAboveGroundAndWater)
{
    ASSERT_NE(fire(), nullptr);
    struct Case {
        const char* what;
        float height;
        float speed;
        float water;
        bool offered;
    };
    for (const Case c : {Case{"falling fast high up", 50.0f, 12.0f, -100.0f, true},
                         Case{"falling at exactly 10", 50.0f, 10.0f, -100.0f, true},
                         Case{"falling too slowly", 50.0f, 5.0f, -100.0f, false},
                         Case{"rising", 50.0f, -12.0f, -100.0f, false},
                         Case{"1.5 m above the ground", 1.5f, 12.0f, -100.0f, false},
                         Case{"1 m above the water", 50.0f, 12.0f, 49.0f, false},
                         Case{"3 m above the water", 50.0f, 12.0f, 47.0f, true}}) {
        SCOPED_TRACE(c.what);
        world->terrain->water = c.water;
        fall(c.height, c.speed);
        EXPECT_EQ(fire()->isSelectable(), c.offered);
    }
}

TEST_F(SpawnObjectFallTest, AMeshNoCollisionManagerKnowsSwitchesTheSpaceCheckOffForGood)
{
    ASSERT_NE(fire(), nullptr);
    fall(50.0f, 12.0f);
    EXPECT_TRUE(fire()->isSpaceCheckEnabled());
    EXPECT_TRUE(fire()->isSelectable());
    EXPECT_FALSE(fire()->isSpaceCheckEnabled()) << "nothing to place the mesh with";
    // Without a projectile template nothing can be spawned: refused while
    // the check is on, so a fresh weapon without one refuses.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.projectileTemplate none\n");
    weapon->detach(&player, nullptr);
    weapon = makeWeapon(false);
    weapon->attach(&player, nullptr);
    EXPECT_FALSE(fire()->isSelectable());
}

TEST_F(SpawnObjectFallTest, APlacedMeshOverlapsOnlyObjectsWhoseCollisionMovesWithThem)
{
    ASSERT_TRUE(world->meshLoaded);
    physics::CollisionMesh* placed = new physics::CollisionMesh(world->mesh.get(), nullptr);
    world::IObject* crate = objects->createObject(templates->findTemplate("crate"), 0, nullptr);
    ASSERT_NE(crate, nullptr);
    made.push_back(crate);
    math::Mat4 at = math::Mat4::identity();
    at.setTranslation(math::Vec3(0.0f, 1.0f, 0.0f));
    crate->setAbsolutePosition(math::Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(physics::isMeshPlacedInsideObject(*placed, at, crate)) << "no collision response: never tested";
    // The jumper's collision moves with him and stands at (0, 1, 0) too.
    fall(1.0f, 0.0f);
    EXPECT_TRUE(physics::isMeshPlacedInsideObject(*placed, at, jumper->soldier));
    at.setTranslation(math::Vec3(0.3f, 1.5f, 0.0f));
    EXPECT_TRUE(physics::isMeshPlacedInsideObject(*placed, at, jumper->soldier)) << "a partial overlap counts";
    at.setTranslation(math::Vec3(10.0f, 1.0f, 0.0f));
    EXPECT_FALSE(physics::isMeshPlacedInsideObject(*placed, at, jumper->soldier)) << "10 m away";
    placed->release();
}

} // namespace
