// The option tree beside Qt's own QTreeWidget with the same rows, in the
// same process on the offscreen platform: painting 100 and 1000 visible
// rows, and bringing back the expansion and selection of 1000 items
// (the tree's saved state beside setting the same on the QTreeWidget).

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"
#include "tests/Tools/QV7ServerLauncher/VivarUzuzedid/TreeSample.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStyleFactory>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace VivarUzuzedid;

namespace {

void ensureApp()
{
    if (QApplication::instance())
        return;
    // The scheme folder is looked for in the working folder: run in a scratch one.
    const auto folder = std::filesystem::temp_directory_path() / "vivar-tree-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_vivar_tree";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

constexpr int Width = 400;
constexpr int RowPitch = 21;

// Groups of nine settings, every group expanded: groups * 10 rows.
std::unique_ptr<CSuperTree> ownTree(int groups, int height)
{
    auto tree = std::make_unique<CSuperTree>();
    tree->create(0, QRect(0, 0, Width, height), nullptr, 0, 1);
    for (ISuperTreeItem* group : vivartest::fillSampleTree(*tree, groups, false))
        group->setExpanded(true, false);
    return tree;
}

std::unique_ptr<QTreeWidget> qtTree(int groups, int height)
{
    auto tree = std::make_unique<QTreeWidget>();
    tree->resize(Width, height);
    tree->setColumnCount(2);
    tree->setUniformRowHeights(true);
    tree->header()->resizeSection(0, 150);
    for (int g = 0; g < groups; ++g) {
        auto* group = new QTreeWidgetItem(tree.get(), QStringList{QStringLiteral("Group %1").arg(g)});
        for (int k = 0; k < 9; ++k)
            new QTreeWidgetItem(group, QStringList{QStringLiteral("setting %1.%2").arg(g).arg(k),
                                                   QString::number(g * 100 + k)});
        group->setExpanded(true);
    }
    return tree;
}

template <typename Make>
void paintRows(benchmark::State& state, Make make)
{
    ensureApp();
    const int rows = static_cast<int>(state.range(0));
    const int height = rows * RowPitch + 2;
    const auto tree = make(rows / 10, height);
    tree->show();
    QImage image(Width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        tree->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = rows;
}

void BM_PaintRowsOwnTree(benchmark::State& state)
{
    paintRows(state, ownTree);
}
BENCHMARK(BM_PaintRowsOwnTree)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PaintRowsQtTreeWidget(benchmark::State& state)
{
    paintRows(state, qtTree);
}
BENCHMARK(BM_PaintRowsQtTreeWidget)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 100 expanded groups of nine (1000 items), one selected, saved; each round
// collapses them all and restores the saved state.
void BM_RestoreStateOwnTree(benchmark::State& state)
{
    ensureApp();
    const auto tree = ownTree(100, 400);
    tree->show();
    tree->firstItem()->getNextSibling()->getFirstChild()->select(false, false, false);
    tree->saveState(1, tree->rootItem());
    for (auto _ : state) {
        state.PauseTiming();
        tree->firstItem()->setExpanded(false, true);
        tree->selectItem(nullptr, false, false, false);
        state.ResumeTiming();
        tree->restoreState(1, tree->rootItem(), false);
    }
    if (!tree->getSelectedItem() || !tree->firstItem()->isExpanded())
        state.SkipWithError("state not restored");
}
BENCHMARK(BM_RestoreStateOwnTree)->Unit(benchmark::kMicrosecond);

// The same on the QTreeWidget: expand the 100 groups, set the current item.
void BM_RestoreStateQtTreeWidget(benchmark::State& state)
{
    ensureApp();
    const auto tree = qtTree(100, 400);
    tree->show();
    std::vector<QTreeWidgetItem*> groups;
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        groups.push_back(tree->topLevelItem(g));
    QTreeWidgetItem* selected = groups[1]->child(0);
    for (auto _ : state) {
        state.PauseTiming();
        tree->collapseAll();
        tree->setCurrentItem(nullptr);
        state.ResumeTiming();
        for (QTreeWidgetItem* group : groups)
            group->setExpanded(true);
        tree->setCurrentItem(selected);
        tree->scrollToItem(selected);
    }
}
BENCHMARK(BM_RestoreStateQtTreeWidget)->Unit(benchmark::kMicrosecond);

} // namespace
