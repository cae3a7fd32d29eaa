// Content scripts of Sound templates: a generated script of 10,000 Sound
// templates, each given all 24 of its properties, run through the program's
// console over the world and sound modules; beside it, as many lines of one
// stand-in property on a plain value, the console's own line rate.

#include "../../../tests/Scene/Sound/SoundWorld.h"

#include "IO/Console/ConsoleBinding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kTemplates = 10000;

const char* const kPropertyLines[] = {
    "ObjectTemplate.soundFilename \"sound/a.wav,sound/b.wav\"",
    "ObjectTemplate.volumeEnvelope 0/1/0/1/1/2/0/0.5/1/1/1/0/",
    "ObjectTemplate.pitchEnvelope 0/1/0.1/3/0/0/",
    "ObjectTemplate.loopCount 2",
    "ObjectTemplate.minDistance 5",
    "ObjectTemplate.halfVolumeDistance 20",
    "ObjectTemplate.volume 0.8",
    "ObjectTemplate.pitch 1.1",
    "ObjectTemplate.reverbLevel 0.5",
    "ObjectTemplate.soundRadius 12",
    "ObjectTemplate.isTitanAmbient 0",
    "ObjectTemplate.lowSamples 1",
    "ObjectTemplate.mediumSamples 2",
    "ObjectTemplate.randomMode 1",
    "ObjectTemplate.is3dSound 1",
    "ObjectTemplate.stopType 1",
    "ObjectTemplate.pan 0.5",
    "ObjectTemplate.position 1/2/3",
    "ObjectTemplate.coneDirection 0/0/1",
    "ObjectTemplate.coneInnerAngle 90",
    "ObjectTemplate.coneOuterAngle 180",
    "ObjectTemplate.coneOuterVolume 0.5",
    "ObjectTemplate.globalEffectLevel 1",
    "ObjectTemplate.volumeGroup 2",
};

int g_value = 0;
int valueGet()
{
    return g_value;
}
void valueSet(int value)
{
    g_value = value;
}

// The templates' script: "ObjectTemplate.create" prints the template, so
// the output is not looked at; lines counted are every line run.
std::string soundScript(int& lines)
{
    std::string script;
    lines = 0;
    for (int n = 0; n < kTemplates; ++n) {
        script += "ObjectTemplate.create Sound bench_sound_" + std::to_string(n) + "\n";
        ++lines;
        for (const char* line : kPropertyLines) {
            script += line;
            script += '\n';
            ++lines;
        }
    }
    return script;
}

void BM_SoundTemplateScript(benchmark::State& state)
{
    soundtest::SoundWorld world;
    world.start();
    int lines = 0;
    const std::string script = soundScript(lines);
    std::string output;
    for (auto _ : state) {
        output.clear();
        world.console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    // Every property line ran on a Sound template (none answered an error).
    if (world.line("ObjectTemplate.active bench_sound_9999").find("rror") != std::string::npos ||
        world.line("ObjectTemplate.soundRadius") != "12")
        state.SkipWithError("the script did not reach its templates");
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    world.stop();
}
BENCHMARK(BM_SoundTemplateScript)->Unit(benchmark::kMillisecond);

void BM_ConsoleOwnLines(benchmark::State& state)
{
    soundtest::SoundWorld world;
    world.start();
    io::ConsoleMethodList list;
    io::ConsoleCommandBuilder b(list);
    b.object("BenchValue", 2);
    b.property("value", &valueGet, &valueSet);
    world.registry.registerMethods(list);
    const int lines = kTemplates * 25;
    std::string script;
    for (int n = 0; n < lines; ++n)
        script += "BenchValue.value " + std::to_string(1 + n % 997) + "\n";
    std::string output;
    for (auto _ : state) {
        output.clear();
        world.console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    world.registry.unregisterMethods(list);
    world.stop();
}
BENCHMARK(BM_ConsoleOwnLines)->Unit(benchmark::kMillisecond);

} // namespace
