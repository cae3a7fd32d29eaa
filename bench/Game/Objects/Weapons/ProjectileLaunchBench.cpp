// Projectile launches at the rate of 64 shooters firing 600 rounds a minute
// (640 a second): each iteration is one simulation step that launches its
// share of the second's projectiles from the object cache, moves every
// projectile in flight (its per-step update with thrust, and its physics
// node), delivers the object messages that end flights and places the
// projectiles in the grid. Reported as a share of the 33.3 ms step, with
// the calls of operator new per launch after warm-up (counted by the
// counting allocation functions). The second run adds a hit per launch: the
// projectile's damage at the target goes through the server's damage entry
// and its damage rules (scaling, credit, the death decision, the armor) on
// a soldier of the other team.

#include "Core/ClassManager.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Support/CountingAllocator.h"

#include "GameLogicTestSupport.h"
#include "GameTemplateBenchWorld.h"
#include "RulesTestSupport.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kLaunchesPerSecond = 640;
constexpr int kStepsPerSecond = 30;
constexpr int kShooters = 64;
constexpr float kStep = 1.0f / 30.0f;

// The projectiles of the 64 shooters in one world's object manager.
class ProjectileFlights {
public:
    ProjectileFlights(world::IObjectManager* objectManager, world::IObjectTemplateManager* templates)
        : objects(objectManager)
    {
        world::IObjectTemplate* t = templates->createTemplate("GenericProjectile", "bench_bullet");
        bullet = static_cast<game::GenericProjectileTemplate*>(t->castToClass(game::kClassIdGenericProjectileTemplate));
        bullet->setTimeToLive({math::RandomDistribution::CRD_NONE, 1.5f, 0.0f, false});
        bullet->setHasOnTimeEffect(false);
        bullet->setAcceleration(30.0f);
        bullet->setMaxSpeed(900.0f);
        // The level's grid: flying projectiles sit in its quad tree.
        objects->initGrid(math::Vec2(-2000.0f, -2000.0f), math::Vec2(2000.0f, 2000.0f), 0, math::Vec3());
        inFlight.reserve(4096);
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
        if (onLaunch)
            onLaunch(shooter, projectile);
    }

    // One step: this step's launches, the physics nodes of the projectiles
    // in flight, then the object manager (projectile updates, messages) and
    // its culler placement, as the server's step runs them.
    void step()
    {
        const int before = (stepIndex * kLaunchesPerSecond) / kStepsPerSecond;
        const int after = ((stepIndex + 1) * kLaunchesPerSecond) / kStepsPerSecond;
        for (int i = before; i < after; ++i)
            launch(i % kShooters);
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

    world::IObjectManager* objects;
    game::GenericProjectileTemplate* bullet = nullptr;
    std::vector<world::ObjectHandlePtr> inFlight;
    long long launched = 0;
    int stepIndex = 0;
    // Called after each launch with the shooter and the projectile.
    std::function<void(int, game::GenericProjectile*)> onLaunch;
};

// Warm-up, the timed steps and the counters.
void runFlights(benchmark::State& state, ProjectileFlights& flights, const std::function<void()>& untimedUpkeep)
{
    // Warm-up: two seconds fill the pool and every list to its steady size.
    for (int i = 0; i < 2 * kStepsPerSecond; ++i)
        flights.step();
    const long long launchedBefore = flights.launched;
    const long long allocationsBefore = benchsupport::countedAllocations();
    long long steps = 0;
    long long untimedAllocations = 0;
    for (auto _ : state) {
        flights.step();
        benchmark::DoNotOptimize(flights.inFlight.size());
        if (untimedUpkeep && ++steps % 256 == 0) {
            state.PauseTiming();
            const long long upkeepBefore = benchsupport::countedAllocations();
            untimedUpkeep();
            untimedAllocations += benchsupport::countedAllocations() - upkeepBefore;
            state.ResumeTiming();
        }
    }
    const long long launches = flights.launched - launchedBefore;
    const long long allocations = benchsupport::countedAllocations() - allocationsBefore - untimedAllocations;
    state.counters["launches"] = static_cast<double>(launches);
    state.counters["in_flight"] = static_cast<double>(flights.inFlight.size());
    state.counters["allocations_per_launch"] =
        launches > 0 ? static_cast<double>(allocations) / static_cast<double>(launches) : 0.0;
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProjectileLaunchesAndFlight(benchmark::State& state)
{
    weaponbench::GameTemplateBenchWorld world;
    ProjectileFlights flights(world.objects, world.templates);
    runFlights(state, flights, nullptr);
}
BENCHMARK(BM_ProjectileLaunchesAndFlight)->Unit(benchmark::kMicrosecond);

void BM_ProjectileLaunchesFlightAndDamage(benchmark::State& state)
{
    using game::rulestest::RulesArmor;
    using game::rulestest::RulesObject;
    using game::rulestest::RulesPlayer;
    game::test::GameLogicEnvironment g;
    game::IPythonHost* savedHost = game::g_pythonHost;
    game::g_pythonHost = nullptr;
    {
        game::test::WorldModules worldModules;
        game::ServerGameLogic& logic = g.createServerGameLogic();
        logic.setGameStatus(1, 0.0f);
        // The game server removes an ended projectile as the program's does.
        g.env.server.onDestroy = [](world::IObject* object) {
            world::g_objectManager->deleteObject(object);
            return true;
        };
        auto* soldierTemplate = new game::rulestest::RulesTemplate(38035, 7);
        // Shooter i (team 1) hits target i (team 2), whose armor outlasts
        // the run.
        std::vector<std::unique_ptr<RulesPlayer>> players;
        std::vector<std::unique_ptr<RulesArmor>> armors;
        std::vector<RulesObject*> soldiers;
        for (int i = 0; i < 2 * kShooters; ++i) {
            const int team = i < kShooters ? 1 : 2;
            players.push_back(std::make_unique<RulesPlayer>(i, team));
            armors.push_back(std::make_unique<RulesArmor>(1.0e9f, 100.0f));
            auto* soldier = new RulesObject(RulesObject::Soldier, team, soldierTemplate);
            soldier->setExtension(world::kExtArmor, armors.back().get());
            soldier->setAbsolutePosition(math::Vec3(static_cast<float>(i % kShooters), 1.5f, 300.0f));
            players.back()->soldier = soldier;
            soldier->seat(players.back().get());
            soldiers.push_back(soldier);
        }
        ProjectileFlights flights(world::g_objectManager, world::g_objectTemplateManager);
        flights.onLaunch = [&](int shooter, game::GenericProjectile* projectile) {
            RulesObject* target = soldiers[static_cast<std::size_t>(kShooters + shooter)];
            game::DamageCall c;
            c.object = target;
            c.damage = projectile->getDamageAt(target->getAbsolutePosition(), 0.0f);
            c.attacker = players[static_cast<std::size_t>(shooter)].get();
            c.damagingObject = projectile;
            c.damagingTeam = 1;
            c.sourceA = soldiers[static_cast<std::size_t>(shooter)];
            c.sourceB = soldiers[static_cast<std::size_t>(shooter)];
            c.position = target->getAbsolutePosition();
            c.direction = math::Vec3(0.0f, 0.0f, 1.0f);
            logic.damageObject(c);
        };
        runFlights(state, flights, [&] {
            g.env.server.forgetSends();
            for (auto& a : armors)
                a->taken.clear();
        });
        flights.onLaunch = nullptr;
        flights.inFlight.clear();
        g.env.server.forgetSends();
        game::rulestest::releaseObjects(soldiers);
        soldierTemplate->release();
    }
    game::g_pythonHost = savedHost;
}
BENCHMARK(BM_ProjectileLaunchesFlightAndDamage)->Unit(benchmark::kMicrosecond);

} // namespace
