#pragma once
// The row area of an option tree: the visible items one under the other,
// each followed by a one-pixel separator, with a column of expand buttons,
// the name column and the value column. It scrolls in pixels, handles the
// mouse and the keyboard for its tree, starts and ends the editing of
// option items and shows the hovered item's help text as a tooltip.

#include <QPoint>
#include <QWidget>

class QScrollBar;

namespace VivarUzuzedid {

class CSuperTree;
class ISuperTreeItem;

class CSuperTreeList : public QWidget {
    Q_OBJECT
public:
    // Hit codes.
    enum HitCode : int { HitNothing = 0, HitButton = 1, HitName = 2, HitDivider = 3, HitValue = 4 };
    // Vertical scroll request codes.
    enum ScrollCode : int {
        LineUp = 0,
        LineDown = 1,
        PageUp = 2,
        PageDown = 3,
        ThumbPosition = 4,
        ThumbTrack = 5,
    };
    static constexpr int WheelStep = 16;
    static constexpr int DragDistance = 10;
    static constexpr int ScrollBarWidth = 16;
    // The height of one off-screen picture when painting.
    static constexpr int PaintBand = 512;

    explicit CSuperTreeList(QWidget* parent = nullptr);

    bool create(const QRect& rect, CSuperTree* tree, int id);
    virtual void updateScrollBar(bool adjustColumns);
    virtual int hitTest(const QPoint& point, ISuperTreeItem** item) const;
    void expandItem(ISuperTreeItem* item, bool expand);
    bool hasFocus(bool includeEditors) const;
    void verticalScroll(int code, int position);

    // The client area: the list less its scroll bar while that shows.
    QRect clientRect() const;
    // Sum of (row height + 1) over the visible rows, minus 1.
    int contentHeight() const;
    int expanderColumnWidth() const;
    bool isScrollBarShown() const { return m_scrollBarShown; }
    QScrollBar* scrollBar() const { return m_bar; }
    ISuperTreeItem* editingItem() const { return m_editing; }
    ISuperTreeItem* pressedItem() const { return m_pressed; }
    ISuperTreeItem* tooltipItem() const { return m_tooltipItem; }
    bool isResizing() const { return m_resizing; }
    // Clears every reference to an item about to go.
    void forgetItem(const ISuperTreeItem* item);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The keyboard part of the message filter; true when handled.
    bool filterKey(QKeyEvent* event);
    void updateTooltip(QEvent* event);
    void forgetPress();
    void placeScrollBar();
    // Paints the part of the client area inside the band.
    void paintBand(QPainter& painter, const QRect& band);

    CSuperTree* m_tree = nullptr;
    ISuperTreeItem* m_pressed = nullptr;
    ISuperTreeItem* m_editing = nullptr;
    QPoint m_press{-1, -1};
    QScrollBar* m_bar = nullptr;
    bool m_scrollBarShown = false;
    bool m_resizing = false;
    ISuperTreeItem* m_tooltipItem = nullptr;
    bool m_doubleClick = false;
    int m_controlId = 0;
    bool m_settingBar = false;
};

} // namespace VivarUzuzedid
