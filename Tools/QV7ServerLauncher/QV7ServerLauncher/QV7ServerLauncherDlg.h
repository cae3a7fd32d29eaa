#pragma once
// The launcher's main dialog: the banner, the server settings and map list
// pages, the configuration list and the buttons that save configurations
// and start, watch, restart and stop the game server. Runs modally; the
// program ends when it closes.

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigManager.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"

#include <QDialog>
#include <QTimer>

#include <string>

namespace game {
class ModInfo;
}
namespace VivarUzuzedid {
class CSuperButton;
class CSuperComboBox;
class CSuperTabCtrl;
class ISuperTreeItem;
} // namespace VivarUzuzedid

namespace launcher {

class CBannerWindow;
class CConsoleObjectTree;
class CProcessLauncher;
class CTweakerWindow;
struct ProcessInfo;

class CQV7ServerLauncherDlg : public QDialog, public IConfigDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int kPollTimerMs = 100;
    static constexpr int kStopGraceMs = 3000;
    enum ControlId {
        IdTree = 100, IdQuit = 106, IdStart = 107, IdStop = 108, IdSave = 109, IdAdd = 110, IdPages = 110,
        IdRemove = 111, IdMapList = 115, IdBanner = 116, IdSettingsPage = 116, IdConfigList = 125,
    };

    // The process launcher is the dialog's for good; null: the real one.
    explicit CQV7ServerLauncherDlg(CProcessLauncher* processLauncher = nullptr, QWidget* parent = nullptr);
    ~CQV7ServerLauncherDlg() override;

    // The dialog's initialisation; false when the engine could not be set up.
    bool initDialog();
    void layoutControls();

    // Commands.
    void onStart();
    void onStop();
    void onTimer(int id);
    void onQuit();
    void onSettingChanged(VivarUzuzedid::ISuperTreeItem* item);
    void onConfigSelected();

    // IConfigDialog.
    bool isSettingsChanged() const override { return m_settingsChanged; }
    void setSettingsChanged(bool changed) override { m_settingsChanged = changed; }
    std::string getProvider() const override;
    std::string getRegion() const override;
    std::string getType() const override;
    void clearRankedIdentity() override;
    void updateServerState() override;
    QComboBox* configCombo() override;
    CMapListWindow* mapListPage() override { return m_mapListPage; }
    IConsoleObjectTree* settingsTree() override;
    QWidget* window() override { return this; }

    static std::string iniFilePath();

    // For the checks.
    bool isServerRunning() const { return m_running; }
    bool isAutoRestart() const { return m_autoRestart; }
    const ProcessInfo* serverProcess() const { return m_serverProcess; }
    VivarUzuzedid::CSuperButton* startButton() const { return m_start; }
    VivarUzuzedid::CSuperButton* stopButton() const { return m_stop; }
    VivarUzuzedid::CSuperButton* saveButton() const { return m_save; }
    CConfigManager& configurations() { return m_configs; }
    QTimer& pollTimer() { return m_timer1; }
    QTimer& stopTimer() { return m_timer2; }

    // The dialog that exists (null when none).
    static CQV7ServerLauncherDlg* current();

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();

    CMapListWindow* m_mapListPage = nullptr;
    CConsoleObjectTree* m_tree = nullptr;
    VivarUzuzedid::CSuperButton* m_start = nullptr;
    VivarUzuzedid::CSuperButton* m_stop = nullptr;
    VivarUzuzedid::CSuperButton* m_save = nullptr;
    VivarUzuzedid::CSuperButton* m_quit = nullptr;
    VivarUzuzedid::CSuperButton* m_add = nullptr;
    VivarUzuzedid::CSuperButton* m_remove = nullptr;
    VivarUzuzedid::CSuperComboBox* m_configList = nullptr;
    CBannerWindow* m_banner = nullptr;
    CTweakerWindow* m_settingsPage = nullptr;
    CProcessLauncher* m_processLauncher = nullptr;
    ProcessInfo* m_serverProcess = nullptr;
    bool m_running = false;
    bool m_autoRestart = false;
    VivarUzuzedid::CSuperTabCtrl* m_pages = nullptr;
    CConfigManager m_configs;
    CSettingsDescTable m_descriptions;
    bool m_settingsChanged = false;
    game::ModInfo* m_modInfo = nullptr;
    QTimer m_timer1;
    QTimer m_timer2;
    bool m_quitting = false;
    bool m_engineUp = false;
};

} // namespace launcher
