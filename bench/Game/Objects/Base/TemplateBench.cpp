// Content scripts through the real template commands: property lines per
// second for a generated script of 100,000 lines, beside the console's own
// line rate for the same number of lines of a command that does nothing.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/WorldCommandLists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Both benchmarks run this many lines, so the two line rates can be compared directly.
constexpr int kLines = 100000;

// Every 20th line creates a template (a third of them bundles); the others
// set properties of the kinds content sets most.
std::string contentScript(int lines, int& propertyLines)
{
    // There are 19 forms, so a create line and its properties make a block of 20 lines. Each form
    // takes at most one integer, because the loop below passes a single number to snprintf; forms
    // without %d ignore it.
    static const char* const kProperties[] = {
        "ObjectTemplate.geometry objects/rocks/rock_%d\n",
        "ObjectTemplate.setCollisionMesh rock_%d\n",
        "ObjectTemplate.mapMaterial 0 stone %d\n",
        "ObjectTemplate.mass %d.5\n",
        "ObjectTemplate.hasMobilePhysics 1\n",
        "ObjectTemplate.hasCollisionPhysics 1\n",
        "ObjectTemplate.physicsType Mesh\n",
        "ObjectTemplate.drag 0.%d\n",
        "ObjectTemplate.dragModifier 1/%d/1\n",
        "ObjectTemplate.inertiaModifier 0.5/0.5/0.5\n",
        "ObjectTemplate.gravityModifier 0.8\n",
        "ObjectTemplate.grip PGFRollGrip\n",
        "ObjectTemplate.material %d\n",
        "ObjectTemplate.cullRadiusScale 1.5\n",
        "ObjectTemplate.networkableInfo RockInfo\n",
        "ObjectTemplate.hasGlow 1\n",
        "ObjectTemplate.glowType 2\n",
        "ObjectTemplate.treeCollisionDiameter 2\n",
        "ObjectTemplate.relativePositionOffset 0/%d/0\n",
    };
    std::string text;
    char buffer[160];
    propertyLines = 0;
    // Here n counts lines written and t counts templates. With 100,000 lines the loop makes 5,000
    // blocks, which gives 95,000 property lines.
    for (int n = 0, t = 0; n < lines; ++t) {
        // Names wrap after 2,000 templates, so rock_0 is created at t = 0, 2000 and 4000. The type
        // follows t and not the name: rock_0 is a Bundle the first time (0 % 3 = 0) and a
        // SimpleObject the next (2000 % 3 = 2).
        std::snprintf(buffer, sizeof(buffer), "ObjectTemplate.create %s rock_%d\n",
                      t % 3 == 0 ? "Bundle" : "SimpleObject", t % 2000);
        text += buffer;
        ++n;
        for (const char* form : kProperties) {
            // Ends the script at exactly the requested number of lines, even when that is not a
            // multiple of 20 and the last block is cut short.
            if (n == lines)
                break;
            std::snprintf(buffer, sizeof(buffer), form, t % 997);
            text += buffer;
            ++n;
            ++propertyLines;
        }
    }
    return text;
}

// The world singletons and the engine template module, as the program has
// them after start-up.
struct World {
    // Each manager is put in its global as soon as it exists, and the console registry receives
    // its commands before the module is created. The module's init comes last, when all of these
    // are in place.
    World()
    {
        world::runWorldStartupRegistrations();
        world::runEngineTemplateRegistrations();
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        events = new core::EventManager();
        core::g_eventManager = events;
        templates = new world::ObjectTemplateManager();
        world::g_objectTemplateManager = templates;
        io::g_consoleObjects = &registry;
        registry.registerMethods(world::worldSceneCommandList());
        registry.registerMethods(world::worldEditCommandList());
        module = new world::EngineTemplateModule();
        classes->registerServer(module);
        module->init();
    }
    // Goes roughly backwards through the set-up: the module is shut down first, while every
    // manager and the console registry can still be reached through the globals. The object
    // manager is shut down before the templates are released, but is itself released last.
    ~World()
    {
        module->deinit();
        io::g_consoleObjects = nullptr;
        objects->shutdown();
        templates->release();
        world::g_objectTemplateManager = nullptr;
        core::g_eventManager = nullptr;
        events->release();
        // The class manager has to drop the module before the reference held here is released, and
        // must therefore still exist at this point.
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = nullptr;
        objects->release();
        world::g_objectManager = nullptr;
    }

    // A member by value, so it outlives the destructor's body. A console that points to it must be
    // destroyed before the World, as the one declared after it in the benchmark is.
    io::ConsoleObjects registry;
    world::ObjectManager* objects = nullptr;
    core::ClassManager* classes = nullptr;
    core::EventManager* events = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    world::EngineTemplateModule* module = nullptr;
};

void BM_TemplatePropertyLines(benchmark::State& state)
{
    World world;
    io::OldConsole console(&world.registry);
    int propertyLines = 0;
    const std::string script = contentScript(kLines, propertyLines);
    std::string output;
    // An untimed pass over the whole script, which both checks it and creates the templates, so
    // each timed pass meets names that were already used.
    console.execute(script, output, false, false, false, false, true);
    // Output made only of digits and the capitals A to F is accepted. Any other character, such as
    // a space or a lower-case letter, counts as a message and ends the benchmark with the first
    // 200 characters shown.
    if (output.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        state.SkipWithError(("the script did not run as written: " + output.substr(0, 200)).c_str());
        return;
    }
    for (auto _ : state) {
        // Emptied on each pass so that output does not pile up over the iterations.
        output.clear();
        console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    const double iterations = static_cast<double>(state.iterations());
    // A rate counter is divided by the measured time: 10 passes in 2 seconds give 95,000 * 10 / 2
    // = 475,000 property lines a second.
    state.counters["property lines/s"] =
        benchmark::Counter(propertyLines * iterations, benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(kLines * iterations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TemplatePropertyLines)->Unit(benchmark::kMillisecond);

float g_sink = 0.0f;
// The float parameter makes the console convert the argument's text before the call, as it must
// for a numeric property.
void noop(float value)
{
    g_sink = value;
}

// The console alone: the same number of lines of one bound command that
// only stores its argument.
void BM_ConsoleLineRate(benchmark::State& state)
{
    io::ConsoleMethodList list;
    io::ConsoleCommandBuilder b(list);
    b.object("Bench", 2, 0);
    // The object and method names together must match the "Bench.noop" that the script below
    // writes.
    b.method("noop", &noop);
    io::ConsoleObjects registry;
    registry.registerMethods(list);
    io::OldConsole console(&registry);
    std::string script;
    char buffer[64];
    for (int i = 0; i < kLines; ++i) {
        // The argument runs through the same 0 to 996 as in the content script, so the numbers are
        // of similar length.
        std::snprintf(buffer, sizeof(buffer), "Bench.noop %d.5\n", i % 997);
        script += buffer;
    }
    std::string output;
    for (auto _ : state) {
        output.clear();
        console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(kLines * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConsoleLineRate)->Unit(benchmark::kMillisecond);

} // namespace
