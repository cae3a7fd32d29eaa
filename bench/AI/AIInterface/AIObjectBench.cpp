// One simulation step of the AI objects' move test for 2,000 moving
// primaries of team 1 (each moved by 0.5 between steps, so each tells its
// side's environment), beside a bare loop that makes the same
// squared-distance tests on the same world objects. The environment is the
// test AI library's recording knowledge side without its call lines.

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "Game/Common/AISystem.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"
#include "StandInRunningAI.h"
#include "WorldTestObjects.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPrimaries = 2000;

// The world objects with AI objects of team 1, made once for the process.
struct MovingPrimaries {
    explicit MovingPrimaries(world::IObjectTemplate* objectTemplate)
    {
        core::g_classManager = new core::ClassManager();
        settings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        library = new ai::test::RecordingKnowledgeLibrary(core::g_classManager);
        library->keepCalls = false;
        core::g_classManager->registerSimpleSingleton("AI", static_cast<ai::IAI*>(&aiObject));
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
        ai::AITemplateManager::get()->createTemplate("unit");
        for (int i = 0; i < kPrimaries; ++i) {
            auto* object = new worldtest::CountingObject(objectTemplate);
            object->setAbsolutePosition(math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
            manager->attachAIObject(object, "unit");
            ai::AIObject::of(object)->setTeam(1);
            objects.push_back(object);
            aiObjects.push_back(ai::AIObject::of(object));
        }
    }
    // Every object moves by 0.5 along z, back and forth.
    void move(int step)
    {
        const float z = step % 2 ? 0.5f : 0.0f;
        for (world::IObject* o : objects) {
            math::Vec3 p = o->getAbsolutePosition();
            p.z = z;
            o->setAbsolutePosition(p);
        }
    }

    ai::test::StandInRunningAI aiObject;
    ai::test::RecordingAISettings* settings = nullptr;
    ai::test::RecordingKnowledgeLibrary* library = nullptr;
    ai::GameAIManager* manager = nullptr;
    std::vector<world::IObject*> objects;
    // Their AI objects, as the object manager hands them to the move hook.
    std::vector<ai::IAIObject*> aiObjects;
};

MovingPrimaries& primaries()
{
    static MovingPrimaries* made = new MovingPrimaries(new worldtest::TestTemplate("unit"));
    return *made;
}

void BM_UpdatePositionStep(benchmark::State& state)
{
    MovingPrimaries& w = primaries();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.move(++step);
        state.ResumeTiming();
        for (ai::IAIObject* o : w.aiObjects)
            o->updatePosition(0.0f);
    }
    state.SetItemsProcessed(state.iterations() * kPrimaries);
}
BENCHMARK(BM_UpdatePositionStep)->Unit(benchmark::kMicrosecond);

void BM_BareDistanceTests(benchmark::State& state)
{
    MovingPrimaries& w = primaries();
    std::vector<math::Vec3> last(w.objects.size(), math::Vec3(0.0f, -1.0e9f, 0.0f));
    int step = 0;
    int told = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.move(++step);
        state.ResumeTiming();
        for (std::size_t i = 0; i < w.objects.size(); ++i) {
            const math::Vec3 p = w.objects[i]->getAbsolutePosition();
            if (math::Vec3::vectorTo(last[i], p).lengthSquared() > 0.1f) {
                last[i] = p;
                ++told;
            }
        }
        benchmark::DoNotOptimize(told);
    }
    state.SetItemsProcessed(state.iterations() * kPrimaries);
}
BENCHMARK(BM_BareDistanceTests)->Unit(benchmark::kMicrosecond);

} // namespace
