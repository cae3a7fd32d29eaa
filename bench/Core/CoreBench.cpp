// Event dispatch per simulation step and class-manager lookups.

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/IModule.h"
#include "Core/StringUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace core;

// Times event dispatch and name lookups in the class manager. The event benchmarks register
// counting handlers with an EventManager, then either queue events and call update or send them
// immediately. They take the handlers out again before releasing the manager. The class lookups
// run against a Registry, which feeds a ClassManager from a module that generates numbered names;
// the simple singletons go straight into a manager of their own. Setup and teardown stay outside
// the timed loops.
class CountingHandler : public IEventHandler {
public:
    void handleEvent(int, int eventId, Event*, void*) override { sum += eventId; }
    long long sum = 0;
};

// One step: queue the step's events, update, deliver each to every handler of
// its category. Args: handlers per category, events queued per step.
void BM_EventStep(benchmark::State& state)
{
    const int handlersPerCategory = static_cast<int>(state.range(0));
    const int eventsPerStep = static_cast<int>(state.range(1));
    EventManager* manager = new EventManager();
    std::vector<std::unique_ptr<CountingHandler>> handlers;
    for (int category = 0; category < kEventCategoryCount; ++category) {
        for (int i = 0; i < handlersPerCategory; ++i) {
            handlers.push_back(std::make_unique<CountingHandler>());
            // The last argument cycles through 0 to 6, so the handlers of one category do not all
            // register with the same value.
            manager->registerEventHandler(category, handlers.back().get(), i % 7);
        }
    }
    for (auto _ : state) {
        // Events go round the categories in turn, with the loop index as event id, so the load is
        // spread as evenly as the count allows.
        for (int i = 0; i < eventsPerStep; ++i)
            manager->queueEvent(i % kEventCategoryCount, i, nullptr);
        manager->update(1.0f / 30.0f);
    }
    // Items are queued events, not handler calls: with Args {16, 256} an iteration counts 256
    // items although each event has 16 handlers waiting for it.
    state.SetItemsProcessed(state.iterations() * eventsPerStep);
    // The list does not record a handler's category, so each handler is tried against each
    // category. The manager holds raw pointers, so this comes before the vector destroys the
    // handlers.
    for (int category = 0; category < kEventCategoryCount; ++category)
        for (auto& handler : handlers)
            manager->unregisterEventHandler(category, handler.get());
    manager->release();
}
BENCHMARK(BM_EventStep)->Args({1, 16})->Args({16, 16})->Args({16, 256})->Args({64, 1024});

// Immediate sends outside a dispatch (the embedded event, no allocation).
void BM_EventSendImmediate(benchmark::State& state)
{
    EventManager* manager = new EventManager();
    std::vector<std::unique_ptr<CountingHandler>> handlers;
    for (int i = 0; i < state.range(0); ++i) {
        handlers.push_back(std::make_unique<CountingHandler>());
        manager->registerEventHandler(5, handlers.back().get(), 0);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->sendEvent(5, 1, nullptr));
    for (auto& handler : handlers)
        manager->unregisterEventHandler(5, handler.get());
    manager->release();
}
BENCHMARK(BM_EventSendImmediate)->Arg(1)->Arg(32);

class Dummy : public RefCounted<IRefCounted> {
public:
    void* queryInterface(int interfaceId) override
    {
        // Answers a single interface id and gives null for others; no reference is added here.
        return interfaceId == kIdRefCounted ? static_cast<IRefCounted*>(this) : nullptr;
    }
};

// Storage for the singleton pointers, null at start; registerSingletons hands out the address of
// one slot per singleton.
Dummy* g_dummies[256];

class ManyClassesModule : public RefCounted<IModule> {
public:
    explicit ManyClassesModule(int count) : m_count(count) {}
    void* queryInterface(int interfaceId) override
    {
        return interfaceId == kIdRefCounted ? static_cast<IRefCounted*>(this) : nullptr;
    }
    void registerClasses(std::vector<ClassInfo>& classes) override
    {
        for (int i = 0; i < m_count; ++i)
            classes.push_back({1000 + i, formatString("vosk.zum.bench.Class%d.Standard", i), &createInstance<Dummy>});
    }
    void registerSingletons(std::vector<SingletonInfo>& singletons) override
    {
        // Stops at 256, the size of g_dummies, whatever m_count is. Class id 1000 + i ties each
        // singleton to the class registered with the same index, so Singleton3 is created from
        // class 1003.
        for (int i = 0; i < m_count && i < 256; ++i)
            singletons.push_back({formatString("Singleton%d", i), reinterpret_cast<void**>(&g_dummies[i]), 1, 1000 + i,
                                  SRFImmediateCreation});
    }
    bool init() override { return true; }
    bool deinit() override { return true; }

private:
    int m_count;
};

struct Registry {
    explicit Registry(int count) : manager(new ClassManager()), module(new ManyClassesModule(count))
    {
        manager->registerServer(module);
    }
    // The module is unregistered while both objects still exist; only then are the two references
    // from the constructor dropped.
    ~Registry()
    {
        manager->unregisterServer(module);
        module->release();
        manager->release();
    }
    ClassManager* manager;
    ManyClassesModule* module;
};

// Lookups of the last registered class name (the worst case of the scan).
void BM_ClassIdByName(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Registry registry(count);
    // Upper case on purpose of the lookup: the module registers the name in mixed case, so finding
    // it needs a comparison that ignores case. For a count of 256 the number is 255.
    const std::string name = formatString("VOSK.ZUM.BENCH.CLASS%d.STANDARD", count - 1);
    for (auto _ : state) {
        int classId = 0;
        benchmark::DoNotOptimize(registry.manager->getClassId(name, classId));
        benchmark::DoNotOptimize(classId);
    }
}
BENCHMARK(BM_ClassIdByName)->Arg(16)->Arg(256);

void BM_SingletonByName(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Registry registry(count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(formatString("Singleton%d", i));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.manager->getSingleton(names[next]));
        // Steps through the names and wraps at the end, so the time averages early and late
        // entries.
        next = (next + 1) % names.size();
    }
}
BENCHMARK(BM_SingletonByName)->Arg(16)->Arg(256);

void BM_SimpleSingletonByName(benchmark::State& state)
{
    ClassManager* manager = new ClassManager();
    std::vector<std::string> names;
    // One address serves all the names, since only the lookup is timed; being static, it outlives
    // the manager.
    static int target = 0;
    for (int i = 0; i < state.range(0); ++i) {
        names.push_back(formatString("IAIService%d", i));
        manager->registerSimpleSingleton(names.back(), &target);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->getSimpleSingleton(names[next]));
        next = (next + 1) % names.size();
    }
    manager->release();
}
BENCHMARK(BM_SimpleSingletonByName)->Arg(32);

} // namespace
