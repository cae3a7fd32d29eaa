// Triggers and ladders per simulation step, as shares of the 33.3 ms step:
// the trigger manager's step over 200 triggers (each linked to an effect
// area) with 64 players walking among them, and 64 soldiers climbing
// ladders at full throttle.

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "Game/Objects/Game/Ladder.h"
#include "Game/Objects/Game/LadderClimb.h"
#include "Game/Objects/Game/Trigger.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"

#include "../../../../tests/Game/Objects/Game/GridControlObject.h"
#include "../../../../tests/Scene/Object/NeutralPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Measures two workloads, a trigger manager's update and a batch of ladder climb steps, and
// reports each as a percentage of a 1/30 s step. Both benchmarks first build the same small world,
// which installs the global game and object manager that later object creation goes through, and
// it is declared first so that it is destroyed last. Scene setup stays outside the clock. The
// loops add up steady_clock intervals themselves, because the share is computed from that sum and
// not from the library's own timing.
constexpr double kTriggerBenchStepSeconds = 1.0 / 30.0;

// A ladder with a fixed box, 0.6 wide and 12 high from its origin, so the climb has known ends
// without a mesh. The box is a member because callers receive a pointer to it.
class LadderBenchLadder final : public game::Ladder {
public:
    explicit LadderBenchLadder(game::LadderTemplate* t) : Ladder(t)
    {
        m_box.min = math::Vec3(-0.3f, 0.0f, -0.05f);
        m_box.max = math::Vec3(0.3f, 12.0f, 0.05f);
    }
    const world::BoundingBox* getBoundingBox(bool) override { return &m_box; }

private:
    world::BoundingBox m_box;
};

struct TriggerBenchWorld {
    TriggerBenchWorld()
    {
        world::setWorldGame(&game);
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        objects->initGrid(math::Vec2(-1000, -1000), math::Vec2(1000, 1000), 0, math::Vec3());
        registry.clear();
    }
    // The manager is shut down and released while the globals still point at it and at the game,
    // so code run by the teardown can reach both. The globals are cleared last and do not outlive
    // what they point to.
    ~TriggerBenchWorld()
    {
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }

    worldtest::TestGame game;
    world::ObjectManager* objects = nullptr;
    game::AmbientEffectAreaRegistry registry;
};

void BM_TriggerManagerStep200Triggers64Players(benchmark::State& state)
{
    TriggerBenchWorld w;
    game::TriggerManager manager;
    auto* areaTemplate = new game::AmbientEffectAreaTemplate();
    // The area and trigger templates carry the same id, 1, which is what pairs the triggers with
    // the area.
    areaTemplate->setTriggerId(1);
    areaTemplate->setNumNetworkedEffects(1);
    auto* triggerTemplate = new game::TriggerTemplate();
    triggerTemplate->setTriggerId(1);
    triggerTemplate->setRadius(15.0f);
    triggerTemplate->setEvents(game::TEKPeriodicA | game::TEKPeriodicB);
    triggerTemplate->setChance(0.5f);
    triggerTemplate->setAverageTimeBetweenTests(5.0f);
    w.objects->createObject(areaTemplate, 0, nullptr);
    // A field of 20 by 10 triggers, 40 apart.
    for (int i = 0; i < 200; ++i) {
        math::Mat4 m;
        // Column is i % 20 and row is i / 20, so trigger 0 stands at (-400, -200) and trigger 199
        // at (360, 160), well inside the grid of 1000 each way.
        m.setTranslation(math::Vec3(static_cast<float>(i % 20) * 40.0f - 400.0f, 1.0f,
                                    static_cast<float>(i / 20) * 40.0f - 200.0f));
        w.objects->createObject(triggerTemplate, 0, &m);
    }
    manager.purge();
    // 64 players, half of them walking, spread over the field.
    std::vector<std::unique_ptr<worldtest::NeutralPlayer>> players;
    auto* part = new worldtest::TestTemplate("soldier");
    for (int i = 0; i < 64; ++i) {
        players.push_back(std::make_unique<worldtest::NeutralPlayer>("p", i, 1 + (i & 1)));
        auto* o = new gametemplatetest::GridControlObject(part);
        // Sixteen columns by four rows, 50 apart: x runs from -400 to 350 and z from -200 to -50.
        o->setAbsolutePosition(math::Vec3(static_cast<float>(i % 16) * 50.0f - 400.0f, 1.0f,
                                          static_cast<float>(i / 16) * 50.0f - 200.0f));
        o->updateFlags(world::OFIsRoot | world::OFIsInGrid | world::OFHasCollision | world::OFIsDynamic, 0);
        o->occupant = players.back().get();
        auto* node = new physics::PointPhysicsNode();
        // Odd players get a speed of 2 along x and even ones stand still. Only the velocity is
        // set; the measuring loop does not change positions.
        node->setVelocity(math::Vec3(i % 2 ? 2.0f : 0.0f, 0.0f, 0.0f));
        o->setExtension(world::kExtPhysicsNode, node);
        node->release();
    }
    w.objects->processCullerUpdates();
    // A fixed start tick makes repeated runs of this function begin alike. After the 70 warm-up
    // steps the first measured update runs at tick 1071.
    core::setTick(1000);
    // Every trigger visited once by the scan before measuring.
    for (int i = 0; i < 70; ++i) {
        core::advanceTicks(1);
        manager.update();
    }
    double seconds = 0.0;
    for (auto _ : state) {
        core::advanceTicks(1);
        // Only the update is between the two clock reads; advancing the tick is left out of the
        // sum.
        const auto start = std::chrono::steady_clock::now();
        manager.update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["active_triggers"] = static_cast<double>(manager.getActiveCount());
    // Mean seconds per step over the step length: 0.0001 s per update gives 0.3 %.
    state.counters["share_of_33ms_step_%"] =
        100.0 * seconds / static_cast<double>(state.iterations()) / kTriggerBenchStepSeconds;
    // The count above has to be read before this call. The manager is emptied while the world and
    // the templates still exist.
    manager.clear();
    part->release();
    areaTemplate->release();
    triggerTemplate->release();
}
BENCHMARK(BM_TriggerManagerStep200Triggers64Players);

void BM_64SoldiersClimbing(benchmark::State& state)
{
    TriggerBenchWorld w;
    auto* ladderTemplate = new game::LadderTemplate();
    std::vector<game::Ladder*> ladders;
    for (int i = 0; i < 64; ++i) {
        auto* l = new LadderBenchLadder(ladderTemplate);
        math::Mat4 m;
        m.setTranslation(math::Vec3(static_cast<float>(i) * 5.0f, 1.0f, 0.0f));
        l->setAbsoluteTransformation(m);
        ladders.push_back(l);
    }
    std::vector<game::LadderClimber> climbers(64);
    std::vector<math::Mat4> at(64);
    // Accepts every placement, so no climb is refused for lack of room.
    const game::LadderPlacementTest anywhere = [](const math::Mat4&) { return true; };
    // Puts climber i back on its ladder with fresh climb state. The height is 1.5 + i % 8, so
    // climber 10 starts at 3.5; the spread from 1.5 to 8.5 keeps the climbers from reaching the
    // top together.
    auto restart = [&](int i) {
        climbers[static_cast<std::size_t>(i)] = game::LadderClimber();
        at[static_cast<std::size_t>(i)] = ladders[static_cast<std::size_t>(i)]->getAbsoluteTransformation();
        math::Vec3 p = at[static_cast<std::size_t>(i)].getTranslation();
        p.y = 1.5f + static_cast<float>(i % 8);
        at[static_cast<std::size_t>(i)].setTranslation(p);
    };
    for (int i = 0; i < 64; ++i)
        restart(i);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 64; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Input goes in before the step, which works on the state the input leaves in the
            // climber.
            game::ladderTakeInput(climbers[k], *ladders[k], at[k].getTranslation().y, 0.0f, false, 1.0f);
            math::Mat4 next;
            // The new transform is taken over only when the climber moved. After an exit the
            // climber starts again, so the load stays at 64; that restart is inside the timed
            // interval. Other results leave the transform as it was.
            const game::LadderStepResult r = game::ladderClimbStep(climbers[k], *ladders[k], at[k], 0.0f,
                                                                   1.0f / 30.0f, anywhere, next);
            if (r == game::LSRMoved)
                at[k] = next;
            else if (r == game::LSRExited)
                restart(i);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["share_of_33ms_step_%"] =
        100.0 * seconds / static_cast<double>(state.iterations()) / kTriggerBenchStepSeconds;
    // The ladders go first, then the manager handles the destroyed objects, and the template they
    // were built from is released last.
    for (game::Ladder* l : ladders)
        l->destroy(true);
    w.objects->processDestroyedObjects();
    ladderTemplate->release();
}
BENCHMARK(BM_64SoldiersClimbing);

} // namespace
