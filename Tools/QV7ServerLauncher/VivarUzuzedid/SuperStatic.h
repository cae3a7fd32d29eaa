#pragma once
// A text label that paints itself on a framed, filled background; its style
// bits choose the text layout as those of a static text control would.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace VivarUzuzedid {

class CSuperStatic : public QWidget {
    Q_OBJECT
public:
    // Style bits read for the text layout.
    enum Style : unsigned {
        StyleCenter = 0x1,
        StyleRight = 0x2,
        StyleNoPrefix = 0x80,
        StyleCenterImage = 0x200,
        StyleEndEllipsis = 0x4000,
        StylePathEllipsis = 0x8000,
        StyleWordEllipsis = 0xC000,
    };

    explicit CSuperStatic(QWidget* parent = nullptr);

    // Sets the text, the style bits, the rectangle, the parent and the id.
    void create(const QString& text, unsigned style, const QRect& rect, QWidget* parent, int id);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    unsigned style() const { return m_style; }
    void setStyle(unsigned style);
    int controlId() const { return m_controlId; }

    // The Qt alignment and flags of the style bits.
    int textFlags() const;

    // Set by the owner after construction.
    std::optional<QFont> textFont;
    int cornerMask = 3;
    int marginX = 3;
    int marginY = 0;
    bool refreshParent = false;
    bool buttonFace = false;
    bool white = false;
    ColorRef customColor = 0;
    bool customColorSet = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text as drawn into a rectangle (elided when the style asks).
    QString shownText(const QFontMetrics& metrics, int width) const;

    QString m_text;
    unsigned m_style = 0;
    int m_controlId = 0;
};

} // namespace VivarUzuzedid
