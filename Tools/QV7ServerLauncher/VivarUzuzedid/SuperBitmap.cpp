/*
 * Holds a picture, its mask and a cut-out derived from both, which compose() rebuilds. Setting a
 * picture drops the mask, so the mask has to be set afterwards; until then the transparent drawing
 * paints nothing and returns 0. Desaturating changes the picture itself and then renews the
 * cut-out.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmap.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QPainter>

#include <cstdint>
#include <vector>

namespace VivarUzuzedid {

void CSuperBitmap::setImage(const QImage& image)
{
    // The fixed 32-bit format is what allows the scan lines to be read as QRgb elsewhere.
    m_image = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    m_mask = QImage();
    m_masked = QImage();
}

void CSuperBitmap::setMask(const QImage& mask)
{
    m_mask = mask.isNull() ? QImage() : mask.convertToFormat(QImage::Format_RGB32);
    compose();
}

void CSuperBitmap::compose()
{
    m_masked = QImage();
    if (m_image.isNull() || m_mask.isNull())
        return;
    m_masked = m_image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < m_masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_masked.scanLine(y));
        const auto* maskLine = y < m_mask.height() ? reinterpret_cast<const QRgb*>(m_mask.constScanLine(y)) : nullptr;
        for (int x = 0; x < m_masked.width(); ++x) {
            // Outside the mask the background shows, as with a white mask.
            const bool shows = maskLine && x < m_mask.width() && qGray(maskLine[x]) < 128;
            // Dark mask pixels keep the picture's colour at full opacity; the others become wholly
            // transparent.
            line[x] = shows ? (line[x] | 0xFF000000u) : 0u;
        }
    }
}

int CSuperBitmap::drawStretched(QPainter& painter, int x, int y, int width, int height) const
{
    if (m_image.isNull())
        return 0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x, y, width, height), m_image);
    painter.restore();
    return 1;
}

int CSuperBitmap::drawTransparent(QPainter& painter, int x, int y) const
{
    if (m_masked.isNull())
        return 0;
    painter.drawImage(QPoint(x, y), m_masked);
    return 1;
}

void CSuperBitmap::drawInRect(QPainter& painter, const QRect& rect) const
{
    const int width = m_image.width(), height = m_image.height();
    const int left = rect.left(), top = rect.top();
    // Computed from the width and height because QRect's own right() and bottom() lie one pixel
    // less far.
    const int right = left + rect.width(), bottom = top + rect.height();
    // A picture too large in either direction is stretched to the rectangle, without its mask.
    // Otherwise the cut-out is centred: width 16 in a rectangle from 10 to 40 starts at 25 - 8 =
    // 17.
    if (rect.width() < width || rect.height() < height)
        drawStretched(painter, left, top, rect.width(), rect.height());
    else
        drawTransparent(painter, (left + right) / 2 - width / 2, (top + bottom) / 2 - height / 2);
}

void CSuperBitmap::desaturate(int percent)
{
    if (m_image.isNull())
        return;
    // Pictures repeat their colours: each colour is worked out once, kept
    // in a table of 4096 slots by a hash of its value. Every pixel is opaque,
    // so an empty slot (0, transparent) matches none.
    std::vector<QRgb> from(4096, 0), to(4096, 0);
    for (int y = 0; y < m_image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x) {
            const QRgb p = line[x] | 0xFF000000u;
            // The product wraps at 32 bits and its top 12 bits give a slot from 0 to 4095. Two
            // colours sharing a slot displace each other, which costs a recalculation but cannot
            // give a wrong colour, since the full value is compared.
            const std::uint32_t slot = (p * 2654435761u) >> 20; // 12 bits
            if (from[slot] != p) {
                const ColorRef c = adjustLightness(makeColor(qRed(p), qGreen(p), qBlue(p)), 0, -percent, false);
                from[slot] = p;
                to[slot] = qRgb(redOf(c), greenOf(c), blueOf(c));
            }
            line[x] = to[slot];
        }
    }
    compose();
}

QImage loadResourceBitmap(int resourceId, int width, int height)
{
    QImage image(QStringLiteral(":/bitmaps/%1").arg(resourceId));
    if (image.isNull())
        return image;
    // Scaling happens only when both sizes are positive, and it does not keep the proportions.
    if (width > 0 && height > 0 && image.size() != QSize(width, height))
        image = image.scaled(width, height);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace VivarUzuzedid
