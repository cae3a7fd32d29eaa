#include "LauncherTestSupport.h"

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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace launchertest {

namespace {
fs::path g_folder;
} // namespace

void ensureLauncher()
{
    if (QApplication::instance())
        return;
    g_folder = fs::temp_directory_path() / ("launcher-test-" + std::to_string(::getpid()));
    fs::remove_all(g_folder);
    fs::create_directories(g_folder / "mods/qv7300");
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods/qv7300/Settings", g_folder / "mods/qv7300/Settings",
             fs::copy_options::recursive);
    fs::create_directories(g_folder / "QV7Editor/Settings/VivarUzuzedid");
    fs::current_path(g_folder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_launcher";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = app->style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    app->setPalette(palette);
    VivarUzuzedid::registerOptionItemKinds();
    if (!launcher::setUpLauncherEngine())
        throw std::runtime_error("the launcher engine could not be set up");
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
        fs::remove_all(g_folder / "python");
        return;
    }
    fs::create_directories(folder);
    std::ofstream(folder / "medals.py") << "# medals\n";
    std::ofstream(folder / "medal_data.py") << "# medal data\n";
}

MessageBoxes::MessageBoxes()
{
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
    launcher::launcherTexts() = launcher::LauncherTexts();
}

} // namespace launchertest
