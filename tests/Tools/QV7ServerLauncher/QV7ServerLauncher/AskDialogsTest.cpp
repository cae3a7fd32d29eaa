// The ask-string and ask-IP dialogs: their sizes, control rectangles and
// ids, the character and length checks with their messages, IP fields and
// the machine's own addresses.

#include "LauncherTestSupport.h"

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskIPDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringRules.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <sstream>

using launcher::CAskIPDialog;
using launcher::CAskStringDialog;

namespace {

// Taken out of the dialog's illegal characters, so all of these may be typed: backslash, colon,
// blank, minus, exclamation mark, asterisk, dot, comma and slash.
const QString kAllowed = QStringLiteral("\\: -!*.,/");
// Added to the illegal characters, so a double quote is refused unless the allowed set takes it
// out again.
const QString kQuote = QStringLiteral("\"");

// Left, top, right, bottom as the dialog places them (right and bottom
// outside the control).
QRect box(int left, int top, int right, int bottom)
{
    // A QRect built from two points includes the second one, hence the minus 1. For example box(5,
    // 66, 545, 86) is 540 wide and 20 high.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Reads the id that the dialogs store as a dynamic property on each control. A widget without that
// property gives 0, which none of the tests expects.
int idOf(const QWidget* w)
{
    return w->property("controlId").toInt();
}

class AskDialogsTest : public ::testing::Test, protected launchertest::LauncherFirst {};

// The expected places are counted from an inner frame 5 pixels inside the dialog. For a width of
// 550 that puts r at 545, so the OK button runs from x = 428 to 484 and Cancel starts 5 pixels
// further on, at 489.
TEST_F(AskDialogsTest, StringDialogLayout)
{
    // The arguments are caption, prompt, initial value, allowed characters, additional illegal
    // characters, maximum length (-1 for none) and whether an address field takes the place of the
    // edit.
    CAskStringDialog dialog("Welcome Message", "Enter welcome message:", "Hi there", kAllowed, kQuote, -1, false);
    EXPECT_EQ(dialog.size(), QSize(550, 120));
    EXPECT_EQ(dialog.windowTitle(), "Welcome Message");
    const int l = 5, r = 545, b = 115;
    EXPECT_EQ(dialog.okButton()->geometry(), box(r - 117, b - 24, r - 61, b));
    EXPECT_EQ(dialog.cancelButton()->geometry(), box(r - 56, b - 24, r, b));
    EXPECT_EQ(dialog.prompt()->geometry(), box(l, b - 74, r, b - 54));
    EXPECT_EQ(dialog.edit()->geometry(), box(l, b - 49, r, b - 29));
    EXPECT_EQ(idOf(dialog.okButton()), 1);
    EXPECT_EQ(idOf(dialog.cancelButton()), 2);
    EXPECT_EQ(idOf(dialog.prompt()), 65535);
    EXPECT_EQ(idOf(dialog.edit()), 101);
    EXPECT_EQ(dialog.address(), nullptr);
    EXPECT_EQ(dialog.prompt()->text(), "Enter welcome message:");
    EXPECT_EQ(dialog.edit()->text(), "Hi there");
    // The whole initial value is selected, so the first key typed replaces it.
    EXPECT_EQ(dialog.edit()->selectedText(), "Hi there");

    CAskStringDialog ip("Address", "Enter IP:", "10.20.30.300", "", "", -1, true);
    ASSERT_NE(ip.address(), nullptr);
    EXPECT_EQ(ip.edit(), nullptr);
    EXPECT_EQ(idOf(ip.address()), 102);
    EXPECT_EQ(ip.address()->geometry(), box(l, b - 49, r, b - 29));
    // Each number of the initial value is cut to 8 bits.
    EXPECT_EQ(ip.address()->text(), "10.20.30.44");
}

// Calls onOk directly, without running the dialog, and looks at the message, the result and the
// value. Only the first illegal character is named, so "a{b}" reports just the opening brace.
TEST_F(AskDialogsTest, StringChecks)
{
    struct Case {
        const char* text;
        int maxLength;
        const char* allowed;
        const char* message; // null: accepted
    };
    // The length limit is inclusive: with a maximum of 10, ten letters pass and eleven are
    // refused.
    const Case cases[] = {
        {"Welcome 2 all: see http://x/y now!", -1, nullptr, nullptr},
        {"Up 100%", -1, nullptr, "The string contains illegal characters: %"},
        {"Say \"hi\"", -1, nullptr, "The string contains illegal characters: \""},
        {"Tom's game", -1, nullptr, "The string contains illegal characters: '"},
        {"a{b}", -1, nullptr, "The string contains illegal characters: {"},
        {"pay \xc2\xa4 5", -1, nullptr, "The string contains illegal characters: \xc2\xa4"},
        {"", -1, nullptr, "You must enter a value!"},
        // Allowed characters are removed after the additional ones are added.
        {"50% \"off\"", -1, "%\" ", nullptr},
        {"abcdefghijk", 10, "", "The string is to long! (maximum number of characters: 10)"},
        {"abcdefghij", 10, "", nullptr},
        // Default set without the page's allowances: a blank is illegal.
        {"two words", 20, "", "The string contains illegal characters:  "},
        // Characters outside the first 256 are compared as code points.
        {"na\xc3\xafve \xe2\x80\x9dquote", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Has to be in place before onOk, so that a refusal is recorded in boxes.texts instead of
        // waiting for someone to close it. A new one for each case keeps the counts apart.
        launchertest::MessageBoxes boxes;
        // Null and empty differ in the table: null selects the page's allowances, while an empty
        // string allows nothing extra.
        const QString allowed = c.allowed ? QString::fromUtf8(c.allowed) : kAllowed;
        CAskStringDialog dialog("Caption", "Prompt", "", allowed, kQuote, c.maxLength, false);
        dialog.edit()->setText(QString::fromUtf8(c.text));
        dialog.onOk();
        if (c.message) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // After a refusal the value is still the initial one, which is empty here, and not the
            // text that was typed.
            EXPECT_EQ(dialog.getValue(), "");
        } else {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.getValue(), QString::fromUtf8(c.text));
        }
    }
    // The page's set: #, ¤, %, &, {, }, apostrophe and double quote.
    EXPECT_EQ(launcher::buildIllegalSet(launcher::toCodePoints(kAllowed), U"\""), U"#\u00A4%&{}'\"");
}

// An address with a cleared field is no reason to refuse: OK still accepts, and the value falls
// back to the initial text as a whole rather than mixing old and new numbers.
TEST_F(AskDialogsTest, IPFieldsGiveTheAddressOrTheInitialValue)
{
    CAskStringDialog dialog("A", "Enter IP:", "1.2.3.4", "", "", -1, true);
    dialog.address()->field(2)->clear();
    dialog.onOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getValue(), "1.2.3.4");

    CAskIPDialog ip("ServerIP", "Enter IP:", "", false);
    ip.address()->setAddress(192, 168, 1, 7);
    ip.onOk();
    EXPECT_EQ(ip.getValue(), "192.168.1.7");
    CAskIPDialog three("ServerIP", "Enter IP:", "9.9.9.9", false);
    three.address()->field(0)->clear();
    three.onOk();
    EXPECT_EQ(three.getValue(), "9.9.9.9");
}

// The same margins as in the string dialog, with the frame ending at 345 and 145. The prompt ends
// 5 pixels above the address field, at y = 66 against 71.
TEST_F(AskDialogsTest, IPDialogLayout)
{
    CAskIPDialog dialog("InterfaceIP", "Enter IP:", "10.0.0.1", false);
    EXPECT_EQ(dialog.size(), QSize(350, 150));
    const int l = 5, r = 345, b = 145;
    EXPECT_EQ(dialog.okButton()->geometry(), box(r - 117, b - 24, r - 61, b));
    EXPECT_EQ(dialog.prompt()->geometry(), box(l, b - 99, r, b - 79));
    EXPECT_EQ(dialog.address()->geometry(), box(l, b - 74, r, b - 54));
    EXPECT_EQ(idOf(dialog.address()), 102);
    EXPECT_EQ(idOf(dialog.detectedList()), 103);
    EXPECT_EQ(dialog.address()->text(), "10.0.0.1");
    // Without the detect flag the list is disabled.
    EXPECT_FALSE(dialog.detectedList()->isEnabled());
}

// The IPv4 addresses `ip -4 -o addr show` lists, loopback left out.
QStringList systemAddresses()
{
    QStringList out;
    // When the command cannot be started the list stays empty, and the test below then expects a
    // dialog that has detected nothing.
    FILE* pipe = ::popen("ip -4 -o addr show", "r");
    if (!pipe)
        return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string index, name, family, address;
        in >> index >> name >> family >> address;
        if (family != "inet" || name == "lo" || address.rfind("127.", 0) == 0)
            continue;
        out << QString::fromStdString(address.substr(0, address.find('/')));
    }
    ::pclose(pipe);
    return out;
}

// Compares the dialog's list with what the system reports, in the same order. Entry 0 is the
// invitation to choose, so the addresses start at index 1.
TEST_F(AskDialogsTest, DetectedAddressesAreTheMachinesOwn)
{
    CAskIPDialog dialog("ServerIP", "Enter IP:", "", true);
    auto* list = dialog.detectedList();
    ASSERT_TRUE(list->isEnabled());
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "Choose from detected IP addresses");
    EXPECT_EQ(list->currentIndex(), 0);
    QStringList shown;
    for (int i = 1; i < list->count(); ++i)
        shown << list->itemText(i);
    QStringList expected = systemAddresses();
    // The dialog shows at most 13 addresses, so a machine with more is compared on the first 13.
    while (expected.size() > 13)
        expected.removeLast();
    EXPECT_EQ(shown, expected);
    // A machine that has only loopback leaves just the invitation, and there is nothing to choose.
    if (list->count() > 1) {
        // Choosing one fills the field and goes back to the first entry.
        list->setCurrentIndex(1);
        EXPECT_EQ(dialog.address()->text(), list->itemText(1));
        EXPECT_EQ(list->currentIndex(), 0);
    }
}

} // namespace
