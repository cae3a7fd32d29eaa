#pragma once
// The launcher's configurations: the list of names the dialog's
// configuration list shows, the current one, and selecting, saving,
// creating and removing them; also the dialog's Save, Add and Remove
// commands and the start files written before every start. A configuration
// is loaded by running its lines through the launcher's console (only the
// lines a configuration may run) and saved from the settings, the ranked
// identity, the mod and the map-list page.

#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace launcher {

class CMapListWindow;
class IConsoleObjectTree;

// What the configurations ask of the main dialog.
class IConfigDialog {
public:
    virtual ~IConfigDialog() = default;
    virtual bool isSettingsChanged() const = 0;
    virtual void setSettingsChanged(bool changed) = 0;
    // The ranked server's identity.
    virtual std::string getProvider() const = 0;
    virtual std::string getRegion() const = 0;
    virtual std::string getType() const = 0;
    virtual void clearRankedIdentity() = 0;
    // The start button and the tree's read-only state follow the current
    // configuration and the server.
    virtual void updateServerState() = 0;
    // The configuration list.
    virtual QComboBox* configCombo() = 0;
    virtual CMapListWindow* mapListPage() = 0;
    // The settings tree (null while there is none).
    virtual IConsoleObjectTree* settingsTree() = 0;
    // The parent of message boxes and dialogs.
    virtual QWidget* window() = 0;
};

class CConfigManager {
public:
    enum class SaveResult {
        NotWritten, // no current configuration, "Default", or no active mod
        Written,
        Failed,     // reported in a message box with the path and the reason
    };

    void setDialog(IConfigDialog* dialog) { m_dialog = dialog; }

    void refreshList();
    void fillCombo();
    // False when nothing was selected: an unknown or the current name, or
    // unsaved changes the operator chose to save could not be written.
    bool select(const std::string& name);
    SaveResult save();
    bool create(const std::string& name, bool select, bool resetToDefault);
    bool remove(const std::string& name);
    void selectDefault() { select(kDefault); }
    std::string getCurrent() const { return m_current; }
    const std::vector<std::string>& names() const { return m_names; }

    // The dialog's commands.
    void saveCurrentConfig();
    void onAddConfig();
    void onRemoveConfig();
    // The two start files; false (after a message box) when one could not
    // be written.
    bool writeStartFiles();

    static constexpr const char* kDefault = "Default";

private:
    int find(const std::string& name) const;
    bool askYesNo(const QString& text);
    void showWriteFailure(const std::string& path, const std::string& reason);
    // Runs the file's permitted lines; says once how many it left out.
    void runConfiguration(const std::string& name, const std::string& path);

    IConfigDialog* m_dialog = nullptr;
    std::vector<std::string> m_names;
    std::string m_current;
};

} // namespace launcher
