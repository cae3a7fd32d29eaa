/*
 * Shows the rows of a tree in a scrolling widget and turns mouse, wheel and key input into calls
 * on items and notifications through the tree. Row positions are not stored: painting, hit testing
 * and the content height walk the visible rows from the first, adding the row height plus one
 * pixel for the separator, so all three must use the same sum. The scroll offset lives in the
 * tree; input handlers keep it from going below zero and then call updateScrollBar, which applies
 * the upper limit. Item pointers kept between events must be cleared through forgetItem before the
 * item goes away.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace VivarUzuzedid {

CSuperTreeList::CSuperTreeList(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background for this widget, so paintBand has to fill its whole band
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down, and the hot item and
    // cursor shape would not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool CSuperTreeList::create(const QRect& rect, CSuperTree* tree, int id)
{
    m_tree = tree;
    m_controlId = id;
    setObjectName(QStringLiteral("SuperTreeList"));
    setCursor(Qt::ArrowCursor);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setSingleStep(WheelStep);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        // Reacts to the user moving the bar. Values set by updateScrollBar must not come back as
        // scroll commands, which would call it again.
        if (!m_settingBar)
            verticalScroll(ThumbTrack, value);
    });
    setGeometry(rect);
    show();
    // Needs the tree, the bar and the final height, so it comes after all three are set.
    updateScrollBar(false);
    setToolTip(QString());
    return true;
}

QRect CSuperTreeList::clientRect() const
{
    QRect r = rect();
    // The bar lies on top of this widget as a child, so its strip is taken off the width while it
    // shows.
    if (m_bar && m_bar->isVisible())
        r.setWidth(std::max(0, r.width() - ScrollBarWidth));
    return r;
}

int CSuperTreeList::expanderColumnWidth() const
{
    const int w = m_tree ? m_tree->expanderWidth() : -1;
    // The width -1 stands for the default of 16 pixels; 0 is a real value and leaves no column.
    return w == -1 ? 16 : w;
}

int CSuperTreeList::contentHeight() const
{
    if (!m_tree)
        return 0;
    int c = 0;
    for (const SuperTreeItem* row = m_tree->firstItem(); row; row = row->nextItem(true))
        c += row->rowHeight() + 1;
    // The line below the last row is not counted: three rows of 20 give 62. A tree without rows
    // gives -1, which the callers' limits turn into a range of 0.
    return c - 1;
}

void CSuperTreeList::placeScrollBar()
{
    if (m_bar)
        m_bar->setGeometry(width() - ScrollBarWidth, 0, ScrollBarWidth, height());
}

void CSuperTreeList::resizeEvent(QResizeEvent*)
{
    placeScrollBar();
}

// Brings the offset, the bar and, if asked, the column width into line with the content. Call it
// after rows open or close, or after the offset changes.
void CSuperTreeList::updateScrollBar(bool adjustColumns)
{
    if (!m_tree || !m_bar)
        return;
    const int c = contentHeight();
    const int h = height();
    // Pulls the offset back when blank space would show below the last row. With content 500,
    // height 200 and offset 400, only 100 pixels would remain, so the offset becomes 300, which is
    // also the end of the bar's range.
    if (h > c - m_tree->scrollOffset())
        m_tree->setScrollOffset(std::max(0, c - h));
    {
        m_settingBar = true;
        const QSignalBlocker block(m_bar);
        m_bar->setRange(0, std::max(0, c - h));
        m_bar->setPageStep(std::max(1, h));
        m_bar->setValue(m_tree->scrollOffset());
        placeScrollBar();
        m_bar->setVisible(c > h);
        m_settingBar = false;
    }
    if (adjustColumns) {
        // m_scrollBarShown remembers whether the column has already given up the bar's width, so
        // repeated calls shift it once on each change. A call with adjustColumns false leaves the
        // flag alone, and the next call with true catches up.
        if (c > h && !m_scrollBarShown) {
            m_tree->shiftColumnWidth(-ScrollBarWidth);
            m_scrollBarShown = true;
        } else if (c <= h && m_scrollBarShown) {
            m_tree->shiftColumnWidth(ScrollBarWidth);
            m_scrollBarShown = false;
        }
    }
    update();
}

// Finds the row and the part of it under a point. The output is set to null first and stays so for
// HitNothing; with any other code it holds an item.
int CSuperTreeList::hitTest(const QPoint& point, ISuperTreeItem** out) const
{
    if (out)
        *out = nullptr;
    if (!m_tree)
        return HitNothing;
    int a = point.y() + m_tree->scrollOffset();
    SuperTreeItem* hit = nullptr;
    for (SuperTreeItem* row = m_tree->firstItem(); row; row = row->nextItem(true)) {
        // The separator belongs to the row above it. With rows of 20 pixels, content position 20
        // gives -1 in the first row, while 21 gives 0 and moves on to the second.
        a -= row->rowHeight() + 1;
        if (a < 0) {
            hit = row;
            break;
        }
    }
    if (!hit)
        return HitNothing;
    if (out)
        *out = hit;
    const int bw = expanderColumnWidth();
    const int lw = m_tree->getColumnWidth();
    const int x = point.x();
    // Tested before the button and the value so that the narrow grip wins. With a name column of
    // 150 and an expander column of 16, it covers x 165 to 167. Rows without a value column have
    // no grip, and everything right of their button counts as the name.
    if (hit->hasValueColumn() && lw + bw - 2 < x && x < lw + bw + 2)
        return HitDivider;
    if (x < bw)
        return HitButton;
    if (x > lw + bw + 2 && hit->hasValueColumn())
        return HitValue;
    return HitName;
}

void CSuperTreeList::expandItem(ISuperTreeItem* item, bool expand)
{
    if (!item || !m_tree)
        return;
    if (expand) {
        item->setExpanded(true, false);
        // After opening, the view moves to the second child, or else the first child's own first
        // child, or else the first child, so more than the new top row can come into sight.
        if (ISuperTreeItem* first = item->getFirstChild()) {
            ISuperTreeItem* target = first->getNextSibling();
            if (!target)
                target = first->getFirstChild();
            if (!target)
                target = first;
            m_tree->ensureVisible(target);
            return;
        }
    } else {
        item->setExpanded(false, false);
    }
    updateScrollBar(true);
    update();
}

// Hides QWidget::hasFocus, which is why that one is called by its full name in this class.
bool CSuperTreeList::hasFocus(bool includeEditors) const
{
    if (QWidget::hasFocus())
        return true;
    if (!includeEditors || !m_tree)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const SuperTreeItem* row = m_tree->firstItem(); row; row = row->nextItem(true))
        if (const QWidget* editor = row->madeEditorWindow())
            if (editor == focus || editor->isAncestorOf(focus))
                return true;
    return false;
}

// The pointer is compared but not followed, so this may be called while the item is being
// destroyed.
void CSuperTreeList::forgetItem(const ISuperTreeItem* item)
{
    if (m_pressed == item)
        m_pressed = nullptr;
    if (m_editing == item)
        m_editing = nullptr;
    if (m_tooltipItem == item)
        m_tooltipItem = nullptr;
}

void CSuperTreeList::forgetPress()
{
    m_press = QPoint(-1, -1);
    m_pressed = nullptr;
}

void CSuperTreeList::verticalScroll(int code, int position)
{
    if (!m_tree)
        return;
    setFocus();
    int offset = m_tree->scrollOffset();
    const int h = clientRect().height();
    switch (code) {
    case LineUp: offset -= WheelStep; break;
    case LineDown: offset += WheelStep; break;
    case PageUp: offset -= h; break;
    case PageDown: offset += h; break;
    case ThumbPosition:
    // The bar reports an absolute position, whereas the other codes move relative to the present
    // offset.
    case ThumbTrack: offset = position; break;
    default: break;
    }
    // Only the lower limit is applied here; updateScrollBar brings an offset past the end back.
    m_tree->setScrollOffset(std::max(0, offset));
    updateScrollBar(true);
    update();
}

void CSuperTreeList::mousePressEvent(QMouseEvent* event)
{
    if (!m_tree)
        return;
    const QPoint point = event->position().toPoint();
    ISuperTreeItem* item = nullptr;
    const int code = hitTest(point, &item);
    if (event->button() == Qt::RightButton) {
        // A right click ends any pending drag start, so a later move does not announce one.
        forgetPress();
        setFocus();
        if (code == HitName && item) {
            // Selected before the notification, so that a handler for the right click finds this
            // row as the current one.
            item->select(true, false, false);
            m_tree->sendNotify(STN_RCLICK, item);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    switch (code) {
    case HitButton:
        setFocus();
        // Shift applies the new state to all items after this one as well, not just to its
        // descendants.
        item->setExpanded(!item->isExpanded(), event->modifiers() & Qt::ShiftModifier);
        updateScrollBar(true);
        update();
        break;
    case HitName:
        setFocus();
        update();
        // The row is not selected yet; that happens on release. The place and item are kept so
        // that mouseMoveEvent can tell a drag from a click.
        m_press = point;
        m_pressed = item;
        if (m_editing && m_editing != item)
            m_editing->endEdit();
        break;
    case HitDivider:
        m_resizing = true;
        setFocus();
        // Keeps the moves coming when the mouse leaves the widget during resizing; the release
        // handler gives the grab back.
        grabMouse();
        break;
    case HitValue: {
        // An editor that refuses to end keeps its place, and the click on the new value is
        // dropped.
        if (m_editing && !m_editing->endEdit())
            break;
        bool handled = false;
        item->beginEdit(&handled);
        // When the item leaves the flag false, it gets the click itself and is remembered as the
        // one being edited. When it sets the flag, a repaint is enough.
        if (!handled) {
            item->handleClick(point);
            m_editing = item;
        } else {
            update();
        }
        break;
    }
    default: break;
    }
}

void CSuperTreeList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tree || event->button() != Qt::LeftButton)
        return;
    // Qt sends a release after the double click too. It is swallowed here, otherwise the row would
    // be selected again and a second STN_CLICK would follow STN_DBLCLK.
    if (m_doubleClick) {
        m_doubleClick = false;
        return;
    }
    m_resizing = false;
    releaseMouse();
    forgetPress();
    ISuperTreeItem* item = nullptr;
    if (hitTest(event->position().toPoint(), &item) == HitName && item) {
        // Control toggles the row and Shift extends the range. The selection is done before the
        // notification, so the handler sees the result.
        item->select(true, event->modifiers() & Qt::ControlModifier, event->modifiers() & Qt::ShiftModifier);
        m_tree->sendNotify(STN_CLICK, item);
    }
}

void CSuperTreeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_tree || event->button() != Qt::LeftButton)
        return;
    ISuperTreeItem* item = nullptr;
    if (hitTest(event->position().toPoint(), &item) == HitName && item) {
        expandItem(item, !item->isExpanded());
        m_tree->sendNotify(STN_DBLCLK, item);
        // Set for a hit on the name, where mouseReleaseEvent has to skip the release that follows.
        m_doubleClick = true;
    }
    forgetPress();
}

void CSuperTreeList::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tree)
        return;
    const QPoint point = event->position().toPoint();
    if (m_resizing) {
        // The divider sits at the expander width plus the name column width, so subtracting the
        // first from x gives the second. No hit test is made during resizing.
        m_tree->setColumnWidth(point.x() - expanderColumnWidth());
        update();
        return;
    }
    ISuperTreeItem* item = nullptr;
    const int code = hitTest(point, &item);
    m_tree->setHotItem(code == HitName ? item : nullptr);
    // The distance is the sum of both axes, so 3 across and 4 down count as 7. Clearing m_pressed
    // afterwards limits this to one notification per press.
    if (m_pressed && std::abs(m_press.x() - point.x()) + std::abs(m_press.y() - point.y()) > DragDistance) {
        m_tree->sendNotify(STN_BEGINDRAG, m_pressed);
        m_pressed = nullptr;
    }
    if (code == HitButton)
        setCursor(Qt::PointingHandCursor);
    else if (code == HitDivider)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CSuperTreeList::leaveEvent(QEvent*)
{
    m_resizing = false;
    if (m_tree)
        m_tree->setHotItem(nullptr);
}

void CSuperTreeList::wheelEvent(QWheelEvent* event)
{
    if (!m_tree)
        return;
    const int delta = event->angleDelta().y();
    if (delta != 0)
        setFocus();
    // The size of the turn is not used: one event moves the list by one WheelStep.
    const int offset = m_tree->scrollOffset() + (delta > 0 ? -WheelStep : WheelStep);
    m_tree->setScrollOffset(std::max(0, offset));
    updateScrollBar(true);
    update();
    event->accept();
}

void CSuperTreeList::keyPressEvent(QKeyEvent* event)
{
    QWidget* owner = m_tree ? m_tree->owner() : nullptr;
    if (!owner) {
        QWidget::keyPressEvent(event);
        return;
    }
    // sendEvent returns after the owner has dealt with the event, so a copy on the stack lives
    // long enough.
    QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   event->count());
    QApplication::sendEvent(owner, &copy);
}

void CSuperTreeList::focusOutEvent(QFocusEvent* event)
{
    // The expander column is shaded darker while the list or one of its editors has the focus, so
    // it must be redrawn.
    update();
    QWidget::focusOutEvent(event);
}

void CSuperTreeList::updateTooltip(QEvent* event)
{
    ISuperTreeItem* hot = m_tree ? m_tree->hotItem() : nullptr;
    if (!hot)
        return;
    if (hot != m_tooltipItem)
        QToolTip::hideText();
    const QString help = hot->getHelpText();
    if (help.isEmpty())
        return;
    // setToolTip sends a change event that passes through this method again. By then the texts are
    // equal, so the nested call does not set the tip once more.
    if (toolTip() != help) {
        setToolTip(help);
        m_tooltipItem = hot;
    }
    if (event->type() == QEvent::ToolTip)
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), help, this);
}

// Handles navigation for the selected row and returns true when the key is used up. It steps aside
// when an editor has the focus, so typing there does not move the selection.
bool CSuperTreeList::filterKey(QKeyEvent* event)
{
    ISuperTreeItem* current = m_tree ? m_tree->getSelectedItem() : nullptr;
    if (!current || !QWidget::hasFocus())
        return false;
    if (event->type() != QEvent::KeyPress)
        return current->handleEditKey(event);
    auto selectRow = [](ISuperTreeItem* item) {
        if (item)
            item->select(true, false, false);
    };
    // True when the parent is the root, which is not a row and must not be selected by moving
    // left.
    const bool topLevel = !current->getParent() || !current->getParent()->getParent();
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (ISuperTreeItem* sibling = back ? current->getPrevSibling() : current->getNextSibling()) {
            current->endEdit();
            sibling->endEdit();
            // The item receives a null flag pointer here, so beginEdit must not write through it
            // unchecked.
            sibling->beginEdit(nullptr);
        }
        // Tab is used up even at the last sibling, which keeps Qt from moving the focus out of the
        // list.
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!current->getFirstChild())
            return false;
        expandItem(current, !current->isExpanded());
        return true;
    case Qt::Key_Left:
        // Closes an open row first; a further press goes to the parent, or from a top-level row to
        // the previous visible one.
        if (current->isExpanded() && current->getFirstChild())
            expandItem(current, false);
        else if (!topLevel)
            selectRow(current->getParent());
        else
            selectRow(current->getPrev(true));
        return true;
    case Qt::Key_Up:
        if (ISuperTreeItem* prev = current->getPrev(true))
            selectRow(prev);
        else if (!topLevel)
            selectRow(current->getParent());
        return true;
    case Qt::Key_Right:
        // Opens a closed row, then steps to its first child. A row without children goes to its
        // next sibling, and nothing happens if there is none.
        if (!current->isExpanded() && current->getFirstChild())
            expandItem(current, true);
        else if (current->isExpanded() && current->getFirstChild())
            selectRow(current->getFirstChild());
        else
            selectRow(current->getNextSibling());
        return true;
    case Qt::Key_Down:
        selectRow(current->getNext(true));
        return true;
    default:
        return current->handleEditKey(event);
    }
}

bool CSuperTreeList::event(QEvent* event)
{
    // Every message passes the tooltip's check first.
    if (event->type() != QEvent::Paint)
        updateTooltip(event);
    switch (event->type()) {
    case QEvent::ToolTip:
        // updateTooltip has already shown the text, so Qt's own handling is not wanted.
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (filterKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::KeyPress) {
            // Called directly instead of through QWidget::event, so a key that no row uses, Tab
            // included, goes to the owner without Qt's focus handling. An unused key release takes
            // the normal way below.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        break;
    default: break;
    }
    return QWidget::event(event);
}

void CSuperTreeList::paintEvent(QPaintEvent* event)
{
    SuperColors::instance(true);
    QPainter target(this);
    // Leaves out the strip below the scroll bar, which the bar paints itself.
    const QRect exposed = event->rect() & clientRect();
    // Off-screen pictures of at most PaintBand rows of pixels each, so a very
    // tall list costs no more per row than a short one.
    for (int top = exposed.top(); top <= exposed.bottom(); top += PaintBand) {
        // QRect::bottom is the last row of pixels inside, hence the added 1 for the height of the
        // last, shorter band.
        const QRect band(exposed.left(), top, exposed.width(), std::min(PaintBand, exposed.bottom() + 1 - top));
        CMemDC mem(target, band, false);
        paintBand(mem.painter(), band);
    }
}

// Paints the part of the list inside one band, in widget coordinates. Rows that cross a band
// border are drawn in both bands, so drawing a row must not change what it looks like.
void CSuperTreeList::paintBand(QPainter& p, const QRect& band)
{
    const QRect c = clientRect();
    p.fillRect(band, toQColor(SuperColors::getColor(WhiteColor)));
    if (!m_tree)
        return;
    const int ew = m_tree->expanderWidth();
    const int bw = expanderColumnWidth();
    // A width of 0 leaves the expander column out, and -1 draws it at the default width.
    if (ew == -1 || ew > 0) {
        const QRect b(c.left(), c.top(), bw, c.height());
        p.fillRect(b, toQColor(SuperColors::getColor(ButtonColor, hasFocus(true) ? ShadeDark : ShadePlain)));
        frameRect(p, b, SuperColors::getColor(DarkOutlineColor));
        frameRect(p, b.adjusted(0, 0, -1, 0), SuperColors::getColor(WhiteColor));
    }
    const QColor outline = toQColor(SuperColors::getColor(DarkOutlineColor));
    const QColor white = toQColor(SuperColors::getColor(WhiteColor));
    const int bottom = std::min(c.height(), band.top() + band.height());
    int y = -m_tree->scrollOffset();
    // The walk starts at the first row even for a low band, because y is known only by adding up
    // the heights above it. It ends at the first row below the band.
    for (SuperTreeItem* row = m_tree->firstItem(); row && y < bottom; row = row->nextItem(true)) {
        const int h = row->rowHeight();
        // Counts the separator at y + h as part of the row, so a band that begins exactly there
        // still gets its line.
        if (y + h >= band.top()) {
            const QRect rowRect(c.left() + bw, y, c.width() - bw, h);
            row->draw(p, rowRect);
            // The button needs a child and more than 5 pixels of column; clicks on the column are
            // still tested separately by hitTest.
            if (row->firstChildItem() && (ew == -1 || ew > 5)) {
                // With the default column of 16 this is a 9 by 9 box, centred in height: in a row
                // of 20 it covers 6 to 14.
                const QRect button(c.left() + 3, y + h / 2 - 4, bw - 7, 9);
                p.fillRect(button, white);
                frameRect(p, button, SuperColors::getColor(DarkOutlineColor));
                const int my = button.top() + button.height() / 2;
                const int mx = button.left() + button.width() / 2;
                p.fillRect(QRect(button.left() + 2, my, button.width() - 4, 1), outline);
                // The upright stroke turns the minus of an open row into the plus of a closed one.
                if (!row->isExpanded())
                    p.fillRect(QRect(mx, button.top() + 2, 1, button.height() - 4), outline);
            }
            p.fillRect(QRect(rowRect.left(), y + h, rowRect.width(), 1), outline);
        }
        y += h + 1;
    }
}

} // namespace VivarUzuzedid
