// The simulation step of 64, 128 and 255 soldiers on the move (walking,
// turning, now and then sprinting, crouching and jumping) on a flat terrain,
// each with its physics node, response and collision mesh: their input,
// terrain contacts, resolution, grip, node and update, as a share of the
// 33.3 ms step.

#include "../../../../tests/Game/Objects/Game/SoldierWorld.h"

#include "Game/Objects/Game/SoldierPhysicsServices.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Scene/Object/ObjectManager.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SoldierStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    world::IObjectManager* savedManager = world::g_objectManager;
    auto* manager = new world::ObjectManager();
    world::g_objectManager = manager;
    game::registerSoldierPhysicsServices();
    auto* soldierTemplate = new game::SoldierTemplate();
    soldierTemplate->setName("bench_soldier");
    {
        soldierworld::SoldierWorld world;
        std::vector<soldierworld::WorldSoldier*> soldiers;
        for (int i = 0; i < count; ++i)
            soldiers.push_back(world.add(soldierTemplate, static_cast<float>(i % 16) * 4.0f,
                                         static_cast<float>(i / 16) * 4.0f));
        io::PlayerInputFrame walk = soldierworld::inputRecord({{3, 1.0f}, {0, 0.3f}, {4, 0.2f}});
        io::PlayerInputFrame crouch = soldierworld::inputRecord({{3, 1.0f}, {38, 1.0f}});
        io::PlayerInputFrame jump = soldierworld::inputRecord({{3, 1.0f}, {9, 1.0f}});
        int step = 0;
        for (auto _ : state) {
            for (int i = 0; i < count; ++i) {
                soldierworld::WorldSoldier& w = *soldiers[static_cast<std::size_t>(i)];
                const int phase = (step + i) % 90;
                if (phase < 30)
                    w.soldier->handleEvent(42, 0, 0);
                world.step(w, phase == 45 ? jump : (phase > 60 && phase < 70 ? crouch : walk));
            }
            ++step;
            benchmark::DoNotOptimize(soldiers.front()->soldier->getAbsolutePosition());
        }
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    soldierTemplate->release();
    manager->shutdown();
    manager->release();
    world::g_objectManager = savedManager;
    game::unregisterSoldierPhysicsServices();
}
BENCHMARK(BM_SoldierStep)->Arg(64)->Arg(128)->Arg(255)->Unit(benchmark::kMicrosecond);

} // namespace
