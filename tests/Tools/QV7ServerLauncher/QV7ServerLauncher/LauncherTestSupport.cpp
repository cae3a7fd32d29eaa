/*
 * Builds the surroundings the launcher's tests run in: a throwaway working folder, one Qt
 * application, the engine, and helpers that drive or reset the state these share. ensureLauncher
 * must run before the other helpers, since it fills in the folder their paths start from and sets
 * up the engine behind the console and the settings. That state lasts for the whole process, so a
 * test that changes it has to put it back. The folder and the engine are taken down when the
 * process exits.
 */
#include "LauncherTestSupport.h"

#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"
#include <QWidget>

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace launchertest {

namespace {
// Empty until ensureLauncher sets it; the helpers below build their paths on it.
fs::path g_folder;
} // namespace

void ensureLauncher()
{
    // The application doubles as the mark that the setup has been done, so later calls return at
    // once.
    if (QApplication::instance())
        return;
    // The process id keeps test programs that run side by side apart. A folder left by an earlier
    // process with the same id is cleared first.
    g_folder = fs::temp_directory_path() / ("launcher-test-" + std::to_string(::getpid()));
    fs::remove_all(g_folder);
    fs::create_directories(g_folder / "mods/qv7300");
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Settings", g_folder / "mods/qv7300/Settings",
             fs::copy_options::recursive);
    fs::create_directories(g_folder / "QV7Editor/Settings/VivarUzuzedid");
    // Relative paths in the launcher and in the tests resolve here, so the move has to come before
    // the engine is set up.
    fs::current_path(g_folder);
    // Nothing a test writes below @HOME@ reaches the real per-user folder.
    fs::create_directories(g_folder / "home/data");
    ::setenv("HOME", (g_folder / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_folder / "home/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps referring to argc and argv for as long as it lives, so they must outlast
    // this call.
    static int argc = 1;
    static char name[] = "test_launcher";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    // A fixed style and palette keep drawn colours independent of the desktop the tests run on.
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = app->style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    app->setPalette(palette);
    VivarUzuzedid::registerOptionItemKinds();
    if (!launcher::setUpLauncherEngine())
        throw std::runtime_error("the launcher engine could not be set up");
    // The engine goes down before the folder it works in is removed. The error code keeps a failed
    // removal from throwing during exit.
    std::atexit([] {
        launcher::tearDownLauncherEngine();
        std::error_code ignored;
        fs::remove_all(g_folder, ignored);
    });
}

std::string workFolder()
{
    return g_folder.string();
}

std::string run(const std::string& line)
{
    std::string output;
    launcher::launcherConsole()->execute(line + "\n", output, false, false, false, false, false);
    return output;
}

void setMedalScripts(bool present)
{
    const fs::path folder = g_folder / "python/qv7/stats";
    if (!present) {
        // Removes the whole python tree; it is no error if there is none.
        fs::remove_all(g_folder / "python");
        return;
    }
    fs::create_directories(folder);
    // The unnamed stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(folder / "medals.py") << "# medals\n";
    std::ofstream(folder / "medal_data.py") << "# medal data\n";
}

MessageBoxes::MessageBoxes()
{
    // The object's own address is the context, so it must stay where it is until the destructor
    // takes the answerer out.
    launcher::setMessageBoxAnswerer(
        [](const QString& text, const QString&, unsigned, void* context) {
            static_cast<MessageBoxes*>(context)->texts.push_back(text);
            return static_cast<int>(launcher::IDOK);
        },
        this);
}

MessageBoxes::~MessageBoxes()
{
    launcher::setMessageBoxAnswerer(nullptr, nullptr);
}

void resetSettings()
{
    *game::g_serverSettings = game::ServerSettings();
    // These texts are kept outside ServerSettings, so they need their own reset.
    launcher::launcherTexts() = launcher::LauncherTexts();
}

} // namespace launchertest

namespace launchertest {

std::string homeFolder()
{
    return (g_folder / "home/data/Quarrybound 7300").string();
}

namespace {

void writeLevel(const std::string& mod, const std::string& name, const std::string& display,
                std::initializer_list<const char*> modes)
{
    const fs::path folder = g_folder / "mods" / mod / "Levels" / name / "Info";
    fs::create_directories(folder);
    std::ofstream out(folder / (name + ".desc"));
    out << "<?xml version=\"1.0\"?>\n<map>\n  <name>" << display << "</name>\n  <modes>\n";
    for (const char* mode : modes)
        out << "    <mode type=\"" << mode << "\"><maptype players=\"16\" type=\"small\">16</maptype></mode>\n";
    out << "  </modes>\n</map>\n";
}

} // namespace

game::ModInfo& catalogue()
{
    // The initializer runs once, on the first call. The catalogue is never freed, so references to
    // it stay valid to the end.
    static game::ModInfo* info = [] {
        ensureLauncher();
        const fs::path source = fs::path(QV_SOURCE_ROOT) / "mods/qv7300";
        fs::copy_file(source / "mod.desc", g_folder / "mods/qv7300/mod.desc", fs::copy_options::overwrite_existing);
        for (const char* level : {"sample_flats", "sample_ridge"}) {
            const fs::path info = fs::path("Levels") / level / "Info";
            fs::create_directories(g_folder / "mods/qv7300" / info);
            fs::copy_file(source / info / (std::string(level) + ".desc"),
                          g_folder / "mods/qv7300" / info / (std::string(level) + ".desc"),
                          fs::copy_options::overwrite_existing);
        }
        for (int i = 0; i < 60; ++i) {
            char name[8];
            char display[16];
            std::snprintf(name, sizeof name, "lv%02d", i);
            std::snprintf(display, sizeof display, "Level %02d", i);
            writeLevel("qv7300", name, display, {"gpm_cq"});
        }
        writeLevel("qv7300", "ti_a", "Tide A", {"gpm_ti"});
        // The mode is in capitals here, unlike in Tide A, so the catalogue meets both spellings.
        writeLevel("qv7300", "ti_b", "Tide B", {"GPM_TI"});
        fs::create_directories(g_folder / "mods/second");
        std::ofstream(g_folder / "mods/second/mod.desc") << "<mod><title>Second</title></mod>\n";
        writeLevel("second", "far_hills", "Far Hills", {"gpm_cq"});
        // Loaded only after every level and both mod.desc files have been written.
        auto* made = new game::ModInfo();
        made->load();
        return made;
    }();
    return *info;
}

} // namespace launchertest
