/*
 * Builds five fonts once and hands them out by index, and wraps text drawing in a save and restore
 * of the painter's font and pen colour. The saved pairs sit in one stack for the whole process,
 * not one per painter. Each pushStyle therefore needs its popStyle, in reverse order, or a later
 * pop restores the wrong pair.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <QPainter>

namespace VivarUzuzedid {

QFont makeFont(int pixelSize, bool bold)
{
    QFont font(FontFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

SuperFonts::SuperFonts()
{
    // Point sizes at 96 dots per inch: 6 pt = 8 px, 10 pt = 13 px, 8 pt = 11 px.
    m_fonts[0] = std::make_unique<QFont>(makeFont(8, false));
    m_fonts[1] = std::make_unique<QFont>(makeFont(12, false));
    m_fonts[2] = std::make_unique<QFont>(makeFont(13, false));
    m_fonts[3] = std::make_unique<QFont>(makeFont(12, true));
    m_fonts[4] = std::make_unique<QFont>(makeFont(11, false));
}

SuperFonts& SuperFonts::instance(bool checkForChanges)
{
    // Never deleted, so pointers from font() stay valid until the process ends.
    static SuperFonts* fonts = new SuperFonts();
    if (checkForChanges)
        SuperColors::instance(true);
    return *fonts;
}

const QFont* SuperFonts::font(int index) const
{
    const auto it = m_fonts.find(index);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

void SuperFonts::pushStyle(QPainter& painter, const QFont* font, int colorIndex)
{
    // The old state must be read before it is overwritten below; a null font leaves the painter's
    // own in place.
    m_saved.push_front(Saved{painter.font(), painter.pen().color()});
    if (font)
        painter.setFont(*font);
    painter.setPen(toQColor(SuperColors::getColor(colorIndex, ShadePlain)));
}

void SuperFonts::popStyle(QPainter& painter)
{
    if (m_saved.empty())
        return;
    painter.setFont(m_saved.front().font);
    painter.setPen(m_saved.front().color);
    m_saved.pop_front();
}

} // namespace VivarUzuzedid
