// 64 firearms in automatic fire: each iteration is one simulation step in
// which every weapon's trigger is held, so each fires whenever its last shot
// has ended (600 rounds a minute: a shot every third step, about 213
// launches a second in all), and the launched projectiles fly and leave the
// world as in the server's frame (object update, then the removals).
// Reported as a share of the 33.3 ms step, with the calls of operator new
// per step after warm-up and the launches per step beside them (counted by
// the counting allocator; projectiles come from the object cache).

#include "../PropertyBenchWorld.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IObjectManager.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kFireArms = 64;
constexpr float kFireBenchStep = 1.0f / 30.0f;
constexpr double kFireBenchStepNs = 1.0e9 / 30.0;

const char* const kFireBenchScript = "ObjectTemplate.create GenericProjectile bench_fire_bullet\n"
                                     "ObjectTemplate.timeToLive CRD_NONE/1.5/0/0\n"
                                     "ObjectTemplate.create GenericFireArm bench_fire_rifle\n"
                                     "ObjectTemplate.projectileTemplate bench_fire_bullet\n"
                                     "ObjectTemplate.velocity 850\n"
                                     "ObjectTemplate.createComponent SingleFireComp\n"
                                     "ObjectTemplate.fire.roundsPerMinute 600\n"
                                     "ObjectTemplate.createComponent DefaultAmmoComp\n"
                                     "ObjectTemplate.ammo.nrOfMags -1\n"
                                     "ObjectTemplate.ammo.magSize -1\n";

class FireBenchWorld : public propertybench::PropertyBenchWorld {
public:
    FireBenchWorld()
    {
        std::string output;
        console().execute(kFireBenchScript, output, false, false, false, false, true);
        // Each create answers the new template's address; nothing else may
        // answer.
        ok = output.find("rror") == std::string::npos && output.find("nknown") == std::string::npos;
        answer = output;
        world::IObjectTemplate* rifle =
            world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate("bench_fire_rifle") : nullptr;
        for (int i = 0; ok && rifle && i < kFireArms; ++i) {
            math::Mat4 at = math::Mat4::identity();
            at.setTranslation(math::Vec3(static_cast<float>(i) * 2.0f, 1.5f, 0.0f));
            world::IObject* object = world::g_objectManager->createObject(rifle, 0, &at);
            game::GenericFireArm* weapon = game::asGenericFireArm(object);
            if (!weapon) {
                ok = false;
                break;
            }
            weapon->select();
            weapon->setForcedInputs(true, false);
            weapons.push_back(weapon);
        }
        ok = ok && static_cast<int>(weapons.size()) == kFireArms;
        core::setTick(100);
    }
    ~FireBenchWorld()
    {
        for (game::GenericFireArm* weapon : weapons)
            world::g_objectManager->deleteObject(weapon);
        world::g_objectManager->processDestroyedObjects();
    }

    // One step; answers the projectiles launched in it.
    int step()
    {
        core::advanceTicks(1);
        int launched = 0;
        for (game::GenericFireArm* weapon : weapons) {
            weapon->handleAction(game::ECEHeld, nullptr);
            auto* fire = static_cast<game::FireCompRuntime*>(
                static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp)));
            if (fire->getLastFireTick() == static_cast<int>(core::getTick()))
                launched += static_cast<int>(fire->getShotObjects().size());
            weapon->update(kFireBenchStep, 0);
        }
        world::g_objectManager->update(kFireBenchStep, 0, 0);
        world::g_objectManager->processDestroyedObjects();
        return launched;
    }

    bool ok = false;
    std::string answer;
    std::vector<game::GenericFireArm*> weapons;
};

void BM_SixtyFourFireArmsInAutomaticFire(benchmark::State& state)
{
    FireBenchWorld world;
    if (!world.ok) {
        state.SkipWithError(("the firearms could not be made: " + world.answer.substr(0, 200)).c_str());
        return;
    }
    // share_of_step: seconds per step over the step's 1/30 s.
    // Two seconds of warm-up fill the object cache with projectiles.
    for (int n = 0; n < 60; ++n)
        world.step();
    long long launches = 0;
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state)
        launches += world.step();
    const long long allocations = benchsupport::countedAllocations() - before;
    const auto steps = static_cast<double>(state.iterations());
    state.counters["launches/step"] = static_cast<double>(launches) / steps;
    state.counters["allocs/step"] = static_cast<double>(allocations) / steps;
    state.counters["share_of_step"] =
        benchmark::Counter(steps * kFireBenchStepNs * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SixtyFourFireArmsInAutomaticFire)->Unit(benchmark::kMicrosecond);

} // namespace
