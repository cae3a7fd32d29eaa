// The single-fire component's range finder in a world whose object grid
// answers queries: boxes with real collision geometry that the camera's
// ray hits, and objects beside the line of sight that only the camera's
// narrow view cone finds. The measured distance is what the holder's
// projectile then carries.

#include "FireArmTestSupport.h"

#include "CollisionWorld.h"

#include "Game/Objects/Weapons/FireComponents/SingleFireCompRuntime.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/CollisionMesh.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/PhysicsWorldServices.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class RangeFinderTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        physics::registerWorldServices();
        objects->initGrid(math::Vec2(-200.0f, -200.0f), math::Vec2(200.0f, 200.0f), 0, math::Vec3());
        boxMesh = physicsscene::makeBoxMesh("box", math::Vec3(0.5f, 0.5f, 0.5f), 0);
        ASSERT_FALSE(boxMesh.empty());
        run("ObjectTemplate.create GenericProjectile bullet\n"
            "ObjectTemplate.timeToLive CRD_NONE/1.5/0/0\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate bullet\n"
            "ObjectTemplate.velocity 800\n"
            "ObjectTemplate.createComponent SingleFireComp\n"
            "ObjectTemplate.fire.addFireRate 0\n"
            "ObjectTemplate.fire.useDistanceCounter 1\n");
        // The eye 1.6 up at the origin, looking along +z.
        camera = new physicsscene::SceneBody(nullptr, 0.1f);
        camera->setAbsolutePosition(math::Vec3(0.0f, 1.6f, 0.0f));
        player.camera = camera;
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
        weapon->select();
    }
    void TearDown() override
    {
        clear();
        // What a test put under the world is taken away again, even when
        // it stopped half-way.
        if (cluster) {
            physics::g_heightmapCluster = savedCluster;
            cluster->release();
        }
        if (heightmaps) {
            classes->unregisterServer(heightmaps);
            heightmaps->release();
        }
        weapon->detach(&player, nullptr);
        player.camera = nullptr;
        camera->release();
        FireArmFixture::TearDown();
        physics::unregisterWorldServices();
    }

    // A box of the box mesh (1 across unless a test changes it) at the
    // position, in the grid, with a bounding radius that holds the mesh;
    // solid (the ray can hit its geometry) or a marker without geometry
    // (found only by its place).
    world::IObject* box(const math::Vec3& at, bool solid, float radius = 0.87f)
    {
        auto* body = new physicsscene::SceneBody(nullptr, radius);
        body->setAbsolutePosition(at);
        if (solid) {
            auto* collision = new physics::CollisionMesh(boxMesh.at(0).get(), nullptr);
            body->setExtension(world::kExtCollision, collision);
            collision->release();
        }
        body->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsRoot, 0);
        objects->processCullerUpdates();
        boxes.push_back(body);
        return body;
    }
    void clear()
    {
        for (world::IObject* b : boxes)
            b->destroy(true);
        boxes.clear();
        objects->processDestroyedObjects();
        objects->processCullerUpdates();
    }
    game::SingleFireCompRuntime* single() const
    {
        return static_cast<game::SingleFireCompRuntime*>(
            static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp)));
    }
    // Switches the counter off and on again with the alternate fire input:
    // switching on measures. The distance it then holds.
    int measure()
    {
        auto press = [this] {
            io::PlayerInputFrame input;
            weapon->receivePlayerInput(input, false);
            input.values[io::PIAltFire] = 1.0f;
            weapon->receivePlayerInput(input, false);
        };
        if (single()->isDistanceOn())
            press();
        press();
        EXPECT_TRUE(single()->isDistanceOn());
        return single()->getDistance();
    }

    firearmtest::FireArmPlayer player{"p", 0, 1};
    game::GenericFireArm* weapon = nullptr;
    physicsscene::SceneBody* camera = nullptr;
    physics::CollisionGeometries boxMesh;
    std::vector<world::IObject*> boxes;
    physicsscene::SceneHeightmapModule* heightmaps = nullptr;
    physics::HeightmapCluster* cluster = nullptr;
    physics::IHeightmapCluster* savedCluster = nullptr;
};

// The ray finds the nearest face of a box straight ahead; an object beside
// the line of sight that the ray passes by counts when it is nearer, inside
// the cone's core (cosine 0.995, about 5.7 degrees) and within 50.01.
TEST_F(RangeFinderTest, TheRayHitAndTheNearerObjectsInTheViewConesCoreGiveTheRange)
{
    const math::Vec3 eye(0.0f, 1.6f, 0.0f);
    // Off the line of sight by the angle (degrees, to the right) at the
    // distance along it.
    auto beside = [&](float degrees, float along) {
        return eye + math::Vec3(along * std::tan(degrees * math::kDegToRad), 0.0f, along);
    };
    struct Case {
        const char* what;
        bool wall;           // a solid box whose near face is 35.6 ahead
        bool marker;         // a marker beside the ray
        math::Vec3 markerAt;
        int distance;        // 0: nothing measured
    };
    const Case cases[] = {
        {"nothing in sight", false, false, {}, 0},
        {"the wall's face, pulled back 0.2 (35.4, not 35.6)", true, false, {}, 35},
        {"a marker 3 degrees off at 20", true, true, beside(3.0f, 20.0f), 20},
        {"a marker 3 degrees off at 20, no wall", false, true, beside(3.0f, 20.0f), 20},
        {"a marker 8 degrees off is outside the core", true, true, beside(8.0f, 20.0f), 35},
        {"a marker behind the wall", true, true, beside(1.0f, 45.0f), 35},
        {"a marker past the cone's far end", false, true, beside(1.0f, 70.0f), 0},
        {"a marker behind the eye", false, true, eye - math::Vec3(0.0f, 0.0f, 20.0f), 0},
        {"a marker half a metre away is too near", false, true, eye + math::Vec3(0.0f, 0.0f, 0.5f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wall)
            box(eye + math::Vec3(0.0f, 0.0f, 36.1f), true);
        if (c.marker)
            box(c.markerAt, false);
        EXPECT_EQ(measure(), c.distance);
        clear();
    }
}

// What the holder stands in (its own vehicle tree) is never measured, and
// the measured distance reaches the projectile of the next shot.
TEST_F(RangeFinderTest, TheHoldersOwnVehicleIsSkippedAndTheProjectileGetsTheRange)
{
    const math::Vec3 eye(0.0f, 1.6f, 0.0f);
    world::IObject* own = box(eye + math::Vec3(0.0f, 0.0f, 4.0f), true);
    player.vehicle = own;
    box(eye + math::Vec3(0.0f, 0.0f, 12.5f), true);
    EXPECT_EQ(measure(), 12);
    player.vehicle = nullptr;
    EXPECT_EQ(measure(), 3) << "the same box is measured once it is not the holder's";

    player.currentInput = io::PIFire;
    weapon->handleAction(game::ECEPressed, &player);
    ASSERT_EQ(single()->getShotObjects().size(), 1u);
    game::GenericProjectile* projectile = game::asGenericProjectile(single()->getShotObjects().front());
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->getDistance(), 3);
    EXPECT_TRUE(projectile->getFlags() & 0x800);
}

// The terrain counts 1.3 times as far as it is when the findings are
// compared, but the distance is measured to the point found. The eye 20 up
// looks 30 degrees down at flat ground: the ray meets it 40 ahead.
TEST_F(RangeFinderTest, TheTerrainCountsFartherWhenComparedButIsMeasuredWhereItIs)
{
    heightmaps = new physicsscene::SceneHeightmapModule();
    classes->registerServer(heightmaps);
    savedCluster = physics::g_heightmapCluster;
    cluster = new physics::HeightmapCluster();
    physics::g_heightmapCluster = cluster;
    ASSERT_TRUE(physicsscene::fillTerrain(cluster, [](float, float) { return 0.0f; }));
    const float down = 30.0f * math::kDegToRad;
    math::Mat4 view;
    view.setRow(0, math::Vec3(1.0f, 0.0f, 0.0f));
    view.setRow(1, math::Vec3(0.0f, std::cos(down), std::sin(down)));
    view.setRow(2, math::Vec3(0.0f, -std::sin(down), std::cos(down)));
    view.setTranslation(math::Vec3(0.0f, 20.0f, 0.0f));
    camera->setAbsoluteTransformation(view);

    EXPECT_EQ(measure(), 40) << "the ground where the ray meets it, not 1.3 times as far";
    // A wall whose face the ray crosses (below the ground) 45 ahead: nearer
    // than the ground's 52 as counted. Its centre lies off the view cone's
    // core.
    boxMesh = physicsscene::makeBoxMesh("wall", math::Vec3(5.0f, 5.0f, 0.5f), 0);
    box(math::Vec3(4.0f, 0.0f, 45.0f * std::cos(down) + 0.5f), true, 7.1f);
    EXPECT_EQ(measure(), 45);
}

} // namespace
