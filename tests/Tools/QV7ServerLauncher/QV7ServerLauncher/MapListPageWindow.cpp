// A window holding the map-list page over the launcher's engine and the
// sample mod's levels, for the window check under a virtual X server
// (map_list_page_check.py). Runs in the folder it is started in, with a copy
// of the sample mod's descriptions. Prints the levels list's place and the
// first level row's top; then, after every double click on a level, "maplist"
// and the map list rows' texts separated by "|".

#include "Game/ServerSettings/ModInfo.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherBitmaps.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include "../VivarUzuzedid/GallerySupport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace VivarUzuzedid;

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(QV_SOURCE_ROOT) / "mods/qv7300";
    fs::create_directories("mods/qv7300");
    fs::copy_file(source / "mod.desc", "mods/qv7300/mod.desc", fs::copy_options::skip_existing);
    for (const char* level : {"sample_flats", "sample_ridge"}) {
        const fs::path info = fs::path("Levels") / level / "Info";
        fs::create_directories("mods/qv7300" / info);
        fs::copy_file(source / info / (std::string(level) + ".desc"),
                      "mods/qv7300" / info / (std::string(level) + ".desc"), fs::copy_options::skip_existing);
    }
    fs::create_directories("home");
    ::setenv("XDG_DATA_HOME", (fs::current_path() / "home").c_str(), 1);

    QApplication app(argc, argv);
    vivartest::setGalleryLook(app);
    registerOptionItemKinds();
    if (!launcher::setUpLauncherEngine()) {
        std::fprintf(stderr, "the launcher engine could not be set up\n");
        return 1;
    }
    launcher::registerLauncherBitmaps();
    auto* mods = new game::ModInfo();
    mods->load();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Launcher map list page"));
    window.setFixedSize(520, 300);
    window.move(0, 0);
    auto* page = new launcher::CMapListWindow();
    page->setModInfo(mods);
    page->create(QRect(0, 0, 520, 300), &window, 115);
    page->selectMod("qv7300");

    QObject::connect(page->levelsTree(), &CSuperTree::notify, page, [page](int code, ISuperTreeItem*) {
        if (code != STN_DBLCLK)
            return;
        std::printf("maplist");
        const char* separator = " ";
        for (ISuperTreeItem* row = page->mapListTree()->rootItem()->getFirstChild(); row; row = row->getNextSibling()) {
            std::printf("%s%s", separator, qPrintable(row->getText()));
            separator = "|";
        }
        std::printf("\n");
        std::fflush(stdout);
    });

    window.show();
    window.activateWindow();

    CSuperTree* levels = page->levelsTree();
    const QPoint origin = levels->list()->mapTo(&window, QPoint(0, 0));
    std::printf("levels %d %d %d %d\n", origin.x(), origin.y(), levels->list()->width(), levels->list()->height());
    ISuperTreeItem* first = levels->rootItem()->getFirstChild();
    std::printf("firstLevel %d\n", first ? levels->itemTop(first) - levels->scrollOffset() : -1);
    std::fflush(stdout);
    const int code = app.exec();
    delete page;
    mods->release();
    launcher::tearDownLauncherEngine();
    return code;
}
