#pragma once
// Drawing helpers every painter of the control library shares: scheme colour
// values as Qt colours, the solid brush, clipping to a rectangle with cut
// corners, frames and 3-D rectangles, the 64-band gradient and the button
// face.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QBrush>
#include <QColor>
#include <QRect>
#include <QRegion>

class QPainter;

namespace VivarUzuzedid {

inline QColor toQColor(ColorRef c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}
inline ColorRef fromQColor(const QColor& c)
{
    return makeColor(c.red(), c.green(), c.blue());
}

// A brush of one solid colour.
class CSolidBrush : public QBrush {
public:
    explicit CSolidBrush(ColorRef color) : QBrush(toQColor(color), Qt::SolidPattern) {}
};

// The rectangle with corner pixels cut: the union of the rectangle narrowed
// by one pixel on the left (mask bit 0 or 2) and on the right (bit 1 or 3)
// and the rectangle shortened at the top (bit 0 or 1) and at the bottom
// (bit 2 or 3). A single bit cuts its corner: 0 top-left, 1 top-right,
// 2 bottom-left, 3 bottom-right.
QRegion roundedRectRegion(const QRect& rect, int cornerMask);
// Makes that region the painter's clip region.
void clipToRoundedRect(QPainter& painter, const QRect& rect, int cornerMask);

// A one-pixel frame just inside the rectangle.
void frameRect(QPainter& painter, const QRect& rect, ColorRef color);
// A one-pixel 3-D rectangle: top and left in one colour, bottom and right in
// the other.
void draw3dRect(QPainter& painter, const QRect& rect, ColorRef topLeft, ColorRef bottomRight);

// 64 bands from the first colour to the second: left to right, or with
// vertical bottom to top. Bands without width or height are skipped.
void fillGradient(QPainter& painter, const QRect& rect, ColorRef first, ColorRef second, bool vertical);
// The gradient face of a button with its outline and 3-D rim.
void drawButtonFace(QPainter& painter, ColorRef color, const QRect& rect, bool hot, bool pressed);

} // namespace VivarUzuzedid
