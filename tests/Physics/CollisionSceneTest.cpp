// A seeded scene of 500 mesh objects of three sizes falling onto hills,
// landing on each other in stacks, being removed and replaced while the
// steps run. No position or velocity may stop being a number and nothing
// may sink below the terrain. The Sanitize build runs 3,000 steps; the
// other builds a short 300.
#include "CollisionSceneSupport.h"

#include <cmath>
#include <random>

using math::Vec3;

namespace {

#ifdef QV_SANITIZE
constexpr int kSteps = 3000;
#else
constexpr int kSteps = 300;
#endif

class CollisionSceneTest : public physicstest::CollisionScene {};

bool finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(CollisionSceneTest, FiveHundredObjectsFallCollideAndAreRemovedWithNoValueThatIsNotANumber)
{
    ASSERT_TRUE(scene->makeHills());
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> xz(-100.0f, 100.0f);
    std::uniform_real_distribution<float> speed(-6.0f, 6.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const char* kinds[] = {"crate", "pebble", "plank"};
    const float masses[] = {50.0f, 1.5f, 600.0f};
    int made = 0;
    auto drop = [&]() {
        // Stacks of five at one spot land on each other.
        const float x = xz(rng);
        const float z = xz(rng);
        const float ground = scene->cluster->getHeight(x, z);
        for (int k = 0; k < 5; ++k, ++made) {
            const int kind = made % 3;
            world::IObject* o = scene->meshObject(
                kinds[kind], Vec3(x + 0.3f * unit(rng), ground + 3.0f + 2.5f * static_cast<float>(k), z),
                masses[kind]);
            physics::PhysicsNode* node = nodeOf(o);
            node->setVelocity(Vec3(speed(rng), speed(rng), speed(rng)));
            node->setAngularVelocity(Vec3(speed(rng), speed(rng), speed(rng)) * 0.3f);
            node->setDrag(0.2f);
            node->setDragModifier(Vec3(1, 1, 1));
        }
    };
    while (made < 500)
        drop();
    scene->responses->resetStatistics();
    int removed = 0;
    for (int step = 0; step < kSteps; ++step) {
        scene->step();
        if (step % 30 == 29) {
            // Five objects go, a new stack of five comes.
            for (int k = 0; k < 5 && !scene->bodies.empty(); ++k, ++removed) {
                const std::size_t i = static_cast<std::size_t>(rng() % scene->bodies.size());
                scene->remove(scene->bodies[i]);
            }
            scene->objects->processDestroyedObjects();
            drop();
        }
    }
    EXPECT_GT(removed, 0);
    // The objects did meet the terrain and each other.
    EXPECT_GT(physics::ResponsePhysicsManager::getStatistic(physics::CSTerrainTests), 500);
    EXPECT_GT(physics::ResponsePhysicsManager::getStatistic(physics::CSMeshTests), 100);
    ASSERT_EQ(scene->bodies.size(), 500u);
    int resting = 0;
    for (world::IObject* o : scene->bodies) {
        const Vec3 p = o->getAbsolutePosition();
        ASSERT_TRUE(finite(p));
        ASSERT_TRUE(finite(nodeOf(o)->getVelocity()));
        ASSERT_TRUE(finite(nodeOf(o)->getAngularVelocity()));
        for (float f : o->getAbsoluteTransformation().m)
            ASSERT_TRUE(std::isfinite(f));
        EXPECT_GE(p.y, scene->cluster->getHeight(p.x, p.z) - 0.01f) << "below the terrain";
        resting += nodeOf(o)->isSleeping();
    }
    if (kSteps >= 3000) { // the last stacks have had a few seconds to settle
        EXPECT_GT(resting, 300);
    }
}

} // namespace
