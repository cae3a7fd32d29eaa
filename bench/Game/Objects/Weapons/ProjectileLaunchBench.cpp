// Projectile launches at the rate of 64 shooters firing 600 rounds a minute
// (640 a second): each iteration is one simulation step that launches its
// share of the second's projectiles from the object cache, moves every
// projectile in flight (its per-step update with thrust, and its physics
// node) and delivers the object messages that end flights. Reported as a
// share of the 33.3 ms step, with the calls of operator new per launch
// after warm-up (counted by the counting allocator). The damage rules of a
// hit are not part of this run.

#include "Core/ClassManager.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Support/CountingAllocator.h"

#include "GameTemplateBenchWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kLaunchesPerSecond = 640;
constexpr int kStepsPerSecond = 30;
constexpr float kStep = 1.0f / 30.0f;

class ProjectileBenchWorld : public weaponbench::GameTemplateBenchWorld {
public:
    ProjectileBenchWorld()
    {
        world::IObjectTemplate* t = templates->createTemplate("GenericProjectile", "bench_bullet");
        bullet = static_cast<game::GenericProjectileTemplate*>(t->castToClass(game::kClassIdGenericProjectileTemplate));
        bullet->setTimeToLive({math::RandomDistribution::CRD_NONE, 1.5f, 0.0f, false});
        bullet->setHasOnTimeEffect(false);
        bullet->setAcceleration(30.0f);
        bullet->setMaxSpeed(900.0f);
        // The level's grid: flying projectiles sit in its quad tree.
        objects->initGrid(math::Vec2(-2000.0f, -2000.0f), math::Vec2(2000.0f, 2000.0f), 0, math::Vec3());
        core::setTick(0);
    }
    // Launches one projectile from the pool along +z at 800 m/s.
    void launch(int shooter)
    {
        world::IObject* object = objects->createObject(bullet, 0, nullptr);
        game::GenericProjectile* projectile = game::asGenericProjectile(object);
        if (!projectile)
            return;
        physics::IPhysicsNode* node = physics::getPhysicsNode(object);
        if (!node) {
            auto* made = new physics::PointPhysicsNode();
            made->attach(object);
            object->setExtension(world::kExtPhysicsNode, made);
            made->release();
            // As a template that gives its objects a moving node marks them.
            object->updateFlags(world::OFIsDynamic, 0);
            node = made;
        }
        object->setAbsolutePosition(math::Vec3(static_cast<float>(shooter), 1.5f, 0.0f));
        projectile->launch();
        node->setVelocity(math::Vec3(0.0f, 0.0f, 800.0f));
        projectile->onLaunched();
        inFlight.emplace_back(object->getHandle());
        ++launched;
    }

    // One step: this step's launches, the physics nodes of the projectiles
    // in flight, then the object manager (projectile updates, messages) and
    // its culler placement, as the server's step runs them.
    void step()
    {
        const int before = (stepIndex * kLaunchesPerSecond) / kStepsPerSecond;
        const int after = ((stepIndex + 1) * kLaunchesPerSecond) / kStepsPerSecond;
        for (int i = before; i < after; ++i)
            launch(i % 64);
        stepIndex = (stepIndex + 1) % kStepsPerSecond;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < inFlight.size(); ++i) {
            world::IObject* object = inFlight[i].get();
            if (!object || object->isObjectDestroyed())
                continue;
            if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
                node->update(kStep);
            if (kept != i)
                inFlight[kept] = inFlight[i];
            ++kept;
        }
        inFlight.resize(kept);
        core::advanceTicks(1);
        objects->update(kStep, 0, 0);
        objects->processCullerUpdates();
    }

    game::GenericProjectileTemplate* bullet = nullptr;
    std::vector<world::ObjectHandlePtr> inFlight;
    long long launched = 0;
    int stepIndex = 0;
};

void BM_ProjectileLaunchesAndFlight(benchmark::State& state)
{
    ProjectileBenchWorld world;
    world.inFlight.reserve(4096);
    // Warm-up: two seconds fill the pool and every list to its steady size.
    for (int i = 0; i < 2 * kStepsPerSecond; ++i)
        world.step();
    const long long launchedBefore = world.launched;
    const long long allocationsBefore = benchsupport::countedAllocations();
    for (auto _ : state) {
        world.step();
        benchmark::DoNotOptimize(world.inFlight.size());
    }
    const long long launches = world.launched - launchedBefore;
    const long long allocations = benchsupport::countedAllocations() - allocationsBefore;
    state.counters["launches"] = static_cast<double>(launches);
    state.counters["in_flight"] = static_cast<double>(world.inFlight.size());
    state.counters["allocations_per_launch"] =
        launches > 0 ? static_cast<double>(allocations) / static_cast<double>(launches) : 0.0;
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProjectileLaunchesAndFlight)->Unit(benchmark::kMicrosecond);

} // namespace
