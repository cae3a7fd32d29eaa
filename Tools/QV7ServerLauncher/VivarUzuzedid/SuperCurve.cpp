/*
 * Edits curves whose points are stored as client pixels, and converts them to and from
 * slash-separated text. addPoint maps values through the current range and widget size, so both
 * must be set before points are added. A curve with link -1 is a main curve; another curve's link
 * is the index of the curve it follows, and their points pair up by position in the list. A mouse
 * press picks or inserts a point and starts a drag, moves go to dragSelected, and loadEnvelope and
 * saveEnvelope use curve 0 as main and curve 1 as its deviation.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperCurve.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/InputState.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace VivarUzuzedid {

namespace {

// Half the side of the square that catches the mouse, twice that of the marker drawn, so a near
// miss still picks the point.
constexpr int HitHalf = 6;
constexpr int MarkerHalf = 3;

// A quarter pixel is added before rounding down: a value written with
// three decimals then maps back onto the pixel it came from, so saving and
// loading an envelope does not move its points (also outside the client
// area, where rounding toward zero would drift).
constexpr double PixelBias = 0.25;

// Whole pixels within the int range.
int truncPixel(double v)
{
    // Converting a NaN or a double beyond the int range is undefined in C++, so the first becomes
    // 0 and the rest is limited to a billion either way.
    if (!std::isfinite(v))
        return 0;
    // With a width of 300, pixel 100 is written as 0.333 and read back as 99.9; the bias makes
    // that 100.15, which floors to 100 instead of 99.
    return static_cast<int>(std::floor(std::clamp(v + PixelBias, -1.0e9, 1.0e9)));
}

QColor qcolor(ColorRef c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

} // namespace

CSuperCurve::CSuperCurve(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CurvePopup"));
    setWindowTitle(QStringLiteral("CurvePopup"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    reset();
}

// Asks for no repaint, and neither do addPoint and setRange, so a caller that changes a visible
// widget has to call update() itself.
void CSuperCurve::reset()
{
    m_background = makeColor(0, 0, 0);
    m_grid = makeColor(128, 128, 128);
    m_marker = makeColor(255, 255, 255);
    m_curves.clear();
    m_selectedPoint = -1;
    m_selectedCurve = -1;
    m_divisions = 4;
    m_dragging = false;
    m_linkOffset = 0;
    m_xMin = 0.0;
    m_xMax = 1.0;
    m_yMin = 0.0;
    m_yMax = 1.0;
    m_menuEnabled = false;
    m_random = false;
    m_autoSelectCurve = true;
}

int CSuperCurve::addCurve(ColorRef color, int link)
{
    auto record = std::make_unique<SuperCurveRecord>();
    record->color = color;
    record->link = link;
    // Each record has its own allocation, so a pointer from curve() survives the vector growing.
    // It ends with reset().
    m_curves.push_back(std::move(record));
    return static_cast<int>(m_curves.size()) - 1;
}

SuperCurveRecord* CSuperCurve::curve(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_curves.size()))
        return nullptr;
    return m_curves[static_cast<size_t>(index)].get();
}

int CSuperCurve::toPixelX(double x) const
{
    const double span = m_xMax - m_xMin;
    // An empty range sends every value to pixel 0 instead of dividing by zero.
    return span == 0.0 ? 0 : truncPixel((x - m_xMin) / span * clientSize().width());
}

int CSuperCurve::toPixelY(double y) const
{
    const double span = m_yMax - m_yMin;
    // Rows count downwards, so the value is flipped: with range 0 to 1 and height 200, 0.75 lands
    // on row 50, and fromPixelY turns row 50 back into 0.75.
    return span == 0.0 ? 0 : truncPixel((1.0 - (y - m_yMin) / span) * clientSize().height());
}

double CSuperCurve::fromPixelX(int px) const
{
    const int w = clientSize().width();
    return w == 0 ? m_xMin : m_xMin + static_cast<double>(px) / w * (m_xMax - m_xMin);
}

double CSuperCurve::fromPixelY(int py) const
{
    const int h = clientSize().height();
    return h == 0 ? m_yMin : m_yMin + (1.0 - static_cast<double>(py) / h) * (m_yMax - m_yMin);
}

// Points already placed keep their pixels, so a new range changes the values they stand for.
void CSuperCurve::setRange(double xMin, double xMax, double yMin, double yMax)
{
    m_xMin = xMin;
    m_xMax = xMax;
    m_yMin = yMin;
    m_yMax = yMax;
}

void CSuperCurve::addPoint(double x, double y, int index)
{
    SuperCurveRecord* record = curve(index);
    if (!record)
        return;
    const QPoint p(toPixelX(x), toPixelY(y));
    // Inserting before the first point further right keeps the list sorted by x. A point with an
    // equal x goes after those already there, where addPointAt would refuse it.
    auto at = std::find_if(record->points.begin(), record->points.end(), [&](const QPoint& q) { return q.x() > p.x(); });
    record->points.insert(at, p);
}

void CSuperCurve::setRandom(bool on)
{
    m_random = on;
    // Only linked curves are shown or hidden; their points stay in place while hidden.
    for (auto& record : m_curves)
        if (record->link != -1)
            record->visible = on;
}

int CSuperCurve::hitTest(int x, int y, bool capture)
{
    const int n = static_cast<int>(m_curves.size());
    // Curves are searched from the first to the last; Shift turns the order round, so a point
    // covered by one of an earlier curve can be reached.
    const bool reverse = InputState::current().shiftHeld();
    for (int k = 0; k < n; ++k) {
        const int c = reverse ? n - 1 - k : k;
        const SuperCurveRecord& record = *m_curves[static_cast<size_t>(c)];
        if (!record.visible || !record.enabled || record.points.empty())
            continue;
        for (size_t i = 0; i < record.points.size(); ++i) {
            const QPoint& p = record.points[i];
            // The upper bounds are exclusive: a point at x 20 is hit from 14 to 25.
            if (x >= p.x() - HitHalf && x < p.x() + HitHalf && y >= p.y() - HitHalf && y < p.y() + HitHalf) {
                if (capture) {
                    if (m_autoSelectCurve)
                        m_selectedCurve = c;
                    // A hit starts the drag here, so mousePressEvent calls startDrag itself only
                    // for a point it has just inserted.
                    startDrag();
                }
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

void CSuperCurve::startDrag()
{
    m_dragging = true;
    // Only a visible widget can grab the mouse. The grab keeps moves coming after the pointer
    // leaves the widget.
    if (isVisible())
        grabMouse(Qt::SizeAllCursor);
    setCursor(Qt::SizeAllCursor);
}

int CSuperCurve::addPointAt(int x, int y)
{
    // With no curve selected yet, the click goes to the first main curve.
    if (m_selectedCurve < 0 && m_autoSelectCurve)
        for (size_t c = 0; c < m_curves.size(); ++c)
            if (m_curves[c]->link == -1) {
                m_selectedCurve = static_cast<int>(c);
                break;
            }
    SuperCurveRecord* selected = curve(m_selectedCurve);
    if (!selected)
        return -1;
    auto& points = selected->points;
    // A column that already holds a point is refused, because dragSelected moves a point only
    // strictly between its neighbours.
    if (std::any_of(points.begin(), points.end(), [&](const QPoint& q) { return q.x() == x; }))
        return -1;
    auto at = std::find_if(points.begin(), points.end(), [&](const QPoint& q) { return q.x() > x; });
    // Taken before the insertion, which invalidates the iterator.
    const int index = static_cast<int>(at - points.begin());
    points.insert(at, QPoint(x, y));
    int k = 0;
    for (size_t c = 0; c < m_curves.size(); ++c) {
        SuperCurveRecord& linked = *m_curves[c];
        if (static_cast<int>(c) == m_selectedCurve || linked.link != m_selectedCurve)
            continue;
        ++k;
        // Each further linked curve gets its point one offset higher. With an offset of 20 and the
        // main point at y 100, the first lands at 80 and the second at 60.
        const QPoint p(x, y - m_linkOffset * k);
        // The same index keeps the points paired; a linked curve that is too short gets the point
        // at its end.
        if (index <= static_cast<int>(linked.points.size()))
            linked.points.insert(linked.points.begin() + index, p);
        else
            linked.points.push_back(p);
    }
    return index;
}

void CSuperCurve::dragSelected(int x, int y)
{
    SuperCurveRecord* selected = curve(m_selectedCurve);
    if (!selected || m_selectedPoint < 0 || m_selectedPoint >= static_cast<int>(selected->points.size()))
        return;
    auto& points = selected->points;
    const size_t i = static_cast<size_t>(m_selectedPoint);
    const QRect client(QPoint(0, 0), clientSize());
    // The neighbours limit the move sideways, and the client edges stand in for them at either end
    // of the curve.
    const int left = i == 0 ? client.left() : points[i - 1].x();
    const int right = i + 1 == points.size() ? client.right() : points[i + 1].x();
    const bool main = selected->link == -1;
    SuperCurveRecord* mainCurve = main ? selected : curve(selected->link);
    const bool hasMainPoint = mainCurve && i < mainCurve->points.size();
    // At or beyond a limit x stays as it was, while y still follows the mouse.
    if (left < x && x < right) {
        // Loaded points are not confined to the client area, so a neighbour may lie outside it and
        // the clamp is still needed.
        const int nx = std::clamp(x, client.left(), client.right());
        points[i].setX(nx);
        if (main) {
            for (size_t c = 0; c < m_curves.size(); ++c)
                if (m_curves[c]->link == m_selectedCurve && i < m_curves[c]->points.size())
                    m_curves[c]->points[i].setX(nx);
        }
    }
    // A linked point has no x of its own: this takes back the sideways move made above.
    if (!main && hasMainPoint)
        points[i].setX(mainCurve->points[i].x());
    const int ny = std::clamp(y, client.top(), client.bottom());
    // Measured before the new y is stored, because the linked points below are shifted by the same
    // amount to keep their distance. With Alt held the main point moves alone.
    const int dy = ny - points[i].y();
    points[i].setY(ny);
    if (main && !InputState::current().altHeld()) {
        for (size_t c = 0; c < m_curves.size(); ++c)
            if (m_curves[c]->link == m_selectedCurve && i < m_curves[c]->points.size())
                m_curves[c]->points[i].ry() += dy;
    } else if (!main && hasMainPoint && points[i].y() > mainCurve->points[i].y()) {
        // Pixel y grows downwards, so a linked point can be dragged down only as far as its main
        // point.
        points[i].setY(mainCurve->points[i].y());
    }
    update();
}

void CSuperCurve::deleteSelected()
{
    SuperCurveRecord* selected = curve(m_selectedCurve);
    // Points are deleted through a main curve only; removing a linked point alone would shift the
    // pairs after it.
    if (!selected || selected->link != -1 || m_selectedPoint < 0 ||
        m_selectedPoint >= static_cast<int>(selected->points.size()))
        return;
    const size_t i = static_cast<size_t>(m_selectedPoint);
    selected->points.erase(selected->points.begin() + static_cast<long>(i));
    for (auto& record : m_curves)
        if (record.get() != selected && record->link == m_selectedCurve && i < record->points.size())
            record->points.erase(record->points.begin() + static_cast<long>(i));
    // When the first point goes, index 1 is selected if at least two points remain, otherwise none
    // (-1). When another goes, the one before it is selected.
    if (i == 0 && selected->points.size() > 1)
        m_selectedPoint = 1;
    else
        --m_selectedPoint;
    update();
}

QStringList CSuperCurve::menuEntries() const
{
    QStringList entries;
    if (!m_menuEnabled)
        return entries;
    entries << QStringLiteral("Random");
    // Offered only while curve 0 is empty, since a new maximum would change the values of points
    // stored as pixels.
    if (const SuperCurveRecord* first = curve(0); first && first->points.empty())
        entries << QStringLiteral("Set Max to 2");
    return entries;
}

void CSuperCurve::runCommand(int command)
{
    if (command == CommandRandom) {
        setRandom(!m_random);
        update();
    } else if (command == CommandSetMaxTwo) {
        m_yMax = std::max(m_yMax, 2.0);
    }
}

void CSuperCurve::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    // A hit also selects the curve if automatic selection is on, so the index and m_selectedCurve
    // belong together.
    m_selectedPoint = hitTest(p.x(), p.y(), true);
    if (m_selectedPoint < 0) {
        // Gives -1 when no curve can take the point or its column is taken; then nothing is
        // selected and no drag starts.
        m_selectedPoint = addPointAt(p.x(), p.y());
        if (m_selectedPoint >= 0)
            startDrag();
    }
    update();
}

void CSuperCurve::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_dragging) {
        dragSelected(p.x(), p.y());
        // Sent after the move, so a receiver reads the new position. It comes with each move
        // during a drag, even if the point stayed put.
        emit notify(PointDragged, 0);
    } else {
        // Without capture the test changes neither selection nor drag state, only the cursor
        // shape.
        setCursor(hitTest(p.x(), p.y(), false) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
    repaint();
}

void CSuperCurve::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        releaseMouse();
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (event->button() == Qt::RightButton && m_menuEnabled) {
        QMenu menu(this);
        QAction* random = menu.addAction(QStringLiteral("Random"));
        random->setCheckable(true);
        random->setChecked(m_random);
        random->setData(CommandRandom);
        if (menuEntries().size() > 1)
            menu.addAction(QStringLiteral("Set Max to 2"))->setData(CommandSetMaxTwo);
        if (QAction* chosen = menu.exec(event->globalPosition().toPoint()))
            runCommand(chosen->data().toInt());
    }
}

void CSuperCurve::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSuperCurve::focusOutEvent(QFocusEvent* event)
{
    releaseMouse();
    QWidget::focusOutEvent(event);
}

void CSuperCurve::paintEvent(QPaintEvent*)
{
    SuperColors::instance(true);
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), qcolor(m_background));
    QPen grid(qcolor(m_grid), 0);
    grid.setDashPattern({1.0, 2.0});
    painter.setPen(grid);
    // Only inner lines are drawn: 4 divisions of a width of 400 give lines at 100, 200 and 300.
    for (int i = 1; i < m_divisions; ++i) {
        painter.drawLine(w * i / m_divisions, h, w * i / m_divisions, 0);
        painter.drawLine(0, h * i / m_divisions, w, h * i / m_divisions);
    }
    // Painted from last to first, so curve 0 ends up on top, in line with hitTest, which finds it
    // first.
    for (auto it = m_curves.rbegin(); it != m_curves.rend(); ++it) {
        const SuperCurveRecord& record = **it;
        if (!record.visible || record.points.empty())
            continue;
        painter.setPen(QPen(qcolor(record.color), 0));
        painter.drawPolyline(record.points.data(), static_cast<int>(record.points.size()));
    }
    // A second pass puts the markers above all the lines. A disabled curve shows its line but no
    // markers, just as hitTest skips it.
    for (int c = static_cast<int>(m_curves.size()) - 1; c >= 0; --c) {
        const SuperCurveRecord& record = *m_curves[static_cast<size_t>(c)];
        if (!record.visible || !record.enabled)
            continue;
        for (size_t i = 0; i < record.points.size(); ++i) {
            const QPoint& p = record.points[i];
            const QRect box(p.x() - MarkerHalf, p.y() - MarkerHalf, 2 * MarkerHalf, 2 * MarkerHalf);
            if (c == m_selectedCurve && static_cast<int>(i) == m_selectedPoint) {
                painter.fillRect(box, qcolor(m_marker));
            } else {
                painter.setPen(QPen(qcolor(m_marker), 0));
                painter.setBrush(Qt::NoBrush);
                // A one pixel outline covers one pixel more than the rectangle's size, so this
                // shrinks it to match the filled 6 by 6 box.
                painter.drawRect(box.adjusted(0, 0, -1, -1));
            }
        }
    }
}

void loadEnvelope(CSuperCurve& curve, const QString& text)
{
    // Without a size values cannot be mapped to pixels, so the curve is left as it is.
    if (curve.clientSize().isEmpty())
        return;
    // reset() has to come first: the curves added next must get the indices 0 and 1 that the link
    // and the calls below rely on.
    curve.reset();
    curve.addCurve(makeColor(255, 255, 255), -1);
    curve.addCurve(makeColor(100, 100, 100), 0);
    curve.setLinkOffset(static_cast<int>(0.1 * curve.clientSize().height()));
    // Empty text gives a flat line at half height in the range 0 to 1, with the menu still off.
    if (text.isEmpty()) {
        curve.addPoint(0.0, 0.5, 0);
        curve.addPoint(1.0, 0.5, 0);
        return;
    }
    // The fields are x minimum and maximum, y minimum and maximum, the random flag, the point
    // count, then x, y and deviation per point, as in 0.0/1.0/0.0/1.0/0/1/0.500/0.250/0.000/. The
    // empty field after the last slash is not reached, as the count ends the reading.
    const QStringList fields = text.split(QLatin1Char('/'));
    int next = 0;
    const auto readFloat = [&](double& out) {
        if (next >= fields.size())
            return false;
        // Read in double precision: a float would move a written point by
        // a pixel at large values. The float range still bounds them.
        const QByteArray bytes = fields[next++].toUtf8();
        double v;
        if (std::sscanf(bytes.constData(), "%lf", &v) != 1 || !std::isfinite(v) ||
            std::fabs(v) > std::numeric_limits<float>::max())
            return false;
        out = v;
        return true;
    };
    const auto readInt = [&](int& out) {
        if (next >= fields.size())
            return false;
        const QByteArray bytes = fields[next++].toUtf8();
        return std::sscanf(bytes.constData(), "%d", &out) == 1;
    };
    // Fields that are missing or unreadable keep the default range, which is applied even if the
    // load then stops.
    double range[4] = {curve.xMin(), curve.xMax(), curve.yMin(), curve.yMax()};
    int got = 0;
    while (got < 4 && readFloat(range[got]))
        ++got;
    // The range is held as it is written (one decimal), so that the points
    // map to the same pixels when the written text is loaded again.
    for (double& value : range) {
        // A value up to the float maximum has 39 digits before the point, so the text fits.
        char written[64];
        std::snprintf(written, sizeof written, "%.1f", value);
        value = std::strtod(written, nullptr);
    }
    curve.setRange(range[0], range[1], range[2], range[3]);
    int random = 0, count = 0;
    if (got < 4 || !readInt(random))
        return;
    // Sets the visibility of linked curves that exist at this moment, so it has to follow
    // addCurve.
    curve.setRandom(random != 0);
    curve.setMenuEnabled(true);
    if (!readInt(count))
        return;
    for (int i = 0; i < count; ++i) {
        double x, y, d;
        // A broken or missing triple ends the load and keeps the points read before it.
        if (!readFloat(x) || !readFloat(y) || !readFloat(d))
            return;
        curve.addPoint(x, y, 0);
        // Zero means that no deviation was written, so the point is put 0.1 above the main one: y
        // 0.5 gives 0.6.
        if (d == 0.0)
            d = y + 0.1;
        // Both points have the same x and are inserted by the same rule, so they get the same
        // index in their curves.
        curve.addPoint(x, d, 1);
    }
}

bool saveEnvelope(const CSuperCurve& curve, QString& text)
{
    const SuperCurveRecord* main = curve.curve(0);
    // On failure the caller's text stays as it was.
    if (!main || curve.clientSize().isEmpty())
        return false;
    char buffer[512];
    // Without points the random flag is written as 0, whatever its state.
    if (main->points.empty()) {
        std::snprintf(buffer, sizeof buffer, "%.1f/%.1f/%.1f/%.1f/0/0", curve.xMin(), curve.xMax(), curve.yMin(),
                      curve.yMax());
        text = QString::fromLatin1(buffer);
        return true;
    }
    std::snprintf(buffer, sizeof buffer, "%.1f/%.1f/%.1f/%.1f/%d/%d/", curve.xMin(), curve.xMax(), curve.yMin(),
                  curve.yMax(), curve.isRandom() ? 1 : 0, static_cast<int>(main->points.size()));
    QString out = QString::fromLatin1(buffer);
    const SuperCurveRecord* deviation = curve.curve(1);
    for (size_t i = 0; i < main->points.size(); ++i) {
        double d = 0.0;
        // With random off the deviation stays 0, and loadEnvelope then builds the linked point
        // from y instead.
        if (curve.isRandom() && deviation && i < deviation->points.size())
            d = curve.fromPixelY(deviation->points[i].y());
        std::snprintf(buffer, sizeof buffer, "%.3f/%.3f/%.3f/", curve.fromPixelX(main->points[i].x()),
                      curve.fromPixelY(main->points[i].y()), d);
        out += QString::fromLatin1(buffer);
    }
    text = out;
    return true;
}

} // namespace VivarUzuzedid
