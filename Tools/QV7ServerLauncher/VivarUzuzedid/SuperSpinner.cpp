/*
 * Keeps a number as text in an edit field and steps it from a spin button, the arrow keys or
 * direct calls. The text is the only store of the value: a step reads it with getInt or getFloat,
 * adds to it, limits the result, writes it back through setText and emits ValueWritten.
 * CSuperSpinnerCtrl remembers which part was pressed, and its timer calls timerStep on the owner
 * until the button is released. The children exist only after create; before that, setText and
 * layoutChildren do nothing.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSpinner.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/InputState.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace VivarUzuzedid {

namespace {
// The frame and arrows: a colour index that names no colour (black).
constexpr int FrameColorIndex = 39;

// The leading number of a text in the C library's way (white space, a sign,
// digits; the rest ignored), whatever the process's locale: 0 when none.
template <typename T>
T leadingNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::string_view s(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r')))
        s.remove_prefix(1);
    // std::from_chars accepts a minus but no plus, so a plus is skipped here. In "+-5" it is left
    // in place, which makes the parse fail and gives 0 instead of -5.
    if (!s.empty() && s.front() == '+' && !(s.size() > 1 && s[1] == '-'))
        s.remove_prefix(1);
    T value{};
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars leaves value untouched when the number does not fit, so the result is chosen by
    // the sign. Twenty nines read as long long give its maximum, and with a minus in front its
    // minimum.
    if (result.ec == std::errc::result_out_of_range) {
        if constexpr (std::is_integral_v<T>)
            return !s.empty() && s.front() == '-' ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        else
            return !s.empty() && s.front() == '-' ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return result.ec == std::errc() ? value : T{};
}
} // namespace

CSuperSpinnerCtrl::CSuperSpinnerCtrl(CSuperSpinner* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setCursor(Qt::ArrowCursor);
    m_timer.setInterval(RepeatTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CSuperSpinnerCtrl::timerStep);
}

void CSuperSpinnerCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int y = event->position().toPoint().y();
    // The middle part is three rows high. At a height of 20, h is 10: rows 0 to 8 step up, 9 to 11
    // are the middle and 12 to 19 step down.
    const int h = height() / 2;
    if (y < h - 1)
        m_up = true;
    else if (y > h + 1)
        m_down = true;
    else
        m_middle = true;
    setFocus(Qt::MouseFocusReason);
    // The grab brings the release here even when the cursor has left the button, and the release
    // is what stops the timer. The press itself changes no value; the first step comes one timer
    // interval later.
    grabMouse();
    update();
    m_timer.start();
}

void CSuperSpinnerCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_down = m_up = m_middle = false;
    releaseMouse();
    update();
    m_timer.stop();
}

void CSuperSpinnerCtrl::timerStep()
{
    if (!m_owner)
        return;
    const InputState& input = InputState::current();
    if (m_down) {
        m_owner->stepDown(input.shiftHeld() ? 10 : 1);
    } else if (m_up) {
        m_owner->stepUp(input.shiftHeld() ? 10 : 1);
    } else if (m_middle) {
        const int top = mapToGlobal(QPoint(0, 0)).y();
        const int bottom = top + height();
        // Positive while the cursor is above the button's centre. The division by 50 drops the
        // fraction, so within 49 pixels either way the count is 0, 120 pixels above gives 2 steps
        // per tick and 120 below gives -2. A count of 0 still rewrites the value and emits
        // ValueWritten.
        const int distance = (top + bottom) / 2 - input.cursorPos().y();
        m_owner->stepUp(distance / 50);
    }
}

void CSuperSpinnerCtrl::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    CMemDC mem(target, rect(), false);
    QPainter& p = mem.painter();
    SuperColors::instance(true);
    const QRect r = rect();
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const int h = r.height();
    // The corner points are inclusive, hence the -1 terms. At a height of 20 the upper part covers
    // rows 0 to 8, the lower 11 to 19 and the middle 8 to 11. The middle overlaps both, so it has
    // to be painted last.
    const QRect upper(QPoint(left, top), QPoint(right - 1, top + h / 2 - 1 - 1));
    const QRect lower(QPoint(left, bottom - h / 2 + 1), QPoint(right - 1, bottom - 1));
    const QRect middle(QPoint(left, top + h / 2 - 2), QPoint(right - 1, top + h / 2 + 2 - 1));

    auto part = [&p](const QRect& area, bool pressed) {
        p.fillRect(area, toQColor(SuperColors::getColor(ButtonColor, pressed ? ShadeLight : ShadePlain)));
        const ColorRef highlight = SuperColors::getColor(ButtonColor, ShadeHighlight);
        const ColorRef shadow = SuperColors::getColor(ButtonColor, ShadeShadow);
        const QRect inner = area.adjusted(1, 1, -1, -1);
        // Swapping the two edge colours makes a pressed part look sunken.
        if (pressed)
            draw3dRect(p, inner, shadow, highlight);
        else
            draw3dRect(p, inner, highlight, shadow);
    };
    part(upper, m_up);
    part(lower, m_down);
    part(middle, m_middle);

    const ColorRef frame = SuperColors::getColor(FrameColorIndex);
    frameRect(p, middle, frame);
    frameRect(p, r, frame);
    const QColor line = toQColor(frame);
    auto row = [&p, &line](int x0, int x1, int y) {
        if (x1 > x0)
            p.fillRect(QRect(x0, y, x1 - x0, 1), line);
    };
    // Three rows form each arrow. At the button width of 13 they are 5, 3 and 1 pixels wide,
    // narrowing upwards here and downwards in the lower part. On a very narrow button, row skips
    // spans that would be empty.
    const int uy = (top + upper.top() + upper.height()) / 2;
    row(left + 4, right - 4, uy + 1);
    row(left + 5, right - 5, uy);
    row(left + 6, right - 6, uy - 1);
    const int dy = (lower.top() + bottom) / 2;
    row(left + 4, right - 4, dy - 1);
    row(left + 5, right - 5, dy);
    row(left + 6, right - 6, dy + 1);
}

CSuperSpinner::CSuperSpinner(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
}

void CSuperSpinner::create(const QRect& rect, QWidget* parent, int id)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    m_controlId = id;
    SuperColors::instance(true);
    m_edit = new CSuperEdit(this);
    m_edit->setFrame(false);
    if (const QFont* font = SuperFonts::instance(false).font(1))
        m_edit->setFont(*font);
    // The filter sees key presses before the edit field does, so the arrow keys step the value
    // while the focus is in the text.
    m_edit->installEventFilter(this);
    connect(m_edit, &CSuperEdit::focusLost, this, &CSuperSpinner::focusLost);
    m_button = new CSuperSpinnerCtrl(this, this);
    setGeometry(rect);
    layoutChildren();
    m_edit->show();
    m_button->show();
}

void CSuperSpinner::layoutChildren()
{
    // create makes both children before it sets the geometry, so testing the edit field covers the
    // button as well.
    if (!m_edit)
        return;
    const int w = width(), h = height();
    m_edit->setGeometry(0, 0, w - ButtonWidth, h);
    m_button->setGeometry(w - ButtonWidth, 0, ButtonWidth, h);
    m_edit->update();
    m_button->update();
}

void CSuperSpinner::moveEvent(QMoveEvent* event)
{
    layoutChildren();
    QWidget::moveEvent(event);
}

void CSuperSpinner::resizeEvent(QResizeEvent* event)
{
    layoutChildren();
    QWidget::resizeEvent(event);
}

bool CSuperSpinner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up)
            stepUp(1);
        else if (key == Qt::Key_Down)
            stepDown(1);
    }
    // The edit field still sees the key.
    return QWidget::eventFilter(watched, event);
}

// The maximum is applied last and wins if the limits are reversed. ValueWritten goes out even when
// the value is unchanged, so a directly connected handler that calls setInt again would recurse.
void CSuperSpinner::setInt(int value)
{
    if (value < intMin)
        value = intMin;
    if (value > intMax)
        value = intMax;
    setText(QString::asprintf("%d", value));
    emit notify(ValueWritten, m_controlId);
}

void CSuperSpinner::setFloat(double value)
{
    // Not a number counts as the minimum.
    if (std::isnan(value) || value < floatMin)
        value = floatMin;
    if (value > floatMax)
        value = floatMax;
    // The text keeps six decimals, and the next read starts from them: 1.0 plus 0.1 is stored as
    // 1.100000, while a step of 0.0000001 would be lost.
    setText(QString::asprintf("%f", value));
    emit notify(ValueWritten, m_controlId);
}

int CSuperSpinner::getInt() const
{
    // Read in the wider type so that the cast to int cannot overflow. With the default limits,
    // "5000000000" first becomes the largest int and then 1000; text without a leading number
    // counts as 0 before the limits apply.
    long long value = leadingNumber<long long>(getText());
    if (value < std::numeric_limits<int>::min())
        value = std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    int result = static_cast<int>(value);
    if (result < intMin)
        result = intMin;
    if (result > intMax)
        result = intMax;
    return result;
}

double CSuperSpinner::getFloat() const
{
    double value = leadingNumber<double>(getText());
    // Typed text such as "nan" parses as not a number, which no plain comparison would catch.
    if (std::isnan(value) || value < floatMin)
        value = floatMin;
    if (value > floatMax)
        value = floatMax;
    return value;
}

// Typed text outside the limits is limited before the step is added: with a maximum of 1000, a
// typed 5000 stepped by -1 becomes 999. The integer sum is formed in long long so that it cannot
// overflow int before the clamp.
void CSuperSpinner::stepUp(int count)
{
    if (floatMode)
        setFloat(getFloat() + count * floatStep);
    else
        setInt(static_cast<int>(std::clamp<long long>(static_cast<long long>(getInt()) + static_cast<long long>(count) * intStep,
                                                      std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void CSuperSpinner::stepDown(int count)
{
    stepUp(-count);
}

void CSuperSpinner::setText(const QString& text)
{
    if (m_edit)
        m_edit->setText(text);
}

QString CSuperSpinner::getText() const
{
    return m_edit ? m_edit->text() : QString();
}

// Qt keeps an explicitly disabled child disabled when its parent is enabled again, so the children
// are switched together with the spinner.
void CSuperSpinner::enableWindow(bool on)
{
    if (m_edit)
        m_edit->setEnabled(on);
    if (m_button)
        m_button->setEnabled(on);
    setEnabled(on);
}

} // namespace VivarUzuzedid
