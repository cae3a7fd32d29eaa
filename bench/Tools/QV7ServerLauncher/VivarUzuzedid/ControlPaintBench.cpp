// Painting a panel of the launcher's controls (20 buttons, 5 combo boxes, a
// slider, a spinner and a tab control) beside the same panel of Qt's own
// widgets in the Fusion style, in the same process on the offscreen
// platform; and desaturating the launcher's 800 x 180 background picture.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmap.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSlider.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSpinner.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTabCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace VivarUzuzedid;

namespace {

// Builds two panels with matching layout and contents, one from the launcher's controls and one
// from Qt's, and times rendering each into an in-memory image. paintPanel receives a builder
// function, starts the application through ensureApp, then builds and shows the panel once, so the
// timed loop only clears and renders. The desaturation benchmark shares the application but no
// panel. The application is never deleted, so later calls to ensureApp find it and return.
void ensureApp()
{
    if (QApplication::instance())
        return;
    // The scheme folder is looked for in the working folder: run in a scratch one.
    const auto folder = std::filesystem::temp_directory_path() / "vivar-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication holds a reference to argc and uses argv while it lives, so both must outlast
    // this function.
    static int argc = 1;
    static char name[] = "bench_vivar_controls";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// The panels and the image they are rendered into share this size, so nothing is clipped or left
// over.
constexpr int PanelWidth = 640;
constexpr int PanelHeight = 400;

// Each control has the panel or the tab control as its parent, so Qt deletes them with the
// returned panel.
std::unique_ptr<QWidget> ownPanel()
{
    auto panel = std::make_unique<QWidget>();
    panel->resize(PanelWidth, PanelHeight);
    auto* tabs = new CSuperTabCtrl(panel.get());
    tabs->setGeometry(0, 0, PanelWidth, 120);
    for (const char* name : {"Server", "Maps", "Options"})
        tabs->addPage(new QWidget(tabs), QString::fromLatin1(name));
    // Five columns by four rows: button 7 is in column 2 of row 1, at x 260 and y 160. The last
    // row ends at y 244, above the combo boxes at 260.
    for (int i = 0; i < 20; ++i) {
        auto* button = new CSuperButton(QStringLiteral("Button %1").arg(i), panel.get());
        button->setGeometry(10 + (i % 5) * 125, 130 + (i / 5) * 30, 115, 24);
    }
    for (int i = 0; i < 5; ++i) {
        auto* combo = new CSuperComboBox(panel.get());
        combo->addItems({QStringLiteral("Conquest"), QStringLiteral("Co-op")});
        combo->setGeometry(10 + i * 125, 260, 115, 22);
    }
    auto* slider = new CSuperSlider(panel.get());
    slider->create(QRect(10, 300, 200, 20), panel.get(), 1);
    slider->ctrl().setRange(0, 10);
    slider->ctrl().setPos(4);
    auto* spinner = new CSuperSpinner(panel.get());
    spinner->create(QRect(230, 300, 80, 22), panel.get(), 2);
    spinner->setInt(42);
    return panel;
}

// Repeats the positions, texts and values of ownPanel. A change to one panel belongs in the other
// too, or the two timings no longer compare the same work.
std::unique_ptr<QWidget> qtPanel()
{
    auto panel = std::make_unique<QWidget>();
    panel->resize(PanelWidth, PanelHeight);
    auto* tabs = new QTabWidget(panel.get());
    tabs->setGeometry(0, 0, PanelWidth, 120);
    // The pages need no parent here, since addTab hands them to the tab widget.
    for (const char* name : {"Server", "Maps", "Options"})
        tabs->addTab(new QWidget, QString::fromLatin1(name));
    for (int i = 0; i < 20; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(i), panel.get());
        button->setGeometry(10 + (i % 5) * 125, 130 + (i / 5) * 30, 115, 24);
    }
    for (int i = 0; i < 5; ++i) {
        auto* combo = new QComboBox(panel.get());
        combo->addItems({QStringLiteral("Conquest"), QStringLiteral("Co-op")});
        combo->setGeometry(10 + i * 125, 260, 115, 22);
    }
    auto* slider = new QSlider(Qt::Horizontal, panel.get());
    slider->setGeometry(10, 300, 200, 20);
    slider->setRange(0, 10);
    slider->setValue(4);
    auto* spinner = new QDoubleSpinBox(panel.get());
    spinner->setGeometry(230, 300, 80, 22);
    spinner->setValue(42);
    return panel;
}

// Takes the builder instead of a finished panel because widgets cannot be made before ensureApp
// has created the application.
void paintPanel(benchmark::State& state, std::unique_ptr<QWidget> (*make)())
{
    ensureApp();
    const auto panel = make();
    panel->show();
    QImage image(PanelWidth, PanelHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing is inside the timed loop for both panels, so it adds the same cost to each.
        image.fill(Qt::transparent);
        panel->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintPanelOwnControls(benchmark::State& state)
{
    paintPanel(state, ownPanel);
}
BENCHMARK(BM_PaintPanelOwnControls)->Unit(benchmark::kMicrosecond);

void BM_PaintPanelQtFusion(benchmark::State& state)
{
    paintPanel(state, qtPanel);
}
BENCHMARK(BM_PaintPanelQtFusion)->Unit(benchmark::kMicrosecond);

void BM_DesaturateBackground(benchmark::State& state)
{
    ensureApp();
    // A computed pattern gives mostly coloured pixels: at x 40, y 10 it is red 24, green 70, blue
    // 34.
    QImage picture(800, 180, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) & 255, (y * 3 + x) & 255, (x ^ y) & 255));
    for (auto _ : state) {
        // A new bitmap each round makes desaturate start from the full colours instead of its own
        // earlier result. Loading it is not timed, but its destruction at the end of the round is.
        state.PauseTiming();
        CSuperBitmap bitmap;
        bitmap.setImage(picture);
        state.ResumeTiming();
        bitmap.desaturate(75);
        benchmark::DoNotOptimize(bitmap.image().constBits());
    }
}
BENCHMARK(BM_DesaturateBackground)->Unit(benchmark::kMillisecond);

} // namespace
