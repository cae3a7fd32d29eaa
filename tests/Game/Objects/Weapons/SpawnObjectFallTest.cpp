// The spawn-object weapon (a parachute pack) with a real soldier falling in
// a small physics world: it is offered only while the soldier falls fast
// enough with room below him above both the ground and the water, and the
// space test of the spawned object's collision mesh against the objects
// around it.

#include "FireArmTestSupport.h"

#include "../Game/SoldierWorld.h"
#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"
#include "Physics/CollisionManager.h"
#include "Physics/ICollisionManager.h"
#include "Physics/MeshPlacementTest.h"
#include "Physics/StaticResponse.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
            "ObjectTemplate.hasCollisionPhysics 1\n"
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
        for (world::IObject* object : blockers)
            objects->deleteObject(object);
        objects->processDestroyedObjects();
        if (collisions) {
            physics::g_collisionManager = nullptr;
            collisions->release();
        }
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

    // A collision manager that knows the built-in soldier box, which the
    // chute then names as its collision mesh.
    void openCollisions(bool chuteHasMesh)
    {
        collisions = new physics::CollisionManager();
        collisions->setUseDeferredLoading(false);
        collisions->registerCollisionMesh("Soldier_CollisionMesh");
        physics::g_collisionManager = collisions;
        if (chuteHasMesh)
            run("ObjectTemplate.activeSafe GenericProjectile chute\n"
                "ObjectTemplate.collisionMesh Soldier_CollisionMesh\n");
    }
    // A crate with the soldier box as its collision and a static response,
    // standing at the point.
    world::IObject* blocker(const math::Vec3& at)
    {
        world::IObject* crate = objects->createObject(templates->findTemplate("crate"), 0, nullptr);
        if (!crate)
            return nullptr;
        blockers.push_back(crate);
        crate->setAbsolutePosition(at);
        if (physics::ICollisionMesh* mesh = collisions->createCollisionMesh("Soldier_CollisionMesh", 0)) {
            crate->setExtension(world::kExtCollision, mesh);
            mesh->release();
        }
        auto* response = new physics::StaticResponse();
        response->attach(crate);
        crate->setExtension(world::kExtResponse, response);
        response->release();
        objects->processCullerUpdates();
        return crate;
    }

    // Whether the object grid finds the object near the point.
    bool isNear(const math::Vec3& at, world::IObject* object)
    {
        world::ObjectList found;
        objects->querySphere(at, 5.0f, found, nullptr, false);
        return std::find(found.begin(), found.end(), object) != found.end();
    }

    std::unique_ptr<soldierworld::SoldierWorld> world;
    physics::CollisionManager* collisions = nullptr;
    std::vector<world::IObject*> blockers;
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

TEST_F(SpawnObjectFallTest, WithoutACollisionManagerTheSpaceCheckWaitsForOne)
{
    ASSERT_NE(fire(), nullptr);
    fall(50.0f, 12.0f);
    EXPECT_TRUE(fire()->isSelectable());
    EXPECT_TRUE(fire()->isSpaceCheckEnabled()) << "no manager yet: passed this time, still on";
    // Without a projectile template nothing can be spawned: refused while
    // the check is on.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.projectileTemplate none\n");
    weapon->detach(&player, nullptr);
    weapon = makeWeapon(false);
    weapon->attach(&player, nullptr);
    EXPECT_FALSE(fire()->isSelectable());
}

TEST_F(SpawnObjectFallTest, AMeshTheCollisionManagerLacksSwitchesTheSpaceCheckOffForGood)
{
    ASSERT_NE(fire(), nullptr);
    openCollisions(false);
    fall(50.0f, 12.0f);
    ASSERT_NE(blocker(math::Vec3(0.0f, 51.5f, 0.0f)), nullptr);
    EXPECT_TRUE(fire()->isSelectable()) << "the chute names no mesh the manager knows";
    EXPECT_FALSE(fire()->isSpaceCheckEnabled());
    run("ObjectTemplate.activeSafe GenericProjectile chute\nObjectTemplate.collisionMesh Soldier_CollisionMesh\n");
    EXPECT_TRUE(fire()->isSelectable()) << "off for good, even once the mesh is known";
}

// The chute's box placed where the jumper falls, 1.5 below what stands
// there: a crate refuses it; a soldier, the holder's own tree, a crate
// whose response is switched off or a disabled crate does not.
TEST_F(SpawnObjectFallTest, TheSpaceCheckRefusesOnlyWhatItMayHit)
{
    ASSERT_NE(fire(), nullptr);
    // A grid, so that moving objects are found too.
    objects->initGrid(math::Vec2(-500.0f, -500.0f), math::Vec2(500.0f, 500.0f), 0, math::Vec3());
    openCollisions(true);
    fall(50.0f, 12.0f);
    const math::Vec3 above(0.0f, 51.5f, 0.0f);
    ASSERT_TRUE(fire()->isSelectable()) << "nothing there yet";
    world::IObject* crate = blocker(above);
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(isNear(above, crate));
    EXPECT_FALSE(fire()->isSelectable()) << "a crate where the chute opens";
    crate->addChild(weapon);
    EXPECT_TRUE(fire()->isSelectable()) << "a crate holding the weapon";
    crate->removeChild(weapon);
    EXPECT_FALSE(fire()->isSelectable());
    physics::getResponse(crate)->setIsActive(false);
    EXPECT_TRUE(fire()->isSelectable()) << "a crate whose response is off";
    physics::getResponse(crate)->setIsActive(true);
    EXPECT_FALSE(fire()->isSelectable());
    crate->updateFlags(world::OFIsDisabled, 0);
    EXPECT_TRUE(fire()->isSelectable()) << "a disabled crate";
    EXPECT_TRUE(fire()->isSpaceCheckEnabled());
    crate->updateFlags(0, world::OFIsDisabled);
    objects->deleteObject(crate);
    blockers.clear();
    objects->processDestroyedObjects();
    objects->processCullerUpdates();
    EXPECT_TRUE(fire()->isSelectable()) << "the crate is gone";
    soldierworld::WorldSoldier* other = world->add(templates->findTemplate("jumper"), 0.0f, 0.0f);
    ASSERT_NE(other, nullptr);
    // A soldier made with collision, as a level's soldiers are.
    other->soldier->updateFlags(world::OFIsDisabled, 0);
    objects->processCullerUpdates();
    other->soldier->updateFlags(world::OFHasCollision, world::OFIsDisabled);
    other->soldier->setAbsolutePosition(above);
    objects->processCullerUpdates();
    ASSERT_TRUE(isNear(above, other->soldier)) << "the check sees the soldier";
    EXPECT_TRUE(fire()->isSelectable()) << "another soldier there";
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
