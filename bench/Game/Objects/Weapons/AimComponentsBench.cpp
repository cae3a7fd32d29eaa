// The aim components at work. First the spread of one projectile as the
// deviation draws it, two lookups in the shared noise table keyed on the
// input sequence number, beside the same spread from two normal draws per
// projectile, in one run. Then the aim components (deviation, recoil,
// zoom, gun sway, animation) of 64 firearms through one simulation step,
// with the step's share of the 33.3 ms frame as a counter.

#include "../../../../tests/Game/Objects/Game/GameTemplateWorld.h"
#include "../../../../tests/Scene/Object/NeutralPlayer.h"

#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Game/Common/AppliedInputSequence.h"
#include "Game/Objects/Weapons/AimComponents/DeviationNoiseTable.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "IO/Input/InputNames.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kProjectiles = 1024;

void BM_SpreadByTableLookups(benchmark::State& state)
{
    game::deviationNoiseTable();
    int sequence = 0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int index = 0; index < kProjectiles; ++index) {
            const long long key = static_cast<long long>(sequence) + index;
            sum += 0.5f * game::deviationNoise(key) + 0.5f * game::deviationNoise(key + 1);
        }
        benchmark::DoNotOptimize(sum);
        ++sequence;
    }
    state.SetItemsProcessed(state.iterations() * kProjectiles);
}
BENCHMARK(BM_SpreadByTableLookups);

void BM_SpreadByNormalDraws(benchmark::State& state)
{
    int sequence = 1;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int index = 0; index < kProjectiles; ++index) {
            math::RandomGenerator generator(sequence + index);
            sum += 0.5f * generator.normal() + 0.5f * generator.normal();
        }
        benchmark::DoNotOptimize(sum);
        ++sequence;
    }
    state.SetItemsProcessed(state.iterations() * kProjectiles);
}
BENCHMARK(BM_SpreadByNormalDraws);

constexpr int kFirearms = 64;

// The world and game template modules, a firearm template with the five
// aim families and 64 firearms of it.
class AimBenchWorld : public templatetest::TemplateWorld {
public:
    AimBenchWorld()
    {
        gametemplatetest::GameTemplates::registerCommands();
        start();
        m_gameTemplates.start(*this);
        std::string output;
        console.execute("ObjectTemplate.create GenericFireArm bench_gun\n"
                        "ObjectTemplate.velocity 300\n"
                        "ObjectTemplate.createComponent SoldierDeviationComp\n"
                        "ObjectTemplate.deviation.setFireDev 2 0.5 0.1\n"
                        "ObjectTemplate.deviation.setTurnDev 3 0.5 0.5 0.1\n"
                        "ObjectTemplate.createComponent SoldierBasedRecoilComp\n"
                        "ObjectTemplate.recoil.hasRecoilForce 1\n"
                        "ObjectTemplate.createComponent DefaultZoomComp\n"
                        "ObjectTemplate.zoom.addZoomFactor 40\n"
                        "ObjectTemplate.createComponent DefaultGunSwayComp\n"
                        "ObjectTemplate.sway.gunSwayPitchMax 1\n"
                        "ObjectTemplate.sway.gunSwayPitchSteps 8\n"
                        "ObjectTemplate.sway.gunSwayPitchFactor 0.1\n"
                        "ObjectTemplate.sway.gunSwayLrMax 1\n"
                        "ObjectTemplate.sway.gunSwayLrSteps 8\n"
                        "ObjectTemplate.sway.gunSwayLrFactor 0.1\n"
                        "ObjectTemplate.createComponent DefaultAnimationComp\n",
                        output, false, false, false, false, true);
        world::IObjectTemplate* gun = templates->findTemplate("bench_gun");
        for (int i = 0; i < kFirearms && gun; ++i) {
            world::IObject* object = gun->createObject();
            object->initialize();
            m_objects.push_back(object);
            game::GenericFireArm* fireArm = game::asGenericFireArm(object);
            m_fireArms.push_back(fireArm);
            if (fireArm) {
                fireArm->setOwner(&m_player);
                fireArm->select();
            }
        }
    }
    ~AimBenchWorld()
    {
        for (world::IObject* object : m_objects)
            objects->deleteObject(object);
        objects->processDestroyedObjects();
        m_gameTemplates.stop(*this);
        stop();
    }

    // One step: each firearm's holder input (deviation, gun sway) and the
    // components' own updates.
    void step(int tick)
    {
        core::setTick(static_cast<unsigned>(tick));
        game::setAppliedInputSequence(tick);
        for (game::GenericFireArm* fireArm : m_fireArms) {
            io::PlayerInputFrame input;
            input.validMask = (1ull << io::PIMouseLookX) | (1ull << io::PIMouseLookY) | (1ull << io::PIThrottle);
            input.values[io::PIMouseLookX] = 0.3f;
            input.values[io::PIMouseLookY] = -0.2f;
            input.values[io::PIThrottle] = 1.0f;
            fireArm->receivePlayerInput(input, false);
            fireArm->applyGunSway(input, 1.0f / 30.0f);
            fireArm->update(1.0f / 30.0f, 0);
            benchmark::DoNotOptimize(input.values[io::PIMouseLookY]);
        }
    }

    bool ready() const { return m_fireArms.size() == kFirearms && m_fireArms.front(); }

private:
    gametemplatetest::GameTemplates m_gameTemplates;
    worldtest::NeutralPlayer m_player;
    std::vector<world::IObject*> m_objects;
    std::vector<game::GenericFireArm*> m_fireArms;
};

void BM_AimComponentsOf64FirearmsPerStep(benchmark::State& state)
{
    AimBenchWorld world;
    if (!world.ready()) {
        state.SkipWithError("the firearms were not made");
        return;
    }
    int tick = 1;
    for (auto _ : state)
        world.step(tick++);
    // The share of one 30 Hz frame the step takes.
    state.counters["share_of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 33.3e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AimComponentsOf64FirearmsPerStep)->Unit(benchmark::kMicrosecond);

} // namespace
