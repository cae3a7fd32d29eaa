// An object spawner stands a new object with collision geometry on what
// lies below it, in a world with a real heightmap terrain and box meshes:
// a buried box is lifted onto the terrain, a box overlapping another
// object stands on that object's top, and a box in the air stays.

#include "CollisionWorld.h"

#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"

#include <gtest/gtest.h>

namespace {

using physicsscene::CollisionWorld;

class SpawnerGroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spawnerTemplate = new game::ObjectSpawnerTemplate();
        spawner = new game::ObjectSpawner(spawnerTemplate);
    }
    void TearDown() override
    {
        spawner->release();
        spawnerTemplate->release();
    }
    // Drops the object and answers where it stands then.
    math::Vec3 drop(world::IObject* object)
    {
        world.objects->processCullerUpdates();
        spawner->dropToGround(object);
        return object->getAbsolutePosition();
    }

    CollisionWorld world;
    game::ObjectSpawnerTemplate* spawnerTemplate = nullptr;
    game::ObjectSpawner* spawner = nullptr;
};

// The crate's box reaches 0.5 below and above its position.
TEST_F(SpawnerGroundTest, ABuriedBoxIsLiftedOntoTheTerrainAndOneInTheAirStays)
{
    ASSERT_TRUE(world.makeFlatTerrain(3.0f));
    struct Case {
        float y;
        float expected;
    } cases[] = {
        {3.2f, 3.5f},   // bottom 0.3 below the ground
        {-4.0f, 3.5f},  // wholly below the ground
        {3.5f, 3.5f},   // standing on it already
        {10.0f, 10.0f}, // in the air: the drop only mends a buried box
    };
    for (const Case& c : cases) {
        world::IObject* crate = world.meshObject("crate", math::Vec3(6.0f, c.y, -8.0f), 10.0f);
        const math::Vec3 at = drop(crate);
        EXPECT_NEAR(at.y, c.expected, 1e-4f) << "from " << c.y;
        EXPECT_FLOAT_EQ(at.x, 6.0f);
        EXPECT_FLOAT_EQ(at.z, -8.0f);
        // The physics follows the object.
        EXPECT_NEAR(CollisionWorld::nodeOf(crate)->getPosition().y, c.expected, 1e-4f) << "from " << c.y;
        world.remove(crate);
    }
}

TEST_F(SpawnerGroundTest, TheTerrainHeightIsTakenWhereTheBoxStands)
{
    ASSERT_TRUE(world.makeHills());
    for (const math::Vec3& p : {math::Vec3(10.0f, 0.0f, -20.0f), math::Vec3(-37.0f, 0.0f, 51.0f)}) {
        const float ground = world.cluster->getHeight(p.x, p.z);
        world::IObject* crate = world.meshObject("crate", math::Vec3(p.x, ground - 0.2f, p.z), 10.0f);
        EXPECT_NEAR(drop(crate).y, ground + 0.5f, 1e-3f) << p.x << " " << p.z;
        world.remove(crate);
    }
    EXPECT_GT(std::fabs(world.cluster->getHeight(10.0f, -20.0f) - world.cluster->getHeight(-37.0f, 51.0f)), 0.1f);
}

// A plank lies on the ground (its box 0.25 high on either side); a crate
// sunk into its top is stood on it while it is static, never on itself.
// A moving plank is no ground: the crate keeps its place above the
// terrain.
TEST_F(SpawnerGroundTest, ABoxSunkIntoAStaticObjectStandsOnItsTop)
{
    ASSERT_TRUE(world.makeFlatTerrain(3.0f));
    world::IObject* plank = world.meshObject("plank", math::Vec3(0.0f, 3.25f, 0.0f), 50.0f);
    plank->updateFlags(0, world::OFIsDynamic);
    world::IObject* crate = world.meshObject("crate", math::Vec3(0.5f, 3.6f, 0.0f), 10.0f);
    math::Vec3 at = drop(crate);
    EXPECT_NEAR(at.y, 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(at.x, 0.5f);

    plank->updateFlags(world::OFIsDynamic, 0);
    crate->setAbsolutePosition(math::Vec3(0.5f, 3.6f, 0.0f));
    at = drop(crate);
    EXPECT_FLOAT_EQ(at.y, 3.6f);
    // Without geometry of its own an object keeps its place.
    world::IObject* point = world.pointObject(math::Vec3(1.0f, -2.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(drop(point).y, -2.0f);
}

} // namespace
