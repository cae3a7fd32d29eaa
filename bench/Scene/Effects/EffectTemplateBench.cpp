// Content scripts of effect templates: a generated script of 2,000 emitters,
// particles and decals, each given the properties content gives them (many of
// the same name on several kinds, so the console's first-active search picks
// the active kind's command), run through the program's console over the
// world, engine template and effects modules; beside it, as many lines of one
// stand-in property, the console's own line rate. Then the 2,000 templates
// saved into memory, beside an ostringstream taking the same text. And a
// script of 1,000 particle systems of the five types, 40 lines each, whose
// property commands share their names across the types. And a library of
// 1,000 effect bundles, each with three emitters, a particle and a particle
// system, run and saved the same way.

#include "../../../tests/Scene/Effects/EffectWorld.h"

#include "IO/Console/ConsoleBinding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds console scripts as text, runs them through a test world's console, and times either the
// run or the saving of the templates it made. Each script generator also returns the line count,
// which the rates need, and two of the three return the template names, through which the saves
// are looked up. A script pass begins by deleting the previous pass's templates with the timer
// paused, so the create lines can use the same names again. Two kinds of baseline stand beside
// these: a console with one plain property, and an ostringstream fed the text that the saves
// produced.
constexpr int kTemplates = 2000;

// Each entry is a printf format with at most one %d, filled with the template's index, so emitter
// e_5 names particle p_5; entries without %d ignore the extra argument. The caller passes the
// length 10 by hand, so adding a line means changing that number too.
const char* const kEmitterLines[] = {
    "ObjectTemplate.template p_%d",
    "ObjectTemplate.timeToLive CRD_UNIFORM/0.5/1.5/0",
    "ObjectTemplate.intensity CRD_NONE/8/0/0",
    "ObjectTemplate.delay CRD_UNIFORM/0/0.2/0",
    "ObjectTemplate.relativePositionInUp CRD_NORMAL/0/0.3/1",
    "ObjectTemplate.positionalSpeedInDof CRD_UNIFORM/2/4/0",
    "ObjectTemplate.startRotation CRD_UNIFORM/0/360/0",
    "ObjectTemplate.zRotationSnap 2",
    "ObjectTemplate.showInThirdPerson 1",
    "ObjectTemplate.alternateTemplate1 p_%d",
};
const char* const kParticleLines[] = {
    "ObjectTemplate.geometry effects/particles/spark_%d",
    "ObjectTemplate.timeToLive CRD_UNIFORM/1/3/0",
    "ObjectTemplate.size CRD_NONE/0.4/0/0",
    "ObjectTemplate.mass 0.05",
    "ObjectTemplate.physicsType Point",
    "ObjectTemplate.collisionGroups 24",
    "ObjectTemplate.transparencyGraph 0/-1/0/1",
    "ObjectTemplate.Transparency CRD_UNIFORM/0/0.5/0",
    "ObjectTemplate.sizeModifier 1/2/1",
    "ObjectTemplate.drag CRD_NONE/0.2/0/0",
};
// Values a server without a decal manager keeps (its defaults), so the
// decals save too.
const char* const kDecalLines[] = {
    "ObjectTemplate.isStatic 1",      "ObjectTemplate.size 0",          "ObjectTemplate.rotation 0",
    "ObjectTemplate.randomSize 0",    "ObjectTemplate.color 0/0/0",     "ObjectTemplate.animationSpeed 0",
    "ObjectTemplate.animationEnable 0", "ObjectTemplate.randomRotation 0", "ObjectTemplate.animationFrameCount 0",
    "ObjectTemplate.randomColorIntensity 0",
};

// Particles first, so the emitters find what they name; a third of each.
std::string effectScript(int& lines, std::vector<std::string>& names)
{
    std::string script;
    char buffer[128];
    lines = 0;
    names.clear();
    // Writes one create line and its property lines. A property line names no template, so it has
    // to follow the create line of the template it belongs to. snprintf cuts text beyond 127
    // characters without a word, so longer formats need a larger buffer.
    auto add = [&](const char* type, const char* prefix, int i, const char* const* properties, int count) {
        std::snprintf(buffer, sizeof(buffer), "ObjectTemplate.create %s %s_%d\n", type, prefix, i);
        script += buffer;
        names.push_back(std::string(prefix) + "_" + std::to_string(i));
        ++lines;
        for (int k = 0; k < count; ++k) {
            std::snprintf(buffer, sizeof(buffer), properties[k], i);
            script += buffer;
            script += '\n';
            ++lines;
        }
    };
    // 2000 / 3 gives 666 particles and 666 emitters; the decals take the remaining 668. With 11
    // lines each that makes 22,000 lines.
    const int third = kTemplates / 3;
    for (int i = 0; i < third; ++i)
        add("Particle", "p", i, kParticleLines, 10);
    for (int i = 0; i < third; ++i)
        add("Emitter", "e", i, kEmitterLines, 10);
    for (int i = 0; i < kTemplates - 2 * third; ++i)
        add("Decal", "d", i, kDecalLines, 10);
    return script;
}

// The script is built once and run as a single string per pass. World start, script building and
// stop lie outside the loop, so the rate covers the console's work on the lines.
void BM_EffectTemplateScript(benchmark::State& state)
{
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    std::vector<std::string> names;
    const std::string script = effectScript(lines, names);
    std::string output;
    for (auto _ : state) {
        state.PauseTiming();
        // The active template is cleared before the deletion, so that no deleted template is left
        // as the active one.
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
        // Only the last pass's answers survive to the check after the loop.
        output.clear();
        state.ResumeTiming();
        w.console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    // Only the create lines answer (the template); anything else is a fault.
    if (output.find('!') != std::string::npos)
        state.SkipWithError(("a line failed: " + output.substr(output.find('!') - 40, 80)).c_str());
    // Lines per pass times passes, divided by the measured time: 22,000 lines in 20 ms give 1.1
    // million lines/s.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    w.stop();
}
BENCHMARK(BM_EffectTemplateScript)->Unit(benchmark::kMillisecond);

// 200 systems of each type; 1 + 29 + 10 lines each make 40,000 lines in all.
constexpr int kParticleSystems = 1000;

// The position in this list is the type number, and it also picks the row of kOwnLines, so both
// lists keep the same order and length.
const char* const kParticleSystemTypes[] = {"SpriteParticleSystem", "MeshParticleSystem", "TrailSystem",
                                            "ParticleSystemEmitter", "NonScreenAlignedParticleSystem"};
// Commands every particle system has (29), then each type's own (10).
const char* const kParticleSystemLines[] = {
    "emitterType Radial", "isLocalSystem 0", "noRotationFromParent 1", "emitFrequency 20", "emitTime 1.5",
    "emitDelay 0", "isLooping 1", "emitPrio Medium", "LodDistance High", "QualityLevel Low", "preWarmTime 0",
    "randomSpeed 0.5", "emitSpeed 4", "emitSpeedGraph 1/0/0/1", "emitDirection 0/1/0", "randomDirectionAngle 15/15/15",
    "emitRangeX CRD_UNIFORM/-1/1/0", "emitRangeY CRD_NONE/0/0/0", "emitRangeZ CRD_UNIFORM/-1/1/0",
    "emitRadius 0.5/0.5/0", "showInFirstPerson 1", "showInThirdPerson 1", "showInZoomedMode 0", "timeToLive 2",
    "randomTimeToLive 0.5", "gravity -2", "airResistance 0.2", "windAffectionFactor 0.4", "collisionEnable 0"};
// Each row holds exactly ten entries; a shorter one would leave null pointers that the loop hands
// to snprintf as formats. The same name can take different values by type: randomRotation is one
// number in the first row and three in the second and fourth.
const char* const kOwnLines[][10] = {
    {"particleType Additive", "drawOrder Back", "textureName fx/smoke_%d.dds", "animationEnable 1",
     "animationFrameCount 16", "animationFrameCountX 4", "randomRotation 180", "rotationSpeed 30", "color1 1/0.9/0.8",
     "sizeGraph 1/1/0/1"},
    {"geometry fx/debris_%d", "blendMode Additive", "drawOrder Front", "writeZ 1", "directionalScale 1",
     "randomRotation 90/90/90", "rotationSpeed 10/0/0", "color1 1/1/1", "sizeGraph 1/0/0/1", "alphaCull 0.1"},
    {"textureName fx/trail_%d.dds", "textureTileFactor 2", "numPlanes 2", "fadeInFactor 0.1", "fadeOutFactor 0.8",
     "minTrailVelocity 1", "animationSpeed 8", "color2 0.5/0.5/0.5", "randomSize 0.2", "ParticleMaxSize 4"},
    {"particleSystemTemplate ps_%d", "randomRotation 0/90/0", "randomRotationSpeed 0/10/0", "rotationSpeed 5/5/5",
     "speedFromParticle 0.5", "transparencyGraph 1/-1/0/1", "rotationGraph 0/1/0/0", "gravityGraph 1/0/0/1",
     "airResistanceGraph 0/1/0/1", "collisionSpeedAlongPlane 0.5"},
    {"textureName fx/shard_%d.dds", "animationPlayOnce 1", "animationRandomizedStartFrame 1", "pivotOffset 0.5/0",
     "selfShadowIntensity 0.3", "randomRotationSpeed 20", "color2 0.2/0.2/0.2", "colorBlendGraph 0/1/0/0",
     "randomIntensity 0.1", "lightMapIntensityOffset 0.2"},
};

std::string particleSystemScript(int& lines)
{
    std::string script;
    char buffer[160];
    lines = 0;
    for (int i = 0; i < kParticleSystems; ++i) {
        // The types take turns, so the active type changes with every create line: ps_0 is a
        // SpriteParticleSystem, ps_1 a MeshParticleSystem, ps_7 a TrailSystem.
        const int type = i % 5;
        std::snprintf(buffer, sizeof(buffer), "ObjectTemplate.create %s ps_%d\n", kParticleSystemTypes[type], i);
        script += buffer;
        ++lines;
        // The lists leave out the object name, so it is written here in front of each property.
        // The buffer is shared with the create line, which has already been appended by the time
        // this runs.
        auto add = [&](const char* property) {
            script += "ObjectTemplate.";
            std::snprintf(buffer, sizeof(buffer), property, i);
            script += buffer;
            script += '\n';
            ++lines;
        };
        for (const char* property : kParticleSystemLines)
            add(property);
        for (const char* property : kOwnLines[type])
            add(property);
    }
    return script;
}

void BM_ParticleSystemScript(benchmark::State& state)
{
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    const std::string script = particleSystemScript(lines);
    std::string output;
    for (auto _ : state) {
        state.PauseTiming();
        w.templates->setActiveTemplate(nullptr);
        // ps_0 to ps_999 are created again in every pass, so the earlier ones have to go first;
        // the paused timer keeps that out of the rate.
        w.templates->deleteTemplates(false);
        output.clear();
        state.ResumeTiming();
        w.console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    if (output.find('!') != std::string::npos)
        state.SkipWithError(("a line failed: " + output.substr(output.find('!') - 40, 80)).c_str());
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    w.stop();
}
BENCHMARK(BM_ParticleSystemScript)->Unit(benchmark::kMillisecond);

// Storage behind Bench.value. The two functions reach it with no world, template or active object
// involved, so little but the console's own work is timed.
float g_value = 0.0f;
float valueGet()
{
    return g_value;
}
void valueSet(float value)
{
    g_value = value;
}

// The console alone: as many lines of one property on a plain value.
void BM_ConsoleOwnLines(benchmark::State& state)
{
    int lines = 0;
    std::vector<std::string> names;
    // Called only for its line count, so both benchmarks run 22,000 lines per pass; the text
    // itself is dropped.
    effectScript(lines, names);
    io::ConsoleMethodList list;
    io::ConsoleCommandBuilder b(list);
    b.object("Bench", 2, 0);
    b.property("value", &valueGet, &valueSet);
    io::ConsoleObjects registry;
    registry.registerMethods(list);
    io::OldConsole console(&registry);
    std::string script;
    // Values cycle from 0.5 to 996.5, so index 997 writes 0.5 again; the lines differ in text but
    // go to one property.
    for (int i = 0; i < lines; ++i)
        script += "Bench.value " + std::to_string(i % 997) + ".5\n";
    std::string output;
    for (auto _ : state) {
        output.clear();
        console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConsoleOwnLines)->Unit(benchmark::kMillisecond);

// The templates' saves, in script order.
std::vector<world::IConsoleSaveable*> saveables(effecttest::EffectWorld& w, const std::vector<std::string>& names)
{
    // Gets one entry per name, with null for a template that was not found, so positions still
    // match names. The pointers are borrowed from the world's templates and are of use only until
    // those are deleted or the world is stopped.
    std::vector<world::IConsoleSaveable*> out;
    for (const std::string& name : names) {
        world::IObjectTemplate* t = w.templates->findTemplate(name);
        out.push_back(t ? static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable))
                        : nullptr);
    }
    return out;
}

// The templates are made once by the script, then every pass writes the whole set to a fresh
// stream; creating that stream and letting its buffer grow are part of the measured time, as in
// the ostringstream baseline.
void BM_EffectTemplateSave(benchmark::State& state)
{
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    std::vector<std::string> names;
    std::string output;
    w.console.execute(effectScript(lines, names), output, false, false, false, false, true);
    const std::vector<world::IConsoleSaveable*> all = saveables(w, names);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        // A null entry counts as a refusal, so a template the script failed to make shows up as an
        // error instead of a smaller byte count.
        for (world::IConsoleSaveable* s : all)
            if (!s || !s->save(out)) {
                state.SkipWithError("a template refused its save");
                break;
            }
        bytes = static_cast<std::size_t>(out.tellp());
        benchmark::DoNotOptimize(bytes);
    }
    // Uses the size from the last pass for the whole run, which fits because every pass saves the
    // same set of templates.
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    w.stop();
}
BENCHMARK(BM_EffectTemplateSave)->Unit(benchmark::kMillisecond);

// The same texts, template by template, written into an ostringstream.
void BM_OstringstreamSameText(benchmark::State& state)
{
    // The baseline's bytes come from real saves, so both benchmarks move the same text and the gap
    // between them is the cost of producing it.
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    std::vector<std::string> names;
    std::string output;
    w.console.execute(effectScript(lines, names), output, false, false, false, false, true);
    std::vector<std::string> texts;
    for (world::IConsoleSaveable* s : saveables(w, names)) {
        std::ostringstream one;
        if (s)
            s->save(one);
        texts.push_back(one.str());
    }
    // The texts are copies of their own, so the world can stop before the loop.
    w.stop();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        for (const std::string& text : texts)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        bytes = static_cast<std::size_t>(out.tellp());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OstringstreamSameText)->Unit(benchmark::kMillisecond);

// Six templates and 32 lines per bundle: 4 for the particle, 3 for the system, 15 for the emitters
// and 10 for the bundle itself, so 6,000 templates and 32,000 lines.
constexpr int kBundles = 1000;

// One bundle's templates: the particle and the particle system first, then
// the three emitters that emit them, then the bundle naming the emitters.
// Each template's name goes to names, in script order.
std::string bundleLibraryScript(int& lines, std::vector<std::string>& names)
{
    std::string script;
    char buffer[160];
    lines = 0;
    names.clear();
    // Passes both numbers to every format; formats with one %d or none ignore the rest. A format
    // that needs k has to use i first: be_%d_%d with 7 and 2 gives be_7_2.
    auto line = [&](const char* format, int i, int k = 0) {
        std::snprintf(buffer, sizeof(buffer), format, i, k);
        script += buffer;
        script += '\n';
        ++lines;
    };
    for (int i = 0; i < kBundles; ++i) {
        line("ObjectTemplate.create Particle bp_%d", i);
        names.push_back("bp_" + std::to_string(i));
        line("ObjectTemplate.timeToLive CRD_UNIFORM/1/3/0", i);
        line("ObjectTemplate.mass 0.05", i);
        line("ObjectTemplate.sizeModifier 1/2/1", i);
        line("ObjectTemplate.create SpriteParticleSystem bs_%d", i);
        names.push_back("bs_" + std::to_string(i));
        line("ObjectTemplate.emitterType Radial", i);
        line("ObjectTemplate.showInZoomedMode 0", i);
        for (int k = 0; k < 3; ++k) {
            line("ObjectTemplate.create Emitter be_%d_%d", i, k);
            names.push_back("be_" + std::to_string(i) + "_" + std::to_string(k));
            // The first emitter emits the particle system, the other two the particle. Both were
            // created above, so the name can be found when the line runs.
            line(k == 0 ? "ObjectTemplate.template bs_%d" : "ObjectTemplate.template bp_%d", i);
            line("ObjectTemplate.timeToLive CRD_UNIFORM/0.5/1.5/0", i);
            line("ObjectTemplate.intensity CRD_NONE/8/0/0", i);
            line("ObjectTemplate.positionalSpeedInDof CRD_UNIFORM/2/4/0", i);
        }
        line("ObjectTemplate.create EffectBundle b_%d", i);
        names.push_back("b_" + std::to_string(i));
        for (int k = 0; k < 3; ++k)
            line("ObjectTemplate.addTemplate be_%d_%d", i, k);
        line("ObjectTemplate.timeToLive CRD_UNIFORM/1/2/0", i);
        line("ObjectTemplate.lodDistance 300", i);
        line("ObjectTemplate.addWorkOnMaterial 3", i);
        line("ObjectTemplate.alphaIntensityUsed 1", i);
        line("ObjectTemplate.alphaIntensityFromSpeed 0/20", i);
        line("ObjectTemplate.emitScaleFactorFromAltitude 50/0", i);
    }
    return script;
}

// Runs the 32,000 lines as one string per pass. Within a bundle the active kind goes from particle
// to system to emitter to bundle, and timeToLive is set on three of these four, so the same line
// text has to reach different commands.
void BM_EffectBundleLibraryScript(benchmark::State& state)
{
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    std::vector<std::string> names;
    const std::string script = bundleLibraryScript(lines, names);
    std::string output;
    for (auto _ : state) {
        state.PauseTiming();
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
        output.clear();
        state.ResumeTiming();
        w.console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    if (output.find('!') != std::string::npos)
        state.SkipWithError(("a line failed: " + output.substr(output.find('!') - 40, 80)).c_str());
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    w.stop();
}
BENCHMARK(BM_EffectBundleLibraryScript)->Unit(benchmark::kMillisecond);

void BM_EffectBundleLibrarySave(benchmark::State& state)
{
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    std::vector<std::string> names;
    std::string output;
    w.console.execute(bundleLibraryScript(lines, names), output, false, false, false, false, true);
    const std::vector<world::IConsoleSaveable*> all = saveables(w, names);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        for (world::IConsoleSaveable* s : all)
            if (!s || !s->save(out)) {
                state.SkipWithError("a template refused its save");
                break;
            }
        bytes = static_cast<std::size_t>(out.tellp());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    w.stop();
}
BENCHMARK(BM_EffectBundleLibrarySave)->Unit(benchmark::kMillisecond);

// The library's saved texts written into an ostringstream.
void BM_OstringstreamBundleLibraryText(benchmark::State& state)
{
    // Script, lookup and saves run once to collect the texts; the timed loop then only copies
    // bytes, which is the measure the library save is read against.
    effecttest::EffectWorld w;
    w.start();
    int lines = 0;
    std::vector<std::string> names;
    std::string output;
    w.console.execute(bundleLibraryScript(lines, names), output, false, false, false, false, true);
    std::vector<std::string> texts;
    for (world::IConsoleSaveable* s : saveables(w, names)) {
        std::ostringstream one;
        if (s)
            s->save(one);
        texts.push_back(one.str());
    }
    w.stop();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        for (const std::string& text : texts)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        bytes = static_cast<std::size_t>(out.tellp());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OstringstreamBundleLibraryText)->Unit(benchmark::kMillisecond);

} // namespace
