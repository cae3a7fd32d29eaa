// The edit field, the static label, the slider and the spinner on the
// offscreen platform.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSlider.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSpinner.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace VivarUzuzedid;
using vivartest::pixel;

namespace {

// Static labels.

TEST(Static, FifteenPixelsUseTheSmallFontSixteenTheNormal)
{
    // A QWidget cannot be constructed before the application object exists, so this call comes
    // ahead of the two labels.
    vivartest::ensureApp();
    const QString text = QString::fromUtf8("\u2588H");
    CSuperStatic small, normal;
    small.create(text, CSuperStatic::StyleCenter, QRect(0, 0, 80, 15), nullptr, 1);
    normal.create(text, CSuperStatic::StyleCenter, QRect(0, 0, 80, 16), nullptr, 1);
    // The search area leaves out the outermost pixel on each side, so the label's frame is not
    // taken for ink. Of the 15 rows 13 remain, and of the 16 rows 14.
    const QRect inkSmall = vivartest::inkBox(vivartest::grabImage(small), QRect(1, 1, 78, 13));
    const QRect inkNormal = vivartest::inkBox(vivartest::grabImage(normal), QRect(1, 1, 78, 14));
    // The full block spans the font's whole line height.
    const int smallLine = QFontMetrics(*SuperFonts::instance().font(0)).height();
    const int normalLine = QFontMetrics(*SuperFonts::instance().font(1)).height();
    // Were the two fonts equally high, the ink heights below could not tell which one had been
    // drawn.
    ASSERT_LT(smallLine, normalLine);
    // The smaller of two numbers is expected because a line higher than the searched area is cut
    // by it: a 17-pixel line would still measure 13 here.
    EXPECT_EQ(inkSmall.height(), std::min(smallLine, 13));
    EXPECT_EQ(inkNormal.height(), std::min(normalLine, 14));
    // Its own font wins over font 1 only above 15 pixels.
    normal.textFont = *SuperFonts::instance().font(0);
    // This label is 15 pixels high, so the font set here must have no effect. The last check
    // therefore compares its whole ink box with the one taken before, while the 16-pixel label is
    // expected to change to the line height of font 0.
    small.textFont = *SuperFonts::instance().font(2);
    EXPECT_EQ(vivartest::inkBox(vivartest::grabImage(normal), QRect(1, 1, 78, 14)).height(), smallLine);
    EXPECT_EQ(vivartest::inkBox(vivartest::grabImage(small), QRect(1, 1, 78, 13)), inkSmall);
}

TEST(Static, TextLayoutFromTheStyleBits)
{
    vivartest::ensureApp();
    CSuperStatic label;
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    label.create(words, 0, QRect(0, 0, 90, 80), nullptr, 1);
    // No alignment and no ellipsis style: the words wrap onto several lines.
    const QRect wrapped = vivartest::inkBox(vivartest::grabImage(label), QRect(1, 1, 88, 78));
    // Ink more than two line heights tall cannot come from a single line, so the height alone
    // proves the wrapping.
    EXPECT_GT(wrapped.height(), 2 * QFontMetrics(*SuperFonts::instance().font(1)).height());
    EXPECT_LE(wrapped.left(), 5);
    // Centre: one line, centred both ways (cut at the sides).
    label.setStyle(CSuperStatic::StyleCenter);
    label.setText(QStringLiteral("ab"));
    // The text was cut to two letters first, so both of its ends lie inside the label and the
    // middle of the ink can be compared with the label's own middle, x 45 of 90 and y 40 of 80.
    // The tolerances leave room for the blank space around the glyphs and for integer halving.
    const QRect centred = vivartest::inkBox(vivartest::grabImage(label), QRect(1, 1, 88, 78));
    EXPECT_LE(std::abs((centred.left() + centred.right()) / 2 - 45), 2);
    EXPECT_LE(std::abs((centred.top() + centred.bottom()) / 2 - 40), 3);
    // Right.
    label.setStyle(CSuperStatic::StyleRight);
    const QRect right = vivartest::inkBox(vivartest::grabImage(label), QRect(1, 1, 88, 78));
    // The ink must end at x 84 or later in the 90-pixel label. The next check keeps it near the
    // top edge, so right alignment, unlike the centre style, does not centre vertically.
    EXPECT_GE(right.right(), 90 - 3 - 3);
    EXPECT_LE(right.top(), 6);
    // The rows show how the bits combine. Style 0 shows mnemonics and wraps, and the no-prefix bit
    // takes away the mnemonic handling alone. Centre-image replaces wrapping by a single,
    // vertically centred line, and end-ellipsis drops the wrapping but keeps the mnemonics.
    const struct {
        unsigned style;
        int flags;
    } cases[] = {
        {0, Qt::TextShowMnemonic | Qt::TextWordWrap},
        {CSuperStatic::StyleNoPrefix, Qt::TextWordWrap},
        {CSuperStatic::StyleCenterImage | CSuperStatic::StyleNoPrefix, Qt::AlignVCenter | Qt::TextSingleLine},
        {CSuperStatic::StyleEndEllipsis, Qt::TextShowMnemonic},
    };
    for (const auto& c : cases) {
        label.setStyle(c.style);
        EXPECT_EQ(label.textFlags(), c.flags) << c.style;
    }
    // End ellipsis shortens a text that does not fit.
    label.setStyle(CSuperStatic::StyleEndEllipsis | CSuperStatic::StyleNoPrefix);
    label.setText(words);
    const QRect elided = vivartest::inkBox(vivartest::grabImage(label), QRect(1, 1, 88, 78));
    // The words that wrapped onto several lines above now take one line height at most.
    EXPECT_LT(elided.height(), QFontMetrics(*SuperFonts::instance().font(1)).height() + 1);
}

TEST(Static, BackgroundPrecedence)
{
    vivartest::ensureApp();
    CSuperStatic label;
    // The text is empty so that the pixel probed in the middle of the label shows pure background.
    label.create(QString(), 0, QRect(0, 0, 40, 20), nullptr, 1);
    // Each row switches on one more flag than the row before and expects the newest one to win:
    // the custom colour beats the button face, which beats white, which beats the default.
    // Resetting all flags for each row keeps a row from depending on an earlier one.
    const struct {
        bool custom, face, white;
        ColorRef expected;
    } cases[] = {
        {false, false, false, makeColor(210, 220, 210)},
        {false, false, true, makeColor(255, 255, 255)},
        {false, true, true, shadeColor(makeColor(240, 240, 240), ShadeLight)},
        {true, true, true, makeColor(1, 2, 3)},
    };
    for (const auto& c : cases) {
        label.customColorSet = c.custom;
        label.customColor = makeColor(1, 2, 3);
        label.buttonFace = c.face;
        label.white = c.white;
        const QImage image = vivartest::grabImage(label);
        EXPECT_EQ(pixel(image, 20, 10), c.expected);
        // The top row belongs to the frame, which keeps its colour whichever background was
        // chosen.
        EXPECT_EQ(pixel(image, 20, 0), makeColor(50, 50, 50));
    }
}

TEST(Static, EditedSchemeRecoloursAtTheNextPaint)
{
    vivartest::ensureApp();
    CSuperStatic label;
    label.create(QString(), 0, QRect(0, 0, 40, 20), nullptr, 1);
    EXPECT_EQ(pixel(vivartest::grabImage(label), 20, 10), makeColor(210, 220, 210));
    {
        // The stream lives in its own block so that it is flushed and closed before the label is
        // painted. Otherwise the paint could find an empty or partly written file.
        std::ofstream out(vivartest::schemeFile(), std::ios::trunc);
        out << "[CommonControlColors]\nButtonColor=10/20/30\nDarkOutlineColor=0x40/0/0\n";
    }
    const QImage image = vivartest::grabImage(label);
    // Nothing was called on the label after the file was written, so the paint itself has to pick
    // up the change. The frame value mixes notations: 0x40 is hexadecimal and reads as 64.
    EXPECT_EQ(pixel(image, 20, 10), makeColor(10, 20, 30));
    EXPECT_EQ(pixel(image, 20, 0), makeColor(64, 0, 0));
    std::filesystem::remove(vivartest::schemeFile());
    // With the file gone the default colour returns. The removal also keeps the edited colours out
    // of the tests that run later.
    EXPECT_EQ(pixel(vivartest::grabImage(label), 20, 10), makeColor(210, 220, 210));
}

// Slider.

TEST(Slider, PositionFromPointTruncates)
{
    vivartest::ensureApp();
    CSuperSliderCtrl slider;
    // The channel is the bar inside its 3-pixel rim: x 3 to 103.
    slider.resize(106, 20);
    slider.setRange(0, 10);
    // The x values in the table are worked out from this channel, 106 minus a rim of 3 on both
    // sides, so a different channel stops the test here.
    ASSERT_EQ(slider.channelRect().left(), 3);
    ASSERT_EQ(slider.channelRect().width(), 100);
    // With r = (x - 3) / 100 the position before truncation is r x 11 - (r - 0.5), which equals
    // 10r + 0.5, so dropping the fraction rounds to the nearest position. The rows share one
    // slider and must stay in order: the expected change is measured against the position the
    // previous row left.
    const struct {
        int x, position;
        bool changed;
    } cases[] = {
        {57, 5, true},  // 0.54 x 11 - 0.04 = 5.9
        {58, 6, true},  // exactly 6
        {58, 6, false}, // no change
        {3, 0, true},   // the channel's left end: 0.5, truncated
        {-50, 0, false}, // left of the channel: below the minimum, limited
        {103, 10, true}, // the right end gives 10.5
        {500, 10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider.positionFromPoint(QPoint(c.x, 5)), c.changed) << c.x;
        EXPECT_EQ(slider.pos(), c.position) << c.x;
    }
}

TEST(Slider, DragNotifiesAndLabelFollows)
{
    vivartest::ensureApp();
    vivartest::FakeInput input;
    QWidget parent;
    parent.resize(200, 40);
    // The parent is declared first so that the slider is destroyed before it. A parent widget
    // deletes the children it still has, and this one was not made with new.
    CSuperSlider slider;
    slider.create(QRect(10, 5, 136, 20), &parent, 55);
    slider.ctrl().setRange(0, 10);
    parent.show();
    // The bar takes all but the label's 30 pixels.
    EXPECT_EQ(slider.ctrl().geometry(), QRect(0, 0, 106, 20));
    ASSERT_NE(slider.label(), nullptr);
    EXPECT_EQ(slider.label()->geometry(), QRect(106, 0, 30, 20));
    EXPECT_EQ(slider.label()->text(), "0");

    QSignalSpy scrolls(&slider.ctrl(), &CSuperSliderCtrl::scrolled);
    QSignalSpy notes(&slider, &CSuperSlider::notify);
    // The simulated button state has to agree with the press, because a move that finds the button
    // up ends the drag, as the later part of this test shows.
    input.left = true;
    QTest::mousePress(&slider.ctrl(), Qt::LeftButton, {}, QPoint(57, 5));
    EXPECT_TRUE(slider.ctrl().isDragging());
    EXPECT_EQ(slider.ctrl().pos(), 5);
    EXPECT_EQ(slider.label()->text(), "5");
    // 0.77 x 11 - 0.27 = 8.2.
    QTest::mouseMove(&slider.ctrl(), QPoint(80, 5));
    EXPECT_EQ(slider.ctrl().pos(), 8);
    QTest::mouseRelease(&slider.ctrl(), Qt::LeftButton, {}, QPoint(80, 5));
    EXPECT_FALSE(slider.ctrl().isDragging());
    // The press and the move each report a thumb track, and the release adds one thumb position
    // carrying the final value 8. The outer control passes on one notification for each, with its
    // own id 55.
    ASSERT_EQ(scrolls.count(), 3);
    EXPECT_EQ(scrolls.at(0).at(0).toInt(), CSuperSliderCtrl::ThumbTrack);
    EXPECT_EQ(scrolls.at(2).at(0).toInt(), CSuperSliderCtrl::ThumbPosition);
    EXPECT_EQ(scrolls.at(2).at(1).toInt(), 8);
    ASSERT_EQ(notes.count(), 3);
    EXPECT_EQ(notes.at(0).at(0).toInt(), CSuperSlider::Scrolled);
    EXPECT_EQ(notes.at(0).at(1).toInt(), 55);

    // The button found released during a move ends the drag without a change.
    QTest::mousePress(&slider.ctrl(), Qt::LeftButton, {}, QPoint(80, 5));
    input.left = false;
    QTest::mouseMove(&slider.ctrl(), QPoint(20, 5));
    EXPECT_FALSE(slider.ctrl().isDragging());
    // x 20 would have given 0.17 x 10 + 0.5 = 2.2, so position 2. Staying at 8 proves that the
    // move was dropped before any position was computed.
    EXPECT_EQ(slider.ctrl().pos(), 8);

    // Hundredths with a multiplier.
    slider.flags |= CSuperSlider::FlagHundredths;
    slider.multiplier = 22;
    // The flag and the multiplier are plain fields, so the label is refreshed by hand. Position 8
    // x 22 = 176 hundredths, shown as 1.76.
    slider.updateLabel();
    EXPECT_EQ(slider.label()->text(), "1.76");

    // Keys: Enter and space accept, Escape cancels.
    QSignalSpy ends(&slider.ctrl(), &CSuperSliderCtrl::notify);
    QTest::keyClick(&slider.ctrl(), Qt::Key_Return);
    QTest::keyClick(&slider.ctrl(), Qt::Key_Space);
    QTest::keyClick(&slider.ctrl(), Qt::Key_Escape);
    QTest::keyClick(&slider.ctrl(), Qt::Key_A);
    // Four keys give three notifications, since the letter key reports nothing. The second
    // argument tells the outcome: 1 for accept, 2 for cancel.
    ASSERT_EQ(ends.count(), 3);
    EXPECT_EQ(ends.at(0).at(0).toInt(), CSuperSliderCtrl::EndMessage);
    EXPECT_EQ(ends.at(0).at(1).toInt(), 1);
    EXPECT_EQ(ends.at(1).at(1).toInt(), 1);
    EXPECT_EQ(ends.at(2).at(1).toInt(), 2);
}

TEST(Slider, StripedBarFilledToThePosition)
{
    vivartest::ensureApp();
    CSuperSliderCtrl slider;
    slider.setCornerMask(15);
    slider.resize(106, 20);
    slider.setRange(0, 10);
    slider.setPos(5);
    const QImage image = vivartest::grabImage(slider);
    const ColorRef dark = shadeColor(makeColor(210, 220, 210), ShadeDark);
    // The track starts at x 3: stripes 2 pixels wide every 3; filled up to
    // 3 + 5 / 10 x 100 = 53.
    EXPECT_EQ(pixel(image, 3, 10), makeColor(255, 255, 255));
    EXPECT_EQ(pixel(image, 4, 10), makeColor(255, 255, 255));
    // The third column of each 3-pixel period is a gap and shows the plain bar colour, inside the
    // filled part as well as beyond it (x 56 below).
    EXPECT_EQ(pixel(image, 5, 10), makeColor(210, 220, 210));
    // x 51 = 3 + 16 x 3 begins the last stripe before the fill's end at 53, and x 54 = 3 + 17 x 3
    // begins the first one after it, so the pair encloses the boundary.
    EXPECT_EQ(pixel(image, 51, 10), makeColor(255, 255, 255));
    EXPECT_EQ(pixel(image, 54, 10), dark);
    EXPECT_EQ(pixel(image, 56, 10), makeColor(210, 220, 210));
    EXPECT_EQ(pixel(image, 50, 0), makeColor(50, 50, 50));
    // An empty range fills nothing (and does not divide by zero).
    slider.setRange(4, 4);
    // Column 3 starts the first stripe, which was white at position 5. Dark here means that not
    // even this stripe counts as filled.
    EXPECT_EQ(pixel(vivartest::grabImage(slider), 3, 10), dark);
}

// Spinner.

class SpinnerTest : public ::testing::Test, vivartest::AppFirst {
protected:
    void SetUp() override
    {
        parent.resize(200, 100);
        spinner.create(QRect(10, 10, 80, 40), &parent, 66);
        // The parent owns this button and deletes it. It gives the focus test somewhere else to
        // move the focus to.
        other = new QPushButton(&parent);
        other->setGeometry(100, 10, 50, 20);
    }
    vivartest::FakeInput input;
    // Base classes are constructed before members, so AppFirst has done its work by the time these
    // widgets are built. Keep the parent ahead of the spinner: members are destroyed in reverse
    // order, and the parent must not be left to delete a child that is a member.
    QWidget parent;
    CSuperSpinner spinner;
    QPushButton* other = nullptr;
};

TEST_F(SpinnerTest, ClampedWritesAndReads)
{
    EXPECT_EQ(spinner.edit()->geometry(), QRect(0, 0, 80 - 13, 40));
    EXPECT_EQ(spinner.button()->geometry(), QRect(80 - 13, 0, 13, 40));
    QSignalSpy notes(&spinner, &CSuperSpinner::notify);
    // A write outside the range is limited, not refused, and it notifies once with the spinner's
    // id 66.
    spinner.setInt(5000);
    EXPECT_EQ(spinner.getText(), "1000");
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toInt(), CSuperSpinner::ValueWritten);
    EXPECT_EQ(notes.at(0).at(1).toInt(), 66);
    // Reading skips leading blanks, stops at the first character that is no digit and gives 0 when
    // there is no number. The last text is too large even for 64 bits and must end at the maximum
    // instead of wrapping round.
    const struct {
        const char* text;
        int value;
    } reads[] = {{"12", 12}, {"  -7xyz", -7}, {"abc", 0}, {"-99999", -1000}, {"99999999999999999999", 1000}};
    for (const auto& r : reads) {
        spinner.setText(QString::fromLatin1(r.text));
        EXPECT_EQ(spinner.getInt(), r.value) << r.text;
    }
    // A minimum above the maximum: the maximum wins.
    spinner.intMin = 10;
    spinner.intMax = 5;
    // Raising 7 to the minimum gives 10, and cutting that to the maximum gives 5. Applying the
    // limits the other way round would end at 10.
    spinner.setInt(7);
    EXPECT_EQ(spinner.getText(), "5");

    // The integer limits of 10 and 5 are still set here, so the results 1000 and 0 also show that
    // float mode does not use them. Float values are written with six decimals.
    spinner.floatMode = true;
    spinner.setText(QStringLiteral("999.95"));
    spinner.stepUp(1);
    EXPECT_EQ(spinner.getText(), "1000.000000");
    spinner.setText(QStringLiteral("0.05"));
    spinner.stepDown(1);
    EXPECT_EQ(spinner.getText(), "0.000000");
    spinner.setText(QStringLiteral("nan"));
    // NaN compares false with any limit, so limiting by comparison alone would let it through. It
    // has to read as 0.
    EXPECT_EQ(spinner.getFloat(), 0.0);
}

TEST_F(SpinnerTest, RepeatSteps)
{
    parent.show();
    spinner.setInt(0);
    QSignalSpy notes(&spinner, &CSuperSpinner::notify);
    CSuperSpinnerCtrl& button = *spinner.button();
    // Upper part pressed and released before the first repeat: no change.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_TRUE(button.upPressed());
    EXPECT_TRUE(button.repeatTimer().isActive());
    EXPECT_EQ(button.repeatTimer().interval(), CSuperSpinnerCtrl::RepeatTimerMs);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_FALSE(button.repeatTimer().isActive());
    EXPECT_EQ(spinner.getInt(), 0);
    EXPECT_EQ(notes.count(), 0);

    // Each repeat: one step, ten with Shift.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(6, 5));
    // The test calls the repeat step itself instead of waiting for the timer, which keeps the
    // number of steps exact.
    button.timerStep();
    EXPECT_EQ(spinner.getInt(), 1);
    // Shift is looked up at each repeat, not remembered from the press: this press began without
    // it, and the next step already counts ten.
    input.shift = true;
    button.timerStep();
    EXPECT_EQ(spinner.getInt(), 11);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 5));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(6, 35));
    EXPECT_TRUE(button.downPressed());
    button.timerStep();
    EXPECT_EQ(spinner.getInt(), 1);
    input.shift = false;
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 35));

    // Middle part (y 19 to 21 of 40): one step per 50 pixels above the centre.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(6, 20));
    EXPECT_TRUE(button.middlePressed());
    // The cursor position is in screen coordinates, so the button's centre, 20 pixels below its
    // top, is converted as well.
    const int centre = button.mapToGlobal(QPoint(0, 0)).y() + 20;
    input.cursor = QPoint(0, centre - 120);
    button.timerStep();
    // 120 pixels above the centre make 120 / 50 = 2 whole steps, so 1 becomes 3. The distance is
    // applied anew at each repeat, and the next one gives 5.
    EXPECT_EQ(spinner.getInt(), 3);
    button.timerStep();
    EXPECT_EQ(spinner.getInt(), 5);
    notes.clear();
    input.cursor = QPoint(0, centre - 30);
    button.timerStep();
    EXPECT_EQ(spinner.getInt(), 5);
    // 30 pixels are less than one step, so the value stays at 5, yet it is written again and that
    // write notifies.
    EXPECT_EQ(notes.count(), 1);
    input.cursor = QPoint(0, centre + 101);
    button.timerStep();
    // 101 pixels below the centre make two whole steps down, from 5 to 3.
    EXPECT_EQ(spinner.getInt(), 3);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 20));
    EXPECT_FALSE(button.middlePressed());
}

TEST_F(SpinnerTest, ArrowKeysStepAndStillReachTheEdit)
{
    parent.show();
    spinner.setInt(3);
    // The key goes on through the edit field (which does not use it) to the
    // spinner: seen there, it went through.
    int seenBySpinner = 0;
    // The filter counts Up presses arriving at the spinner and returns false, so it observes them
    // without consuming them. Qt hands a key event that a widget ignores on to its parent widget,
    // which is how the press gets there from the edit field.
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Up)
                ++*count;
            return false;
        }
    } counter(&seenBySpinner);
    spinner.installEventFilter(&counter);
    QTest::keyClick(spinner.edit(), Qt::Key_Up);
    // The value moves by exactly one although the key passes through both widgets, so the spinner
    // does not step a second time.
    EXPECT_EQ(spinner.getInt(), 4);
    EXPECT_EQ(seenBySpinner, 1);
    QTest::keyClick(spinner.edit(), Qt::Key_Down);
    QTest::keyClick(spinner.edit(), Qt::Key_Down);
    EXPECT_EQ(spinner.getInt(), 2);
    spinner.enableWindow(false);
    EXPECT_FALSE(spinner.edit()->isEnabled());
    EXPECT_FALSE(spinner.button()->isEnabled());
    spinner.enableWindow(true);
    EXPECT_TRUE(spinner.edit()->isEnabled());
}

TEST_F(SpinnerTest, FocusLossNamesTheNewFocusAfterTheMove)
{
    parent.show();
    parent.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    spinner.edit()->setFocus();
    ASSERT_TRUE(spinner.edit()->hasFocus());
    QWidget* named = nullptr;
    bool focusMovedFirst = false;
    int calls = 0;
    QObject::connect(&spinner, &CSuperSpinner::focusLost, [&](QWidget* to) {
        named = to;
        // The new focus is examined inside the handler, because by the time the test resumes the
        // move is over in any case and the order could no longer be seen.
        focusMovedFirst = other->hasFocus();
        ++calls;
    });
    other->setFocus();
    // The edit field has already lost the focus here, but the signal waits for the event loop.
    // Sent directly, it would have been counted by now.
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(named, other);
    EXPECT_TRUE(focusMovedFirst);
}

TEST_F(SpinnerTest, ButtonPicture)
{
    // Grabbing renders a widget that was never shown, so this test does without showing the
    // parent.
    const QImage image = vivartest::grabImage(*spinner.button());
    // 13 x 40: frame black, upper part y 0 to 18, middle 18 to 22, lower 21 to 40.
    EXPECT_EQ(pixel(image, 0, 5), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 6, 18), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 6, 21), makeColor(0, 0, 0));
    // Up arrow around uy = 9: row 10 from 4 to 9, row 8 from 6 to 7.
    EXPECT_EQ(pixel(image, 4, 10), makeColor(0, 0, 0));
    // The end of each range is exclusive: row 10 covers x 4 to 8, five pixels, and row 8 just x 6,
    // the middle of the 13 columns. The pixels right outside, x 9 and x 5, must not be black.
    EXPECT_EQ(pixel(image, 8, 10), makeColor(0, 0, 0));
    EXPECT_NE(pixel(image, 9, 10), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 6, 8), makeColor(0, 0, 0));
    EXPECT_NE(pixel(image, 5, 8), makeColor(0, 0, 0));
    // Down arrow around dy = 30: row 29 wide, row 31 narrow.
    EXPECT_EQ(pixel(image, 4, 29), makeColor(0, 0, 0));
    // The lower arrow mirrors the upper one: its wide row lies above dy and its single-pixel tip
    // below, again at x 6.
    EXPECT_NE(pixel(image, 5, 31), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 6, 31), makeColor(0, 0, 0));
    // Inside the upper part: the button colour.
    EXPECT_EQ(pixel(image, 3, 4), makeColor(210, 220, 210));
}

} // namespace
