/*
 * Paints a push button from its stored state and keeps hover and toggle state up to date from the
 * mouse events. The setters here store a value and call update(), so a change shows at the next
 * paint. paintEvent picks the face colour, draws the face and then puts one thing on it: a bitmap
 * key wins over an arrow, and an arrow over the caption.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace VivarUzuzedid {

namespace {
// The grey of a disabled button with a bitmap.
constexpr ColorRef DisabledBitmapFace = makeColor(200, 200, 200);
} // namespace

CSuperButton::CSuperButton(QWidget* parent) : QAbstractButton(parent)
{
    // Qt no longer erases the background before a paint, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSuperButton::CSuperButton(const QString& caption, QWidget* parent) : CSuperButton(parent)
{
    setText(caption);
}

void CSuperButton::setToggled(bool on)
{
    m_toggled = on;
    update();
}

void CSuperButton::setTooltipText(const QString& text)
{
    setToolTip(text);
}

void CSuperButton::setCustomColor(std::optional<ColorRef> color)
{
    m_customColor = color;
    update();
}

void CSuperButton::setFontIndex(std::optional<int> index)
{
    m_fontIndex = index;
    update();
}

void CSuperButton::setBitmapKey(int key)
{
    m_bitmapKey = key;
    update();
}

void CSuperButton::setArrowKind(int kind)
{
    m_arrowKind = kind;
    update();
}

QSize CSuperButton::sizeHint() const
{
    return QSize(75, 23);
}

bool CSuperButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !m_tooltipsOn) {
        // The base class would show the tooltip here; an ignored event is left to the parent
        // widget.
        event->ignore();
        return true;
    }
    return QAbstractButton::event(event);
}

void CSuperButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CSuperButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CSuperButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The state flips before the base class handles the release, so slots on clicked() already see
    // the new isToggled(). A release outside the button flips nothing.
    if (event->button() == Qt::LeftButton && m_toggleMode && rect().contains(event->position().toPoint())) {
        m_toggled = !m_toggled;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CSuperButton::paintEvent(QPaintEvent*)
{
    SuperColors::instance(true);
    const QFont* font = SuperFonts::instance(false).font(m_fontIndex.value_or(SuperFonts::DefaultFont));
    QPainter target(this);
    CMemDC mem(target, rect(), false);
    QPainter& p = mem.painter();

    ColorRef color = m_customColor ? *m_customColor : SuperColors::getColor(ButtonColor);
    // Only the key decides: a key with nothing registered shows a bare face, not the caption.
    const bool hasBitmap = m_bitmapKey != SuperBitmaps::NoBitmap;
    if (hasBitmap && !isEnabled())
        color = DisabledBitmapFace;
    const bool pressed = isDown() || m_toggled;
    drawButtonFace(p, color, rect(), m_hover, pressed);

    p.save();
    if (font)
        p.setFont(*font);
    p.setBackgroundMode(Qt::TransparentMode);
    QRect textRect = rect();
    if (pressed)
        textRect.translate(1, 1);
    // A disabled caption takes a darker shade of the face, so it follows a custom colour too.
    p.setPen(toQColor(isEnabled() ? SuperColors::getColor(BlackTextColor) : shadeColor(color, ShadeDarker)));

    if (!hasBitmap) {
        const int cx = textRect.left() + textRect.width() / 2;
        const int cy = textRect.top() + textRect.height() / 2;
        if (m_arrowKind == 0) {
            p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
        } else {
            // A triangle 7 wide and 4 high, its axis 3 pixels left of the
            // centre: tip down for kind 1, up otherwise.
            for (int k = 0; k < 4; ++k) {
                // Row k is 1 + 2k pixels wide. Kind 1 has its tip at cy + 1 and its 7 pixel row at
                // cy - 2; the other kinds have the tip at cy - 2 and widen down to cy + 1.
                const int y = m_arrowKind == 1 ? cy + 1 - k : cy - 2 + k;
                p.fillRect(QRect(cx - 3 - k, y, 1 + 2 * k, 1), Qt::black);
            }
        }
    } else if (const CSuperBitmap* bitmap = SuperBitmaps::instance(false).bitmap(m_bitmapKey)) {
        bitmap->drawInRect(p, textRect);
    }
    p.restore();
}

} // namespace VivarUzuzedid
