// A window holding the server settings page over the launcher's engine, for
// the window check under a virtual X server (settings_page_check.py). Runs
// in the folder it is started in, with a copy of the sample mod's settings.
// Prints the list's place, the column edge and the ServerName row's top;
// then "info TEXT" whenever the selection shows a text and, for every value
// change, "answer COMMAND VALUE": what the console answers after it.

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherBitmaps.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/TweakerWindow.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include "../VivarUzuzedid/GallerySupport.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>

using namespace VivarUzuzedid;

// Copies the sample settings into the working folder, starts the engine and shows the settings
// tree in a window of fixed size and place, reporting to standard output for a script that drives
// it from outside. The engine must be up before the tree reads the sv object, and the positions
// are printed only once the window is shown. From then on the notification handler does the
// reporting: it sends each edit to the console, rereads the row and prints the console's answer.
// On closing, the tree is deleted before the engine is torn down.
int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    fs::create_directories("mods/qv7300");
    // Files already present are kept, so a second run in the same folder works on the settings it
    // finds there; without that option the copy would throw on the first existing file.
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Settings", "mods/qv7300/Settings",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    fs::create_directories("QV7Editor/Settings/VivarUzuzedid");

    QApplication app(argc, argv);
    vivartest::setGalleryLook(app);
    registerOptionItemKinds();
    if (!launcher::setUpLauncherEngine()) {
        std::fprintf(stderr, "the launcher engine could not be set up\n");
        return 1;
    }
    launcher::registerLauncherBitmaps();
    launcher::CSettingsDescTable descriptions;
    // Not fatal: the page still comes up, only without its descriptions, and the message goes to
    // the error stream so the script's input stays parseable.
    if (!descriptions.load(launcher::CSettingsDescTable::kDefaultPath) || !descriptions.selectColumn("English"))
        std::fprintf(stderr, "Failed to load command description file [Make sure Working Directory is correct]\n");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Launcher settings page"));
    window.setFixedSize(520, 420);
    window.move(0, 0);
    auto* page = new launcher::CTweakerWindow();
    page->create(QRect(0, 0, 520, 420), &window, 1);
    auto* tree = new launcher::CConsoleObjectTree(page);
    tree->create(0, QRect(0, 0, 100, 100), page, CSuperTree::FlagInfoPanel, 100);
    tree->setInfoPanelExpanded(true);
    tree->setHook(&launcher::settingsHook);
    tree->setDescriptionTable(&descriptions);
    tree->setInfoText(QStringLiteral("[info]"));
    tree->setColumnWidth(180);
    tree->addObjectProperties("sv", "", true, false, false, false, "");
    page->resize(520, 420);

    // Connected after the tree has been filled, so nothing that happens during filling is printed.
    QObject::connect(tree, &CSuperTree::notify, tree, [tree](int code, ISuperTreeItem* item) {
        if (code == STN_SELCHANGED) {
            std::printf("info %s\n", qPrintable(tree->infoText()->text()));
        } else if (code == STN_VALUECHANGED) {
            tree->onItemValueChanged(item);
            tree->refreshItemValue(item);
            tree->setNotifyAnswer(1);
            // Rows without a record, such as categories, have no command to ask about and print
            // nothing.
            if (auto* record = launcher::CConsoleObjectTree::recordOf(item))
                std::printf("answer %s %s\n", record->commandName.c_str(),
                            launcher::runConsoleQuery("%s", record->commandName.c_str()).c_str());
        }
        // Output to a pipe is held back until a buffer fills, so without the flush the waiting
        // script would not see the line in time.
        std::fflush(stdout);
    });

    window.show();
    window.activateWindow();

    ISuperTreeItem* serverName = nullptr;
    for (ISuperTreeItem* item = tree->rootItem()->getFirstChild(); item; item = item->getNext(false))
        if (item->getText() == QStringLiteral("ServerName"))
            serverName = item;
    CSuperTreeList* list = tree->list();
    // Given in the window's coordinates, because the list sits inside the tree and the page.
    const QPoint origin = list->mapTo(&window, QPoint(0, 0));
    std::printf("list %d %d %d %d\n", origin.x(), origin.y(), list->width(), list->height());
    // The border between names and values lies to the right of the expander column plus the name
    // column, which was set to 180.
    std::printf("edge %d\n", list->expanderColumnWidth() + tree->getColumnWidth());
    // The scroll offset is taken off to get the place within the visible list: a row at 100 with
    // the list scrolled by 30 gives 70. A value of -1 reports that no such row was found.
    std::printf("serverName %d\n", serverName ? tree->itemTop(serverName) - tree->scrollOffset() : -1);
    std::fflush(stdout);
    const int code = app.exec();
    delete tree;
    launcher::tearDownLauncherEngine();
    return code;
}
