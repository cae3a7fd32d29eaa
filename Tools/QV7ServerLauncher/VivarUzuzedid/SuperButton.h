#pragma once
// A push button drawn as a gradient face with hover feedback, an optional
// toggle behaviour, and a caption, a down or up arrow, or a bitmap.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QAbstractButton>

#include <optional>

namespace VivarUzuzedid {

class CSuperButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CSuperButton(QWidget* parent = nullptr);
    CSuperButton(const QString& caption, QWidget* parent);

    // In toggle mode every click inside the button flips the toggled state;
    // a toggled button is drawn pressed.
    void setToggleMode(bool on) { m_toggleMode = on; }
    bool toggleMode() const { return m_toggleMode; }
    void setToggled(bool on);
    bool isToggled() const { return m_toggled; }
    bool isHover() const { return m_hover; }

    void setTooltipText(const QString& text);
    void setTooltipsOn(bool on) { m_tooltipsOn = on; }
    // None: the scheme's button colour.
    void setCustomColor(std::optional<ColorRef> color);
    std::optional<ColorRef> customColor() const { return m_customColor; }
    // None: the controls' default font.
    void setFontIndex(std::optional<int> index);
    // 35: no bitmap.
    void setBitmapKey(int key);
    int bitmapKey() const { return m_bitmapKey; }
    // 0 the caption, 1 a down arrow, 2 or more an up arrow.
    void setArrowKind(int kind);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_toggled = false;
    bool m_toggleMode = false;
    bool m_hover = false;
    bool m_tooltipsOn = true;
    std::optional<ColorRef> m_customColor;
    std::optional<int> m_fontIndex;
    int m_bitmapKey = 35;
    int m_arrowKind = 0;
};

} // namespace VivarUzuzedid
