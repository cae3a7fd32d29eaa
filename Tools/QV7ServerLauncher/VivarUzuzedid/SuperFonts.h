#pragma once
// The table of the five fonts the controls draw text with, and the saved
// font and text colour pairs around a painter's text output.

#include <QColor>
#include <QFont>

#include <list>
#include <map>
#include <memory>

class QPainter;

namespace VivarUzuzedid {

// The family of every font of the library.
constexpr const char* FontFamily = "DejaVu Sans";

class SuperFonts {
public:
    // Index 4 is the controls' default font.
    static constexpr int DefaultFont = 4;

    // The table, made on first use; with checkForChanges the colour scheme's
    // change check runs too.
    static SuperFonts& instance(bool checkForChanges = true);

    // The font of an index, or null.
    const QFont* font(int index) const;

    // Saves the painter's font and text colour, then selects the font and
    // the scheme colour of the index.
    void pushStyle(QPainter& painter, const QFont* font, int colorIndex);
    // Restores the last saved pair; nothing when none is saved.
    void popStyle(QPainter& painter);

private:
    SuperFonts();

    struct Saved {
        QFont font;
        QColor color;
    };
    std::map<int, std::unique_ptr<QFont>> m_fonts;
    std::list<Saved> m_saved;
};

// A font of the family at a pixel size and weight.
QFont makeFont(int pixelSize, bool bold);

} // namespace VivarUzuzedid
