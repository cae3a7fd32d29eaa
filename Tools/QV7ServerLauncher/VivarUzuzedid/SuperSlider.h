#pragma once
// A horizontal value slider drawn as a striped bar filled up to its position
// (no thumb), with a value label on its right.

#include <QWidget>

namespace VivarUzuzedid {

class CSuperStatic;

class CSuperSliderCtrl : public QWidget {
    Q_OBJECT
public:
    // Scroll codes passed to scrolled(): the thumb moves, the thumb is let go.
    static constexpr int ThumbTrack = 5;
    static constexpr int ThumbPosition = 4;
    // The owner's message: 1 accept (Enter, space, a press outside), 2 cancel.
    static constexpr int EndMessage = 5424;

    explicit CSuperSliderCtrl(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Limited to the range.
    void setPos(int position);
    int pos() const { return m_pos; }
    void setVertical(bool on) { m_vertical = on; }
    void setCornerMask(int mask) { m_cornerMask = mask; }
    bool isDragging() const { return m_dragging; }

    // The channel the position maps onto: the bar inside its 3-pixel rim.
    QRect channelRect() const;
    // Moves the position to the point; true when it changed.
    bool positionFromPoint(const QPoint& point);
    void notifyParent(int scrollCode);

signals:
    void scrolled(int scrollCode, int position);
    void notify(int code, int item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    bool m_vertical = false;
    bool m_dragging = false;
    bool m_changed = false;
    int m_cornerMask = 0;
};

class CSuperSlider : public QWidget {
    Q_OBJECT
public:
    // Flags: 41 pixels free on the left at creation; no label; the label
    // shows position x multiplier / 100 with two decimals.
    static constexpr int FlagLeftMargin = 0x2;
    static constexpr int FlagNoLabel = 0x4;
    static constexpr int FlagHundredths = 0x8;
    static constexpr int ChildId = 123;
    // The parent's notification after a scroll.
    static constexpr int Scrolled = 5425;

    explicit CSuperSlider(QWidget* parent = nullptr);

    void create(const QRect& rect, QWidget* parent, int id);
    void updateLabel();

    int flags = 0;
    int multiplier = 1;

    CSuperSliderCtrl& ctrl() { return *m_ctrl; }
    CSuperStatic* label() { return m_label; }
    int controlId() const { return m_controlId; }

signals:
    void notify(int code, int item);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    CSuperSliderCtrl* m_ctrl = nullptr;
    CSuperStatic* m_label = nullptr;
    int m_controlId = 0;
};

} // namespace VivarUzuzedid
