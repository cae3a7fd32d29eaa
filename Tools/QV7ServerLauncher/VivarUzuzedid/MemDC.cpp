/*
 * Gives painting code a pixmap that uses the target's coordinates and copies it over in the
 * destructor, so the target changes in one step. The constructor settles the rectangle first; for
 * a printer no pixmap is made and the destructor does nothing.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"

#include <QPaintDevice>

namespace VivarUzuzedid {

CMemDC::CMemDC(QPainter& target, const QRect& rect, bool copyBackground) : m_target(target)
{
    QPaintDevice* device = target.device();
    m_offscreen = !(device && device->devType() == QInternal::Printer);
    m_rect = rect;
    if (m_rect.isEmpty()) {
        m_rect = target.hasClipping() ? target.clipBoundingRect().toAlignedRect() : QRect();
        if (m_rect.isEmpty() && device)
            m_rect = QRect(0, 0, device->width(), device->height());
    }
    if (!m_offscreen) {
        if (!copyBackground)
            target.fillRect(m_rect, target.background());
        return;
    }
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // The size is in device pixels while drawing stays in logical units: 100 by 50 at ratio 2 gets
    // 200 by 100 pixels.
    m_pixmap = QPixmap(m_rect.size() * ratio);
    m_pixmap.setDevicePixelRatio(ratio);
    // Starting transparent lets what the target shows come through when
    // the picture is copied over it.
    if (copyBackground)
        m_pixmap.fill(Qt::transparent);
    else
        m_pixmap.fill(target.background().color());
    m_painter.emplace(&m_pixmap);
    m_painter->translate(-m_rect.topLeft());
    m_painter->setFont(target.font());
    m_painter->setPen(target.pen());
    m_painter->setBackground(target.background());
    m_painter->setBackgroundMode(copyBackground ? Qt::TransparentMode : Qt::OpaqueMode);
}

CMemDC::~CMemDC()
{
    if (!m_offscreen)
        return;
    // Painting on the pixmap must end before the pixmap is itself drawn.
    m_painter->end();
    m_painter.reset();
    m_target.save();
    m_target.setClipping(false);
    m_target.drawPixmap(m_rect.topLeft(), m_pixmap);
    m_target.restore();
}

} // namespace VivarUzuzedid
