// The part step of 40 driven vehicles, ten each of jeeps (an engine with
// four wheels), tanks (a tracked engine with four wheels), helicopters (an
// engine and its rotor) and planes (an engine, two wings and a landing
// gear): every engine takes an input record and runs its speed model, every
// wing, gear and rotor its own step, as a share of the 33.3 ms step, with
// the calls of operator new per step (counted by the counting allocator;
// the step makes none).

#include "Core/ClassManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Game/Objects/Vehicle/RotorTemplate.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Objects/Vehicle/WingTemplate.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr float kPartBenchStep = 1.0f / 30.0f;

world::BundleTemplate* partBenchTemplate(world::ObjectTemplateManager& templates, const char* type,
                                         const std::string& name)
{
    world::IObjectTemplate* t = templates.createTemplate(type, name);
    return t ? static_cast<world::BundleTemplate*>(t->castToClass(world::kClassIdBundleTemplate)) : nullptr;
}

game::EngineTemplate* partBenchEngine(world::ObjectTemplateManager& templates, const std::string& name, int type)
{
    auto* t = static_cast<game::EngineTemplate*>(
        partBenchTemplate(templates, "Engine", name)->castToClass(game::kClassIdEngineTemplate));
    t->setEngineType(type);
    t->setNumberOfGears(4);
    t->m_maxRotation = math::Vec3(0.0f, 0.0f, 1.0f);
    t->m_minRotation = math::Vec3(0.0f, 0.0f, -1.0f);
    t->m_maxSpeed = math::Vec3(0.0f, 0.0f, 2.0f);
    t->m_acceleration = math::Vec3(0.0f, 0.0f, 20.0f);
    t->setInputToRoll(io::PIThrottle);
    return t;
}

void partBenchStep(world::IObject* o, const io::PlayerInputFrame& input)
{
    if (auto* engine = dynamic_cast<game::EngineBase*>(o))
        engine->handlePlayerInput(nullptr, input, kPartBenchStep, 3);
    else if (auto* bundle = dynamic_cast<world::RotationalBundle*>(o))
        bundle->handlePlayerInput(nullptr, input, kPartBenchStep, 3);
    o->update(kPartBenchStep, 3);
    if (auto* rotor = dynamic_cast<game::RotorObject*>(o))
        rotor->spin(kPartBenchStep);
    for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
        partBenchStep(c, input);
}

void partBenchStart(world::IObject* o)
{
    if (auto* engine = dynamic_cast<game::EngineBase*>(o))
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
        partBenchStart(c);
}

void BM_DrivenVehicleParts(benchmark::State& state)
{
    const int vehicles = static_cast<int>(state.range(0));
    world::IObjectManager* savedObjects = world::g_objectManager;
    world::IObjectTemplateManager* savedTemplates = world::g_objectTemplateManager;
    core::ClassManager* savedClasses = core::g_classManager;
    auto* objects = new world::ObjectManager();
    world::g_objectManager = objects;
    auto* templates = new world::ObjectTemplateManager();
    world::g_objectTemplateManager = templates;
    auto* classes = new core::ClassManager();
    core::g_classManager = classes;
    // The engine's own kinds (bundles among them), then the vehicle parts.
    auto* baseKinds = new world::EngineTemplateModule();
    classes->registerServer(baseKinds);
    baseKinds->init();
    game::runVehiclePartTemplateRegistrations();
    auto* module = new game::VehiclePartTemplateModule();
    classes->registerServer(module);
    module->init();
    {
        partBenchTemplate(*templates, "Spring", "bench_wheel");
        const struct {
            const char* name;
            int type;
        } kinds[] = {{"bench_jeep", game::kEngineTypeCar},
                     {"bench_tank", game::kEngineTypeTank},
                     {"bench_helicopter", game::kEngineTypeHelicopter},
                     {"bench_plane", game::kEngineTypePlane}};
        std::vector<world::BundleTemplate*> roots;
        for (const auto& kind : kinds) {
            const std::string engineName = std::string(kind.name) + "_engine";
            game::EngineTemplate* engine = partBenchEngine(*templates, engineName, kind.type);
            world::BundleTemplate* root = partBenchTemplate(*templates, "Bundle", kind.name);
            root->addTemplate(engineName);
            if (kind.type == game::kEngineTypeCar || kind.type == game::kEngineTypeTank) {
                for (int w = 0; w < 4; ++w)
                    engine->addTemplate("bench_wheel");
            } else if (kind.type == game::kEngineTypeHelicopter) {
                auto* rotor = static_cast<game::RotorTemplate*>(
                    partBenchTemplate(*templates, "Rotor", "bench_rotor")->castToClass(game::kClassIdRotorTemplate));
                rotor->m_engineName = engineName;
                root->addTemplate("bench_rotor");
                engine->m_attackSpeed = 30.0f;
            } else {
                auto* wing = static_cast<game::WingTemplate*>(
                    partBenchTemplate(*templates, "Wing", "bench_wing")->castToClass(game::kClassIdWingTemplate));
                wing->m_maxRotation = math::Vec3(0.0f, 20.0f, 0.0f);
                wing->m_minRotation = math::Vec3(0.0f, -20.0f, 0.0f);
                wing->m_maxSpeed = math::Vec3(0.0f, 10.0f, 0.0f);
                wing->m_acceleration = math::Vec3(0.0f, 100.0f, 0.0f);
                wing->setInputToPitch(io::PIPitch);
                root->addTemplate("bench_wing");
                root->addTemplate("bench_wing");
                partBenchTemplate(*templates, "LandingGear", "bench_gear");
                root->addTemplate("bench_gear");
            }
            roots.push_back(root);
        }
        std::vector<world::IObject*> built;
        for (int v = 0; v < vehicles; ++v) {
            world::IObject* vehicle = roots[static_cast<std::size_t>(v) % roots.size()]->createObject();
            vehicle->initialize();
            partBenchStart(vehicle);
            built.push_back(vehicle);
        }
        io::PlayerInputFrame input;
        input.values[io::PIThrottle] = 1.0f;
        input.values[io::PIPitch] = 0.5f;
        input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIPitch);
        // Settle the first steps (rotor engine look-ups) outside the count.
        for (world::IObject* vehicle : built)
            partBenchStep(vehicle, input);
        long long allocations = 0;
        long long steps = 0;
        for (auto _ : state) {
            const long long before = benchsupport::countedAllocations();
            for (world::IObject* vehicle : built)
                partBenchStep(vehicle, input);
            allocations += benchsupport::countedAllocations() - before;
            ++steps;
            input.values[io::PIThrottle] = -input.values[io::PIThrottle];
        }
        state.counters["allocations_per_step"] =
            benchmark::Counter(steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0);
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        for (world::IObject* vehicle : built)
            vehicle->destroy(true);
        objects->shutdown();
    }
    templates->deleteTemplates(false);
    module->deinit();
    classes->unregisterServer(module);
    module->release();
    baseKinds->deinit();
    classes->unregisterServer(baseKinds);
    baseKinds->release();
    classes->release();
    templates->release();
    objects->release();
    world::g_objectManager = savedObjects;
    world::g_objectTemplateManager = savedTemplates;
    core::g_classManager = savedClasses;
}
BENCHMARK(BM_DrivenVehicleParts)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
