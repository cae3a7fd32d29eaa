/*
 * Paints the shared shapes of the controls from plain filled rectangles. drawButtonFace combines
 * the others in layers: clip, gradient, outline, then rim, each covering part of the one before.
 * The remaining functions can be used alone, but the clipping one changes the painter's state and
 * leaves restoring it to the caller.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <QPainter>

namespace VivarUzuzedid {

QRegion roundedRectRegion(const QRect& rect, int cornerMask)
{
    // For bit 0 alone, the first rectangle lacks the left column and the second the top row, so
    // their union misses just the top-left pixel. Diagonal pairs cannot be cut alone: mask 9 trims
    // all four sides and gives the same region as 15.
    const int a = (cornerMask & 0x5) ? 1 : 0;
    const int b = (cornerMask & 0xA) ? 1 : 0;
    const int c = (cornerMask & 0x3) ? 1 : 0;
    const int d = (cornerMask & 0xC) ? 1 : 0;
    // Right and bottom edges are exclusive, as in the window rectangles.
    const int left = rect.left(), top = rect.top();
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    QRegion region(QRect(QPoint(left + a, top), QPoint(right - b - 1, bottom - 1)));
    region += QRect(QPoint(left, top + c), QPoint(right - 1, bottom - d - 1));
    return region;
}

void clipToRoundedRect(QPainter& painter, const QRect& rect, int cornerMask)
{
    // Replaces a clip region set earlier, so callers that need the old one must save the painter
    // first.
    painter.setClipRegion(roundedRectRegion(rect, cornerMask));
}

void frameRect(QPainter& painter, const QRect& rect, ColorRef color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QColor c = toQColor(color);
    // QRect's right and bottom are the last pixels inside, so the frame stays within the
    // rectangle.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter.fillRect(QRect(QPoint(l, t), QPoint(r, t)), c);
    painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), c);
    painter.fillRect(QRect(QPoint(l, t), QPoint(l, b)), c);
    painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), c);
}

void draw3dRect(QPainter& painter, const QRect& rect, ColorRef topLeft, ColorRef bottomRight)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const QColor tl = toQColor(topLeft), br = toQColor(bottomRight);
    // Top and left (without the last pixel of each), then bottom and right.
    painter.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), tl);
    painter.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1)), tl);
    // Drawn over the full length, so the top-right and bottom-left corner pixels take the second
    // colour.
    painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), br);
    painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), br);
}

void fillGradient(QPainter& painter, const QRect& rect, ColorRef first, ColorRef second, bool vertical)
{
    const int width = rect.width(), height = rect.height();
    const int left = rect.left(), bottom = rect.top() + height;
    for (int d = 0; d < 64; ++d) {
        // The weights add up to 64, hence the shift by 6. The last band has d = 63 and stops just
        // short of the second colour: from 0 to 255 it reaches 251.
        const int red = (redOf(first) * (64 - d) + redOf(second) * d) >> 6;
        const int green = (greenOf(first) * (64 - d) + greenOf(second) * d) >> 6;
        const int blue = (blueOf(first) * (64 - d) + blueOf(second) * d) >> 6;
        QRect band;
        if (vertical) {
            // Each band ends where the next begins, by the same formula, so rounding leaves no
            // gaps. A height of 32 fills 32 bands of one pixel and leaves the other 32 empty.
            const int y0 = bottom - ((height * (d + 1)) >> 6);
            const int y1 = bottom - ((height * d) >> 6);
            band = QRect(left, y0, width, y1 - y0);
        } else {
            const int x0 = left + ((width * d) >> 6);
            const int x1 = left + ((width * (d + 1)) >> 6);
            band = QRect(x0, rect.top(), x1 - x0, height);
        }
        if (band.width() <= 0 || band.height() <= 0)
            continue;
        painter.fillRect(band, QColor(red, green, blue));
    }
}

void drawButtonFace(QPainter& painter, ColorRef color, const QRect& rect, bool hot, bool pressed)
{
    // Undone by the restore at the end, so the clip does not leak into later painting.
    painter.save();
    clipToRoundedRect(painter, rect, 15);
    // Must come before the shades below, which are all derived from the brightened colour.
    if (hot || pressed)
        color = shadeColor(color, ShadeGlow);
    const ColorRef light = shadeColor(color, ShadeLight);
    const ColorRef dark = shadeColor(color, ShadeDark);
    // The first colour lies at the bottom: a raised button is lighter at the top, a pressed one at
    // the bottom.
    fillGradient(painter, rect, pressed ? light : dark, pressed ? dark : light, true);
    frameRect(painter, rect, SuperColors::getColor(DarkOutlineColor));
    const ColorRef highlight = shadeColor(color, ShadeHighlight);
    const ColorRef shadow = shadeColor(color, ShadeShadow);
    // One pixel inside the outline. On a button two pixels wide or high nothing is left, and
    // draw3dRect returns without painting.
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (pressed)
        draw3dRect(painter, inner, shadow, highlight);
    else
        draw3dRect(painter, inner, highlight, shadow);
    painter.restore();
}

} // namespace VivarUzuzedid
