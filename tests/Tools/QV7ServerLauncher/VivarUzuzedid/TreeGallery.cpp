// A window showing an option tree of 100 items with its information panel,
// for the window checks under a virtual X server (tree_gallery_check.py).
// Prints the places the check probes, then runs until closed.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include "GallerySupport.h"
#include "TreeSample.h"

#include <QApplication>

#include <cstdio>

using namespace VivarUzuzedid;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vivartest::setGalleryLook(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("VivarUzuzedid tree"));
    window.setFixedSize(420, 580);
    window.move(0, 0);

    auto* tree = new CSuperTree(&window);
    tree->create(0, QRect(10, 10, 400, 560), &window, CSuperTree::FlagInfoPanel, 1);
    // Ten groups of nine settings: 100 items.
    vivartest::fillSampleTree(*tree, 10, true);
    tree->firstItem()->setExpanded(true, false);
    tree->firstItem()->getNextSibling()->setExpanded(true, false);
    tree->firstItem()->getFirstChild()->getNextSibling()->select(false, false, false);
    tree->setInfoPanelExpanded(true);
    tree->setInfoText(QStringLiteral("The maximum number of players on the server."));

    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.setFocus();

    CSuperTreeList* list = tree->list();
    const QPoint origin = list->mapTo(&window, QPoint(0, 0));
    ISuperTreeItem* group2 = tree->firstItem()->getNextSibling()->getNextSibling();
    std::printf("list %d %d %d %d\n", origin.x(), origin.y(), list->width(), list->height());
    std::printf("group2 %d\n", tree->itemTop(group2) - tree->scrollOffset());
    std::printf("edge %d\n", list->expanderColumnWidth() + tree->getColumnWidth());
    std::fflush(stdout);
    return app.exec();
}
