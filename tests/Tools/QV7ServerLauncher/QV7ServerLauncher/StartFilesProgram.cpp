// Writes the launcher's start files for the end-to-end check with the real
// server (start_files_server_check.py): in the folder it is started in (a
// copy of the sample mod), with @HOME@ where XDG_DATA_HOME says, the page
// offers the sample mod's levels, "Sample Flats" is added to the map list as
// a double click adds it, the time limit is set to 2 minutes, and the start
// files are written as before a start. Prints "written" when both were.

#include "Game/ServerSettings/ModInfo.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigManager.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

class Dialog : public launcher::IConfigDialog {
public:
    explicit Dialog(launcher::CMapListWindow* page) : m_page(page) {}
    bool isSettingsChanged() const override { return false; }
    void setSettingsChanged(bool) override {}
    std::string getProvider() const override { return std::string(); }
    std::string getRegion() const override { return std::string(); }
    std::string getType() const override { return std::string(); }
    void clearRankedIdentity() override {}
    void updateServerState() override {}
    QComboBox* configCombo() override { return nullptr; }
    launcher::CMapListWindow* mapListPage() override { return m_page; }
    launcher::IConsoleObjectTree* settingsTree() override { return nullptr; }
    QWidget* window() override { return nullptr; }

private:
    launcher::CMapListWindow* m_page;
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (!launcher::setUpLauncherEngine()) {
        std::fprintf(stderr, "the launcher engine could not be set up\n");
        return 1;
    }
    auto* mods = new game::ModInfo();
    mods->load();
    int code = 1;
    {
        QWidget window;
        launcher::CMapListWindow page;
        page.setModInfo(mods);
        page.create(QRect(0, 0, 500, 300), &window, 115);
        page.selectMod("qv7300");
        VivarUzuzedid::ISuperTreeItem* flats = nullptr;
        for (auto* row = page.levelsTree()->rootItem()->getFirstChild(); row; row = row->getNextSibling())
            if (row->getName() == "sample_flats")
                flats = row;
        if (flats) {
            page.levelsTree()->selectItem(flats, true, false, false);
            page.levelsTree()->sendNotify(VivarUzuzedid::STN_DBLCLK, flats);
            launcher::runConsoleQuery("%s", "sv.timeLimit 2");
            Dialog dialog(&page);
            launcher::CConfigManager manager;
            manager.setDialog(&dialog);
            if (manager.writeStartFiles()) {
                std::printf("written\n");
                code = 0;
            }
        } else {
            std::fprintf(stderr, "the sample mod has no level sample_flats\n");
        }
    }
    mods->release();
    launcher::tearDownLauncherEngine();
    return code;
}
