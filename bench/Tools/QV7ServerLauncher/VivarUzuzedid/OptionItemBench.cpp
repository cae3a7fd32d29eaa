// The curve editor and the option items' value texts, each beside the bare
// operation it builds on, in the same process on the offscreen platform:
// painting a curve of 200 points beside QPainter::drawPolyline of the same
// points, and value round trips of the bundle and colour items beside
// snprintf/sscanf of the same numbers.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperCurve.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace VivarUzuzedid;

namespace {

// Times curve painting and item value conversion, each next to a plain Qt or C library
// counterpart. The two curve benchmarks fill their own curve through fillCurve, so both draw the
// same points, while the two item benchmarks share one tree kept by items(). The C library pair
// needs neither Qt nor the tree. ensureApp does its work once per process and also registers the
// option item kinds.
void ensureApp()
{
    if (QApplication::instance())
        return;
    const auto folder = std::filesystem::temp_directory_path() / "vivar-option-bench";
    // The folder name is fixed and the folder is left behind; a later run reuses it, as an
    // existing folder is no error here.
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_vivar_options";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    registerOptionItemKinds();
}

constexpr int Points = 200;

// Point 1 has x 0.005 and y 0.5 + 0.4 * (37 - 50) / 50 = 0.396. Over all points y stays between
// 0.1 and 0.892, and x rises from 0 to 0.995. Dividing by 50.0 keeps the fraction that integer
// division would drop.
void fillCurve(CSuperCurve& curve)
{
    curve.resize(398, 398);
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/0/0");
    for (int i = 0; i < Points; ++i)
        curve.addPoint(i / double(Points), 0.5 + 0.4 * ((i * 37) % 100 - 50) / 50.0, 0);
}

void BM_CurvePaint(benchmark::State& state)
{
    ensureApp();
    CSuperCurve curve;
    fillCurve(curve);
    QImage target(curve.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        curve.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_CurvePaint);

void BM_BarePolyline(benchmark::State& state)
{
    ensureApp();
    CSuperCurve curve;
    fillCurve(curve);
    // A reference into the curve, so the curve must outlive the loop and must not gain points
    // during it.
    const std::vector<QPoint>& points = curve.curve(0)->points;
    QImage target(curve.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        painter.setPen(QPen(Qt::white, 0));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        painter.end();
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_BarePolyline);

struct Items {
    Items()
    {
        ensureApp();
        tree.create(0, QRect(0, 0, 400, 300), nullptr, 0, 1);
        bundle = tree.createItem(KindBundle, nullptr, 0x100);
        color = tree.createItem(KindColor, nullptr, 0x20);
    }
    CSuperTree tree;
    ISuperTreeItem* bundle;
    ISuperTreeItem* color;
};

// Made on first use and never deleted, so the tree is not torn down at exit and the item pointers
// stay usable across benchmarks.
Items& items()
{
    static Items* shared = new Items();
    return *shared;
}

void BM_BundleRoundTrip(benchmark::State& state)
{
    ISuperTreeItem* bundle = items().bundle;
    // These four numbers are exact in binary floating point, so a round trip loses nothing to
    // rounding.
    const QString text = QStringLiteral("1.5/-2.25/3/0.125");
    for (auto _ : state) {
        bundle->setValue(text);
        benchmark::DoNotOptimize(bundle->getValue());
    }
}
BENCHMARK(BM_BundleRoundTrip);

void BM_ColorRoundTrip(benchmark::State& state)
{
    ISuperTreeItem* color = items().color;
    const QString text = QStringLiteral("2.000000/1.003922/0.501961");
    for (auto _ : state) {
        color->setValue(text);
        benchmark::DoNotOptimize(color->getValue());
    }
}
BENCHMARK(BM_ColorRoundTrip);

// The same numbers through the C library alone.
void BM_BareFourFloats(benchmark::State& state)
{
    char buffer[128];
    for (auto _ : state) {
        float a, b, c, d;
        std::sscanf("1.5/-2.25/3/0.125", "%f/%f/%f/%f", &a, &b, &c, &d);
        // %g drops trailing zeros, so 3 is written as 3 and the output equals the input text.
        std::snprintf(buffer, sizeof buffer, "%g/%g/%g/%g", a, b, c, d);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_BareFourFloats);

void BM_BareThreeFloats(benchmark::State& state)
{
    char buffer[128];
    for (auto _ : state) {
        float a, b, c;
        std::sscanf("2.000000/1.003922/0.501961", "%f/%f/%f", &a, &b, &c);
        // %f writes six decimals, the form of the input text, so 2 comes back as 2.000000.
        std::snprintf(buffer, sizeof buffer, "%f/%f/%f", a, b, c);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_BareThreeFloats);

} // namespace
