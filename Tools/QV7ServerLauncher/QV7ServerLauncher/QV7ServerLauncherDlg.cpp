/*
 * Builds the launcher's window, connects its controls to commands and handles set-up and quitting.
 * The constructor only prepares the window and its timers; initDialog must succeed before the
 * dialog is run, because it brings up the engine, loads the data, creates the controls and picks
 * the first configuration. From then on selections and saves go through m_configs, while edits in
 * the settings tree set m_settingsChanged. Escape, the window's close box and Quit all end in
 * onQuit, which stores the current configuration's name in the ini file that initDialog reads at
 * the next start.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/QV7ServerLauncherDlg.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Platform/Paths.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/BannerWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationFiles.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherBitmaps.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ProcessLauncher.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/TweakerWindow.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ProfileFile.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTabCtrl.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QCloseEvent>

namespace launcher {

using namespace VivarUzuzedid;

namespace {

// Set by the constructor and cleared by the destructor. If a second dialog is made, the newer one
// is returned by current().
CQV7ServerLauncherDlg* g_dialog = nullptr;

constexpr const char* kIniFile = "QV7ServerLauncher.ini";
constexpr const char* kIniSection = "Common";
constexpr const char* kIniStartup = "Startup";
// Longest start-up name that initDialog accepts: 255 characters are tried, 256 are ignored.
constexpr std::size_t kIniValueMax = 255;
constexpr const char* kDefaultSettingsFile = "mods\\qv7300\\Settings\\ServerSettings.con";

} // namespace

CQV7ServerLauncherDlg* CQV7ServerLauncherDlg::current()
{
    return g_dialog;
}

// A null processLauncher stays null until initDialog creates one, and updateServerState does
// nothing before that. Both timers are only configured here: initDialog starts the poll timer and
// onStop starts the grace timer.
CQV7ServerLauncherDlg::CQV7ServerLauncherDlg(CProcessLauncher* processLauncher, QWidget* parent)
    : QDialog(parent), m_processLauncher(processLauncher)
{
    g_dialog = this;
    setWindowTitle(QStringLiteral("QV7ServerLauncher"));
    setFixedSize(kWidth, kHeight);
    m_timer1.setInterval(kPollTimerMs);
    connect(&m_timer1, &QTimer::timeout, this, [this] { onTimer(1); });
    m_timer2.setInterval(kStopGraceMs);
    // A coarse timer may fire up to 5% early; the grace is a promise.
    m_timer2.setTimerType(Qt::PreciseTimer);
    connect(&m_timer2, &QTimer::timeout, this, [this] { onTimer(2); });
}

// The map list page goes before m_modInfo is released, because createControls gave the page that
// pointer. Left to Qt, child widgets would be deleted by the base class destructor, after this
// body has already dropped the mod data.
CQV7ServerLauncherDlg::~CQV7ServerLauncherDlg()
{
    m_timer1.stop();
    m_timer2.stop();
    // A server that still runs is left running: only Stop ends it.
    delete m_mapListPage;
    m_mapListPage = nullptr;
    if (m_modInfo)
        m_modInfo->release();
    // A newer dialog may have taken the pointer over; then it must stay.
    if (g_dialog == this)
        g_dialog = nullptr;
}

bool CQV7ServerLauncherDlg::initDialog()
{
    // The file manager first: the description table is read through it.
    m_engineUp = setUpLauncherEngine();
    if (!m_engineUp)
        return false;
    registerLauncherBitmaps();
    setWindowIcon(launcherIcon());

    // Not fatal: set-up goes on after the message, and getDescription then answers with a
    // setting's own name because the table is empty.
    if (!m_descriptions.load(CSettingsDescTable::kDefaultPath) || !m_descriptions.selectColumn("English"))
        launcherMessageBox(this,
                           QStringLiteral("Failed to load command description file [Make sure Working Directory is correct]"),
                           windowTitle(), MB_OK);

    // Must exist before createControls, which hands the pointer to the map list page.
    m_modInfo = new game::ModInfo();
    m_modInfo->load();

    // The defaults run before the tree is filled by addObjectProperties below. A file that can't
    // be read is skipped without a message.
    std::string defaults;
    if (readTextFile(kDefaultSettingsFile, defaults))
        runConfigurationText(defaults);

    // Everything below uses m_tree, m_stop and m_mapListPage without a null check, so the controls
    // have to exist from here on.
    createControls();

    m_timer1.start();
    m_tree->addObjectProperties("sv", "", true, false, false, false, "");
    m_tree->setColumnWidth(180);

    if (!m_processLauncher)
        m_processLauncher = new CProcessLauncher();
    m_stop->setEnabled(false);
    m_mapListPage->selectMod("qv7300");

    // The manager reaches the combo box, the tree and the map list through the IConfigDialog
    // interface, so it gets the dialog before it is asked to fill the list.
    m_configs.setDialog(this);
    m_configs.refreshList();
    onConfigSelected();

    // The operator's file: a value too long for the file's format, or a
    // name that is not in the list, leaves the current configuration.
    std::string startup = readProfileString(iniFilePath(), kIniSection, kIniStartup, CConfigManager::kDefault);
    if (startup.size() <= kIniValueMax)
        m_configs.select(startup);

    // Brings Save and the tree's read-only state in line with the configuration that was chosen
    // last.
    updateServerState();
    return true;
}

// Creates the controls first and connects their signals near the end, so that nothing emitted
// while they are being built reaches a command that expects a complete dialog.
void CQV7ServerLauncherDlg::createControls()
{
    // Only a provisional rectangle for every control; layoutControls at the end gives each its
    // real place.
    const QRect client(0, 0, kWidth, kHeight);
    m_banner = new CBannerWindow();
    m_banner->create(client, this, IdBanner);
    m_pages = new CSuperTabCtrl(this);
    m_pages->setControlId(IdPages);
    m_pages->setGeometry(client);
    m_pages->show();
    m_settingsPage = new CTweakerWindow();
    m_settingsPage->create(client, m_pages, IdSettingsPage);
    m_tree = new CConsoleObjectTree(m_settingsPage);
    m_tree->create(0, client, m_settingsPage, CSuperTree::FlagInfoPanel, IdTree);

    m_tree->setHook(&settingsHook);
    m_tree->setInfoPanelExpanded(true);
    const QString info =
        QStringLiteral("Click on the individual server settings to see more information about them here.");
    m_tree->setInfoText(info);
    m_tree->setDefaultInfoText(info.toStdString());

    // The button's parent is the dialog, which therefore owns it. The lambda holds client by
    // reference and must not outlive this function.
    auto makeButton = [this, &client](const char* text, int id) {
        auto* button = new CSuperButton(QString::fromLatin1(text), this);
        button->setGeometry(client);
        button->setProperty("controlId", id);
        button->show();
        return button;
    };
    m_start = makeButton("Start", IdStart);
    m_stop = makeButton("Stop", IdStop);
    m_save = makeButton("Save", IdSave);
    m_quit = makeButton("Quit", IdQuit);
    m_configList = new CSuperComboBox(this);
    m_configList->setProperty("controlId", IdConfigList);
    m_configList->setGeometry(client);
    m_configList->show();
    m_mapListPage = new CMapListWindow();
    m_mapListPage->setModInfo(m_modInfo);
    m_mapListPage->create(client, m_pages, IdMapList);
    m_remove = makeButton("Remove", IdRemove);
    // The caption is removed because this button and Add show a bitmap; the tooltip carries the
    // explanation instead.
    m_remove->setText(QString());
    m_remove->setBitmapKey(9);
    m_remove->setTooltipText(QStringLiteral("Remove config file"));
    m_add = makeButton("Add", IdAdd);
    m_add->setText(QString());
    m_add->setBitmapKey(8);
    m_add->setTooltipText(QStringLiteral("Add new config file"));

    m_tree->setDescriptionTable(&m_descriptions);
    for (CSuperButton* button : {m_start, m_stop, m_save, m_quit, m_add, m_remove})
        button->setFontIndex(1);
    // Without a font at this index the combo box keeps the one it has.
    if (const QFont* font = SuperFonts::instance(false).font(1))
        m_configList->setFont(*font);

    m_pages->addPage(m_settingsPage, QStringLiteral("ServerSettings"));
    m_pages->addPage(m_mapListPage, QStringLiteral("MapList"));
    m_tree->setOwner(this);

    connect(m_quit, &CSuperButton::clicked, this, [this] { onQuit(); });
    connect(m_start, &CSuperButton::clicked, this, [this] { onStart(); });
    connect(m_stop, &CSuperButton::clicked, this, [this] { onStop(); });
    connect(m_save, &CSuperButton::clicked, this, [this] { m_configs.saveCurrentConfig(); });
    connect(m_add, &CSuperButton::clicked, this, [this] { m_configs.onAddConfig(); });
    connect(m_remove, &CSuperButton::clicked, this, [this] { m_configs.onRemoveConfig(); });
    // The tree reports several kinds of event through one signal; codes other than a value change
    // are ignored here.
    connect(m_tree, &CSuperTree::notify, this, [this](int code, ISuperTreeItem* item) {
        if (code == STN_VALUECHANGED)
            onSettingChanged(item);
    });
    // Qt emits this signal for changes made in code as well as by the user, so filling or
    // switching the list can also run onConfigSelected. The index is unused because the handler
    // reads the text.
    connect(m_configList, &QComboBox::currentIndexChanged, this, [this](int) { onConfigSelected(); });
    layoutControls();
}

// Places everything from the current size. At 800 x 600 the banner is 790 x 180, and the pages run
// from y 190 to 570. The bottom row starts at y 575: the list covers x 5 to 500, Add starts at
// 502, Remove at 524, Start at 549, Stop at 611, Save at 673 and Quit at 735, which leaves 5
// pixels at the right edge.
void CQV7ServerLauncherDlg::layoutControls()
{
    // Show and move events can arrive before createControls has run.
    if (!m_banner)
        return;
    const int w = width();
    const int h = height();
    m_banner->setGeometry(5, 5, w - 10, 180);
    m_pages->setGeometry(5, 190, w - 10, h - 220);
    m_quit->setGeometry(w - 65, h - 25, 60, 20);
    m_save->setGeometry(w - 127, h - 25, 60, 20);
    m_stop->setGeometry(w - 189, h - 25, 60, 20);
    m_start->setGeometry(w - 251, h - 25, 60, 20);
    m_remove->setGeometry(w - 276, h - 25, 20, 20);
    m_add->setGeometry(w - 298, h - 25, 20, 20);
    m_configList->setGeometry(5, h - 25, w - 305, 20);
    for (QWidget* control : std::initializer_list<QWidget*>{m_banner, m_pages, m_quit, m_save, m_stop, m_start,
                                                             m_remove, m_add, m_configList})
        control->update();
}

void CQV7ServerLauncherDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    layoutControls();
}

// The window's size is fixed, so a move gives the controls the same rectangles again and requests
// a repaint.
void CQV7ServerLauncherDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    layoutControls();
}

void CQV7ServerLauncherDlg::accept()
{
    // Enter closes nothing.
}

// QDialog calls this for Escape; going through onQuit keeps the questions about unsaved changes
// and a running server.
void CQV7ServerLauncherDlg::reject()
{
    onQuit();
}

// The event is refused because onQuit ends the modal run itself through done().
void CQV7ServerLauncherDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    onQuit();
}

// The row is refreshed only after the tree has handled the change. The flag set last is what makes
// onQuit offer to save.
void CQV7ServerLauncherDlg::onSettingChanged(ISuperTreeItem* item)
{
    m_tree->onItemValueChanged(item);
    m_tree->refreshItemValue(item);
    m_settingsChanged = true;
}

// Updating the state afterwards matters because the default configuration makes the tree read-only
// and disables Save.
void CQV7ServerLauncherDlg::onConfigSelected()
{
    if (!m_configList)
        return;
    m_configs.select(m_configList->getText(true).toStdString());
    updateServerState();
}

std::string CQV7ServerLauncherDlg::iniFilePath()
{
    return platform::userDataFolder() + "/" + kIniFile;
}

void CQV7ServerLauncherDlg::onQuit()
{
    // Runs once: the end of the modal run does not ask again.
    if (m_quitting)
        return;
    // Set before the first question, so a further close request that arrives while a message box
    // is open returns at once.
    m_quitting = true;
    // The default configuration can't be saved from this dialog, so changes made under it raise no
    // question.
    const bool isDefault = core::equalsNoCase(m_configs.getCurrent(), CConfigManager::kDefault);
    if ((m_settingsChanged || (m_mapListPage && m_mapListPage->isModified())) && !isDefault &&
        launcherMessageBox(this, QStringLiteral("Do you want to save changes made to active config?"),
                           QStringLiteral("Warning"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        m_configs.saveCurrentConfig();
    // Answering No leaves the server running after the launcher has ended.
    if (m_running &&
        launcherMessageBox(this, QStringLiteral("A server is currently running, do you want to shut it down?"),
                           QStringLiteral("Warning"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        onStop();
    // An empty name is not written, so the stored one stays. The folder is created first because
    // the ini file lives in it and it may not exist yet.
    if (!m_configs.getCurrent().empty()) {
        platform::makeDirectories(platform::userDataFolder());
        writeProfileString(iniFilePath(), kIniSection, kIniStartup, m_configs.getCurrent());
    }
    // No poll or grace tick may reach onTimer once the dialog is finished.
    m_timer1.stop();
    m_timer2.stop();
    done(0);
}

// The ranked identity lives in the shared launcher texts, not in the dialog; onStart reads the
// same three fields.
std::string CQV7ServerLauncherDlg::getProvider() const
{
    return launcherTexts().provider;
}

std::string CQV7ServerLauncherDlg::getRegion() const
{
    return launcherTexts().region;
}

std::string CQV7ServerLauncherDlg::getType() const
{
    return launcherTexts().type;
}

// With these empty, onStart refuses a ranked server until all three are set again.
void CQV7ServerLauncherDlg::clearRankedIdentity()
{
    launcherTexts().provider.clear();
    launcherTexts().region.clear();
    launcherTexts().type.clear();
}

// Null until createControls has run, as is settingsTree().
QComboBox* CQV7ServerLauncherDlg::configCombo()
{
    return m_configList;
}

IConsoleObjectTree* CQV7ServerLauncherDlg::settingsTree()
{
    return m_tree;
}

} // namespace launcher
