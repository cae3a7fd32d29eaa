// The off-screen picture, bitmaps with masks, corner clipping, the gradient
// and the button face.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperLook.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

using namespace VivarUzuzedid;
using vivartest::pixel;

namespace {

// Format_RGB32 has no transparency, so pixel() returns full alpha and a probe can be compared
// directly with QColor::rgb() or qRgb().
QImage filled(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The rectangles of a QRegion do not overlap, so adding up their areas counts each pixel once. An
// empty region gives 0.
int regionArea(const QRegion& region)
{
    int area = 0;
    for (const QRect& r : region)
        area += r.width() * r.height();
    return area;
}

TEST(Drawing, RoundedRegionCutsTheNamedCorners)
{
    const QRect rect(5, 7, 10, 10);
    // The square holds 100 pixels and each cut corner costs one: mask 1 leaves 99, mask 3 leaves
    // 98. For masks 15 and 6 the union is 8 x 10 and 10 x 8 sharing 8 x 8, so 80 + 80 - 64 = 96.
    const struct {
        int mask, area;
    } cases[] = {{0, 100}, {1, 99}, {3, 98}, {15, 96}, {6, 96}};
    for (const auto& c : cases)
        EXPECT_EQ(regionArea(roundedRectRegion(rect, c.mask)), c.area) << c.mask;
    // Two opposite corners (6) cut all four: the region is the union of a
    // narrowed and a shortened rectangle.
    const QRegion region = roundedRectRegion(rect, 15);
    // A QRect includes its last pixel: 10 pixels from (5, 7) end at x 14 and y 16, which gives the
    // four corners probed here.
    EXPECT_FALSE(region.contains(QPoint(5, 7)));
    EXPECT_FALSE(region.contains(QPoint(14, 7)));
    EXPECT_FALSE(region.contains(QPoint(5, 16)));
    EXPECT_FALSE(region.contains(QPoint(14, 16)));
    // The direct neighbours of two cut corners must stay, so a cut is one pixel and not a larger
    // notch.
    EXPECT_TRUE(region.contains(QPoint(6, 7)));
    EXPECT_TRUE(region.contains(QPoint(14, 16 - 1)));
    // Bit 1 alone: only the top-right pixel goes.
    const QRegion topRight = roundedRectRegion(rect, 2);
    EXPECT_FALSE(topRight.contains(QPoint(14, 7)));
    EXPECT_TRUE(topRight.contains(QPoint(5, 7)));
    EXPECT_TRUE(topRight.contains(QPoint(14, 16)));
}

TEST(Drawing, GradientOnTenPixelsPaintsTenBands)
{
    vivartest::ensureApp();
    QImage image = filled(3, 10, Qt::magenta);
    {
        QPainter painter(&image);
        fillGradient(painter, QRect(0, 0, 3, 10), makeColor(0, 0, 0), makeColor(128, 64, 255), true);
    }
    std::set<QRgb> rows;
    for (int y = 0; y < 10; ++y)
        rows.insert(image.pixel(1, y));
    // With 64 bands on 10 rows most bands have no height. Ten different colours mean that no row
    // was skipped and no two rows share a band.
    EXPECT_EQ(rows.size(), 10u);
    // Bottom row: the first band with height is d = 6 (10 * 7 / 64 = 1);
    // top row: d = 63. Colour of band d: second * d / 64 here.
    EXPECT_EQ(pixel(image, 1, 9), makeColor(12, 6, 255 * 6 / 64));
    EXPECT_EQ(pixel(image, 1, 0), makeColor(126, 63, 255 * 63 / 64));

    // Horizontal: the first colour at the left.
    QImage wide = filled(64, 2, Qt::magenta);
    {
        QPainter painter(&wide);
        fillGradient(painter, QRect(0, 0, 64, 2), makeColor(200, 0, 0), makeColor(0, 0, 200), false);
    }
    // At 64 pixels wide, column d is exactly band d. For d = 17 red is 200 * 47 / 64 = 146 and
    // blue is 200 * 17 / 64 = 53.
    for (int d : {0, 17, 63})
        EXPECT_EQ(pixel(wide, d, 1), makeColor(200 * (64 - d) / 64, 0, 200 * d / 64)) << d;
}

TEST(Drawing, ButtonFaceHasOutlineRimAndGradient)
{
    vivartest::ensureApp();
    const ColorRef face = makeColor(210, 220, 210);
    QImage image = filled(20, 64, Qt::magenta);
    {
        QPainter painter(&image);
        drawButtonFace(painter, face, QRect(0, 0, 20, 64), false, false);
    }
    // Corner pixels are clipped away; the frame is the dark outline.
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::magenta).rgb());
    EXPECT_EQ(pixel(image, 5, 0), makeColor(50, 50, 50));
    EXPECT_EQ(pixel(image, 0, 30), makeColor(50, 50, 50));
    // The rim: highlight at the top left, shadow at the bottom right.
    EXPECT_EQ(pixel(image, 5, 1), shadeColor(face, ShadeHighlight));
    EXPECT_EQ(pixel(image, 18, 30), shadeColor(face, ShadeShadow));
    // Inside: row y is band 63 - y, from ShadeDark at the bottom to ShadeLight.
    const ColorRef dark = shadeColor(face, ShadeDark), light = shadeColor(face, ShadeLight);
    // Rows 0 and 1 are outline and rim, so 2 is the first gradient row at the top. The bands are
    // counted over the full 64 rows, frame included: y 2 is band 61 and y 61 is band 2.
    for (int y : {2, 20, 61}) {
        const int d = 63 - y;
        EXPECT_EQ(pixel(image, 5, y), makeColor((redOf(dark) * (64 - d) + redOf(light) * d) / 64,
                                                (greenOf(dark) * (64 - d) + greenOf(light) * d) / 64,
                                                (blueOf(dark) * (64 - d) + blueOf(light) * d) / 64))
            << y;
    }
    // Hot: the glow shade's gradient.
    QImage hot = filled(20, 64, Qt::magenta);
    {
        QPainter painter(&hot);
        drawButtonFace(painter, face, QRect(0, 0, 20, 64), true, false);
    }
    // The glow shade comes first and the dark and light ends are derived from it, not from the
    // plain face. Row 61 is band 2, hence the weights 62 and 2.
    const ColorRef glow = shadeColor(face, ShadeGlow);
    const ColorRef glowDark = shadeColor(glow, ShadeDark), glowLight = shadeColor(glow, ShadeLight);
    EXPECT_EQ(pixel(hot, 5, 61), makeColor((redOf(glowDark) * 62 + redOf(glowLight) * 2) / 64,
                                           (greenOf(glowDark) * 62 + greenOf(glowLight) * 2) / 64,
                                           (blueOf(glowDark) * 62 + blueOf(glowLight) * 2) / 64));
    EXPECT_NE(pixel(hot, 5, 30), pixel(image, 5, 30));
}

TEST(MemDC, FillOrCopyBackgroundAndOneCopyAtTheEnd)
{
    vivartest::ensureApp();
    QImage target = filled(10, 10, Qt::red);
    {
        QPainter painter(&target);
        // Blue differs from the red target, so the probes can tell a filled background from a
        // copied one.
        painter.setBackground(QColor(0, 0, 255));
        {
            // With false the picture starts out filled with the painter's background colour.
            // Drawing uses the target's coordinates: the green pixel at (3, 3) lands at (3, 3),
            // not at an offset from the rectangle's corner. The inner scope matters, because the
            // copy to the target happens when the object is destroyed, while the painter is still
            // active.
            CMemDC mem(painter, QRect(2, 2, 4, 4), false);
            EXPECT_TRUE(mem.isOffscreen());
            mem->fillRect(QRect(3, 3, 1, 1), Qt::green);
            // Nothing reaches the target before the end.
            EXPECT_EQ(pixel(target, 3, 3), makeColor(255, 0, 0));
        }
        EXPECT_EQ(pixel(target, 3, 3), makeColor(0, 255, 0));
        EXPECT_EQ(pixel(target, 2, 2), makeColor(0, 0, 255));
        EXPECT_EQ(pixel(target, 6, 6), makeColor(255, 0, 0));
        {
            // With true the picture starts as a copy of the target, so (6, 6) and (8, 8) stay red
            // although the painter's background is still blue.
            CMemDC mem(painter, QRect(6, 6, 3, 3), true);
            mem->fillRect(QRect(7, 7, 1, 1), Qt::green);
        }
    }
    EXPECT_EQ(pixel(target, 7, 7), makeColor(0, 255, 0));
    EXPECT_EQ(pixel(target, 6, 6), makeColor(255, 0, 0));
    EXPECT_EQ(pixel(target, 8, 8), makeColor(255, 0, 0));
}

// A 4 x 4 red picture whose mask lets the background through in the middle.
CSuperBitmap maskedBitmap()
{
    CSuperBitmap bitmap;
    bitmap.setImage(filled(4, 4, Qt::red));
    QImage mask = filled(4, 4, Qt::black);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            mask.setPixel(x, y, qRgb(255, 255, 255));
    // The mask has to be set after the image, because setting an image drops the mask already
    // there; MissingPartsDrawNothing relies on that.
    bitmap.setMask(mask);
    return bitmap;
}

TEST(SuperBitmap, DrawInRectTransparentWhenItFitsStretchedWhenNot)
{
    vivartest::ensureApp();
    const CSuperBitmap bitmap = maskedBitmap();
    QImage target = filled(10, 10, Qt::green);
    {
        QPainter painter(&target);
        bitmap.drawInRect(painter, QRect(2, 2, 4, 4));
    }
    EXPECT_EQ(pixel(target, 2, 2), makeColor(255, 0, 0));
    // Target (3, 3) is bitmap pixel (1, 1), where the mask is white, so the green background shows
    // through.
    EXPECT_EQ(pixel(target, 3, 3), makeColor(0, 255, 0));
    EXPECT_EQ(pixel(target, 6, 6), makeColor(0, 255, 0));

    QImage narrow = filled(10, 10, Qt::green);
    {
        QPainter painter(&narrow);
        // Three pixels are too narrow for the four of the bitmap, so it is stretched and the mask
        // is ignored: (3, 3) is now red. The picture fills x 2 to 4 and y 2 to 5.
        bitmap.drawInRect(painter, QRect(2, 2, 3, 4));
    }
    EXPECT_EQ(pixel(narrow, 3, 3), makeColor(255, 0, 0));
    EXPECT_EQ(pixel(narrow, 4, 5), makeColor(255, 0, 0));
    EXPECT_EQ(pixel(narrow, 5, 3), makeColor(0, 255, 0));

    // Larger: centred, (0 + 10) / 2 - 2 = 3.
    QImage large = filled(10, 10, Qt::green);
    {
        QPainter painter(&large);
        bitmap.drawInRect(painter, QRect(0, 0, 10, 10));
    }
    EXPECT_EQ(pixel(large, 3, 3), makeColor(255, 0, 0));
    EXPECT_EQ(pixel(large, 2, 3), makeColor(0, 255, 0));
    EXPECT_EQ(pixel(large, 4, 4), makeColor(0, 255, 0));
}

TEST(SuperBitmap, MissingPartsDrawNothing)
{
    vivartest::ensureApp();
    CSuperBitmap bitmap = maskedBitmap();
    // The new image leaves the bitmap without a mask. Transparent drawing then returns 0, while
    // stretching needs only the image and returns 1.
    bitmap.setImage(filled(4, 4, Qt::blue));
    QImage target = filled(6, 6, Qt::green);
    QPainter painter(&target);
    EXPECT_EQ(bitmap.drawTransparent(painter, 0, 0), 0);
    EXPECT_EQ(bitmap.drawStretched(painter, 0, 0, 6, 6), 1);
    CSuperBitmap empty;
    EXPECT_EQ(empty.drawStretched(painter, 0, 0, 6, 6), 0);
    EXPECT_EQ(empty.drawTransparent(painter, 0, 0), 0);
    // Without an image this has nothing to change and must simply return.
    empty.desaturate(50);
    painter.end();
    EXPECT_EQ(pixel(target, 5, 5), makeColor(0, 0, 255));
}

TEST(SuperBitmap, DesaturateTakesSaturationOff)
{
    vivartest::ensureApp();
    CSuperBitmap bitmap;
    QImage image = filled(3, 2, QColor(250, 128, 14));
    image.setPixel(0, 0, qRgb(90, 90, 90));
    bitmap.setImage(image);
    bitmap.desaturate(75);
    const ColorRef expected = adjustLightness(makeColor(250, 128, 14), 0, -75, false);
    const QRgb p = bitmap.image().pixel(2, 1);
    EXPECT_EQ(makeColor(qRed(p), qGreen(p), qBlue(p)), expected);
    // The distance between red and blue started at 236 and must shrink. This check does not depend
    // on adjustLightness, which the expected value above comes from.
    EXPECT_LT(qRed(p) - qBlue(p), 250 - 14);
    // A grey pixel has no saturation to lose, so it must come through unchanged.
    EXPECT_EQ(bitmap.image().pixel(0, 0), qRgb(90, 90, 90));
}

TEST(SuperBitmaps, EmptyKeysAndReplacement)
{
    vivartest::ensureApp();
    SuperBitmaps& table = SuperBitmaps::instance(true);
    EXPECT_EQ(table.bitmap(0), nullptr);
    EXPECT_EQ(table.bitmap(SuperBitmaps::NoBitmap), nullptr);
    EXPECT_TRUE(table.registerBitmap(30, filled(2, 2, Qt::red), filled(2, 2, Qt::black)));
    const CSuperBitmap* first = table.bitmap(30);
    ASSERT_NE(first, nullptr);
    // Registering a used key again succeeds and replaces the bitmap, unlike SuperLook::addBitmap,
    // which keeps the first. A null mask is accepted.
    EXPECT_TRUE(table.registerBitmap(30, filled(3, 3, Qt::blue), QImage()));
    ASSERT_NE(table.bitmap(30), nullptr);
    EXPECT_EQ(table.bitmap(30)->image().width(), 3);
    // A resource that does not exist leaves the bitmap without picture.
    EXPECT_TRUE(table.registerBitmap(31, 9999, 9998, 0, 0));
    ASSERT_NE(table.bitmap(31), nullptr);
    EXPECT_FALSE(table.bitmap(31)->hasImage());
}

TEST(SuperLook, CurrentWhileAliveAndNamesAddedOnce)
{
    vivartest::ensureApp();
    EXPECT_EQ(SuperLook::current(), nullptr);
    {
        SuperLook look;
        EXPECT_EQ(SuperLook::current(), &look);
        EXPECT_EQ(look.font().pixelSize(), 11);
        auto a = std::make_unique<CSuperBitmap>();
        a->setImage(filled(2, 2, Qt::red));
        EXPECT_TRUE(look.addBitmap("a", std::move(a)));
        auto b = std::make_unique<CSuperBitmap>();
        b->setImage(filled(5, 5, Qt::blue));
        // A name already taken is refused and the first bitmap stays, which the width of 2
        // confirms.
        EXPECT_FALSE(look.addBitmap("a", std::move(b)));
        EXPECT_EQ(look.bitmap("a")->image().width(), 2);
        const auto copy = look.copyBitmap("a", 4, 3);
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(copy->size(), QSize(4, 3));
        // (3, 2) is the last pixel of the 4 x 3 copy, so the 2 x 2 source was scaled to fill it
        // and not just placed in a corner.
        EXPECT_EQ(copy->pixel(3, 2), QColor(Qt::red).rgb());
        EXPECT_FALSE(look.copyBitmap("none", 4, 3).has_value());
        // The item colour is also what SuperColors returns, outside this look, so it is saved here
        // and put back to keep the change from reaching other tests.
        const ColorRef saved = look.itemColor();
        look.setItemColor(makeColor(1, 1, 1));
        EXPECT_EQ(SuperColors::getColor(ItemColor), makeColor(1, 1, 1));
        look.setItemColor(saved);
    }
    EXPECT_EQ(SuperLook::current(), nullptr);
}

} // namespace
