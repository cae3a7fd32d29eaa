// The main dialog's server process control: the Start command's checks and
// command line, Stop, the two timers that watch and end the server, and the
// state the buttons and the settings tree show (Idle, Running, AutoRestart,
// Restarting).

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/QV7ServerLauncherDlg.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Platform/Paths.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ProcessLauncher.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ServerCommand.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"

namespace launcher {

using namespace VivarUzuzedid;

namespace {

int warn(QWidget* parent, const QString& text)
{
    return launcherMessageBox(parent, text, QStringLiteral("Warning"), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// Called for the button and also by updateServerState for an automatic restart. That caller clears
// m_running and m_serverProcess first; otherwise the first branch would only flip the restart
// switch. A restart therefore passes through all the checks again.
void CQV7ServerLauncherDlg::onStart()
{
    // While the server runs, Start switches the automatic restart.
    if (m_running && m_serverProcess) {
        m_autoRestart = !m_autoRestart;
        updateServerState();
        return;
    }
    const game::ModRecord* mod = m_modInfo ? m_modInfo->getCurrentMod() : nullptr;
    if (!mod) {
        warn(this, QStringLiteral("No active mod."));
        return;
    }
    if (!m_mapListPage || m_mapListPage->getFirstMapName().empty()) {
        warn(this, QStringLiteral("No map selected."));
        return;
    }
    // If the chosen modes allow 16 players and the settings ask for 32, the start is refused;
    // equal numbers pass.
    const int allowed = m_mapListPage->getMaxPlayersForMapList();
    if (game::g_serverSettings && allowed < game::g_serverSettings->getMaxPlayers()) {
        warn(this, QString::fromStdString(core::formatString(
                       "With the gamemode(s) you have chosen, max number of players allowed is %d.", allowed)));
        return;
    }

    // The server reads its settings and maps from the start files, so these are written before the
    // launch, and a failure to write them ends the start.
    m_configs.saveCurrentConfig();
    if (!m_configs.writeStartFiles())
        return;

    const LauncherTexts& texts = launcherTexts();
    const bool ranked = game::g_serverSettings && game::g_serverSettings->getRanked();
    if (ranked && (texts.provider.empty() || texts.region.empty() || texts.type.empty())) {
        warn(this, QStringLiteral("You need to set provider, region and type to start a ranked server."));
        return;
    }
    const ServerCommand command = buildServerCommand(texts.exe, ranked, texts.provider, texts.region, texts.type);
    // Tested before tooLong, so "print" shows the overflow text as plain information when the line
    // does not fit.
    if (core::equalsNoCase(texts.exe, "print")) {
        launcherMessageBox(this, QString::fromStdString(command.commandLine), QStringLiteral("Info"), MB_OK);
        return;
    }
    if (command.tooLong) {
        // The overflow text stands where the line would be; nothing starts.
        launcherMessageBox(this, QString::fromStdString(command.commandLine), windowTitle(), MB_OK | MB_ICONSTOP);
        updateServerState();
        return;
    }
    const std::string program = serverProgramPath(texts.exe, platform::executableFolder());
    // m_running is set only when a process came back. After a failure the updateServerState call
    // below returns the buttons to idle.
    m_serverProcess = m_processLauncher->launch(program, command.arguments);
    if (m_serverProcess)
        m_running = true;
    else
        launcherMessageBox(this, QStringLiteral("Failed to start server!"), windowTitle(), MB_OK | MB_ICONSTOP);
    updateServerState();
}

// Stops in two stages: the server is asked to quit, and after 3000 ms the second timer kills it.
// If it ends earlier, the poll timer notices and updateServerState cancels the kill.
void CQV7ServerLauncherDlg::onStop()
{
    // Cleared first, or the end of the process would be taken as a reason to restart it.
    m_autoRestart = false;
    m_processLauncher->requestQuit(m_serverProcess);
    m_timer2.start(kStopGraceMs);
    updateServerState();
}

void CQV7ServerLauncherDlg::onTimer(int id)
{
    if (id == 1) {
        // Acts only when the flag and the real process disagree, so an exit is noticed at the next
        // 100 ms tick without redrawing the buttons each time.
        if (m_processLauncher && m_running != m_processLauncher->isRunning(m_serverProcess))
            updateServerState();
    } else if (id == 2) {
        // The grace has run out. m_running is left alone here; updateServerState is what clears
        // it.
        m_autoRestart = false;
        m_processLauncher->kill(m_serverProcess);
        m_serverProcess = nullptr;
        m_timer2.stop();
    }
}

// Settles the state from m_running, the real process and m_autoRestart: still running, ended with
// a restart wanted, or idle. Does nothing until initDialog has made both the buttons and the
// process launcher.
void CQV7ServerLauncherDlg::updateServerState()
{
    if (!m_start || !m_processLauncher)
        return;
    if (m_running && m_processLauncher->isRunning(m_serverProcess)) {
        m_tree->setAllReadOnly(true);
        m_save->setEnabled(false);
        m_stop->setEnabled(true);
        m_add->setEnabled(false);
        m_remove->setEnabled(false);
        m_start->setToggled(true);
        if (m_autoRestart) {
            m_start->setText(QStringLiteral("AutoRestart"));
            m_start->setCustomColor(makeColor(232, 232, 200));
        } else {
            m_start->setText(QStringLiteral("Running"));
            m_start->setCustomColor(makeColor(200, 232, 200));
        }
        m_start->update();
        return;
    }
    // The flag is still set but the process is gone. m_autoRestart stays on, so the next server is
    // restarted as well.
    if (m_running && m_autoRestart) {
        m_processLauncher->kill(m_serverProcess);
        m_serverProcess = nullptr;
        m_running = false;
        m_start->setText(QStringLiteral("Restarting"));
        onStart();
        return;
    }
    // Idle, also reached after a failed launch or a change of configuration. Only the default
    // configuration stays read-only without a server.
    const bool isDefault = core::equalsNoCase(m_configs.getCurrent(), CConfigManager::kDefault);
    m_tree->setAllReadOnly(isDefault);
    m_save->setEnabled(!isDefault);
    m_processLauncher->kill(m_serverProcess);
    m_serverProcess = nullptr;
    m_autoRestart = false;
    m_running = false;
    m_start->setText(QStringLiteral("Start"));
    m_stop->setEnabled(false);
    m_start->setCustomColor(std::nullopt);
    m_start->setToggled(false);
    m_start->update();
    m_add->setEnabled(true);
    m_remove->setEnabled(true);
    // A grace period left over would hit the next server: if the old one ends after 1 s and a new
    // one starts at 2 s, the kill at 3 s would end the new one.
    m_timer2.stop();
}

} // namespace launcher
