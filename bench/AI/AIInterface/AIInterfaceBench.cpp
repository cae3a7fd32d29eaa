// The AI library's cost at a level change (load, init, unload through the
// AI interface module) beside loading and unloading the same library bare;
// and the interface cache's refetch beside the same 35 registry look-ups
// made one by one.

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/AISystem.h"
#include "Game/Main/ModuleManager.h"
#include "Platform/DynamicLibrary.h"
#include "Platform/Paths.h"

#include <benchmark/benchmark.h>

namespace {

// Times loading and unloading the AI library, and fetching its interfaces once it is loaded. The
// struct puts a class manager and a settings repository into the globals for one benchmark run and
// releases them at its end. Benchmarks that need it declare it before their module manager, so the
// module manager is destroyed first, while the globals still stand.
struct Program {
    Program()
    {
        core::g_classManager = new core::ClassManager();
        core::g_settingsRepository = new core::SettingsRepository();
        core::g_settingsRepository->setString("botmind", "qvtest_botmind.dll");
    }
    ~Program()
    {
        core::g_settingsRepository->release();
        core::g_settingsRepository = nullptr;
        core::g_classManager->release();
        core::g_classManager = nullptr;
    }
};

void BM_LevelLibraryCycle(benchmark::State& state)
{
    Program program;
    game::ModuleManager manager(nullptr, {});
    for (auto _ : state) {
        if (!manager.createAIModule()) {
            // After SkipWithError the loop has to be left by hand; the benchmark library does not
            // end the current pass itself.
            state.SkipWithError("the test AI library did not load");
            break;
        }
        game::getAIObject()->init(true, false);
        manager.unloadAIModule();
    }
}
BENCHMARK(BM_LevelLibraryCycle);

void BM_BareLibraryCycle(benchmark::State& state)
{
    // Built once outside the loop, so the timing holds no string work.
    const std::string path = platform::executableFolder() + "/libqvtest_botmind.so";
    for (auto _ : state) {
        void* library = platform::openLibrary(path);
        if (!library) {
            state.SkipWithError("the test AI library did not load");
            break;
        }
        // The entry point is looked up but not called, so no start-up work of the AI side is
        // counted here.
        benchmark::DoNotOptimize(platform::librarySymbol(library, "initDll"));
        platform::closeLibrary(library);
    }
}
BENCHMARK(BM_BareLibraryCycle);

void BM_FetchAll(benchmark::State& state)
{
    Program program;
    game::ModuleManager manager(nullptr, {});
    // Loaded and started once before the loop, which leaves only the refetch in the timing.
    manager.createAIModule();
    game::getAIObject()->init(true, false);
    for (auto _ : state)
        ai::AIInterfaceCache::fetchAll();
}
BENCHMARK(BM_FetchAll);

void BM_ThirtyFiveLookUps(benchmark::State& state)
{
    Program program;
    game::ModuleManager manager(nullptr, {});
    manager.createAIModule();
    game::getAIObject()->init(true, false);
    // Holds both blocks end to end, so the two block counts together must not exceed 35.
    void* entries[35];
    for (auto _ : state) {
        for (int i = 0; i < ai::AIInterfaceCache::kFirstBlockCount; ++i)
            entries[i] = core::g_classManager->getSimpleSingleton(
                ai::AIInterfaceCache::name(static_cast<ai::AIInterfaceCache::Name>(i)));
        // Both enums are indexed from 0; the cast picks the overload of name() for the second
        // block, and the offset places its entry 0 right after the first block's last.
        for (int i = 0; i < ai::AIInterfaceCache::kSecondBlockCount; ++i)
            entries[ai::AIInterfaceCache::kFirstBlockCount + i] = core::g_classManager->getSimpleSingleton(
                ai::AIInterfaceCache::name(static_cast<ai::AIInterfaceCache::SecondName>(i)));
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ThirtyFiveLookUps);

} // namespace
