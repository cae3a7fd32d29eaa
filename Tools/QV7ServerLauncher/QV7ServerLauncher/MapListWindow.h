#pragma once
// The map-list page, the main dialog's second page: a mod and a game mode
// chosen at the top, the levels of that mod that offer the mode on the
// left, and on the right the rotation the started server plays, kept in the
// launcher's map list (the trees only show it and are rebuilt after every
// change). The page writes the rotation as console lines for the dialog and
// never touches files itself.

#include <QWidget>

#include <ostream>
#include <string>

namespace game {
class ModInfo;
}

namespace VivarUzuzedid {
class CSuperButton;
class CSuperComboBox;
class CSuperTree;
class ISuperTreeItem;
} // namespace VivarUzuzedid

namespace launcher {

class CMapListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIdLevels = 101;
    static constexpr int kIdMapList = 102;
    static constexpr int kIdUp = 103;
    static constexpr int kIdAdd = 104;
    static constexpr int kIdRemove = 105;
    static constexpr int kIdDown = 106;
    static constexpr int kIdModCombo = 125;
    static constexpr int kIdGameModeCombo = 126;
    static constexpr int kMissingLevelBitmap = 22;
    static constexpr int kMargin = 5;

    explicit CMapListWindow(QWidget* parent = nullptr);
    ~CMapListWindow() override;

    // The catalogue the page shows (initialised by its owner before
    // create, and living longer than the page).
    void setModInfo(const game::ModInfo* modInfo) { m_modInfo = modInfo; }
    const game::ModInfo* modInfo() const { return m_modInfo; }

    // Makes the page and its controls and fills them.
    bool create(const QRect& rect, QWidget* parent, int id);

    // Selects a mod the catalogue knows (letter case ignored) and makes it
    // the active one; an unknown name changes nothing.
    void selectMod(const std::string& modName);
    void refreshMapList();
    // Empties the map list and its tree.
    void clearMapList();
    // One "MapList.append map mode" line per row whose level the active mod
    // has.
    void writeMapList(std::ostream& out) const;
    std::string writeMapListText() const;
    // The first row's level display name; empty without one.
    std::string getFirstMapName() const;
    int getMaxPlayersForMapList() const;

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // The handlers of the controls.
    void onModChanged();
    void fillAvailableLevels();
    void onAdd();
    void onRemove();
    void onMoveUp();
    void onMoveDown();

    VivarUzuzedid::CSuperTree* levelsTree() const { return m_levels; }
    VivarUzuzedid::CSuperTree* mapListTree() const { return m_mapList; }
    VivarUzuzedid::CSuperComboBox* modCombo() const { return m_modCombo; }
    VivarUzuzedid::CSuperComboBox* gameModeCombo() const { return m_gameModeCombo; }
    VivarUzuzedid::CSuperButton* button(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fillModCombo();
    void layoutControls();
    VivarUzuzedid::ISuperTreeItem* addRow(VivarUzuzedid::CSuperTree* tree, const QString& text);
    void move(bool up);

    const game::ModInfo* m_modInfo = nullptr;
    bool m_modified = false;
    VivarUzuzedid::CSuperTree* m_levels = nullptr;
    VivarUzuzedid::CSuperTree* m_mapList = nullptr;
    VivarUzuzedid::CSuperButton* m_up = nullptr;
    VivarUzuzedid::CSuperButton* m_add = nullptr;
    VivarUzuzedid::CSuperButton* m_remove = nullptr;
    VivarUzuzedid::CSuperButton* m_down = nullptr;
    VivarUzuzedid::CSuperComboBox* m_modCombo = nullptr;
    VivarUzuzedid::CSuperComboBox* m_gameModeCombo = nullptr;
};

} // namespace launcher
