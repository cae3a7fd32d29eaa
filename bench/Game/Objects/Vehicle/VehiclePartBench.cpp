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
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "Game/Objects/Vehicle/ForceObjectTemplate.h"
#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Game/Objects/Vehicle/RotorTemplate.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Objects/Vehicle/WingTemplate.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Core/Math/Matrix.h"
#include "LevelGround.h"
#include "OwnPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/PhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Both step helpers pass this length to the parts' input, update and spin calls, and partBenchMove
// also passes it to the physics node. The two share_of_step_pct counters write the same step out
// as 0.0333333, so a change here has to be made there too.
constexpr float kPartBenchStep = 1.0f / 30.0f;

// Makes the template in the given manager and narrows it through the class id rather than a C++
// cast across the interface. The answer is null when the manager makes no template.
world::BundleTemplate* partBenchTemplate(world::ObjectTemplateManager& templates, const char* type,
                                         const std::string& name)
{
    world::IObjectTemplate* t = templates.createTemplate(type, name);
    return t ? static_cast<world::BundleTemplate*>(t->castToClass(world::kClassIdBundleTemplate)) : nullptr;
}

// The bundle pointer from partBenchTemplate is asked again for the engine class, so the
// static_cast rests on the class id given to castToClass. The type passed in is what sets the four
// vehicle kinds' engines apart here; gears, limits, speed and input are the same for all of them.
game::EngineTemplate* partBenchEngine(world::ObjectTemplateManager& templates, const std::string& name, int type)
{
    auto* t = static_cast<game::EngineTemplate*>(
        partBenchTemplate(templates, "Engine", name)->castToClass(game::kClassIdEngineTemplate));
    t->setEngineType(type);
    t->setNumberOfGears(4);
    // Rotation limits, speed and acceleration are set on the third axis alone and throttle is
    // bound to roll, so the benchmark's throttle input is what drives the engine.
    t->m_maxRotation = math::Vec3(0.0f, 0.0f, 1.0f);
    t->m_minRotation = math::Vec3(0.0f, 0.0f, -1.0f);
    t->m_maxSpeed = math::Vec3(0.0f, 0.0f, 2.0f);
    t->m_acceleration = math::Vec3(0.0f, 0.0f, 20.0f);
    t->setInputToRoll(io::PIThrottle);
    return t;
}

// Walks the object tree depth first, parent before children, so an engine has taken its input and
// run its update before the wheels below it are updated. Siblings go in list order.
void partBenchStep(world::IObject* o, const io::PlayerInputFrame& input)
{
    // The engine test comes first and the other is an else, so an object takes the input once even
    // if it matches both types.
    if (auto* engine = dynamic_cast<game::EngineBase*>(o))
        engine->handlePlayerInput(nullptr, input, kPartBenchStep, 3);
    else if (auto* bundle = dynamic_cast<world::RotationalBundle*>(o))
        bundle->handlePlayerInput(nullptr, input, kPartBenchStep, 3);
    o->update(kPartBenchStep, 3);
    // The spin is an extra call for rotors, made after their ordinary update in the same step.
    if (auto* rotor = dynamic_cast<game::RotorObject*>(o))
        rotor->spin(kPartBenchStep);
    for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
        partBenchStep(c, input);
}

// Searches the whole tree, because the engines are children of the vehicle's root bundle and not
// the root itself. The event is sent once per vehicle, before its first step.
void partBenchStart(world::IObject* o)
{
    if (auto* engine = dynamic_cast<game::EngineBase*>(o))
        engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
        partBenchStart(c);
}

// The program's world singletons with the engine's own template kinds
// (bundles among them) and the vehicle parts, put back as they were when it
// goes.
struct PartBenchWorld {
    // The initializer list reads the three globals before the body overwrites them. Each manager
    // is then put into its global as soon as it is made, so the module set-up further down already
    // finds the bench's own managers there.
    PartBenchWorld()
        : savedObjects(world::g_objectManager), savedTemplates(world::g_objectTemplateManager),
          savedClasses(core::g_classManager)
    {
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        templates = new world::ObjectTemplateManager();
        world::g_objectTemplateManager = templates;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        baseKinds = new world::EngineTemplateModule();
        classes->registerServer(baseKinds);
        baseKinds->init();
        game::runVehiclePartTemplateRegistrations();
        parts = new game::VehiclePartTemplateModule();
        classes->registerServer(parts);
        parts->init();
    }
    // Undoes the constructor in reverse: templates go while both modules are still registered,
    // then the vehicle parts, then the base kinds, then the managers. The globals are put back
    // last, so they still name the bench's managers while the modules shut down. Objects built
    // from the templates must be gone by now; both benchmarks destroy theirs first.
    ~PartBenchWorld()
    {
        templates->deleteTemplates(false);
        parts->deinit();
        classes->unregisterServer(parts);
        parts->release();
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
    // A copy would release the same managers and modules a second time and restore the globals
    // twice.
    PartBenchWorld(const PartBenchWorld&) = delete;
    PartBenchWorld& operator=(const PartBenchWorld&) = delete;

    world::IObjectManager* savedObjects;
    world::IObjectTemplateManager* savedTemplates;
    core::ClassManager* savedClasses;
    world::ObjectManager* objects = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    core::ClassManager* classes = nullptr;
    world::EngineTemplateModule* baseKinds = nullptr;
    game::VehiclePartTemplateModule* parts = nullptr;
};

void BM_DrivenVehicleParts(benchmark::State& state)
{
    const int vehicles = static_cast<int>(state.range(0));
    PartBenchWorld bench;
    world::ObjectManager* objects = bench.objects;
    world::ObjectTemplateManager* templates = bench.templates;
    {
        // One wheel template serves both jeep and tank: their engines refer to it by name, four
        // times each.
        partBenchTemplate(*templates, "Spring", "bench_wheel");
        const struct {
            const char* name;
            int type;
        } kinds[] = {{"bench_jeep", game::kEngineTypeCar},
                     {"bench_tank", game::kEngineTypeTank},
                     {"bench_helicopter", game::kEngineTypeHelicopter},
                     {"bench_plane", game::kEngineTypePlane}};
        std::vector<world::BundleTemplate*> roots;
        // Each kind appears once in the table, so the fixed names bench_rotor, bench_wing and
        // bench_gear are created once. A second helicopter or plane row would create them again
        // under the same name.
        for (const auto& kind : kinds) {
            const std::string engineName = std::string(kind.name) + "_engine";
            game::EngineTemplate* engine = partBenchEngine(*templates, engineName, kind.type);
            world::BundleTemplate* root = partBenchTemplate(*templates, "Bundle", kind.name);
            root->addTemplate(engineName);
            if (kind.type == game::kEngineTypeCar || kind.type == game::kEngineTypeTank) {
                // The wheels hang under the engine, while rotor, wings and gear hang under the
                // root beside it.
                for (int w = 0; w < 4; ++w)
                    engine->addTemplate("bench_wheel");
            } else if (kind.type == game::kEngineTypeHelicopter) {
                auto* rotor = static_cast<game::RotorTemplate*>(
                    partBenchTemplate(*templates, "Rotor", "bench_rotor")->castToClass(game::kClassIdRotorTemplate));
                // Rotor and engine are siblings, so the rotor is told its engine by name.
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
                // Adding the same name twice gives the plane two wings from one template.
                root->addTemplate("bench_wing");
                root->addTemplate("bench_wing");
                partBenchTemplate(*templates, "LandingGear", "bench_gear");
                root->addTemplate("bench_gear");
            }
            roots.push_back(root);
        }
        std::vector<world::IObject*> built;
        for (int v = 0; v < vehicles; ++v) {
            // The kinds take turns: vehicle 0 is a jeep, 1 a tank, 2 a helicopter, 3 a plane, 4 a
            // jeep again. With 40 vehicles that makes ten of each; a count not divisible by four
            // favours the first kinds.
            world::IObject* vehicle = roots[static_cast<std::size_t>(v) % roots.size()]->createObject();
            vehicle->initialize();
            partBenchStart(vehicle);
            built.push_back(vehicle);
        }
        io::PlayerInputFrame input;
        input.values[io::PIThrottle] = 1.0f;
        input.values[io::PIPitch] = 0.5f;
        // One bit per input index, matching the two values set above. The 1ull keeps the shift 64
        // bits wide.
        input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIPitch);
        // Settle the first steps (rotor engine look-ups) outside the count.
        for (world::IObject* vehicle : built)
            partBenchStep(vehicle, input);
        long long allocations = 0;
        long long steps = 0;
        for (auto _ : state) {
            // The count is read on both sides of the vehicle loop, so allocations made elsewhere,
            // such as by the benchmark library, stay out of the sum.
            const long long before = benchsupport::countedAllocations();
            for (world::IObject* vehicle : built)
                partBenchStep(vehicle, input);
            allocations += benchsupport::countedAllocations() - before;
            ++steps;
            // Throttle changes sign after each step, 1, -1, 1 and so on, so the engines don't
            // settle into one constant input. Pitch stays at 0.5.
            input.values[io::PIThrottle] = -input.values[io::PIThrottle];
        }
        state.counters["allocations_per_step"] =
            benchmark::Counter(steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0);
        // The inverted rate gives time per iteration divided by a hundredth of the step, which is
        // a percentage: an iteration of 333 microseconds over 0.000333 s reads as 1.
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        // The vehicles go before the managers and templates they came from, which bench releases
        // at the end of the function.
        for (world::IObject* vehicle : built)
            vehicle->destroy(true);
        objects->shutdown();
    }
}
BENCHMARK(BM_DrivenVehicleParts)->Arg(40)->Unit(benchmark::kMicrosecond);


// A body of the template standing at the place, moved by a node of its own.
world::IObject* partBenchBody(world::BundleTemplate* root, const math::Vec3& at)
{
    // The body is placed before it gets its node, so the place is already set when the node is
    // given.
    world::IObject* body = root->createObject();
    body->initialize();
    math::Mat4 place;
    place.setTranslation(at);
    body->setAbsoluteTransformation(place);
    physicstest::giveOwnPhysicsNode(body);
    return body;
}

// Steps the body's direct children first and the node last, so what the parts do to the body's
// physics comes before the node's update. Children of other types are passed over, and there is no
// descent into grandchildren.
void partBenchMove(world::IObject* body, const io::PlayerInputFrame& input)
{
    for (world::IObject* c = body->getFirstChild(); c; c = c->getNextSibling()) {
        if (auto* legs = dynamic_cast<game::MechLegsObject*>(c)) {
            legs->handlePlayerInput(nullptr, input, kPartBenchStep, 0);
            legs->update(kPartBenchStep, 3);
            // Legs without a response skip the contact work. With one, terrain is handled first,
            // then contacts, then grip.
            if (physics::IResponsePhysics* response = physics::getResponse(legs)) {
                response->handleTerrain(kPartBenchStep);
                response->applyContacts(nullptr);
                response->applyGrip(nullptr);
            }
        } else if (auto* force = dynamic_cast<game::ForceObjectRuntime*>(c)) {
            force->handlePlayerInput(nullptr, input, kPartBenchStep, 0);
            force->update(kPartBenchStep, 3);
        }
    }
    physics::IPhysicsNode* node = physics::getPhysicsNode(body);
    node->update(kPartBenchStep);
    // Copies the node's new matrix back to the body, so the next step's parts start from the moved
    // place.
    body->setAbsoluteTransformation(node->getMatrix());
}

void BM_WalkersAndHoveringAircraft(benchmark::State& state)
{
    const int each = static_cast<int>(state.range(0));
    PartBenchWorld bench;
    world::ObjectManager* objects = bench.objects;
    world::ObjectTemplateManager* templates = bench.templates;
    // The ground is a global outside PartBenchWorld, so this function saves and restores it
    // itself.
    physics::IHeightmapCluster* savedGround = physics::g_heightmapCluster;
    auto* ground = new physicstest::LevelGround();
    physics::g_heightmapCluster = ground;
    {
        partBenchTemplate(*templates, "MechLegs", "bench_legs");
        auto* balance = static_cast<game::ForceObjectTemplate*>(
            templates->createTemplate("ForceObject", "bench_balance")->castToClass(game::kClassIdForceObjectTemplate));
        balance->setKeepUp(true);
        balance->setRegulatePosX(math::Vec2(-0.5f, 0.5f));
        balance->setRegulatePosZ(math::Vec2(-0.5f, 0.5f));
        world::BundleTemplate* walker = partBenchTemplate(*templates, "Bundle", "bench_walker");
        walker->addTemplate("bench_legs");
        walker->addTemplate("bench_balance");
        auto* lift = static_cast<game::ForceObjectTemplate*>(
            templates->createTemplate("ForceObject", "bench_lift")->castToClass(game::kClassIdForceObjectTemplate));
        lift->m_constantForce = 14.73f;
        lift->setRegulatePosY(math::Vec2(-0.4f, 0.6f));
        lift->setTargetPosition(math::Vec3(0.0f, 20.0f, 0.0f));
        lift->setRegulatePitch(math::Vec2(-1.0f, 1.0f));
        world::BundleTemplate* aircraft = partBenchTemplate(*templates, "Bundle", "bench_aircraft");
        aircraft->addTemplate("bench_lift");

        std::vector<world::IObject*> built;
        for (int i = 0; i < each; ++i) {
            // Walkers stand 10 apart along x at z 0, aircraft likewise at z 50: pair 3 is at x 30.
            // The aircraft start at height 10, while the lift's target position has 20.
            built.push_back(partBenchBody(walker, math::Vec3(static_cast<float>(i) * 10.0f, 2.7f, 0.0f)));
            built.push_back(partBenchBody(aircraft, math::Vec3(static_cast<float>(i) * 10.0f, 10.0f, 50.0f)));
        }
        io::PlayerInputFrame input;
        input.values[io::PIThrottle] = 1.0f;
        input.values[io::PIYaw] = 0.3f;
        input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIYaw);
        // One untimed pass keeps first-step work out of the measurement. The input stays constant
        // from here on.
        for (world::IObject* body : built)
            partBenchMove(body, input);
        for (auto _ : state)
            for (world::IObject* body : built)
                partBenchMove(body, input);
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        // Bodies are destroyed while the level ground is still installed.
        for (world::IObject* body : built)
            body->destroy(true);
        objects->shutdown();
    }
    // The global is put back before the ground is released, so it never names a released object.
    physics::g_heightmapCluster = savedGround;
    ground->release();
}
// The argument counts pairs: 20 walkers and 20 aircraft, 40 bodies per iteration.
BENCHMARK(BM_WalkersAndHoveringAircraft)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
