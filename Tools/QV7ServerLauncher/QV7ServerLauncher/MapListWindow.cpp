/*
 * Shows a mod's levels beside the rotation and turns button presses and double clicks into changes
 * of the game::MapList singleton. That list is the master copy: onAdd, onRemove and move change it
 * first, then refreshMapList rebuilds the right-hand tree from it. Rows stand in the same order as
 * the list's entries, so a row's index doubles as the entry's position. Saving and the player
 * limit read the rows' hidden names instead of the list. setModInfo has to come before create,
 * which fills the controls from the catalogue.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"

#include "Core/SettingsRepository.h"
#include "Core/StringTokenizer.h"
#include "Core/StringUtils.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListRows.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QPainter>

#include <sstream>
#include <vector>

namespace launcher {

namespace {

using VivarUzuzedid::CSuperButton;
using VivarUzuzedid::CSuperComboBox;
using VivarUzuzedid::CSuperTree;
using VivarUzuzedid::ISuperTreeItem;

// Rows allow multiple selection, which is why onAdd follows getNextSelected and onRemove tests
// each row.
constexpr unsigned kRowFlags = VivarUzuzedid::ItemFlagMultiSelect;
constexpr int kComboHeight = 21;

std::string pageText(const QString& s)
{
    return s.toStdString();
}

QString pageQText(const std::string& s)
{
    return QString::fromStdString(s);
}

// The row's name split into map and mode (nothing for a missing level's
// row, whose name is empty).
bool rowEntry(const ISuperTreeItem* row, std::string& map, std::string& mode)
{
    // Callers ignore the result and use whatever pieces were found; both outputs are cleared
    // first, so they never carry over from another row.
    return splitMapListRowName(pageText(row->getName()), map, mode);
}

} // namespace

CMapListWindow::CMapListWindow(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to erase the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMapListWindow::~CMapListWindow()
{
    // The handler was registered with this page as its context pointer; it is detached first so
    // that no later mod change calls into a destroyed page.
    setCurrentModHandler(nullptr, nullptr);
    // The trees report their rows' deletion: they go before the page does.
    delete m_levels;
    delete m_mapList;
}

CSuperButton* CMapListWindow::button(int id) const
{
    switch (id) {
    case kIdUp:
        return m_up;
    case kIdAdd:
        return m_add;
    case kIdRemove:
        return m_remove;
    case kIdDown:
        return m_down;
    // Ids of the trees and combo boxes also end up here, and before create the button cases return
    // null too.
    default:
        return nullptr;
    }
}

bool CMapListWindow::create(const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setProperty("controlId", id);
    setGeometry(rect);

    const QFont* comboFont = VivarUzuzedid::SuperFonts::instance(false).font(1);
    auto makeCombo = [&](int comboId) {
        auto* combo = new CSuperComboBox(this);
        combo->setProperty("controlId", comboId);
        combo->setMaxVisibleItems(6);
        if (comboFont)
            combo->setFont(*comboFont);
        combo->show();
        return combo;
    };
    m_modCombo = makeCombo(kIdModCombo);
    m_gameModeCombo = makeCombo(kIdGameModeCombo);

    auto makeTree = [&](int treeId) {
        auto* tree = new CSuperTree(this);
        // The 100 by 100 rectangle is only a placeholder; layoutControls sets the real geometry at
        // the end of create.
        tree->create(0, QRect(0, 0, 100, 100), this, 0, treeId);
        tree->setProperty("controlId", treeId);
        tree->show();
        return tree;
    };
    m_levels = makeTree(kIdLevels);
    m_mapList = makeTree(kIdMapList);

    auto makeButton = [&](const char* caption, int buttonId, int bitmap) {
        auto* b = new CSuperButton(QString::fromLatin1(caption), this);
        b->setProperty("controlId", buttonId);
        b->setBitmapKey(bitmap);
        b->show();
        return b;
    };
    m_up = makeButton("^", kIdUp, 15);
    m_add = makeButton(">", kIdAdd, 10);
    m_remove = makeButton("<", kIdRemove, 11);
    m_down = makeButton("v", kIdDown, 16);

    // A temporary entry that gives fillModCombo a text to remember, so "qv7300" is preselected if
    // the catalogue has a mod whose short name starts with it.
    m_modCombo->addItem(QStringLiteral("qv7300"));
    m_modCombo->setCurrentIndex(0);
    fillModCombo();
    for (const char* mode : {"gpm_cq", "gpm_ti", "gpm_coop"})
        m_gameModeCombo->addItem(QString::fromLatin1(mode));
    m_gameModeCombo->setCurrentIndex(0);

    // Connected only after the combo boxes have their first entries, so filling them does not run
    // the handlers; create calls the two fill methods itself below.
    connect(m_modCombo, &QComboBox::currentIndexChanged, this, [this](int) { onModChanged(); });
    // A change of game mode only filters the left tree; entries already in the rotation keep their
    // own mode.
    connect(m_gameModeCombo, &QComboBox::currentIndexChanged, this, [this](int) { fillAvailableLevels(); });
    connect(m_levels, &CSuperTree::notify, this, [this](int code, ISuperTreeItem*) {
        if (code == VivarUzuzedid::STN_DBLCLK)
            onAdd();
    });
    connect(m_mapList, &CSuperTree::notify, this, [this](int code, ISuperTreeItem*) {
        if (code == VivarUzuzedid::STN_DBLCLK)
            onRemove();
    });
    connect(m_up, &QAbstractButton::clicked, this, [this] { onMoveUp(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { onAdd(); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { onRemove(); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { onMoveDown(); });

    // config.SetCurrentMod in a configuration selects the mod here.
    setCurrentModHandler(
        [](const std::string& modName, void* page) { static_cast<CMapListWindow*>(page)->selectMod(modName); },
        this);

    layoutControls();
    fillAvailableLevels();
    refreshMapList();
    show();
    return true;
}

void CMapListWindow::fillModCombo()
{
    const QString remembered = m_modCombo->currentText();
    // Clearing and adding items moves the current index, and the blocked signal keeps that from
    // passing as a choice of mod.
    const QSignalBlocker quiet(m_modCombo);
    m_modCombo->clear();
    const std::vector<game::ModRecord>* mods = m_modInfo ? m_modInfo->getMods() : nullptr;
    if (mods) {
        for (const game::ModRecord& mod : *mods)
            m_modCombo->addItem(pageQText(mod.shortName));
    }
    // The combo box's own prefix selection, letter case ignored.
    const int at = m_modCombo->findText(remembered, Qt::MatchStartsWith);
    // Without a match the index is -1 and the box shows no mod.
    m_modCombo->setCurrentIndex(at);
}

void CMapListWindow::selectMod(const std::string& modName)
{
    if (!m_modInfo || !m_modInfo->findModByShortName(modName))
        return;
    const int at = m_modCombo->findText(pageQText(modName), Qt::MatchFixedString);
    if (at < 0)
        return;
    {
        // The signal is blocked and onModChanged called directly, so the mod is applied exactly
        // once, even when the box already stood on it and Qt would send no change signal.
        const QSignalBlocker quiet(m_modCombo);
        m_modCombo->setCurrentIndex(at);
    }
    onModChanged();
}

void CMapListWindow::onModChanged()
{
    const game::ModRecord* mod = m_modInfo ? m_modInfo->findModByShortName(pageText(m_modCombo->currentText())) : nullptr;
    if (!mod)
        return;
    // The mod's directory is stored before the refills below, which ask the catalogue for its
    // current mod.
    if (core::g_settingsRepository)
        core::g_settingsRepository->setString("GSModDirectory", mod->directory);
    refreshMapList();
    fillAvailableLevels();
}

ISuperTreeItem* CMapListWindow::addRow(CSuperTree* tree, const QString& rowText)
{
    return tree->rootItem()->addChild(VivarUzuzedid::KindPlain, rowText, 0, 0, false, kRowFlags);
}

void CMapListWindow::fillAvailableLevels()
{
    m_levels->deleteAllItems();
    const game::ModRecord* mod = m_modInfo ? m_modInfo->getCurrentMod() : nullptr;
    if (!mod)
        return;
    const std::string wanted = pageText(m_gameModeCombo->currentText());
    for (const game::LevelInfo& level : mod->levels) {
        bool offers = false;
        for (const game::GameModeInfo& mode : level.modes)
            offers = offers || core::equalsNoCase(mode.type, wanted);
        if (!offers)
            continue;
        // The row shows the display name but carries the level's directory as its name, which
        // onAdd uses to look the level up again.
        ISuperTreeItem* row = addRow(m_levels, pageQText(level.name));
        row->setName(pageQText(level.directory));
    }
}

void CMapListWindow::refreshMapList()
{
    // The selection is dropped before the rows it refers to are deleted.
    m_mapList->selectItem(nullptr, true, false, false);
    m_mapList->deleteAllItems();
    const std::string listed = game::MapList::getInstance().list(true);
    const game::ModRecord* mod = m_modInfo ? m_modInfo->getCurrentMod() : nullptr;
    core::StringTokenizer tokens(listed, " \n", true);
    // Entries come as three tokens: map, mode and size. An incomplete group at the end stops the
    // loop without adding a row.
    for (;;) {
        if (!tokens.next())
            break;
        const std::string map = tokens.token();
        if (!tokens.next())
            break;
        const std::string modeText = tokens.token();
        if (!tokens.next())
            break; // the size is read and not used

        const std::string name = core::toLower(map);
        const std::string mode = normaliseGameMode(core::toLower(modeText));
        // Without a catalogue no level is found, and each entry is shown as missing.
        const game::LevelInfo* level = m_modInfo ? m_modInfo->findLevel(mod, name) : nullptr;
        if (level) {
            ISuperTreeItem* row = addRow(m_mapList, pageQText(mapListRowText(level->name, mode)));
            // Display names may contain blanks, which would break the split, so the hidden name is
            // built from the lower-case map name instead. An entry "Strike GPM_CQ 64" gets the
            // name "strike [gpm_cq]", and the help text keeps the display name for
            // getFirstMapName.
            row->setName(pageQText(mapListRowText(name, mode)));
            row->setHelpText(pageQText(level->name));
        } else {
            // A missing level still gets a row, since skipping it would shift the rows below
            // against their map list positions. It is given no name, so rowEntry finds neither map
            // nor mode in it.
            ISuperTreeItem* row = addRow(m_mapList, pageQText(mapListRowText(name, mode)));
            row->setReadOnly(true);
            row->setBitmap(kMissingLevelBitmap);
        }
    }
}

void CMapListWindow::clearMapList()
{
    game::MapList::getInstance().clear(false);
    m_mapList->deleteAllItems();
}

void CMapListWindow::onAdd()
{
    ISuperTreeItem* first = m_levels->getSelectedItem();
    if (!first)
        return;
    // Counts the selected levels together with the rows already in the rotation. With 48 rows and
    // 3 selected levels the sum is 51, and the whole addition is refused rather than cut short.
    int count = 0;
    for (ISuperTreeItem* row = first; row; row = row->getNextSelected())
        ++count;
    for (ISuperTreeItem* row = m_mapList->rootItem()->getFirstChild(); row; row = row->getNextSibling())
        ++count;
    if (count > kMaxMapListEntries) {
        launcherMessageBox(this, QStringLiteral("Only 50 maps allowed."), QStringLiteral("Warning"), MB_OK);
        return;
    }
    m_modified = true;
    game::MapList& maps = game::MapList::getInstance();
    ISuperTreeItem* at = m_mapList->getSelectedItem();
    // Kept as a number because refreshMapList deletes the row behind it. -1 means nothing is
    // selected and the levels go to the end.
    const int index = at ? at->getIndex() : -1;
    const std::string mode = normaliseGameMode(pageText(m_gameModeCombo->currentText()));
    for (ISuperTreeItem* row = first; row; row = row->getNextSelected()) {
        const game::LevelInfo* level = m_modInfo ? m_modInfo->findLevel(pageText(row->getName())) : nullptr;
        if (!level)
            continue;
        if (index >= 0)
            maps.insert(index, level->directory, mode, 0, true);
        else
            maps.append(level->directory, mode, 0, false);
    }
    refreshMapList();
    // Selects the row at the insertion point, or the last row after appending.
    m_mapList->selectChild(m_mapList->rootItem(), index >= 0 ? index : maps.getMapCount() - 1);
}

void CMapListWindow::onRemove()
{
    if (!m_mapList->getSelectedItem())
        return;
    m_modified = true;
    game::MapList& maps = game::MapList::getInstance();
    // Goes from the last row to the first, because removing an entry moves the later ones down.
    // Removing 1 and then 3 would hit the wrong entry; 3 and then 1 does not.
    for (ISuperTreeItem* row = m_mapList->rootItem()->getLastChild(); row; row = row->getPrevSibling()) {
        if (row->isSelected(true))
            maps.remove(row->getIndex(), false);
    }
    refreshMapList();
}

void CMapListWindow::move(bool up)
{
    ISuperTreeItem* selected = m_mapList->getSelectedItem();
    if (!selected)
        return;
    m_modified = true;
    // Read before the refresh destroys the row; the selection then follows the entry to its new
    // place, so repeated presses keep moving the same map.
    const int index = selected->getIndex();
    game::MapList& maps = game::MapList::getInstance();
    if (up)
        maps.moveUp(index, false);
    else
        maps.moveDown(index, false);
    refreshMapList();
    m_mapList->selectChild(m_mapList->rootItem(), up ? index - 1 : index + 1);
}

void CMapListWindow::onMoveUp()
{
    move(true);
}

void CMapListWindow::onMoveDown()
{
    move(false);
}

void CMapListWindow::writeMapList(std::ostream& out) const
{
    for (ISuperTreeItem* row = m_mapList->rootItem()->getFirstChild(); row; row = row->getNextSibling()) {
        std::string map;
        std::string mode;
        rowEntry(row, map, mode);
        // Writes lines such as "MapList.append strike gpm_cq". Levels the catalogue does not find
        // are left out, so the text can hold fewer maps than the tree shows.
        if (m_modInfo && m_modInfo->findLevel(map))
            out << "MapList.append " << map << " " << mode << "\n";
    }
}

std::string CMapListWindow::writeMapListText() const
{
    std::ostringstream out;
    writeMapList(out);
    return out.str();
}

std::string CMapListWindow::getFirstMapName() const
{
    ISuperTreeItem* first = m_mapList->rootItem()->getFirstChild();
    return first ? pageText(first->getHelpText()) : std::string();
}

int CMapListWindow::getMaxPlayersForMapList() const
{
    std::vector<std::string> modes;
    for (ISuperTreeItem* row = m_mapList->rootItem()->getFirstChild(); row; row = row->getNextSibling()) {
        std::string map;
        std::string mode;
        rowEntry(row, map, mode);
        // A missing level adds an empty mode, which leaves the limit as it is. Rows with gpm_cq
        // and gpm_ti give 48; one gpm_coop row makes it 16.
        modes.push_back(mode);
    }
    return maxPlayersForModes(modes);
}

void CMapListWindow::paintEvent(QPaintEvent*)
{
    VivarUzuzedid::SuperColors::instance(true);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
}

void CMapListWindow::layoutControls()
{
    // Resize and move events can arrive before create has made the controls.
    if (!m_levels)
        return;
    const int w = width();
    const int h = height();
    const int half = (w - 10) / 2;
    // Leaves a gap for the buttons between the trees. At a width of 400, half is 195 and each tree
    // 183 wide: the left one covers 5 to 187, the right one starts at 212, and the 20-pixel
    // buttons stand at 190.
    const int treeWidth = half - 12;
    // The closed box stands above the trees; its list drops over them.
    m_modCombo->setGeometry(5, 5, half - 1, kComboHeight);
    m_gameModeCombo->setGeometry(6 + half, 5, half - 2, kComboHeight);
    m_levels->setGeometry(5, 27, treeWidth, h - 32);
    m_mapList->setGeometry(w - 5 - treeWidth, 27, treeWidth, h - 32);
    // Centres the column of four buttons, 22 pixels apart, near half the height. A height of 300
    // puts them at 101, 123, 145 and 167.
    int y = (h - 10) / 2 - 44;
    for (CSuperButton* b : {m_up, m_add, m_remove, m_down}) {
        b->setGeometry(5 + half - 10, y, 20, 20);
        y += 22;
    }
}

void CMapListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void CMapListWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    layoutControls();
}

} // namespace launcher
