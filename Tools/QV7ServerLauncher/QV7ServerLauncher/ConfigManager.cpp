/*
 * Keeps the list of configuration names and the current one in step with the dialog's combo box,
 * the settings in memory and the files on disk. Selecting a name may first save the old
 * configuration, then runs the new file's permitted lines through the console and refreshes the
 * tree and map-list page. Saving goes the other way, gathering text from the settings, the dialog
 * and the page for writeConfigurationFile. The dialog pointer may be null, so the methods check it
 * before use; setDialog has to come first for anything to be shown or saved.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigManager.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationFiles.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace launcher {

namespace {

QString configQText(const std::string& s)
{
    return QString::fromStdString(s);
}

bool isDefault(const std::string& name)
{
    return core::equalsNoCase(name, CConfigManager::kDefault);
}

} // namespace

int CConfigManager::find(const std::string& name) const
{
    // Names compare without letter case, so "Test" and "TEST" are the same configuration here; -1
    // means not listed.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (core::equalsNoCase(m_names[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

bool CConfigManager::askYesNo(const QString& text)
{
    return launcherMessageBox(m_dialog ? m_dialog->window() : nullptr, text, QStringLiteral("Warning"),
                              MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CConfigManager::showWriteFailure(const std::string& path, const std::string& reason)
{
    launcherMessageBox(m_dialog ? m_dialog->window() : nullptr,
                       configQText("The configuration could not be saved to " + path + ": " + reason),
                       QStringLiteral("Error"), MB_OK | MB_ICONSTOP);
}

void CConfigManager::refreshList()
{
    m_names = listConfigurationNames();
    fillCombo();
}

void CConfigManager::fillCombo()
{
    QComboBox* combo = m_dialog ? m_dialog->configCombo() : nullptr;
    if (!combo)
        return;
    // Clearing and refilling the combo would emit index-change signals as if the operator had
    // picked an entry; they stay blocked until the method returns.
    const QSignalBlocker quiet(combo);
    combo->clear();
    int selected = -1;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        combo->addItem(configQText(m_names[i]));
        if (!m_current.empty() && core::equalsNoCase(m_names[i], m_current))
            selected = static_cast<int>(i);
    }
    if (selected < 0) {
        // The list's prefix search for "Default", from the second entry on.
        const int count = combo->count();
        // With three entries the order tried is 1, 2, 0. An empty combo never enters the loop, so
        // the remainder is never taken by zero and the index stays -1.
        for (int k = 1; k <= count && selected < 0; ++k) {
            const int i = k % count;
            if (combo->itemText(i).startsWith(QString::fromLatin1(kDefault), Qt::CaseInsensitive))
                selected = i;
        }
    }
    combo->setCurrentIndex(selected);
}

void CConfigManager::runConfiguration(const std::string& name, const std::string& path)
{
    std::string text;
    bool tooLarge = false;
    // A file that is missing or cannot be opened is passed over without a message; only an
    // oversized one is reported. create() relies on this, since a new name has no file yet.
    if (!readTextFile(path, text, &tooLarge)) {
        if (tooLarge)
            launcherMessageBox(m_dialog ? m_dialog->window() : nullptr,
                               configQText("The configuration \"" + name + "\" (" + path + ") is larger than " +
                                     std::to_string(kMaxConfigurationSize) + " bytes and was not run."),
                               QStringLiteral("Warning"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int skipped = runConfigurationText(text);
    if (skipped > 0)
        launcherMessageBox(m_dialog ? m_dialog->window() : nullptr, configQText(skippedLinesMessage(name, skipped)),
                           QStringLiteral("Warning"), MB_OK | MB_ICONEXCLAMATION);
}

bool CConfigManager::select(const std::string& name)
{
    const int at = find(name);
    if (at < 0)
        return false;
    if (core::equalsNoCase(name, m_current)) {
        // The combo may already show another entry, so it is filled again to match m_current even
        // though nothing is loaded.
        fillCombo();
        return false;
    }
    CMapListWindow* page = m_dialog ? m_dialog->mapListPage() : nullptr;
    const bool changed = m_dialog && (m_dialog->isSettingsChanged() || (page && page->isModified()));
    // The order of these conditions matters: the question appears only for unsaved changes to a
    // named configuration other than Default, and save() runs only after a yes. A no discards the
    // changes and goes on, and so does a save that returns NotWritten.
    if (changed && !m_current.empty() && !isDefault(m_current) &&
        askYesNo(QStringLiteral("Do you want to save changes made to active config?")) &&
        save() == SaveResult::Failed) {
        // The changes the operator wanted kept are still only in memory:
        // the current configuration stays, with its changed flags.
        fillCombo();
        return false;
    }

    // Taken from the list rather than from the argument, so the current name keeps the letter case
    // it is listed with.
    m_current = m_names[static_cast<std::size_t>(at)];
    if (m_dialog)
        m_dialog->setSettingsChanged(false);
    if (page) {
        page->setModified(false);
        page->clearMapList();
    }
    std::string path = configPath(m_current);
    // Default is not in the configurations folder but has a path of its own. The ranked identity
    // is cleared before the file runs, so the clearing cannot undo what its lines set.
    if (isDefault(m_current)) {
        path = kDefaultConfigPath;
        if (m_dialog)
            m_dialog->clearRankedIdentity();
    }
    runConfiguration(m_current, path);
    // The tree and the map list are refreshed after the lines have run, since only then do the
    // settings hold the new values.
    if (IConsoleObjectTree* tree = m_dialog ? m_dialog->settingsTree() : nullptr)
        tree->refreshAllValues();
    if (page)
        page->refreshMapList();
    fillCombo();
    return true;
}

CConfigManager::SaveResult CConfigManager::save()
{
    // Default is never written back, and without a dialog there is no identity or page to gather
    // from.
    if (m_current.empty() || isDefault(m_current) || !m_dialog)
        return SaveResult::NotWritten;
    CMapListWindow* page = m_dialog->mapListPage();
    const game::ModInfo* mods = page ? page->modInfo() : nullptr;
    const game::ModRecord* mod = mods ? mods->getCurrentMod() : nullptr;
    if (!mod || !game::g_serverSettings)
        return SaveResult::NotWritten;
    // The page needs no null check here: a mod can only have been found through it.
    const std::string text =
        configurationText(game::g_serverSettings->writeText(), m_dialog->getProvider(), m_dialog->getRegion(),
                          m_dialog->getType(), mod->shortName, page->writeMapListText());
    const ConfigWrite written = writeConfigurationFile(m_current, text);
    if (!written.ok) {
        showWriteFailure(written.shownPath, written.reason);
        return SaveResult::Failed;
    }
    return SaveResult::Written;
}

// Adds the name to the list only; no file is written until save() runs. False means the name was
// refused or the operator declined to replace an existing one, and onAddConfig then asks again.
bool CConfigManager::create(const std::string& name, bool selectIt, bool resetToDefault)
{
    if (isReservedConfigName(name) || !isPlainConfigName(name))
        return false;
    if (find(name) >= 0) {
        if (!askYesNo(QStringLiteral("A config with this name already exists. Do you want to replace it?")))
            return false;
        // Removing the old entry first keeps the name from being listed twice, and its old file
        // from being loaded by the select() below.
        remove(name);
    }
    m_names.push_back(name);
    if (selectIt) {
        if (resetToDefault)
            select(kDefault);
        // While no file exists under the new name, nothing is run over the settings in memory, so
        // the new configuration starts from the values already there.
        select(name);
    }
    fillCombo();
    return true;
}

bool CConfigManager::remove(const std::string& name)
{
    const int at = find(name);
    if (at < 0) {
        fillCombo();
        return true;
    }
    deleteConfigurationFile(m_names[static_cast<std::size_t>(at)]);
    m_names.erase(m_names.begin() + at);
    // onRemoveConfig passes m_current itself by reference, so this assignment changes name too;
    // name must not be read after it. Moving to Default also lets create() select a replaced name
    // that was current, which select() would otherwise turn away.
    m_current = kDefault;
    fillCombo();
    return true;
}

void CConfigManager::saveCurrentConfig()
{
    if (save() == SaveResult::Failed)
        return; // both changed flags stay: the changes are still unsaved
    if (m_dialog)
        m_dialog->setSettingsChanged(false);
    if (CMapListWindow* page = m_dialog ? m_dialog->mapListPage() : nullptr)
        page->setModified(false);
}

void CConfigManager::onAddConfig()
{
    bool reset = true;
    if (!isDefault(m_current) &&
        askYesNo(QStringLiteral("Do you want to use the current config as template when creating a new?")))
        reset = false;
    // The characters a file name cannot carry on the original system (the
    // right double quotation mark among them), besides the default set.
    CAskStringDialog dialog(QStringLiteral("New config"), QStringLiteral("Enter new config name"), QString(),
                            QString(), QStringLiteral("<>?:\u201D|"), kMaxConfigNameLength, false,
                            m_dialog ? m_dialog->window() : nullptr);
    // The same dialog is run again until a name is accepted or the operator cancels. Cancelling
    // refills the combo so that it shows the current configuration again.
    for (;;) {
        if (runDialog(dialog) != QDialog::Accepted) {
            fillCombo();
            break;
        }
        if (create(dialog.getValue().toStdString(), true, reset)) {
            // create() has put nothing on disk, so this writes the new configuration's first file.
            save();
            break;
        }
    }
    if (m_dialog)
        m_dialog->updateServerState();
}

void CConfigManager::onRemoveConfig()
{
    if (isDefault(m_current))
        return;
    if (askYesNo(QStringLiteral("Do you want to delete the current config?")))
        remove(m_current);
    if (m_dialog)
        m_dialog->updateServerState();
}

bool CConfigManager::writeStartFiles()
{
    CMapListWindow* page = m_dialog ? m_dialog->mapListPage() : nullptr;
    bool ok = true;
    // The settings file is attempted even when this one fails, so each failure gets its own
    // message. Without a page the map list is written empty, which replaces the list from an
    // earlier start.
    const ConfigWrite maps = writeConfigurationFile(kStartMapListName, page ? page->writeMapListText() : std::string());
    if (!maps.ok) {
        showWriteFailure(maps.shownPath, maps.reason);
        ok = false;
    }
    if (game::g_serverSettings) {
        const ConfigWrite settings = writeConfigurationFile(kStartSettingsName, startSettingsText(*game::g_serverSettings));
        if (!settings.ok) {
            showWriteFailure(settings.shownPath, settings.reason);
            ok = false;
        }
    }
    return ok;
}

} // namespace launcher
