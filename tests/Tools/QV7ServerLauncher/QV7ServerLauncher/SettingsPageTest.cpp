// The settings page: the launcher's sv object in the property tree with the
// page's hook, on a copy of the sample mod, with and without the medal
// scripts; the dialogs the hook opens, answered in place of a person.

#include "LauncherTestSupport.h"

#include "Game/ServerSettings/ServerSettings.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskIPDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/TweakerWindow.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

using launcher::CConsoleObjectTree;
using launchertest::run;
using VivarUzuzedid::ISuperTreeItem;

namespace {

// The fixture puts the tree of server settings on a page, joins it to the settings hook and the
// description table, and answers each value change by sending it to the console and reading the
// result back into the row. A test sets up the console first and then calls build(), which fills
// the tree from the sv object; after that it finds rows by their text, edits them and compares the
// row with what the console or the settings object holds. Settings changed through run() after
// build() reach the rows only on a refresh. Dialogs go to a function the test supplies, so none
// waits for a person.
class SettingsPageTest : public ::testing::Test, protected launchertest::LauncherFirst {
protected:
    SettingsPageTest()
    {
        launchertest::resetSettings();
        // Off is the starting state for each test; one that needs the ranked rows turns the
        // scripts on itself, and has to do so before build(), because the choice of rows is made
        // there.
        launchertest::setMedalScripts(false);
        descriptions.load(launcher::CSettingsDescTable::kDefaultPath);
        descriptions.selectColumn("English");
        window.resize(600, 700);
        page = new launcher::CTweakerWindow();
        page->create(QRect(0, 0, 600, 700), &window, 0);
        tree = new CConsoleObjectTree(page);
        tree->create(0, QRect(0, 0, 100, 100), page, VivarUzuzedid::CSuperTree::FlagInfoPanel, 100);
        tree->setHook(&launcher::settingsHook);
        tree->setDescriptionTable(&descriptions);
        tree->setColumnWidth(180);
        // The owner's part of an edit: send, then show what the console holds.
        QObject::connect(tree, &VivarUzuzedid::CSuperTree::notify, tree, [this](int code, ISuperTreeItem* item) {
            // Other notifications, such as a change of selection, pass through here untouched and
            // get no answer.
            if (code != VivarUzuzedid::STN_VALUECHANGED)
                return;
            // The order matters: the value goes out first and the row is then reread, so a row
            // ends up with what the console accepted and not with what was typed. In the ranked
            // test 8 goes out for MaxPlayers and the row shows 16.
            tree->onItemValueChanged(item);
            tree->refreshItemValue(item);
            tree->setNotifyAnswer(1);
        });
        page->resize(600, 700);
        window.show();
    }
    ~SettingsPageTest() override
    {
        // The tree was given the address of the descriptions and its handler uses this fixture, so
        // it goes while the members are still alive. A deleted QObject also leaves its parent's
        // list of children, so the window does not delete it a second time.
        delete tree;
        // The runner holds a pointer to this fixture as its context. Left in place, it would call
        // into a destroyed object when a later dialog opens.
        launcher::setDialogRunner(nullptr, nullptr);
    }
    void build() { tree->addObjectProperties("sv", "", true, false, false, false, ""); }
    // Walks the items from the root's first child and returns the first whose whole text matches,
    // case included. The walk goes down into categories too: ServerName is found although its
    // parent is the Default category. A null result means that there is no such row, which is how
    // the tests see that a setting is hidden.
    ISuperTreeItem* find(const char* text)
    {
        for (ISuperTreeItem* item = tree->rootItem()->getFirstChild(); item; item = item->getNext(false))
            if (item->getText() == QString::fromLatin1(text))
                return item;
        return nullptr;
    }
    // The operator's edit of an item's value.
    void edit(ISuperTreeItem* item, const QString& value)
    {
        // A null QString leaves the item as it is and only sends the notification. That suits rows
        // whose new value comes from a dialog, or whose editor was already changed directly. An
        // empty string that is not null would still be set as the value.
        if (!value.isNull())
            item->setValue(value);
        tree->sendNotify(VivarUzuzedid::STN_VALUECHANGED, item);
    }
    // Runs the hook's dialogs through the function.
    void answerDialogs(std::function<int(QDialog&)> answer)
    {
        // Kept in a member because the function is called later, when an edit opens a dialog, and
        // by then the argument is gone. Whatever the test's lambda captures by reference must
        // still be in scope at that edit.
        m_answer = std::move(answer);
        // The lambda captures nothing and so can be passed as a plain function pointer; the
        // fixture travels beside it as the void pointer and is cast back to reach m_answer.
        launcher::setDialogRunner([](QDialog& d, void* self) { return static_cast<SettingsPageTest*>(self)->m_answer(d); },
                                  this);
    }

    launcher::CSettingsDescTable descriptions;
    QWidget window;
    launcher::CTweakerWindow* page = nullptr;
    CConsoleObjectTree* tree = nullptr;
    std::function<int(QDialog&)> m_answer;
};

TEST_F(SettingsPageTest, WithoutMedalScriptsTheRankedSettingsAreHiddenAndRankedIsOff)
{
    // Set on the object directly and before the page is built, so the 0 read further down shows
    // that building the page turned ranked off and did more than leave out its rows.
    game::g_serverSettings->ranked = true;
    build();
    for (const char* hidden : {"Ranked", "Type", "Provider", "Region", "MaxRank"})
        EXPECT_EQ(find(hidden), nullptr) << hidden;
    EXPECT_EQ(run("sv.ranked"), "0");
    // Searches the text that the settings are written out as; npos means it has no line that would
    // turn ranked on again.
    EXPECT_EQ(game::g_serverSettings->writeText().find("sv.ranked 1"), std::string::npos);
    // Everything else is there, in its category.
    int items = 0;
    // Category rows have no record and add 0, so only the rows of settings are counted.
    for (ISuperTreeItem* item = tree->rootItem()->getFirstChild(); item; item = item->getNext(false))
        items += CConsoleObjectTree::recordOf(item) != nullptr;
    // The sv object offers 63 settings and the five named above are hidden, which leaves 58 rows.
    // Adding a setting to the object, or removing one, changes the 63.
    EXPECT_EQ(items, 63 - 5);
    EXPECT_EQ(find("ServerName")->getParent()->getText(), "Default");
    // The page keeps the tree inside its 5-pixel margin.
    EXPECT_EQ(tree->geometry(), QRect(5, 5, 590, 690));
}

TEST_F(SettingsPageTest, RankedConfigurationKeepsThePlayerCountsEffective)
{
    launchertest::setMedalScripts(true);
    run("sv.internet 1");
    run("sv.ranked 1");
    build();
    for (const char* shown : {"Ranked", "Type", "Provider", "Region", "MaxRank"})
        EXPECT_NE(find(shown), nullptr) << shown;
    EXPECT_EQ(find("Ranked")->getValue(), "1");

    // The 8 is raised to 16 both in the row and in the console, so the correction reaches the
    // setting itself and is not just a matter of display.
    edit(find("MaxPlayers"), QStringLiteral("8"));
    EXPECT_EQ(find("MaxPlayers")->getValue(), "16");
    EXPECT_EQ(run("sv.maxPlayers"), "16");

    // This goes to the console without telling the tree. The MaxPlayers row is checked for 40 at
    // the end of the test, after the Internet edit has refreshed the values.
    run("sv.maxPlayers 40");
    edit(find("NumPlayersNeededToStart"), QStringLiteral("2"));
    EXPECT_EQ(find("NumPlayersNeededToStart")->getValue(), "8");

    // Internet off: not ranked any more, every value refreshed.
    edit(find("Internet"), QStringLiteral("0"));
    EXPECT_EQ(run("sv.internet"), "0");
    // Leaving ranked does not bring the typed 2 back; the raised 8 stays.
    EXPECT_EQ(find("NumPlayersNeededToStart")->getValue(), "8");
    EXPECT_EQ(find("MaxPlayers")->getValue(), "40");
}

TEST_F(SettingsPageTest, ServerNameStopsAtThirtyTwoCharacters)
{
    build();
    tree->refreshAllValues();
    auto* editor = qobject_cast<QLineEdit*>(find("ServerName")->getEditorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 32);
    // Emptied first, since text already in the field would count toward the 32 characters. Of the
    // 40 inserted, the last 8 are then dropped.
    editor->clear();
    editor->insert(QString(40, QLatin1Char('n')));
    EXPECT_EQ(editor->text().size(), 32);
}

TEST_F(SettingsPageTest, WelcomeMessageDialogRefusesIllegalCharactersAndCancelKeepsTheMessage)
{
    run("sv.welcomeMessage \"Old message\"");
    build();
    ISuperTreeItem* item = find("WelcomeMessage");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getTag(), 2);
    EXPECT_TRUE(item->getFlags() & 0x2);

    launchertest::MessageBoxes boxes;
    QString caption;
    answerDialogs([&](QDialog& d) {
        // The cast is unchecked. It holds because the only row edited in this test is the one that
        // opens the string dialog.
        auto& dialog = static_cast<launcher::CAskStringDialog&>(d);
        caption = dialog.windowTitle();
        EXPECT_EQ(dialog.edit()->text(), "Old message");
        // A refused text leaves the dialog unaccepted, so the same dialog can be tried again with
        // the next one. Each refusal adds one message to boxes, in this order.
        for (const char* refused : {"Hello %", "Say \"hi\"", ""}) {
            dialog.edit()->setText(QString::fromLatin1(refused));
            dialog.onOk();
            EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        }
        // Spaces, a colon, asterisks and a double slash must all get past the check and come back
        // from the console unchanged.
        dialog.edit()->setText(QStringLiteral("Hello all: welcome! *no* cheats, http://x.org/rules"));
        dialog.onOk();
        return dialog.result();
    });
    edit(item, QString());
    EXPECT_EQ(caption, "Welcome Message");
    // An assertion that ends the test, because the lines after it index the list and would read
    // past its end if a message were absent.
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], "The string contains illegal characters: %");
    EXPECT_EQ(boxes.texts[1], "The string contains illegal characters: \"");
    EXPECT_EQ(boxes.texts[2], "You must enter a value!");
    EXPECT_EQ(run("sv.welcomeMessage"), "Hello all: welcome! *no* cheats, http://x.org/rules");

    // Replaces the first function. The text is changed but onOk() is not called and Rejected is
    // returned, so the typed text must be dropped.
    answerDialogs([](QDialog& d) {
        static_cast<launcher::CAskStringDialog&>(d).edit()->setText(QStringLiteral("Not this"));
        return static_cast<int>(QDialog::Rejected);
    });
    edit(item, QString());
    EXPECT_EQ(run("sv.welcomeMessage"), "Hello all: welcome! *no* cheats, http://x.org/rules");
}

TEST_F(SettingsPageTest, AddressRowsOpenTheIPDialog)
{
    build();
    struct Case {
        const char* row;
        const char* caption;
        bool detect;
    };
    const Case cases[] = {{"ServerIP", "ServerIP", true},
                          {"InterfaceIP", "InterfaceIP", true},
                          {"VoipServerRemoteIP", "VoipServerRemoteIP", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ISuperTreeItem* item = find(c.row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), 2);
        // Captures the loop's current case by reference, which is sound because the edit below
        // opens the dialog within the same pass; the next pass installs a new function.
        answerDialogs([&](QDialog& d) {
            auto& dialog = static_cast<launcher::CAskIPDialog&>(d);
            EXPECT_EQ(dialog.windowTitle(), c.caption);
            EXPECT_EQ(dialog.detectedList()->isEnabled(), c.detect);
            dialog.address()->setAddress(10, 1, 2, 3);
            dialog.onOk();
            return dialog.result();
        });
        edit(item, QString());
        // The command is made from the row's text, giving sv.ServerIP, while the end of this test
        // asks for sv.serverIP. Both get the address, so the console finds these names whatever
        // their case.
        EXPECT_EQ(run(std::string("sv.") + c.row), "10.1.2.3");
        EXPECT_EQ(item->getValue(), "10.1.2.3");
    }
    // An address with a field left empty gives the old value back.
    answerDialogs([](QDialog& d) {
        auto& dialog = static_cast<launcher::CAskIPDialog&>(d);
        dialog.address()->field(3)->clear();
        dialog.onOk();
        return dialog.result();
    });
    edit(find("ServerIP"), QString());
    EXPECT_EQ(run("sv.serverIP"), "10.1.2.3");
}

TEST_F(SettingsPageTest, ChoiceListsOfProgramAndType)
{
    launchertest::setMedalScripts(true);
    build();
    // Gives an empty list when the row's editor is not a combo box, so the comparison fails with a
    // readable difference.
    auto choices = [this](const char* row) {
        QStringList out;
        if (auto* combo = qobject_cast<QComboBox*>(find(row)->getEditorWindow()))
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        return out;
    };
    EXPECT_EQ(choices("Exe"),
              QStringList({"QV7300_v32edu.exe", "QV7300.exe", "QV7300_r.exe", "QV7300_d.exe", "print"}));
    EXPECT_EQ(choices("Type"), QStringList({"", "0", "1"}));
    EXPECT_EQ(find("Exe")->getValue(), "QV7300_v32edu.exe");
    // Index 4 is the fifth entry, "print". The combo box is changed directly, so the edit after it
    // passes a null string and only announces the change.
    qobject_cast<QComboBox*>(find("Exe")->getEditorWindow())->setCurrentIndex(4);
    edit(find("Exe"), QString());
    EXPECT_EQ(run("sv.exe"), "print");
    // A configuration run behind the tree's back: the refresh selects it.
    run("sv.exe QV7300_r.exe");
    tree->refreshAllValues();
    EXPECT_EQ(find("Exe")->getValue(), "QV7300_r.exe");

    run("sv.type 1");
    tree->refreshAllValues();
    EXPECT_EQ(qobject_cast<QComboBox*>(find("Type")->getEditorWindow())->currentText(), "1");
    // A type outside the list selects no entry.
    run("sv.type 2");
    tree->refreshAllValues();
    EXPECT_EQ(qobject_cast<QComboBox*>(find("Type")->getEditorWindow())->currentIndex(), -1);
}

TEST_F(SettingsPageTest, PasswordsShowMaskedAndOnlyWhatWasTypedIsSent)
{
    run("sv.password \"secret\"");
    build();
    tree->refreshAllValues();
    ISuperTreeItem* item = find("Password");
    // The mask does not follow the password's length: "secret" has six letters and "changed" has
    // seven, yet both show three asterisks.
    EXPECT_EQ(item->getValue(), "***");
    auto* editor = qobject_cast<QLineEdit*>(item->getEditorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    // Announces a change although nothing was typed. The password must stay "secret"; sending the
    // row's own text would store the asterisks as the new password.
    edit(item, QString());
    EXPECT_EQ(game::g_serverSettings->password, "secret");
    edit(item, QStringLiteral("changed"));
    EXPECT_EQ(game::g_serverSettings->password, "changed");
    EXPECT_EQ(item->getValue(), "***");
}

TEST_F(SettingsPageTest, AutoRecordIsACheckBoxAndUnlockLevelsReadAsWholeNumbers)
{
    build();
    EXPECT_EQ(find("AutoRecord")->getTag(), 5);
    edit(find("AutoRecord"), QStringLiteral("1"));
    EXPECT_EQ(run("sv.autoRecord"), "1");
    // Leading spaces and the plus sign are accepted and reading stops at the first character that
    // is not part of the number, so the text yields 3.
    edit(find("MinUnlockLevel"), QStringLiteral("  +3 levels"));
    EXPECT_EQ(run("sv.minUnlockLevel"), "3");
    // A spawn time change also asks for the man-down time, which the
    // launcher does not have: nothing else changes.
    const float manDown = game::g_serverSettings->manDownTime;
    edit(find("SpawnTime"), QStringLiteral("9"));
    EXPECT_EQ(run("sv.spawnTime"), "9");
    EXPECT_FLOAT_EQ(game::g_serverSettings->manDownTime, manDown);
}

TEST_F(SettingsPageTest, SelectingASettingShowsItsDescription)
{
    build();
    tree->selectItem(find("ServerName"), true, false, false);
    // The table is asked by command name, not by the row's text. The check after it pins the
    // opening words, since two empty texts would also compare equal.
    EXPECT_EQ(tree->infoText()->text(), QString::fromStdString(descriptions.getDescription("sv.serverName")));
    EXPECT_TRUE(tree->infoText()->text().startsWith("The name players see"));
}

} // namespace
