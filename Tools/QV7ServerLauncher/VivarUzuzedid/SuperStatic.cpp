/*
 * Draws one text on a filled, framed background, with the layout taken from the style bits.
 * setText and paintEvent both go through textFlags and shownText, so the area measured for the
 * parent follows the same layout rules as the drawing. Both also use font 0 up to a height of 15
 * pixels and otherwise textFont or font 1; that choice has to stay the same in both.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace VivarUzuzedid {

CSuperStatic::CSuperStatic(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
}

void CSuperStatic::create(const QString& text, unsigned style, const QRect& rect, QWidget* parent, int id)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    m_style = style;
    m_controlId = id;
    m_text = text;
    setGeometry(rect);
    update();
}

void CSuperStatic::setStyle(unsigned style)
{
    m_style = style;
    update();
}

int CSuperStatic::textFlags() const
{
    int flags = 0;
    if (m_style & StyleRight)
        flags |= Qt::AlignRight;
    if (m_style & StyleCenter)
        flags |= Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    if (m_style & StyleCenterImage)
        flags |= Qt::AlignVCenter | Qt::TextSingleLine;
    if (!(m_style & StyleNoPrefix))
        flags |= Qt::TextShowMnemonic;
    // The mask joins both ellipsis bits, StyleCenterImage and the bits 0xC, which the enum does
    // not name; any of them turns wrapping off. StyleCenter is not in it, so a style of 0x1 gets
    // TextWordWrap together with TextSingleLine.
    if (!(m_style & 0xC20C))
        flags |= Qt::TextWordWrap;
    return flags;
}

QString CSuperStatic::shownText(const QFontMetrics& metrics, int width) const
{
    if (!(m_style & StyleWordEllipsis))
        return m_text;
    // Only the path bit alone elides in the middle; the end bit, or both bits together, elide at
    // the end. m_text stays whole, so text() returns the full string.
    const Qt::TextElideMode mode =
        (m_style & StyleWordEllipsis) == StylePathEllipsis ? Qt::ElideMiddle : Qt::ElideRight;
    return metrics.elidedText(m_text, mode, width);
}

void CSuperStatic::setText(const QString& text)
{
    m_text = text;
    if (refreshParent && parentWidget()) {
        const QFont* own = textFont ? &*textFont : SuperFonts::instance(false).font(1);
        const QFont* used = height() <= 15 ? SuperFonts::instance(false).font(0) : own;
        const QFontMetrics metrics(used ? *used : QWidget::font());
        const QRect measured = metrics.boundingRect(rect(), textFlags(), shownText(metrics, width()));
        // The measured rectangle is in the label's coordinates; pos() moves it into the parent's.
        parentWidget()->update(measured.translated(pos()));
    }
    update();
}

void CSuperStatic::paintEvent(QPaintEvent*)
{
    QRect r = rect();
    SuperColors::instance(true);
    QPainter p(this);
    clipToRoundedRect(p, r, cornerMask);

    ColorRef background;
    if (customColorSet)
        background = customColor;
    else if (buttonFace)
        background = shadeColor(SystemButtonFace, ShadeLight);
    else if (white)
        background = SuperColors::getColor(WhiteColor);
    else
        background = SuperColors::getColor(ButtonColor);
    p.fillRect(r, toQColor(background));
    frameRect(p, r, SuperColors::getColor(DarkOutlineColor));
    p.setBackgroundMode(Qt::TransparentMode);

    SuperFonts& fonts = SuperFonts::instance(false);
    const QFont* used = r.height() <= 15 ? fonts.font(0) : (textFont ? &*textFont : fonts.font(1));
    fonts.pushStyle(p, used, BlackTextColor);
    // The margins narrow the text area only, after the fill and the frame have used the full
    // rectangle.
    r.adjust(marginX, marginY, -marginX, -marginY);
    p.drawText(r, textFlags(), shownText(p.fontMetrics(), r.width()));
    fonts.popStyle(p);
}

} // namespace VivarUzuzedid
