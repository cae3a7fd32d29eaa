#pragma once
// The off-screen picture every painter draws into: a pixmap of the painted
// rectangle, using the same coordinates as the target, copied to the target
// in one step when the object goes out of scope. On a printer the drawing
// goes straight to the target.

#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <optional>

namespace VivarUzuzedid {

class CMemDC {
public:
    // rect: the painted rectangle in the target's coordinates (empty: the
    // target's clip box, or its whole device). copyBackground: start from
    // what the target shows there; otherwise from the target's background
    // colour.
    CMemDC(QPainter& target, const QRect& rect, bool copyBackground);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter& painter() { return m_offscreen ? *m_painter : m_target; }
    QPainter* operator->() { return &painter(); }
    const QRect& rect() const { return m_rect; }
    bool isOffscreen() const { return m_offscreen; }

private:
    QPainter& m_target;
    QRect m_rect;
    bool m_offscreen = true;
    QPixmap m_pixmap;
    std::optional<QPainter> m_painter;
};

} // namespace VivarUzuzedid
