// The engine's debugging objects in the launcher's console: the profiler's
// timer switches by id and by name, the report's argument range, the debug
// counters' colour, and the allocator's reports with files kept to plain
// names in the per-user folder.

#include "LauncherTestSupport.h"

#include "Core/CoreModule.h"
#include "Core/DebugCounter.h"
#include "Core/Profiler.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/EngineDebugConsoleObjects.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

using launchertest::run;

namespace {

TEST(EngineDebugConsoleTest, ProfilerTimersByIdAndByName)
{
    launchertest::ensureLauncher();
    core::Profiler* profiler = core::g_profiler;
    ASSERT_NE(profiler, nullptr);
    const int other = profiler->findOrAddTimer("physicsStep");
    const int render = profiler->findOrAddTimer("RenderFrame");
    const int rendering = profiler->findOrAddTimer("renderShadows");
    run("profiler.disableAllTimers");
    run("profiler.enableTimerFromName Ren");
    EXPECT_TRUE(profiler->isTimerEnabled(render));
    EXPECT_FALSE(profiler->isTimerEnabled(rendering));
    EXPECT_FALSE(profiler->isTimerEnabled(other));

    // Past the last timer nothing changes.
    run("profiler.enableTimer " + std::to_string(profiler->getTimerCount() + 5));
    run("profiler.enableTimer 600");
    for (int id = 0; id < profiler->getTimerCount(); ++id)
        EXPECT_EQ(profiler->isTimerEnabled(id), id == render) << id;
    run("profiler.enableTimer " + std::to_string(other));
    EXPECT_TRUE(profiler->isTimerEnabled(other));

    EXPECT_NE(run("profiler.listTimers").find("RenderFrame"), std::string::npos);
    // A timer that never ran has no guard time; neither has an unknown id.
    run("profiler.guardTimeForTimer " + std::to_string(render) + " 2.5");
    EXPECT_EQ(run("profiler.guardTimeForTimer " + std::to_string(render)), "0");
    EXPECT_EQ(run("profiler.guardTimeForTimer 600"), "0");
    run("profiler.enableAllTimers");
}

TEST(EngineDebugConsoleTest, ReportFileTakesUpToFourArguments)
{
    launchertest::ensureLauncher();
    EXPECT_EQ(run("profiler.reportFile"), "1");
    EXPECT_EQ(run("profiler.reportFile name 0.5 3 0"), "1");
    EXPECT_NE(run("profiler.reportFile name 0.5 3 0 extra"), "1");
}

TEST(EngineDebugConsoleTest, DebugCounterColourIsStoredAsRgb)
{
    launchertest::ensureLauncher();
    ASSERT_NE(core::g_debugCounterManager, nullptr);
    run("debugCounterManager.setColor 255/0/0");
    EXPECT_EQ(core::g_debugCounterManager->getColor(), 255u * 65536u);
    run("debugCounterManager.setGraphFunction \"fps magnitude\"");
    EXPECT_EQ(run("debugCounterManager.getGraphFunction"), "fps magnitude");
}

TEST(EngineDebugConsoleTest, MemoryReportsAndPlainFileNames)
{
    launchertest::ensureLauncher();
    EXPECT_EQ(run("Memory.allocations.report"), vosk::zum::memory::memoryTraceReport());
    // Files are plain names in the per-user folder; paths are refused.
    EXPECT_EQ(launcher::memoryFilePath("histogram.txt"), launchertest::homeFolder() + "/histogram.txt");
    for (const char* refused : {"", ".", "..", "../outside.txt", "/tmp/x", "a\\b", "sub/x"})
        EXPECT_EQ(launcher::memoryFilePath(refused), "") << refused;
}

} // namespace
