// The curve editor: pixel mapping, the envelope text, point editing with
// linked curves, the context menu and the painting.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperCurve.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace VivarUzuzedid;

namespace {

class CurveTest : public ::testing::Test {
protected:
    CurveTest()
    {
        curve.resize(398, 398);
    }
    // Loads and writes back.
    QString roundTrip(const QString& text)
    {
        loadEnvelope(curve, text);
        QString out = QStringLiteral("untouched");
        EXPECT_TRUE(saveEnvelope(curve, out));
        return out;
    }
    SuperCurveRecord& points(int c) { return *curve.curve(c); }

    vivartest::AppFirst app;
    CSuperCurve curve;
    vivartest::FakeInput input;
};

TEST_F(CurveTest, PixelMappingOfTheWorkedValues)
{
    EXPECT_EQ(curve.toPixelY(0.5), 199);
    EXPECT_EQ(curve.toPixelY(0.3), 278);
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", curve.fromPixelY(278));
    EXPECT_STREQ(text, "0.302");
    EXPECT_EQ(curve.toPixelX(1.0), 398);
    EXPECT_EQ(curve.toPixelX(0.0), 0);
}

TEST_F(CurveTest, EnvelopeTexts)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", "0.0/1.0/0.0/1.0/0/2/0.000/0.500/0.000/1.000/0.500/0.000/"},
        {"0.0/1.0/0.0/1.0/0/0", "0.0/1.0/0.0/1.0/0/0"},
        {"0.0/1.0/0.0/1.0/0/1/0.000/0.300/0.000/", "0.0/1.0/0.0/1.0/0/1/0.000/0.302/0.000/"},
        // Random: a deviation of 0 becomes y + 0.1.
        {"0.0/2.0/0.0/1.0/1/2/0.000/0.500/0.000/2.000/0.250/0.750/",
         "0.0/2.0/0.0/1.0/1/2/0.000/0.500/0.601/2.000/0.251/0.751/"},
        // Fewer groups than announced, or a field that is not a number:
        // what was read up to there.
        {"0.0/1.0/0.0/1.0/0/3/0.000/0.500/0.000/1.000/", "0.0/1.0/0.0/1.0/0/1/0.000/0.500/0.000/"},
        {"0.0/1.0/0.0/1.0/0/2/0.000/0.500/0.000/x/0.5/0", "0.0/1.0/0.0/1.0/0/1/0.000/0.500/0.000/"},
        {"0.0/1.0/abc", "0.0/1.0/0.0/1.0/0/0"},
        // The range is held at the one decimal it is written with.
        {"0.04/1.0/0.0/1.0/0/1/0.500/0.500/0.000/", "0.0/1.0/0.0/1.0/0/1/0.500/0.500/0.000/"},
        // A point outside the range keeps its value.
        {"0.0/1.0/0.0/1.0/0/1/0.000/5.497/0.000/", "0.0/1.0/0.0/1.0/0/1/0.000/5.497/0.000/"},
        // Points out of order are sorted by x.
        {"0.0/1.0/0.0/1.0/0/2/1.000/0.500/0.000/0.000/0.302/0.000/",
         "0.0/1.0/0.0/1.0/0/2/0.000/0.302/0.000/1.000/0.500/0.000/"},
    };
    for (const Case& c : cases) {
        const QString first = roundTrip(QString::fromLatin1(c.in));
        EXPECT_EQ(first, QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(roundTrip(first), first) << c.in;
    }
}

TEST_F(CurveTest, EmptyClientAreaKeepsTheText)
{
    CSuperCurve empty;
    empty.resize(0, 0);
    loadEnvelope(empty, "0.0/1.0/0.0/1.0/0/1/0.500/0.500/0.000/");
    QString text = "kept";
    EXPECT_FALSE(saveEnvelope(empty, text));
    EXPECT_EQ(text, "kept");
    // A range of no width maps everything to the left edge.
    loadEnvelope(curve, "1.0/1.0/0.0/1.0/0/1/1.000/0.500/0.000/");
    EXPECT_EQ(points(0).points.at(0).x(), 0);
}

TEST_F(CurveTest, ClickingBetweenPointsAddsALinkedPairAndDrags)
{
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/1/2/0.000/0.500/0.700/1.000/0.500/0.700/");
    ASSERT_EQ(curve.linkOffset(), 39);
    QTest::mousePress(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(100, 250));
    EXPECT_TRUE(curve.isDragging());
    EXPECT_EQ(curve.selectedCurve(), 0);
    EXPECT_EQ(curve.selectedPoint(), 1);
    ASSERT_EQ(points(0).points.size(), 3u);
    EXPECT_EQ(points(0).points[1], QPoint(100, 250));
    EXPECT_EQ(points(1).points[1], QPoint(100, 250 - 39));
    // A second point at the same x is refused.
    curve.setSelected(0, -1);
    EXPECT_EQ(curve.addPointAt(100, 10), -1);
    QTest::mouseRelease(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(100, 250));
    EXPECT_FALSE(curve.isDragging());
}

TEST_F(CurveTest, DraggingRespectsNeighboursLinksAndAlt)
{
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/1/2/0.000/0.500/0.700/0.500/0.500/0.700/");
    // First point: between the left edge and the second point (x 199).
    curve.setSelected(0, 0);
    curve.dragSelected(250, 150);
    EXPECT_EQ(points(0).points[0], QPoint(0, 150));
    curve.dragSelected(100, 150);
    EXPECT_EQ(points(0).points[0].x(), 100);
    EXPECT_EQ(points(1).points[0].x(), 100);
    // The deviation follows the vertical move by the same difference...
    const int deviation = points(1).points[0].y();
    curve.dragSelected(100, 170);
    EXPECT_EQ(points(1).points[0].y(), deviation + 20);
    // ...but not with Alt held.
    input.alt = true;
    curve.dragSelected(100, 190);
    EXPECT_EQ(points(1).points[0].y(), deviation + 20);
    input.alt = false;
    // A deviation point cannot go below its main point.
    curve.setSelected(1, 0);
    curve.dragSelected(150, 300);
    EXPECT_EQ(points(1).points[0], QPoint(100, 190));
    // Limited to the client area vertically.
    curve.setSelected(0, 1);
    curve.dragSelected(199, -40);
    EXPECT_EQ(points(0).points[1].y(), 0);
}

TEST_F(CurveTest, HitTestOrderFollowsShift)
{
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/1/1/0.500/0.500/0.500/");
    // Both curves have a point at the same place.
    ASSERT_EQ(points(0).points[0], points(1).points[0]);
    EXPECT_EQ(curve.hitTest(199 + 5, 199 - 6, true), 0);
    EXPECT_EQ(curve.selectedCurve(), 0);
    input.shift = true;
    EXPECT_EQ(curve.hitTest(199, 199, true), 0);
    EXPECT_EQ(curve.selectedCurve(), 1);
    input.shift = false;
    // Right and bottom edges of the square are outside.
    EXPECT_EQ(curve.hitTest(199 + 6, 199, false), -1);
    EXPECT_EQ(curve.hitTest(199, 199 + 6, false), -1);
    // A hidden curve is not hit.
    curve.setRandom(false);
    curve.hitTest(199, 199, true);
    EXPECT_EQ(curve.selectedCurve(), 0);
}

TEST_F(CurveTest, DeleteRemovesLinkedPointsAndMovesTheSelection)
{
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/1/3/0.000/0.500/0.700/0.500/0.500/0.700/1.000/0.500/0.700/");
    curve.setSelected(1, 1);
    QTest::keyClick(&curve, Qt::Key_Delete);
    EXPECT_EQ(points(0).points.size(), 3u); // nothing on a linked curve
    curve.setSelected(0, 0);
    QTest::keyClick(&curve, Qt::Key_Backspace);
    EXPECT_EQ(points(0).points.size(), 2u);
    EXPECT_EQ(points(1).points.size(), 2u);
    EXPECT_EQ(curve.selectedPoint(), 1);
    QTest::keyClick(&curve, Qt::Key_Delete);
    EXPECT_EQ(points(0).points.size(), 1u);
    EXPECT_EQ(curve.selectedPoint(), 0);
}

TEST_F(CurveTest, ContextMenuEntries)
{
    loadEnvelope(curve, "");
    EXPECT_TRUE(curve.menuEntries().isEmpty()); // disabled for an empty text
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/0/0");
    EXPECT_EQ(curve.menuEntries(), QStringList({"Random", "Set Max to 2"}));
    curve.runCommand(CSuperCurve::CommandSetMaxTwo);
    EXPECT_DOUBLE_EQ(curve.yMax(), 2.0);
    curve.runCommand(CSuperCurve::CommandRandom);
    EXPECT_TRUE(curve.isRandom());
    EXPECT_TRUE(points(1).visible);
    loadEnvelope(curve, "0.0/1.0/0.0/3.0/0/1/0.500/0.500/0.000/");
    EXPECT_EQ(curve.menuEntries(), QStringList({"Random"}));
    curve.runCommand(CSuperCurve::CommandSetMaxTwo);
    EXPECT_DOUBLE_EQ(curve.yMax(), 3.0);
}

TEST_F(CurveTest, PaintsGridCurvesAndMarkers)
{
    loadEnvelope(curve, "0.0/1.0/0.0/1.0/0/2/0.000/0.500/0.000/1.000/0.500/0.000/");
    curve.setSelected(0, 0);
    const QImage image = vivartest::grabImage(curve);
    EXPECT_EQ(vivartest::pixel(image, 50, 50), makeColor(0, 0, 0));
    // Dotted grid at a quarter of the width: one pixel on, two off.
    int on = 0;
    for (int y = 10; y < 40; ++y)
        on += vivartest::pixel(image, 99, y) == makeColor(128, 128, 128);
    EXPECT_EQ(on, 10);
    // The main curve is a white line at y 199; the selected marker is filled.
    EXPECT_EQ(vivartest::pixel(image, 50, 199), makeColor(255, 255, 255));
    EXPECT_EQ(vivartest::pixel(image, 1, 197), makeColor(255, 255, 255));
    EXPECT_EQ(vivartest::pixel(image, 396, 196), makeColor(255, 255, 255));
    EXPECT_EQ(vivartest::pixel(image, 396, 198), makeColor(0, 0, 0)); // framed marker, hollow
}

} // namespace
