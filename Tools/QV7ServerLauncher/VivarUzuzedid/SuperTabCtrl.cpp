/*
 * Shows one page at a time below a row of tabs that it measures, paints and hit-tests itself.
 * tabRect is the common base: painting, clicks and pageArea all take their geometry from it. Both
 * a click and selectTab run through changeSelection, which turns updates off, stores m_selected,
 * tells the owner and then lets onSelectionChanged set m_current and swap the pages. m_tabs and
 * m_pages grow together in addPage, so one index serves both. Child widgets are treated as pages:
 * the others are hidden on a change, and all are resized to the page area.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTabCtrl.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace VivarUzuzedid {

namespace {

// The system's edge colours.
constexpr ColorRef EdgeShadow = makeColor(160, 160, 160);
constexpr ColorRef EdgeHighlight = makeColor(255, 255, 255);
constexpr ColorRef EdgeLight = makeColor(227, 227, 227);
constexpr ColorRef EdgeDarkShadow = makeColor(105, 105, 105);

constexpr int TabTop = 2;
constexpr int TabPadding = 6;

// The end coordinate is exclusive, and an empty or reversed span draws nothing.
void hLine(QPainter& p, int x0, int x1, int y, ColorRef c)
{
    if (x1 > x0)
        p.fillRect(QRect(x0, y, x1 - x0, 1), toQColor(c));
}

void vLine(QPainter& p, int x, int y0, int y1, ColorRef c)
{
    if (y1 > y0)
        p.fillRect(QRect(x, y0, 1, y1 - y0), toQColor(c));
}

} // namespace

CSuperTabCtrl::CSuperTabCtrl(QWidget* parent) : QWidget(parent)
{
    // The menu font of the system: 9 points at 96 dots per inch.
    m_tabFont = makeFont(12, false);
}

QWidget* CSuperTabCtrl::page(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

QRect CSuperTabCtrl::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return QRect();
    const QFontMetrics metrics(m_tabFont);
    const int height = metrics.height() + 5;
    // The row starts as far from the left as from the top. Texts 30 and 40 pixels wide give tab 0
    // at x 2 with width 42 and tab 1 at x 44 with width 52, so neighbours touch without a gap.
    int x = TabTop;
    for (int i = 0; i < index; ++i)
        x += metrics.horizontalAdvance(m_tabs[static_cast<std::size_t>(i)].text) + 2 * TabPadding;
    const int width = metrics.horizontalAdvance(m_tabs[static_cast<std::size_t>(index)].text) + 2 * TabPadding;
    return QRect(x, TabTop, width, height);
}

QRect CSuperTabCtrl::pageArea() const
{
    const int tab = m_current >= 0 ? m_current : 0;
    // Without tabs the height comes from the font by the same formula as in tabRect, so the page
    // area starts at the same place either way.
    const int height = count() > 0 ? tabRect(tab).height() : QFontMetrics(m_tabFont).height() + 5;
    return rect().adjusted(0, height + 2, 0, 0);
}

// Looks for the leftmost tab, leaving out the last one. All tabs share one row and the first
// starts at x 2, so it sets the limit that later tabs exceed and the result is 0.
int CSuperTabCtrl::edgeTab() const
{
    int result = 0;
    int limit = 100000;
    int bestBottom = 0;
    for (int i = 0; i + 1 < count(); ++i) {
        const QRect r = tabRect(i);
        const int bottom = r.top() + r.height();
        if (r.left() > 0 && r.left() <= limit && bottom > bestBottom) {
            result = i;
            limit = r.left();
            bestBottom = bottom;
        }
    }
    return result;
}

void CSuperTabCtrl::addPage(QWidget* page, const QString& text, int image)
{
    // The page must not be null. As a child of this control it is deleted along with it, under
    // Qt's parent rule.
    if (page->parentWidget() != this)
        page->setParent(this);
    m_tabs.push_back(Tab{text, image});
    m_pages.push_back(page);
    page->setGeometry(pageArea());
    page->update();
    // Selecting the current tab again hides the page just added; with no current tab the new page
    // is selected. Either way the owner gets SelectionChanged.
    selectTab(m_current >= 0 ? m_current : count() - 1);
}

void CSuperTabCtrl::selectTab(int index)
{
    changeSelection(index, false);
}

void CSuperTabCtrl::changeSelection(int index, bool clicked)
{
    if (index < 0 || index >= count())
        return;
    // A click tells the owner first that the selection is about to change.
    if (clicked)
        emit notify(SelectionChanging, m_controlId);
    // Updates go off here and on again in onSelectionChanged, so nothing may return between the
    // two calls. The owner's SelectionChanged handler runs before the swap, when m_current and the
    // visible page are still the old ones.
    onSelectionChanging();
    m_selected = index;
    emit notify(SelectionChanged, m_controlId);
    onSelectionChanged();
}

void CSuperTabCtrl::onSelectionChanging()
{
    // The change itself paints nothing; the changed handler paints once.
    setUpdatesEnabled(false);
}

void CSuperTabCtrl::onSelectionChanged()
{
    m_current = m_selected < 0 ? 0 : m_selected;
    QWidget* current = page(m_current);
    if (current)
        current->show();
    // Hides every child widget except the current page, so an extra widget placed directly on this
    // control would vanish at the next change.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != current && !widget->isHidden())
            widget->hide();
    }
    if (QWidget* selected = page(m_selected))
        selected->show();
    setUpdatesEnabled(true);
    update();
}

void CSuperTabCtrl::resizeEvent(QResizeEvent* event)
{
    const QRect area = pageArea();
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setGeometry(area);
    QWidget::resizeEvent(event);
}

void CSuperTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < count(); ++i) {
            if (tabRect(i).contains(event->position().toPoint())) {
                // A click on the current tab is taken but changes nothing and sends no
                // notification.
                if (i != m_current)
                    changeSelection(i, true);
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void CSuperTabCtrl::paintEvent(QPaintEvent*)
{
    SuperColors::instance(true);
    QPainter target(this);
    CMemDC mem(target, rect(), true);
    QPainter& p = mem.painter();
    p.setBackgroundMode(Qt::TransparentMode);
    const QColor face = toQColor(SystemButtonFace);

    const int tab = m_current >= 0 ? m_current : 0;
    const QRect currentRect = count() > 0 ? tabRect(tab) : QRect(0, TabTop, 0, QFontMetrics(m_tabFont).height() + 5);
    const QRect row(0, currentRect.top(), width(), currentRect.height());
    p.fillRect(row, toQColor(SuperColors::getColor(DetailColor)));
    p.fillRect(QRect(0, row.top() + row.height(), width(), 3), face);
    // Sunken outer edge around the row.
    draw3dRect(p, row, EdgeShadow, EdgeHighlight);

    const int edge = edgeTab();
    p.setFont(m_tabFont);
    p.setPen(Qt::black);
    for (int i = 0; i < count(); ++i) {
        QRect r = tabRect(i);
        int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
        if (i == m_current) {
            top += 1;
            // The current tab is widened by 3 pixels over its neighbours. The leftmost tab grows
            // only to the right, as there is no neighbour on its left.
            if (edge == m_current) {
                right += 3;
            } else {
                left -= 3;
                right += 3;
            }
            p.fillRect(QRect(left, top, right - left, bottom - top), face);
            // Raised soft edge on all sides but the page side.
            vLine(p, left, top, bottom, EdgeLight);
            hLine(p, left, right, top, EdgeLight);
            // Drawn after the top line, so the dark edge owns the corner pixel they share; the
            // inner pair follows the same order.
            vLine(p, right - 1, top, bottom, EdgeDarkShadow);
            vLine(p, left + 1, top + 1, bottom, EdgeHighlight);
            hLine(p, left + 1, right - 1, top + 1, EdgeHighlight);
            vLine(p, right - 2, top + 1, bottom, EdgeShadow);
        }
        // The row is as wide as the control, so a tab lying wholly past the right edge gets no
        // text.
        if (QRect(left, top, right - left, bottom - top).intersects(row)) {
            left += 1;
            right -= 1;
            // Together with the pixel added above, this puts the current tab's text 2 pixels lower
            // than the others.
            if (i == m_current)
                top += 1;
            const QRect textRect = QRect(left, top, right - left, bottom - top).translated(1, 4);
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, m_tabs[static_cast<std::size_t>(i)].text.left(255));
        }
    }
}

} // namespace VivarUzuzedid
