// The option item kinds: their text forms, flags and edit lifecycles, made
// through the tree's kind factory.

#include "TreeTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemColor.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemCurve.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSlider.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSpinner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QTest>

using namespace VivarUzuzedid;

namespace {

// Gives each test its own tree in an active window. Items come from the kind factory, and the
// fixture records the tree's notifications so that tests can count them.
class OptionKindsTest : public ::testing::Test {
protected:
    // The kinds must be registered before a test adds its first item. The window has to be active
    // because several tests depend on keyboard focus moving. EXPECT is used since the ASSERT
    // macros return from the function, which a constructor does not allow.
    OptionKindsTest()
    {
        registerOptionItemKinds();
        f.owner.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f.owner));
    }
    // Adds an item at the top level of the tree and paints the list once. Tests that click in the
    // value cell or compare an editor's geometry with valueRect() rely on that paint.
    ISuperTreeItem* make(int kind, unsigned flags = 0, const QString& name = QStringLiteral("item"))
    {
        ISuperTreeItem* item = f.add(kind, name, nullptr, flags);
        vivartest::grabImage(f.list()); // paints: the value cell is placed
        return item;
    }
    // Counts the value changes since the notes were last taken. Taking empties the record, so a
    // second call starts from zero, and tests call f.take() to drop the notes of their own set-up.
    int valueChanges()
    {
        int n = 0;
        for (const auto& note : f.take())
            n += note.first == STN_VALUECHANGED;
        return n;
    }
    // Members are built before the constructor body runs, so the owner window already exists when
    // it is activated there.
    vivartest::TreeFixture f{400, 300};
};

TEST_F(OptionKindsTest, FactoryMakesEveryKindWithItsEditor)
{
    struct Case {
        int kind;
        const char* editorClass;
        int id;
    };
    // The class is compared by its meta-object name, which tells a subclass from its base; the
    // curve's editor is a plain QFrame. The address control has a control id of its own.
    const Case cases[] = {{KindEdit, "VivarUzuzedid::CSuperEdit", OptionEditorId},
                          {KindCombo, "VivarUzuzedid::CSuperComboBox", OptionEditorId},
                          {KindSlider, "VivarUzuzedid::CSuperSlider", OptionEditorId},
                          {KindSpinner, "VivarUzuzedid::CSuperSpinner", OptionEditorId},
                          {KindIP, "VivarUzuzedid::CSuperAddressEdit", OptionAddressId},
                          {KindCurve, "QFrame", OptionEditorId}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ISuperTreeItem* item = make(c.kind);
        ASSERT_NE(item, nullptr);
        QWidget* editor = item->getEditorWindow();
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->metaObject()->className(), c.editorClass);
        EXPECT_EQ(editor->property("controlId").toInt(), c.id);
        // Asking for the editor makes it but must not show it; it becomes visible when an edit
        // begins.
        EXPECT_FALSE(editor->isVisible());
    }
    // These two have no control: a check flips in place, and a bundle is edited through its child
    // items.
    EXPECT_EQ(make(KindCheck)->getEditorWindow(), nullptr);
    EXPECT_EQ(make(KindBundle)->getEditorWindow(), nullptr);
}

TEST_F(OptionKindsTest, BundleTextForms)
{
    struct Case {
        unsigned flags;
        const char* first;
        const char* second;
        const char* expected;
    };
    // The flag sets the shape: 0x40 two numbers, 0x80 three, 0x100 four, 0x8000 a type name and
    // three numbers. The number components turn zero forms and text that is no number into a plain
    // "0".
    const Case cases[] = {
        {0x80, "4/5/6", "1/2", "1/2/6"},                                   // keeps Z
        {0x80, "4/5/6", "1/2/3/4", "1/2/3"},                               // ignores the 4
        {0x80, "4/5/6", "0.000000/-0/abc", "0/0/0"},                       // zero forms
        {0x40, "", "0.5/2.25", "0.5/2.25"},                                // two components
        {0x100, "", "1/2/3/4", "1/2/3/4"},                                 // four components
        {0x8000, "", "CRD_NORMAL/1/0.5/0", "CRD_NORMAL/1/0.5/0"},          // distribution
        {0x8000, "", "crd_normal/1/0.5/0", "CRD_NORMAL/1/0.5/0"},          // case ignored
        {0x8000, "CRD_UNIFORM/0.5/2/0", "nonsense/1/2/1", "/1/2/1"},       // unknown type: none chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ISuperTreeItem* bundle = make(KindBundle, c.flags);
        // The first text fills the components so that the second shows what is replaced: after
        // 4/5/6, the short text 1/2 changes X and Y and leaves 6 in Z.
        bundle->setValue(QString::fromLatin1(c.first));
        bundle->setValue(QString::fromLatin1(c.second));
        EXPECT_EQ(bundle->getValue(), QString::fromLatin1(c.expected));
    }
}

TEST_F(OptionKindsTest, BundleComponentsAreChildItemsOfTheirKinds)
{
    ISuperTreeItem* vec = make(KindBundle, 0x80);
    QStringList names;
    for (ISuperTreeItem* c = vec->getFirstChild(); c; c = c->getNextSibling()) {
        names << c->getText();
        EXPECT_NE(dynamic_cast<SuperOptionTreeItemEdit*>(c), nullptr);
        EXPECT_EQ(c->getFlags() & 0x1u, 0x1u);
        // The tag equals the number of components: 3 here, and 4 on the type item of the
        // distribution below, which has three numbers beside it.
        EXPECT_EQ(c->getTag(), 3);
    }
    EXPECT_EQ(names, QStringList({"X", "Y", "Z"}));

    ISuperTreeItem* dist = make(KindBundle, 0x8000);
    auto* type = dynamic_cast<SuperOptionTreeItemCombo*>(dist->getFirstChild());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getTag(), 4);
    EXPECT_EQ(type->getFlags() & 0x8001u, 0x8001u);
    ASSERT_EQ(type->combo()->count(), 4);
    EXPECT_EQ(type->combo()->itemText(3), "CRD_NORMAL");
    dist->setValue("CRD_EXPONENTIAL/0/0/1");
    EXPECT_EQ(type->combo()->currentText(), "CRD_EXPONENTIAL");
    // The type name is never turned into "0"; the numbers are.
    EXPECT_EQ(dist->getValue(), "CRD_EXPONENTIAL/0/0/1");
    // Editing a component ends with a change reported for the bundle.
    f.take();
    ISuperTreeItem* y = type->getNextSibling();
    ASSERT_TRUE(y->beginEdit(nullptr));
    // Nothing was typed, yet the end of the edit is reported. The last note must name the bundle,
    // because the owner knows the value by the bundle and not by its component.
    y->endEdit();
    const auto notes = f.take();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), vivartest::Note(STN_VALUECHANGED, dist));
}

TEST_F(OptionKindsTest, CheckReadsIntegersAndFlipsBySpaceAndClick)
{
    const std::pair<const char*, const char*> cases[] = {{"2", "1"}, {"1", "1"}, {"0", "0"},
                                                         {"-1", "0"}, {"abc", "0"}, {"", "0"}};
    ISuperTreeItem* check = make(KindCheck);
    for (const auto& [in, out] : cases) {
        // Starting from a ticked box makes a "0" result the work of the text under test.
        check->setValue("1");
        check->setValue(QString::fromLatin1(in));
        EXPECT_EQ(check->getValue(), QString::fromLatin1(out)) << in;
    }
    f.take();
    // The last text in the table left the box unticked, so the first flip gives "1".
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(check->handleEditKey(&space));
    EXPECT_EQ(check->getValue(), "1");
    EXPECT_EQ(valueChanges(), 1);

    auto* item = static_cast<SuperOptionTreeItemCheck*>(check);
    const QRect cell = item->valueRect();
    ASSERT_FALSE(cell.isEmpty());
    item->handleClick(cell.center());
    EXPECT_EQ(check->getValue(), "0");
    // This point lies left of the value cell, over the name column, where a click must not flip
    // the box.
    item->handleClick(QPoint(cell.left() - 20, cell.center().y()));
    EXPECT_EQ(check->getValue(), "0");

    // The value is "0" at this point, so a flip by either way would show as "1".
    check->setReadOnly(true);
    EXPECT_FALSE(check->handleEditKey(&space));
    item->handleClick(cell.center());
    EXPECT_EQ(check->getValue(), "0");
}

TEST_F(OptionKindsTest, CheckDrawsItsBox)
{
    ISuperTreeItem* check = make(KindCheck);
    check->setValue("1");
    auto* item = static_cast<SuperOptionTreeItemCheck*>(check);
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The box is 10 pixels high and centred in the row of 20, so it starts at y = (20 - 10) / 2 =
    // 5.
    item->drawValue(painter, 0, 0, 200, 20);
    painter.end();
    // Box 4..13 x 5..14: framed outline, filled inside when ticked.
    EXPECT_EQ(vivartest::pixel(image, 4, 5), SuperColors::getColor(DarkOutlineColor));
    EXPECT_EQ(vivartest::pixel(image, 8, 9), SuperColors::getColor(ButtonColor, ShadeDark));
    // To the right of the box the cell shows a lighter shade of the row's background, which covers
    // the white fill.
    EXPECT_EQ(vivartest::pixel(image, 40, 9), shadeColor(item->currentBackground(), ShadeLight));
}

// The flags choose the text form. With 0x8 the components are integers that keep their low byte,
// so 256 becomes 0. With 0x10 or no flag the text is one packed number with red lowest: 65280 is
// 255 * 256, which is pure green.
TEST_F(OptionKindsTest, ColorTextForms)
{
    struct Case {
        unsigned flags;
        const char* in;
        int r, g, b;
        const char* out;
    };
    // With 0x20 the largest component becomes the intensity and the rest are scaled by it:
    // 2.0/1.0/0.5 gives 1.0 / 2.0 * 255 = 127.5, rounded to 128, and is written back as 128 / 255
    // * 2 = 1.003922. With 0x4 a component is multiplied by 255, cut to an integer and wrapped:
    // 0.5 gives 127, -0.5 gives -127 and so 129, 2 gives 510 and so 254. The written 0.498039 must
    // still read as 127, although the product falls just short of it.
    const Case cases[] = {
        {0x20, "2.0/1.0/0.5", 255, 128, 64, "2.000000/1.003922/0.501961"},
        {0x20, "0.5/0.25/1", 128, 64, 255, "0.501961/0.250980/1.000000"},
        {0x8, "300/0/0", 44, 0, 0, "44/0/0"},
        {0x8, "-1/256/17", 255, 0, 17, "255/0/17"},
        {0x4, "1/0.5/0", 255, 127, 0, "1.000000/0.498039/0.000000"},
        {0x4, "1.000000/0.498039/0.000000", 255, 127, 0, "1.000000/0.498039/0.000000"}, // stable
        {0x4, "0.9999/-0.5/2", 254, 129, 254, "0.996078/0.505882/0.996078"},
        {0x20, "1000/0/0", 255, 0, 0, "1000.000000/0.000000/0.000000"},
        {0x4 | 0x8, "0/0/1", 0, 0, 255, "0.000000/0.000000/1.000000"}, // 0x4 wins
        {0x10, "65280", 0, 255, 0, "65280"},
        {0, "255", 255, 0, 0, "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        auto* item = static_cast<SuperOptionTreeItemColor*>(make(KindColor, c.flags));
        item->setValue(QString::fromLatin1(c.in));
        EXPECT_EQ(redOf(item->color()), c.r);
        EXPECT_EQ(greenOf(item->color()), c.g);
        EXPECT_EQ(blueOf(item->color()), c.b);
        // The text is rebuilt from the stored colour and is not an echo of the input, so 300 comes
        // back as 44.
        EXPECT_EQ(item->getValue(), QString::fromLatin1(c.out));
    }
    auto* intense = static_cast<SuperOptionTreeItemColor*>(make(KindColor, 0x20));
    intense->setValue("2.0/1.0/0.5");
    EXPECT_FLOAT_EQ(intense->dialog().intensity(), 2.0f);
    EXPECT_TRUE(intense->dialog().showIntensity());
    // A text without all numbers keeps the colour and intensity.
    for (const char* bad : {"abc", "1/2", "nan/1/1", "inf/0/0"}) {
        // nan and inf come with three parts but are refused like the short texts, before they can
        // reach the colour or the intensity.
        intense->setValue(bad);
        EXPECT_EQ(intense->getValue(), "2.000000/1.003922/0.501961") << bad;
    }
    auto* plain = static_cast<SuperOptionTreeItemColor*>(make(KindColor));
    // The colour of an item that was given no value. The dialog test below relies on its red of
    // 123.
    EXPECT_EQ(plain->color(), makeColor(123, 154, 255));
}

TEST_F(OptionKindsTest, SpinnerClampsAndKeepsItsRange)
{
    ISuperTreeItem* spin = make(KindSpinner);
    spin->setRange("-1000 1000");
    spin->setValue("5000");
    EXPECT_EQ(spin->getValue(), "1000");
    // A text without two numbers leaves the range alone, so -5000 is still held at -1000.
    spin->setRange("only one");
    spin->setValue("-5000");
    EXPECT_EQ(spin->getValue(), "-1000");

    // With this flag the default range starts at 0 and takes in 5000.
    ISuperTreeItem* wide = make(KindSpinner, 0x10000);
    wide->setValue("5000");
    EXPECT_EQ(wide->getValue(), "5000");
    wide->setValue("-3");
    EXPECT_EQ(wide->getValue(), "0");

    auto* floating = static_cast<SuperOptionTreeItemSpinner*>(make(KindSpinner, 0x200));
    floating->setValue("2.5");
    EXPECT_EQ(floating->getValue(), "2.500000");
    // An empty step text falls back to 1.
    floating->setStep("");
    EXPECT_DOUBLE_EQ(floating->spinner()->floatStep, 1.0);
    floating->setStep("0.25");
    EXPECT_DOUBLE_EQ(floating->spinner()->floatStep, 0.25);

    // While editing a value from outside is ignored.
    ASSERT_TRUE(spin->beginEdit(nullptr));
    spin->setValue("7");
    EXPECT_EQ(spin->getValue(), "-1000");
    spin->endEdit();
    spin->setValue("7");
    EXPECT_EQ(spin->getValue(), "7");
}

TEST_F(OptionKindsTest, ControlsAreMadeOnFirstUseWithWhatTheItemWasGiven)
{
    // A spinner and an edit linked in and filled have no control yet; the
    // first edit makes it, with the range, step and value given before.
    auto* spin = static_cast<SuperOptionTreeItemSpinner*>(make(KindSpinner));
    spin->setRange("0 10");
    spin->setStep("2");
    // 40 is above the range and is followed by a valid 4; the last value given must be the one the
    // control starts with.
    spin->setValue("40");
    spin->setValue("4");
    auto* edit = static_cast<SuperOptionTreeItemEdit*>(make(KindEdit));
    edit->setValue(QString(120, QLatin1Char('x')));
    // madeEditorWindow() reports the control without making it, unlike getEditorWindow(). make()
    // has already painted the item, so this also shows that painting needs no control.
    EXPECT_EQ(spin->madeEditorWindow(), nullptr);
    EXPECT_EQ(edit->madeEditorWindow(), nullptr);

    ASSERT_TRUE(spin->beginEdit(nullptr));
    ASSERT_NE(spin->madeEditorWindow(), nullptr);
    EXPECT_EQ(spin->spinner()->intMax, 10);
    EXPECT_EQ(spin->spinner()->intStep, 2);
    EXPECT_EQ(spin->getValue(), "4");
    spin->endEdit();
    // The edit's control keeps its 100 characters, made late or not.
    EXPECT_EQ(edit->getValue(), QString(100, QLatin1Char('x')));
    // Reading the value just above was enough to make the control: it was still null before that.
    EXPECT_NE(edit->madeEditorWindow(), nullptr);
}

TEST_F(OptionKindsTest, SpinnerReportsLiveChangesOnlyWithTheFlag)
{
    for (unsigned flags : {0u, 0x400u}) {
        auto* spin = static_cast<SuperOptionTreeItemSpinner*>(make(KindSpinner, flags));
        ASSERT_TRUE(spin->beginEdit(nullptr));
        f.take();
        // Steps the control directly during the edit. The notes were dropped just before, so what
        // is counted comes from this step and not from beginEdit.
        spin->spinner()->stepUp(1);
        EXPECT_EQ(valueChanges(), flags ? 1 : 0);
        spin->endEdit();
    }
}

TEST_F(OptionKindsTest, SliderPositionAndRange)
{
    ISuperTreeItem* slider = make(KindSlider);
    slider->setRange("0 10");
    slider->setValue("50");
    EXPECT_EQ(slider->getValue(), "10");
    // A single number is not a range. Had 20 been taken as the minimum, the values 0 and 7 below
    // could not be reached.
    slider->setRange("20");
    slider->setValue("-4");
    EXPECT_EQ(slider->getValue(), "0");
    slider->setValue("7");
    EXPECT_EQ(slider->getValue(), "7");
}

TEST_F(OptionKindsTest, EditLimitsTextAndCommitsByKeyAndFocusLoss)
{
    auto* edit = static_cast<SuperOptionTreeItemEdit*>(make(KindEdit, 0x1));
    EXPECT_EQ(edit->edit()->maxLength(), 100);
    EXPECT_EQ(edit->edit()->textMargins(), QMargins(5, 0, 2, 0));
    EXPECT_TRUE(edit->edit()->alignment() & Qt::AlignHCenter);
    edit->setValue(QString(150, QLatin1Char('a')));
    EXPECT_EQ(edit->getValue().size(), 100);

    edit->setValue("old");
    ASSERT_TRUE(edit->beginEdit(nullptr));
    EXPECT_TRUE(edit->edit()->isVisible());
    EXPECT_EQ(edit->edit()->geometry(), edit->valueRect());
    // The old text is selected when the edit begins, so typing replaces it: the result is "new"
    // and not "oldnew".
    EXPECT_EQ(edit->edit()->selectedText(), "old");
    f.take();
    QTest::keyClicks(edit->edit(), "new");
    QTest::keyClick(edit->edit(), Qt::Key_Return);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_FALSE(edit->edit()->isVisible());
    EXPECT_EQ(edit->getValue(), "new");
    // Return also hides the control, which takes the focus from it; a count of one shows that the
    // edit is not ended a second time.
    EXPECT_EQ(valueChanges(), 1);

    // Focus moved elsewhere commits.
    QLineEdit other(&f.owner);
    other.show();
    ASSERT_TRUE(edit->beginEdit(nullptr));
    QTest::keyClicks(edit->edit(), "x");
    other.setFocus();
    // Lets pending events run so that the loss of focus has been handled before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(edit->getValue(), "x");

    // Keys reaching the control while it is not editing do nothing.
    QTest::keyClicks(edit->edit(), "zz");
    // The edit ended above, so the control must not let the typed text into the value.
    EXPECT_EQ(edit->getValue(), "x");
}

TEST_F(OptionKindsTest, ComboChoicesSortingAndSelection)
{
    auto* combo = static_cast<SuperOptionTreeItemCombo*>(make(KindCombo, 0x800));
    // The item adds the live-update flag itself; only 0x800, which sorts the choices, was passed
    // in.
    EXPECT_TRUE(combo->getFlags() & OptionFlagLiveUpdate);
    for (const char* c : {"delta", "Alpha", "charlie", "bravo"})
        combo->addChoice(c);
    QStringList order;
    for (int i = 0; i < combo->combo()->count(); ++i)
        order << combo->combo()->itemText(i);
    EXPECT_EQ(order, QStringList({"Alpha", "bravo", "charlie", "delta"}));
    // The case of the text is ignored, and the value keeps the spelling the choice was added with.
    combo->selectChoice("CHARLIE");
    EXPECT_EQ(combo->getValue(), "charlie");
    // setValue does not move the selection of this combo; choosing goes through selectChoice. A
    // name that is not in the list clears the choice.
    combo->setValue("delta");
    EXPECT_EQ(combo->getValue(), "charlie");
    combo->selectChoice("echo");
    EXPECT_EQ(combo->getValue(), "");

    auto* unsorted = static_cast<SuperOptionTreeItemCombo*>(make(KindCombo));
    unsorted->addChoice("b");
    unsorted->addChoice("a");
    EXPECT_EQ(unsorted->combo()->itemText(0), "b");
    f.take();
    // Stands in for a user picking the second entry, which must be reported once.
    emit unsorted->combo()->activated(1);
    EXPECT_EQ(valueChanges(), 1);
}

TEST_F(OptionKindsTest, AddressShowsFiveFivesEachTimeEditingBegins)
{
    auto* ip = static_cast<SuperOptionTreeItemIP*>(make(KindIP));
    EXPECT_EQ(ip->address()->text(), "5.5.5.5");
    ip->setValue("10.0.0.1");
    EXPECT_EQ(ip->getValue(), "10.0.0.1");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ip->beginEdit(nullptr));
        EXPECT_EQ(ip->address()->text(), "5.5.5.5");
        // The control reaches past the cell by 100 pixels on the left and right and by 50 above
        // and below.
        EXPECT_EQ(ip->address()->geometry(), ip->valueRect().adjusted(-100, -50, 100, 50));
        ip->address()->field(3)->setText("9");
        // Focus loss does not end the edit; Enter does.
        QLineEdit other(&f.owner);
        other.show();
        other.setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(ip->isEditing());
        // Return is sent to the first field though the last one was changed: it ends the edit from
        // whichever field has it here, and the four fields are taken together.
        QTest::keyClick(ip->address()->field(0), Qt::Key_Return);
        EXPECT_FALSE(ip->isEditing());
        EXPECT_EQ(ip->getValue(), "5.5.5.9");
    }
    ip->setValue("300.1.2.3");
    EXPECT_EQ(ip->getValue(), "0.0.0.0");
}

TEST_F(OptionKindsTest, CurveValueIsHeldWhileEditing)
{
    auto* curve = static_cast<SuperOptionTreeItemCurve*>(make(KindCurve));
    const QString kept = "0.0/1.0/0.0/1.0/0/2/0.000/0.302/0.000/1.000/0.701/0.000/";
    curve->setValue(kept);
    EXPECT_EQ(curve->getValue(), kept);
    ASSERT_TRUE(curve->beginEdit(nullptr));
    EXPECT_EQ(curve->getEditorWindow()->size(), QSize(400, 400));
    // A value from outside is dropped while the edit runs, not stored for later: after endEdit the
    // item takes the same text only because it is set again.
    curve->setValue("0.0/1.0/0.0/1.0/0/0");
    EXPECT_EQ(curve->getValue(), kept);
    curve->endEdit();
    curve->setValue("0.0/1.0/0.0/1.0/0/0");
    EXPECT_EQ(curve->getValue(), "0.0/1.0/0.0/1.0/0/0");
}

TEST_F(OptionKindsTest, ColorEditsThroughTheDialog)
{
    struct Case {
        unsigned flags;
        bool accept;
        int expectedRed;
        int liveChanges;
    };
    // Red starts at 123 and 10 is typed. Accepting keeps 10 and cancelling restores 123, with or
    // without live updates. The two live changes are the two key presses, "1" and then "10".
    const Case cases[] = {{0, true, 10, 0}, {0, false, 123, 0}, {0x400, true, 10, 2}, {0x400, false, 123, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags + c.accept);
        auto* item = static_cast<SuperOptionTreeItemColor*>(make(KindColor, c.flags));
        // Stays -1 if the dialog never opens, which matches neither 0 nor 2.
        int changesWhileOpen = -1;
        // beginEdit does not return until the dialog has closed, so the typing is queued here and
        // runs from the dialog's own event loop.
        item->onDialogOpen = [&](CSuperColorDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&, accept = c.accept] {
                f.take();
                // Relies on the red field being the first line edit among the dialog's children.
                auto* red = dialog.findChildren<QLineEdit*>().at(0);
                red->selectAll();
                QTest::keyClicks(red, "10");
                // Counting also empties the record, so the check after the dialog sees just what
                // closing it reported.
                changesWhileOpen = valueChanges();
                accept ? dialog.accept() : dialog.reject();
            });
        };
        bool handled = false;
        EXPECT_TRUE(item->beginEdit(&handled));
        EXPECT_TRUE(handled);
        // The whole edit happens inside beginEdit, so by now the item is idle and the dialog's
        // hook is empty again.
        EXPECT_FALSE(item->isEditing());
        EXPECT_FALSE(item->dialog().isRunning());
        EXPECT_FALSE(item->dialog().hook);
        EXPECT_EQ(changesWhileOpen, c.liveChanges);
        EXPECT_EQ(redOf(item->color()), c.expectedRed);
        EXPECT_EQ(valueChanges(), 1); // the end of the edit, also after a cancel
    }
}

} // namespace
