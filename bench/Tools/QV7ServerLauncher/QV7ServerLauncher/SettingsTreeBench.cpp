// Building the settings page's tree of the launcher's sv object (every
// property asked for its kind, category, value, type and range through the
// console, and its item made) beside as many bare OldConsole::execute calls
// of one property read, in the same process on the same console.

#include "IO/Console/IConsole.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The application, a working folder with the sample mod's settings and the
// launcher's engine, once.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const fs::path folder = fs::temp_directory_path() / ("launcher-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "mods/qv7300");
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Settings", folder / "mods/qv7300/Settings",
             fs::copy_options::recursive);
    fs::current_path(folder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_launcher_settings_tree";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    VivarUzuzedid::registerOptionItemKinds();
    launcher::setUpLauncherEngine();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(fs::current_path(), ignored);
    });
}

// The console queries one build of the sv tree runs: the method list, and
// per method the set/get test, then for a property its category, value,
// type and range test, and for a ranged one its range and step.
long long queriesPerBuild()
{
    long long count = 1;
    std::istringstream methods(launcher::runConsoleQuery("Console.getActiveMethods sv"));
    for (std::string name; std::getline(methods, name);) {
        ++count;
        if (launcher::runConsoleQuery("Console.isSetGet sv %s", name.c_str()) != "1")
            continue;
        count += 4;
        if (launcher::runConsoleQuery("Console.hasRange sv %s", name.c_str()) == "1")
            count += 2;
    }
    return count;
}

void BM_BuildSvTree(benchmark::State& state)
{
    setUp();
    QWidget window;
    window.resize(600, 700);
    auto* tree = new launcher::CConsoleObjectTree(&window);
    tree->create(0, QRect(0, 0, 590, 690), &window, VivarUzuzedid::CSuperTree::FlagInfoPanel, 100);
    tree->setHook(&launcher::settingsHook);
    for (auto _ : state)
        tree->addObjectProperties("sv", "", true, true, false, false, "");
    state.counters["queries"] = static_cast<double>(queriesPerBuild());
    delete tree;
}
BENCHMARK(BM_BuildSvTree)->Unit(benchmark::kMillisecond);

// The same console traffic without the items: every query the build runs,
// through the tree's query function.
void BM_TreeQueriesOnly(benchmark::State& state)
{
    setUp();
    std::vector<std::string> names;
    std::istringstream methods(launcher::runConsoleQuery("Console.getActiveMethods sv"));
    for (std::string name; std::getline(methods, name);)
        names.push_back(name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(launcher::runConsoleQuery("Console.getActiveMethods %s", "sv").data());
        for (const std::string& p : names) {
            const char* n = p.c_str();
            if (launcher::runConsoleQuery("Console.isSetGet sv %s", n) != "1")
                continue;
            benchmark::DoNotOptimize(launcher::runConsoleQuery("Console.getCategory sv %s", n).data());
            benchmark::DoNotOptimize(launcher::runConsoleQuery("sv.%s", n).data());
            benchmark::DoNotOptimize(launcher::runConsoleQuery("Console.getArgumentTypes sv %s", n).data());
            if (launcher::runConsoleQuery("Console.hasRange sv %s", n) == "1") {
                benchmark::DoNotOptimize(launcher::runConsoleQuery("Console.getRange sv %s", n).data());
                benchmark::DoNotOptimize(launcher::runConsoleQuery("Console.getDelta sv %s", n).data());
            }
        }
    }
    state.counters["queries"] = static_cast<double>(queriesPerBuild());
}
BENCHMARK(BM_TreeQueriesOnly)->Unit(benchmark::kMillisecond);

void BM_BareConsoleCalls(benchmark::State& state)
{
    setUp();
    const long long count = queriesPerBuild();
    io::IConsole* console = launcher::launcherConsole();
    const std::string line = "sv.serverName\n";
    std::string output;
    for (auto _ : state) {
        for (long long i = 0; i < count; ++i) {
            output.clear();
            console->execute(line, output, false, false, false, false, false);
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.counters["queries"] = static_cast<double>(count);
}
BENCHMARK(BM_BareConsoleCalls)->Unit(benchmark::kMillisecond);

} // namespace
