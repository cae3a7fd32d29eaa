// Template component property lines through the real commands: a generated
// script of 100,000 lines that fills the ability, team change, radio and
// script-event components of one template, run by the program's console
// with the template modules registered. Beside it, in the same run, the
// console's own rate: the same number of lines of one stand-in property on
// a plain value.

#include "../PropertyBenchWorld.h"

#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kComponentLines = 100000;

// The world with the template component module registered and initialised.
class ComponentBenchWorld : public propertybench::PropertyBenchWorld {
public:
    ComponentBenchWorld()
    {
        m_module = new game::TemplateComponentModule();
        classes().registerServer(m_module);
        m_module->init();
    }
    ~ComponentBenchWorld()
    {
        m_module->deinit();
        classes().unregisterServer(m_module);
        m_module->release();
    }

private:
    game::TemplateComponentModule* m_module;
};

std::string componentScript()
{
    static const char* const forms[] = {
        "ObjectTemplate.ability.radarRadius %d\n",
        "ObjectTemplate.ability.sprintUseModifier 0.%d\n",
        "ObjectTemplate.ability.hasHealingAbility 1\n",
        "ObjectTemplate.teamChange.changePoints %d\n",
        "ObjectTemplate.teamChange.maxChangePoints %d.5\n",
        "ObjectTemplate.radio.damageMessage HIT_%d\n",
        "ObjectTemplate.radio.destroyedGameEvent %d\n",
        "ObjectTemplate.python.onDamageEvent %d\n",
        "ObjectTemplate.python.onDestroyEvent %d\n",
        "ObjectTemplate.radio.indicationDistance2D 1\n",
    };
    std::string text;
    char buffer[128];
    for (int n = 0; n < kComponentLines; ++n) {
        std::snprintf(buffer, sizeof(buffer), forms[n % 10], 1 + n % 997);
        text += buffer;
    }
    return text;
}

void BM_TemplateComponentPropertyLines(benchmark::State& state)
{
    game::runTemplateComponentRegistrations();
    ComponentBenchWorld world;
    std::string output;
    world.console().execute("ObjectTemplate.create SimpleObject bench_tower\n"
                            "ObjectTemplate.createComponent Ability\n"
                            "ObjectTemplate.createComponent TeamChange\n"
                            "ObjectTemplate.createComponent Radio\n"
                            "ObjectTemplate.createComponent Python\n",
                            output, false, false, false, false, true);
    world.measure(state, componentScript(), kComponentLines);
}
BENCHMARK(BM_TemplateComponentPropertyLines)->Unit(benchmark::kMillisecond);

void BM_ComponentConsoleOwnLines(benchmark::State& state)
{
    ComponentBenchWorld world;
    world.measureConsoleOwnLines(state, kComponentLines);
}
BENCHMARK(BM_ComponentConsoleOwnLines)->Unit(benchmark::kMillisecond);

} // namespace
