// The launcher's main dialog: from construction to its first paint (engine
// objects, mod catalogue, description table, settings tree, pages, banner)
// beside a bare QDialog holding as many plain Qt widgets; and one tick of
// the 100-ms watch timer over a running child beside a bare waitid on it,
// in the same process.

#include "Game/ServerSettings/MapList.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ProcessLauncher.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/QV7ServerLauncherDlg.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void setUp()
{
    static const bool done = [] {
        const fs::path folder = fs::temp_directory_path() / ("launcher-dialog-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder / "mods/qv7300/Levels/sample_flats");
        fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Settings", folder / "mods/qv7300/Settings",
                 fs::copy_options::recursive);
        fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/mod.desc", folder / "mods/qv7300/mod.desc");
        fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Levels/sample_flats/Info",
                 folder / "mods/qv7300/Levels/sample_flats/Info", fs::copy_options::recursive);
        fs::copy_file(fs::path(QV_SOURCE_ROOT) / "QV7300ServerLauncherBG.bmp", folder / "QV7300ServerLauncherBG.bmp");
        fs::create_directories(folder / "QV7Editor/Settings/VivarUzuzedid");
        fs::create_directories(folder / "home/data");
        fs::current_path(folder);
        ::setenv("HOME", (folder / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "home/data").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bench_launcher_dialog";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        VivarUzuzedid::registerOptionItemKinds();
        launcher::setUpLauncherEngine();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::current_path(), ignored);
        });
        return true;
    }();
    (void)done;
}

// Shows the dialog and runs the event loop until its first paint has run.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    void showAndWait(QWidget& window)
    {
        painted = false;
        window.installEventFilter(this);
        window.show();
        while (!painted)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        window.removeEventFilter(this);
    }
    bool painted = false;
};

int launcherWidgetCount = 0;

void BM_LauncherDialogToFirstPaint(benchmark::State& state)
{
    setUp();
    FirstPaint paint;
    static launcher::CProcessLauncher processes;
    double initSeconds = 0, showSeconds = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        launcher::CQV7ServerLauncherDlg dialog(&processes);
        if (!dialog.initDialog()) {
            state.SkipWithError("the dialog did not initialise");
            return;
        }
        const auto made = std::chrono::steady_clock::now();
        initSeconds += std::chrono::duration<double>(made - began).count();
        paint.showAndWait(dialog);
        showSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count();
        launcherWidgetCount = static_cast<int>(dialog.findChildren<QWidget*>().size());
        dialog.hide();
        game::MapList::getInstance().clear(true);
    }
    state.counters["widgets"] = launcherWidgetCount;
    // The part before the first show: engine objects, files, controls.
    state.counters["init_ms"] = benchmark::Counter(initSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["show_ms"] = benchmark::Counter(showSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LauncherDialogToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peer: a QDialog of 800 x 600 with as many plain widgets as the
// launcher's dialog has (measured by the benchmark above): a tree widget
// filled with the same number of rows as the settings tree has properties,
// a combo box, and push buttons, labels and check boxes for the rest.
void BM_BareDialogToFirstPaint(benchmark::State& state)
{
    setUp();
    const int widgets = launcherWidgetCount > 0 ? launcherWidgetCount : 64;
    FirstPaint paint;
    for (auto _ : state) {
        QDialog dialog;
        dialog.setFixedSize(800, 600);
        auto* tree = new QTreeWidget(&dialog);
        tree->setGeometry(5, 190, 790, 380);
        for (int i = 0; i < 70; ++i)
            new QTreeWidgetItem(tree, {QStringLiteral("Setting %1").arg(i), QStringLiteral("%1").arg(i)});
        auto* combo = new QComboBox(&dialog);
        combo->setGeometry(5, 575, 495, 20);
        combo->addItems({QStringLiteral("Default"), QStringLiteral("test")});
        for (int i = 2; i < widgets; ++i) {
            QWidget* w = nullptr;
            switch (i % 3) {
            case 0: w = new QPushButton(QStringLiteral("Button"), &dialog); break;
            case 1: w = new QLabel(QStringLiteral("Label"), &dialog); break;
            default: w = new QCheckBox(QStringLiteral("Check"), &dialog); break;
            }
            w->setGeometry(5 + (i % 12) * 65, 5 + (i / 12) * 22, 60, 20);
        }
        paint.showAndWait(dialog);
        benchmark::DoNotOptimize(dialog.findChildren<QWidget*>().size());
    }
}
BENCHMARK(BM_BareDialogToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Starts a long sleep in place of the server, through the real process
// launcher (own process group, streams on the null device).
class SleeperLauncher : public launcher::CProcessLauncher {
public:
    launcher::ProcessInfo* launch(const std::string&, const std::vector<std::string>&) override
    {
        last = launcher::CProcessLauncher::launch("/bin/sleep", {"600"});
        return last;
    }
    launcher::ProcessInfo* last = nullptr;
};

int answerOk(const QString&, const QString&, unsigned, void*)
{
    return launcher::IDOK;
}

void BM_WatchTimerTick(benchmark::State& state)
{
    setUp();
    launcher::setMessageBoxAnswerer(&answerOk, nullptr);
    auto* sleeper = new SleeperLauncher();
    auto dialog = std::make_unique<launcher::CQV7ServerLauncherDlg>(sleeper);
    if (!dialog->initDialog()) {
        state.SkipWithError("the dialog did not initialise");
        return;
    }
    dialog->pollTimer().stop(); // the ticks are the benchmark's own
    const fs::path configs = fs::current_path() / "home/data/Quarrybound 7300/ServerConfigs";
    fs::create_directories(configs);
    std::ofstream(configs / "bench.con") << "MapList.append sample_flats gpm_cq 16\n";
    dialog->configurations().refreshList();
    dialog->configurations().select("bench");
    dialog->onStart();
    if (!sleeper->last || dialog->startButton()->text() != QStringLiteral("Running")) {
        state.SkipWithError("the stand-in server did not start");
        return;
    }
    for (auto _ : state)
        dialog->onTimer(1);
    if (dialog->startButton()->text() != QStringLiteral("Running"))
        state.SkipWithError("the running child was not seen running");
    sleeper->kill(sleeper->last);
    dialog.reset();
    game::MapList::getInstance().clear(true);
    launcher::setMessageBoxAnswerer(nullptr, nullptr);
}
BENCHMARK(BM_WatchTimerTick);

// The peer: the non-blocking look at a child that leaves it uncollected.
void BM_BareWaitid(benchmark::State& state)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    for (auto _ : state) {
        siginfo_t info{};
        const int rc = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(info.si_pid);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}
BENCHMARK(BM_BareWaitid);

} // namespace
