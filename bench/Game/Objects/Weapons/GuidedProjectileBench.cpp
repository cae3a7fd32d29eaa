// Guided projectiles and armed mines in flight: 300 heat-seeking missiles
// search for their target through the game rules and steer toward it every
// step, while 50 armed vehicle mines check their trigger radius every
// quarter second. Each iteration is one simulation step (the physics nodes
// and the object manager's updates); reported as a share of the 33.3 ms
// step with the best-target searches per step.

#include "Core/ClassManager.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"

#include "GameTemplateBenchWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kGuidedMissiles = 300;
constexpr int kArmedMines = 50;
constexpr float kGuidedStep = 1.0f / 30.0f;

// The one target every missile chases.
class GuidedBenchTarget final : public world::Object, public game::ITargetObject {
public:
    GuidedBenchTarget() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        // The cast matters because the result travels as void*: with two base classes, the
        // ITargetObject part need not lie at the object's own address.
        return id == game::kIdTargetObject ? static_cast<game::ITargetObject*>(this) : world::Object::queryInterface(id);
    }
    int getTargetId() override { return 1; }
    int getTargetKind() override { return 2; }
    bool isTargetActive() override { return true; }
    world::IObject* getTargetWorldObject() override { return this; }
};

// The game rules as the bench sees them: the target is always the best.
class GuidedBenchRules final : public game::IProjectileRules {
public:
    world::IObject* findBestTarget(const game::ProjectileTargetQuery&) override
    {
        // Counts warm-up searches too, so the benchmark subtracts a reading taken just before the
        // timed loop.
        ++searches;
        return target;
    }
    world::IObject* target = nullptr;
    long long searches = 0;
};

// The base class is built first, so its managers and module are ready for this constructor. On the
// way out the handles and the rules member go before the base shuts the object manager down.
class GuidedBenchWorld : public weaponbench::GameTemplateBenchWorld {
public:
    GuidedBenchWorld()
    {
        // The rules are registered by address and still have no target here; it is filled in
        // before the first launch.
        game::setProjectileRules(&rules);
        core::setTick(0);

        missile = makeTemplate("bench_missile");
        missile->setAcceleration(30.0f);
        missile->setMaxSpeed(300.0f);
        file(missile, new game::SeekClosestTargetComp());
        file(missile, new game::DefaultFollowComp());
        mine = makeTemplate("bench_mine");
        auto* trigger = new game::DefaultDetonationComp();
        // The mines stand 10 units apart and the target is about 2,100 units from the first one,
        // far outside this radius.
        trigger->m_triggerRadius = 3.0f;
        trigger->setTriggerType(2);
        trigger->m_explosionMaterial = 1;
        file(mine, trigger);

        target = new GuidedBenchTarget();
        target->setAbsolutePosition(math::Vec3(0.0f, 50.0f, 2000.0f));
        rules.target = target;
        // Fills a grid 30 wide and 10 deep: missile 95 starts at x = (95 % 30) * 2 = 10 and z = 95
        // / 30 = 3. The launch speed of 200 leaves room to accelerate up to the maximum of 300.
        for (int i = 0; i < kGuidedMissiles; ++i)
            launch(missile, math::Vec3(static_cast<float>(i % 30) * 2.0f, 10.0f, static_cast<float>(i / 30)),
                   math::Vec3(0.0f, 0.0f, 200.0f));
        for (int i = 0; i < kArmedMines; ++i)
            launch(mine, math::Vec3(static_cast<float>(i) * 10.0f, 0.0f, -100.0f), math::Vec3());
    }
    ~GuidedBenchWorld()
    {
        // Must precede the end of this class: rules is a member and dies before the base
        // destructor runs the object manager's shutdown. The target was made with new here, not by
        // the object manager, so it is destroyed and released by hand.
        game::setProjectileRules(nullptr);
        target->destroy(false);
        target->release();
    }

    game::GenericProjectileTemplate* makeTemplate(const char* name)
    {
        world::IObjectTemplate* t = templates->createTemplate("GenericProjectile", name);
        auto* made = static_cast<game::GenericProjectileTemplate*>(t->castToClass(game::kClassIdGenericProjectileTemplate));
        // The 10 warm-up steps and 3,000 timed ones add up to about 100.3 s, so age does not thin
        // out the load during the run.
        made->setTimeToLive({math::RandomDistribution::CRD_NONE, 600.0f, 0.0f, false});
        made->setHasOnTimeEffect(false);
        return made;
    }
    static void file(game::GenericProjectileTemplate* owner, game::ProjectileTemplateComponent* component)
    {
        // The component is stored under its own family id. The release then gives up the creator's
        // reference, which is why callers finish configuring a component before they pass it in.
        owner->setComponent(component->getFamilyId(), component);
        component->release();
    }
    void launch(game::GenericProjectileTemplate* from, const math::Vec3& at, const math::Vec3& velocity)
    {
        world::IObject* object = objects->createObject(from, 0, nullptr);
        game::GenericProjectile* projectile = game::asGenericProjectile(object);
        if (!projectile)
            return;
        // A node is made for each launch and handed to the object as an extension; the local
        // reference is dropped at once.
        auto* node = new physics::PointPhysicsNode();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        node->release();
        object->setAbsolutePosition(at);
        projectile->launch();
        // The velocity is set between launch() and onLaunched(), so the node is already moving
        // when onLaunched() runs.
        node->setVelocity(velocity);
        projectile->onLaunched();
        // A handle is kept in place of a pointer because the object can be deleted when its flight
        // ends; step() then gets null and passes over it.
        flying.emplace_back(object->getHandle());
    }
    void step()
    {
        // Nodes move first, then the clock advances, then the manager updates the objects at their
        // new positions. Ended entries are skipped but stay in the list.
        for (const world::ObjectHandlePtr& handle : flying)
            if (world::IObject* object = handle.get(); object && !object->isObjectDestroyed())
                if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
                    node->update(kGuidedStep);
        core::advanceTicks(1);
        objects->update(kGuidedStep, 0, 0);
    }

    game::GenericProjectileTemplate* missile = nullptr;
    game::GenericProjectileTemplate* mine = nullptr;
    GuidedBenchTarget* target = nullptr;
    GuidedBenchRules rules;
    std::vector<world::ObjectHandlePtr> flying;
};

void BM_GuidedProjectilesAndArmedMines(benchmark::State& state)
{
    GuidedBenchWorld world;
    // The tracking delay passes and every missile has its lock.
    for (int i = 0; i < 10; ++i)
        world.step();
    const long long searchesBefore = world.rules.searches;
    long long steps = 0;
    for (auto _ : state) {
        world.step();
        ++steps;
    }
    // Mines count as well, so the figure is 350 when no flight has ended; a lower one means the
    // timed steps carried less load.
    long long alive = 0;
    for (const world::ObjectHandlePtr& handle : world.flying)
        if (world::IObject* object = handle.get(); object && !object->isObjectDestroyed() &&
                                                  !game::asGenericProjectile(object)->isEnded())
            ++alive;
    state.counters["in_flight"] = static_cast<double>(alive);
    state.counters["searches_per_step"] =
        steps > 0 ? static_cast<double>(world.rules.searches - searchesBefore) / static_cast<double>(steps) : 0.0;
    // The library multiplies the value by the iterations, divides by the time and inverts, which
    // leaves time per step over 0.000333 s. A step of 1 ms therefore reads as about 3 percent.
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 100 simulated seconds: well inside every projectile's time to live.
BENCHMARK(BM_GuidedProjectilesAndArmedMines)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
