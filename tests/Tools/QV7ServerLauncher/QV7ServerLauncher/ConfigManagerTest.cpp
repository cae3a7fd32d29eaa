// The launcher's configurations on the offscreen platform, with @HOME@ in
// the test's own folder: the list read from the folder, selecting (and
// what a configuration may run), Save, Add and Remove with the questions
// answered in place of a person, the files written and the start files.

#include "LauncherTestSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigManager.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationFiles.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using launcher::CConfigManager;
using launchertest::run;

namespace {

// Reads in binary so that line ends are compared exactly as written. A file that cannot be opened
// gives an empty text, so a test that cares whether the file exists has to ask for that
// separately.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the nine permission bits are kept, so the result compares directly with values such as
// 0600. A path that cannot be read gives 0.
unsigned modeOf(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The main dialog as the configurations see it.
class TestDialog : public launcher::IConfigDialog {
public:
    bool isSettingsChanged() const override { return changed; }
    void setSettingsChanged(bool on) override { changed = on; }
    std::string getProvider() const override { return launcher::launcherTexts().provider; }
    std::string getRegion() const override { return launcher::launcherTexts().region; }
    std::string getType() const override { return launcher::launcherTexts().type; }
    // The ranked identity lives in the global launcher texts, which the three getters above read
    // as well. Clearing it here is therefore visible both to the manager and to the tests.
    void clearRankedIdentity() override
    {
        launcher::launcherTexts().provider.clear();
        launcher::launcherTexts().region.clear();
        launcher::launcherTexts().type.clear();
    }
    // Only counts, so that a test can tell how often the manager asked for an update.
    void updateServerState() override { ++stateUpdates; }
    QComboBox* configCombo() override { return combo; }
    launcher::CMapListWindow* mapListPage() override { return page; }
    launcher::IConsoleObjectTree* settingsTree() override { return tree; }
    QWidget* window() override { return nullptr; }

    bool changed = false;
    int stateUpdates = 0;
    // Not owned: the fixture sets these three pointers before the manager gets the dialog, and
    // deletes the page and the tree itself.
    QComboBox* combo = nullptr;
    launcher::CMapListWindow* page = nullptr;
    launcher::CConsoleObjectTree* tree = nullptr;
};

// Gives each test an empty configuration folder, an empty map list, a real map list page and
// settings tree, and a manager wired to the TestDialog. Questions and name dialogs are answered by
// callbacks, so nothing waits for input.
class ConfigManagerTest : public ::testing::Test, protected launchertest::LauncherFirst {
protected:
    ConfigManagerTest()
    {
        launchertest::resetSettings();
        // Fixes the current mod, from which the saved "config.SetCurrentMod qv7300" line and the
        // settings file run by Default follow.
        core::g_settingsRepository->setString("GSModDirectory", "mods/qv7300");
        game::MapList::getInstance().clear(true);
        // The folder is emptied and not just created, because files left by an earlier test would
        // appear in the list.
        fs::remove_all(folder());
        fs::create_directories(folder());
        page = new launcher::CMapListWindow();
        page->setModInfo(&launchertest::catalogue());
        page->create(QRect(0, 0, 500, 300), &window, 115);
        tree = new launcher::CConsoleObjectTree(&window);
        tree->create(0, QRect(0, 0, 300, 300), &window, 0, 100);
        tree->addObjectProperties("sv", "", true, false, false, false, "");
        dialog.combo = &combo;
        dialog.page = page;
        dialog.tree = tree;
        manager.setDialog(&dialog);
        // Every message box is recorded as "caption: text" and closed with the current value of
        // answer. A test can therefore change answer between steps, and reads boxes to see what
        // was asked.
        launcher::setMessageBoxAnswerer(
            [](const QString& text, const QString& caption, unsigned, void* self) {
                auto* test = static_cast<ConfigManagerTest*>(self);
                test->boxes.push_back(caption + ": " + text);
                return test->answer;
            },
            this);
    }
    ~ConfigManagerTest() override
    {
        // The callbacks hold this fixture's address, so they go first. The tree and the page are
        // deleted in the body because members are destroyed only after it, so the window they were
        // created in still exists.
        launcher::setMessageBoxAnswerer(nullptr, nullptr);
        launcher::setDialogRunner(nullptr, nullptr);
        delete tree;
        delete page;
        game::MapList::getInstance().clear(true);
    }

    static fs::path folder() { return fs::path(launchertest::homeFolder()) / "ServerConfigs"; }
    // The temporary stream is closed at the end of the statement, so the text is completely on
    // disk before the manager reads it. An existing file of that name is replaced.
    void put(const std::string& name, const std::string& text) { std::ofstream(folder() / name) << text; }
    // Answers the name dialog with each text in turn; Cancel after the last.
    void answerNames(std::vector<QString> names)
    {
        m_names = std::move(names);
        m_next = 0;
        // The runs are counted afresh for each set of names, so a test can call answerNames twice
        // and check each part alone.
        dialogRuns = 0;
        launcher::setDialogRunner(
            [](QDialog& d, void* self) {
                // One run: the person types the next names until the
                // dialog takes one; with none left, Cancel.
                auto* test = static_cast<ConfigManagerTest*>(self);
                // The cast assumes that every dialog run under this callback is the name dialog. A
                // test that opens another kind needs a runner of its own.
                auto& ask = static_cast<launcher::CAskStringDialog&>(d);
                test->dialogCaption = ask.windowTitle();
                ++test->dialogRuns;
                // onOk leaves the result alone when it refuses a name, so starting from Rejected
                // lets the check after it recognise an accepted one.
                ask.setResult(QDialog::Rejected);
                while (test->m_next < test->m_names.size()) {
                    // m_next belongs to the fixture and not to the run. When the manager turns
                    // down an accepted name and opens the dialog again, the next run goes on with
                    // the following name.
                    ask.edit()->setText(test->m_names[test->m_next++]);
                    ask.onOk();
                    if (ask.result() == QDialog::Accepted)
                        return static_cast<int>(QDialog::Accepted);
                }
                return static_cast<int>(QDialog::Rejected);
            },
            this);
    }
    std::vector<std::string> comboTexts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.count(); ++i)
            out.push_back(combo.itemText(i).toStdString());
        return out;
    }

    QWidget window;
    QComboBox combo;
    launcher::CMapListWindow* page = nullptr;
    launcher::CConsoleObjectTree* tree = nullptr;
    TestDialog dialog;
    // Declared after dialog and therefore destroyed before it, so the pointer given to setDialog
    // stays valid for the manager's whole life.
    CConfigManager manager;
    std::vector<QString> boxes;
    // Yes unless a test says otherwise, so questions about saving, removing or using a template
    // are agreed to.
    int answer = launcher::IDYES;
    std::vector<QString> m_names;
    std::size_t m_next = 0;
    int dialogRuns = 0;
    QString dialogCaption;
};

// Five entries are put in the folder and two of them count: the ending matches in any letter case,
// while the name with a leading underscore, the .txt file and the folder called d.con are left
// out. Default comes in addition, which makes three.
TEST_F(ConfigManagerTest, TheListHoldsConfigurationFilesAndDefaultLast)
{
    put("a.con", "");
    put("B.CON", "");
    put("_x.con", "");
    put("c.txt", "");
    fs::create_directories(folder() / "d.con");
    manager.refreshList();
    ASSERT_EQ(manager.names().size(), 3u);
    EXPECT_EQ(manager.names().back(), "Default");
    // Everything but the final Default is sorted before comparing, so the test does not depend on
    // the order in which the folder is read. By character code "B" comes before "a".
    std::vector<std::string> first(manager.names().begin(), manager.names().end() - 1);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"B", "a"}));
    EXPECT_EQ(comboTexts(), manager.names());
    // Nothing is current yet: the list shows Default.
    EXPECT_EQ(combo.currentText(), "Default");
}

TEST_F(ConfigManagerTest, DefaultRunsTheModsSettingsFileAndSaysWhatItLeftOut)
{
    manager.refreshList();
    launcher::launcherTexts().provider = "prov";
    game::g_serverSettings->serverName = "Before";
    // The name matches in any letter case, but the manager records it in its own spelling,
    // "Default".
    EXPECT_TRUE(manager.select("default"));
    EXPECT_EQ(manager.getCurrent(), "Default");
    // The message after << is evaluated only when the check fails, so boxes[0] is not read from an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes[0].toStdString();
    EXPECT_EQ(run("sv.serverName"), "Quarrybound 7300 sample server");
    EXPECT_EQ(run("sv.adminScript"), "standard_admin");
    // The provider set above is gone: selecting Default also clears the ranked identity.
    EXPECT_EQ(launcher::launcherTexts().provider, "");
    // The tree reads the values again.
    EXPECT_EQ(run("sv.maxPlayers"), "16");

    // One line the launcher may not run: selected again, it says so once.
    const fs::path file = fs::path(launchertest::workFolder()) / "mods/qv7300/Settings/serversettings.con";
    // The mod's settings file is shared with other tests, so its text is kept here and put back
    // below.
    const std::string original = readFile(file);
    std::ofstream(file, std::ios::app) << "sv.load\n";
    put("other.con", "sv.serverName \"Other\"\n");
    manager.refreshList();
    // Default is current already, and selecting the current configuration again would not run its
    // file. Going through another one makes the second selection load it.
    manager.select("other");
    boxes.clear();
    manager.select("Default");
    // Restored before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the changed file behind.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].indexOf("holds 1 line that was not run"), -1) << boxes[0].toStdString();
    EXPECT_EQ(run("sv.serverName"), "Quarrybound 7300 sample server");
}

// Mixes permitted lines with lines a configuration may not run, and checks that the permitted ones
// still take effect on either side of a refused one. Object and method names match in any letter
// case, as SV.MAXPLAYERS and maplist.APPEND show.
TEST_F(ConfigManagerTest, AConfigurationRunsOnlySettingsMapListAndModLines)
{
    const fs::path outside = fs::path(launchertest::workFolder()) / "written_by_config.txt";
    put("hostile.con", "sv.serverName \"Hostile\"\n"
                       "SV.MAXPLAYERS 20\n"
                       "rem a comment\n"
                       "\n"
                       "maplist.APPEND lv05 gpm_ti\n"
                       "sv.serverName \"x\" > " + outside.string() + "\n"
                       "sv.save\n"
                       "run evil.con\n"
                       "Console.run evil\n"
                       "rcon quit\n"
                       "sv.noSuchSetting 1\n"
                       "config.setCurrentMod second\n"
                       "sv.timeLimit 7");
    manager.refreshList();
    ASSERT_TRUE(manager.select("hostile"));
    ASSERT_EQ(boxes.size(), 1u);
    // The six are the line redirected to a file, sv.save, both run lines, rcon and the unknown
    // setting. The rem line and the blank line are not counted.
    EXPECT_NE(boxes[0].indexOf("holds 6 lines that were not run"), -1) << boxes[0].toStdString();
    // Still "Hostile" and not "x": the redirected line was left out as a whole, not run without
    // its redirection.
    EXPECT_EQ(run("sv.serverName"), "Hostile");
    EXPECT_EQ(run("sv.maxPlayers"), "20");
    EXPECT_EQ(run("sv.timeLimit"), "7"); // a last line without a line end runs too
    EXPECT_FALSE(fs::exists(outside));
    // config.setCurrentMod takes the bare mod name, and the setting receives it with "mods/" in
    // front.
    EXPECT_EQ(core::g_settingsRepository->getString("GSModDirectory", ""), "mods/second");
    ASSERT_EQ(game::MapList::getInstance().getMapCount(), 1);
    EXPECT_EQ(game::MapList::getInstance().getMap(0)->mapName, "lv05");

    // Over 1 MiB nothing runs.
    put("huge.con", "sv.serverName \"Huge\"\n" + std::string(launcher::kMaxConfigurationSize, '\n'));
    manager.refreshList();
    boxes.clear();
    // The text is kMaxConfigurationSize line ends plus the first line, so it is over the limit by
    // that line's length. The selection itself still succeeds; only the running is left out, as
    // the unchanged server name shows.
    ASSERT_TRUE(manager.select("huge"));
    EXPECT_EQ(run("sv.serverName"), "Hostile");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].indexOf("was not run"), -1);
}

// Follows one configuration through Add, a change, Save and a reload. The file always has the same
// order: the settings, the three identity lines, the mod and then the map list.
TEST_F(ConfigManagerTest, AddWritesTheConfigurationAtOnceAndSaveWritesItInOrder)
{
    manager.refreshList();
    manager.selectDefault();
    // Set after Default was selected, because that selection clears the identity.
    launcher::launcherTexts().provider = "my provider";
    launcher::launcherTexts().region = "EU";
    launcher::launcherTexts().type = "T";
    answerNames({"test"});
    manager.onAddConfig();
    EXPECT_EQ(dialogCaption, "New config");
    EXPECT_EQ(manager.getCurrent(), "test");
    EXPECT_EQ(combo.currentText(), "test");
    EXPECT_EQ(dialog.stateUpdates, 1);
    const fs::path file = folder() / "test.con";
    ASSERT_TRUE(fs::exists(file));
    // Only the owner gets access, to the folder as well as to the file. The fixture creates the
    // folder without naming any permissions, so 0700 is expected even for a folder that was there
    // before.
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    // Default was current already: the reset selection did nothing, and the
    // new configuration holds the settings in memory and no map list.
    std::string text = readFile(file);
    const std::string settings = game::g_serverSettings->writeText();
    EXPECT_EQ(text, settings + "sv.provider my provider\nsv.region EU\nsv.type T\n\nconfig.SetCurrentMod qv7300\n\n");

    launcher::launcherTexts().provider = "acme";
    // The mode is chosen and the level selected before onAdd, which takes both from the page and
    // appends "sample_flats gpm_cq" to the map list.
    page->gameModeCombo()->setCurrentText("gpm_cq");
    for (auto* row = page->levelsTree()->rootItem()->getFirstChild(); row; row = row->getNextSibling())
        if (row->getName() == "sample_flats")
            page->levelsTree()->selectItem(row, true, false, false);
    page->onAdd();
    dialog.changed = true;
    manager.saveCurrentConfig();
    // A successful save clears both marks, the dialog's and the page's.
    EXPECT_FALSE(dialog.changed);
    EXPECT_FALSE(page->isModified());
    text = readFile(file);
    EXPECT_EQ(text, settings + "sv.provider acme\nsv.region EU\nsv.type T\n\nconfig.SetCurrentMod qv7300\n\n"
                               "MapList.append sample_flats gpm_cq\n");
    EXPECT_EQ(modeOf(file), 0600u);

    // Loaded again, the identity and the map list come back.
    put("other.con", "");
    manager.refreshList();
    // Moves away from "test" so that selecting it later really loads the file.
    manager.select("other");
    // The identity and the map list are emptied in memory first, so the values checked below can
    // only have come from the file.
    launcher::launcherTexts() = launcher::LauncherTexts();
    game::MapList::getInstance().clear(true);
    manager.select("test");
    EXPECT_EQ(launcher::launcherTexts().provider, "acme");
    EXPECT_EQ(launcher::launcherTexts().region, "EU");
    EXPECT_EQ(page->writeMapListText(), "MapList.append sample_flats gpm_cq\n");
}

// Names are checked in two places: the dialog turns down forbidden characters and lengths, and the
// manager turns down reserved names and checks again for itself when create is called directly.
TEST_F(ConfigManagerTest, NamesThatAreRefusedBringTheDialogBack)
{
    manager.refreshList();
    manager.selectDefault();
    // Default in any letter case and the start files' "_" names are
    // refused by the manager; separators and dots by the dialog itself.
    answerNames({"Default", "DEFAULT", "dEfAuLt", "_serverSettings", "../up", "a/b", "a.b", "x\u201Dy"});
    manager.onAddConfig();
    // Four names the manager refused, each bringing the dialog back; the
    // dialog itself refused the rest; then Cancel.
    EXPECT_EQ(dialogRuns, 5);
    EXPECT_EQ(manager.names(), (std::vector<std::string>{"Default"}));
    EXPECT_TRUE(fs::is_empty(folder()));
    // Goes past the dialog on purpose. A path that leads out of the folder and an empty name are
    // both refused, and no file appears in the parent folder.
    EXPECT_FALSE(manager.create("../escape", false, false));
    EXPECT_FALSE(manager.create("", false, false));
    EXPECT_FALSE(fs::exists(folder().parent_path() / "escape.con"));

    // Longer than 30 characters is refused by the dialog too.
    answerNames({QString(31, 'n'), QString(30, 'n')});
    manager.onAddConfig();
    // The limit is inclusive: the name of 31 letters is refused and the one of 30 goes through in
    // the same run.
    EXPECT_EQ(manager.getCurrent(), std::string(30, 'n'));
}

// "A" counts as the name already held by "a", so Add asks before replacing it. The first half
// declines and finds the file untouched; the second agrees and ends with A.con in place of a.con.
TEST_F(ConfigManagerTest, ReplacingAnExistingNameDeletesTheOldFile)
{
    put("a.con", "sv.serverName \"Old A\"\n");
    manager.refreshList();
    manager.select("a");
    EXPECT_EQ(run("sv.serverName"), "Old A");
    // Makes the settings in memory differ from the file, so that the end of the test can tell
    // which of the two was saved.
    run("sv.serverName \"In memory\"");
    // No: the dialog comes back; Cancel ends it.
    answer = launcher::IDNO;
    answerNames({"A"});
    manager.onAddConfig();
    // The first run accepts "A", the No to replacing opens the dialog again, and the second run
    // has no name left and cancels.
    EXPECT_EQ(dialogRuns, 2);
    EXPECT_EQ(readFile(folder() / "a.con"), "sv.serverName \"Old A\"\n");

    // Yes (template No, replace Yes): the removal made Default current
    // without loading it, so the settings in memory are saved under the name.
    int asked = 0;
    launcher::setMessageBoxAnswerer(
        [](const QString& text, const QString&, unsigned, void* count) {
            ++*static_cast<int*>(count);
            // Two questions come up and need different answers, which the single answer member
            // cannot give. The one about replacing is recognised by its opening words.
            return static_cast<int>(text.startsWith("A config") ? launcher::IDYES : launcher::IDNO);
        },
        &asked);
    answerNames({"A"});
    manager.onAddConfig();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(manager.getCurrent(), "A");
    EXPECT_EQ(run("sv.serverName"), "In memory");
    EXPECT_NE(readFile(folder() / "A.con").find("sv.serverName \"In memory\""), std::string::npos);
    EXPECT_EQ(std::count(manager.names().begin(), manager.names().end(), "A"), 1);
}

// Yes to the template question carries the current settings over into the new configuration, but
// not its maps: the list is empty both in memory and in the written file.
TEST_F(ConfigManagerTest, TheTemplateAnswerKeepsTheSettingsWithAnEmptyMapList)
{
    put("a.con", "sv.serverName \"From A\"\nMapList.append lv01 gpm_cq\n");
    manager.refreshList();
    manager.select("a");
    ASSERT_EQ(game::MapList::getInstance().getMapCount(), 1);
    answer = launcher::IDYES; // use as template
    answerNames({"b"});
    manager.onAddConfig();
    EXPECT_EQ(manager.getCurrent(), "b");
    EXPECT_EQ(run("sv.serverName"), "From A");
    EXPECT_EQ(game::MapList::getInstance().getMapCount(), 0);
    EXPECT_EQ(readFile(folder() / "b.con").find("MapList.append"), std::string::npos);
}

// Removing switches to Default by name only and does not run its file, so the server name set by
// the removed configuration stays.
TEST_F(ConfigManagerTest, RemovingTheCurrentConfigurationKeepsTheSettings)
{
    put("a.con", "sv.serverName \"From A\"\n");
    manager.refreshList();
    manager.select("a");
    manager.onRemoveConfig();
    EXPECT_EQ(manager.getCurrent(), "Default");
    EXPECT_EQ(combo.currentText(), "Default");
    EXPECT_FALSE(fs::exists(folder() / "a.con"));
    EXPECT_EQ(run("sv.serverName"), "From A");
    EXPECT_EQ(dialog.stateUpdates, 1);
    // With Default current, Remove does nothing.
    boxes.clear();
    manager.onRemoveConfig();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.stateUpdates, 1);
}

// The changed marks may be cleared only when nothing is left to save. Default has no file, so
// saving it simply clears them, while a save that fails must leave them set so that the changes
// are asked about again.
TEST_F(ConfigManagerTest, SavingDefaultWritesNothingAndAFailedSaveKeepsTheFlags)
{
    manager.refreshList();
    manager.selectDefault();
    dialog.changed = true;
    page->setModified(true);
    manager.saveCurrentConfig();
    EXPECT_FALSE(dialog.changed);
    EXPECT_FALSE(page->isModified());
    EXPECT_TRUE(fs::is_empty(folder()));

    // A folder where the file should be: the save fails and says why.
    put("a.con", "");
    put("b.con", "");
    manager.refreshList();
    manager.select("a");
    // Done after "a" was selected, so the configuration is current while a folder blocks its file.
    // That makes the write fail without depending on permissions.
    fs::remove(folder() / "a.con");
    fs::create_directories(folder() / "a.con");
    dialog.changed = true;
    page->setModified(true);
    boxes.clear();
    manager.saveCurrentConfig();
    EXPECT_TRUE(dialog.changed);
    EXPECT_TRUE(page->isModified());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].indexOf(QString::fromStdString((folder() / "a.con").string())), -1) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Error: The configuration could not be saved to "));

    // Selecting with unsaved changes asks first (not for Default); when the
    // save asked for fails, the selection does not go ahead.
    answer = launcher::IDYES;
    boxes.clear();
    // Two boxes come up, the question and then the error. The selection stays on "a", and the
    // combo box is put back to match.
    EXPECT_FALSE(manager.select("b"));
    EXPECT_EQ(manager.getCurrent(), "a");
    EXPECT_EQ(combo.currentText(), "a");
    EXPECT_TRUE(dialog.changed);
    EXPECT_TRUE(page->isModified());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].startsWith("Error: The configuration could not be saved to "));
    // With the folder gone the same selection can save. Only the question appears, a.con is
    // written as a file, and the mark is cleared.
    fs::remove_all(folder() / "a.con");
    answer = launcher::IDYES;
    boxes.clear();
    manager.select("b");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Warning: Do you want to save changes made to active config?");
    EXPECT_TRUE(fs::exists(folder() / "a.con"));
    EXPECT_FALSE(dialog.changed);
}

// The start files are written for the server, which is given the time limit in seconds, while the
// launcher's setting is in minutes: 15 becomes 15 * 60 = 900 in the file.
TEST_F(ConfigManagerTest, StartFilesHoldTheTimeLimitInSecondsAndTheMapList)
{
    manager.refreshList();
    game::MapList::getInstance().append("sample_ridge", "gpm_cq", 0, false);
    game::MapList::getInstance().append("missing", "gpm_cq", 0, false);
    page->refreshMapList();
    run("sv.timeLimit 15");
    ASSERT_TRUE(manager.writeStartFiles());
    const std::string settings = readFile(folder() / "_serverSettings.con");
    EXPECT_NE(settings.find("sv.timeLimit 900\n"), std::string::npos);
    // The conversion shows only in the file; the setting in memory still reads 15 afterwards.
    EXPECT_EQ(run("sv.timeLimit"), "15");
    // The entry called "missing" was appended as well but does not reach the file.
    EXPECT_EQ(readFile(folder() / "_mapList.con"), "MapList.append sample_ridge gpm_cq\n");
    EXPECT_EQ(modeOf(folder() / "_serverSettings.con"), 0600u);
    // The start files never show in the list.
    manager.refreshList();
    EXPECT_EQ(manager.names(), (std::vector<std::string>{"Default"}));

    // A limit too large for seconds is written as the largest.
    run("sv.timeLimit 100000000");
    ASSERT_TRUE(manager.writeStartFiles());
    // 100000000 * 60 is 6000000000, more than a signed 32-bit number can hold, so the file gets
    // 2147483647. The setting itself is again left as it was.
    EXPECT_NE(readFile(folder() / "_serverSettings.con").find("sv.timeLimit 2147483647\n"), std::string::npos);
    EXPECT_EQ(run("sv.timeLimit"), "100000000");
}

} // namespace
