// The round services' per-step work, as shares of the 33.3 ms simulation
// step: a titan correction that rewinds both titans 30 ticks with 50
// obstacles near one of them, and the trigger manager's step over 1,000
// listed triggers of which 10 % have objects near them.

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/Objects/Game/TriggerManager.h"

#include "../../../tests/Game/GameLogic/TitanTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kStepSeconds = 1.0 / 30.0;

void BM_TitanCorrection30TicksBack50Obstacles(benchmark::State& state)
{
    titantest::StandInTitanWorld world;
    world.add(0.0f, 100.0f, 0.0f, 1, 40.0f);
    world.add(3000.0f, 100.0f, 0.0f, 2, 40.0f);
    // Fifty obstacles around the first titan's path, all within reach.
    for (int i = 0; i < 50; ++i) {
        const float angle = static_cast<float>(i) * 0.1256637f;
        world.obstacles.push_back(world.add(60.0f * std::cos(angle), 100.0f, 60.0f * std::sin(angle), 0, 5.0f));
    }
    game::TitanManager titans;
    titans.setWorld(&world);
    titans.setRole(0);
    titans.setGameMode("gpm_ti");
    titans.init();
    // Both titans hold their places: the first among the obstacles.
    titans.getSync(1)->addOrder(0, game::TitanXZ{2.0f, 0.0f});
    titans.getSync(2)->addOrder(0, game::TitanXZ{3000.0f, 2.0f});
    unsigned now = 300;
    core::setTick(now);
    titans.update(now);
    double seconds = 0.0;
    for (auto _ : state) {
        // One ordinary step, then a state sync 30 ticks back that is 0.001
        // off: both titans rewind and simulate those 30 ticks again.
        ++now;
        core::setTick(now);
        titans.update(now);
        game::TitanState synced;
        titans.getSync(1)->getState(now - 30, synced);
        synced.position.x += 0.001f;
        const auto start = std::chrono::steady_clock::now();
        titans.getSync(1)->onStateSync(now - 30, synced);
        titans.update(now);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["share_of_33ms_step_%"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kStepSeconds;
    core::setTick(0);
}
BENCHMARK(BM_TitanCorrection30TicksBack50Obstacles);

// A trigger that finds objects near it by a distance test over eight
// objects of its own.
class BenchTrigger final : public game::ITriggerObject {
public:
    BenchTrigger(float x, bool occupied) : m_x(x)
    {
        for (int i = 0; i < 8; ++i)
            m_objects[i] = occupied && i == 0 ? x + 1.0f : x + 100.0f + static_cast<float>(i);
    }
    int getEvents() override { return game::TEKPeriodicA | game::TEKExplosion; }
    bool isInRange(const math::Vec3& p) override { return std::fabs(p.x - m_x) < 10.0f; }
    void onEvent(int, world::IObject*) override {}
    void test() override { benchmark::DoNotOptimize(++m_tests); }
    bool hasObjectsNear() override
    {
        int near = 0;
        for (float o : m_objects)
            near += std::fabs(o - m_x) < 10.0f ? 1 : 0;
        return near > 0;
    }
    void prepare() override {}
    bool isReady() override { return true; }

private:
    float m_x;
    float m_objects[8];
    int m_tests = 0;
};

void BM_TriggerScanOf1000Triggers(benchmark::State& state)
{
    game::TriggerManager manager;
    std::vector<std::unique_ptr<BenchTrigger>> triggers;
    for (int i = 0; i < 1000; ++i) {
        triggers.push_back(std::make_unique<BenchTrigger>(static_cast<float>(i) * 50.0f, i % 10 == 0));
        manager.addTrigger(triggers.back().get());
    }
    // Every occupied trigger found once.
    for (int i = 0; i < 400; ++i)
        manager.update();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        manager.update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["active"] = static_cast<double>(manager.getActiveCount());
    state.counters["share_of_33ms_step_%"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kStepSeconds;
}
BENCHMARK(BM_TriggerScanOf1000Triggers);

} // namespace
