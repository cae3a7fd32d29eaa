// The change behaviour's full evaluation as a soldier bot's decision runs
// it: 30 carriers of its side parked 10 to 70 m around it on their paths,
// each with a gun, found through the information environment and scored
// with the vehicle scoring, beside a bare loop that scores the same 30
// carriers with the same function, in the same run.

#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIBotBehaviourPattern/BBChange.h"
#include "AI/Main/MobileInformation.h"
#include "SupportFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using math::Vec3;

constexpr int kVehicles = 30;

struct Field : ai::test::SupportFixture {
    Field()
    {
        me = &placeOwn(bit(ai::ITSoldier), Vec3());
        ai::InformationEnvironment::instance()->addObject(1, true, me->handle);
        me->object.handles[1] = me->handle;
        player.vehicle = &me->object;
        change = build(*ai::makeChangeBuilder(), "BBPChange", 4);
        for (int i = 0; i < kVehicles; ++i) {
            const float a = static_cast<float>(i) * 0.7f;
            const float r = 10.0f + 2.0f * static_cast<float>(i);
            const Vec3 at(r * std::sin(a), 0.0f, r * std::cos(a));
            ai::test::PlacedObject& carrier = unit(bit(ai::ITGround), at);
            carrier.physical.hitPoints = 60.0f + static_cast<float>(i);
            ai::test::ScriptedWeapon& gun = arm(carrier, {0});
            for (int t = 0; t < 8; ++t)
                gun.strengths[t] = 0.1f * static_cast<float>((i + t) % 5);
            ai::MobilePathState paths;
            for (ai::MobilePathRecord* p : {&paths.currentMap, &paths.otherMapA, &paths.otherMapB}) {
                p->idA = 0;
                p->idB = 0;
                p->position = at;
            }
            this->at(carrier.handle)->getMobile()->setPathRecords(paths);
            handles.push_back(carrier.handle);
        }
    }

    ai::test::PlacedObject* me = nullptr;
    std::unique_ptr<ai::Behaviour> change;
    std::vector<int> handles;
};

Field& field()
{
    static Field* f = new Field();
    return *f;
}

void BM_ChangeEvaluation30Vehicles(benchmark::State& state)
{
    Field& f = field();
    float rated = 0.0f;
    for (auto _ : state) {
        rated += f.change->evaluateUrgency(*f.bot, true, 1.0f);
        benchmark::DoNotOptimize(rated);
    }
    state.counters["target_found"] = f.change->getTarget(*f.bot) >= 0 ? 1.0 : 0.0;
}
BENCHMARK(BM_ChangeEvaluation30Vehicles);

// The vehicle scoring alone on the same 30 carriers.
void BM_BareScoreVehicles30(benchmark::State& state)
{
    Field& f = field();
    const ai::ObjectInformation* own = f.at(f.me->handle);
    std::vector<ai::ObjectInformation*> records;
    for (int h : f.handles)
        records.push_back(f.at(h));
    for (auto _ : state) {
        float best = 0.0f;
        for (ai::ObjectInformation* record : records)
            best = std::max(best, ai::scoreVehicle(*f.bot, *record, true, own, 1));
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BareScoreVehicles30);

} // namespace
