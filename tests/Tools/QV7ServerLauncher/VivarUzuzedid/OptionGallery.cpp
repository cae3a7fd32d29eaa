// A window with an option tree holding one item of each editing kind, for
// the editing checks under a virtual X server (option_gallery_check.py).
// Prints the list's place, the column edge and each row's top, then one
// line "changed NAME VALUE" for every value change the tree reports.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include "GallerySupport.h"

#include <QApplication>

#include <cstdio>

using namespace VivarUzuzedid;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vivartest::setGalleryLook(app);
    registerOptionItemKinds();

    QWidget window;
    window.setWindowTitle(QStringLiteral("VivarUzuzedid options"));
    window.setFixedSize(420, 300);
    window.move(0, 0);

    auto* tree = new CSuperTree(&window);
    tree->create(0, QRect(10, 10, 400, 280), &window, 0, 1);
    // Every value is taken, as the settings page takes them.
    QObject::connect(tree, &CSuperTree::notify, tree, [tree](int code, ISuperTreeItem* item) {
        if (code != STN_VALUECHANGED || !item)
            return;
        tree->setNotifyAnswer(1);
        std::printf("changed %s %s\n", qPrintable(item->getText()), qPrintable(item->getValue()));
        std::fflush(stdout);
    });
    struct Row {
        int kind;
        const char* name;
        unsigned flags;
        const char* value;
    };
    const Row rows[] = {{KindEdit, "Name", 0, "server"},       {KindCheck, "Ranked", 0, "0"},
                        {KindCombo, "Mode", 0x800, ""},         {KindCurve, "Envelope", 0, ""},
                        {KindColor, "Tint", 0x8, "10/20/30"},   {KindSpinner, "Players", 0, "16"},
                        {KindSlider, "Ticket", 0, "50"},        {KindIP, "Address", 0, "10.0.0.1"},
                        {KindBundle, "Position", 0x80, "1/2/3"}};
    std::vector<ISuperTreeItem*> items;
    for (const Row& row : rows) {
        ISuperTreeItem* item = tree->createItem(row.kind, nullptr, row.flags);
        item->setText(QString::fromLatin1(row.name));
        if (row.kind == KindCombo) {
            for (const char* choice : {"ctf", "conquest", "coop"})
                item->addChoice(QString::fromLatin1(choice));
            item->selectChoice(QStringLiteral("coop"));
        } else {
            if (row.kind == KindSlider)
                item->setRange(QStringLiteral("0 100"));
            item->setValue(QString::fromLatin1(row.value));
        }
        items.push_back(item);
    }

    window.show();
    window.activateWindow();

    CSuperTreeList* list = tree->list();
    const QPoint origin = list->mapTo(&window, QPoint(0, 0));
    std::printf("list %d %d %d %d\n", origin.x(), origin.y(), list->width(), list->height());
    std::printf("edge %d\n", list->expanderColumnWidth() + tree->getColumnWidth());
    for (size_t i = 0; i < items.size(); ++i)
        std::printf("row%zu %d\n", i, tree->itemTop(items[i]) - tree->scrollOffset());
    std::fflush(stdout);
    return app.exec();
}
