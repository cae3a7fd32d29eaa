// The map-list page and configurations: rebuilding the page's map list of
// 50 entries over a catalogue of 200 levels beside the map list's own
// listing of them, and selecting a configuration (its lines filtered and
// run, then every value of the settings tree read again) beside a bare
// OldConsole::execute of the same lines, in the same process.

#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Times the map-list page and the console against one launcher set up in a scratch folder. The
// first benchmark to run makes world() write the sample levels, start Qt and the engine, and build
// the page, the settings tree and the configuration text, which then serve the rest of the
// process. The map list is a singleton that the benchmarks share, so each one clears it before
// adding entries instead of relying on what the previous one left.
constexpr int kLevels = 200;
constexpr int kEntries = 50;

// The QWidget member needs a running QApplication, so world() makes this object only after the
// application. It is never deleted and lives until the process ends.
struct World {
    QWidget window;
    game::ModInfo* mods = nullptr;
    launcher::CMapListWindow* page = nullptr;
    launcher::CConsoleObjectTree* tree = nullptr;
    std::string configuration;
};

// Pads to three digits, so 7 gives level_007. Level folders, .desc files and map list entries all
// take their names from here, which keeps them matching.
std::string levelName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "level_%03d", i);
    return name;
}

World& world()
{
    static World* w = [] {
        // The process id keeps concurrent runs apart; the copy below has no overwrite option and
        // would throw on files that already exist.
        const fs::path folder = fs::temp_directory_path() / ("launcher-maplist-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder / "mods/qv7300");
        fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Settings", folder / "mods/qv7300/Settings",
                 fs::copy_options::recursive);
        for (int i = 0; i < kLevels; ++i) {
            const fs::path info = folder / "mods/qv7300/Levels" / levelName(i) / "Info";
            fs::create_directories(info);
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the mod is loaded.
            std::ofstream(info / (levelName(i) + ".desc"))
                << "<map><name>Level " << i << "</name><modes><mode type=\"gpm_cq\"/><mode type=\"gpm_ti\"/></modes></map>\n";
        }
        fs::create_directories(folder / "home");
        // The exit handler below deletes whatever the working folder is at that time, so nothing
        // may change it again after this.
        fs::current_path(folder);
        ::setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps a reference to argc and uses argv for its whole life, hence the
        // statics.
        static int argc = 1;
        static char name[] = "bench_launcher_map_list";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        VivarUzuzedid::registerOptionItemKinds();
        launcher::setUpLauncherEngine();
        std::atexit([] {
            // With an error code remove_all does not throw on a failed delete; an exception
            // leaving an exit handler would terminate the process.
            std::error_code ignored;
            fs::remove_all(fs::current_path(), ignored);
        });

        auto* made = new World();
        made->mods = new game::ModInfo();
        made->mods->load();
        made->window.resize(800, 600);
        made->page = new launcher::CMapListWindow();
        made->page->setModInfo(made->mods);
        made->page->create(QRect(0, 0, 790, 300), &made->window, 115);
        made->tree = new launcher::CConsoleObjectTree(&made->window);
        made->tree->create(0, QRect(0, 300, 790, 290), &made->window, 0, 100);
        made->tree->setHook(&launcher::settingsHook);
        made->tree->addObjectProperties("sv", "", true, false, false, false, "");
        // A saved configuration: the settings and 50 map list lines.
        made->configuration = game::g_serverSettings->writeText() + "sv.provider p\nsv.region r\nsv.type t\n\n" +
                              "config.SetCurrentMod qv7300\n\n";
        // 7 and 200 share no factor, so the 50 names are distinct: entry 28 is level_196 and entry
        // 29 wraps from 203 to level_003.
        for (int i = 0; i < kEntries; ++i)
            made->configuration += "MapList.append " + levelName((i * 7) % kLevels) + " gpm_cq\n";
        return made;
    }();
    return *w;
}

// Clears first because the benchmark library may call a benchmark function several times while it
// settles the iteration count.
void fillMapList()
{
    game::MapList& maps = game::MapList::getInstance();
    maps.clear(true);
    for (int i = 0; i < kEntries; ++i)
        maps.append(levelName((i * 7) % kLevels), i % 2 ? "gpm_cq" : "gpm_ti", 0, false);
}

void BM_RefreshMapList(benchmark::State& state)
{
    World& w = world();
    fillMapList();
    for (auto _ : state)
        w.page->refreshMapList();
    state.counters["rows"] = kEntries;
}
BENCHMARK(BM_RefreshMapList)->Unit(benchmark::kMicrosecond);

void BM_MapListListBare(benchmark::State& state)
{
    // Called only for its side effect of setting up the launcher; the page is not used here.
    world();
    fillMapList();
    for (auto _ : state)
        benchmark::DoNotOptimize(game::MapList::getInstance().list(true));
}
BENCHMARK(BM_MapListListBare)->Unit(benchmark::kMicrosecond);

void BM_SelectConfiguration(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        // Clearing is part of the timed round, as in the bare run below, because the configuration
        // text appends its 50 maps every time.
        w.page->clearMapList();
        benchmark::DoNotOptimize(launcher::runConfigurationText(w.configuration));
        w.tree->refreshAllValues();
    }
}
BENCHMARK(BM_SelectConfiguration)->Unit(benchmark::kMicrosecond);

void BM_ExecuteConfigurationBare(benchmark::State& state)
{
    World& w = world();
    io::IConsole* console = launcher::launcherConsole();
    for (auto _ : state) {
        game::MapList::getInstance().clear(true);
        std::string output;
        console->execute(w.configuration, output, false, false, false, false, false);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_ExecuteConfigurationBare)->Unit(benchmark::kMicrosecond);

} // namespace
