// The per-frame work of an animated object: evaluating its trigger tree and
// advancing its playing bundles.

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/MovementTriggers.h"
#include "Animation/BoneAnimation/Trigger.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace anim;

// A root with the given number of movement children, each with one looping
// bundle: every frame starts (reuses) and advances that many records.
void InstanceUpdate(benchmark::State& state)
{
    AnimationSystemManager manager;
    manager.setListening(false);
    auto* system = new AnimationSystem(manager);
    system->addRef();
    system->load("");
    TriggerTable& triggers = *system->getTriggerTable();
    Trigger* root = triggers.createTrigger("Trigger", "root");
    for (int i = 0; i < state.range(0); ++i) {
        const std::string name = "m" + std::to_string(i);
        Trigger* t = triggers.createTrigger("ForwardTrigger", name);
        Bundle* b = system->getBundleTable()->createBundle(name);
        b->length = 1.0f + 0.1f * static_cast<float>(i);
        t->addBundle(b);
        root->addChild(t);
    }
    triggers.numberTriggers();
    std::unique_ptr<AnimationSystemInstance> instance(system->createInstance());
    const math::Vec3 direction(0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        instance->setMovement(1.0f / 30.0f, direction, 3.0f, math::Vec3());
        instance->update(nullptr, 1.0f / 30.0f);
        benchmark::DoNotOptimize(instance->getSpeedFactor());
    }
    instance.reset();
    delete system;
}
BENCHMARK(InstanceUpdate)->Arg(1)->Arg(4)->Arg(16);

} // namespace
