// The button, the tab control and the combo box on the offscreen platform,
// checked by pixel probes of their pictures.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTabCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace VivarUzuzedid;
using vivartest::bandColor;
using vivartest::pixel;

namespace {

constexpr ColorRef Face = makeColor(210, 220, 210);

// Row y of a 64-pixel-high face is band 63 - y; a hot or pressed face
// glows.
ColorRef faceRow(ColorRef color, int y, bool pressed, bool hot = false)
{
    if (pressed || hot)
        color = shadeColor(color, ShadeGlow);
    const ColorRef dark = shadeColor(color, ShadeDark), light = shadeColor(color, ShadeLight);
    return pressed ? bandColor(light, dark, 63 - y) : bandColor(dark, light, 63 - y);
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override { vivartest::ensureApp(); }
};

TEST_F(ButtonTest, DisabledFacesAndText)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QImage mask(6, 6, QImage::Format_RGB32);
    mask.fill(Qt::black);
    SuperBitmaps::instance().registerBitmap(20, image, mask);

    CSuperButton plain(QString::fromUtf8("\u2588\u2588"), nullptr);
    plain.resize(60, 64);
    CSuperButton withBitmap;
    withBitmap.resize(60, 64);
    withBitmap.setBitmapKey(20);

    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        plain.setEnabled(enabled);
        withBitmap.setEnabled(enabled);
        const QImage a = vivartest::grabImage(plain);
        const QImage b = vivartest::grabImage(withBitmap);
        // The face: the scheme's button colour, except a disabled button
        // with a bitmap, which is grey 200.
        EXPECT_EQ(pixel(a, 4, 10), faceRow(Face, 10, false));
        EXPECT_EQ(pixel(b, 4, 10), faceRow(enabled ? Face : makeColor(200, 200, 200), 10, false));
        // The full block glyph shows the text colour in its middle.
        const QRect ink = vivartest::inkBox(a, QRect(8, 8, 44, 48), 180);
        ASSERT_TRUE(ink.isValid());
        EXPECT_EQ(pixel(a, ink.center().x(), ink.center().y()),
                  enabled ? makeColor(0, 0, 0) : shadeColor(Face, ShadeDarker));
        // The bitmap is drawn (mask all black: fully shown) in the middle.
        EXPECT_EQ(pixel(b, 30, 32), makeColor(0, 0, 255));
    }
}

TEST_F(ButtonTest, ToggleFlipsOnlyOnReleaseInside)
{
    CSuperButton button(QStringLiteral("T"), nullptr);
    button.resize(40, 64);
    button.setToggleMode(true);
    button.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(button.isToggled());
    EXPECT_EQ(pixel(vivartest::grabImage(button), 4, 10), faceRow(Face, 10, false));

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button.isToggled());
    EXPECT_EQ(pixel(vivartest::grabImage(button), 4, 10), faceRow(Face, 10, true));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.isToggled());
    EXPECT_EQ(pixel(vivartest::grabImage(button), 4, 10), faceRow(Face, 10, false, button.isHover()));

    // Without toggle mode a click does not stick.
    button.setToggleMode(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.isToggled());
}

TEST_F(ButtonTest, HoverGlowsAndCustomColourAndArrows)
{
    CSuperButton button(QString(), nullptr);
    button.resize(40, 64);
    button.setCustomColor(makeColor(100, 60, 220));
    EXPECT_EQ(pixel(vivartest::grabImage(button), 4, 10), faceRow(makeColor(100, 60, 220), 10, false));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHover());
    EXPECT_EQ(pixel(vivartest::grabImage(button), 4, 10), faceRow(makeColor(100, 60, 220), 10, false, true));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHover());

    // Arrow kinds: centre (20, 32); the down arrow's widest row is at y 29
    // (x 14 to 20), its tip at (17, 33); the up arrow the other way round.
    button.setCustomColor(std::nullopt);
    button.setArrowKind(1);
    QImage down = vivartest::grabImage(button);
    EXPECT_EQ(pixel(down, 14, 30), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(down, 20, 30), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(down, 17, 33), makeColor(0, 0, 0));
    EXPECT_NE(pixel(down, 16, 33), makeColor(0, 0, 0));
    EXPECT_NE(pixel(down, 21, 30), makeColor(0, 0, 0));
    button.setArrowKind(2);
    QImage up = vivartest::grabImage(button);
    EXPECT_EQ(pixel(up, 17, 30), makeColor(0, 0, 0));
    EXPECT_EQ(pixel(up, 14, 33), makeColor(0, 0, 0));
    EXPECT_NE(pixel(up, 16, 30), makeColor(0, 0, 0));
}

TEST(TabCtrl, AddingAndSelectingPages)
{
    vivartest::ensureApp();
    CSuperTabCtrl tabs;
    tabs.setControlId(77);
    tabs.resize(300, 200);
    QSignalSpy spy(&tabs, &CSuperTabCtrl::notify);
    auto* page0 = new QWidget(&tabs);
    auto* page1 = new QWidget(&tabs);
    tabs.show();
    tabs.addPage(page0, QStringLiteral("First"));
    EXPECT_EQ(tabs.currentTab(), 0);
    tabs.addPage(page1, QStringLiteral("Second"));
    EXPECT_EQ(tabs.currentTab(), 0);
    EXPECT_TRUE(page0->isVisible());
    EXPECT_FALSE(page1->isVisible());
    EXPECT_EQ(page1->geometry(), tabs.pageArea());
    EXPECT_EQ(tabs.pageArea().top(), tabs.tabRect(0).height() + 2);

    spy.clear();
    tabs.selectTab(1);
    EXPECT_EQ(tabs.currentTab(), 1);
    EXPECT_TRUE(page1->isVisible());
    EXPECT_FALSE(page0->isVisible());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), CSuperTabCtrl::SelectionChanged);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 77);

    // Out of range: nothing changes.
    tabs.selectTab(5);
    EXPECT_EQ(tabs.currentTab(), 1);

    // A click on the first tab selects it; the owner hears of the change
    // before and after.
    spy.clear();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
    EXPECT_EQ(tabs.currentTab(), 0);
    EXPECT_TRUE(page0->isVisible());
    EXPECT_FALSE(page1->isVisible());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), CSuperTabCtrl::SelectionChanging);
    EXPECT_EQ(spy.at(1).at(0).toInt(), CSuperTabCtrl::SelectionChanged);

    // A resize moves the pages into the new page area.
    tabs.resize(320, 240);
    EXPECT_EQ(page1->geometry(), tabs.pageArea());
}

TEST(TabCtrl, PaintsRowBandAndCurrentTab)
{
    vivartest::ensureApp();
    CSuperTabCtrl tabs;
    tabs.resize(300, 100);
    for (const char* name : {"One", "Two", "Three"})
        tabs.addPage(new QWidget(&tabs), QString::fromLatin1(name));
    const QImage image = vivartest::grabImage(tabs);
    const QRect current = tabs.tabRect(0);
    const int rowBottom = current.top() + current.height();
    // The row right of the last tab shows the detail colour; the band below
    // the row is the button face.
    EXPECT_EQ(pixel(image, 290, current.top() + 5), makeColor(255, 250, 240));
    for (int y = rowBottom; y < rowBottom + 3; ++y)
        EXPECT_EQ(pixel(image, 150, y), makeColor(240, 240, 240)) << y;
    // The current tab is filled with the face colour; the others are not.
    const QRect other = tabs.tabRect(2);
    EXPECT_EQ(pixel(image, current.left() + 4, rowBottom - 2), makeColor(240, 240, 240));
    EXPECT_EQ(pixel(image, other.left() + 3, rowBottom - 3), makeColor(255, 250, 240));
    // Tab 0 is the edge tab (left above 0, lowest bottom): widened to the
    // right by 3 only, outer edge one pixel in.
    EXPECT_EQ(tabs.edgeTab(), 0);
    EXPECT_EQ(pixel(image, current.left() + current.width(), rowBottom - 2), makeColor(240, 240, 240));
    EXPECT_EQ(pixel(image, current.left(), current.top() + 1), makeColor(227, 227, 227));
}

class ComboTest : public ::testing::Test, vivartest::AppFirst {
protected:
    void SetUp() override
    {
        combo.resize(150, 24);
        combo.addItems({"Alpha", "Beta", "Bravo", "Charlie"});
        combo.move(0, 0);
    }
    // A pixel of the drop-down button, left of the arrow.
    ColorRef buttonPixel()
    {
        const QImage image = vivartest::grabImage(combo);
        const int right = 150 - 3;
        return pixel(image, right - combo.buttonWidth() + 3, 20);
    }

    vivartest::FakeInput input;
    CSuperComboBox combo;
};

TEST_F(ComboTest, HoverTimerRaisesPressesAndDropsTheButton)
{
    // Without focus, so that only the pointer raises it.
    combo.setFocusPolicy(Qt::NoFocus);
    combo.show();
    const int buttonHeight = 24 - 6;
    const QRect button(150 - 3 - combo.buttonWidth() + 1, 3, combo.buttonWidth() - 1, buttonHeight);
    auto faceAt = [&](bool hot, bool pressed) {
        QImage face(button.size(), QImage::Format_RGB32);
        face.fill(Qt::magenta);
        QPainter p(&face);
        drawButtonFace(p, Face, QRect(QPoint(0, 0), button.size()), hot, pressed);
        p.end();
        return pixel(face, 2, 17);
    };
    EXPECT_EQ(buttonPixel(), faceAt(false, false));

    // The pointer moves in: the timer runs and the button rises.
    input.cursor = combo.mapToGlobal(QPoint(20, 10));
    QTest::mouseMove(&combo, QPoint(20, 10));
    EXPECT_TRUE(combo.hoverTimer().isActive());
    EXPECT_EQ(combo.hoverTimer().interval(), CSuperComboBox::HoverTimerMs);
    EXPECT_TRUE(combo.isRaised());
    EXPECT_EQ(buttonPixel(), faceAt(true, false));

    // The pointer leaves without focus: the next step stops the timer.
    input.cursor = QPoint(-5000, -5000);
    combo.timerStep();
    EXPECT_FALSE(combo.hoverTimer().isActive());
    EXPECT_FALSE(combo.isRaised());
    EXPECT_EQ(buttonPixel(), faceAt(false, false));
    EXPECT_EQ(combo.drawnState(), CSuperComboBox::Normal);
}

TEST_F(ComboTest, ButtonDownDrawsPressed)
{
    combo.show();
    input.cursor = combo.mapToGlobal(QPoint(20, 10));
    combo.timerStep();
    EXPECT_TRUE(combo.isRaised());
    QTest::mousePress(&combo, Qt::LeftButton, {}, QPoint(20, 10));
    combo.hidePopup();
    combo.timerStep();
    EXPECT_FALSE(combo.isRaised());
    EXPECT_FALSE(combo.hoverTimer().isActive());
    vivartest::grabImage(combo);
    EXPECT_EQ(combo.drawnState(), CSuperComboBox::Pressed);
    // The release repaints it by the pointer and focus rule.
    QTest::mouseRelease(&combo, Qt::LeftButton, {}, QPoint(20, 10));
    vivartest::grabImage(combo);
    EXPECT_EQ(combo.drawnState(), CSuperComboBox::Raised);
}

TEST_F(ComboTest, AutoCompletionAndAltKeys)
{
    combo.setEditable(true);
    combo.setAutoComplete(true);
    combo.show();
    combo.setFocus();
    combo.lineEdit()->clear();
    QTest::keyClick(&combo, Qt::Key_B);
    EXPECT_EQ(combo.lineEdit()->text(), "Beta");
    EXPECT_EQ(combo.lineEdit()->selectedText(), "eta");
    QTest::keyClick(&combo, Qt::Key_R);
    EXPECT_EQ(combo.lineEdit()->text(), "Bravo");
    EXPECT_EQ(combo.lineEdit()->selectedText(), "avo");
    EXPECT_EQ(combo.getText(true), "Bravo");
    QTest::keyClick(&combo, Qt::Key_X);
    EXPECT_EQ(combo.lineEdit()->text(), "Brx");
    EXPECT_EQ(combo.getText(false), "Brx");

    // Alt with a letter does nothing.
    QTest::keyClick(&combo, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(combo.lineEdit()->text(), "Brx");
    QTest::keyClick(&combo, Qt::Key_Z);
    EXPECT_EQ(combo.lineEdit()->text(), "Brxz");
}

} // namespace
