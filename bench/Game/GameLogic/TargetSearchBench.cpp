// Lock-on searches: ten lock-on launchers each asking for their best target
// once a step, as the server's launchers do through the registered targeting
// rules, among 50, 200 and 800 registered target objects. Reported as the
// time of one step's searches and its share of the 33.3 ms simulation step.

#include "GameLogicTestSupport.h"

#include "Core/Math/Random.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"

#include "../../../tests/Scene/Object/NeutralControlObject.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kTargetSearchBenchLaunchers = 10;
constexpr double kTargetSearchBenchStepSeconds = 1.0 / 30.0;

// A target on a vehicle of a team.
using BenchTargetVehicle = worldtest::NeutralControlObject;

BenchTargetVehicle* targetSearchBenchVehicle(int team)
{
    auto* vehicle = new BenchTargetVehicle(nullptr);
    vehicle->team = team;
    return vehicle;
}

class BenchTarget final : public game::ITargetObject {
public:
    BenchTarget(int id, int team, const math::Vec3& position) : m_id(id), m_vehicle(targetSearchBenchVehicle(team))
    {
        m_vehicle->setAbsolutePosition(position);
    }
    ~BenchTarget() { m_vehicle->release(); }
    BenchTarget(const BenchTarget&) = delete;
    BenchTarget& operator=(const BenchTarget&) = delete;
    int getTargetId() override { return m_id; }
    int getTargetKind() override { return 1; }
    bool isTargetActive() override { return true; }
    world::IObject* getTargetWorldObject() override { return m_vehicle; }

private:
    int m_id;
    BenchTargetVehicle* m_vehicle;
};

void BM_LockOnSearchesPerStep(benchmark::State& state)
{
    game::test::GameLogicEnvironment g;
    game::ServerGameLogic& logic = g.createServerGameLogic();
    const int targets = static_cast<int>(state.range(0));
    // Targets of both teams over a 2 km square; the launchers of team 1 in
    // its middle, each aimed another way.
    math::RandomGenerator random(7);
    std::vector<std::unique_ptr<BenchTarget>> list;
    for (int i = 0; i < targets; ++i) {
        const math::Vec3 position(random.uniform(-1000.0f, 1000.0f), random.uniform(0.0f, 50.0f),
                                  random.uniform(-1000.0f, 1000.0f));
        list.push_back(std::make_unique<BenchTarget>(i + 1, 1 + i % 2, position));
        logic.addTargetObject(list.back().get());
    }
    std::vector<BenchTargetVehicle*> launchers;
    std::vector<game::TargetSearch> searches;
    for (int l = 0; l < kTargetSearchBenchLaunchers; ++l) {
        launchers.push_back(targetSearchBenchVehicle(1));
        const float angle = static_cast<float>(l) * 0.6283f;
        game::TargetSearch search;
        search.origin = {static_cast<float>(l) * 20.0f - 100.0f, 10.0f, 0.0f};
        search.direction = {std::sin(angle), 0.0f, std::cos(angle)};
        search.targetType = 1;
        search.maxDistance = 1000.0f;
        search.maxAngle = 45.0f * 0.0174533f;
        search.weaponRoot = launchers.back();
        search.weapon = launchers.back();
        searches.push_back(search);
    }
    game::ITargetingRules& rules = game::targetingRules();
    int found = 0;
    for (auto _ : state)
        for (const game::TargetSearch& search : searches)
            if (rules.findBestTarget(search))
                ++found;
    benchmark::DoNotOptimize(found);
    // Time per step over the step's length, in percent.
    state.counters["percent_of_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTargetSearchBenchStepSeconds / 100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (const auto& target : list)
        logic.removeTargetObject(target.get());
    for (BenchTargetVehicle* launcher : launchers)
        launcher->release();
}
BENCHMARK(BM_LockOnSearchesPerStep)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

} // namespace
